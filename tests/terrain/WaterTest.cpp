// The water's vertex buffer and triangle list on the recording backend: the
// ocean's blocks at the water height, buildings' "*water" groups placed in
// the world, the depth scale and surface height, a full buffer, and the one
// under-water test; the cube map's face views.
#include "terrain/Water.h"

#include "terrain/TerrainFrame.h"
#include "terrain/TerrainTables.h"

#include "engine/GameEngine.h"
#include "engine/RenderGroup.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXEffect.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    const int   kGroupIndex = 9;

    WaterWorldSettings s_World;
    std::vector<ModelWaterGroup> s_Groups;

    class WaterTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            m_SavedServices = g_WaterServices;
            g_WaterServices = { [] { return s_World; },
                                [](std::vector<ModelWaterGroup>* groups) { *groups = s_Groups; } };
            s_World = WaterWorldSettings{};
            s_Groups.clear();
            m_SavedElevation = TerrainMaxElevation;
            TerrainMaxElevation = 65.44f;
            m_SavedHeights.assign(g_TerrainHeights, g_TerrainHeights + kTerrainSampleCount);
            std::fill(g_TerrainHeights, g_TerrainHeights + kTerrainSampleCount, 65535.0f);   // high land
            m_SavedNamed = g_Engine.m_NamedRenderGroups[kGroupWater];
            MakeBuffer(50000);
        }

        void TearDown() override
        {
            RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
            if (group.m_pVertexBuffers[0] != nullptr)
                group.m_pVertexBuffers[0]->Release();
            group = RenderGroup{};
            g_Engine.m_NamedRenderGroups[kGroupWater] = m_SavedNamed;
            std::copy(m_SavedHeights.begin(), m_SavedHeights.end(), g_TerrainHeights);
            TerrainMaxElevation = m_SavedElevation;
            g_WaterServices = m_SavedServices;
            WaterPhysicsTriangles.clear();
            LoggedRootTest::TearDown();
        }

        void MakeBuffer(int capacity)
        {
            RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
            if (group.m_pVertexBuffers[0] != nullptr)
                group.m_pVertexBuffers[0]->Release();
            group = RenderGroup{};
            ASSERT_EQ(m_Device.Device()->CreateVertexBuffer(capacity * kRenderGroupVertexStride, D3DUSAGE_DYNAMIC,
                                                            kRenderGroupFVF, D3DPOOL_DEFAULT,
                                                            &group.m_pVertexBuffers[0], nullptr),
                      S_OK);
            group.m_MaxVertices = capacity;
            g_Engine.m_NamedRenderGroups[kGroupWater] = kGroupIndex;
        }

        // Sets one height sample (x, z) to a world height.
        void SetGround(int x, int z, float worldHeight)
        {
            g_TerrainHeights[x * kTerrainSamples + z] = (worldHeight - 1000.0f) / 25.0f / 65.44f * 65535.0f;
        }

        int32_t VertexCount() const { return g_Engine.m_RenderGroups[kGroupIndex].m_NumVertices; }

        std::vector<WaterVertex> Vertices()
        {
            IDirect3DVertexBuffer9* buffer = g_Engine.m_RenderGroups[kGroupIndex].m_pVertexBuffers[0];
            WaterVertex* data = nullptr;
            EXPECT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&data), D3DLOCK_READONLY), S_OK);
            std::vector<WaterVertex> copy(data, data + VertexCount());
            buffer->Unlock();
            return copy;
        }

        // A building at (x, 1600, z), unturned, with one triangle of its
        // "*water" group.
        static ModelWaterGroup Pool(int32_t slot, float x, float z)
        {
            ModelWaterGroup group;
            group.slot = slot;
            group.group = 2;
            D3DXMatrixIdentity(&group.orientation);
            group.position = D3DXVECTOR3(x, 1600.0f, z);
            group.corners = { D3DXVECTOR3(0.0f, 10.0f, 0.0f), D3DXVECTOR3(100.0f, 10.0f, 0.0f),
                              D3DXVECTOR3(0.0f, 10.0f, 100.0f) };
            return group;
        }

        CGraphicsTestDevice m_Device;
        WaterServices       m_SavedServices = {};
        float               m_SavedElevation = 0.0f;
        std::vector<float>  m_SavedHeights;
        int32_t             m_SavedNamed = 0;
    };
}

