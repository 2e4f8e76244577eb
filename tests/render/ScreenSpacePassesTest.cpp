// The frame's screen-space passes and shadow maps on the recording device:
// the occlusion targets follow gv_ssao from one frame to the next, the early
// target stays for the occlusion with depth of field off (while the final
// pass's depth-of-field slot stays empty), the early pass draws its scene
// into its own cleared target; the near shadow map draws its casters by day,
// is cleared to 0 at night and left alone indoors; the interior atlas draws
// only the lights with a tile, each into its own viewport; a target that
// cannot be bound is logged and skipped with the scene's target put back; the
// program's early list draws the water and the buildings in their
// post-process forms.
#include "tests/render/HDRTestFrame.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/ShippedFiles.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/Lights.h"
#include "render/ProjectiveTextures.h"
#include "render/ScreenSpacePasses.h"
#include "render/SkyDome.h"
#include "terrain/GPUBuildings.h"
#include "world/Robot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    int64_t s_BoundDuringDraw = 0;
    int     s_SceneDraws = 0;

    void RecordSceneDraw()
    {
        IDirect3DSurface9* target = nullptr;
        g_pD3DDevice->GetRenderTarget(0, &target);
        s_BoundDuringDraw = JournalObject(target);
        if (target)
            target->Release();
        ++s_SceneDraws;
    }

    int64_t SurfaceOf(IDirect3DTexture9* texture)
    {
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        surface->Release();
        return JournalObject(surface);
    }

    // Releases what the passes made before the test frame releases its own.
    struct PassResources
    {
        ~PassResources() { ReleasePostProcessResources(); }
    };

    class ScreenSpacePasses : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            m_SavedSSAO = gv_ssao, m_SavedDof = gv_dof, m_SavedInterior = gv_render_interior_shadows;
            m_SavedScreen = g_ScreenSpaceServices;
            m_SavedShadow = g_NearShadowServices;
            m_SavedLights = g_LightWorldServices;
            ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
            g_HDRFramePasses[HDR_PASS_EARLY_Z] = EarlyZPassPostProcessing;
            g_HDRFramePasses[HDR_PASS_SSAO] = RenderSSAO;
            g_ScreenSpaceServices.m_pfnDrawPostProcessScene = RecordSceneDraw;
            s_SceneDraws = 0;
        }
        void TearDown() override
        {
            gv_ssao = m_SavedSSAO, gv_dof = m_SavedDof, gv_render_interior_shadows = m_SavedInterior;
            g_ScreenSpaceServices = m_SavedScreen;
            g_NearShadowServices = m_SavedShadow;
            g_LightWorldServices = m_SavedLights;
            ClearLights();
        }

        bool DoSSAO()
        {
            BOOL value = 1;
            g_pHDREffect->GetBool("doSSAO", &value);
            return value != 0;
        }

        CHDRTestFrame       m_Frame{ EGraphicsBackend::kRecording };
        PassResources       m_Resources;
        float               m_SavedSSAO = 0, m_SavedDof = 0, m_SavedInterior = 0;
        ScreenSpaceServices m_SavedScreen;
        NearShadowServices  m_SavedShadow;
        LightWorldServices  m_SavedLights;
    };
}

TEST_F(ScreenSpacePasses, SwitchingSSAOOffReleasesItsTargetsAndOnMakesThemAgain)
{
    gv_dof = 1.0f;
    struct Row { float ssao; bool targets; };
    for (Row row : { Row{ 1, true }, Row{ 0, false }, Row{ 1, true } })
    {
        gv_ssao = row.ssao;
        m_Frame.RunFrame();
        EXPECT_EQ(g_pSSAOTexture != nullptr, row.targets) << row.ssao;
        EXPECT_EQ(g_pSSAOTextureBlurred != nullptr, row.targets);
        EXPECT_EQ(g_HDRFinalPassTextures.ssaoBlurred != nullptr, row.targets);
        EXPECT_EQ(DoSSAO(), row.targets);
        EXPECT_NE(g_pPostProcessingTexture, nullptr);   // depth of field keeps it
    }
}

