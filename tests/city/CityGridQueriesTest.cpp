/*
 * Tests the grid queries IsSegmentClearOfCityTiles, FindNearestCellMarker and GetTileEntryPoint on
 * a hand-built grid. In SetUp, CityGridTest saves the tile grid, two tile-set entries, the
 * building markers and the vehicle nodes. It then empties the grid, markers and nodes and sets the
 * two tile types. TearDown copies all of it back, so each test sees only what Place, AddMarker and
 * AddNode add. As the expected values show, cell kCentre + n is centred on world coordinate n ×
 * kCell.
 */
#include "city/CityGridQueries.h"

#include "city/CityTileMap.h"
#include "city/CityTileSet.h"
#include "city/StreetNodes.h"
#include "engine/ConvexHull.h"
#include "engine/GeometryHelpers.h"
#include "platform/system/Random.h"
#include "terrain/GPUBuildings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // The world width of one grid cell, as the expected positions below use it.
    const float kCell = 25.012207f;
    const int   kCentre = kCityTileGridSize / 2;

    // A tiny city around the grid's centre, the touched globals saved and
    // restored: tile type 7 is tall (kind 2, 40 high), type 8 low (kind 1).
    class CityGridTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BuildFastSqrtTable();
            // The heap buffer holds kGridCells cells, so the memcpy is in bounds only while
            // sizeof(g_CityTileGrid) equals kCityTileGridSize squared cells.
            m_Grid = std::make_unique<CityTileCell[]>(kGridCells);
            std::memcpy(m_Grid.get(), g_CityTileGrid, sizeof(g_CityTileGrid));
            for (int c = 0; c < kCityTileGridSize; ++c)
                for (int r = 0; r < kCityTileGridSize; ++r)
                    g_CityTileGrid[c][r] = CityTileCell{kNoCityTile, 0};
            m_Types[0] = g_CityTileSet[kTall].category;
            m_Types[1] = g_CityTileSet[kLow].category;
            m_Heights[0] = g_CityTileSet[kTall].topHeight;
            m_Heights[1] = g_CityTileSet[kLow].topHeight;
            // Both types are 40 high, so any difference in blocking comes from the category alone.
            g_CityTileSet[kTall].category = 2;
            g_CityTileSet[kTall].topHeight = 40.0f;
            g_CityTileSet[kLow].category = 1;
            g_CityTileSet[kLow].topHeight = 40.0f;
            // The whole marker table is copied, and the count is then zeroed so AddMarker starts
            // filling at slot 0.
            m_MarkerCount = g_BuildingMarkerCount;
            std::memcpy(m_Markers, g_BuildingMarkers, sizeof(m_Markers));
            m_Nodes = g_VehicleNodes;
            g_VehicleNodes.clear();
            g_BuildingMarkerCount = 0;
        }
        void TearDown() override
        {
            std::memcpy(g_CityTileGrid, m_Grid.get(), sizeof(g_CityTileGrid));
            g_CityTileSet[kTall].category = m_Types[0];
            g_CityTileSet[kLow].category = m_Types[1];
            g_CityTileSet[kTall].topHeight = m_Heights[0];
            g_CityTileSet[kLow].topHeight = m_Heights[1];
            std::memcpy(g_BuildingMarkers, m_Markers, sizeof(m_Markers));
            g_BuildingMarkerCount = m_MarkerCount;
            g_VehicleNodes = m_Nodes;
        }

        static void Place(int column, int row, uint8_t tile, uint8_t flag = kCityTileBuilt)
        {
            g_CityTileGrid[column][row] = CityTileCell{tile, flag};
        }
        static void AddMarker(float x, float z)
        {
            // Takes the next slot and bumps the count; callers keep the count below
            // kMaxBuildingMarkers. The record is zeroed first so unset fields start at zero.
            BuildingMarker& m = g_BuildingMarkers[g_BuildingMarkerCount++];
            m = BuildingMarker{};
            m.x = x;
            // A distinctive height, so a returned y of 1523.5 shows a marker was found, while 0
            // means the cell centre.
            m.y = 1523.5f;
            m.z = z;
        }
        static void AddNode(float x, float z, int side, int column, int row)
        {
            VehicleNode node{};
            node.x = x;
            // A found node comes back with y 7, whereas a cell without a node gives height 0.
            node.y = 7.0f;
            node.z = z;
            node.side = side;
            node.cellX = column;
            node.cellZ = row;
            g_VehicleNodes.push_back(node);
        }

        static const uint8_t kTall = 7;
        static const uint8_t kLow  = 8;
        static const size_t  kGridCells = static_cast<size_t>(kCityTileGridSize) * kCityTileGridSize;

        std::unique_ptr<CityTileCell[]> m_Grid;
        uint8_t                          m_Types[2] = {};
        float                            m_Heights[2] = {};
        BuildingMarker                   m_Markers[kMaxBuildingMarkers];
        int32_t                          m_MarkerCount = 0;
        std::vector<VehicleNode>         m_Nodes;
    };
}