TEST_F(WaterTest, WithoutAWaterPlaneOnlyTheModelsWaterIsMade)
{
    SetGround(0, 0, 1000.0f);   // ground under the water, but no plane
    s_Groups = { Pool(12, 1000.0f, 2000.0f) };
    GenerateWaterVertexBuffer();
    ASSERT_EQ(VertexCount(), 3);
    ASSERT_EQ(WaterPhysicsTriangles.size(), 3u);   // no world quad
    const std::vector<WaterVertex> v = Vertices();
    // Corners 0, 2, 1, scaled by 0.225 and placed one cell back.
    EXPECT_FLOAT_EQ(v[0].position.x, 1000.0f - kTerrainCellSize);
    EXPECT_FLOAT_EQ(v[0].position.y, 1602.25f);
    EXPECT_FLOAT_EQ(v[1].position.z, 2000.0f + 22.5f - kTerrainCellSize);
    EXPECT_FLOAT_EQ(v[2].position.x, 1000.0f + 22.5f - kTerrainCellSize);
    EXPECT_FLOAT_EQ(v[0].texture[0].x, 0.021f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // The physics list holds the same triangle back on the cells.
    EXPECT_FLOAT_EQ(WaterPhysicsTriangles[0].x, 1000.0f);
    EXPECT_FLOAT_EQ(WaterPhysicsTriangles[2].x, 1022.5f);
    EXPECT_FLOAT_EQ(WaterDepthScale, 0.001f);
    EXPECT_FLOAT_EQ(WaterSurfaceHeight, 1602.25f);
    EXPECT_NE(Log().find("Found 1 water triangles in (entity 12) (group 2)!"), std::string::npos);
    EXPECT_NE(Log().find("FINISHED generating water vertex buffer, 3 vertices, 1 triangles"), std::string::npos);
}

TEST_F(WaterTest, ABlockWhoseLowestGroundIsAtTheWaterHeightGetsItsQuad)
{
    // Sample 0 is the lowest ground, exactly 1000; sample 1 lies just above.
    s_World.hasWaterPlane = true;
    s_World.waterHeight = 1000;
    g_TerrainHeights[31 * kTerrainSamples + 31] = 0.0f;                   // block (0, 0)
    g_TerrainHeights[(32 * 5) * kTerrainSamples + 32 * 7] = 1.0f;        // block (5, 7)
    GenerateWaterVertexBuffer();
    ASSERT_EQ(VertexCount(), 6);
    const std::vector<WaterVertex> v = Vertices();
    EXPECT_FLOAT_EQ(v[0].position.x, -25612.5f - 12.5061035f);
    EXPECT_FLOAT_EQ(v[2].position.z, -25612.5f - 12.5061035f + 800.390625f);
    EXPECT_FLOAT_EQ(v[0].position.y, 1000.0f);
    EXPECT_FLOAT_EQ(v[0].texture[0].y, 0.01625f);
    EXPECT_FLOAT_EQ(v[4].normal.y, 1.0f);
    ASSERT_EQ(WaterPhysicsTriangles.size(), 6u);   // the world quad
    EXPECT_FLOAT_EQ(WaterPhysicsTriangles[0].x, -25600.0f);
    EXPECT_FLOAT_EQ(WaterPhysicsTriangles[2].z, 25600.0f);
    EXPECT_FLOAT_EQ(WaterPhysicsTriangles[2].y, 1000.0f);
    EXPECT_FLOAT_EQ(WaterSurfaceHeight, 1000.0f);
}

TEST_F(WaterTest, TheDepthScaleAndSurfaceHeightFollowWhatWasMade)
{
    struct Case { bool plane; bool arena; bool pool; float depthScale; float surface; };
    const Case cases[] = {
        { false, false, false, 0.15f, 1050.0f },   // nothing made: the water height
        { true, false, false, 0.001f, 1050.0f },
        { true, true, false, 0.15f, 1050.0f },     // the arena keeps its scale
        { true, false, true, 0.001f, (6 * 1050.0f + 3 * 1602.25f) / 9.0f },   // the mean of all vertices
    };
    SetGround(100, 100, 1010.0f);
    for (const Case& c : cases)
    {
        s_World.hasWaterPlane = c.plane;
        s_World.arenaLevel = c.arena;
        s_Groups.clear();
        if (c.pool)
            s_Groups = { Pool(3, 0.0f, 0.0f) };
        GenerateWaterVertexBuffer();
        EXPECT_FLOAT_EQ(WaterDepthScale, c.depthScale) << c.plane << c.arena << c.pool;
        EXPECT_NEAR(WaterSurfaceHeight, c.surface, 1e-3f) << c.plane << c.arena << c.pool;
    }
}

TEST_F(WaterTest, AFullBufferSkipsFurtherOceanBlocksAndModelTriangles)
{
    MakeBuffer(14);   // room for two quads (the test is count + 6 < capacity), then two model corners
    s_World.hasWaterPlane = true;
    for (int block = 0; block < 4; ++block)
        SetGround(block * 32, 0, 1000.0f);
    s_Groups = { Pool(1, 0.0f, 0.0f) };
    GenerateWaterVertexBuffer();
    EXPECT_EQ(VertexCount(), 12);                   // two quads; the triangle would pass the capacity
    EXPECT_EQ(WaterPhysicsTriangles.size(), 9u);    // the world quad and the pool still count for physics
    MakeBuffer(15);
    GenerateWaterVertexBuffer();
    EXPECT_EQ(VertexCount(), 15);                   // the triangle fits exactly
}

TEST_F(WaterTest, WithoutTheBufferNothingChanges)
{
    WaterPhysicsTriangles = { D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(1.0f, 2.0f, 3.0f),
                              D3DXVECTOR3(1.0f, 2.0f, 3.0f) };
    RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
    group.m_pVertexBuffers[0]->Release();
    group.m_pVertexBuffers[0] = nullptr;
    GenerateWaterVertexBuffer();
    EXPECT_EQ(WaterPhysicsTriangles.size(), 3u);
    EXPECT_NE(Log().find("ERROR! Unable to generate water vertex buffer! VB == NULL!"), std::string::npos);
}

TEST_F(WaterTest, APointIsUnderWaterOnlyStrictlyBelowAllThreeCorners)
{
    WaterPhysicsTriangles = { D3DXVECTOR3(0.0f, 1050.0f, 0.0f), D3DXVECTOR3(100.0f, 1050.0f, 0.0f),
                              D3DXVECTOR3(0.0f, 1056.0f, 100.0f) };
    struct Case { float x, y, z; bool under; };
    const Case cases[] = {
        { 10.0f, 1049.0f, 10.0f, true },
        { 10.0f, 1050.0f, 10.0f, false },    // at a corner's height: not under
        { 90.0f, 1000.0f, 90.0f, false },    // outside the outline
        { 10.0f, 1060.0f, 10.0f, false },
    };
    for (const Case& c : cases)
    {
        float height = -1.0f;
        EXPECT_EQ(IsPointUnderWater(c.x, c.y, c.z, &height), c.under) << c.x << " " << c.y << " " << c.z;
        EXPECT_FLOAT_EQ(height, c.under ? 1052.0f : -1.0f);   // the mean of the corners, or untouched
    }
}

TEST(WaterCubeMap, EachFaceLooksAlongItsAxis)
{
    const D3DXVECTOR3 directions[6] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    for (int face = 0; face < 6; ++face)
    {
        const D3DXMATRIX view = SetCubeMapFaceView(face, 10.0f, 20.0f, 30.0f);
        const D3DXVECTOR3 ahead = D3DXVECTOR3(10.0f, 20.0f, 30.0f) + directions[face] * 5.0f;
        D3DXVECTOR3 seen;
        D3DXVec3TransformCoord(&seen, &ahead, &view);
        EXPECT_NEAR(seen.x, 0.0f, 1e-4f) << face;
        EXPECT_NEAR(seen.y, 0.0f, 1e-4f) << face;
        EXPECT_NEAR(seen.z, 5.0f, 1e-4f) << face;   // straight ahead of the eye
    }
    // The top face's up is -z: a point further along -z is above its centre.
    const D3DXMATRIX top = SetCubeMapFaceView(2, 0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 point(0.0f, 5.0f, -1.0f);
    D3DXVECTOR3 seen;
    D3DXVec3TransformCoord(&seen, &point, &top);
    EXPECT_GT(seen.y, 0.0f);
    EXPECT_FLOAT_EQ(GetWaterShaderHeight(), 1523.5f);
}

// The draw: the water technique for the eye's side of the surface, the
// group's buffer as one triangle list, and nothing for fewer than three
// vertices.
TEST_F(WaterTest, TheWaterIsDrawnAsOneTriangleListOnlyWithATriangleToDraw)
{
    WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "EntityPasses.fxh", "robots.shader" });
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\robots.shader", nullptr, nullptr, 0, nullptr,
                                       &effect, nullptr),
              S_OK)
        << Log();
    ID3DXEffect* savedEffect = pRobotsEffect;
    pRobotsEffect = effect;
    g_Engine.m_D3D.m_pDevice = m_Device.Device();
    CGraphicsJournal& journal = *m_Device.Journal();

    struct Case { int32_t vertices; bool underwater; int draws; const char* technique; };
    const Case cases[] = {
        { 0, false, 0, nullptr },
        { 2, false, 0, nullptr },
        { 6, false, 1, "EffectSetTechnique:RenderWaterHigh" },
        { 9, true, 1, "EffectSetTechnique:RenderWaterHighUnderwater" },
    };
    for (const Case& c : cases)
    {
        journal.Clear();
        g_Engine.m_RenderGroups[kGroupIndex].m_NumVertices = c.vertices;
        g_TerrainFrameInputs.cameraUnderwater = c.underwater;
        g_Engine.RenderWater(nullptr);
        EXPECT_EQ(journal.Count("DrawPrimitive"), c.draws) << c.vertices;
        if (c.technique == nullptr)
            continue;
        EXPECT_EQ(journal.Count(c.technique), 1) << c.vertices;
        EXPECT_EQ(journal.Count("DrawPrimitive", { D3DPT_TRIANGLELIST, 0, c.vertices / 3 }), 1) << c.vertices;
        EXPECT_LT(journal.Find("SetFVF", { kRenderGroupFVF }), journal.Find("DrawPrimitive"));
        EXPECT_GT(journal.FindLast("SetFVF"), journal.Find("DrawPrimitive"));   // the previous format back
    }
    g_TerrainFrameInputs = TerrainFrameInputs();
    g_Engine.m_D3D.m_pDevice = nullptr;
    pRobotsEffect = savedEffect;
    effect->Release();
}

