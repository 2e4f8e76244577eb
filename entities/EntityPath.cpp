#include "entities/EntityPath.h"

#include "engine/GeometryHelpers.h"
#include "physics/GridPathFinder.h"

#include <algorithm>

GridSearchFunction g_pGridSearch = FindGridPath;

namespace
{
    const float kCellSize = 25.012207f;
    const float kGroundHeight = 1523.5f;
    const int   kCentreCell = 1024;

    bool CellInGrid(float column, float row, float limit)
    {
        return column >= 0.0f && row >= 0.0f && column < limit && row < limit;
    }

    float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return static_cast<float>(GetDistance3D(a.x, a.y, a.z, b.x, b.y, b.z));
    }

    // start, target, target: two legs, each given the start-target distance.
    void FillDirectPath(EntityPath* path, const D3DXVECTOR3& start, const D3DXVECTOR3& target)
    {
        path->count = 2;
        path->points = new D3DXVECTOR3[3]{start, target, target};
        const float d = Distance(start, target);
        path->lengths = new float[3]{d, d, d};
    }

    // The search's cells between the ends; its last two cells are not used,
    // the target standing in for them.
    void FillGridPath(EntityPath* path, const D3DXVECTOR3& start, const D3DXVECTOR3& target, int nodes)
    {
        path->count = nodes;
        path->points = new D3DXVECTOR3[nodes + 1];
        path->lengths = new float[nodes + 1]();
        path->points[0] = start;
        for (int j = 1; j <= nodes - 2; ++j)
        {
            const GridPathNode& cell = g_pGridPath[j - 1];
            path->points[j] = D3DXVECTOR3(static_cast<float>(cell.m_X - kCentreCell) * kCellSize, kGroundHeight,
                                          static_cast<float>(cell.m_Y - kCentreCell) * kCellSize);
        }
        path->points[nodes - 1] = target;
        path->points[nodes] = target;
        for (int i = 0; i < nodes; ++i)
            path->lengths[i] = Distance(path->points[i], path->points[i + 1]);
    }

    EntityPath* BuildPath(PathKind kind, const D3DXVECTOR3& start, const D3DXVECTOR3& target, float startColumn,
                          float startRow, float targetColumn, float targetRow, float targetLimit)
    {
        // A start outside the grid would have the search index outside its tables.
        if (!CellInGrid(targetColumn, targetRow, targetLimit) ||
            !CellInGrid(startColumn, startRow, static_cast<float>(kGridSize)))
            return nullptr;
        const int result = g_pGridSearch(static_cast<int>(startColumn), static_cast<int>(startRow),
                                         static_cast<int>(targetColumn), static_cast<int>(targetRow), kind);
        if (result == kGridPathNone)
            return nullptr;
        EntityPath* path = new EntityPath;
        path->kind = kind;
        // Only a found path leaves a cell list of its own; any other result
        // (the target in the start cell) would read the previous search's.
        const int nodes = result == kGridPathFound && g_pGridPath != nullptr ? g_GridPathLength : 0;
        if (nodes < 2)
            FillDirectPath(path, start, target);
        else
            FillGridPath(path, start, target, nodes);
        return path;
    }
}

EntityPath* BuildRoadPath(PathKind kind, const D3DXVECTOR3& start, const D3DXVECTOR3& target,
                          float startColumn, float startRow, float targetColumn, float targetRow)
{
    return BuildPath(kind, start, target, startColumn, startRow, targetColumn, targetRow,
                     static_cast<float>(kGridSize));
}

EntityPath* BuildRoadPathChecked(PathKind kind, const D3DXVECTOR3& start, const D3DXVECTOR3& target,
                                 float startColumn, float startRow, float targetColumn, float targetRow)
{
    return BuildPath(kind, start, target, startColumn, startRow, targetColumn, targetRow,
                     static_cast<float>(kGridSize - 1));
}

EntityPath* NewPath(PathKind kind, int32_t count, const D3DXVECTOR3* points, const float* lengths)
{
    EntityPath* path = new EntityPath();
    path->kind = kind;
    path->count = count;
    path->points = new D3DXVECTOR3[count + 1];
    path->lengths = new float[count + 1];
    std::copy(points, points + count + 1, path->points);
    std::copy(lengths, lengths + count + 1, path->lengths);
    return path;
}

void DeletePath(EntityPath* path)
{
    if (path == nullptr)
        return;
    delete[] path->points;
    path->points = nullptr;
    delete[] path->lengths;
    path->lengths = nullptr;
    delete path;
}
