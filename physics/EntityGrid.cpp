// physics/EntityGrid.cpp
#include "physics/EntityGrid.h"

void GetBroadphaseCell(int* cellX, int* cellZ, float /*x*/, float /*z*/)
{
    *cellX = 0;
    *cellZ = 0;
}

bool FindEntityAlongSegment(float /*x*/, float /*y*/, float /*z*/, int /*skipIndex*/, D3DXVECTOR3* /*direction*/,
                            int* /*kind*/, int* /*index*/)
{
    return false;
}

bool TestBoxAgainstEntities(MovingBox /*box*/, int /*skipIndex*/, D3DXVECTOR3* /*direction*/, int* /*kind*/,
                            int* /*index*/)
{
    return false;
}

bool FindNearestEntityOnSegment(float /*startX*/, float /*startY*/, float /*startZ*/, float /*endX*/,
                                float /*endY*/, float /*endZ*/, int /*sourceIndex*/, int /*targetIndex*/)
{
    return false;
}

void LogBroadphaseNodes()
{
}

void LogBroadphaseNodesDeleted()
{
}

int FindFirstEntityOnSegment(float /*startX*/, float /*startY*/, float /*startZ*/, float /*endX*/,
                             float /*endY*/, float /*endZ*/, int /*reachCells*/)
{
    return -1;
}

bool IsCellNearBuilding(int /*cellX*/, int /*cellZ*/, float /*margin*/, int* /*flag*/)
{
    return false;
}
