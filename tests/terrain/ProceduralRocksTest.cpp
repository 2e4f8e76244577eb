// The procedural rock: the gene pool and rule table, the evolution (a full
// depth-3 tree, a pruned branch), the renderer with no mesh, the shrink-wrap
// of a sphere over a set of cubes, and the debug boxes made once per
// generation.
#include "terrain/ProceduralRocks.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "terrain/Terrain.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Record which debug box slots were spawned and removed. s_NextSlot hands out increasing
    // slots, and SetUp resets all three.
    std::vector<int> s_Spawned;
    std::vector<int> s_Removed;
    int              s_NextSlot = 0;

    class ProceduralRocks : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // Empty services mean generation spawns no debug boxes unless a test installs its own
            // callbacks.
            m_SavedServices = g_RockWorldServices;
            g_RockWorldServices = {};
            g_RockSettings = RockSettings();
            s_Spawned.clear();
            s_Removed.clear();
            s_NextSlot = 0;
        }

        void TearDown() override
        {
            ReleaseProceduralRocks();
            gv_debug_procedural_rock_system = 0.0f;
            g_RockWorldServices = m_SavedServices;
            g_Engine.m_D3D.m_pDevice = nullptr;
            LoggedRootTest::TearDown();
        }

        // Points every child of every rule at one rule, so every cube evolves the same way at
        // every depth.
        static void SetAllRules(int child)
        {
            for (auto& rule : g_RockRules)
                for (int32_t& c : rule)
                    c = child;
        }

        RockWorldServices m_SavedServices;
    };

    // A UV sphere of radius r round the origin, as triangle corners.
    std::vector<RockVertex> Sphere(float r, int rings, int segments)
    {
        std::vector<RockVertex> out;
        // At ring 0 and ring `rings` sin(theta) is 0, so corners a and d, or b and c, coincide and
        // the quad's pole triangle has no area.
        auto point = [r](int ring, int segment, int rings, int segments) {
            const float theta = 3.14159265f * ring / rings, phi = 6.2831853f * segment / segments;
            RockVertex v = {};
            v.position[0] = r * sinf(theta) * cosf(phi);
            v.position[1] = r * cosf(theta);
            v.position[2] = r * sinf(theta) * sinf(phi);
            v.texCoord[0] = static_cast<float>(segment) / segments;
            v.texCoord[1] = static_cast<float>(ring) / rings;
            return v;
        };
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j)
            {
                const RockVertex a = point(i, j, rings, segments), b = point(i + 1, j, rings, segments);
                const RockVertex c = point(i + 1, j + 1, rings, segments), d = point(i, j + 1, rings, segments);
                out.insert(out.end(), { a, b, c, a, c, d });
            }
        return out;
    }

    // The distance from p to the surface of the nearest lifted cube.
    float DistanceToCubeSurface(const D3DXVECTOR3& p)
    {
        // Clamping each axis at 0 gives a distance of 0 for any point inside or on a cube. The
        // cube's centre is lifted by half the rock size, as the cubes are when drawn.
        float best = 1.0e9f;
        for (const RockCube& c : g_RockCubes)
        {
            const float half = c.size / 2.0f;
            const D3DXVECTOR3 centre(c.x, c.y + 0.5f * g_RockSettings.rockSize, c.z);
            const float dx = std::max(fabsf(p.x - centre.x) - half, 0.0f);
            const float dy = std::max(fabsf(p.y - centre.y) - half, 0.0f);
            const float dz = std::max(fabsf(p.z - centre.z) - half, 0.0f);
            best = std::min(best, sqrtf(dx * dx + dy * dy + dz * dz));
        }
        return best;
    }
}

