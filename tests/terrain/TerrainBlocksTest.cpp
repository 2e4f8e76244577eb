// The terrain's block meshes, its quadtree selection and the frustum helpers:
// the mesh table, the strip's degenerate triangles and the closed skirt ring,
// the selection's depth, strict level-of-detail test, 1024 cap and indoor
// rule, and the six planes of a projection.
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTables.h"

#include "platform/d3d9/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
    D3DXVECTOR3 Vertex(const std::vector<float>& xyz, int i) { return { xyz[i * 3], xyz[i * 3 + 1], xyz[i * 3 + 2] }; }

    // A terrain object of the given height-field size, its frustum open.
    struct SelectionFixture
    {
        explicit SelectionFixture(uint32_t width)
        {
            t.m_HeightfieldDesc.Width = width;
            t.m_HeightfieldDesc.Height = width;
            for (int level = 0; level < kTerrainLevels; ++level)
                t.m_BlockSize[level] = kTerrainLevelTable[level].verticesASide;
            t.m_QuadtreeDepth = QuadtreeDepthFor(static_cast<int32_t>(width));
            t.m_bFrustumCulling = 0;
            g_Sky.m_IsIndoorLevel = false;
            out.assign(kMaxTerrainInstances + 8, TerrainBlockInstance{ -1.0f, -1.0f, -1.0f, { -1.0f, -1.0f } });
        }
        ~SelectionFixture() { g_Sky.m_IsIndoorLevel = false; }

        int32_t Select(int32_t set = 1)
        {
            t.m_InstanceCount[set][t.m_CurrentBuffer] = 0;
            SelectTerrainBlocks(&t, 0.0f, 0.0f, 1.0f, 1.0f, t.m_QuadtreeDepth, 1.0f, set, out.data());
            return t.m_InstanceCount[set][t.m_CurrentBuffer];
        }

        Terrain                           t{};   // zeroed, as the static instance is
        std::vector<TerrainBlockInstance> out;
    };
}

TEST(TerrainBlockMeshes, EachLevelHasItsVertexCountAndSkirt)
{
    const int kCounts[kTerrainLevels] = { 353, 113, 17, 4 };
    for (int level = 0; level < kTerrainLevels; ++level)
    {
        const TerrainLevel& row = kTerrainLevelTable[level];
        std::vector<float> xyz;
        BuildTerrainBlockVertices(row.verticesASide, row.skirtHeight > 0.0f, row.skirtHeight, &xyz);
        ASSERT_EQ(xyz.size() / 3, size_t(kCounts[level])) << level;
        const int n = row.verticesASide;
        const int grid = n == 1 ? 4 : n * n;
        for (int i = 0; i < grid; ++i)
            EXPECT_EQ(Vertex(xyz, i).y, 1.0f) << level << " " << i;
        for (int i = grid; i < kCounts[level]; ++i)
            EXPECT_EQ(Vertex(xyz, i).y, row.skirtHeight) << level << " " << i;
    }
}

TEST(TerrainBlockMeshes, TheStripMakesOnlyItsJoinsDegenerateAndClosesTheSkirtAtTheFirstCorner)
{
    for (int n : { 17, 9, 3 })
    {
        std::vector<float> xyz;
        std::vector<uint16_t> strip;
        BuildTerrainBlockVertices(n, true, 0.9f, &xyz);
        BuildTerrainBlockStrip(n, &strip);
        const int vertices = static_cast<int>(xyz.size() / 3);
        int degenerate = 0;
        std::set<std::pair<int, int>> gridEdges;
        for (size_t i = 0; i + 2 < strip.size(); ++i)
        {
            const int a = strip[i], b = strip[i + 1], c = strip[i + 2];
            ASSERT_LT(std::max({ a, b, c }), vertices) << n;
            if (a == b || b == c || a == c)
            {
                ++degenerate;
                continue;
            }
            D3DXVECTOR3 ab = Vertex(xyz, b) - Vertex(xyz, a), ac = Vertex(xyz, c) - Vertex(xyz, a), normal;
            D3DXVec3Cross(&normal, &ab, &ac);
            EXPECT_GT(D3DXVec3Length(&normal), 1e-6f) << "collinear triangle at " << i << " of n = " << n;
        }
        // Four at each of the n - 2 row joins and four where the grid hands
        // over to the skirt.
        EXPECT_EQ(degenerate, 4 * (n - 1)) << n;
        ASSERT_GE(strip.size(), 2u);
        EXPECT_EQ(strip[strip.size() - 2], n * n) << n;
        EXPECT_EQ(strip.back(), 0) << n;
        const D3DXVECTOR3 corner = Vertex(xyz, 0), skirt = Vertex(xyz, n * n);
        EXPECT_EQ(skirt.x, corner.x);
        EXPECT_EQ(skirt.z, corner.z);
        EXPECT_LT(skirt.y, corner.y);
        // The ring pairs every border vertex of the grid with a skirt vertex.
        std::set<int> border;
        for (size_t i = 2 * n * (n - 1) + 2 * (n - 2) + 2; i < strip.size(); ++i)
            if (strip[i] < n * n)
                border.insert(strip[i]);
        EXPECT_EQ(border.size(), size_t(4 * n - 4)) << n;
    }
}

TEST(TerrainSelection, TheDepthFollowsTheHeightFieldSize)
{
    EXPECT_EQ(QuadtreeDepthFor(0), 0);
    EXPECT_EQ(QuadtreeDepthFor(17), 0);
    EXPECT_EQ(QuadtreeDepthFor(33), 1);
    EXPECT_EQ(QuadtreeDepthFor(2049), 7);
}

