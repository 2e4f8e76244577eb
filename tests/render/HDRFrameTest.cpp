// The HDR frame on the recording backend: which final technique it picks,
// the depth-of-field scale, safe mode, the editor's quarter viewport, the
// main-menu orbit camera, the adaptation constants, and the depth surface
// each target is drawn with while multisampling is on.
#include "tests/render/HDRTestFrame.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"

#include <gtest/gtest.h>

#include <string>

// As the rows are set out, main menu takes precedence over underwater, and underwater over depth
// of field. Either DOF or blur alone selects the DOF variant, and only with all four off does the
// plain RGBE8 pass remain.
TEST(HDRFrame, FinalTechniqueTable)
{
    struct Case { bool mainMenu, underwater, dof, blur; const char* technique; };
    const Case kCases[] = {
        { true, true, true, true, "FinalPass_RGBE8_MainMenuViz" },
        { false, true, true, false, "FinalPass_RGBE8_Underwater" },
        { false, false, true, false, "FinalPass_RGBE8_DOF" },
        { false, false, false, true, "FinalPass_RGBE8_DOF" },
        { false, false, false, false, "FinalPass_RGBE8" },
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(ChooseFinalTechnique(c.mainMenu, c.underwater, c.dof, c.blur), c.technique);
}

TEST(HDRFrame, DepthOfFieldScaleTable)
{
    // The rows pin a falling step: unseated, 1 and 3 give 151, 4 gives 76, and 5 or more gives 1.
    // Seated reaches the same values sooner, with 76 already at 2.5 and 1 at 4. Aiming gives 1
    // even at 3, where unseated, not aiming gives 151.
    struct Case { float distance; bool seated, aiming; float scale; };
    const Case kCases[] = {
        { 3.0f, false, false, 151.0f }, { 4.0f, false, false, 76.0f }, { 5.0f, false, false, 1.0f },
        { 9.0f, false, false, 1.0f },   { 1.0f, true, false, 151.0f }, { 2.5f, true, false, 76.0f },
        { 4.0f, true, false, 1.0f },    { 3.0f, false, true, 1.0f },   { 1.0f, false, false, 151.0f },
    };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(ComputeDepthOfFieldScale(c.distance, c.seated, c.aiming), c.scale) << c.distance;
}

TEST(HDRFrame, OrbitCameraMovesInFastFrames)
{
    // The blend advances 0.0005 per millisecond with the frame clamped to 10 ms. So 4 ms gives
    // 0.002, and 16.7 ms counts as 10 and gives 0.005. From 0.999 the step passes 1 and the blend
    // returns to 0, not to the 0.004 remainder.
    struct Case { float blend; double frameMs; bool windowOpen; float expected; };
    const Case kCases[] = {
        { 0.0f, 16.7, true, 0.005f },      // 60 frames a second: clamped to 10 ms, still moving
        { 0.0f, 4.0, true, 0.002f },
        { 0.2f, 10.0, false, 0.2f },       // no window open: stays
        { 0.999f, 10.0, true, 0.0f },      // reaching 1 starts again
    };
    for (const Case& c : kCases)
        EXPECT_NEAR(AdvanceOrbitBlend(c.blend, c.frameMs, c.windowOpen), c.expected, 1.0e-6f) << c.frameMs;
}

TEST(HDRFrame, AdaptationConstants)
{
    // Elapsed is now minus the previous frame's time, capped at 500. A 1000 ms gap gives 500,
    // while a 16 ms gap passes through unchanged.
    EXPECT_FLOAT_EQ(ComputeAdaptationElapsed(10000.0, 9000.0), 500.0f);   // a long frame adapts as 500 ms
    EXPECT_FLOAT_EQ(ComputeAdaptationElapsed(10000.0, 9984.0), 16.0f);
    // Now is passed as the death time plus each row's delay. A living player gets 0 whatever the
    // delay, the first 500 ms after death still give 0, 2250 ms gives 0.5 and 10 s gives 0.65.
    struct Dead { bool dead; double sinceDeath; float lerp; };
    const Dead kDeaths[] = { { false, 5000.0, 0.0f }, { true, 500.0, 0.0f }, { true, 2250.0, 0.5f },
                             { true, 10000.0, 0.65f } };
    for (const Dead& d : kDeaths)
        EXPECT_FLOAT_EQ(ComputeMonochromeLerp(d.dead, 20000.0 + d.sinceDeath, 20000.0), d.lerp) << d.sinceDeath;
    struct Sun { D3DXVECTOR3 sun; float lerp; };
    // The sun vectors are 125 long, not unit length. Facing the sun gives 0.5, facing away gives
    // 0.1, and a sun straight overhead gives 0.25.
    const D3DXVECTOR3 heading(0.0f, 0.0f, 1.0f);
    const Sun kSuns[] = { { D3DXVECTOR3(0.0f, 0.0f, 125.0f), 0.5f }, { D3DXVECTOR3(0.0f, 0.0f, -125.0f), 0.1f },
                          { D3DXVECTOR3(0.0f, 125.0f, 0.0f), 0.25f } };
    for (const Sun& s : kSuns)
        EXPECT_FLOAT_EQ(ComputeLensScratchLerp(heading, s.sun), s.lerp) << s.sun.z;
}

namespace
{
    // Each test writes safe mode, DOF and MSAA. SetUp saves them and TearDown restores them so one
    // test's settings cannot reach the next, and view and projection start as identity every time.
    class HDRFrameRecording : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            m_SavedSafeMode = gv_rendering_safe_mode;
            m_SavedDof = gv_dof;
            m_SavedMsaa = gv_msaa_amount;
            D3DXMatrixIdentity(&g_matView);
            D3DXMatrixIdentity(&g_matProjection);
        }
        void TearDown() override
        {
            gv_rendering_safe_mode = m_SavedSafeMode;
            gv_dof = m_SavedDof;
            gv_msaa_amount = m_SavedMsaa;
        }
        bool FrameUsed(const std::string& technique) const
        {
            // True when any technique set since the journal was last cleared has this name, so
            // callers clear the journal before the frame they mean to inspect.
            return m_Frame.Journal()->Count(("EffectSetTechnique:" + technique).c_str()) > 0;
        }

        // Built before SetUp runs. Ready reports whether the constructor got as far as publishing
        // the device.
        CHDRTestFrame m_Frame{ EGraphicsBackend::kRecording };
        float m_SavedSafeMode = 0.0f, m_SavedDof = 0.0f, m_SavedMsaa = 0.0f;
    };

    // Tests zero this before installing CountTerrain, so the count covers only their own frames.
    int s_TerrainRuns = 0;
    void CountTerrain() { ++s_TerrainRuns; }
}

