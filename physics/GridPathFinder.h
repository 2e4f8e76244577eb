// physics/GridPathFinder.h
//
// FindGridPath is an A* search over the world's 2049 x 2049 grid of terrain
// cells, apart from the navigation mesh. Units and vehicles get their ground
// routes from it (BuildRoadPath): the caller passes a start cell, a target
// cell and a path kind that selects one of three walkability tables, and
// reads the resulting cells from g_pGridPath right after the call, before any
// other search.
//
// Costs are integers: 10 per orthogonal step, 14 per diagonal step (never
// past a blocked corner), 10 per cell of Manhattan distance as the estimate.
// All working data are whole-grid tables kept for the run, so a search
// allocates nothing but its result; cells are marked with a search stamp
// instead of clearing the tables between searches. Main thread only.
#pragma once

#include <cstdint>

const int kGridSize          = 2049;                   // cells per side
const int kGridCells         = kGridSize * kGridSize;  // 4198401
const int kGridMarkRowLength = 2050;                   // ints per row of the per-cell tables
const int kGridMarkCells     = kGridSize * kGridMarkRowLength;

const uint8_t kGridCellBlocked = 1;   // any other byte is open

const int kGridStepCost     = 10;
const int kGridDiagonalCost = 14;
const int kGridFirstStamp   = 10;
const int kGridStampLimit   = 1000000;   // past it, the marks are cleared

// Results of FindGridPath.
const int kGridPathFound    = 1;
const int kGridPathNone     = 2;
const int kGridPathSameCell = 100;   // the (clamped) target is the start; nothing searched

// Path kinds and the walkability table each selects: kind 1 the water table,
// kind 3 the road table, every other kind the walkable table.
const int kGridPathKindWater = 1;
const int kGridPathKindRoad  = 3;

// The walkability tables a search reads: kGridCells bytes each, indexed
// [x * kGridSize + y], kGridCellBlocked where a unit cannot go. They are the
// terrain's tables, filled by the world loader; the program points here at
// them (kGameGridWalkability), and a test points at tables of its own and
// puts the game's back when it ends. A kind whose table is missing finds no
// path.
struct GridWalkability
{
    const uint8_t* m_pWalkable;
    const uint8_t* m_pWater;
    const uint8_t* m_pRoad;
};
extern GridWalkability       g_GridWalkability;
extern const GridWalkability kGameGridWalkability;

struct GridPathNode
{
    int m_X;
    int m_Y;
};

// The last path found: the cells after the start up to and including the
// target. Replaced by each successful search.
extern int           g_GridPathLength;
extern GridPathNode* g_pGridPath;

// The search's working tables: a copy of the selected walkability table, the
// list marks (stamp - 1 open, stamp closed), costs and parents per cell, and
// the open list as a binary min-heap of 1-based item numbers.
struct GridSearchTables
{
    uint8_t m_Walkability[kGridCells];
    int     m_ListMarks[kGridMarkCells];
    int     m_GCost[kGridMarkCells];
    int     m_ParentX[kGridMarkCells];
    int     m_ParentY[kGridMarkCells];
    int     m_OpenHeap[kGridCells + 1];
    int     m_ItemX[kGridCells + 1];
    int     m_ItemY[kGridCells + 1];
    int     m_ItemF[kGridCells + 1];
    int     m_ItemH[kGridCells + 1];
    int     m_Stamp;
};

// Made at the first search and kept for the run (about 150 MB).
extern GridSearchTables* g_pGridSearchTables;

int FindGridPath(int startX, int startY, int targetX, int targetY, int kind);
