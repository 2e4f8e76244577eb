// physics/GridPathFinder.cpp
#include "engine/Console.h"
#include "physics/GridPathFinder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

int           g_GridPathLength = 0;
GridPathNode* g_pGridPath = nullptr;

GridSearchTables* g_pGridSearchTables = nullptr;

namespace
{
    int MarkIndex(int x, int y)
    {
        return x * kGridMarkRowLength + y;
    }

    const uint8_t* SelectTable(int kind)
    {
        if (kind == kGridPathKindWater)
            return g_GridWalkability.m_pWater;
        if (kind == kGridPathKindRoad)
            return g_GridWalkability.m_pRoad;
        return g_GridWalkability.m_pWalkable;
    }

    bool InGrid(int x, int y)
    {
        return x >= 0 && x < kGridSize && y >= 0 && y < kGridSize;
    }

    bool Blocked(const GridSearchTables& t, int x, int y)
    {
        return t.m_Walkability[x * kGridSize + y] == kGridCellBlocked;
    }

    // The item at the root leaves; the last item sifts down from the root.
    void PopRoot(GridSearchTables& t, int* heapCount)
    {
        t.m_OpenHeap[1] = t.m_OpenHeap[*heapCount];
        --*heapCount;
        int v = 1;
        for (;;)
        {
            const int u = v;
            if (2 * u + 1 <= *heapCount)
            {
                if (t.m_ItemF[t.m_OpenHeap[u]] >= t.m_ItemF[t.m_OpenHeap[2 * u]])
                    v = 2 * u;
                if (t.m_ItemF[t.m_OpenHeap[v]] >= t.m_ItemF[t.m_OpenHeap[2 * u + 1]])
                    v = 2 * u + 1;
            }
            else if (2 * u <= *heapCount)
            {
                if (t.m_ItemF[t.m_OpenHeap[u]] >= t.m_ItemF[t.m_OpenHeap[2 * u]])
                    v = 2 * u;
            }
            if (u == v)
                return;
            std::swap(t.m_OpenHeap[u], t.m_OpenHeap[v]);
        }
    }

    // Sifts the item at the position up: on ties too when appending, only
    // while strictly lower when an item got cheaper.
    void SiftUp(GridSearchTables& t, int position, bool onTies)
    {
        while (position != 1)
        {
            const int parent = position / 2;
            const int f = t.m_ItemF[t.m_OpenHeap[position]];
            const int parentF = t.m_ItemF[t.m_OpenHeap[parent]];
            if (onTies ? f > parentF : f >= parentF)
                return;
            std::swap(t.m_OpenHeap[position], t.m_OpenHeap[parent]);
            position = parent;
        }
    }

    struct SearchState
    {
        int m_TargetX, m_TargetY;
        int m_OpenStamp, m_ClosedStamp;
        int m_HeapCount;
        int m_NextItem;
    };

    void VisitNeighbour(GridSearchTables& t, SearchState& s, int cx, int cy, int x, int y)
    {
        const int step = (x != cx && y != cy) ? kGridDiagonalCost : kGridStepCost;
        const int g = t.m_GCost[MarkIndex(cx, cy)] + step;
        const int mark = MarkIndex(x, y);
        if (t.m_ListMarks[mark] != s.m_OpenStamp)
        {
            const int item = ++s.m_NextItem;
            t.m_OpenHeap[++s.m_HeapCount] = item;
            t.m_ItemX[item] = x;
            t.m_ItemY[item] = y;
            t.m_GCost[mark] = g;
            t.m_ItemH[item] = kGridStepCost * (std::abs(x - s.m_TargetX) + std::abs(y - s.m_TargetY));
            t.m_ItemF[item] = g + t.m_ItemH[item];
            t.m_ParentX[mark] = cx;
            t.m_ParentY[mark] = cy;
            t.m_ListMarks[mark] = s.m_OpenStamp;
            SiftUp(t, s.m_HeapCount, true);
            return;
        }
        if (g >= t.m_GCost[mark])
            return;
        t.m_ParentX[mark] = cx;
        t.m_ParentY[mark] = cy;
        t.m_GCost[mark] = g;
        for (int position = 1; position <= s.m_HeapCount; ++position)
        {
            const int item = t.m_OpenHeap[position];
            if (t.m_ItemX[item] == x && t.m_ItemY[item] == y)
            {
                t.m_ItemF[item] = t.m_ItemH[item] + g;
                SiftUp(t, position, false);
                return;
            }
        }
    }

