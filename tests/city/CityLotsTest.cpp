// The city lots cut from road-surface triangles that each test lays itself.
#include "tests/city/CityBuildFixture.h"

#include "city/PolygonPartitioner.h"
#include "engine/ConsoleVariables.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Appends one triangle at road height. RoadSurfacePoints is read as a flat list of three
    // points per triangle.
    void AddTriangle(float x0, float z0, float x1, float z1, float x2, float z2)
    {
        RoadSurfacePoints.push_back(D3DXVECTOR3(x0, kRoadHeight, z0));
        RoadSurfacePoints.push_back(D3DXVECTOR3(x1, kRoadHeight, z1));
        RoadSurfacePoints.push_back(D3DXVECTOR3(x2, kRoadHeight, z2));
    }

    // Two triangles split along the (x0, z0)-(x1, z1) diagonal, sharing their corners exactly.
    void AddQuad(float x0, float z0, float x1, float z1)
    {
        AddTriangle(x0, z0, x1, z0, x1, z1);
        AddTriangle(x0, z0, x1, z1, x0, z1);
    }

    // A road 20 wide round the square block [x0, x0 + side] x [z0, z0 + side].
    void AddRing(float x0, float z0, float side)
    {
        // The south and north strips span the full width, corners included. The west and east
        // strips cover only the block's z range, so no strips overlap.
        const float w = 20.0f, x1 = x0 + side, z1 = z0 + side;
        AddQuad(x0 - w, z0 - w, x1 + w, z0);
        AddQuad(x0 - w, z1, x1 + w, z1 + w);
        AddQuad(x0 - w, z0, x0, z1);
        AddQuad(x1, z0, x1 + w, z1);
    }

    // Roads round the right-angled triangle block A (x0, z0), B (x0 + a, z0),
    // C (x0, z0 + b): the square 20 beyond it on every side, less the block,
    // laid as triangles that share their corners exactly.
    void AddTriangleRing(float x0, float z0, float a, float b)
    {
        const float w = 20.0f;
        const float ax = x0, az = z0, bx = x0 + a, bz = z0, cx = x0, cz = z0 + b;
        const float p1x = x0 - w, p1z = z0 - w, p2x = x0 + a + w, p2z = z0 - w;
        const float p3x = x0 + a + w, p3z = z0 + b + w, p4x = x0 - w, p4z = z0 + b + w;
        // Seven triangles cover the outer square minus the block; every edge meets the next at
        // exact corner values.
        AddTriangle(p1x, p1z, p2x, p2z, bx, bz);
        AddTriangle(p1x, p1z, bx, bz, ax, az);
        AddTriangle(bx, bz, p2x, p2z, p3x, p3z);
        AddTriangle(bx, bz, p3x, p3z, cx, cz);
        AddTriangle(cx, cz, p3x, p3z, p4x, p4z);
        AddTriangle(p1x, p1z, ax, az, cx, cz);
        AddTriangle(p1x, p1z, cx, cz, p4x, p4z);
    }

    // Returns the index of the first lot with the greatest area. The strict > keeps the earlier
    // index on a tie, and the result is -1 when there are no lots.
    int LargestArea()
    {
        int best = -1;
        for (size_t i = 0; i < g_CityLots.size(); ++i)
            if (best < 0 || g_CityLots[i].area > g_CityLots[static_cast<size_t>(best)].area)
                best = static_cast<int>(i);
        return best;
    }
}

using CityLotsTest = CityBuildFixture;

