// tests/physics/NavPathToolTest.cpp
//
// Paths on the fixture world, as handed to the entities' path maker: a
// straight path plus the requested end, nothing for points off the mesh, and
// a path that stops at the closest reachable point when the target lies on an
// unreachable roof.
#include "tests/support/NavMeshTestWorld.h"

#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/TileNavMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The path the entities' maker was handed: kind, legs, and the count + 1
    // points and lengths.
    struct HandedPath
    {
        int32_t                  kind = -1;
        int32_t                  count = 0;
        std::vector<D3DXVECTOR3> points;
        std::vector<float>       lengths;
    };

    HandedPath s_Path;

    // Keeps a copy of what it is handed; the path it returns stands for it
    // and is never read.
    EntityPath* KeepPath(int32_t kind, int32_t count, const D3DXVECTOR3* points, const float* lengths)
    {
        s_Path.kind = kind;
        s_Path.count = count;
        s_Path.points.assign(points, points + count + 1);
        s_Path.lengths.assign(lengths, lengths + count + 1);
        return reinterpret_cast<EntityPath*>(&s_Path);
    }

    class NavPathToolTest : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { ASSERT_TRUE(navtest::BuildDefaultWorld()); }
        static void TearDownTestSuite() { navtest::DestroyWorld(); }

        void SetUp() override
        {
            m_Saved = g_NavPathServices;
            g_NavPathServices = { &KeepPath };
            s_Path = HandedPath();
        }

        void TearDown() override { g_NavPathServices = m_Saved; }

        EntityPath*     m_pPath = nullptr;
        NavPathServices m_Saved;
    };
}

TEST_F(NavPathToolTest, StartAndEndInOnePolygonGiveTwoPointsAndTheEnd)
{
    ASSERT_TRUE(FindNavMeshPath(-50.0f, 0.0f, 50.0f, -49.0f, 0.0f, 50.5f, &m_pPath));
    EXPECT_EQ(m_pPath, reinterpret_cast<EntityPath*>(&s_Path));
    ASSERT_EQ(s_Path.count, 2);
    EXPECT_EQ(s_Path.kind, 0);
    EXPECT_FLOAT_EQ(s_Path.points[2].x, -49.0f);
    EXPECT_FLOAT_EQ(s_Path.points[2].z, 50.5f);
    for (int i = 0; i <= s_Path.count; ++i)
        EXPECT_FLOAT_EQ(s_Path.lengths[i], 1.0f);
}

TEST_F(NavPathToolTest, PathAroundTheFenceGoesThroughTheGap)
{
    ASSERT_TRUE(FindNavMeshPath(20.0f, 0.0f, 40.0f, 45.0f, 0.0f, 40.0f, &m_pPath));
    EXPECT_GE(s_Path.count, 3);
    bool throughGap = false;
    for (int i = 0; i < s_Path.count; ++i)
        throughGap = throughGap || (s_Path.points[i].z > navtest::kGapMinZ - 4.0f &&
                                    s_Path.points[i].z < navtest::kGapMaxZ + 4.0f);
    EXPECT_TRUE(throughGap);
    EXPECT_FLOAT_EQ(s_Path.points[s_Path.count].x, 45.0f);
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
    const D3DXVECTOR3 last = s_Path.points[s_Path.count - 1];
    const D3DXVECTOR3 end = s_Path.points[s_Path.count];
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
