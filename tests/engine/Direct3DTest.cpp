/*
 * Tests the display-mode, projection and startup rules as plain functions, then the device life
 * cycle on the recording graphics backend. RecordingDevice creates the device the way entering the
 * game does and keeps its journal of graphics calls for searching. Its TearDown shuts the device
 * down and clears the backend choice. The reset test merges log, console, journal and watched
 * pointer values into one ordered timeline. Tests that change engine globals save them first and
 * restore them at the end.
 */
#include "engine/CallJournal.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "models/MS3DAnimatedModel.h"
#include "engine/GameEngine.h"
#include "render/ImposterSystem.h"
#include "engine/MonitorNames.h"
#include "engine/Oculus.h"
#include "platform/d3d9/Caps9.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "platform/headset/Headset.h"
#include "render/Camera.h"
#include "render/GPUParticles.h"
#include "render/ScreenSpacePasses.h"
#include "tests/support/CallTimeline.h"
#include "tests/support/LoggedRootTest.h"
#include "world/Robot.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    // Gives only the root and the log, so the caps test can create and shut down its own device
    // for each case.
    class StartupLog : public LoggedRootTest
    {
    };

    // A device on the recording backend, made the way entering the game makes it.
    class RecordingDevice : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // The backend is chosen before Initialize, which uses it.
            gfx::SetGraphicsBackend(EGraphicsBackend::kRecording);
            g_bWindowed = 1;
            g_Engine.m_D3D.Initialize();
            g_Engine.m_GameSettings.m_ResolutionIndex = 0;
            g_Engine.m_DisplayModeIndex = 0;
            // Row 0 of the display-mode table is set in both the settings and the engine, and
            // ChangeResolution then creates the device that the assert checks.
            g_Engine.m_D3D.ChangeResolution();
            ASSERT_NE(g_Engine.m_D3D.m_pDevice, nullptr);
            // Tests clear this journal to look at the calls of a single step.
            m_Journal = g_Engine.m_D3D.m_pDevice->GetJournal();
            ASSERT_NE(m_Journal, nullptr);
        }
        void TearDown() override
        {
            // Shuts down before the backend choice is cleared.
            g_Engine.m_D3D.Shutdown();
            gfx::ClearGraphicsBackendChoice();
            LoggedRootTest::TearDown();
        }
        CGraphicsJournal* m_Journal = nullptr;
    };
}

// Full-screen modes need X8R8G8B8, at least 800 x 600 and a rate of 59 to 61. A window drops only
// the rate rule: 1024x768 at 75 is refused full-screen but accepted windowed, while 799 x 600
// fails either way.
TEST(DisplayModes, TakeThirtyTwoBitSizesFromEightHundredBySixHundredAtSixtyHertz)
{
    struct Case { uint32_t width, height, rate; D3DFORMAT format; bool windowed; bool usable; };
    const Case kCases[] = {
        { 1024, 768, 60, D3DFMT_X8R8G8B8, false, true },
        { 1024, 768, 59, D3DFMT_X8R8G8B8, false, true },    // 59.94 Hz reported as 59
        { 1024, 768, 61, D3DFMT_X8R8G8B8, false, true },
        { 1024, 768, 75, D3DFMT_X8R8G8B8, false, false },
        { 1024, 768, 75, D3DFMT_X8R8G8B8, true, true },     // a window fits any listed size
        { 1024, 768, 0, D3DFMT_X8R8G8B8, true, true },
        { 799, 600, 60, D3DFMT_X8R8G8B8, true, false },
        { 800, 599, 60, D3DFMT_X8R8G8B8, true, false },
        { 800, 600, 60, D3DFMT_X8R8G8B8, false, true },
        { 1024, 768, 60, D3DFMT_A8R8G8B8, false, false },
    };
    for (const Case& c : kCases)
    {
        // Fills width, height, refresh rate and format, in D3DDISPLAYMODE's field order.
        D3DDISPLAYMODE mode = { c.width, c.height, c.rate, c.format };
        EXPECT_EQ(IsUsableDisplayMode(mode, c.windowed), c.usable) << c.width << "x" << c.height << "@" << c.rate;
    }
}