TEST_F(HDRFrameRecording, AFrameRunsTheChainAndTheDOFFinalPass)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    gv_dof = 1.0f;
    // Clearing after CreateAndReset keeps device setup calls out of the order checks below.
    m_Frame.Journal()->Clear();
    m_Frame.RunFrame();
    CGraphicsJournal* journal = m_Frame.Journal();
    // Find returns each technique's first journal index, so InOrder checks the first use of each
    // stage: luminance, adaptation, bright pass, bloom, then the DOF final pass.
    int luminance = journal->Find("EffectSetTechnique:DownScale2x2_Lum_RGBE8");
    int adapted = journal->Find("EffectSetTechnique:CalculateAdaptedLum");
    int bright = journal->Find("EffectSetTechnique:DownScale3x3_BrightPass_RGBE8");
    int bloom = journal->Find("EffectSetTechnique:Bloom");
    int final = journal->Find("EffectSetTechnique:FinalPass_RGBE8_DOF");
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ luminance, adapted, bright, bloom, final })) << journal->Dump();
    EXPECT_EQ(journal->Count("EffectSetTechnique:DownScale3x3_RGBE8"), 4);
    EXPECT_EQ(journal->Count("EffectSetTechnique:Bloom"), 2);
    // The second frame reuses the same targets with only DOF turned off, so only the final
    // technique should change.
    gv_dof = 0.0f;
    journal->Clear();
    m_Frame.RunFrame();
    EXPECT_TRUE(FrameUsed("FinalPass_RGBE8"));
    EXPECT_FALSE(FrameUsed("FinalPass_RGBE8_DOF"));
}