TEST_F(CityGridTest, SegmentIsBlockedOnlyByTallBuiltTilesNearItsStart)
{
    // Cell kCentre + 1 spans x 12.5..37.5 around 25.
    struct Case { uint8_t tile, flag; int radius; D3DXVECTOR3 start, end; bool clear; const char* why; };
    // Both ends are at height 10, below the 40-high tile top.
    const D3DXVECTOR3 west(0, 10, 0), east(60, 10, 0);
    // Traces: radius 0 tests only the start cell kCentre, so the tile in kCentre + 1 is missed.
    // The segment at y 50 passes over the top of 40. A start at x 25 is already inside kCentre +
    // 1, so even a negative radius finds the tile.
    const Case cases[] = {
        {kTall, kCityTileBuilt, 1, west, east, false, "a tall tile across the path"},
        {kTall, kCityTileBuilt, 0, west, east, true, "the tile lies beyond the radius"},
        {kTall, kCityTileBuilt, 1, {0, 50, 0}, {60, 50, 0}, true, "passing over its top"},
        {kTall, kCityTileBuilt, 1, west, {0, 10, 60}, true, "heading away from it"},
        {kLow, kCityTileBuilt, 1, west, east, true, "a tile of a low kind"},
        {kTall, 0, 1, west, east, true, "a tile not built"},
        {kNoCityTile, kCityTileBuilt, 1, west, east, true, "no tile"},
        {kTall, kCityTileBuilt, -5, {25, 10, 0}, {25, 10, 60}, false, "a negative radius still tests the start cell"},
        {kTall, kCityTileBuilt, 1 << 30, west, east, false, "a huge radius is clamped to the grid"},
    };
    for (const Case& c : cases)
    {
        // Each case overwrites the same cell, so the cases don't build on one another.
        Place(kCentre + 1, kCentre, c.tile, c.flag);
        EXPECT_EQ(IsSegmentClearOfCityTiles(c.start, c.end, c.radius), c.clear) << c.why;
    }
    // Starts far outside the grid are clamped to its edge, where nothing stands.
    EXPECT_TRUE(IsSegmentClearOfCityTiles({-1e30f, 0, 1e30f}, {0, 0, 0}, 2));
    // A start beyond the grid's +x, -z corner is clamped into this cell, so even radius 0 finds
    // the tile.
    Place(kCityTileGridSize - 1, 0, kTall);
    EXPECT_FALSE(IsSegmentClearOfCityTiles({25700, 10, -25700}, {25600, 10, -25580}, 0));
}

TEST_F(CityGridTest, NearestMarkerOfTheCellWithJitter)
{
    // The query point is (2 × kCell − 6, 3 × kCell + 3). The first marker lies about 11.4 away
    // from it, the second about 1.4.
    AddMarker(2 * kCell + 5, 3 * kCell);        // cell (2, 3) from the centre
    AddMarker(2 * kCell - 5, 3 * kCell + 2);    // same cell, nearer to the query
    AddMarker(3 * kCell, 3 * kCell);            // the next cell: never taken
    struct Case { int column, row; D3DXVECTOR3 expected; const char* why; };
    const Case cases[] = {
        {kCentre + 2, kCentre + 3, {2 * kCell - 5, 1523.5f, 3 * kCell + 2}, "the nearer of two markers"},
        {kCentre - 4, kCentre, {-4 * kCell, 0, 0}, "no marker: the cell's centre"},
        {-3, kCityTileGridSize + 9, {-kCentre * kCell, 0, kCentre * kCell}, "a cell off the grid is clamped"},
    };
    for (const Case& c : cases)
    {
        // The x and z checks allow 0.5 and 1.0 of slack, while y must match exactly.
        const D3DXVECTOR3 p = FindNearestCellMarker(2 * kCell - 6, 3 * kCell + 3, c.column, c.row);
        EXPECT_NEAR(p.x, c.expected.x, 0.5f) << c.why;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.why;
        EXPECT_NEAR(p.z, c.expected.z, 1.0f) << c.why;
    }
    // This call has no expectation: the test needs only that it returns.
    g_BuildingMarkerCount = kMaxBuildingMarkers + 1;   // a corrupt count reads no further than the table
    FindNearestCellMarker(0, 0, kCentre, kCentre);
}

TEST_F(CityGridTest, EntryPointOnTheSideFacingTheTarget)
{
    // Each of the four nodes in the centre cell has an x equal to its side, so the returned x
    // names the chosen side.
    for (int side = 0; side < 4; ++side)
        AddNode(static_cast<float>(side), 0, side, kCentre, kCentre);
    // A side-1 node in the next cell. It is never returned, because only nodes of the start
    // point's cell are searched.
    AddNode(99, 99, 1, kCentre + 1, kCentre);   // the neighbour's node
    struct Case { float x2, z2, expectedX, expectedY; const char* why; };
    // Traced from (0, 0): +z picks side 1, +x picks side 0 and −x picks side 2. With both offsets
    // nonzero, +z beats x, +x beats −z, and −z beats −x.
    const Case cases[] = {
        {0, 5, 1, 7, "target ahead in z: side 1"},
        {5, 0, 0, 7, "target ahead in x: side 0"},
        {5, 5, 1, 7, "ahead in z beats ahead in x: side 1"},
        {5, -5, 0, 7, "ahead in x beats behind in z: side 0"},
        {-5, -5, 3, 7, "behind in z beats behind in x: side 3"},
        {-5, 0, 2, 7, "behind in x: side 2"},
        {0, 0, 0, 0, "coinciding points: the cell's centre at height 0"},
    };
    for (const Case& c : cases)
    {
        const D3DXVECTOR3 p = GetTileEntryPoint(0, 0, c.x2, c.z2);
        EXPECT_FLOAT_EQ(p.x, c.expectedX) << c.why;
        EXPECT_FLOAT_EQ(p.y, c.expectedY) << c.why;
    }
    // A cell without nodes gives its centre at height 0, and this start is already a cell centre.
    const D3DXVECTOR3 empty = GetTileEntryPoint(-kCell, 2 * kCell, 0, 0);   // no node in that cell
    EXPECT_EQ(empty, D3DXVECTOR3(-kCell, 0, 2 * kCell));
}