// The water's plane in the early depth pass: one quad of two triangles over
// the whole world at the given height, from memory, with the post-process
// technique; a technique the effect lacks is returned as the failure and
// nothing is drawn.
TEST_F(WaterTest, ThePostProcessQuadIsTwoTrianglesOverTheWorldAtTheHeight)
{
    WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "EntityPasses.fxh", "robots.shader" });
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\robots.shader", nullptr, nullptr, 0, nullptr,
                                       &effect, nullptr),
              S_OK)
        << Log();
    ID3DXEffect* savedEffect = pRobotsEffect;
    pRobotsEffect = effect;
    g_Engine.m_D3D.m_pDevice = m_Device.Device();
    CGraphicsJournal& journal = *m_Device.Journal();
    journal.Clear();
    m_Device.Device()->BeginScene();
    EXPECT_EQ(RenderWaterPostProcessQuad(GetWaterShaderHeight()), S_OK);
    m_Device.Device()->EndScene();
    EXPECT_EQ(journal.Count("EffectSetTechnique:RenderWaterPostProcess"), 1) << journal.Dump();
    EXPECT_EQ(journal.Count("DrawPrimitiveUP", { D3DPT_TRIANGLELIST, 2, 56 }), 1) << journal.Dump();
    EXPECT_EQ(journal.Count("DrawPrimitive"), 0);

    // An effect without the technique: its failure comes back, no draw.
    m_Root.WriteFile("data/shaders/plain.shader",
                     "#include \"Common.fxh\"\nfragment PS_Plain { layout(location = 0) out vec4 o_Color; "
                     "void main() { o_Color = vec4(1.0); } }\ntechnique Plain { pass P0 { PixelShader = PS_Plain; } }\n");
    ID3DXEffect* plain = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\plain.shader", nullptr, nullptr, 0, nullptr,
                                       &plain, nullptr),
              S_OK)
        << Log();
    pRobotsEffect = plain;
    journal.Clear();
    EXPECT_TRUE(FAILED(RenderWaterPostProcessQuad(GetWaterShaderHeight())));
    EXPECT_EQ(journal.Count("DrawPrimitiveUP"), 0);
    g_Engine.m_D3D.m_pDevice = nullptr;
    pRobotsEffect = savedEffect;
    plain->Release();
    effect->Release();
}
