// The engine's sequences end to end: start-up, entering the game, the frame
// in its four states, the render step, and the shutdown; in this process on
// the recording and gl backends, and the whole program under an X server.
#include "engine/CallJournal.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineState.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "engine/WinMain.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "platform/headset/Headset.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"
#include "ui/GUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Returns the index of the first journal entry equal to call at or after from, or -1 when
    // there is none. from is capped at the journal size, so a start past the end gives -1.
    long IndexOf(const char* call, long from = 0)
    {
        const std::vector<std::string>& journal = GetCallJournal();
        auto it = std::find(journal.begin() + std::min<long>(from, journal.size()), journal.end(), call);
        return it == journal.end() ? -1 : static_cast<long>(it - journal.begin());
    }

    // Each named call after the one before it; the failing name otherwise.
    std::string FirstOutOfOrder(std::initializer_list<const char*> calls)
    {
        // Each search starts one past the previous match, so a name listed twice must appear
        // twice. For the journal A, B, A and the calls A, A, the matches are 0 and then 2, and the
        // result is empty.
        long previous = -1;
        for (const char* call : calls)
        {
            long at = IndexOf(call, previous + 1);
            if (at < 0)
                return call;
            previous = at;
        }
        // An empty string means every name was found in order; the tests compare against it.
        return "";
    }

    // The engine started once in this process, with a windowed 800 x 600 game.
    class StartedEngine : public testing::Test
    {
    protected:
        // Picks the backend, writes a config for a windowed game with a log file, and clears the
        // journal so that only start-up calls are recorded. It then initializes the global engine,
        // which must end with a device.
        void Start(EGraphicsBackend backend)
        {
            // The check relies on m_LoggingOn staying set after an earlier start in this process.
            if (g_Engine.m_LoggingOn)
                GTEST_SKIP() << "the engine starts once a process";
            gfx::SetGraphicsBackend(backend);
            m_Root.WriteFile("Config.cfg", "gv_freelook 0\ngv_windowed 1\ngv_use_logfile 1\n");
            ClearCallJournal();
            g_Engine.Initialize();
            ASSERT_NE(g_Engine.m_D3D.m_pDevice, nullptr);
        }
        // Shuts down only while a device exists, so a skipped start, or a test that already called
        // Shutdown, is not shut down a second time. The backend choice is cleared in every case.
        void TearDown() override
        {
            if (g_Engine.m_D3D.m_pDevice)
                g_Engine.Shutdown();
            gfx::ClearGraphicsBackendChoice();
        }
        // Reads the whole log file in 4096-byte chunks; the result is empty when the file cannot
        // be opened.
        std::string Log() const
        {
            FILE* file = sys::OpenFile(g_Engine.m_LogFileName, "rb");
            std::string text;
            char chunk[4096];
            for (size_t got; file && (got = fread(chunk, 1, sizeof(chunk), file)) > 0;)
                text.append(chunk, got);
            if (file)
                fclose(file);
            return text;
        }
        TempRoot m_Root;
    };
}

TEST_F(StartedEngine, StartsUpInOrderAndRunsTheFrameInEachState)
{
    Start(EGraphicsBackend::kRecording);
    // Only the relative order of these calls is checked; other calls may fall between them.
    EXPECT_EQ(FirstOutOfOrder({ "CGameEngine::Initialize", "CSteamworks::Initialize", "InitializeOculus",
                                "InitEntityTables", "CDirect3D::Initialize", "CXAudio::Initialize",
                                "CClient::Initialize", "InitWeaponTable", "CGameEngine::EnterGame",
                                "CGameEngine::SetResolution", "CDirect3D::ChangeResolution", "CDirect3D::PostReset",
                                "CGameEngine::SetWeatherCondition", "HDRFormatsOnCreateDevice", "CreateGPUParticles",
                                "InitRobots", "CreateWaterResources", "CGUI::LoadResources",
                                "CGUI::PerformMenuAction", "CXAudio::Update" }),
              "");
    EXPECT_EQ(g_Engine.m_EngineState, ENGINE_STATE_RUNNING);
    EXPECT_EQ(gv_shadows, 0.0f);
    std::string log = Log();
    size_t banner = log.find("started (netcode v13)");
    size_t entering = log.find("CGameEngine::[Entering game]");
    size_t state = log.find("CGameEngine::[Engine state changed to '1']");
    ASSERT_NE(banner, std::string::npos);
    EXPECT_LT(banner, entering);
    EXPECT_LT(entering, state);

    // Running: the subsystems in order, then the view and the render step.
    ClearCallJournal();
    g_Engine.Frame();
    EXPECT_EQ(FirstOutOfOrder({ "CSteamworks::Update", "CMasterClient::Update", "CXAudio::Update",
                                "UpdateOculusStatus", "CClient::Update", "CGUI::UpdateFrame", "CGameWorld::Update",
                                "CGameEngine::StartWorld", "CGameEngine::RenderGUI" }),
              "");
    // A menu screen: network and GUI, not the world.
    g_Engine.m_GUI.menuScreen = 1;
    ClearCallJournal();
    g_Engine.Frame();
    EXPECT_GE(IndexOf("CClient::Update"), 0);
    EXPECT_EQ(IndexOf("CGameWorld::Update"), -1);
    g_Engine.m_GUI.menuScreen = 0;
    // Paused: nothing advances, the frame is still drawn.
    g_Engine.m_Paused = true;
    // The clock is read before the paused frame so the test can show that it did not move.
    float clock = g_Engine.m_Clock2;
    ClearCallJournal();
    g_Engine.Frame();
    EXPECT_EQ(IndexOf("CClient::Update"), -1);
    EXPECT_GE(IndexOf("GenerateInteriorLights"), 0);
    EXPECT_GE(IndexOf("CGameEngine::StartWorld"), 0);
    EXPECT_EQ(g_Engine.m_Clock2, clock);
    g_Engine.m_Paused = false;
    // Before the game (-99) only the input step runs.
    g_Engine.m_EngineState = ENGINE_STATE_STARTING;
    ClearCallJournal();
    g_Engine.Frame();
    EXPECT_EQ(IndexOf("CSteamworks::Update"), -1);
    EXPECT_EQ(IndexOf("CGameEngine::StartWorld"), -1);
    g_Engine.m_EngineState = ENGINE_STATE_RUNNING;
}

