/*
 * Checks the fixed-capacity line-list helpers and the spawn-zone outlines built on them.
 * AddLineToList appends a line's two vertices and AddCrossToLineList a cross's six, each only
 * while enough room stays, and FlushLineList hands the list to the draw hook in
 * g_LineListServices. The fixture swaps that hook for a recorder into s_Drawn and restores the
 * spawn-zone globals afterwards. For the spawn zones, SetSpawnZones stores the points and sizes,
 * the next DrawSpawnZoneOutlines only builds the list, and later calls draw it.
 */
#include "world/LineLists.h"
#include "world/GameRules.h"

#include <cmath>

#include <gtest/gtest.h>

#include <vector>

// At capacity 20, a line appended from 16 is dropped and the count stays 16, while one from 14
// lands at 16. A cross from 14 is dropped, while one from 12 lands at 18, so a line and a cross
// stop at different distances from the end.
TEST(LineLists, AppendsAreDroppedWhenTheyWouldNotLeaveRoom)
{
    const int32_t capacity = 20;
    std::vector<LineVertex> vertices(capacity);
    const D3DXVECTOR3 a(0, 0, 0), b(1, 1, 1);

    int32_t count = capacity - 4;
    AddLineToList(&count, vertices.data(), a, b, 0xFFFFFFFF, capacity);
    EXPECT_EQ(count, capacity - 4);
    count = capacity - 6;
    AddLineToList(&count, vertices.data(), a, b, 0xFFFFFFFF, capacity);
    EXPECT_EQ(count, capacity - 4);

    count = capacity - 6;
    AddCrossToLineList(&count, vertices.data(), a, 1.0f, 0xFFFFFFFF, capacity);
    EXPECT_EQ(count, capacity - 6);
    count = capacity - 8;
    AddCrossToLineList(&count, vertices.data(), a, 1.0f, 0xFFFFFFFF, capacity);
    EXPECT_EQ(count, capacity - 2);
}

TEST(LineLists, CrossIsTheXThenZThenYLineInTheGivenColour)
{
    std::vector<LineVertex> vertices(16);
    int32_t count = 0;
    // Size 2 at (1, 2, 3) puts each arm's ends at the centre minus and plus 2: x runs from -1 to
    // 3, then z from 1 to 5, then y from 0 to 4, six vertices in that order.
    AddCrossToLineList(&count, vertices.data(), D3DXVECTOR3(1, 2, 3), 2.0f, 0x80FFFFFF, 16);
    ASSERT_EQ(count, 6);
    const float kEnds[6][3] = { { -1, 2, 3 }, { 3, 2, 3 }, { 1, 2, 1 }, { 1, 2, 5 }, { 1, 0, 3 }, { 1, 4, 3 } };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(vertices[i].m_vPosition.x, kEnds[i][0]) << i;
        EXPECT_EQ(vertices[i].m_vPosition.y, kEnds[i][1]) << i;
        EXPECT_EQ(vertices[i].m_vPosition.z, kEnds[i][2]) << i;
        // Every cross vertex carries an upward normal and the colour exactly as given, alpha
        // included.
        EXPECT_EQ(vertices[i].m_vNormal.y, 1.0f) << i;
        EXPECT_EQ(vertices[i].m_Colour, 0x80FFFFFFu) << i;
    }
}

namespace
{
    // What the flushes handed to the device, batch by batch.
    std::vector<std::vector<LineVertex>> s_Drawn;

    // Each batch holds 2 * lines vertices, so a batch's size is the vertex count the flush passed
    // on, not its line count.
    void RecordLines(const LineVertex* vertices, int32_t lines)
    {
        s_Drawn.emplace_back(vertices, vertices + 2 * lines);
    }