TEST_F(CityLotsTest, AClosedRingGivesTheBlockAndTheLandOutsideWhichIsLargest)
{
    AddRing(1000.0f, 1000.0f, 400.0f);
    GenerateProceduralCity(true);
    ASSERT_EQ(g_CityLots.size(), 2u);
    EXPECT_EQ(LargestLotIndex, LargestArea());
    // With exactly two lots, 1 − LargestLotIndex is the other lot: the block.
    const CityLot& block = g_CityLots[static_cast<size_t>(1 - LargestLotIndex)];
    EXPECT_FLOAT_EQ(block.area, 400.0f * 400.0f);
    // The bounds are widened by kLotBoundsMargin on each side, and the centre is 1000 + 400 / 2.
    EXPECT_FLOAT_EQ(block.minX, 1000.0f - kLotBoundsMargin);
    EXPECT_FLOAT_EQ(block.maxZ, 1400.0f + kLotBoundsMargin);
    EXPECT_FLOAT_EQ(block.centerX, 1200.0f);
    EXPECT_FALSE(block.triangles.empty());
    // The land outside gets nothing of the later stages.
    EXPECT_TRUE(g_CityLots[static_cast<size_t>(LargestLotIndex)].subLots.empty());
    EXPECT_TRUE(g_CityLots[static_cast<size_t>(LargestLotIndex)].crossStreets.empty());
}

TEST_F(CityLotsTest, OnlyBlocksLargerThanOneHundredSquareMetresBecomeLots)
{
    struct Case
    {
        float a, b;       // the triangle block's legs: area a x b / 2
        size_t lots;      // the land outside, and the block when it counts
        const char* summary;
    };
    // Traces: 50 × 4 / 2 = 100 square metres, which is not more than 100, so the block is ignored.
    // 67 × 3 / 2 = 100.5 counts.
    const Case kCases[] = {
        { 50.0f, 4.0f, 1u, "1 city lots created (1 potential lots ignored due to area size limits)" },
        { 67.0f, 3.0f, 2u, "2 city lots created (0 potential lots ignored due to area size limits)" },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.a * c.b / 2.0f);
        // Each case lays a fresh ring on cleared points.
        RoadSurfacePoints.clear();
        AddTriangleRing(3000.0f, 3000.0f, c.a, c.b);
        // Discards earlier lines, so the summary check sees only this run.
        TakeLines();
        GenerateProceduralCity(true);
        EXPECT_EQ(g_CityLots.size(), c.lots);
        EXPECT_TRUE(HasLineStartingWith(TakeLines(), c.summary));
    }
}

TEST_F(CityLotsTest, OfTwoEqualLargestLotsTheFirstStaysLargest)
{
    // Two separate road squares of the same size, and a smaller one.
    AddQuad(-3000.0f, -3000.0f, -2700.0f, -2700.0f);
    AddQuad(100.0f, 100.0f, 200.0f, 200.0f);
    AddQuad(3000.0f, 3000.0f, 3300.0f, 3300.0f);
    GenerateProceduralCity(true);
    ASSERT_EQ(g_CityLots.size(), 3u);
    float largest = 0.0f;
    int equal = 0;
    for (const CityLot& lot : g_CityLots)
        largest = std::max(largest, lot.area);
    for (const CityLot& lot : g_CityLots)
        equal += lot.area == largest ? 1 : 0;
    ASSERT_EQ(equal, 2);
    // A tie keeps the first index in LargestArea, so this equality shows the generator also keeps
    // the first of the two.
    EXPECT_EQ(LargestLotIndex, LargestArea());   // the first of the two
}

TEST_F(CityLotsTest, NoRoadSurfaceGivesNoLots)
{
    GenerateProceduralCity(true);
    EXPECT_TRUE(g_CityLots.empty());
    EXPECT_EQ(LargestLotIndex, -1);
    // The summary reports the largest lot as -1 when none exist.
    EXPECT_TRUE(HasLineStartingWith(
        TakeLines(), "0 city lots created (0 potential lots ignored due to area size limits) ( largest lot = -1)"));
}

