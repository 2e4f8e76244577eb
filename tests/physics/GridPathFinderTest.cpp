// tests/physics/GridPathFinderTest.cpp
//
// The grid A*: result codes, clamping, corner cutting, table selection, the
// search stamp and a golden path through a maze.
#include "physics/GridPathFinder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{
    // The test's own walkability tables, in place of the terrain's.
    uint8_t s_Walkable[kGridCells];
    uint8_t s_Water[kGridCells];
    uint8_t s_Road[kGridCells];

    class GridPathFinderTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            OpenAll(s_Walkable);
            OpenAll(s_Water);
            OpenAll(s_Road);
            // Saves the global walkability before pointing it at the test tables, and TearDown
            // restores it, so code after this fixture sees whatever tables were there before.
            m_Saved = g_GridWalkability;
            // Each test first opens every cell of all three tables, because they are
            // namespace-scope statics that would otherwise keep the blocks from the previous test.
            g_GridWalkability = { s_Walkable, s_Water, s_Road };
        }

        void TearDown() override { g_GridWalkability = m_Saved; }

        static void OpenAll(uint8_t* table) { std::memset(table, 0, kGridCells); }
        // Cells are stored x-major, so cell (x, y) is at x * kGridSize + y. Block writes
        // kGridCellBlocked and Open writes 0, the same value OpenAll's memset uses for open.
        static void Block(uint8_t* table, int x, int y) { table[x * kGridSize + y] = kGridCellBlocked; }
        static void Open(uint8_t* table, int x, int y) { table[x * kGridSize + y] = 0; }

        // Copies the first g_GridPathLength cells of g_pGridPath into pairs so whole paths can be
        // compared with EXPECT_EQ.
        static std::vector<std::pair<int, int>> Path()
        {
            std::vector<std::pair<int, int>> cells;
            for (int i = 0; i < g_GridPathLength; ++i)
                cells.emplace_back(g_pGridPath[i].m_X, g_pGridPath[i].m_Y);
            return cells;
        }

        GridWalkability m_Saved;
    };
}

TEST_F(GridPathFinderTest, ResultCodesAndClamping)
{
    // The target x of 5000 is clamped to 2048. The path from 2040 holds 8 cells, 2041 through
    // 2048, so the start cell is not part of the path.
    ASSERT_EQ(FindGridPath(2040, 100, 5000, 100, 0), kGridPathFound);
    ASSERT_EQ(g_GridPathLength, 8);
    EXPECT_EQ(Path().back(), std::make_pair(2048, 100));

    // The start equals the clamped target: nothing searched, the result kept.
    EXPECT_EQ(FindGridPath(2048, 100, 5000, 100, 0), kGridPathSameCell);
    // The length is still 8, so a same-cell result leaves the previous path in place.
    EXPECT_EQ(g_GridPathLength, 8);

    Block(s_Walkable, 501, 500);
    EXPECT_EQ(FindGridPath(500, 500, 501, 500, 0), kGridPathNone);
    EXPECT_EQ(g_GridPathLength, 8) << "a blocked target returns before the search";

    // Unlike the target, a start outside the grid is not clamped and gives kGridPathNone.
    EXPECT_EQ(FindGridPath(-1, 500, 10, 10, 0), kGridPathNone);
    EXPECT_EQ(FindGridPath(500, 2049, 10, 10, 0), kGridPathNone);
}

TEST_F(GridPathFinderTest, KindsSelectTheirTables)
{
    // Blocking only s_Walkable stops kinds 0 and 2 but not kinds 1 or 3. Blocking s_Road then
    // stops kind 3, so kinds 0 and 2 read s_Walkable and kind 3 reads s_Road.
    Block(s_Walkable, 601, 600);
    EXPECT_EQ(FindGridPath(600, 600, 601, 600, 0), kGridPathNone);
    EXPECT_EQ(FindGridPath(600, 600, 601, 600, 2), kGridPathNone);
    EXPECT_EQ(FindGridPath(600, 600, 601, 600, 1), kGridPathFound);
    EXPECT_EQ(FindGridPath(600, 600, 601, 600, 3), kGridPathFound);
    Block(s_Road, 601, 600);
    EXPECT_EQ(FindGridPath(600, 600, 601, 600, 3), kGridPathNone);
}

