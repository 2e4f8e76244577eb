// The terrain object and its frame on the recording backend: initialisation
// with the shipped effect files, the frame's two selections into the
// instance buffers, the minimap request, the world load without a device,
// the console services, the near sun shadow's table and the self-shadow
// map's rules.
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainShadowMap.h"
#include "terrain/TerrainTables.h"
#include "terrain/TerrainTextures.h"

#include "city/WorldStart.h"
#include "engine/Direct3D.h"
#include "entities/WorldPopulation.h"
#include "engine/GameEngine.h"
#include "platform/system/Paths.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>


namespace
{
    // Each test gets a recording graphics device, the four shader files the terrain needs written
    // under the test root, cleared frame services and a fresh sky; TearDown resets every global
    // the tests touch so tests can run in any order.
    class TerrainFrameTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // The recording backend logs device calls to a journal, which the self-shadow test
            // reads back.
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            // Initialize loads its effects from these files; the missing-file test removes one of
            // them to make it fail.
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader",
                                          "GPUProceduralVirtualTextures.shader" });
            // The global services are saved for TearDown and emptied so no callback installed by
            // another test fires here.
            m_SavedServices = g_TerrainFrameServices;
            g_TerrainFrameServices = {};
            g_Sky = CSky();
            // A fixed sun direction, so results do not depend on a sky left behind by an earlier
            // test.
            g_Sky.m_SunPosition = D3DXVECTOR3(-1.0f, -2.0f, 0.5f);
        }

        void TearDown() override
        {
            // Device objects are released before the engine's device pointer is cleared; this also
            // runs when a test never initialised the terrain.
            g_Terrain.OnDestroyDevice();
            ReleaseTerrainTextures();
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_TerrainFrameServices = m_SavedServices;
            // Frame inputs and the minimap flag are global, so they are reset here or the next
            // test would see this one's eye, effects or pending request.
            g_TerrainFrameInputs = TerrainFrameInputs();
            g_TerrainMiniMapRequested = false;
            g_Sky = CSky();
            LoggedRootTest::TearDown();
        }

        // The terrain initialised on the device with a height field of the given size.
        void Initialise(uint32_t width)
        {
            // The engine's device pointer is set first, alongside the device handed to Initialize.
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            ASSERT_EQ(g_Terrain.Initialize(m_Device.Device()), S_OK) << Log();
            // The size is set after Initialize, so SetBlockSize runs again to recompute block
            // sizes and quadtree depth from it; 2049 gives depth 7.
            g_Terrain.m_HeightfieldDesc.Width = width;
            g_Terrain.m_HeightfieldDesc.Height = width;
            ASSERT_EQ(g_Terrain.SetBlockSize(), S_OK);
            g_TerrainFrameInputs.robotEffect = g_Terrain.m_pEffect;       // any effect takes the shared values
            g_TerrainFrameInputs.characterEffect = g_Terrain.m_pEffect;
        }

        CGraphicsTestDevice  m_Device;
        TerrainFrameServices m_SavedServices = {};
    };

    // The environment reload's steps as they happen, each marked with
    // whether the terrain had been initialised by then.
    std::vector<std::string> s_Steps;
    void Step(const char* name) { s_Steps.push_back(std::string(name) + (g_TerrainMiniMapRequested ? "+" : "-")); }

    // Counters the tests reset and check after installing these functions as frame services.
    int s_MiniMaps = 0;
    void CountMiniMap() { ++s_MiniMaps; }
    int s_Casters = 0;
    void CountCasters() { ++s_Casters; }
}

TEST_F(TerrainFrameTest, InitialisationMakesTheEffectsMeshesAndInstanceBuffers)
{
    Initialise(2049);
    EXPECT_NE(Log().find("Creating 8 instanced terrain data VB(s), supporting up to 1024 instanced terrain chunks."),
              std::string::npos);
    EXPECT_NE(Log().find("Initialized GPU Terrain successfully!"), std::string::npos);
    EXPECT_NE(g_Terrain.m_pSplattingEffect, nullptr);
    EXPECT_NE(g_Terrain.m_pInstancedDecl, nullptr);
    EXPECT_EQ(g_Terrain.m_QuadtreeDepth, 7);
    EXPECT_EQ(g_Terrain.m_fLODDistance, kTerrainLODDistance);
    EXPECT_EQ(TerrainMaxElevation, kTerrainHeightScale);
    // Vertex counts per level, grid plus skirt; the coarsest level has four vertices and four
    // indices.
    const int kVertices[kTerrainLevels] = { 353, 113, 17, 4 };
    for (int level = 0; level < kTerrainLevels; ++level)
        EXPECT_EQ(g_Terrain.m_pBlockVertices[level]->count, kVertices[level]) << level;
    EXPECT_EQ(g_Terrain.m_pBlockIndices[3]->count, 4);
    for (auto& sets : g_Terrain.m_pInstancedDataVBs)
        for (IDirect3DVertexBuffer9* buffer : sets)
            EXPECT_NE(buffer, nullptr);
    // Binding the block streams succeeds only while the device objects exist, as the false result
    // after OnDestroyDevice shows.
    EXPECT_TRUE(BindTerrainBlockStreams());
    g_Terrain.OnDestroyDevice();
    EXPECT_EQ(g_Terrain.m_pEffect, nullptr);
    EXPECT_FALSE(BindTerrainBlockStreams());
}

