#include "engine/ConvexHull.h"

#include "city/CityTileMap.h"
#include "city/CityTileSet.h"
#include "city/StreetNodes.h"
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
    std::vector<HullPoint> Hull(std::vector<HullPoint> points, bool near = false, int strips = 8)
    {
        std::vector<HullPoint> out(points.size() + 1, HullPoint{-99, -99});
        int count;
        if (near)
            count = ComputeNearHull2D(points.data(), static_cast<int>(points.size()), strips, out.data());
        else
        {
            std::sort(points.begin(), points.end(),
                      [](const HullPoint& a, const HullPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
            count = ComputeConvexHull2D(static_cast<int>(points.size()), points.data(), out.data());
        }
        out.resize(static_cast<size_t>(count));
        return out;
    }

    bool Same(const std::vector<HullPoint>& a, const std::vector<HullPoint>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y)
                return false;
        return true;
    }

    std::string Text(const std::vector<HullPoint>& points)
    {
        std::string text;
        for (const HullPoint& p : points)
            text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        return text;
    }
}

TEST(ConvexHull, MonotoneChainWritesTheCornersClosed)
{
    struct Case { std::vector<HullPoint> in, out; const char* why; };
    const Case cases[] = {
        {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, "a square"},
        {{{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {2, 2}, {0, 0}}, "collinear: the ends and the closing point"},
        {{{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 0}, {1, 2}},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, "inner and edge points dropped"},
        {{{3, 1}, {3, 5}, {3, 2}}, {{3, 1}, {3, 5}, {3, 1}}, "one vertical line"},
        {{{3, 1}}, {{3, 1}, {3, 1}}, "a single point"},
        {{{0, 0}, {4, 0}, {2, 3}}, {{0, 0}, {4, 0}, {2, 3}, {0, 0}}, "a triangle"},
    };
    for (const Case& c : cases)
    {
        const std::vector<HullPoint> hull = Hull(c.in);
        EXPECT_TRUE(Same(hull, c.out)) << c.why << ": " << Text(hull);
    }
    EXPECT_EQ(ComputeConvexHull2D(0, nullptr, nullptr), 0);
}

TEST(ConvexHull, NearHullAgreesWithTheExactHullOnCornersWideApart)
{
    // Eight corners of an octagon, with points inside and on edges; with one
    // strip per corner column the approximate hull finds every corner.
    std::vector<HullPoint> points = {
        {0, 2}, {0, 4}, {2, 0}, {4, 0}, {6, 2}, {6, 4}, {2, 6}, {4, 6},
        {3, 3}, {1, 3}, {5, 3}, {3, 1}, {3, 5}, {2, 2},
    };
    const std::vector<HullPoint> exact = Hull(points);
    std::reverse(points.begin(), points.end());   // any order will do
    const std::vector<HullPoint> near = Hull(points, true, 6);
    EXPECT_TRUE(Same(near, exact)) << Text(near) << " vs " << Text(exact);

    EXPECT_TRUE(Same(Hull({{3, 1}, {3, 5}, {3, 2}}, true), {{3, 1}, {3, 5}}));   // one line: not closed
    EXPECT_EQ(Hull({{1, 1}, {5, 5}, {9, 9}}, true, 0).size(), 3u);   // no strips still works
}

TEST(ConvexHull, RayAgainstABox)
{
    const double boxMin[3] = {0, 0, 0}, boxMax[3] = {2, 2, 2};
    struct Case { double origin[3], direction[3]; bool hit; double point[3]; const char* why; };
    const Case cases[] = {
        {{-1, 1, 1}, {1, 0, 0}, true, {0, 1, 1}, "straight at a face"},
        {{-1, -1, 1}, {1, 1, 0}, true, {0, 0, 1}, "through an edge"},
        {{-1, 1, 1}, {-1, 0, 0}, false, {}, "pointing away"},
        {{-1, 3, 1}, {1, 0, 0}, false, {}, "passing above"},
        {{-1, 1, 1}, {1, 2, 0}, false, {}, "leaving through the top first"},
        {{3, 1, 1}, {-1, 0.25, 0}, true, {2, 1.25, 1}, "from the far side"},
    };
    for (const Case& c : cases)
    {
        double point[3] = {-7, -7, -7};
        ASSERT_EQ(RayBoxIntersect(boxMin, boxMax, c.origin, c.direction, point), c.hit) << c.why;
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(point[i], c.hit ? c.point[i] : -7) << c.why;
    }
    const double inside[3] = {1, 1, 1}, direction[3] = {1, 0, 0};
    double point[3] = {-7, -7, -7};
    EXPECT_TRUE(RayBoxIntersect(boxMin, boxMax, inside, direction, point));
    EXPECT_EQ(point[0], -7);   // inside: true, the point left alone
}

TEST(ConvexHull, SegmentsAgainstABox)
{
    const D3DXVECTOR3 boxMin(0, 0, 0), boxMax(2, 2, 2);
    struct Case { D3DXVECTOR3 p0, p1; bool hit; const char* why; };
    const Case cases[] = {
        {{-1, 1, 1}, {3, 1, 1}, true, "through, along x"},
        {{1, -1, 1}, {1, 1, 1}, true, "into it through the bottom"},
        {{1, 1, 3}, {1, 1, 1}, true, "into it through the back"},
        {{-1, 3, 1}, {3, 3, 1}, false, "above it"},
        {{0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, false, "wholly inside crosses no face"},
        {{-1, 1, 1}, {0, 1, 1}, true, "ending on a face"},
        {{-3, 1, 1}, {-1, 1, 1}, false, "short of it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentHitsBox(c.p0, c.p1, boxMin, boxMax), c.hit) << c.why;

    EXPECT_FALSE(SegmentCrossesBoxFaceX(1, 0, 0, 1, 5, 5, 1, -9, 9, -9, 9));   // along the plane: no crossing
    EXPECT_TRUE(SegmentCrossesBoxFaceY(0, 0, 0, 2, 4, 2, 2, 0, 1, 0, 1));     // meets y = 2 at (1, 2, 1)
    EXPECT_FALSE(SegmentCrossesBoxFaceZ(0, 0, 0, 2, 2, 4, 2, 0, 0.9f, 0, 2));
}

namespace
{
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
            m_Grid = std::make_unique<CityTileCell[]>(kGridCells);
            std::memcpy(m_Grid.get(), g_CityTileGrid, sizeof(g_CityTileGrid));
            for (int c = 0; c < kCityTileGridSize; ++c)
                for (int r = 0; r < kCityTileGridSize; ++r)
                    g_CityTileGrid[c][r] = CityTileCell{kNoCityTile, 0};
            m_Types[0] = g_CityTileSet[kTall].category;
            m_Types[1] = g_CityTileSet[kLow].category;
            m_Heights[0] = g_CityTileSet[kTall].topHeight;
            m_Heights[1] = g_CityTileSet[kLow].topHeight;
            g_CityTileSet[kTall].category = 2;
            g_CityTileSet[kTall].topHeight = 40.0f;
            g_CityTileSet[kLow].category = 1;
            g_CityTileSet[kLow].topHeight = 40.0f;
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
            BuildingMarker& m = g_BuildingMarkers[g_BuildingMarkerCount++];
            m = BuildingMarker{};
            m.x = x;
            m.y = 1523.5f;
            m.z = z;
        }
        static void AddNode(float x, float z, int side, int column, int row)
        {
            VehicleNode node{};
            node.x = x;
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
    const D3DXVECTOR3 west(0, 10, 0), east(60, 10, 0);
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
        Place(kCentre + 1, kCentre, c.tile, c.flag);
        EXPECT_EQ(IsSegmentClearOfCityTiles(c.start, c.end, c.radius), c.clear) << c.why;
    }
    // Starts far outside the grid are clamped to its edge, where nothing stands.
    EXPECT_TRUE(IsSegmentClearOfCityTiles({-1e30f, 0, 1e30f}, {0, 0, 0}, 2));
    Place(kCityTileGridSize - 1, 0, kTall);
    EXPECT_FALSE(IsSegmentClearOfCityTiles({25700, 10, -25700}, {25600, 10, -25580}, 0));
}

TEST_F(CityGridTest, NearestMarkerOfTheCellWithJitter)
{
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
        const D3DXVECTOR3 p = FindNearestCellMarker(2 * kCell - 6, 3 * kCell + 3, c.column, c.row);
        EXPECT_NEAR(p.x, c.expected.x, 0.5f) << c.why;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.why;
        EXPECT_NEAR(p.z, c.expected.z, 1.0f) << c.why;
    }
    g_BuildingMarkerCount = kMaxBuildingMarkers + 1;   // a corrupt count reads no further than the table
    FindNearestCellMarker(0, 0, kCentre, kCentre);
}

TEST_F(CityGridTest, EntryPointOnTheSideFacingTheTarget)
{
    for (int side = 0; side < 4; ++side)
        AddNode(static_cast<float>(side), 0, side, kCentre, kCentre);
    AddNode(99, 99, 1, kCentre + 1, kCentre);   // the neighbour's node
    struct Case { float x2, z2, expectedX, expectedY; const char* why; };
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
    const D3DXVECTOR3 empty = GetTileEntryPoint(-kCell, 2 * kCell, 0, 0);   // no node in that cell
    EXPECT_EQ(empty, D3DXVECTOR3(-kCell, 0, 2 * kCell));
}