// Worked values from 60 degrees: looking 40 degrees down adds 22.5 for 82.5, while -0.3 radians
// adds nothing. Firing zoom subtracts, so 15 gives 45, and 7.5 combined with the downward look
// gives 75. Zoom gives 20. Results are kept within 5 to 120, so 110 looking steeply down stops at
// 120, and 8 minus 15 stops at 5.
TEST(Projection, FieldOfViewWidensLookingDownZoomsAndStaysWithinLimits)
{
    struct Case { float fov; float firingZoom; float pitch; bool lookingDown; bool zoom; float expected; };
    const Case kCases[] = {
        { 60.0f, 0.0f, 0.0f, true, false, 60.0f },
        { 60.0f, 0.0f, -0.6981317f, true, false, 82.5f },    // 40 degrees down adds 22.5
        { 60.0f, 0.0f, -0.3f, true, false, 60.0f },          // above -20 degrees adds nothing
        { 60.0f, 0.0f, -0.6981317f, false, false, 60.0f },   // free look, first person or no entity
        { 60.0f, 0.0f, 0.0f, true, true, 20.0f },
        { 110.0f, 0.0f, -1.4f, true, false, 120.0f },
        { 1.0f, 0.0f, 0.0f, false, false, 5.0f },
        { 60.0f, 15.0f, 0.0f, false, false, 45.0f },         // firing narrows the view
        { 60.0f, 7.5f, -0.6981317f, true, false, 75.0f },
        { 8.0f, 15.0f, 0.0f, false, false, 5.0f },
    };
    // The 0.01 tolerance absorbs the rounding of the pitch in radians.
    for (const Case& c : kCases)
        EXPECT_NEAR(ComputeProjectionFov(c.fov, c.firingZoom, c.pitch, c.lookingDown, c.zoom), c.expected, 0.01f)
            << c.fov << " " << c.firingZoom << " " << c.pitch;
}

TEST(StartupRules, ResolutionAndWindowedVariablesOverTheSettings)
{
    struct Case { float width, height; int fileWidth, fileHeight; int width_, height_; };
    const Case kCases[] = {
        { 800.0f, 600.0f, 1920, 1080, 800, 600 },     // the defaults decide over the file
        { -1.0f, -1.0f, 1920, 1080, 1920, 1080 },     // negative lets the file stand
        { 640.0f, 600.0f, 1920, 1080, 800, 600 },     // both replaced, not only the width
        { -1.0f, 600.0f, 1024, 500, 800, 600 },
        { 1280.9f, 720.2f, 0, 0, 1280, 720 },
    };
    for (const Case& c : kCases)
    {
        CGameSettings settings;
        settings.m_ResolutionWidth = c.fileWidth;
        settings.m_ResolutionHeight = c.fileHeight;
        ApplyResolutionVariables(c.width, c.height, &settings);
        EXPECT_EQ(settings.m_ResolutionWidth, c.width_) << c.width;
        EXPECT_EQ(settings.m_ResolutionHeight, c.height_) << c.width;
    }
    struct Windowed { float variable; uint8_t file; uint8_t expected; };
    // Per the cases, 0 forces windowed off, 1 and 2 force it on, and -1 keeps the file's value.
    const Windowed kWindowed[] = { { 0.0f, 1, 0 }, { 1.0f, 0, 1 }, { 2.0f, 0, 1 }, { -1.0f, 1, 1 }, { -1.0f, 0, 0 } };
    for (const Windowed& w : kWindowed)
    {
        CGameSettings settings;
        settings.m_Windowed = w.file;
        ApplyWindowedVariable(w.variable, &settings);
        EXPECT_EQ(settings.m_Windowed, w.expected) << w.variable;
    }
}

TEST(StartupRules, DisplayModeChoiceFallsBackToTheLast1024By768Row)
{
    // Saves the global table. Only EXPECT checks follow, so the restore at the end is reached even
    // when one fails.
    DisplayMode saved[kMaxDisplayModes];
    std::copy(g_DisplayModes, g_DisplayModes + kMaxDisplayModes, saved);
    const DisplayMode kTable[] = { { 800, 600 }, { 1024, 768 }, { 1280, 720 }, { 1024, 768 }, { 1280, 720 } };
    // Zeroes every row first, so only the five rows of kTable are seen.
    std::fill(g_DisplayModes, g_DisplayModes + kMaxDisplayModes, DisplayMode{ 0, 0 });
    std::copy(std::begin(kTable), std::end(kTable), g_DisplayModes);
    struct Case { int width, height; bool host; int index; bool matched; };
    const Case kCases[] = {
        { 1280, 720, false, 4, true },      // the last matching row wins
        { 800, 600, false, 0, true },
        { 1920, 1080, false, 3, false },    // missing: the last 1024 x 768 row
        { 800, 600, true, 3, false },       // a host window never looks at the request
    };
    for (const Case& c : kCases)
    {
        // The first argument is the index kept when the table has no 1024 x 768 row; -5 comes back
        // as 0.
        ResolutionChoice choice = ChooseDisplayMode(2, c.width, c.height, c.host);
        EXPECT_EQ(choice.index, c.index) << c.width << "x" << c.height;
        EXPECT_EQ(choice.matched, c.matched) << c.width << "x" << c.height;
    }
    // Turns both 1024 x 768 rows into 640 x 480, leaving no such row.
    g_DisplayModes[1] = g_DisplayModes[3] = DisplayMode{ 640, 480 };
    EXPECT_EQ(ChooseDisplayMode(2, 1920, 1080, false).index, 2);    // no 1024 x 768 row: unchanged
    EXPECT_EQ(ChooseDisplayMode(-5, 1920, 1080, false).index, 0);
    std::copy(saved, saved + kMaxDisplayModes, g_DisplayModes);
}