TEST_F(CityLotsTest, TheTriangulationVariableChoosesTheAlgorithmByItsWholePart)
{
    // A convex hexagon that the three algorithms cut differently.
    const std::vector<CityPoint> outline = { { 0, 0 }, { 40, -10 }, { 90, 0 }, { 100, 50 }, { 60, 80 }, { 5, 60 } };
    PartitionPolygon polygon;
    for (const CityPoint& p : outline)
        polygon.points.push_back({ p.x, p.z });
    // Runs one partitioner directly, expects it to return 1, and flattens the triangles' x and y
    // in order. The comparison therefore checks both the triangles and their vertex order.
    auto reference = [&](int (*algorithm)(const PartitionPolygon&, PartitionPolygonList*)) {
        PartitionPolygonList result;
        EXPECT_EQ(algorithm(polygon, &result), 1);
        std::vector<float> flat;
        for (const PartitionPolygon& t : result)
            for (int32_t k = 0; k < t.Count(); ++k)
                flat.insert(flat.end(), { static_cast<float>(t[k].x), static_cast<float>(t[k].y) });
        return flat;
    };
    const std::vector<float> ears = reference(PolygonPartitioner::TriangulateByEarClipping);
    const std::vector<float> monotone = reference(PolygonPartitioner::TriangulateByMonotonePieces);
    const std::vector<float> weight = reference(PolygonPartitioner::TriangulateByMinimumWeight);
    // Without distinct outputs, the cases below could not tell which algorithm ran.
    ASSERT_NE(ears, monotone);
    ASSERT_NE(ears, weight);

    struct Case
    {
        float                     variable;
        const std::vector<float>* expected;
    };
    // The whole part of the value chooses: 1.9 runs the monotone pieces, and 3.0 gets ear
    // clipping, the same as 0.
    const Case kCases[] = { { 0.0f, &ears }, { 1.0f, &monotone }, { 1.9f, &monotone }, { 2.0f, &weight },
                            { 3.0f, &ears } };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.variable);
        gv_triangulation_algorithm = c.variable;
        std::vector<LotTriangle> triangles;
        // TriangulateLot takes CityPoint x and z, which appear as the partition's x and y.
        ASSERT_TRUE(TriangulateLot(outline, &triangles));
        std::vector<float> flat;
        for (const LotTriangle& t : triangles)
            for (const CityPoint& p : t.points)
                flat.insert(flat.end(), { p.x, p.z });
        EXPECT_EQ(flat, *c.expected);
    }
}

TEST_F(CityLotsTest, AFailedTriangulationIsLoggedAndAppendsNothing)
{
    std::vector<LotTriangle> triangles;
    // Two points make no polygon. The call returns false, leaves the output empty, and logs the
    // current algorithm number, which is 0 from SetUp.
    EXPECT_FALSE(TriangulateLot({ { 0, 0 }, { 10, 0 } }, &triangles));
    EXPECT_TRUE(triangles.empty());
    EXPECT_TRUE(HasLineStartingWith(TakeLines(), "    ERROR! City-Lot Triangulation algorithm 0 failed!"));
}

TEST_F(CityLotsTest, TheTeamTableHasAnEntryForLotsBelowOneThousandOnly)
{
    struct Case
    {
        int  lot;
        bool accepted;
    };
    // 0 and 999 are accepted silently, while 1000, 4096 and -1 are refused with a logged line.
    const Case kCases[] = { { 0, true }, { 999, true }, { 1000, false }, { 4096, false }, { -1, false } };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.lot);
        TakeLines();
        EXPECT_EQ(SetCityBlockTeam(c.lot, 2), c.accepted);
        // A refused lot reads back as kNoCityBlockTeam.
        EXPECT_EQ(GetCityBlockTeam(c.lot), c.accepted ? 2 : kNoCityBlockTeam);
        EXPECT_EQ(TakeLines().empty(), c.accepted);
    }
    // The entry set for 999 survives the later refused calls.
    EXPECT_EQ(CityBlockTeamIds[999], 2);
    // A new city clears every entry.
    GenerateProceduralCity(true);
    EXPECT_EQ(GetCityBlockTeam(999), kNoCityBlockTeam);
    EXPECT_EQ(GetCityBlockTeam(0), kNoCityBlockTeam);
}