TEST(TerrainSelection, WithoutTexturesTheWholeTerrainIsOneBlock)
{
    SelectionFixture f(0);
    f.t.m_EyePosition = D3DXVECTOR3(0.0f, 1600.0f, 0.0f);
    ASSERT_EQ(f.Select(), 1);
    EXPECT_EQ(f.out[0].u, 0.0f);
    EXPECT_EQ(f.out[0].v, 0.0f);
    EXPECT_EQ(f.out[0].size, 1.0f);
    EXPECT_EQ(f.out[0].spare[0], 0.0f);
    EXPECT_EQ(f.out[0].spare[1], 0.0f);
}

TEST(TerrainSelection, ANodeExactlyAtTheDistanceRatioIsSubdivided)
{
    SelectionFixture f(2049);
    // The root's centre lies at x = z = 2049 * 0.5 * 25 - 25600 = 12.5; the eye
    // 100000 away along x, so d / s = 100000 / (2049 / 16).
    f.t.m_EyePosition = D3DXVECTOR3(12.5f - 100000.0f, 0.0f, 12.5f);
    const float ratio = 100000.0f / (2049.0f / 16.0f);
    f.t.m_fLODDistance = std::nextafter(ratio, 0.0f);
    EXPECT_EQ(f.Select(), 1);
    f.t.m_fLODDistance = ratio;
    EXPECT_GT(f.Select(), 1);
}

TEST(TerrainSelection, OnlyTheFirst1024BlocksInTraversalOrderAreKept)
{
    SelectionFixture f(2049);
    f.t.m_fLODDistance = 1.0e9f;   // every node subdivides down to the leaves: 16384 of them
    ASSERT_EQ(f.Select(), kMaxTerrainInstances);
    const float leaf = 1.0f / 128.0f;
    const float kFirst[4][2] = { { 0, 0 }, { leaf, 0 }, { 0, leaf }, { leaf, leaf } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(f.out[i].u, kFirst[i][0]) << i;
        EXPECT_FLOAT_EQ(f.out[i].v, kFirst[i][1]) << i;
        EXPECT_FLOAT_EQ(f.out[i].size, leaf) << i;
    }
    EXPECT_EQ(f.out[kMaxTerrainInstances].size, -1.0f);   // nothing past the buffer's room
}

TEST(TerrainSelection, IndoorsNothingIsSelected)
{
    SelectionFixture f(2049);
    g_Sky.m_IsIndoorLevel = true;
    EXPECT_EQ(f.Select(), 0);
    EXPECT_EQ(f.out[0].size, -1.0f);
}

TEST(TerrainSelection, TheFirstSetCullsAndCountsWhatLiesOutsideTheFrustum)
{
    SelectionFixture f(2049);
    f.t.m_bFrustumCulling = 1;
    for (D3DXPLANE& plane : f.t.m_TerrainFrustum)
        plane = D3DXPLANE{ 1.0f, 0.0f, 0.0f, -5.0f };   // everything with u below 5 is behind it
    EXPECT_EQ(f.Select(0), 0);
    EXPECT_EQ(f.t.m_CulledBlocks, 1);   // the root, and nothing below it is visited
    f.t.m_CulledBlocks = 0;
    EXPECT_EQ(f.Select(2), 0);
    EXPECT_EQ(f.t.m_CulledBlocks, 0);   // only the first set counts
}

TEST(TerrainFrustum, ThePlanesOfAProjectionBoundWhatItSees)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 2.0f, 1.0f, 1.0f, 100.0f);
    D3DXPLANE planes[kTerrainFrustumPlanes];
    ExtractFrustumPlanes(projection, planes);
    const float s = sqrtf(0.5f);
    const D3DXPLANE kExpected[kTerrainFrustumPlanes] = {
        { s, 0, s, 0 }, { -s, 0, s, 0 }, { 0, -s, s, 0 }, { 0, s, s, 0 }, { 0, 0, 1, -1 }, { 0, 0, -1, 100 },
    };
    for (int i = 0; i < kTerrainFrustumPlanes; ++i)
    {
        EXPECT_NEAR(planes[i].a, kExpected[i].a, 1e-4f) << i;
        EXPECT_NEAR(planes[i].b, kExpected[i].b, 1e-4f) << i;
        EXPECT_NEAR(planes[i].c, kExpected[i].c, 1e-4f) << i;
        EXPECT_NEAR(planes[i].d, kExpected[i].d, 1e-3f) << i;
    }
    struct Box { float min[3], max[3]; bool outside; };
    const Box boxes[] = {
        { { -1, -1, 10 }, { 1, 1, 12 }, false },         // straight ahead
        { { -1, -1, -12 }, { 1, 1, -10 }, true },        // behind the eye
        { { -1, -1, 150 }, { 1, 1, 160 }, true },        // past the far plane
        { { -30, -1, 10 }, { -5, 1, 12 }, false },       // across the left plane
        { { -30, -1, 10 }, { -20, 1, 12 }, true },       // left of it
        { { -1, -1, 0.2f }, { 1, 1, 0.5f }, true },      // before the near plane
    };
    for (const Box& b : boxes)
        EXPECT_EQ(IsBoxOutsideFrustum(planes, b.min[0], b.min[1], b.min[2], b.max[0], b.max[1], b.max[2]), b.outside)
            << b.min[0] << " " << b.min[2];
}