TEST_F(HDRFrameRecording, SafeModeClearsTheWorldRedAndStillRunsTheFinalPass)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    s_TerrainRuns = 0;
    // Hooking the terrain slot shows whether the world passes ran at all.
    g_HDRFramePasses[HDR_PASS_TERRAIN] = CountTerrain;
    gv_rendering_safe_mode = 1.0f;
    gv_dof = 0.0f;
    m_Frame.Journal()->Clear();
    m_Frame.RunFrame();
    EXPECT_EQ(s_TerrainRuns, 0);
    // The argument list filters Clear entries. Exactly one clear of target and depth together must
    // use safe mode's red.
    EXPECT_EQ(m_Frame.Journal()->Count("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FF0000 }), 1)
        << m_Frame.Journal()->Dump();
    EXPECT_TRUE(FrameUsed("FinalPass_RGBE8"));
    // With safe mode off on the same device, terrain runs once. That shows the zero above came
    // from safe mode and not from a hook that never gets called.
    gv_rendering_safe_mode = 0.0f;
    m_Frame.RunFrame();
    EXPECT_EQ(s_TerrainRuns, 1);
}

TEST_F(HDRFrameRecording, EditorWithFourViewsComposesIntoTheTopLeftQuarter)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    g_HDRFrameInputs.editor = true;
    g_HDRFrameInputs.editorSingleView = false;
    m_Frame.Journal()->Clear();
    m_Frame.RunFrame();
    CGraphicsJournal* journal = m_Frame.Journal();
    // FindLast on the begin pass finds the final pass whichever variant ran, trying DOF first and
    // then plain.
    int final = journal->FindLast("EffectBeginPass:FinalPass_RGBE8_DOF");
    if (final < 0)
        final = journal->FindLast("EffectBeginPass:FinalPass_RGBE8");
    ASSERT_GE(final, 0) << journal->Dump();
    const int half = CHDRTestFrame::kSize / 2;
    // The search starts at the final pass, so only a viewport set for it counts. For a 64 pixel
    // frame the quarter is 32 x 32 at the origin.
    int quarter = journal->Find("SetViewport", { 0, 0, half, half }, final);
    int draw = journal->Find("DrawPrimitiveUP", {}, final);
    ASSERT_GE(quarter, 0) << journal->Dump(final);
    // The viewport must come before the quad's draw for the quad to land in the quarter. A missing
    // draw, at -1, fails this check.
    EXPECT_LT(quarter, draw);
}