// Expects shader level 7, immediate presentation and a D24S8 depth-stencil buffer. It also expects
// the journal to show the render-state defaults, the FVF and the projection set at creation.
TEST_F(RecordingDevice, CreationAppliesTheStateDefaultsAndTheProjection)
{
    EXPECT_GE(g_Engine.m_D3D.m_NumDisplayModes, 1);
    EXPECT_EQ(g_Engine.m_D3D.m_PixelShaderLevel, 7);
    EXPECT_EQ(g_Engine.m_D3D.m_PresentParams.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(g_Engine.m_D3D.m_PresentParams.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_GE(m_Journal->Find("SetRenderState", { D3DRS_ALPHAREF, 0x88 }), 0);
    EXPECT_GE(m_Journal->Find("SetRenderState", { D3DRS_CULLMODE, D3DCULL_CW }), 0);
    EXPECT_GE(m_Journal->Find("SetRenderState", { D3DRS_FOGCOLOR, 0x00C0C0C0 }), 0);
    EXPECT_GE(m_Journal->Find("SetFVF", { 0x352 }), 0);
    EXPECT_GE(m_Journal->Find("SetTransform", { D3DTS_PROJECTION }), 0);
    EXPECT_NE(g_Engine.m_pSprite, nullptr);
    EXPECT_NE(Log().find("CDirect3D::[  Vertex Processing Mode: Hardware Vertex Processing ]"), std::string::npos);
}

TEST_F(RecordingDevice, ResetWithoutForceOnAHealthyDeviceDoesNothing)
{
    // Both journals are cleared so that only the non-forced call below is counted.
    m_Journal->Clear();
    ClearCallJournal();
    g_Engine.m_D3D.ResetDevice(false);
    EXPECT_EQ(m_Journal->Count("Reset"), 0);
    EXPECT_EQ(Log().find("CGUI::[Deleting GUI...]"), std::string::npos);
}

// The whole reset in one list: the stubs' calls and, between them, what the
// built steps do (the loading screen's frame and the device's reset in the
// device's journal; the font, sprite, line, GUI targets, render groups and
// the headset's eye texture going and coming back; the log and console
// lines). A first reset makes everything that the second then releases; a
// headset is open so that its eye texture and render set-up take part.
// Steps with no stub between them are seen together, so only their order
// against the stubs (and the order the probes are watched in) counts.
TEST_F(RecordingDevice, ResetReleasesEverythingBeforeTheResetAndRecreatesInOrder)
{
    // Globals restored at the end of the test.
    const float   savedDk2 = gv_use_oculus_vr_dk2, savedFov = gv_fov;
    const uint8_t savedFirstPerson = g_bFirstPersonCamera, savedWindowed = g_bWindowed;
    const bool    savedEngineWindowed = g_Engine.m_Windowed;
    hmd::CFakeHeadset headset;
    // The headset object becomes the backend, and the DK2 variable lets detection open it.
    hmd::SetBackend(&headset);
    gv_use_oculus_vr_dk2 = 1.0f;
    DetectOculusHeadset();
    ASSERT_TRUE(IsOculusHmdOpen());
    // This first forced reset creates the font, GUI targets, eye texture and render groups, so the
    // timed reset below has all of them to release.
    g_Engine.m_D3D.ResetDevice(true);
    ASSERT_NE(g_Engine.m_D3D.m_pFont, nullptr);
    ASSERT_NE(g_pMiniMapRenderTexture, nullptr);
    ASSERT_NE(g_pOculusEyeTexture, nullptr);
    ASSERT_GT(g_Engine.m_RenderGroupCount, 0);
    // Prints a pointer as a decimal string, so a watched value changes whenever its object is
    // released or made again.
    auto pointer = [](const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); };
    {
        // The timeline lives only in this block, so its watches end before the headset is shut
        // down.
        CCallTimeline timeline;
        timeline.WatchConsole(g_Console);
        timeline.WatchLog();
        timeline.WatchGraphics([this] { return m_Journal; });
        timeline.WatchValue("font", [&] { return pointer(g_Engine.m_D3D.m_pFont); });
        timeline.WatchValue("sprite", [&] { return pointer(g_Engine.m_pSprite); });
        timeline.WatchValue("line", [&] { return pointer(g_Engine.m_pLine); });
        timeline.WatchValue("GUI targets", [&] { return pointer(g_pMiniMapRenderTexture); });
        // The heat blur and the post-processing target hold a texture each, so
        // their releases show.
        ASSERT_EQ(g_Engine.m_D3D.m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                          &g_Engine.m_pHeatBlurTexture, nullptr),
                  S_OK);
        ASSERT_EQ(g_Engine.m_D3D.m_pDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A16B16G16R16F,
                                                          D3DPOOL_DEFAULT, &g_pPostProcessingTexture, nullptr),
                  S_OK);
        timeline.WatchValue("heat blur", [&] { return pointer(g_Engine.m_pHeatBlurTexture); });
        timeline.WatchValue("post processing", [&] { return pointer(g_pPostProcessingTexture); });
        timeline.WatchValue("projective textures", [&] { return pointer(g_Engine.m_pProjectedZBuffer); });
        timeline.WatchValue("render groups", [] { return std::to_string(g_Engine.m_RenderGroupCount); });
        timeline.WatchValue("robot declaration", [&] { return pointer(g_pRobotVertexDeclaration); });
        timeline.WatchValue("GPU particles", [&] { return pointer(g_pGPUParticleDataVB); });
        timeline.WatchValue("eye texture", [&] { return pointer(g_pOculusEyeTexture); });
        timeline.WatchValue("imposter atlas", [&] { return pointer(g_ImposterRenderTexture[0].m_pTexture); });
        timeline.WatchValue("imposter records", [&] { return pointer(g_ImposterSystem.m_pRecords); });
        // An instanced-human slot holding a buffer shows when the slots are released.
        ASSERT_EQ(g_Engine.m_D3D.m_pDevice->CreateVertexBuffer(48, 0, 0, D3DPOOL_MANAGED,
                                                               &g_AnimatedHumans[0].m_pAnimationBuffer, nullptr),
                  S_OK);
        timeline.WatchValue("instanced humans", [&] { return pointer(g_AnimatedHumans[0].m_pAnimationBuffer); });
        // Cleared so that Count sees only this reset.
        m_Journal->Clear();
        g_Engine.m_D3D.ResetDevice(true);
        EXPECT_EQ(m_Journal->Count("Reset"), 1);
        // With few stand-ins left between them, the release and the set-up
        // are seen at one or two looks; their log lines keep the true order.
        EXPECT_EQ(timeline.FirstOutOfOrder({
                      // release, in order
                      "log:Terrain::OnDestroyDevice()", "log:CGUI::[Deleting GUI...]",
                      "log:HDRFormatsOnLostDevice()", "log:HDRFormatsOnDestroyDevice()",
                      "log:ATTEMPTING D3DDEVICE RESET", "log:Device reset completed succesfully",
                      "log:Creating font 'Palatino Linotype', size 12",
                      // recreate, in order
                      "log:Initializing Projective Textures", "log:InitGPUTerrain()",
                      "log:Terrain::OnDestroyDevice()",   // the environment reload, no world loaded
                      "log:InitRobots()", "log:InitParticles()", "log:SetupHeatBlur()",
                      "log:LoadScreenSpaceShadows()",
                      "log:Loading Effect file 'data\\shaders\\gpuparticles.shader'",
                      "log:Creating cubemap...", "log:HDRFormatsOnLostDevice()", "log:HDRFormatsOnDestroyDevice()",
                      "log:HDRFormatsOnCreateDevice() - START", "log:HDRFormatsOnResetDevice() - START" }),
                  "")
            << timeline.Dump();
        // Nothing is released after the reset that the set-up then needs,
        // and nothing is made before it.
        long reset = timeline.Find("gfx:Reset");
        // The imposter atlas and records are there again after the reset.
        EXPECT_NE(g_ImposterRenderTexture[0].m_pTexture, nullptr);
        EXPECT_NE(g_ImposterSystem.m_pRecords, nullptr);
        EXPECT_GT(timeline.Find("log:InitRobots()"), timeline.Find("log:Device reset completed succesfully"));
        EXPECT_GE(reset, 0);
        EXPECT_GT(timeline.Find("log:Creating font 'Palatino Linotype', size 12"),
                  timeline.Find("log:Device reset completed succesfully"));
        // Searching from the reset's position, the GUI targets must change again after it.
        EXPECT_GE(timeline.Find("GUI targets", reset), 0);   // made again with the projective textures
        EXPECT_NE(g_pMiniMapRenderTexture, nullptr);
    }
    // A successful reset leaves the lost flag cleared.
    EXPECT_EQ(g_DeviceLost, 0);
    EXPECT_NE(Log().find("CDirect3D::[Device reset completed succesfully.]"), std::string::npos);
    // The headset is shut before its backend is unset, and then the saved globals go back.
    ShutdownOculus();
    hmd::SetBackend(nullptr);
    gv_use_oculus_vr_dk2 = savedDk2;
    gv_fov = savedFov;
    g_bFirstPersonCamera = savedFirstPerson;
    g_bWindowed = savedWindowed;
    g_Engine.m_Windowed = savedEngineWindowed;
}

