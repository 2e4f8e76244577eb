#include "engine/ConvexHull.h"

int ComputeConvexHull2D(int count, const HullPoint* sortedPoints, HullPoint* outHull)
{
    (void)count;
    (void)sortedPoints;
    (void)outHull;
    return 0;
}

int ComputeNearHull2D(const HullPoint* points, int count, int stripCount, HullPoint* outHull)
{
    (void)points;
    (void)count;
    (void)stripCount;
    (void)outHull;
    return 0;
}

bool RayBoxIntersect(const double boxMin[3], const double boxMax[3], const double origin[3],
                     const double direction[3], double outPoint[3])
{
    (void)boxMin;
    (void)boxMax;
    (void)origin;
    (void)direction;
    (void)outPoint;
    return false;
}

bool SegmentCrossesBoxFaceX(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float yMin, float yMax, float zMin, float zMax)
{
    (void)x0;
    (void)y0;
    (void)z0;
    (void)x1;
    (void)y1;
    (void)z1;
    (void)c;
    (void)yMin;
    (void)yMax;
    (void)zMin;
    (void)zMax;
    return false;
}

bool SegmentCrossesBoxFaceY(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float xMin, float xMax, float zMin, float zMax)
{
    (void)x0;
    (void)y0;
    (void)z0;
    (void)x1;
    (void)y1;
    (void)z1;
    (void)c;
    (void)xMin;
    (void)xMax;
    (void)zMin;
    (void)zMax;
    return false;
}

bool SegmentCrossesBoxFaceZ(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float xMin, float xMax, float yMin, float yMax)
{
    (void)x0;
    (void)y0;
    (void)z0;
    (void)x1;
    (void)y1;
    (void)z1;
    (void)c;
    (void)xMin;
    (void)xMax;
    (void)yMin;
    (void)yMax;
    return false;
}

bool SegmentHitsBox(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& boxMin,
                    const D3DXVECTOR3& boxMax)
{
    (void)p0;
    (void)p1;
    (void)boxMin;
    (void)boxMax;
    return false;
}

bool IsSegmentClearOfCityTiles(const D3DXVECTOR3& start, const D3DXVECTOR3& end, int radiusInCells)
{
    (void)start;
    (void)end;
    (void)radiusInCells;
    return false;
}

void FindNearestCellMarker(D3DXVECTOR3* out, float x, float z, int column, int row)
{
    (void)out;
    (void)x;
    (void)z;
    (void)column;
    (void)row;
}

void GetTileEntryPoint(D3DXVECTOR3* out, float x1, float z1, float x2, float z2)
{
    (void)out;
    (void)x1;
    (void)z1;
    (void)x2;
    (void)z2;
}