TEST_F(HDRFrameRecording, MainMenuSkipsTheWorldAndOrbitsTheCamera)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    s_TerrainRuns = 0;
    g_HDRFramePasses[HDR_PASS_TERRAIN] = CountTerrain;
    g_HDRFrameInputs.mainMenu = true;
    float savedFreeLook = gv_freelook;
    // Free look is forced off so the orbit camera drives the view. It is restored before the
    // position check, which reads the orbit's result.
    gv_freelook = 0.0f;
    m_Frame.Journal()->Clear();
    m_Frame.RunFrame();
    EXPECT_EQ(s_TerrainRuns, 0);
    EXPECT_TRUE(FrameUsed("FinalPass_RGBE8_MainMenuViz"));
    EXPECT_EQ(m_Frame.Journal()->Count("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x66151515 }), 1);
    gv_freelook = savedFreeLook;
    // The engine stores the view position negated, as the eye is set elsewhere with -eye, so 5 m
    // up reads as -5.
    EXPECT_FLOAT_EQ(g_Engine.m_vViewPosition.y, -5.0f);   // the orbit eye stands 5 m up
}

namespace
{
    // One record per hooked pass: checked shows the hook ran, and matches holds its verdict.
    struct DepthCheck
    {
        const char* pass;
        bool        checked;
        bool        matches;
    };
    DepthCheck s_Checks[3];

    // The bound depth surface, if any, must have the target's sample count
    // and cover it.
    void CheckDepthUnder(int index)
    {
        IDirect3DDevice9* device = g_pD3DDevice;
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* depth = nullptr;
        // Both getters add a reference to any surface they return, which the Releases below
        // balance.
        device->GetRenderTarget(0, &target);
        device->GetDepthStencilSurface(&depth);
        s_Checks[index].checked = true;
        // Matches starts true, so a pass with no target or no depth surface bound passes; only a
        // bound pair is compared.
        s_Checks[index].matches = true;
        if (target && depth)
        {
            D3DSURFACE_DESC t = {}, d = {};
            target->GetDesc(&t);
            depth->GetDesc(&d);
            // The depth surface may be larger than the target but not smaller, and its multisample
            // type must be equal.
            s_Checks[index].matches = t.MultiSampleType == d.MultiSampleType && d.Width >= t.Width &&
                                      d.Height >= t.Height;
        }
        if (target)
            target->Release();
        if (depth)
            depth->Release();
    }
    void CheckParticles() { CheckDepthUnder(0); }
    void CheckGPUParticles() { CheckDepthUnder(1); }
    void CheckOverlay() { CheckDepthUnder(2); }
}

TEST_F(HDRFrameRecording, MultisampledFrameDrawsEveryTargetOverAMatchingDepthSurface)
{
    // MSAA is set before CreateAndReset so the targets it creates use four samples; the assert on
    // g_bUseMultiSample confirms it took effect.
    gv_msaa_amount = 4.0f;
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    ASSERT_EQ(g_bUseMultiSample, 1);
    // Each slot starts unchecked so a hook that never runs fails the checked expectation.
    s_Checks[0] = { "deferred particles", false, false };
    s_Checks[1] = { "GPU particles", false, false };
    s_Checks[2] = { "world overlay", false, false };
    g_HDRFramePasses[HDR_PASS_DEFERRED_PARTICLES] = CheckParticles;
    g_HDRFramePasses[HDR_PASS_GPU_PARTICLES] = CheckGPUParticles;
    g_HDRFramePasses[HDR_PASS_HEADSET_GUI_PLANE] = CheckOverlay;
    m_Frame.RunFrame();
    for (const DepthCheck& check : s_Checks)
    {
        EXPECT_TRUE(check.checked) << check.pass;
        EXPECT_TRUE(check.matches) << check.pass;
    }
}

namespace
{
    int s_OverlayRuns = 0;
    void CountOverlay() { ++s_OverlayRuns; }
}

// With a headset the render step halves the width and runs one frame per
// eye; each eye's final quad covers its own half, wraps on every sampler,
// and the world overlay is not drawn a second time onto the final target.
TEST_F(HDRFrameRecording, HeadsetEyesComposeIntoTheirOwnHalves)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    g_HDRFrameInputs.headset = true;
    g_HDRFramePasses[HDR_PASS_WORLD_OVERLAY] = CountOverlay;
    const int half = CHDRTestFrame::kSize / 2;
    g_DisplayModes[0].width = half;   // as the render step sets it for the eyes
    // Each eye is driven by hand rather than through RunFrame so that eye 0 or 1 can be passed
    // instead of -1.
    for (int eye = 0; eye < 2; ++eye)
    {
        // The counter and journal are cleared per eye, so each eye's overlay count and journal
        // searches cover that eye alone.
        s_OverlayRuns = 0;
        m_Frame.Journal()->Clear();
        m_Frame.Device()->BeginScene();
        UpdateHDRFrameParams();
        RenderHDRFrame(m_Frame.Device(), eye);
        m_Frame.Device()->EndScene();
        CGraphicsJournal* journal = m_Frame.Journal();
        int final = journal->FindLast("EffectBeginPass:FinalPass_RGBE8_DOF");
        if (final < 0)
            final = journal->FindLast("EffectBeginPass:FinalPass_RGBE8");
        ASSERT_GE(final, 0) << journal->Dump();
        // Each eye's viewport is half the width at x = eye x 32 and full height. For eye 1 that is
        // (32, 0, 32, 64).
        int viewport = journal->Find("SetViewport", { eye * half, 0, half, CHDRTestFrame::kSize }, final);
        int draw = journal->Find("DrawPrimitiveUP", {}, final);
        ASSERT_GE(viewport, 0) << "eye " << eye << journal->Dump(final);
        EXPECT_LT(viewport, draw);
        // Every one of sampler slots 0 to 10 must be set to wrap U after the final pass begins.
        for (int slot = 0; slot < 11; ++slot)
            EXPECT_GE(journal->Find("SetSamplerState", { slot, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP }, final), 0)
                << "eye " << eye << " slot " << slot;
        EXPECT_EQ(s_OverlayRuns, 1) << "eye " << eye;   // only into the overlay target
    }
}
