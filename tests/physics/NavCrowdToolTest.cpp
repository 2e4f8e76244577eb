// tests/physics/NavCrowdToolTest.cpp
//
// The crowd on the fixture world: an agent walks to its target, the agent
// parameters follow from the radius, and the crowd holds 1024 agents.
#include "tests/support/NavMeshTestWorld.h"

#include "physics/NavCrowdTool.h"
#include "physics/NavMesh.h"
#include "physics/TileNavMesh.h"

#include <DetourCrowd.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Each test gets a freshly built world that is destroyed afterwards. Tool reaches the crowd
    // tool through the global g_pTileNavMesh, so it can only be used between SetUp and TearDown.
    class NavCrowdToolTest : public testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(navtest::BuildDefaultWorld()); }
        void TearDown() override { navtest::DestroyWorld(); }

        CNavCrowdTool* Tool() { return g_pTileNavMesh->m_pCrowdTool; }
    };
}

TEST_F(NavCrowdToolTest, AgentReachesItsTarget)
{
    const float start[3] = { -50.0f, 0.0f, 0.0f };
    const float target[3] = { 45.0f, 0.0f, 40.0f };   // behind the fence, through its gap
    const int agent = Tool()->AddAgent(768.0f, 16.0f, 2.625f, 9.9f, start);
    ASSERT_GE(agent, 0);
    Tool()->SetMoveTarget(target);
    ASSERT_NE(Tool()->m_TargetRef, 0u);
    // The target is about 103 away in a straight line, from (-50,0) to (45,40), and further round
    // the fence. The 400 updates of 50 each give the agent time to walk there.
    for (int frame = 0; frame < 400; ++frame)
        UpdateNavMeshBy(50.0);
    const dtCrowdAgent* moved = g_pTileNavMesh->m_pCrowd->getAgent(agent);
    const float dx = moved->npos[0] - target[0];
    const float dz = moved->npos[2] - target[2];
    // Only the distance in x and z is checked, so the agent's height does not count.
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 3.0f);
    EXPECT_EQ(g_NavStatistics.m_ActiveAgents, 1);
}

TEST_F(NavCrowdToolTest, AgentParametersFollowTheRadius)
{
    const float start[3] = { 0.0f, 0.0f, 0.0f };
    const int agent = Tool()->AddAgent(768.0f, 16.0f, 2.625f, 9.9f, start);
    ASSERT_GE(agent, 0);
    const dtCrowdAgentParams& params = g_pTileNavMesh->m_pCrowd->getAgent(agent)->params;
    // With the radius 2.625 passed to AddAgent, 31.5 is 12 times the radius and 78.75 is 30 times
    // it.
    EXPECT_FLOAT_EQ(params.collisionQueryRange, 31.5f);
    EXPECT_FLOAT_EQ(params.pathOptimizationRange, 78.75f);
    // 31 sets all five of Detour's crowd update flags: anticipate turns, obstacle avoidance,
    // separation, and the visibility and topology optimisations.
    EXPECT_EQ(params.updateFlags, 31);
    EXPECT_EQ(params.obstacleAvoidanceType, 3);
    EXPECT_TRUE(navtest::ConsoleHas("Adding crowd agent ID:0", 1));
}

TEST_F(NavCrowdToolTest, CrowdHoldsAThousandAndTwentyFourAgents)
{
    const float start[3] = { -10.0f, 0.0f, -10.0f };
    for (int i = 0; i < CNavCrowdTool::kMaxAgents; ++i)
        ASSERT_EQ(Tool()->AddAgent(768.0f, 16.0f, 2.625f, 9.9f, start), i);
    // Once kMaxAgents agents are in, one more is refused with -1.
    EXPECT_EQ(Tool()->AddAgent(768.0f, 16.0f, 2.625f, 9.9f, start), -1);

    Tool()->Reset();
    UpdateNavMeshBy(16.0);
    EXPECT_EQ(g_NavStatistics.m_ActiveAgents, 0);
}