TEST_F(GridPathFinderTest, NoCornerCutting)
{
    // A one-cell diagonal step is one path cell, and its g-cost is kGridDiagonalCost. The cost
    // table is indexed x * kGridMarkRowLength + y.
    ASSERT_EQ(FindGridPath(700, 700, 701, 701, 0), kGridPathFound);
    EXPECT_EQ(g_GridPathLength, 1);
    EXPECT_EQ(g_pGridSearchTables->m_GCost[701 * kGridMarkRowLength + 701], kGridDiagonalCost);

    // With (701,700) blocked, the diagonal would cut that corner, so the path takes two straight
    // steps through (700,701).
    Block(s_Walkable, 701, 700);
    ASSERT_EQ(FindGridPath(700, 700, 701, 701, 0), kGridPathFound);
    EXPECT_EQ(g_GridPathLength, 2);
    EXPECT_EQ(Path()[0], std::make_pair(700, 701));
}

TEST_F(GridPathFinderTest, WalledInTargetEndsTheSearchWithNoPath)
{
    // All eight neighbours of the target are blocked, and a ring from 395 to 405 walls the start
    // into the 9×9 pocket from 396 to 404. Unlike a blocked target, this exhausted search resets
    // the path length to 0.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                Block(s_Walkable, 800 + dx, 800 + dy);
    // Only a small pocket around the start is open, so the search ends quickly.
    for (int x = 395; x <= 405; ++x)
        for (int y = 395; y <= 405; ++y)
            if (x == 395 || x == 405 || y == 395 || y == 405)
                Block(s_Walkable, x, y);
    EXPECT_EQ(FindGridPath(400, 400, 800, 800, 0), kGridPathNone);
    EXPECT_EQ(g_GridPathLength, 0);
}

TEST_F(GridPathFinderTest, StampPastItsLimitClearsTheMarks)
{
    ASSERT_EQ(FindGridPath(900, 900, 903, 900, 0), kGridPathFound);
    // Pushes the stamp past its limit after one search. The second search must still find the
    // 3-cell path from x 900 to x 903, so the stale marks from the first search were cleared
    // rather than read as visited.
    g_pGridSearchTables->m_Stamp = kGridStampLimit + 1;
    ASSERT_EQ(FindGridPath(900, 900, 903, 900, 0), kGridPathFound);
    EXPECT_EQ(g_pGridSearchTables->m_Stamp, 12);
    EXPECT_EQ(g_GridPathLength, 3);
}

TEST_F(GridPathFinderTest, GoldenPathThroughAMaze)
{
    std::memset(s_Walkable, kGridCellBlocked, kGridCells);
    // A winding corridor: east, north, west, north, east; its corners
    // cannot be cut, and the last step into the room is diagonal.
    const int corridor[][4] = { { 1010, 1010, 1014, 1010 }, { 1014, 1010, 1014, 1014 }, { 1010, 1014, 1014, 1014 },
                                { 1010, 1014, 1010, 1018 }, { 1010, 1018, 1014, 1018 } };
    for (const auto& run : corridor)
        for (int x = run[0]; x <= run[2]; ++x)
            for (int y = run[1]; y <= run[3]; ++y)
                Open(s_Walkable, x, y);
    // A dead end off the first leg and a wider room on the last.
    Open(s_Walkable, 1012, 1009);
    // The two-cell dead end branches off the first leg at x 1012 and is never entered. Opening
    // (1013,1019) and (1014,1019) frees both cells beside the diagonal from (1013,1018) to the
    // target (1014,1019), so that last step is allowed.
    Open(s_Walkable, 1012, 1008);
    Open(s_Walkable, 1013, 1019);
    Open(s_Walkable, 1014, 1019);

    // The golden list has 20 cells. It leaves out the start (1010,1010), ends on the target, and
    // makes only straight steps at each corridor corner.
    ASSERT_EQ(FindGridPath(1010, 1010, 1014, 1019, 0), kGridPathFound);
    const std::vector<std::pair<int, int>> golden = {
        { 1011, 1010 }, { 1012, 1010 }, { 1013, 1010 }, { 1014, 1010 }, { 1014, 1011 }, { 1014, 1012 },
        { 1014, 1013 }, { 1014, 1014 }, { 1013, 1014 }, { 1012, 1014 }, { 1011, 1014 }, { 1010, 1014 },
        { 1010, 1015 }, { 1010, 1016 }, { 1010, 1017 }, { 1010, 1018 }, { 1011, 1018 }, { 1012, 1018 },
        { 1013, 1018 }, { 1014, 1019 },
    };
    EXPECT_EQ(Path(), golden);
}
