/*
 * Tests the road query functions against plans loaded through RoadPlanFixture, mostly under the
 * unit mapping so that plan x becomes world x and plan y becomes mirrored world z. They cover
 * random node draws with a seeded generator, nearest-sample snapping within segment boxes, clamped
 * per-sample reads, line and circle crossings with the centre line and edges, and the control
 * points AddStraightRoad makes. Each test loads its own plan, since the fixture empties the road
 * tables before each test.
 */
#include "city/RoadQueries.h"

#include "tests/city/RoadPlanFixture.h"

#include "entities/EntityPath.h"

#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    class RoadQueriesTest : public RoadPlanFixture
    {
    };

    // Every coordinate is kNoRoadNode: what GetRandomRoadNode writes when it finds no point.
    const D3DXVECTOR3 kNoNode(kNoRoadNode, kNoRoadNode, kNoRoadNode);

    // Under the unit mapping this road runs along world x from 0 to 3000 at
    // z = 0, uniformly in t: 75 units a piece.
    const char* const kStraight = "M0,0 C1000,0 2000,0 3000,0";
}

// With seed 1000 the draws are 3304, 8221, 26849: road 3304 % roads,
// segment 8221 % segments, sample 26849 % 40 = 9.
TEST_F(RoadQueriesTest, RandomRoadNodeDrawsRoadSegmentAndSample)
{
    // The unit mapping keeps sample coordinates equal to the plan values, so the expected sample
    // can be read straight from the table.
    UseUnitMapping();
    // Road 0 has three cubic segments and road 1 has one, so 3304 % 2 = 0 picks road 0 and 8221 %
    // 3 = 1 picks segment 1, and 26849 % 40 = 9 picks the sample read below.
    ASSERT_TRUE(LoadPaths({"M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6 C7,7 8,8 9,9", kStraight}));
    sys::srand(1000);
    D3DXVECTOR3 node;
    GetRandomRoadNode(&node);
    const D3DXVECTOR3& sample = g_RoadPaths[0].segments[1].samples[9];
    // The node takes the sample's x and z, but kRoadHeight as its y.
    EXPECT_EQ(node, D3DXVECTOR3(sample.x, kRoadHeight, sample.z));
    // 14038 being the next value shows the call drew exactly three numbers.
    EXPECT_EQ(sys::rand(), 14038);   // exactly three draws
}

struct EmptyNodeCase
{
    std::vector<std::string> paths;
    int                      nextDraw;   // the generator's next value after the call
    const char*              why;
};

TEST_F(RoadQueriesTest, RandomRoadNodeWithoutAPointIsTheSentinel)
{
    // With seed 1000 the first draw is 3304 and the second 8221, so nextDraw tells how many draws
    // the call made: none, or one.
    const EmptyNodeCase kCases[] = {
        {{}, 3304, "no roads: no draw"},
        {{"M0,0 L5,5", kStraight}, 8221, "the drawn road has no segment: one draw, no division by zero"},
    };
    for (const EmptyNodeCase& c : kCases)
    {
        // An empty path list must still load as a plan with no roads.
        ASSERT_TRUE(LoadPaths(c.paths)) << c.why;
        sys::srand(1000);
        // Starting from (1, 2, 3) shows that the sentinel is written, not that the input was left
        // alone.
        D3DXVECTOR3 node(1, 2, 3);
        GetRandomRoadNode(&node);
        EXPECT_EQ(node, kNoNode) << c.why;
        EXPECT_EQ(sys::rand(), c.nextDraw) << c.why;
    }
}

struct NearestCase
{
    float       x, z;
    bool        moved;
    int         sample;   // when moved
    const char* why;
};

TEST_F(RoadQueriesTest, NearestRoadSampleSearchesOnlyBoxesHoldingThePoint)
{
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths({kStraight}));
    const RoadSegment& s = g_RoadPaths[0].segments[0];
    // Under the unit mapping sample 7 lies at x = 525, the nearest to x = 530. The cases show the
    // box reaches 131.5 from the line, sideways and before the start, and a point outside every
    // box comes back unchanged.
    const NearestCase kCases[] = {
        {530.0f, 40.0f, true, 7, "beside sample 7"},
        {530.0f, 131.5f, true, 7, "on the box's edge: inside"},
        {530.0f, 131.6f, false, 0, "just outside the box"},
        {-131.5f, 0.0f, true, 0, "on the box's start"},
        {5000.0f, 0.0f, false, 0, "beyond the road"},
    };
    for (const NearestCase& c : kCases)
    {
        D3DXVECTOR3 out;
        // The y of 77 goes in with the point: a moved point takes all of the sample's coordinates,
        // while an unmoved one keeps all three inputs.
        FindNearestRoadSample(&out, c.x, 77.0f, c.z);
        if (c.moved)
            EXPECT_EQ(out, s.samples[c.sample]) << c.why;
        else
            EXPECT_EQ(out, D3DXVECTOR3(c.x, 77.0f, c.z)) << c.why;
    }
}

