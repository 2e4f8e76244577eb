// tests/physics/NavChunkyTriMeshTest.cpp
//
// The chunk tree: leaf sizes, the split at the middle, and queries that
// count touching edges as overlapping.
#include "physics/NavChunkyTriMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // A row of small triangles along x, one per unit.
    struct Row
    {
        // Triangle i has corners (i,0,0), (i+0.5,0,0) and (i,0,0.5) and its own indices 3i to
        // 3i+2, so no vertex is shared; triangle 2, for example, covers x 2 to 2.5 and uses
        // indices 6, 7 and 8.
        explicit Row(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                const float x = static_cast<float>(i);
                const float v[9] = { x, 0, 0, x + 0.5f, 0, 0, x, 0, 0.5f };
                verts.insert(verts.end(), v, v + 9);
                for (int k = 0; k < 3; ++k)
                    tris.push_back(i * 3 + k);
            }
        }
        std::vector<float> verts;
        std::vector<int>   tris;
    };
}

TEST(NavChunkyTriMesh, LeavesHoldAtMostTheChunkSize)
{
    Row one(256);
    CNavChunkyTriMesh single;
    ASSERT_TRUE(single.Build(one.verts.data(), one.tris.data(), 256, 256));
    EXPECT_EQ(single.m_NodeCount, 1);
    EXPECT_EQ(single.m_MaxTrisPerChunk, 256);

    Row two(257);
    CNavChunkyTriMesh split;
    ASSERT_TRUE(split.Build(two.verts.data(), two.tris.data(), 257, 256));
    // 257 triangles exceed the chunk size of 256, so the root splits into two leaves. Halving 257
    // puts 128 in the first and 129 in the second, and the larger leaf sets the maximum per chunk.
    ASSERT_EQ(split.m_NodeCount, 3);
    EXPECT_EQ(split.m_pNodes[0].m_Index, -3);
    EXPECT_EQ(split.m_pNodes[1].m_TriCount, 128);
    EXPECT_EQ(split.m_pNodes[2].m_TriCount, 129);
    EXPECT_EQ(split.m_MaxTrisPerChunk, 129);
}

TEST(NavChunkyTriMesh, QueriesFindOverlappingLeaves)
{
    // 1024 triangles in chunks of 256 give four leaves: the first holds triangles 0 to 255, the
    // second 256 to 511, and so on.
    Row row(1024);
    CNavChunkyTriMesh mesh;
    ASSERT_TRUE(mesh.Build(row.verts.data(), row.tris.data(), 1024, 256));
    int ids[CNavChunkyTriMesh::kMaxChunkIds];

    // The first leaf holds x from 0 to 255.5; touching its edge counts.
    const float touchMin[2] = { 255.5f, 0.0f }, touchMax[2] = { 255.5f, 1.0f };
    ASSERT_EQ(mesh.GetChunksOverlappingRect(touchMin, touchMax, ids, CNavChunkyTriMesh::kMaxChunkIds), 1);
    const float everywhereMin[2] = { -10, -10 }, everywhereMax[2] = { 2000, 10 };
    EXPECT_EQ(mesh.GetChunksOverlappingRect(everywhereMin, everywhereMax, ids, CNavChunkyTriMesh::kMaxChunkIds), 4);
    // Every triangle lies between 0 and 0.5 on the second axis, so a rectangle from 5 to 10 there
    // misses all leaves.
    const float nowhereMin[2] = { -10, 5 }, nowhereMax[2] = { 2000, 10 };
    EXPECT_EQ(mesh.GetChunksOverlappingRect(nowhereMin, nowhereMax, ids, CNavChunkyTriMesh::kMaxChunkIds), 0);

    // The segment at x = 300 crosses only triangle 300, which lies in the second leaf (x from 256
    // to 511.5).
    const float p[2] = { 300.0f, -1.0f }, q[2] = { 300.0f, 1.0f };
    ASSERT_EQ(mesh.GetChunksOverlappingSegment(p, q, ids, CNavChunkyTriMesh::kMaxChunkIds), 1);
    EXPECT_GE(mesh.m_pNodes[ids[0]].m_BoundsMax[0], 300.0f);
    EXPECT_LE(mesh.m_pNodes[ids[0]].m_BoundsMin[0], 300.0f);
}
