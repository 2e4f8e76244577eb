// physics/GridPathFinder.cpp
#include "physics/GridPathFinder.h"

int           g_GridPathLength = 0;
GridPathNode* g_pGridPath = nullptr;

GridSearchTables* g_pGridSearchTables = nullptr;

int FindGridPath(int /*startX*/, int /*startY*/, int /*targetX*/, int /*targetY*/, int /*kind*/)
{
    return kGridPathNone;
}