TEST_F(RecordingDevice, ALostDeviceSkipsFramesUntilItCanBeReset)
{
    // After the loss, the first WaitForLostDevice call reports it and sets g_DeviceLost to 1.
    g_Engine.m_D3D.m_pDevice->SimulateDeviceLoss(1);
    EXPECT_TRUE(g_Engine.m_D3D.WaitForLostDevice());
    EXPECT_EQ(g_DeviceLost, 1);
    EXPECT_FALSE(g_Engine.m_D3D.WaitForLostDevice());   // not reset yet: rendering goes on to Present
    // A non-forced reset does reset a lost device, clearing the flag and making the cooperative
    // level S_OK again.
    g_Engine.m_D3D.ResetDevice(false);
    EXPECT_EQ(g_DeviceLost, 0);
    EXPECT_EQ(g_Engine.m_D3D.m_pDevice->TestCooperativeLevel(), S_OK);
}

// Settings row 9999 is past the table. Toggling brings the engine's index back into range and
// writes that index back into the settings.
TEST_F(RecordingDevice, ToggleKeepsAnOutOfRangeSettingsRowInTheTable)
{
    g_Engine.m_GameSettings.m_ResolutionIndex = 9999;
    g_Engine.m_D3D.ToggleFullscreen();
    EXPECT_GE(g_Engine.m_DisplayModeIndex, 0);
    EXPECT_LT(g_Engine.m_DisplayModeIndex, g_Engine.m_D3D.m_NumDisplayModes);
    EXPECT_EQ(g_Engine.m_GameSettings.m_ResolutionIndex, g_Engine.m_DisplayModeIndex);
    EXPECT_GT(g_Engine.m_D3D.m_PresentParams.BackBufferWidth, 0u);
}