TEST_F(StartedEngine, AHeadsetThatTakesNoFrameStillPresentsThroughTheDevice)
{
    Start(EGraphicsBackend::kRecording);
    // The recording device keeps a journal of device calls, and Present is counted in it to see
    // whether the device or the headset showed the frame.
    CGraphicsJournal* journal = g_Engine.m_D3D.m_pDevice->GetJournal();
    ASSERT_NE(journal, nullptr);
    gv_use_oculus_vr_dk2 = 1.0f;     // no headset is open
    journal->Clear();
    g_Engine.Render();
    EXPECT_EQ(journal->Count("Present"), 1);

    hmd::CFakeHeadset fake;          // a headset that takes the frame: the device does not present
    // The fake backend is installed before detection, so DetectOculusHeadset finds it and VR
    // becomes active.
    hmd::SetBackend(&fake);
    DetectOculusHeadset();
    ASSERT_TRUE(IsVRActive());
    journal->Clear();
    g_Engine.Render();
    EXPECT_EQ(journal->Count("Present"), 0);
    EXPECT_EQ(fake.m_SubmittedFrames, 1);
    EXPECT_EQ(GetCurrentDisplayMode().width, g_Engine.m_D3D.m_ViewportWidth);   // the per-eye width is put back
    // The headset, the backend and the option are undone so that later tests in this process start
    // without VR.
    ShutdownOculus();
    hmd::SetBackend(nullptr);
    gv_use_oculus_vr_dk2 = 0.0f;
}

TEST_F(StartedEngine, RunsAHundredFramesOnTheGlBackendAndSavesAScreenshot)
{
    Start(EGraphicsBackend::kGl);
    for (int frame = 0; frame < 100; ++frame)
        g_Engine.Frame();
    EXPECT_EQ(g_Engine.m_EngineState, ENGINE_STATE_RUNNING);
    // No device loss may occur over the hundred frames on the gl backend.
    EXPECT_EQ(g_DeviceLost, 0);
    // With format 0 the test expects a .bmp file, the first one numbered 0.
    gv_screenshot_format = 0.0f;
    char base[128];
    // NextScreenshotPath writes the next path prefix into the 128-byte buffer, and SaveScreenshot
    // is handed that prefix.
    ASSERT_TRUE(CDirect3D::NextScreenshotPath("Skarnhold", base, sizeof(base)));
    EXPECT_EQ(g_Engine.m_D3D.SaveScreenshot(base), S_OK);
    EXPECT_TRUE(sys::FileExists("data\\screenshots\\Skarnhold_Screenshot0.bmp"));
    // Shutdown here clears the device, so TearDown skips its own shutdown, and the log must end
    // with the stop line.
    g_Engine.Shutdown();
    EXPECT_EQ(g_Engine.m_D3D.m_pDevice, nullptr);
    EXPECT_NE(Log().find("CGameEngine::[.exe stopped]"), std::string::npos);
}