    class LineListFlushTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Drawn.clear();
            // Routes every flush to RecordLines instead of a device; TearDown puts
            // kDefaultLineListServices back, and the spawn-zone globals are saved here because the
            // tests overwrite them.
            g_LineListServices = { &RecordLines };
            m_Saved = g_SpawnZones;
            m_SavedStarted = g_bWorldStarted;
        }
        void TearDown() override
        {
            g_LineListServices = kDefaultLineListServices;
            g_SpawnZones = m_Saved;
            g_bWorldStarted = m_SavedStarted;
        }

        SpawnZoneOutlines m_Saved;
        uint8_t           m_SavedStarted = 0;
    };
}

TEST_F(LineListFlushTest, AFlushDrawsCountHalfLinesOnceAndEmptiesTheList)
{
    std::vector<LineVertex> vertices(32);
    int32_t count = 0;
    for (int i = 0; i < 5; ++i)
        AddLineToList(&count, vertices.data(), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), 0xFF00FF00, 32);
    // Five lines of two vertices make count 10; the flush draws them as 5 lines in one batch and
    // zeroes count, and a second flush at zero draws nothing.
    ASSERT_EQ(count, 10);
    FlushLineList(&count, vertices.data());
    ASSERT_EQ(s_Drawn.size(), 1u);
    EXPECT_EQ(s_Drawn[0].size(), 10u);
    EXPECT_EQ(count, 0);
    FlushLineList(&count, vertices.data());
    EXPECT_EQ(s_Drawn.size(), 1u) << "an empty list issues no draw";
}

TEST_F(LineListFlushTest, SpawnZonesOfThirtyCellsAreThreeHeightsOfBothSquares)
{
    g_bWorldStarted = 1;
    SetSpawnZones(D3DXVECTOR3(100, 0, 200), 30.0f, D3DXVECTOR3(-500, 0, -50), 30.0f);
    DrawSpawnZoneOutlines();   // builds
    EXPECT_TRUE(s_Drawn.empty());
    // 1488 is 24 sides of 62 vertices: two squares times four sides times three heights, each side
    // 31 lines of which the first has zero length.
    ASSERT_EQ(g_SpawnZones.m_Count, 1488);
    EXPECT_EQ(g_SpawnZones.m_HeightCounter, 0);
    const float half = 30 * kTerrainCellSize / 2.0f;
    // Each side starts with a line of zero length at its start corner.
    for (int side = 0; side < 24; ++side)
    {
        const LineVertex* first = &g_SpawnZones.m_Vertices[side * 62];
        EXPECT_EQ(first[0].m_vPosition.x, first[1].m_vPosition.x) << side;
        EXPECT_EQ(first[0].m_vPosition.z, first[1].m_vPosition.z) << side;
    }
    const LineVertex& blue = g_SpawnZones.m_Vertices[0];
    EXPECT_FLOAT_EQ(blue.m_vPosition.x, 100 - half);
    EXPECT_FLOAT_EQ(blue.m_vPosition.z, 200 - half);
    EXPECT_FLOAT_EQ(blue.m_vPosition.y, kSpawnZoneGroundLevel + 30);
    EXPECT_EQ(blue.m_Colour, kBlueSpawnZoneColour);
    // Vertex 248 starts side 4, the first red side, so blue's four sides come first. The blue
    // corner sits at its centre minus half = 30 * kTerrainCellSize / 2, at ground level plus 30,
    // and the last vertex lies at plus 10.
    const LineVertex& red = g_SpawnZones.m_Vertices[248];
    EXPECT_FLOAT_EQ(red.m_vPosition.x, -500 - half);
    EXPECT_EQ(red.m_Colour, kRedSpawnZoneColour);
    EXPECT_FLOAT_EQ(g_SpawnZones.m_Vertices[1487].m_vPosition.y, kSpawnZoneGroundLevel + 10);

    // Once built, each call draws the whole list as one batch and leaves m_Count at 1488, unlike
    // FlushLineList, which empties its list.
    DrawSpawnZoneOutlines();   // draws, and keeps the list for the next frame
    DrawSpawnZoneOutlines();
    ASSERT_EQ(s_Drawn.size(), 2u);
    EXPECT_EQ(s_Drawn[1].size(), 1488u);
    EXPECT_EQ(g_SpawnZones.m_Count, 1488);
}

