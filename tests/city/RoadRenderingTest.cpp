// The road, ground and fence-wall passes on the recording backend with the
// game's terrain effect: a buffer of fewer than three vertices is not drawn,
// every pass picks its technique by the weather (while snowing the extras
// take their ground-water technique and the rest follow the puddles), the
// rain drops hold still while paused, and only the park fence (type 1) is
// clipped and left out of the global shadow map; the environment cube draws
// the fence walls with its roads; a pass draws with its street surface map
// when the data tree has one, else with its model's map.
#include "city/RoadRendering.h"

#include "city/RoadMeshes.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "terrain/LandscapeRenderInputs.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Sets up a recording device with the shipped terrain effect installed as the terrain's
    // effect, the device as the engine's and as g_pD3DDevice, and the road vertex declaration.
    // TearDown releases every road mesh buffer, the street surface maps, the declaration and the
    // effect, and restores the saved effect and engine device.
    class RoadRenderingTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader" });
            // The effect is built from the shader files copied into the temporary root, so its
            // techniques and parameters are the ones the road passes look up.
            ASSERT_EQ(D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\GPUTerrain.shader", nullptr, nullptr,
                                               0, nullptr, &m_Effect, nullptr),
                      S_OK)
                << Log();
            m_SavedEffect = g_Terrain.m_pEffect;
            g_Terrain.m_pEffect = m_Effect;
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            ASSERT_EQ(m_Device.Device()->CreateVertexDeclaration(kRoadVertexElements, &g_pRoadVertexDeclaration), S_OK);
            // TearDown sets g_pD3DDevice back to nullptr rather than to a saved value.
            g_pD3DDevice = m_Device.Device();
            // Weather inputs start at their defaults in each test, so no rain or snow carries over
            // from an earlier test.
            g_LandscapeRenderInputs = LandscapeRenderInputs{};
        }

        void TearDown() override
        {
            // Every slot is released and reset, not only the ones a test filled, since Fill leaves
            // its buffers in the global table.
            for (RoadMeshBuffer& b : g_RoadMeshBuffers)
            {
                if (b.buffer)
                    b.buffer->Release();
                b = RoadMeshBuffer{};
            }
            g_RoadDrawCalls.clear();
            // Street surface maps that a pass loaded are released, so later tests start with none
            // loaded.
            ReleaseStreetSurfaceMaps();
            g_pD3DDevice = nullptr;
            g_pRoadVertexDeclaration->Release();
            g_pRoadVertexDeclaration = nullptr;
            g_Terrain.m_pEffect = m_SavedEffect;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            m_Effect->Release();
            g_LandscapeRenderInputs = LandscapeRenderInputs{};
            LoggedRootTest::TearDown();
        }

        // Creates a 64-vertex buffer only on the first call for a slot and afterwards only sets
        // count; the vertices are never written, and no test asks for more than 64.
        void Fill(int buffer, int count)
        {
            RoadMeshBuffer& b = g_RoadMeshBuffers[buffer];
            if (b.buffer == nullptr)
                ASSERT_EQ(m_Device.Device()->CreateVertexBuffer(64 * sizeof(RoadVertex), D3DUSAGE_WRITEONLY, 0,
                                                                D3DPOOL_DEFAULT, &b.buffer, nullptr),
                          S_OK);
            b.count = count;
        }

        CGraphicsTestDevice m_Device;
        ID3DXEffect*        m_Effect = nullptr;
        ID3DXEffect*        m_SavedEffect = nullptr;
        IDirect3DDevice9*   m_SavedDevice = nullptr;
    };

    // The journal names a technique change "EffectSetTechnique:" followed by the technique's name.
    std::string Technique(const char* name)
    {
        return std::string("EffectSetTechnique:") + name;
    }
}

