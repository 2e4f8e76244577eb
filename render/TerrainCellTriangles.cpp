/*
 * Appends the two triangles of one terrain cell to a fixed global point list. Corner turns a grid
 * index pair into a world point using that sample's height. AddTerrainCellTriangles checks the
 * cell, the samples and the room left, then writes six corners.
 */
#include "render/TerrainCellTriangles.h"

TerrainCellSource g_TerrainCellSource;
D3DXVECTOR3       g_TerrainCellPoints[kTerrainCellPointLimit];
int32_t           g_TerrainCellPointCount = 0;

namespace
{
    const float kCellSize = 25.012207f;
    const float kGridOrigin = -25600.0f;

    D3DXVECTOR3 Corner(int32_t a, int32_t b)
    {
        const TerrainCellSource& s = g_TerrainCellSource;
        // The samples are row-major: a picks a row of 2049 values and b the column. The far
        // corners reach index 2048 at most.
        const float sample = static_cast<float>(s.samples[static_cast<size_t>(a) * kTerrainSampleRow + b]);
        // A sample of 65535 with heightScale 1 gives 25 + 1000 = 1025, and a sample of 0 gives
        // 1000. Cell index 0 lies at -25600 on x and z.
        return D3DXVECTOR3(static_cast<float>(a) * kCellSize + kGridOrigin,
                           sample / 65535.0f * s.heightScale * 25.0f + 1000.0f,
                           static_cast<float>(b) * kCellSize + kGridOrigin);
    }
}

bool AddTerrainCellTriangles(int32_t a, int32_t b)
{
    if (a < 0 || a >= kTerrainCells || b < 0 || b >= kTerrainCells || !g_TerrainCellSource.samples)
        return false;
    // More than six free slots are needed: with 23994 points stored, 23994 + 6 reaches the limit
    // and the call is refused.
    if (g_TerrainCellPointCount < 0 || g_TerrainCellPointCount + 6 >= kTerrainCellPointLimit)
        return false;
    const D3DXVECTOR3 c00 = Corner(a, b), c10 = Corner(a + 1, b), c01 = Corner(a, b + 1), c11 = Corner(a + 1, b + 1);
    // The two triangles (c00, c10, c11) and (c00, c11, c01) share the diagonal from c00 to c11.
    const D3DXVECTOR3 corners[6] = { c00, c10, c11, c00, c11, c01 };
    for (const D3DXVECTOR3& c : corners)
        g_TerrainCellPoints[g_TerrainCellPointCount++] = c;
    return true;
}