// Each of 20 runs checks the fixed gene counts, 200 genes in all (26 + 25 + 25 + 25 + 99). It also
// checks that no finished rule leaves more than kMaxEmptyChildren of its children empty.
TEST_F(ProceduralRocks, TheGenePoolAndEveryFinishedRuleTable)
{
    for (int run = 0; run < 20; ++run)
    {
        PopulateLSystemGenePool();
        int counts[5] = {};
        for (int32_t gene : g_RockGenePool)
        {
            ASSERT_GE(gene, 0);
            ASSERT_LE(gene, 4);
            ++counts[gene];
        }
        EXPECT_EQ(counts[1], 26);
        EXPECT_EQ(counts[2], 25);
        EXPECT_EQ(counts[3], 25);
        EXPECT_EQ(counts[4], 25);
        EXPECT_EQ(counts[0], 99);
        for (const auto& rule : g_RockRules)
            EXPECT_LE(std::count(rule, rule + kRockRuleChildren, 0), kMaxEmptyChildren);
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(memcmp(&g_RockTransform, &identity, sizeof identity), 0);
}

// With rule 2 everywhere, three levels from size 50 give 8^3 = 512 cubes of 50 / 8 = 6.25. Each
// stays within 25 of the starting centre.
TEST_F(ProceduralRocks, AFullDepthThreeTreeGives512CubesOfAnEighthTheSize)
{
    SetAllRules(2);
    g_RockCubes.clear();
    EvolveRockCell(1, 50.0f, -100.0f, kRockCentreHeight, 0.0f, 0, 3);
    ASSERT_EQ(g_RockCubes.size(), 512u);
    for (const RockCube& c : g_RockCubes)
    {
        EXPECT_EQ(c.size, 6.25f);
        EXPECT_LE(fabsf(c.x + 100.0f), 25.0f);   // inside the starting cube
        EXPECT_LE(fabsf(c.y - kRockCentreHeight), 25.0f);
    }
    // A full generation with every rule pointing to rule 3 also gives 512 cubes and logs that
    // count.
    SetAllRules(3);
    GenerateProceduralRock();
    EXPECT_EQ(g_RockCubes.size(), 512u);
    EXPECT_NE(Log().find("Rock Generation Finished (512 renderable cubes)!"), std::string::npos);
}

// Rule 1 drops its child 5, so each level keeps 7 of 8 octants: two levels give 7 x 7 = 49 cubes.
// Starting from rule 0 gives nothing and logs the empty branch.
TEST_F(ProceduralRocks, AnEmptyRulePrunesItsBranch)
{
    SetAllRules(1);
    g_RockRules[1][5] = 0;   // one octant of every rule-1 cube stays empty
    g_RockCubes.clear();
    EvolveRockCell(1, 50.0f, 0.0f, kRockCentreHeight, 0.0f, 0, 2);
    EXPECT_EQ(g_RockCubes.size(), 49u);   // 7 x 7
    g_RockCubes.clear();
    EvolveRockCell(0, 50.0f, 0.0f, kRockCentreHeight, 0.0f, 0, 3);
    EXPECT_TRUE(g_RockCubes.empty());
    EXPECT_NE(Log().find("0 ... EMPTY"), std::string::npos);
}

// Both values of the render flag are tried after the journal is cleared, so any device call made
// with no mesh would show in the journal.
TEST_F(ProceduralRocks, WithNoMeshTheRendererTouchesNoDeviceState)
{
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording)) << device.Error();
    g_Engine.m_D3D.m_pDevice = device.Device();
    InitProceduralRocks(&g_Engine);
    EXPECT_NE(g_RockMesh.declaration, nullptr);
    EXPECT_NE(Log().find("Initializing Procedural Rocks..."), std::string::npos);
    device.Journal()->Clear();
    RenderProceduralRocks(&g_Engine, false);
    RenderProceduralRocks(&g_Engine, true);
    EXPECT_EQ(device.Journal()->Size(), 0u) << device.Journal()->Dump();
}

TEST_F(ProceduralRocks, TheShrinkWrapPutsEveryHitOnACubeFaceWithinTheNoise)
{
    // A 2 x 2 x 2 block of cubes of 12.5 round the rock's lifted centre.
    g_RockCubes.clear();
    // The three low bits of i choose the side on x, y and z. That gives eight cubes of 12.5
    // centred at ±6.25, together one 25-wide block.
    for (int i = 0; i < 8; ++i)
        g_RockCubes.push_back({ 1, -100.0f + ((i & 1) ? 6.25f : -6.25f), kRockCentreHeight + ((i & 2) ? 6.25f : -6.25f),
                                (i & 4) ? 6.25f : -6.25f, 12.5f });
    const std::vector<RockVertex> sphere = Sphere(1.0f, 12, 16);
    ShrinkWrapRockMesh(sphere, D3DXVECTOR3(-100.0f, 25.0f, 0.0f), 40.0f);
    // 12 rings x 16 segments x 6 corners = 1152 vertices. Every vertex is kept, so the triangle
    // count is a third of that.
    ASSERT_EQ(g_RockMesh.vertexCount, static_cast<int32_t>(sphere.size()));
    EXPECT_EQ(g_RockMesh.triangleCount, g_RockMesh.vertexCount / 3);
    // A hit may lie off a cube face by up to 0.45 of the rock size, plus a small tolerance for
    // rounding.
    const float limit = 0.45f * g_RockSettings.rockSize + 0.01f;
    int moved = 0;
    for (const RockVertex& v : g_RockMesh.vertices)
    {
        const D3DXVECTOR3 p(v.position[0], v.position[1], v.position[2]);
        EXPECT_LE(DistanceToCubeSurface(p), limit);
        // Counts vertices more than 0.5 off every face. At least one is needed, otherwise the
        // surface was left flat on the cubes.
        moved += DistanceToCubeSurface(p) > 0.5f;
    }
    for (size_t i = 0; i + 2 < g_RockMesh.vertices.size(); i += 3)
    {
        const RockVertex* t = &g_RockMesh.vertices[i];
        const D3DXVECTOR3 a(t[0].position[0], t[0].position[1], t[0].position[2]);
        const D3DXVECTOR3 b(t[1].position[0], t[1].position[1], t[1].position[2]);
        const D3DXVECTOR3 c(t[2].position[0], t[2].position[1], t[2].position[2]);
        D3DXVECTOR3 cross;
        const D3DXVECTOR3 ab = b - a, ac = c - a;
        D3DXVec3Cross(&cross, &ab, &ac);
        if (D3DXVec3Length(&cross) < 1.0e-4f)
            continue;   // the sphere's poles give degenerate triangles
        const float n = sqrtf(t[0].normal[0] * t[0].normal[0] + t[0].normal[1] * t[0].normal[1] +
                              t[0].normal[2] * t[0].normal[2]);
        EXPECT_NEAR(n, 1.0f, 1.0e-3f);
    }
    EXPECT_GT(moved, 0);   // the noise pushes the surface off the faces
    EXPECT_NE(Log().find("[ Hit% = %100.00 ]"), std::string::npos) << Log();
}