TEST_F(RoadRenderingTest, ABufferOfFewerThanThreeVerticesIsNotDrawn)
{
    CGraphicsJournal& journal = *m_Device.Journal();
    struct Case { int vertices; int draws; };
    // Counts 0 to 2 draw nothing; 3 and 12 each draw one triangle list from vertex 0 with count /
    // 3 triangles.
    for (const Case& c : { Case{ 0, 0 }, Case{ 1, 0 }, Case{ 2, 0 }, Case{ 3, 1 }, Case{ 12, 1 } })
    {
        journal.Clear();
        Fill(ROAD_MESH_PLAZA, c.vertices);
        RenderPlazas(&g_Engine, 0);
        EXPECT_EQ(journal.Count("DrawPrimitive"), c.draws) << c.vertices;
        if (c.draws)
            EXPECT_EQ(journal.Count("DrawPrimitive", { D3DPT_TRIANGLELIST, 0, c.vertices / 3 }), 1) << c.vertices;
    }
}

TEST_F(RoadRenderingTest, TheRoadIsDrawnARoadAtATimeSkippingEmptyRoads)
{
    Fill(ROAD_MESH_3D_ROAD, 30);
    // The first two fields of each entry become DrawPrimitive's start vertex and triangle count;
    // the middle entry has 0 triangles and is skipped, so two draws remain.
    g_RoadDrawCalls = { { 0, 4, 1 }, { 12, 0, 1 }, { 12, 6, 1 } };
    CGraphicsJournal& journal = *m_Device.Journal();
    journal.Clear();
    RenderRoads(&g_Engine, 0);
    EXPECT_EQ(journal.Count("DrawPrimitive"), 2);
    EXPECT_EQ(journal.Count("DrawPrimitive", { D3DPT_TRIANGLELIST, 0, 4 }), 1);
    EXPECT_EQ(journal.Count("DrawPrimitive", { D3DPT_TRIANGLELIST, 12, 6 }), 1);
    // The technique is set once for the whole pass, not once per draw.
    EXPECT_EQ(journal.Count(Technique("GPUTerrainRoad").c_str()), 1);
}

