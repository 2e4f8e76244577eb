// The street nodes of small road plans made by the test: straight roads in a
// plan that maps one plan unit to one world unit, an intersection placed by
// the test, and a road template of four lane joints and two pavement joints.
#include "city/StreetNodes.h"

#include "city/RoadSystem.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "tests/support/WorldHarness.h"
#include "tools/fixtures/RoadTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Lanes left1, right1, left2, right2, then the two pavements.
    const RoadTemplateJoint kTemplate[] = {
        { "traffic_left1", -13.75f }, { "traffic_right1", 13.75f }, { "traffic_left2", -41.25f },
        { "traffic_right2", 41.25f }, { "human_left", -70.0f },     { "human_right", 70.0f },
    };

    CD3DSkinnedMesh* MakeTemplate(const std::vector<RoadTemplateJoint>& joints)
    {
        return MakeRoadTemplateModel(joints.data(), joints.size());
    }

    RoadIntersection MakeIntersection(float x, float z)
    {
        RoadIntersection intersection = {};
        intersection.position = D3DXVECTOR3(x, kRoadHeight, z);
        intersection.radius = kIntersectionRadius;
        return intersection;
    }

    class StreetNodesTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Roads.swap(g_RoadPaths);
            m_Intersections.swap(g_RoadIntersections);
            m_Vehicles.swap(g_VehicleNodes);
            m_Humans.swap(g_HumanNodes);
            m_Saved[0] = g_fRoadWidth;
            m_Saved[1] = g_fRoadPlanOffsetX;
            m_Saved[2] = g_fRoadPlanOffsetY;
            m_Saved[3] = g_fRoadPlanScale;
            g_fRoadWidth = 110.0f;
            g_fRoadPlanOffsetX = 0.0f;
            g_fRoadPlanOffsetY = 0.0f;
            g_fRoadPlanScale = 1.0f;
            m_pSavedModel = pEntityModels[kRoadTemplateModel][0];
            UseTemplate(std::vector<RoadTemplateJoint>(std::begin(kTemplate), std::end(kTemplate)));
            ClearConsole();
        }

        void TearDown() override
        {
            delete pEntityModels[kRoadTemplateModel][0];
            pEntityModels[kRoadTemplateModel][0] = m_pSavedModel;
            g_RoadPaths.swap(m_Roads);
            g_RoadIntersections.swap(m_Intersections);
            g_VehicleNodes.swap(m_Vehicles);
            g_HumanNodes.swap(m_Humans);
            g_fRoadWidth = m_Saved[0];
            g_fRoadPlanOffsetX = m_Saved[1];
            g_fRoadPlanOffsetY = m_Saved[2];
            g_fRoadPlanScale = m_Saved[3];
        }

        void UseTemplate(const std::vector<RoadTemplateJoint>& joints)
        {
            if (pEntityModels[kRoadTemplateModel][0] != m_pSavedModel)
                delete pEntityModels[kRoadTemplateModel][0];
            pEntityModels[kRoadTemplateModel][0] = MakeTemplate(joints);
        }

        // A straight road of one spline from world (x0, z0) to (x1, z1).
        static void AddRoad(float x0, float z0, float x1, float z1)
        {
            RoadPath road;
            road.segments.resize(1);
            // World z is the negated plan y.
            InitRoadSegment(&road.segments[0], x0, -z0, x1, -z1, x0 + (x1 - x0) / 3.0f, -(z0 + (z1 - z0) / 3.0f),
                            x0 + 2.0f * (x1 - x0) / 3.0f, -(z0 + 2.0f * (z1 - z0) / 3.0f));
            g_RoadPaths.push_back(road);
        }

        std::vector<RoadPath>         m_Roads;
        std::vector<RoadIntersection> m_Intersections;
        std::vector<VehicleNode>      m_Vehicles;
        std::vector<HumanNode>        m_Humans;
        float                         m_Saved[4] = {};
        CD3DSkinnedMesh*              m_pSavedModel = nullptr;
    };
}