TEST_F(LineListFlushTest, SpawnZonesNeedBothPointsAndAStartedWorld)
{
    const D3DXVECTOR3 unset(kSpawnPointNotSet, kSpawnPointNotSet, kSpawnPointNotSet);
    g_bWorldStarted = 1;
    // An unset red point (kSpawnPointNotSet) or a world not yet started leaves the outlines
    // unbuilt and draws nothing.
    SetSpawnZones(D3DXVECTOR3(0, 0, 0), 30.0f, unset, 30.0f);
    DrawSpawnZoneOutlines();
    EXPECT_FALSE(g_SpawnZones.m_bBuilt);
    g_bWorldStarted = 0;
    SetSpawnZones(D3DXVECTOR3(0, 0, 0), 30.0f, D3DXVECTOR3(10, 0, 10), 30.0f);
    DrawSpawnZoneOutlines();
    EXPECT_FALSE(g_SpawnZones.m_bBuilt);
    EXPECT_TRUE(s_Drawn.empty());
}

TEST_F(LineListFlushTest, NewPointsOrAResetRebuildTheOutlinesFromThirtyUp)
{
    g_bWorldStarted = 1;
    SetSpawnZones(D3DXVECTOR3(0, 0, 0), 30.0f, D3DXVECTOR3(1000, 0, 0), 30.0f);
    DrawSpawnZoneOutlines();
    ASSERT_TRUE(g_SpawnZones.m_bBuilt);
    // New points clear the built state, so the next draw rebuilds at the new centre and starts
    // again at ground level plus 30; ResetSpawnZoneOutlines does the same without new points.
    SetSpawnZones(D3DXVECTOR3(400, 0, 0), 30.0f, D3DXVECTOR3(1000, 0, 0), 30.0f);
    DrawSpawnZoneOutlines();
    EXPECT_FLOAT_EQ(g_SpawnZones.m_Vertices[0].m_vPosition.x, 400 - 30 * kTerrainCellSize / 2.0f);
    EXPECT_FLOAT_EQ(g_SpawnZones.m_Vertices[0].m_vPosition.y, kSpawnZoneGroundLevel + 30);
    ResetSpawnZoneOutlines();
    EXPECT_FALSE(g_SpawnZones.m_bBuilt);
    DrawSpawnZoneOutlines();
    EXPECT_FLOAT_EQ(g_SpawnZones.m_Vertices[0].m_vPosition.y, kSpawnZoneGroundLevel + 30);
}

TEST_F(LineListFlushTest, ZoneSizesFromAMapAreBounded)
{
    struct Case { float cells; int32_t kept; };
    // The size read from a map is clamped: 2e9 becomes kMaxSpawnZoneCells, negative and NaN become
    // 0, and 12.7 is cut to 12.
    const Case kCases[] = { { 2.0e9f, kMaxSpawnZoneCells }, { -5.0f, 0 }, { NAN, 0 }, { 12.7f, 12 } };
    for (const Case& c : kCases)
    {
        SetSpawnZones(D3DXVECTOR3(0, 0, 0), c.cells, D3DXVECTOR3(0, 0, 0), 30.0f);
        EXPECT_EQ(g_SpawnZones.m_BlueCells, c.kept) << c.cells;
    }
    // The largest zone builds in bounded time and stays inside its list.
    g_bWorldStarted = 1;
    SetSpawnZones(D3DXVECTOR3(0, 0, 0), 2.0e9f, D3DXVECTOR3(0, 0, 0), 2.0e9f);
    DrawSpawnZoneOutlines();
    EXPECT_TRUE(g_SpawnZones.m_bBuilt);
    // Even with both zones at kMaxSpawnZoneCells the build finishes and keeps at least 4 vertices
    // of the list free.
    EXPECT_LE(g_SpawnZones.m_Count, kSpawnZoneLineCapacity - 4);
}