TEST_F(RoadRenderingTest, SnowTurnsTheExtrasToGroundWaterWhileTheRestFollowThePuddles)
{
    struct Case { float rain, snow, puddles; int pass; bool cubeMap; const char* technique; };
    // While it snows only the extras take ground water (clipped), and the others keep their plain
    // or clipped form. With puddles the roads and grass take ground water and the extras stay
    // clipped. The cube-map form adds CubeMap and drops ground water.
    const Case kCases[] = {
        { 0.0f, 0.8f, 0.0f, ROAD_PASS_EXTRAS, false, "GPUTerrainRoadClipGroundWater" },
        { 0.0f, 0.8f, 0.0f, ROAD_PASS_ROADS, false, "GPUTerrainRoad" },
        { 0.0f, 0.8f, 0.0f, ROAD_PASS_ALLEYS, false, "GPUTerrainRoadClip" },
        { 0.6f, 0.0f, 0.5f, ROAD_PASS_ROADS, false, "GPUTerrainRoadGroundWater" },
        { 0.6f, 0.0f, 0.5f, ROAD_PASS_GRASS, false, "GPUTerrainRoadGroundWater" },
        { 0.6f, 0.0f, 0.5f, ROAD_PASS_EXTRAS, false, "GPUTerrainRoadClip" },
        { 0.6f, 0.0f, 0.5f, ROAD_PASS_CORNERS, true, "GPUTerrainRoadClipCubeMap" },
        { 0.6f, 0.0f, 0.5f, ROAD_PASS_INTERSECTIONS, true, "GPUTerrainRoadCubeMap" },
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(ChooseRoadTechnique(kRoadPasses[c.pass], c.cubeMap, c.puddles, c.snow), c.technique)
            << c.pass << " " << c.technique;

    // While it snows the distortion is 0 and the snow flag is set.
    g_LandscapeRenderInputs.rainAmount = 0.2f;
    g_LandscapeRenderInputs.snowAmount = 0.7f;
    // With snow above zero the snow flag is 1 and the distortion 0, even though the rain amount is
    // 0.2.
    SetRoadShaderParameters(&g_Engine);
    float snowFlag = -1.0f, distortion = -1.0f;
    ASSERT_EQ(m_Effect->GetFloat("gRainDoSnowParticle", &snowFlag), S_OK);
    ASSERT_EQ(m_Effect->GetFloat("gRainDropDistortionScale", &distortion), S_OK);
    EXPECT_EQ(snowFlag, 1.0f);
    EXPECT_EQ(distortion, 0.0f);
    g_LandscapeRenderInputs.snowAmount = 0.0f;
    SetRoadShaderParameters(&g_Engine);
    ASSERT_EQ(m_Effect->GetFloat("gRainDoSnowParticle", &snowFlag), S_OK);
    ASSERT_EQ(m_Effect->GetFloat("gRainDropDistortionScale", &distortion), S_OK);
    EXPECT_EQ(snowFlag, 0.0f);
    // Without snow the distortion is 0.025 times the rain amount: 0.025 × 0.2 = 0.005.
    EXPECT_FLOAT_EQ(distortion, 0.025f * 0.2f);
}

// A plain test: AdvanceRainDrops works on its own state with no device or effect.
TEST(RoadRendering, RainDropsHoldStillWhilePausedAndMoveOnItsTimers)
{
    RainDropState s;
    s.blend[0] = 1.0f;
    // Paused at time 1000, nothing changes, not even the last offset time.
    AdvanceRainDrops(&s, 1000.0, true);
    EXPECT_EQ(s.blend[0], 1.0f);
    EXPECT_EQ(s.blend[1], 0.0f);
    EXPECT_EQ(s.lastOffsetTime, 0.0);
    // Unpaused, 0.2 of the weight moves from the first blend to the second, the offset is drawn
    // anew in [0, 10) and the time is recorded.
    AdvanceRainDrops(&s, 1000.0, false);
    EXPECT_FLOAT_EQ(s.blend[0], 0.8f);
    EXPECT_FLOAT_EQ(s.blend[1], 0.2f);
    EXPECT_EQ(s.lastOffsetTime, 1000.0);
    EXPECT_GE(s.offset[0], 0.0f);
    EXPECT_LT(s.offset[0], 10.0f);
    const float offset = s.offset[0];
    AdvanceRainDrops(&s, 1029.0, false);   // neither timer is due
    EXPECT_FLOAT_EQ(s.blend[1], 0.2f);
    EXPECT_EQ(s.offset[0], offset);
    // The blend is due 30 after the step at 1000 and adds a fifth of the remaining 0.8, so
    // blend[1] goes from 0.2 to 0.36; the offset's timer is still not due.
    AdvanceRainDrops(&s, 1030.0, false);   // the blend's is
    EXPECT_FLOAT_EQ(s.blend[1], 0.36f);
    EXPECT_EQ(s.lastOffsetTime, 1000.0);
}

TEST_F(RoadRenderingTest, OnlyTheParkFenceIsClippedAndItStaysOutOfTheGlobalShadow)
{
    // Fields are fence type, shadow pass, post-process and the local flag. The park fence (type 1)
    // in the global shadow pass (local 0) gets no technique, while with local 1 every type takes
    // the local shadow technique.
    struct Case { int type; bool shadow, post; int local; const char* technique; };
    const Case kCases[] = {
        { 0, false, false, -1, "GPUTerrainFenceWall" },        { 1, false, false, -1, "GPUTerrainFenceWallClip" },
        { 2, false, true, -1, "GPUTerrainFenceWallPostProcess" }, { 1, false, true, -1, "GPUTerrainFenceWallPostProcessClip" },
        { 3, true, false, 0, "GPUTerrainFenceWallShadowGlobal" }, { 1, true, false, 0, nullptr },
        { 1, true, false, 1, "GPUTerrainFenceWallShadowLocal" }, { 0, true, false, 1, "GPUTerrainFenceWallShadowLocal" },
    };
    for (const Case& c : kCases)
    {
        const char* got = ChooseFenceWallTechnique(c.type, c.shadow, c.post, c.local);
        if (c.technique == nullptr)
            EXPECT_EQ(got, nullptr) << c.type;
        else
            EXPECT_STREQ(got, c.technique) << c.type;
    }
    for (int type = 0; type < kFenceTypes; ++type)
        Fill(ROAD_MESH_FENCE_0 + type, 6);
    CGraphicsJournal& journal = *m_Device.Journal();
    journal.Clear();
    // In the global shadow pass every type but the park fence draws, each with the global shadow
    // technique.
    RenderFenceWalls(&g_Engine, 1, 0, 0, 0);
    EXPECT_EQ(journal.Count("DrawPrimitive"), 3);
    EXPECT_EQ(journal.Count(Technique("GPUTerrainFenceWallShadowGlobal").c_str()), 3);
    journal.Clear();
    // In the normal pass every filled type draws, and only the park fence takes the clipped
    // technique.
    RenderFenceWalls(&g_Engine, 0, 0, -1, 0);
    EXPECT_EQ(journal.Count("DrawPrimitive"), 4);
    EXPECT_EQ(journal.Count(Technique("GPUTerrainFenceWallClip").c_str()), 1);
}

// The environment cube draws the fence walls with the roads, in the
// low-detail form of the world pass's techniques (only the park fence
// clipped), after the road layers.
TEST_F(RoadRenderingTest, TheEnvironmentCubeDrawsTheFenceWallsAfterTheRoads)
{
    // The test reaches the road code only through the water environment map's cube-road hook, so
    // the hook must be set.
    ASSERT_NE(g_WaterEnvMapServices.m_pfnDrawCubeRoads, nullptr);
    Fill(ROAD_MESH_PLAZA, 6);
    for (int type = 0; type < kFenceTypes; ++type)
        Fill(ROAD_MESH_FENCE_0 + type, 6);
    CGraphicsJournal& journal = *m_Device.Journal();
    journal.Clear();
    // Of the road layers only the plaza is filled, so it gives the one draw besides the fences.
    g_WaterEnvMapServices.m_pfnDrawCubeRoads();
    EXPECT_EQ(journal.Count(Technique("GPUTerrainFenceWall").c_str()), kFenceTypes - 1);
    EXPECT_EQ(journal.Count(Technique("GPUTerrainFenceWallClip").c_str()), 1);
    EXPECT_EQ(journal.Count("DrawPrimitive"), 1 + kFenceTypes) << "the plaza and every fence type";
}

TEST_F(RoadRenderingTest, APassDrawsWithItsSurfaceMapWhenTheTreeHasIt)
{
    // A 4 x 4 uncompressed 32-bit picture, grey.
    std::string paving = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 8 };
    // Sixty-four bytes of 200 fill the 4 x 4 picture at four bytes a pixel.
    paving.append(64, char(200));
    // Only the plaza's surface map is written, so the tree has no alley map.
    m_Root.WriteFile("data/textures/environment/RoadSurface_Plaza.tga", paving);
    Fill(ROAD_MESH_PLAZA, 6);
    Fill(ROAD_MESH_ALLEY, 6);
    struct Case { const char* what; void (*pass)(CEngineCore*, uint8_t); bool mapped; };
    const Case kCases[] = {
        { "plazas, whose map the tree has", &RenderPlazas, true },
        { "alleys, whose map it has not", &RenderRoadAlleys, false },
        { "alleys again", &RenderRoadAlleys, false },
    };
    for (const Case& c : kCases)
    {
        // Each pass sets the diffuse map and the has-texture flag; the alley pass leaves no
        // texture bound and the flag at 0.
        c.pass(&g_Engine, 0);
        IDirect3DBaseTexture9* bound = nullptr;
        float hasTexture = -1.0f;
        // GetTexture adds a reference to a bound texture, which is released below.
        m_Effect->GetTexture("VirtualTextureDiffuseMap", &bound);
        m_Effect->GetFloat("gRoadHasTexture", &hasTexture);
        EXPECT_EQ(bound != nullptr, c.mapped) << c.what;
        EXPECT_EQ(hasTexture, c.mapped ? 1.0f : 0.0f) << c.what;
        if (bound)
            bound->Release();
    }
    const std::string log = Log();
    size_t warnings = 0;
    // Counts every occurrence of the warning in the log, so a second alley pass that warned again
    // would show up as a count of 2.
    for (size_t at = log.find("No street surface map"); at != std::string::npos;
         at = log.find("No street surface map", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << "the missing alley map is reported once";
}
