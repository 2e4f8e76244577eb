// physics/NavMeshSetFile.cpp
#include "physics/NavMeshSetFile.h"

void SaveNavMeshSetFile(const char* /*path*/, const dtNavMesh* /*mesh*/, FILE* /*stream*/)
{
}

dtNavMesh* LoadNavMeshSetFile(const char* /*path*/)
{
    return nullptr;
}

void ExportNavMesh(const char* /*path*/)
{
}

void ImportNavMesh(const char* /*path*/)
{
}