TEST_F(ScreenSpacePasses, SSAOWithoutDepthOfFieldStillHasItsEarlyDepthInput)
{
    gv_dof = 0.0f;
    gv_ssao = 1.0f;
    m_Frame.RunFrame();
    ASSERT_NE(g_pPostProcessingTexture, nullptr);
    EXPECT_EQ(s_SceneDraws, 1);
    EXPECT_EQ(s_BoundDuringDraw, SurfaceOf(g_pPostProcessingTexture));
    EXPECT_EQ(g_HDRFinalPassTextures.postProcessing, nullptr);   // the final pass's depth-of-field slot
    EXPECT_EQ(g_bDOFEnabled, 0);

    gv_ssao = 0.0f;   // with neither on the early target goes
    m_Frame.RunFrame();
    EXPECT_EQ(g_pPostProcessingTexture, nullptr);
    EXPECT_EQ(s_SceneDraws, 1);
}

TEST_F(ScreenSpacePasses, TheEarlyPassDrawsIntoItsClearedTargetAndPutsTheSceneBack)
{
    gv_dof = 1.0f;
    gv_ssao = 0.0f;
    CGraphicsJournal* journal = m_Frame.Journal();
    journal->Clear();
    EarlyZPassPostProcessing();
    ASSERT_NE(g_pPostProcessingTexture, nullptr);
    int64_t early = SurfaceOf(g_pPostProcessingTexture);
    int bind = journal->Find("SetRenderTarget", { 0, early });
    int clear = journal->Find("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF }, bind);
    ASSERT_GE(bind, 0) << journal->Dump();
    EXPECT_GT(clear, bind);
    EXPECT_EQ(s_BoundDuringDraw, early);
    IDirect3DSurface9* after = nullptr;
    g_pD3DDevice->GetRenderTarget(0, &after);
    EXPECT_NE(JournalObject(after), early);
    after->Release();
    EXPECT_EQ(g_HDRFinalPassTextures.postProcessing, g_pPostProcessingTexture);
}

namespace
{
    int s_CasterDraws = 0;
    void CountCasters() { ++s_CasterDraws; }
}

TEST_F(ScreenSpacePasses, TheNearShadowMapHasCastersByDayZeroAtNightAndIsLeftAloneIndoorsOrWhenSkipped)
{
    g_NearShadowServices.m_pfnDrawNearShadowCasters = CountCasters;
    CGraphicsJournal* journal = m_Frame.Journal();
    struct Row { bool indoor; bool skipped; float fade; int casters; int64_t clearColour; };
    const Row rows[] = { { false, false, 1.0f, 1, 0xFFFFFFFF }, { false, false, 0.3f, 0, 0 },
                         { true, false, 1.0f, 0, -1 }, { false, true, 1.0f, 0, -1 } };
    for (const Row& row : rows)
    {
        s_CasterDraws = 0;
        g_HDRFrameInputs.indoorLevel = row.indoor;
        g_bNearShadowMapSkipped = row.skipped;
        g_SkyDomeInputs.daySkyFade = row.fade;
        journal->Clear();
        HDRRenderNearShadowMap();
        EXPECT_EQ(s_CasterDraws, row.casters) << row.indoor << " " << row.fade;
        if (row.clearColour < 0)
        {
            EXPECT_EQ(journal->Count("SetRenderTarget"), 0);
            EXPECT_EQ(journal->Count("Clear"), 0);
            continue;
        }
        ASSERT_NE(g_pNearShadowMap, nullptr);
        int bind = journal->Find("SetRenderTarget", { 0, SurfaceOf(g_pNearShadowMap) });
        EXPECT_GE(bind, 0);
        EXPECT_GT(journal->Find("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, row.clearColour }, bind), bind);
        EXPECT_GE(journal->Find("SetViewport", { 0, 0, 2048, 2048 }, bind), bind);
    }
    g_bNearShadowMapSkipped = false;
}

namespace
{
    std::vector<int32_t> s_ShadowLights;
    std::vector<D3DVIEWPORT9> s_ShadowViewports;
    void RecordShadowLight(int32_t light)
    {
        D3DVIEWPORT9 viewport;
        g_pD3DDevice->GetViewport(&viewport);
        s_ShadowLights.push_back(light);
        s_ShadowViewports.push_back(viewport);
    }
}

TEST_F(ScreenSpacePasses, OnlyLightsWithAnAtlasTileAreDrawnEachIntoItsTile)
{
    g_LightWorldServices = LightWorldServices{};
    g_LightWorldServices.m_pfnDrawLightShadowCasters = RecordShadowLight;
    ClearLights();
    for (int i = 0; i < 12; ++i)
        AddLight(-1, static_cast<float>(i), 0, 0, 0, 0, 0, 50, 4, 30, 1, true, 0, -1, true, nullptr);   // no direction
    g_LightRecords[3].castsShadow = 0;
    s_ShadowLights.clear();
    s_ShadowViewports.clear();
    gv_render_interior_shadows = 1.0f;
    RenderInteriorLighting();
    EXPECT_EQ(s_ShadowLights, (std::vector<int32_t>{ 0, 1, 2, 4, 5, 6, 7, 8, 9 }));
    ASSERT_EQ(s_ShadowViewports.size(), 9u);
    EXPECT_EQ(s_ShadowViewports[0].Width, 1024u);
    EXPECT_EQ(s_ShadowViewports[8].X, 1536u);   // light 9: the last small tile
    EXPECT_EQ(s_ShadowViewports[8].Y, 1536u);
    EXPECT_EQ(s_ShadowViewports[8].Width, 512u);
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_TRUE(std::isfinite(g_LightRecords[i].lightViewProjection.m[k / 4][k % 4])) << i;
    ASSERT_NE(GetInteriorShadowAtlas(), nullptr);

    s_ShadowLights.clear();
    gv_render_interior_shadows = 0.0f;
    RenderInteriorLighting();
    EXPECT_TRUE(s_ShadowLights.empty());
}

// A depth surface that cannot be bound (here a colour target in its place)
// stops both shadow passes before they draw: each logs its line and leaves
// the frame's own target bound.
TEST_F(ScreenSpacePasses, AShadowPassWhoseDepthCannotBeBoundLogsAndDrawsNothing)
{
    g_NearShadowServices.m_pfnDrawNearShadowCasters = CountCasters;
    g_LightWorldServices = LightWorldServices{};
    g_LightWorldServices.m_pfnDrawLightShadowCasters = RecordShadowLight;
    ClearLights();
    AddLight(-1, 0, 10, 0, 0, -1, 0, 50, 4, 30, 1, true, 0, -1, true, nullptr);
    IDirect3DSurface9* notDepth = nullptr;
    g_pSceneTexture->GetSurfaceLevel(0, &notDepth);
    IDirect3DSurface9* savedDepth = g_Engine.m_pProjectedZBuffer;
    g_Engine.m_pProjectedZBuffer = notDepth;
    IDirect3DSurface9* before = nullptr;
    g_pD3DDevice->GetRenderTarget(0, &before);
    ClearConsole();
    s_CasterDraws = 0;
    s_ShadowLights.clear();
    g_HDRFrameInputs.indoorLevel = false;
    g_SkyDomeInputs.daySkyFade = 1.0f;
    HDRRenderNearShadowMap();
    GenerateInteriorLightShadowMaps();
    g_Engine.m_pProjectedZBuffer = savedDepth;
    notDepth->Release();
    EXPECT_TRUE(ConsoleHas("Error: m_pProjectedZBuffer FAILED SetDepthStencilSurface() in HDRRenderNearShadowMap()"));
    EXPECT_TRUE(ConsoleHas("m_pProjectedZBuffer FAILED SetDepthStencilSurface() in GenerateInteriorLightShadowMaps()"));
    EXPECT_EQ(s_CasterDraws, 0);
    EXPECT_TRUE(s_ShadowLights.empty());
    IDirect3DSurface9* after = nullptr;
    g_pD3DDevice->GetRenderTarget(0, &after);
    EXPECT_EQ(after, before);
    after->Release();
    before->Release();
}

// A target that cannot be bound (here a texture made without the render-target
// use) logs its line and skips what would draw into it; the scene's target
// and viewport are back afterwards.
TEST_F(ScreenSpacePasses, ATargetThatCannotBeBoundLogsSkipsAndPutsTheSceneBack)
{
    struct Case
    {
        IDirect3DTexture9** slot;
        const char*         message;
        const char*         skippedTechnique;   // nullptr: the early scene is skipped
    };
    const Case kCases[] = {
        { &g_pPostProcessingTexture,
          "Error - CGameEngine::[g_pPostProcessingTexture FAILED GetSurfaceLevel() in EarlyZPassPostProcessing()]",
          nullptr },
        { &g_pSSAOTexture, "Error - CGameEngine::[g_pSSAOTexture FAILED GetSurfaceLevel() in RenderSSAO()]", "SSAO" },
        { &g_pSSAOTextureBlurred,
          "Error - CGameEngine::[g_pSSAOTextureBlurred FAILED GetSurfaceLevel() in RenderSSAO()]", "SSAO_Blur" },
    };
    gv_dof = 0.0f;
    gv_ssao = 1.0f;
    for (const Case& c : kCases)
    {
        ReleasePostProcessResources();
        IDirect3DTexture9* plain = nullptr;
        ASSERT_EQ(g_pD3DDevice->CreateTexture(CHDRTestFrame::kSize, CHDRTestFrame::kSize, 1, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, &plain, nullptr), S_OK);
        *c.slot = plain;   // the pass finds its target made and uses it
        IDirect3DSurface9* before = nullptr;
        g_pD3DDevice->GetRenderTarget(0, &before);
        D3DVIEWPORT9 viewportBefore = {}, viewportAfter = {};
        g_pD3DDevice->GetViewport(&viewportBefore);
        ClearConsole();
        s_SceneDraws = 0;
        m_Frame.Journal()->Clear();
        EarlyZPassPostProcessing();
        RenderSSAO();
        EXPECT_TRUE(ConsoleHas(c.message)) << c.message;
        if (c.skippedTechnique)
            EXPECT_EQ(m_Frame.Journal()->Count((std::string("EffectSetTechnique:") + c.skippedTechnique).c_str()), 0)
                << c.message;
        else
            EXPECT_EQ(s_SceneDraws, 0);
        IDirect3DSurface9* after = nullptr;
        g_pD3DDevice->GetRenderTarget(0, &after);
        g_pD3DDevice->GetViewport(&viewportAfter);
        EXPECT_EQ(after, before) << c.message;
        EXPECT_EQ(viewportAfter.Width, viewportBefore.Width) << c.message;
        EXPECT_EQ(viewportAfter.Height, viewportBefore.Height) << c.message;
        after->Release();
        before->Release();
    }
}

// The early pass as the program fills it: the water's post-process quad,
// then the high and the low buildings in their post-process forms, all into
// the early target; never the buildings' world techniques.
TEST_F(ScreenSpacePasses, TheProgramsEarlyListDrawsWaterThenBuildingsInTheirPostProcessForms)
{
    WriteShippedShaders(m_Frame.Root(), { "Common.fxh", "FogOfWar.fxh", "EntityPasses.fxh", "GPUBuildings.shader",
                                          "robots.shader" });
    InitGPUBuildings();
    ID3DXEffect* const savedRobots = pRobotsEffect;
    pRobotsEffect = nullptr;
    g_Engine.m_Package.LoadEffect("data\\shaders\\robots.shader", &pRobotsEffect);
    ASSERT_NE(pRobotsEffect, nullptr);
    ASSERT_NE(g_pBuildingEffect, nullptr);
    g_ScreenSpaceServices = m_SavedScreen;   // the program's list
    gv_dof = 1.0f;
    CGraphicsJournal* journal = m_Frame.Journal();
    journal->Clear();
    EarlyZPassPostProcessing();
    pRobotsEffect->Release();
    pRobotsEffect = savedRobots;
    ReleaseGPUBuildings();
    ASSERT_NE(g_pPostProcessingTexture, nullptr);
    const int bind = journal->Find("SetRenderTarget", { 0, SurfaceOf(g_pPostProcessingTexture) });
    const int water = journal->Find("EffectSetTechnique:RenderWaterPostProcess", {}, bind);
    const int high = journal->Find("EffectSetTechnique:RenderHighBuildingPostProcess", {}, water);
    const int low = journal->Find("EffectSetTechnique:RenderLowBuildingPostProcess", {}, high);
    const int back = journal->FindLast("SetRenderTarget", { 0 });   // the scene's target put back
    ASSERT_GE(bind, 0);
    EXPECT_TRUE(bind < water && water < high && high < low && low < back)
        << bind << " " << water << " " << high << " " << low << " " << back;
    EXPECT_EQ(journal->Count("EffectSetTechnique:RenderHighBuilding"), 0);
    EXPECT_EQ(journal->Count("EffectSetTechnique:RenderLowBuilding"), 0);
}
