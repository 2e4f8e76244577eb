/*
 * Builds and owns entity routes. BuildRoadPath checks both cells against the grid and runs the
 * replaceable grid search. It turns the search's cell list into a polyline with leg lengths, or
 * into a direct path. NewPath copies given points, and DeletePath frees both arrays and the
 * record. CBaseEntity::SetPath chooses the navigation mesh or the road grid; on success
 * InstallPath frees the old path and resets start, goal, index and both timers. AllocateEmptyPath,
 * SetPathPoint and FinishPath build a path by hand in that order; only FinishPath sets the start,
 * goal, index and lengths.
 */
#include "engine/Console.h"
#include "entities/EntityPath.h"

#include "city/RoadQueries.h"
#include "engine/EngineTimer.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "physics/GridPathFinder.h"
#include "physics/NavPathTool.h"

#include <algorithm>

namespace
{
    // The road plan's nearest centre-line sample (the point itself away
    // from every road).
    D3DXVECTOR3 FindRoadNodeBelow(const D3DXVECTOR3& point)
    {
        D3DXVECTOR3 node;
        FindNearestRoadSample(&node, point.x, point.y, point.z);
        return node;
    }
}

GridSearchFunction g_pGridSearch = FindGridPath;
RoadNodeFunction   g_pFindRoadNodeBelow = FindRoadNodeBelow;

namespace
{
    const float kCellSize = 25.012207f;
    const float kGroundHeight = 1523.5f;
    const int   kCentreCell = 1024;