// A road along +x with room for three sample points (at 25, 50 and 75): each
// lays four lane nodes and two pavement nodes, linked lane by lane.
TEST_F(StreetNodesTest, ThreeSamplePointsMakeTwelveLaneNodesAndSixPavementNodes)
{
    g_RoadIntersections.push_back(MakeIntersection(5000.0f, 5000.0f));
    AddRoad(0.0f, 0.0f, 90.0f, 0.0f);
    GenerateStreetNodes();

    ASSERT_EQ(g_VehicleNodes.size(), 12u);
    ASSERT_EQ(g_HumanNodes.size(), 6u);

    struct Expected
    {
        int32_t forward;
        int32_t backward;
        float   heading;
        float   dz;        // from the road centre
        int32_t side;
        uint8_t lane;
    };
    // The road runs along +x: its right is -z (heading -90), its left +z.
    const Expected lanes[4] = {
        { -1, -1, 90.0f, 13.75f, VEHICLE_NODE_SIDE_UPPER_Z, 1 },    // left1, against the road
        { -1, -1, -90.0f, -13.75f, VEHICLE_NODE_SIDE_LOWER_Z, 1 },  // right1
        { -1, -1, 90.0f, 41.25f, VEHICLE_NODE_SIDE_UPPER_Z, 2 },    // left2
        { -1, -1, -90.0f, -41.25f, VEHICLE_NODE_SIDE_LOWER_Z, 2 },  // right2
    };
    for (int sample = 0; sample < 3; ++sample)
        for (int lane = 0; lane < 4; ++lane)
        {
            SCOPED_TRACE(testing::Message() << "sample " << sample << " lane " << lane);
            const int index = sample * 4 + lane;
            const VehicleNode& n = g_VehicleNodes[index];
            const bool against = lane % 2 == 0;
            const int32_t forward = !against && sample == 1 ? index + 4 : -1;
            const int32_t backward = against && sample > 0 ? index - 4 : -1;
            EXPECT_EQ(n.index, index);
            EXPECT_EQ(n.forwardNode, forward);
            EXPECT_EQ(n.backwardNode, backward);
            EXPECT_NEAR(n.heading, lanes[lane].heading, 1e-3f);
            EXPECT_NEAR(n.x, 25.0f * (sample + 1), 0.05f);
            EXPECT_NEAR(n.z, lanes[lane].dz, 1e-3f);
            EXPECT_FLOAT_EQ(n.y, kStreetNodeGroundHeight);
            EXPECT_EQ(n.side, lanes[lane].side);
            EXPECT_EQ(n.lane, lanes[lane].lane);
            EXPECT_EQ(n.spare, -1);
            EXPECT_EQ(n.active, 0);
            EXPECT_EQ(n.cellX, StreetNodeGridCell(n.x));
            EXPECT_EQ(n.cellZ, StreetNodeGridCell(n.z));
        }
    for (int j = 0; j < 6; ++j)
    {
        SCOPED_TRACE(j);
        const HumanNode& h = g_HumanNodes[j];
        const bool middle = j / 2 == 1;
        EXPECT_EQ(h.index, j);
        EXPECT_EQ(h.forwardNode, middle ? j + 2 : -1);
        EXPECT_EQ(h.backwardNode, middle ? j - 2 : -1);
        EXPECT_NEAR(h.z, j % 2 == 0 ? 70.0f : -70.0f, 1e-3f);
        EXPECT_EQ(h.heading, 0.0f);
    }
}

TEST_F(StreetNodesTest, GridCellsAreTheTerrainCellsCentredAt1024)
{
    EXPECT_EQ(StreetNodeGridCell(0.0f), 1024);
    EXPECT_EQ(StreetNodeGridCell(12.0f), 1024);
    EXPECT_EQ(StreetNodeGridCell(13.0f), 1025);
    EXPECT_EQ(StreetNodeGridCell(-13.0f), 1023);
}

// Sample points follow each other 25 apart in the ground plane; a spline
// shorter than that gets none, and so does a plan without intersections.
TEST_F(StreetNodesTest, SpacingShortSplinesAndPlansWithoutIntersections)
{
    AddRoad(0.0f, 0.0f, 24.0f, 0.0f);
    AddRoad(1000.0f, 0.0f, 1000.0f, 210.0f);
    GenerateStreetNodes();
    EXPECT_TRUE(g_VehicleNodes.empty()) << "no intersection to measure from";
    EXPECT_TRUE(g_HumanNodes.empty());

    g_RoadIntersections.push_back(MakeIntersection(-5000.0f, -5000.0f));
    GenerateStreetNodes();
    ASSERT_EQ(g_VehicleNodes.size() % 4, 0u);
    // Only the second road has room: samples at 25, 50, ... 200 along +z.
    ASSERT_EQ(g_VehicleNodes.size(), 8u * 4u);
    // The sample point is the middle of its left1 and right1 nodes (the
    // lanes' own sideways offsets turn with the spline's local direction).
    auto sampleZ = [](size_t first) { return (g_VehicleNodes[first].z + g_VehicleNodes[first + 1].z) * 0.5f; };
    for (size_t i = 4; i < g_VehicleNodes.size(); i += 4)
    {
        const float step = sampleZ(i) - sampleZ(i - 4);
        EXPECT_GE(step, 25.0f - 1e-3f);
        EXPECT_LT(step, 25.05f);
    }
    EXPECT_GE(sampleZ(0), 25.0f - 1e-3f);
}