TEST_F(ProceduralRocks, DebugBoxesAreMadeOncePerGeneration)
{
    // The size checked is 0.05 of the 6.25 cube size. Each spawn returns the next slot number.
    g_RockWorldServices.m_pfnSpawnDebugBox = [](int type, const D3DXVECTOR3&, float size) {
        EXPECT_EQ(type, kRockDebugEntityType);
        EXPECT_EQ(size, 0.05f * 6.25f);
        s_Spawned.push_back(s_NextSlot);
        return s_NextSlot++;
    };
    g_RockWorldServices.m_pfnRemoveDebugBox = [](int slot) { s_Removed.push_back(slot); };
    // With rule 4 everywhere, a generation gives 512 cubes, as the spawn counts below show.
    SetAllRules(4);
    GenerateProceduralRock();
    EXPECT_TRUE(s_Spawned.empty());          // not asked for
    gv_debug_procedural_rock_system = 1.0f;
    // Only the first call makes boxes. Neither the true flag nor the repeated false call makes a
    // second set, so the count stays at 512.
    CreateRockDebugEntities(false);
    CreateRockDebugEntities(true);
    CreateRockDebugEntities(false);
    EXPECT_EQ(s_Spawned.size(), 512u);
    EXPECT_TRUE(s_Removed.empty());
    GenerateProceduralRock();                // the next generation replaces the boxes
    EXPECT_EQ(s_Spawned.size(), 1024u);
    EXPECT_EQ(s_Removed.size(), 512u);
    EXPECT_EQ(GetRockDebugEntityCount(), 512);
}

TEST_F(ProceduralRocks, RaycastFindsTheNearestLiftedCube)
{
    // Three cubes of size 10. The third is lowered by 30, so at the lifted height its top is 25
    // below the ray.
    g_RockCubes = { { 1, 0.0f, kRockCentreHeight, 0.0f, 10.0f }, { 1, 0.0f, kRockCentreHeight, 30.0f, 10.0f },
                    { 1, 0.0f, kRockCentreHeight - 30.0f, 60.0f, 10.0f } };   // the last sinks below the ground
    const float lifted = kRockCentreHeight + 25.0f;
    D3DXVECTOR3 hit(0, 0, 0);
    ASSERT_TRUE(RaycastRockCubes(D3DXVECTOR3(0, lifted, 100.0f), D3DXVECTOR3(0, lifted, -100.0f), &hit));
    // Coming from z = 100, the ray first meets the near face of the cube at z = 30, which is at 30
    // + 5 = 35. The cube at z = 0 lies behind it.
    EXPECT_NEAR(hit.z, 35.0f, 1.0e-3f);
    // A ray that ends at z = 80 stops before any cube, and a vertical ray at x = 50 passes beside
    // them all.
    EXPECT_FALSE(RaycastRockCubes(D3DXVECTOR3(0, lifted, 100.0f), D3DXVECTOR3(0, lifted, 80.0f), &hit));
    EXPECT_FALSE(RaycastRockCubes(D3DXVECTOR3(50, lifted, 0.0f), D3DXVECTOR3(50, lifted + 10.0f, 0.0f), &hit));
}