// Only files with the current format's extension count. Under format 2, Screenshot0.png is taken,
// so the next number is 1 even though Screenshot1.bmp exists. Under format 0 the .png is ignored,
// so 0 is free again. The path has no extension and nothing is written.
TEST_F(RecordingDevice, ScreenshotsTakeTheFirstUnusedNumber)
{
    gv_screenshot_format = 2.0f;
    char base[128];
    ASSERT_TRUE(CDirect3D::NextScreenshotPath("Skarnhold", base, sizeof(base)));
    EXPECT_STREQ(base, "data\\screenshots\\Skarnhold_Screenshot0");
    m_Root.WriteFile("data/screenshots/Skarnhold_Screenshot0.png", "old");
    m_Root.WriteFile("data/screenshots/Skarnhold_Screenshot1.bmp", "other format");
    ASSERT_TRUE(CDirect3D::NextScreenshotPath("Skarnhold", base, sizeof(base)));
    EXPECT_STREQ(base, "data\\screenshots\\Skarnhold_Screenshot1");
    gv_screenshot_format = 0.0f;
    ASSERT_TRUE(CDirect3D::NextScreenshotPath("Skarnhold", base, sizeof(base)));
    EXPECT_STREQ(base, "data\\screenshots\\Skarnhold_Screenshot0");
    EXPECT_EQ(m_Root.ReadFile("data/screenshots/Skarnhold_Screenshot0.png"), "old");
}

