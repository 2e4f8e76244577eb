// A navigation-mesh set file is outside input (the cache file, and the same
// bytes inside a map file): any bytes must be read or refused without Detour
// ever reading outside a tile; a mesh that is read must answer a query.
#include "physics/NavMeshSetFile.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dtNavMesh* mesh = LoadNavMeshSetFromMemory(data, size);
    if (mesh == nullptr)
        return 0;
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (query != nullptr && dtStatusSucceed(query->init(mesh, 256)))
    {
        dtQueryFilter filter;
        const float centre[3] = { 0.0f, 0.0f, 0.0f };
        const float extents[3] = { 100.0f, 100.0f, 100.0f };
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(centre, extents, &filter, &ref, nearest);
    }
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return 0;
}
