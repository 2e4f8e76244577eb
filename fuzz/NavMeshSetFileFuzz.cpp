// A navigation-mesh set file is outside input (the cache file, and the same
// bytes inside a map file): any bytes must be read or refused without Detour
// ever reading outside a tile; a mesh that is read must answer a query at the
// middle of every tile it holds, and at the origin.
#include "physics/NavMeshSetFile.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>

namespace
{
    void FindNearest(dtNavMeshQuery* query, const float* centre, const float* extents)
    {
        dtQueryFilter filter;
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(centre, extents, &filter, &ref, nearest);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dtNavMesh* mesh = LoadNavMeshSetFromMemory(data, size);
    if (mesh == nullptr)
        return 0;
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (query != nullptr && dtStatusSucceed(query->init(mesh, 256)))
    {
        const float origin[3] = { 0.0f, 0.0f, 0.0f };
        const float extents[3] = { 100.0f, 100.0f, 100.0f };
        FindNearest(query, origin, extents);
        const dtNavMesh* tiles = mesh;
        for (int i = 0; i < tiles->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = tiles->getTile(i);
            if (tile == nullptr || tile->header == nullptr)
                continue;
            float centre[3], half[3];
            for (int k = 0; k < 3; ++k)
            {
                centre[k] = (tile->header->bmin[k] + tile->header->bmax[k]) * 0.5f;
                half[k] = (tile->header->bmax[k] - tile->header->bmin[k]) * 0.5f + 1.0f;
            }
            FindNearest(query, centre, half);
        }
    }
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return 0;
}