    bool CellInGrid(float column, float row, float limit)
    {
        // The limit is exclusive and negative cells fail, so with limit 2049 the columns 0 to 2048
        // pass.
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
        // For nodes = 5, points 0 to 5 are filled: the search's first three cells at 1 to 3, the
        // target at 4 and 5. lengths[4] (target to target) is 0, and lengths[5] stays 0 from the
        // zeroed allocation.
        path->count = nodes;
        path->points = new D3DXVECTOR3[nodes + 1];
        path->lengths = new float[nodes + 1]();
        path->points[0] = start;
        for (int j = 1; j <= nodes - 2; ++j)
        {
            const GridPathNode& cell = g_pGridPath[j - 1];
            // A cell maps to world space by its offset from the centre cell, e.g. column 1030 lies
            // at x = 6 x 25.012207 = 150.07. Every point gets the same ground height.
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
        // The float cells are truncated here, so 12.9 searches from cell 12.
        const int result = g_pGridSearch(static_cast<int>(startColumn), static_cast<int>(startRow),
                                         static_cast<int>(targetColumn), static_cast<int>(targetRow), kind);
        if (result == kGridPathNone)
            return nullptr;
        EntityPath* path = new EntityPath;
        path->kind = kind;
        // Only a found path leaves a cell list of its own; any other result
        // (the target in the start cell) would read the previous search's.
        const int nodes = result == kGridPathFound && g_pGridPath != nullptr ? g_GridPathLength : 0;
        // With nodes 0 or 1 there is no interior cell to use, so the path is direct.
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
    // The target limit is one less here, so a target in the last column or row gives null while
    // the start may still lie there.
    return BuildPath(kind, start, target, startColumn, startRow, targetColumn, targetRow,
                     static_cast<float>(kGridSize - 1));
}

EntityPath* NewPath(PathKind kind, int32_t count, const D3DXVECTOR3* points, const float* lengths)
{
    // Exactly count + 1 entries are read from each of the caller's arrays, so both must hold that
    // many.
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

// ---------------------------------------------------------------------------
// The entity's path.

namespace
{
    const int32_t kPathInstalled = 1;
    const int32_t kPathNone = -1;
    const int     kLastGridCell = kGridSize - 1;

    // The grid's blocking map for a road path: the class wins over the flag.
    PathKind ChooseRoadPathKind(CBaseEntity& e, uint8_t roadFlag)
    {
        const int physics = GetEntityPhysicsTypeFromModel(e.m_Type, e.m_ID);
        // The physics class from the model decides first. Only entities of no listed class use the
        // road flag, so a watercraft gets kind 1 even with the flag set.
        if (physics == kPhysicsWatercraft)
            return 1;
        if (physics == kPhysicsZeppelin || physics == kPhysicsHelicopter)
            return 2;
        return roadFlag == 1 ? 3 : 0;
    }

    void InstallPath(CBaseEntity& e, EntityPath* path, const D3DXVECTOR3& goal)
    {
        // FreePath deletes the previous path here, so the new path must be a different object from
        // it.
        e.FreePath();
        e.m_pPath = path;
        e.m_vPathStart = e.m_vPosition;
        e.m_vPathGoal = goal;
        e.m_PathIndex = 0;
        e.m_PathTimers[0] = e.m_PathTimers[1] = GetTimerTime();
    }

    int32_t SetNavMeshPath(CBaseEntity& e, const D3DXVECTOR3& goal)
    {
        EntityPath* path = nullptr;
        const D3DXVECTOR3& p = e.m_vPosition;
        // Whatever a failed search left in path is deleted (DeletePath accepts null), and the
        // entity keeps its old path.
        if (!FindNavMeshPath(p.x, p.y, p.z, goal.x, goal.y, goal.z, &path) || path == nullptr)
        {
            DeletePath(path);
            return kPathNone;
        }
        InstallPath(e, path, goal);
        return kPathInstalled;
    }

    int32_t SetRoadPath(CBaseEntity& e, const D3DXVECTOR3& goal, uint8_t roadFlag)
    {
        const PathKind kind = ChooseRoadPathKind(e, roadFlag);
        const D3DXVECTOR3& p = e.m_vPosition;
        // GetRoadPathCell clamps these cells to 0..2048, so they always pass BuildRoadPath's range
        // check; null here means the search found no way.
        EntityPath* path = BuildRoadPath(kind, p, goal, static_cast<float>(GetRoadPathCell(p.x)),
                                         static_cast<float>(GetRoadPathCell(p.z)),
                                         static_cast<float>(GetRoadPathCell(goal.x)),
                                         static_cast<float>(GetRoadPathCell(goal.z)));
        if (path == nullptr)
            return kPathNone;
        if (path->count < 1)
        {
            DeletePath(path);
            return kPathNone;
        }
        InstallPath(e, path, goal);
        // With the road flag, every point after the start, the target included, is moved onto the
        // nearest road centre-line sample.
        if (roadFlag == 1)
        {
            for (int32_t i = 1; i <= path->count; ++i)
                path->points[i] = g_pFindRoadNodeBelow(path->points[i]);
        }
        return kPathInstalled;
    }
}

int32_t GetRoadPathCell(float v)
{
    // Example: v = 0 gives 25600 / 25.012207 = 1023.5, so cell 1023; v = -25600 gives 0, and
    // anything far past the far edge gives 2048.
    const int32_t cell = static_cast<int32_t>((v + 25600.0f) / 25.012207f);
    if (cell < 1)
        return 0;
    return std::min(cell, kLastGridCell);
}

// A request that finds no path, by either method, reports -1 and keeps the
// path the entity had.
int32_t CBaseEntity::SetPath(D3DXVECTOR3 goal, uint8_t roadFlag, int32_t method)
{
    if (method == 0)
        return SetNavMeshPath(*this, goal);
    if (method == 1)
        return SetRoadPath(*this, goal, roadFlag);
    g_Console.Printf("ERROR! Unknown pathfinding method requested in CBaseEntity::SetPath()...");
    return kPathNone;
}

void CBaseEntity::RePath()
{
    // Only an entity that already has a path asks again, and always from the navigation mesh
    // toward the stored goal, whatever built the old path; a failure keeps the old one.
    if (m_pPath != nullptr)
        SetPath(m_vPathGoal, 0, 0);
}

void CBaseEntity::FreePath()
{
    DeletePath(m_pPath);
    m_pPath = nullptr;
}

void CBaseEntity::AllocateEmptyPath(int32_t length, int32_t id)
{
    FreePath();
    // A length below 1 leaves the entity with no path at all, since the old one was already freed.
    if (length < 1)
    {
        g_Console.Printf("AllocateEmptyPath() Error! Attempted to allocate path of 0 length!");
        return;
    }
    EntityPath* path = new EntityPath();
    path->kind = id;
    path->count = length;
    path->points = new D3DXVECTOR3[length + 1]();
    path->lengths = new float[length + 1]();
    m_pPath = path;
}

void CBaseEntity::SetPathPoint(int32_t index, float x, float y, float z)
{
    // Indices 0 to count are accepted, the last being the goal that FinishPath reads; any other
    // index is ignored without a message.
    if (m_pPath == nullptr || m_pPath->points == nullptr || index < 0 || index > m_pPath->count)
        return;
    m_pPath->points[index] = D3DXVECTOR3(x, y, z);
}

// The path starts where the entity stands and leads to its last point; each
// leg's length is measured between its two points.
void CBaseEntity::FinishPath()
{
    if (m_pPath == nullptr || m_pPath->points == nullptr)
        return;
    // Unlike InstallPath, this leaves the path timers as they were.
    m_vPathStart = m_vPosition;
    m_vPathGoal = m_pPath->points[m_pPath->count];
    m_PathIndex = 0;
    for (int32_t i = 0; i < m_pPath->count; ++i)
    {
        const D3DXVECTOR3& a = m_pPath->points[i];
        const D3DXVECTOR3& b = m_pPath->points[i + 1];
        m_pPath->lengths[i] = static_cast<float>(GetDistance3D(a.x, a.y, a.z, b.x, b.y, b.z));
    }
}