// Samples within 1.1 road widths (121) of a crossing make no nodes; the
// spacing counts from the last sample that made some.
TEST_F(StreetNodesTest, LanesStopShortOfIntersections)
{
    g_RoadIntersections.push_back(MakeIntersection(0.0f, 0.0f));
    g_RoadIntersections.push_back(MakeIntersection(400.0f, 0.0f));
    AddRoad(0.0f, 0.0f, 400.0f, 0.0f);
    GenerateStreetNodes();
    ASSERT_FALSE(g_VehicleNodes.empty());
    const float first = g_VehicleNodes[0].x;
    EXPECT_GT(first, 121.0f);
    EXPECT_LT(first, 121.1f);
    for (const VehicleNode& n : g_VehicleNodes)
    {
        EXPECT_GT(n.x, 121.0f);
        EXPECT_LT(n.x, 400.0f - 121.0f);
    }
}

TEST_F(StreetNodesTest, LaneNumbersComeFromTheJointNames)
{
    const struct
    {
        const char* name;
        uint8_t     lane;
    } cases[] = {
        { "traffic_left1", 1 }, { "traffic_right1", 1 }, { "traffic_left2", 2 }, { "traffic_right2", 2 },
        { "traffic", 0 },       { "traffic_middle", 0 }, { "human_left1", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaneFromJointName(c.name), c.lane) << c.name;
}

// A template of another shape (one lane against the road) would link its
// second sample's node to index -3; every link stays inside its own road.
TEST_F(StreetNodesTest, LinksStayInsideTheirRoadForATemplateOfAnotherShape)
{
    UseTemplate({ { "traffic_left1", -13.75f }, { "human", 70.0f } });
    g_RoadIntersections.push_back(MakeIntersection(-5000.0f, -5000.0f));
    AddRoad(0.0f, 0.0f, 140.0f, 0.0f);
    AddRoad(0.0f, 500.0f, 140.0f, 500.0f);
    GenerateStreetNodes();
    ASSERT_EQ(g_VehicleNodes.size(), 10u);
    for (const VehicleNode& n : g_VehicleNodes)
    {
        const int road = n.index / 5;
        for (int32_t link : { n.forwardNode, n.backwardNode })
            if (link != -1)
            {
                EXPECT_GE(link, road * 5) << n.index;
                EXPECT_LT(link, road * 5 + 5) << n.index;
            }
    }
    EXPECT_EQ(g_VehicleNodes[4].backwardNode, 0);
    EXPECT_EQ(g_VehicleNodes[9].backwardNode, 5);
    EXPECT_EQ(g_VehicleNodes[6].backwardNode, -1);   // index - 4 lies in the first road
}

TEST_F(StreetNodesTest, AMissingTemplateOrOneWithoutNodeJointsMakesNoNodes)
{
    g_RoadIntersections.push_back(MakeIntersection(-5000.0f, -5000.0f));
    AddRoad(0.0f, 0.0f, 150.0f, 0.0f);
    UseTemplate({ { "base", 0.0f } });
    GenerateStreetNodes();
    EXPECT_TRUE(g_VehicleNodes.empty());
    EXPECT_TRUE(ConsoleHas("WARNING: Road template model 233 has no traffic or human joints"));

    delete pEntityModels[kRoadTemplateModel][0];
    pEntityModels[kRoadTemplateModel][0] = nullptr;
    GenerateStreetNodes();
    EXPECT_TRUE(g_VehicleNodes.empty());
    EXPECT_TRUE(ConsoleHas("WARNING: Road template model 233 is missing"));
    pEntityModels[kRoadTemplateModel][0] = MakeTemplate({});
}

TEST_F(StreetNodesTest, LinksOutsideTheListAreCut)
{
    g_VehicleNodes.assign(3, VehicleNode{});
    g_HumanNodes.assign(2, HumanNode{});
    g_VehicleNodes[0].forwardNode = 2;
    g_VehicleNodes[0].backwardNode = -1;
    g_VehicleNodes[1].forwardNode = 3;
    g_VehicleNodes[1].backwardNode = -7;
    g_VehicleNodes[2].forwardNode = -1;
    g_VehicleNodes[2].backwardNode = 1;
    g_HumanNodes[0].forwardNode = 1;
    g_HumanNodes[0].backwardNode = 1000000;
    g_HumanNodes[1].forwardNode = -1;
    g_HumanNodes[1].backwardNode = 0;

    EXPECT_EQ(CheckStreetNodeLinks(), 3);
    EXPECT_EQ(g_VehicleNodes[0].forwardNode, 2);
    EXPECT_EQ(g_VehicleNodes[1].forwardNode, -1);
    EXPECT_EQ(g_VehicleNodes[1].backwardNode, -1);
    EXPECT_EQ(g_VehicleNodes[2].backwardNode, 1);
    EXPECT_EQ(g_HumanNodes[0].forwardNode, 1);
    EXPECT_EQ(g_HumanNodes[0].backwardNode, -1);
    EXPECT_EQ(g_HumanNodes[1].backwardNode, 0);
    EXPECT_TRUE(ConsoleHas("ERROR! Vehicle node 1 links to node 3 outside the list (3 nodes)"));
}

// A lane of four nodes 100 apart along x: 0 -> 1 -> 2 -> 3, where node 2
// reaches 3 through its backward link.
TEST_F(StreetNodesTest, LaneLookAheadFollowsTheLinksAndChecksTheRange)
{
    g_VehicleNodes.assign(5, VehicleNode{});
    for (int i = 0; i < 5; ++i)
    {
        g_VehicleNodes[i].x = 100.0f * i;
        g_VehicleNodes[i].forwardNode = i + 1;
        g_VehicleNodes[i].backwardNode = -1;
    }
    g_VehicleNodes[2].forwardNode = -1;
    g_VehicleNodes[2].backwardNode = 3;
    g_VehicleNodes[3].forwardNode = -1;
    g_VehicleNodes[4].forwardNode = 99;   // a link outside the list

    const struct
    {
        int32_t steps, node, limit;
        float   x, radius;
        bool    near;
    } cases[] = {
        { 1, 0, 4, 300.0f, 1.0f, true },     // three moves: node 3
        { 1, 0, 4, 200.0f, 1.0f, false },    // node 3 is not near 200
        { 1, 0, 5, 300.0f, 1.0f, false },    // the lane ends at 3
        { 4, 0, 4, 0.0f, 1.0f, true },       // no move: node 0 itself
        { 1, -1, 4, 0.0f, 1e9f, false },
        { 1, 7, 4, 0.0f, 1e9f, false },      // outside the list
        { 1, 4, 3, 0.0f, 1e9f, false },      // its link leaves the list
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ(IsLaneNodeAheadNear(c.steps, c.node, c.x, 12345.0f, 0.0f, c.radius, c.limit), c.near) << i;
    }
    // The radius is exclusive: node 2 lies exactly 100 from x = 300.
    EXPECT_FALSE(IsLaneNodeAheadNear(1, 0, 300.0f, 0.0f, 0.0f, 100.0f, 3));
    EXPECT_TRUE(IsLaneNodeAheadNear(1, 0, 300.0f, 0.0f, 0.0f, 100.5f, 3));
}

TEST_F(StreetNodesTest, HumanNodeSearchWithAndWithoutNodes)
{
    D3DXVECTOR3 at(-1.0f, -1.0f, -1.0f);
    EXPECT_EQ(FindHumanNodeInRadius(0.0f, 0.0f, 0.0f, 10.0f), -1);
    EXPECT_FALSE(GetHumanNodePosition(&at, 0.0f, 0.0f, 0.0f, 10.0f));
    EXPECT_EQ(at.x, -1.0f);
    EXPECT_TRUE(ConsoleHas("ERROR! No human nodes to find one within radius"));

    g_HumanNodes.assign(3, HumanNode{});
    for (int i = 0; i < 3; ++i)
    {
        g_HumanNodes[i].x = 1000.0f * i;
        g_HumanNodes[i].y = kStreetNodeGroundHeight;
    }
    sys::srand(5);
    EXPECT_EQ(FindHumanNodeInRadius(2000.0f, kStreetNodeGroundHeight, 3.0f, 5.0f), 2);
    ASSERT_TRUE(GetHumanNodePosition(&at, 1000.0f, kStreetNodeGroundHeight, 0.0f, 5.0f));
    EXPECT_EQ(at.x, 1000.0f);
    ClearConsole();
    EXPECT_EQ(FindHumanNodeInRadius(500.0f, kStreetNodeGroundHeight, 0.0f, 5.0f), 0);
    EXPECT_TRUE(ConsoleHas("ERROR! Unable to find human node within radius (5.00)! @ (500.00,1523.50,0.00)"));
    // Straight-line distance: height counts.
    EXPECT_EQ(FindHumanNodeInRadius(2000.0f, kStreetNodeGroundHeight + 10.0f, 0.0f, 5.0f), 0);
}

TEST_F(StreetNodesTest, ClearingTheFlagsAndTheFastMark)
{
    g_VehicleNodes.assign(2, VehicleNode{});
    g_HumanNodes.assign(2, HumanNode{});
    g_VehicleNodes[1].active = 1;
    g_HumanNodes[0].active = 1;
    ClearCityNodeFlags();
    EXPECT_EQ(g_VehicleNodes[1].active, 0);
    EXPECT_EQ(g_HumanNodes[0].active, 0);

    EXPECT_FALSE(IsVehicleNodeFast(1));
    EXPECT_FALSE(IsVehicleNodeFast(2));
    EXPECT_TRUE(ConsoleHas("ERROR! IsVehicleNodeFast() given vehicle node 2 (2 nodes)"));
}