// The caps log and the texture memory figure say what the backend
// supports, not what a card of old would: here a driver without block
// compression and with 256 MB free, then one that does not say.
TEST_F(StartupLog, DeviceCapsAreLoggedAsTheBackendReportsThem)
{
    // The first case has 256 MB free; the second reports no memory, so the figure comes out as 0.
    struct Case { uint64_t memory; uint32_t side; const char* sides; double megabytes; };
    const Case kCases[] = {
        { uint64_t(256) << 20, 4096, "CDirect3D::[    Maximum texture dimensions: 4096x4096]", 256.0 },
        { 0, 8192, "CDirect3D::[    Maximum texture dimensions: 8192x8192]", 0.0 },
    };
    for (const Case& c : kCases)
    {
        BackendCapabilities caps;
        caps.blockCompression = false;
        caps.textureMemoryBytes = c.memory;
        caps.maxTextureSide = c.side;
        // Capabilities are set before the backend is chosen and the device is created, so the caps
        // log reports them.
        gfx::SetRecordingCapabilities(caps);
        gfx::SetGraphicsBackend(EGraphicsBackend::kRecording);
        // Later checks read only the log added after this point, which belongs to this case.
        size_t before = Log().size();
        g_Engine.m_D3D.Initialize();
        g_Engine.m_DisplayModeIndex = 0;
        g_Engine.m_GameSettings.m_ResolutionIndex = 0;
        g_Engine.m_D3D.ChangeResolution();
        ASSERT_NE(g_Engine.m_D3D.m_pDevice, nullptr);
        std::string log = Log().substr(before);
        for (const char* line : { "CDirect3D::[    Maximum number of lights: 0]",
                                  "CDirect3D::[    Maximum vertex blend matrices: 0]",
                                  "CDirect3D::[    Maximum simultaneous textures: 4]",
                                  "CDirect3D::[    Maximum texture blend stages: 4]", c.sides })
            EXPECT_NE(log.find(line), std::string::npos) << line;
        char memory[64];
        // Builds the expected line from the whole number of megabytes: 256 for the first case, 0
        // for the second.
        snprintf(memory, sizeof memory, "CDirect3D::[  %d (mb) Texture Memory ]", static_cast<int>(c.megabytes));
        EXPECT_NE(log.find(memory), std::string::npos) << memory;
        EXPECT_EQ(g_TextureMemoryMB, c.megabytes);
        EXPECT_EQ(g_Engine.m_D3D.m_Caps.MaxAnisotropy, 1u);
        // Block compression is switched off, so the device reports DXT1 textures as not available.
        EXPECT_EQ(g_Engine.m_D3D.m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                                           D3DFMT_DXT1),
                  D3DERR_NOTAVAILABLE);
        // Shuts down each case, so the next Initialize starts fresh.
        g_Engine.m_D3D.Shutdown();
    }
    // Puts the default capabilities back for later tests.
    gfx::ResetRecordingCapabilities();
    gfx::ClearGraphicsBackendChoice();
}

TEST(MonitorNames, NameTheDisplayOfEachAdapter)
{
    // Record 99 matches no adapter, and a null record gives the same fallback name. With SDL video
    // not yet started, the description query is empty.
    MonitorRecord outside = { 99 };
    EXPECT_EQ(GetMonitorFriendlyName(&outside), "Unknown monitor");
    EXPECT_EQ(GetMonitorFriendlyName(nullptr), "Unknown monitor");
    EXPECT_EQ(QueryMonitorDescriptions(0), "");
    // The real monitor names need SDL's video subsystem.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    MonitorRecord first = { 0 };
    std::string name = GetMonitorFriendlyName(&first);
    // Adapter 0's name ends in " #1": the number is one-based.
    EXPECT_EQ(name.substr(name.size() - 3), " #1") << name;
    char line[kMonitorTextLength];
    char monitor[kMonitorTextLength];
    CDirect3D d3d;
    d3d.GetMonitorName(0, line, monitor);
    EXPECT_EQ(std::string(monitor), name);
    // The line pairs the adapter with the monitor's name and DISPLAY1.
    EXPECT_NE(std::string(line).find("] -> [" + name + " (DISPLAY1)]"), std::string::npos) << line;
    // Stops the video subsystem this test started.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