TEST_F(TerrainFrameTest, AMissingEffectFileFailsTheInitialisationAndReleasesEverything)
{
    ASSERT_TRUE(sys::RemoveFile("data\\shaders\\GPUProceduralVirtualTextures.shader"));
    g_Engine.m_D3D.m_pDevice = m_Device.Device();
    EXPECT_EQ(g_Terrain.Initialize(m_Device.Device()), E_FAIL);
    EXPECT_NE(Log().find("ERROR! Terrain::InitializeEffect() Fail!"), std::string::npos);
    // After the failure neither the effect nor the stored device is kept, so a failed Initialize
    // leaves nothing to release.
    EXPECT_EQ(g_Terrain.m_pEffect, nullptr);
    EXPECT_EQ(g_Terrain.device, nullptr);
}

TEST_F(TerrainFrameTest, EachFrameFillsTheOtherSlotOfBothSets)
{
    Initialise(2049);
    // The eye sits 1600 up, looking forward and slightly down with a 60 degree field of view and a
    // 60000 far plane, so part of the terrain lies outside the frustum.
    g_TerrainFrameInputs.eye = D3DXVECTOR3(0.0f, 1600.0f, 0.0f);
    const D3DXVECTOR3 at(0.0f, 1500.0f, 1000.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&g_matView, &g_TerrainFrameInputs.eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&g_matProjection, 3.14159265f / 3.0f, 1.0f, 1.0f, 60000.0f);
    // UpdateGPUTerrain fills the slot not in use and then makes it current, so the filled slot is
    // 1 - slot.
    const int32_t slot = g_Terrain.m_CurrentBuffer;
    UpdateGPUTerrain();
    const int32_t filled = 1 - slot;
    EXPECT_EQ(g_Terrain.m_CurrentBuffer, filled);
    // Set 0 is culled against the frustum and set 1 is not, so the second holds more blocks and
    // the culled ones are counted in m_CulledBlocks.
    const int32_t culled = g_Terrain.m_InstanceCount[0][filled], all = g_Terrain.m_InstanceCount[1][filled];
    EXPECT_GT(culled, 0);
    EXPECT_GT(all, culled);             // the second set does not cull
    EXPECT_GT(g_Terrain.m_CulledBlocks, 0);
    void* data = nullptr;
    // The first instance is read back from set 0's buffer; its size is a fraction of the whole
    // terrain, in (0, 1].
    ASSERT_EQ(g_Terrain.m_pInstancedDataVBs[0][filled]->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
    const TerrainBlockInstance first = *static_cast<const TerrainBlockInstance*>(data);
    g_Terrain.m_pInstancedDataVBs[0][filled]->Unlock();
    EXPECT_GT(first.size, 0.0f);
    EXPECT_LE(first.size, 1.0f);
    // A second frame flips back to the first slot, so the two slots alternate frame by frame.
    UpdateGPUTerrain();
    EXPECT_EQ(g_Terrain.m_CurrentBuffer, slot);
}

TEST_F(TerrainFrameTest, AMiniMapRequestWithoutTheEffectIsClearedWithoutDrawing)
{
    g_TerrainFrameServices.m_pfnGenerateMiniMap = CountMiniMap;
    s_MiniMaps = 0;
    // Before Initialise there is no effect: the request is dropped and the minimap callback is not
    // called.
    g_TerrainMiniMapRequested = true;
    UpdateGPUTerrain();
    EXPECT_FALSE(g_TerrainMiniMapRequested);
    EXPECT_EQ(s_MiniMaps, 0);
    Initialise(2049);
    // Once initialised, the same request calls the callback exactly once and is cleared again.
    g_TerrainMiniMapRequested = true;
    UpdateGPUTerrain();
    EXPECT_FALSE(g_TerrainMiniMapRequested);
    EXPECT_EQ(s_MiniMaps, 1);
}

TEST_F(TerrainFrameTest, WithoutADeviceTheWorldLoadKeepsTheTablesAndStillAsksForTheMiniMap)
{
    // Entry 77 gets a value it can be checked against, showing the failed load does not overwrite
    // the walkable table.
    g_WalkableTable[77] = 0;
    // No device is set, so the binary world data does not load; the call still sets the 2049
    // height field, the world LOD distance and the minimap request.
    InitGPUTerrain(&g_Engine, "data\\maps\\City.bin");
    EXPECT_NE(Log().find("ERROR! Failed to load binary world data!"), std::string::npos);
    EXPECT_EQ(g_Terrain.m_HeightfieldDesc.Width, 2049u);
    EXPECT_EQ(g_Terrain.m_HeightfieldDesc.Height, 2049u);
    EXPECT_TRUE(g_TerrainMiniMapRequested);
    EXPECT_EQ(g_Terrain.m_fLODDistance, kWorldLODDistance);
    EXPECT_EQ(g_WalkableTable[77], 0);
    EXPECT_EQ(g_Terrain.m_pEffect, nullptr);   // no GPU resource without a device
    g_WalkableTable[77] = 1;
}

TEST_F(TerrainFrameTest, TheConsoleServicesSetTheDistanceAndToggleWireframe)
{
    // Toggling twice must land on the starting value; the ON message shows the first toggle
    // switched wireframe on.
    const uint8_t before = g_Terrain.m_bWireframe;
    ToggleTerrainWireframe();
    EXPECT_NE(g_Terrain.m_bWireframe, before);
    EXPECT_NE(Log().find("Set GPU Terrain Wireframe rendering mode to: ON"), std::string::npos);
    ToggleTerrainWireframe();
    EXPECT_EQ(g_Terrain.m_bWireframe, before);
    // SetTerrainLOD stores the distance and logs it with six decimals.
    SetTerrainLOD(2500.0f);
    EXPECT_EQ(g_Terrain.m_fLODDistance, 2500.0f);
    EXPECT_NE(Log().find("Set GPU Terrain LOD to 2500.000000"), std::string::npos);
}

TEST(TerrainNearShadow, ThePitchHeightAndFarPlaneFollowTheirTable)
{
    struct Case { float pitch, p; };
    // Pitches from 0 down to -45 keep the floor of 0.32, a positive pitch gives 1, and below -45
    // the factor falls linearly: at -65 it is 1 - 0.68 * 65 / 45, about 0.018.
    const Case pitches[] = { { 0.0f, 0.32f }, { -45.0f, 0.32f }, { -20.0f, 0.32f }, { 10.0f, 1.0f },
                             { -65.0f, 1.0f - 0.68f * 65.0f / 45.0f } };
    for (const Case& c : pitches)
        EXPECT_FLOAT_EQ(NearShadowPitchFactor(c.pitch), c.p) << c.pitch;
    // For an eye 3000 high the radius is 20000 * (0.011 + 0.1575 * p); at pitch 0 that is 20000 *
    // 0.0614 = 1228.
    for (const Case& c : pitches)
    {
        // An eye far above the higher of the water and the reference height.
        EXPECT_FLOAT_EQ(NearShadowRadius(3000.0f, 1050.0f, -1200.0f, c.pitch), 20000.0f * (0.011f + 0.1575f * c.p));
    }
    // An eye only 50 above 1050 uses the height term instead: 20000 * (0.011 + 0.00035 * 50) =
    // 570.
    EXPECT_FLOAT_EQ(NearShadowRadius(1100.0f, 1050.0f, 0.0f, 10.0f), 20000.0f * (0.011f + 0.00035f * 50.0f));
    // The far plane is 20000 for a low eye and 30000 for one at 15000.
    EXPECT_EQ(NearShadowFarPlane(100.0f), 20000.0f);
    EXPECT_EQ(NearShadowFarPlane(15000.0f), 30000.0f);
}

TEST(TerrainSelfShadow, ItIsRedrawnOutdoorsEveryFiveSecondsOrEveryFrameWithDynamicTime)
{
    // Indoors never redraws; outdoors with dynamic time a gap of 10 is enough; otherwise the gap
    // must reach 5000: 4999 is not due, 5000 is.
    struct Case { bool indoor, dynamic; double now, last; bool due; };
    const Case cases[] = {
        { true, true, 10000.0, 0.0, false },   { true, false, 10000.0, 0.0, false },
        { false, true, 100.0, 90.0, true },    { false, false, 4999.0, 0.0, false },
        { false, false, 5000.0, 0.0, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelfShadowMapDue(c.indoor, c.dynamic, c.now, c.last), c.due) << c.indoor << c.dynamic << c.now;
}

TEST_F(TerrainFrameTest, TheSelfShadowMapIsWhiteWithoutDynamicTimeAndBlackAtNight)
{
    Initialise(2049);
    g_TerrainFrameServices.m_pfnRenderSelfShadowCasters = CountCasters;
    CGraphicsJournal* journal = m_Device.Journal();
    // For each sky state: how many Clear calls, the clear colour and how many times the caster
    // callback ran.
    struct Case { bool indoor, dynamic; float daylight; int clears; uint32_t colour; int casters; };
    // Indoors nothing is drawn; static time clears white with no casters; half daylight with
    // dynamic time clears black; full daylight clears white and draws the casters.
    const Case cases[] = {
        { true, true, 1.0f, 0, 0, 0 },
        { false, false, 1.0f, 1, 0xFFFFFFFFu, 0 },
        { false, true, 0.5f, 1, 0x00000000u, 0 },
        { false, true, 1.0f, 1, 0xFFFFFFFFu, 1 },
    };
    for (const Case& c : cases)
    {
        g_Sky.m_IsIndoorLevel = c.indoor;
        g_Sky.m_DynamicTimeOfDay = c.dynamic;
        g_Sky.m_World.daySkyFade = c.daylight;
        // A last time far in the past makes every case due, so only the sky state decides what is
        // drawn.
        g_Terrain.m_LastSelfShadowTime = -1.0e9;
        s_Casters = 0;
        journal->Clear();
        EXPECT_TRUE(g_Terrain.GenerateTerrainSelfShadowMap());
        EXPECT_EQ(journal->Count("Clear"), c.clears) << c.indoor << c.dynamic << c.daylight;
        if (c.clears == 1)
        {
            const int clear = journal->Find("Clear");
            // The colour is the third recorded argument of the Clear call.
            EXPECT_EQ(uint32_t(journal->At(clear).args[2]), c.colour) << c.dynamic << c.daylight;
        }
        EXPECT_EQ(s_Casters, c.casters);
    }
    EXPECT_NE(g_pSelfShadowMap, nullptr);
    g_Sky.m_IsIndoorLevel = false;
    g_Sky.m_DynamicTimeOfDay = false;
    journal->Clear();
    EXPECT_TRUE(g_Terrain.GenerateTerrainSelfShadowMap());   // within five seconds of the last: untouched
    EXPECT_EQ(journal->Count("Clear"), 0);
}

TEST_F(TerrainFrameTest, TheEnvironmentReloadRebuildsTheTerrainFirstThenTheLandscape)
{
    // The city and population services are saved, then replaced by steps that record their order.
    const CityWorldServices savedCity = g_CityWorldServices;
    const PopulationServices savedPopulation = g_PopulationServices;
    g_CityWorldServices.m_pfnInitGPUFoliage = [] { Step("foliage"); };
    g_CityWorldServices.m_pfnInitGPUBuildings = [] { Step("buildings"); };
    g_CityWorldServices.m_pfnInitProceduralRocks = [] { Step("rocks"); };
    g_PopulationServices.m_pfnLoadCachedEnvironment = [](const char* path) { Step(path); };
    s_Steps.clear();
    ResetWorldStartState();
    g_Engine.ReloadEnvironment();   // no world: only the terrain's resources go
    EXPECT_TRUE(s_Steps.empty());
    // Without a world the reload runs no step and requests no minimap, yet the terrain's device
    // objects are still destroyed.
    EXPECT_FALSE(g_TerrainMiniMapRequested);
    EXPECT_NE(Log().find("Terrain::OnDestroyDevice()"), std::string::npos);

    MarkWorldStarted();
    // With a world started every step is marked +, so the terrain was rebuilt before foliage,
    // buildings, rocks and the cached environment load, in that order.
    g_Engine.ReloadEnvironment();
    const std::vector<std::string> expected = { "foliage+", "buildings+", "rocks+",
                                                "data\\cache\\CachedEnvironment.dat+" };
    EXPECT_EQ(s_Steps, expected);
    EXPECT_NE(Log().find("Initializing GPU Terrain"), std::string::npos);
    // The world start state and both service tables are restored for the tests that follow.
    ResetWorldStartState();
    g_CityWorldServices = savedCity;
    g_PopulationServices = savedPopulation;
}
