// tests/physics/NavPathToolTest.cpp
//
// Entity paths on the fixture world: a straight path plus the requested end,
// nothing for points off the mesh, and a path that stops at the closest
// reachable point when the target lies on an unreachable roof.
#include "tests/support/NavMeshTestWorld.h"

#include "entities/EntityPath.h"
#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/TileNavMesh.h"

#include <gtest/gtest.h>

namespace
{
    class NavPathToolTest : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { ASSERT_TRUE(navtest::BuildDefaultWorld()); }
        static void TearDownTestSuite() { navtest::DestroyWorld(); }

        void TearDown() override
        {
            DeletePath(m_pPath);
            m_pPath = nullptr;
        }

        EntityPath* m_pPath = nullptr;
    };
}

TEST_F(NavPathToolTest, StartAndEndInOnePolygonGiveTwoPointsAndTheEnd)
{
    ASSERT_TRUE(FindNavMeshPath(-50.0f, 0.0f, 50.0f, -49.0f, 0.0f, 50.5f, &m_pPath));
    ASSERT_EQ(m_pPath->count, 2);
    EXPECT_EQ(m_pPath->kind, 0);
    EXPECT_FLOAT_EQ(m_pPath->points[2].x, -49.0f);
    EXPECT_FLOAT_EQ(m_pPath->points[2].z, 50.5f);
    for (int i = 0; i <= m_pPath->count; ++i)
        EXPECT_FLOAT_EQ(m_pPath->lengths[i], 1.0f);
}

TEST_F(NavPathToolTest, PathAroundTheFenceGoesThroughTheGap)
{
    ASSERT_TRUE(FindNavMeshPath(20.0f, 0.0f, 40.0f, 45.0f, 0.0f, 40.0f, &m_pPath));
    EXPECT_GE(m_pPath->count, 3);
    bool throughGap = false;
    for (int i = 0; i < m_pPath->count; ++i)
        throughGap = throughGap || (m_pPath->points[i].z > navtest::kGapMinZ - 4.0f &&
                                    m_pPath->points[i].z < navtest::kGapMaxZ + 4.0f);
    EXPECT_TRUE(throughGap);
    EXPECT_FLOAT_EQ(m_pPath->points[m_pPath->count].x, 45.0f);
}

TEST_F(NavPathToolTest, PointsBeyondTheSearchExtentsGiveNoPath)
{
    EXPECT_FALSE(FindNavMeshPath(-50.0f, 20.0f, 50.0f, -40.0f, 0.0f, 50.0f, &m_pPath));   // 20 above the ground
    EXPECT_EQ(m_pPath, nullptr);
    EXPECT_EQ(g_pTileNavMesh->m_pPathTool->m_StartRef, 0u);
    EXPECT_FALSE(FindNavMeshPath(-50.0f, 0.0f, 50.0f, 500.0f, 0.0f, 50.0f, &m_pPath));
}

TEST_F(NavPathToolTest, UnreachableTargetEndsAtTheClosestReachablePoint)
{
    // The roof of the first building is an island of its own.
    ASSERT_TRUE(FindNavMeshPath(-50.0f, 0.0f, 0.0f, -32.0f, navtest::kRoofY, -32.0f, &m_pPath));
    const D3DXVECTOR3 last = m_pPath->points[m_pPath->count - 1];
    const D3DXVECTOR3 end = m_pPath->points[m_pPath->count];
    EXPECT_NEAR(last.y, navtest::kGroundY, 1.0f);
    EXPECT_FLOAT_EQ(end.x, last.x) << "the path must not lead off the mesh to the roof";
    EXPECT_FLOAT_EQ(end.y, last.y);
    EXPECT_FLOAT_EQ(end.z, last.z);
}

TEST_F(NavPathToolTest, PointNearTheMesh)
{
    EXPECT_TRUE(IsPointNearNavMesh(0.0f, 2.0f, -10.0f));
    EXPECT_FALSE(IsPointNearNavMesh(0.0f, 40.0f, -10.0f));
}