    void ExpandCell(GridSearchTables& t, SearchState& s, int cx, int cy)
    {
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
            {
                if (!InGrid(x, y) || t.m_ListMarks[MarkIndex(x, y)] == s.m_ClosedStamp || Blocked(t, x, y))
                    continue;
                // No corner cutting past a blocked orthogonal cell.
                if (x != cx && y != cy && (Blocked(t, x, cy) || Blocked(t, cx, y)))
                    continue;
                VisitNeighbour(t, s, cx, cy, x, y);
            }
    }

    // The cells from the target back to the start (not included); false
    // when the result array cannot be made, leaving the old one in place.
    bool StorePath(const GridSearchTables& t, int startX, int startY, int targetX, int targetY)
    {
        int length = 0;
        for (int x = targetX, y = targetY; x != startX || y != startY;)
        {
            const int mark = MarkIndex(x, y);
            x = t.m_ParentX[mark];
            y = t.m_ParentY[mark];
            ++length;
        }
        GridPathNode* path = static_cast<GridPathNode*>(
            std::realloc(g_pGridPath, static_cast<size_t>(std::max(length, 1)) * sizeof(GridPathNode)));
        if (path == nullptr)
            return false;
        g_pGridPath = path;
        g_GridPathLength = length;
        int at = length - 1;
        for (int x = targetX, y = targetY; x != startX || y != startY; --at)
        {
            g_pGridPath[at].m_X = x;
            g_pGridPath[at].m_Y = y;
            const int mark = MarkIndex(x, y);
            x = t.m_ParentX[mark];
            y = t.m_ParentY[mark];
        }
        return true;
    }
}

// Made at the first search; false when the tables cannot be allocated.
static bool EnsureTables()
{
    if (g_pGridSearchTables != nullptr)
        return true;
    // Only the marks need a start value; every other table is written before
    // it is read, so its pages stay untouched until a search reaches them.
    g_pGridSearchTables = new (std::nothrow) GridSearchTables;
    if (g_pGridSearchTables == nullptr)
        return false;
    std::memset(g_pGridSearchTables->m_ListMarks, 0, sizeof(g_pGridSearchTables->m_ListMarks));
    g_pGridSearchTables->m_Stamp = kGridFirstStamp;
    return true;
}

// A start outside the grid is refused (2) rather than searched, as the
// tables hold no row for it.
int FindGridPath(int startX, int startY, int targetX, int targetY, int kind)
{
    targetX = std::clamp(targetX, 0, kGridSize - 1);
    targetY = std::clamp(targetY, 0, kGridSize - 1);
    if (targetX == startX && targetY == startY)
        return kGridPathSameCell;
    if (!InGrid(startX, startY) || !EnsureTables())
        return kGridPathNone;

    const uint8_t* walkability = SelectTable(kind);
    if (walkability == nullptr)
    {
        g_Console.Printf("FindGridPath::[ERROR: No walkability table for path kind %d]", kind);
        return kGridPathNone;
    }
    GridSearchTables& t = *g_pGridSearchTables;
    std::memcpy(t.m_Walkability, walkability, sizeof(t.m_Walkability));
    if (Blocked(t, targetX, targetY))
        return kGridPathNone;

    if (t.m_Stamp > kGridStampLimit)
    {
        std::memset(t.m_ListMarks, 0, sizeof(t.m_ListMarks));
        t.m_Stamp = kGridFirstStamp;
    }
    t.m_Stamp += 2;
    SearchState s = { targetX, targetY, t.m_Stamp - 1, t.m_Stamp, 1, 0 };   // the start is item 1 until it leaves

    g_GridPathLength = 0;
    t.m_GCost[MarkIndex(startX, startY)] = 0;
    t.m_OpenHeap[1] = 1;
    t.m_ItemX[1] = startX;
    t.m_ItemY[1] = startY;
    for (;;)
    {
        const int item = t.m_OpenHeap[1];
        const int cx = t.m_ItemX[item];
        const int cy = t.m_ItemY[item];
        t.m_ListMarks[MarkIndex(cx, cy)] = s.m_ClosedStamp;
        PopRoot(t, &s.m_HeapCount);
        ExpandCell(t, s, cx, cy);
        if (t.m_ListMarks[MarkIndex(targetX, targetY)] == s.m_OpenStamp)
            return StorePath(t, startX, startY, targetX, targetY) ? kGridPathFound : kGridPathNone;
        if (s.m_HeapCount == 0)
            return kGridPathNone;
    }
}

// No tables until the program hands over the terrain's (a search without one
// is refused with a line).
constinit GridWalkability g_GridWalkability = {};
