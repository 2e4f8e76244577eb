/*
 * AddProjectedDecal converts the caller's coordinates to projection space once and uses that
 * centre both for the six vertices it appends and for the cells it marks. Vertices go into the
 * shared list, and marks go into whichever grid and foliage storage g_ProjectedDecalTargets holds.
 * ClearProjectedDecals and FillVisibilityGrid reset the list and the grid independently.
 */
#include "render/ProjectedDecals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ProjectedDecalList    g_ProjectedDecals;
ProjectedDecalTargets g_ProjectedDecalTargets = {};

namespace
{
    // The square's corners, in drawing order.
    const float kCorners[kProjectedDecalCorners][2] = {
        { -0.5f, -0.5f }, { 0.5f, -0.5f }, { -0.5f, 0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f },
    };
    const float kHalfGrid = kVisibilityGridSize / 2.0f;

    // A grid index from projection space, truncated toward zero; values far
    // outside the grid are held where the cast stays defined.
    int GridIndex(float projected)
    {
        // Example: a projected value of 0.25 gives -512 + 1024 = 512, and -0.5 gives 2048, just
        // past the last cell.
        const float cell = -static_cast<float>(kVisibilityGridSize) * projected + kHalfGrid;
        if (!std::isfinite(cell))
            return -kVisibilityGridSize * 4;
        return static_cast<int>(std::clamp(cell, -1.0e7f, 1.0e7f));
    }

    void MarkVisible(float u, float v, float size)
    {
        const ProjectedDecalTargets& t = g_ProjectedDecalTargets;
        // The half-width in cells is size * 512: size 0.1 gives 51 cells on each side, a 102-cell
        // square clipped to 0..2047.
        const int n = static_cast<int>(size * 0.25f * kVisibilityGridSize);
        const int row = GridIndex(v);
        const int column = GridIndex(u);
        const int firstRow = std::max(row - n, 0), lastRow = std::min(row + n, kVisibilityGridSize);
        const int firstColumn = std::max(column - n, 0), lastColumn = std::min(column + n, kVisibilityGridSize);
        for (int r = firstRow; r < lastRow; ++r)
            for (int c = firstColumn; c < lastColumn; ++c)
            {
                if (t.visibilityGrid != nullptr)
                    t.visibilityGrid[r * kVisibilityGridSize + c] = 1;
                if (t.foliageTable != nullptr)
                    t.foliageTable[r * kProjectedFoliageStride + c] |= kProjectedFoliageRevealed;
            }
    }
}

void AddProjectedDecal(float a, float b, float size, float intensity, float data, bool markVisible)
{
    size = std::min(size, 1.0f);
    const float u = (a + kProjectedDecalOffset) / kProjectedDecalWorldWidth;
    const float v = (b + kProjectedDecalOffset) / kProjectedDecalWorldWidth;
    ProjectedDecalList& list = g_ProjectedDecals;
    // Each decal writes six vertices starting at 3 * triangleCount. The strict test admits at most
    // 4166 decals, which use 24996 vertices.
    if (3 * list.triangleCount + kProjectedDecalCorners < kMaxProjectedDecalVertices)
    {
        ProjectedDecalVertex* out = &list.vertices[3 * list.triangleCount];
        for (int i = 0; i < kProjectedDecalCorners; ++i)
            out[i] = { kCorners[i][0], intensity, kCorners[i][1], u, v, size, data };
        list.triangleCount += 2;
    }
    // Cells are marked even when the list had no room for the decal.
    if (markVisible)
        MarkVisible(u, v, size);
}

void ClearProjectedDecals()
{
    // Only the count resets; the old vertices stay until they are overwritten.
    g_ProjectedDecals.triangleCount = 0;
}

void FillVisibilityGrid(uint8_t value)
{
    if (g_ProjectedDecalTargets.visibilityGrid != nullptr)
        std::memset(g_ProjectedDecalTargets.visibilityGrid, value,
                    static_cast<size_t>(kVisibilityGridSize) * kVisibilityGridSize);
}