// Entity road paths snap their points to the nearest centre-line sample.
TEST_F(RoadQueriesTest, RoadPathsSnapToTheNearestSample)
{
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths({kStraight}));
    const D3DXVECTOR3 beside(530.0f, 77.0f, 40.0f);
    // The entity path hook snaps this point to the same sample 7 that FindNearestRoadSample gives.
    EXPECT_EQ(g_pFindRoadNodeBelow(beside), g_RoadPaths[0].segments[0].samples[7]);
}

TEST_F(RoadQueriesTest, SegmentReadsClampTheIndexAndPickTheSide)
{
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths({kStraight}));
    const RoadSegment& s = g_RoadPaths[0].segments[0];
    D3DXVECTOR3 point;
    // Index -5 clamps to sample 0 and 99 clamps to sample 40, the last; kStraight's 3000 units
    // over 40 steps give the 75 per piece.
    GetSegmentPoint(&point, -5, s);
    EXPECT_EQ(point, s.samples[0]);
    GetSegmentPoint(&point, 99, s);
    EXPECT_EQ(point, s.samples[40]);
    // For edge points side 1 reads the left edge and side 2 the right edge.
    GetSegmentEdgePoint(&point, 12, s, 1);
    EXPECT_EQ(point, s.leftEdge[12]);
    GetSegmentEdgePoint(&point, 12, s, 2);
    EXPECT_EQ(point, s.rightEdge[12]);
    D3DXVECTOR4 entry;
    // For side entries side 1 reads the left side and side 0 the right side; index 41 clamps to
    // 40.
    GetSegmentSideEntry(&entry, 41, s, 1);
    EXPECT_EQ(entry, s.leftSide[40]);
    GetSegmentSideEntry(&entry, 3, s, 0);
    EXPECT_EQ(entry, s.rightSide[3]);
}

TEST_F(RoadQueriesTest, LineCrossingsFindTheCentreLineAndTheNearestEdge)
{
    // A road rising gently along x, and a slanted line from above it (z = 500)
    // to below it.
    UseUnitMapping();
    // The road's plan y rises 30 over 3000 of x, which the mirrored mapping turns into world z =
    // -0.01 x, the line checked below.
    ASSERT_TRUE(LoadPaths({"M0,0 C1000,10 2000,20 3000,30"}));
    const RoadSegment& s = g_RoadPaths[0].segments[0];
    const float x1 = 700.0f, z1 = 500.0f, x2 = 900.0f, z2 = -500.0f;
    const auto onLine = [&](const D3DXVECTOR3& p) {
        // onLine accepts a point less than 0.5 from the line through both ends: the cross product
        // divided by the line's length is that distance.
        return std::fabs((p.x - x1) * (z2 - z1) - (p.z - z1) * (x2 - x1)) < 0.5f * std::hypot(x2 - x1, z2 - z1);
    };
    D3DXVECTOR3 centre;
    ASSERT_TRUE(IntersectSegmentWithLine(s, x1, z1, x2, z2, &centre));
    EXPECT_TRUE(onLine(centre));
    EXPECT_NEAR(centre.z, -0.01f * centre.x, 0.01f);   // on the centre line
    EXPECT_EQ(centre.y, kRoadHeight);

    D3DXVECTOR3 point;
    float distance = 0.0f;
    // The nearest centre-line crossing over all roads equals the single-segment result, with its
    // distance measured from the line's start.
    ASSERT_TRUE(FindNearestCentreLineCrossing(x1, z1, x2, z2, &point, &distance));
    EXPECT_EQ(point, centre);
    EXPECT_NEAR(distance, std::hypot(point.x - x1, point.z - z1), 0.01f);

    ASSERT_TRUE(FindNearestEdgeCrossing(x1, z1, x2, z2, &point, &distance));
    EXPECT_TRUE(onLine(point));
    // The edge crossing lies about kInitialRoadWidth towards +z from the centre crossing, within
    // 1.
    EXPECT_NEAR(point.z - centre.z, kInitialRoadWidth, 1.0f);   // the left edge faces the line's start
    EXPECT_NEAR(distance, std::hypot(point.x - x1, point.z - z1), 0.01f);

    // The line from z = 900 down to z = 600 stays above the road, so all three searches fail;
    // distance keeps -3, so a failed search leaves it as it was.
    distance = -3.0f;
    EXPECT_FALSE(FindNearestEdgeCrossing(x1, 900.0f, x2, 600.0f, &point, &distance));
    EXPECT_FALSE(FindNearestCentreLineCrossing(x1, 900.0f, x2, 600.0f, &point, &distance));
    EXPECT_FALSE(IntersectSegmentWithLine(s, x1, 900.0f, x2, 600.0f, &point));
    EXPECT_EQ(distance, -3.0f);
}