TEST(Headset, EyeViewportsAndHeadAngles)
{
    OculusEyeViewport eyes[kNumOculusEyes];
    // The 1920 width splits into two eyes of 960. The odd width 1921 still gives 960 per eye and
    // places the right eye at 961, which is 1921 - 960.
    ComputeOculusEyeViewports(1920, 1080, eyes);
    EXPECT_EQ(eyes[0].width, 960);
    EXPECT_EQ(eyes[1].x, 960);
    ComputeOculusEyeViewports(1921, 1080, eyes);
    EXPECT_EQ(eyes[0].width, 960);
    EXPECT_EQ(eyes[1].x, 961);
    EXPECT_EQ(eyes[1].width, 960);

    struct Case { float q[4]; float yaw, pitch, roll; };
    // Quaternions are listed x, y, z, w with w last. h is the sine and cosine of 45 degrees, so
    // each of the last three rows is a 90-degree turn about one axis, and the angles come back in
    // degrees.
    const float h = std::sqrt(0.5f);
    const Case kCases[] = {
        { { 0, 0, 0, 1 }, 0, 0, 0 },
        { { 0, h, 0, h }, 90, 0, 0 },
        { { h, 0, 0, h }, 0, 90, 0 },     // the pole: roll folds into yaw
        { { 0, 0, h, h }, 0, 0, 90 },
    };
    for (const Case& c : kCases)
    {
        float yaw = 0, pitch = 0, roll = 0;
        QuaternionToYawPitchRoll(c.q, &yaw, &pitch, &roll);
        EXPECT_NEAR(yaw, c.yaw, 0.01f);
        EXPECT_NEAR(pitch, c.pitch, 0.01f);
        EXPECT_NEAR(roll, c.roll, 0.01f);
    }
}

TEST(Headset, FirstGenerationWithoutAHeadsetEmulatesTheDummyDevice)
{
    // With the first-generation option on and no headset, VR stays off, yet the engine takes 1280
    // x 800, a field of view of 100 and the dummy device's name. gv_fov and the option are put
    // back, but the resolution is left as it was set.
    gv_use_oculus_vr = 1.0f;
    float fov = gv_fov;
    InitializeOculus(g_Engine);
    EXPECT_FALSE(IsVRActive());
    EXPECT_EQ(g_Engine.m_GameSettings.m_ResolutionWidth, 1280);
    EXPECT_EQ(g_Engine.m_GameSettings.m_ResolutionHeight, 800);
    EXPECT_EQ(gv_fov, 100.0f);
    EXPECT_STREQ(g_OculusRenderDesc.productName, "Dummy Device");
    ShutdownOculus();
    gv_use_oculus_vr = 0.0f;
    gv_fov = fov;
}

// The whole program under an X server: "exit" as the last line of
// "Config.cfg" ends it after start-up, cleanly and in order.
TEST(ProgramSmoke, StartsUnderAnXServerAndQuitsOnExitInTheConfigFile)
{
    if (access("/usr/bin/xvfb-run", X_OK) != 0)
        GTEST_SKIP() << "no xvfb-run";
    TempRoot root;
    root.WriteFile("Config.cfg", "gv_freelook 0\ngv_windowed 1\nexit\n");
    // The child moves into the temporary root, sets its environment, silences stdout and runs the
    // program through xvfb-run -a. It exits with 126 when chdir fails and 127 when exec fails.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        if (chdir(root.Path().c_str()) != 0)
            _exit(126);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SKARNHOLD_HEADLESS", "1", 1);
        setenv("SKARNHOLD_LOCK", root.Native("skarnhold.lock").c_str(), 1);
        // Removed so that a graphics choice in the test's own environment does not reach the
        // program.
        unsetenv("SKARNHOLD_GRAPHICS");
        freopen("/dev/null", "w", stdout);
        execl("/usr/bin/xvfb-run", "xvfb-run", "-a", SKARNHOLD_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // Polls every 100 ms, at most 600 times, for about a minute.
    for (int waited = 0; waited < 600 && waitpid(pid, &status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A child still running is killed, reaped with a blocking wait, and the test fails. A child
    // already reaped in the loop makes this call return -1, not 0, and status keeps the value from
    // the loop.
    if (waitpid(pid, &status, WNOHANG) == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end";
    }
    // The program must exit on its own with status 0; a signal fails the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string log;
    // Joins every file in Data/LogFiles in directory order. directory_iterator throws if the
    // directory is missing, so an absent log ends the test with an error.
    for (const auto& entry : std::filesystem::directory_iterator(root.Native("Data/LogFiles")))
    {
        FILE* file = fopen(entry.path().c_str(), "rb");
        char chunk[4096];
        for (size_t got; file && (got = fread(chunk, 1, sizeof(chunk), file)) > 0;)
            log.append(chunk, got);
        if (file)
            fclose(file);
    }
    size_t direct3D = log.find("CDirect3D::[Creating D3D9 Interface]");
    size_t entered = log.find("CGameEngine::[Entering game]");
    size_t device = log.find("CDirect3D::[  Vertex Processing Mode:");
    size_t stopped = log.find("CGameEngine::[.exe stopped]");
    size_t released = log.find("CDirect3D::[Deleting all Direct3D memory]");
    // The markers must run Direct3D creation, entering the game, device creation, stop, then
    // release.
    ASSERT_NE(direct3D, std::string::npos) << log.substr(0, 4000);
    EXPECT_LT(direct3D, entered);
    EXPECT_LT(entered, device);
    EXPECT_LT(device, stopped);
    EXPECT_LT(stopped, released);
    EXPECT_EQ(log.find("Engine state changed to '1'"), std::string::npos);   // the quit stood
}