// A circle of radius 5 in the middle of piece 10 (750..825): that piece finds
// both points, and so does the next one, whose line reaches back to them.
struct CapacityCase
{
    int capacity;
    int count;
};

TEST_F(RoadQueriesTest, SegmentCircleCrossingsAddPairsOnlyWhenBothFit)
{
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths({kStraight}));
    const RoadSegment& s = g_RoadPaths[0].segments[0];
    // Points come in pairs: capacity 3 holds one pair, 1 holds none, and two pieces give a pair
    // each, so 4 points at most.
    const CapacityCase kCases[] = {{8, 4}, {4, 4}, {3, 2}, {2, 2}, {1, 0}, {0, 0}};
    for (const CapacityCase& c : kCases)
    {
        D3DXVECTOR3 points[8];
        EXPECT_EQ(FindSegmentCircleCrossings(points, s, 787.5f, 0.0f, 5.0f, c.capacity), c.count) << c.capacity;
        for (int i = 0; i < c.count; ++i)
        {
            // Each point lies 5 from the centre along x, since the road runs along z = 0.
            EXPECT_NEAR(std::fabs(points[i].x - 787.5f), 5.0f, 0.1f);
            EXPECT_EQ(points[i].y, kRoadHeight);
        }
    }
}

TEST_F(RoadQueriesTest, RoadCircleCrossingGivesTheEntryAndTheWayOut)
{
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths({kStraight}));
    D3DXVECTOR3 entry(-1, -1, -1), inner(-1, -1, -1);
    // A circle of radius 200 centred on the road at x = 1500 crosses it at x = 1300 and x = 1700.
    ASSERT_TRUE(FindRoadCircleCrossing(g_RoadPaths[0], D3DXVECTOR3(1500, 0, 0), 200.0f, &entry, &inner));
    EXPECT_NEAR(entry.x, 1300.0f, 1.0f);
    EXPECT_NEAR(entry.z, 0.0f, 0.01f);
    EXPECT_NEAR(inner.x, 1700.0f, 1.0f);   // where the road leaves again: the later step wins

    const D3DXVECTOR3 untouched(-1, -1, -1);
    entry = inner = untouched;
    // A centre 900 off the road in z is farther than the radius, so there is no crossing and both
    // outputs stay as they were.
    EXPECT_FALSE(FindRoadCircleCrossing(g_RoadPaths[0], D3DXVECTOR3(1500, 0, 900), 200.0f, &entry, &inner));
    EXPECT_EQ(entry, untouched);
    EXPECT_EQ(inner, untouched);
}

TEST_F(RoadQueriesTest, StraightRoadTakesPlanPointsLessTheOffsets)
{
    // AddStraightRoad takes plan x and y as world x and z less the offsets, with no scale and no
    // mirroring, as the expected ends show.
    AddStraightRoad(D3DXVECTOR3(10, 0, 4), D3DXVECTOR3(13, 0, 8));
    ASSERT_EQ(g_RoadPaths.size(), 1u);
    ASSERT_EQ(g_RoadPaths[0].segments.size(), 1u);
    const RoadSegment& s = g_RoadPaths[0].segments[0];
    // The direction (13 - 10, 8 - 4) = (3, 4) has length 5, so one unit along it is (0.6, 0.8),
    // which is taken off each end.
    const float sx = 10.0f - g_fRoadPlanOffsetX, sy = 4.0f - g_fRoadPlanOffsetY;
    const float ex = 13.0f - g_fRoadPlanOffsetX, ey = 8.0f - g_fRoadPlanOffsetY;
    EXPECT_EQ(s.start, D3DXVECTOR3(sx, 0, sy));
    EXPECT_EQ(s.end, D3DXVECTOR3(ex, 0, ey));
    // Both control points lie one unit from their ends, towards the start.
    EXPECT_NEAR(s.control1.x, sx - 0.6f, 1e-5f);
    EXPECT_NEAR(s.control1.z, sy - 0.8f, 1e-5f);
    EXPECT_NEAR(s.control2.x, ex - 0.6f, 1e-5f);
    EXPECT_NEAR(s.control2.z, ey - 0.8f, 1e-5f);
    // The first sample equals SvgToWorld at t = 0 on the segment, and the road's bounds start at
    // this segment's bounds.
    EXPECT_EQ(s.samples[0], SvgToWorld(0.0f, s));
    EXPECT_EQ(g_RoadPaths[0].boundsMin, s.boundsMin);
}
