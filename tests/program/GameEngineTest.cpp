// The engine's sequences end to end: start-up, entering the game, the frame
// in its four states, the render step, and the shutdown; in this process on
// the recording and gl backends, and the whole program under an X server.
#include "engine/ConsoleVariables.h"
#include "entities/EntityTable.h"
#include "engine/EngineState.h"
#include "engine/GameEngine.h"
#include "net/MasterClient.h"
#include "ui/GUIFrame.h"
#include "engine/Oculus.h"
#include "net/Steamworks.h"
#include "program/WinMain.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "platform/headset/Headset.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"
#include "render/Lights.h"
#include "tests/platform/audio/AudioFixture.h"
#include "tests/support/CallTimeline.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "ui/GUI.h"
#include "city/WorldStart.h"
#include "world/GameWorld.h"
#include "world/ProjectilePool.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    // A headset whose pose reading shows in the timeline: the headset's
    // status step of the frame reads it.
    class PoseMarkingHeadset : public hmd::CFakeHeadset
    {
    public:
        explicit PoseMarkingHeadset(CCallTimeline& timeline) : m_Timeline(timeline) {}
        bool ReadPose(hmd::HeadsetPose* pose) override
        {
            m_Timeline.Mark("headset:pose");
            return CFakeHeadset::ReadPose(pose);
        }

    private:
        CCallTimeline& m_Timeline;
    };

    // The world start's first service call, marked: a look of the timeline
    // between the frame's world update and the world start's loading.
    CCallTimeline* s_pStartTimeline = nullptr;
    void MarkWorldStartBegins() { s_pStartTimeline->Mark("world start:ClearWorldTriggers"); }

    // The engine started once in this process, with a windowed 800 x 600 game.
    class StartedEngine : public testing::Test
    {
    protected:
        void Start(EGraphicsBackend backend, const std::string& moreConfig = "")
        {
            if (g_Engine.m_LoggingOn)
                GTEST_SKIP() << "the engine starts once a process";
            gfx::SetGraphicsBackend(backend);
            m_Root.WriteFile("Config.cfg", "gv_freelook 0\ngv_windowed 1\ngv_use_logfile 1\n" + moreConfig);
            g_Engine.Initialize();
            ASSERT_NE(g_Engine.m_D3D.m_pDevice, nullptr);
        }
        // The sound layer's files (those of the sound engine's own test), rendered
        // into memory: the sound engine starts.
        void ProvideSound()
        {
            m_Root.WriteFile("data/audio/GameAudio.xgs",
                             "<GlobalSettings><Category name='Music'/><Category name='Voiceovers'/></GlobalSettings>");
            m_Root.WriteFile("data/audio/GameAudio.xwb",
                             "<WaveBank name='Effects'><Wave name='tone' file='data\\audio\\tone.wav'/></WaveBank>");
            m_Root.WriteFile("data/audio/GameAudio_Music.xwb",
                             "<WaveBank name='Music' streaming='1'><Wave name='song' file='data\\audio\\song.wav'/>"
                             "</WaveBank>");
            m_Root.WriteFile("data/audio/GameAudio_Voiceovers.xwb",
                             "<WaveBank name='Voiceovers' streaming='1'><Wave name='yes' file='data\\audio\\song.wav'/>"
                             "</WaveBank>");
            m_Root.WriteFile("data/audio/GameAudio.xsb",
                             "<SoundBank><Cue name='Beep'><Variation bank='Effects' wave='tone'/></Cue>"
                             "<Cue name='Song1' category='Music'><Variation bank='Music' wave='song'/></Cue>"
                             "</SoundBank>");
            m_Root.WriteFile("data/audio/MusicPlaylist.txt", "Song1\n");
            m_Root.WriteFile("data/audio/tone.wav", audiotest::ToneWave(440, 0.05));
            m_Root.WriteFile("data/audio/song.wav", audiotest::ToneWave(330, 0.05));
            m_pLoopback = std::make_unique<audiotest::LoopbackOutput>();
        }
        void TearDown() override
        {
            if (g_Engine.m_D3D.m_pDevice)
                g_Engine.Shutdown();
            if (m_pLoopback)
                g_Engine.m_XAudio.Shutdown();
            gfx::ClearGraphicsBackendChoice();
        }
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
        TempRoot                                    m_Root;
        std::unique_ptr<audiotest::LoopbackOutput> m_pLoopback;
    };
}

// The stubs' calls and, between them, what the built steps show: their log
// lines, the sound engine's update (its parity flips) and the headset's pose
// reading. The headset path is on without a headset at start-up, so that its
// detection logs.
TEST_F(StartedEngine, StartsUpInOrderAndRunsTheFrameInEachState)
{
    if (g_Engine.m_LoggingOn)
        GTEST_SKIP() << "the engine starts once a process";
    ProvideSound();
    CCallTimeline timeline;
    // The start fills the entity state rows; no stub runs between that and
    // the device's start any more, so the rows are checked once it is up.
    g_EntityStates[kMaxEntities - 1].slot = -7;
    // The start fills the weapon table again. No stub runs between that and
    // entering the game, so the timeline sees the rows at the entered game's
    // first stub (its weather), after the entering lines.
    memset(g_WeaponTable, 0, sizeof(g_WeaponTable));
    timeline.WatchValue("weapons:rows", [] { return std::string(g_WeaponTable[kFirstGivenWeapon].m_Name); });
    timeline.WatchLog();
    timeline.WatchValue("sound:update", [] { return std::to_string(g_Engine.m_XAudio.m_UpdateParity); });
    g_GameStartTime = -1.0e9;
    Start(EGraphicsBackend::kRecording, "gv_use_oculus_vr_dk2 1\n");
    if (IsSkipped())
        return;
    ASSERT_TRUE(g_Engine.m_XAudio.m_Initialized);
    EXPECT_EQ(g_EntityStates[kMaxEntities - 1].slot, kMaxEntities - 1);
    // Entering the game is a game start for the pad rule, on the restarted clock.
    EXPECT_GE(g_GameStartTime, 0.0);
    EXPECT_LE(g_GameStartTime, g_Engine.GetTimerTime());
    EXPECT_EQ(timeline.FirstOutOfOrder({ "log:started (netcode v13)", "log:CSteamworks::Initializing Steam...",
                                         "log:Initializing Oculus SDK",
                                         "log:CDirect3D::[Creating D3D9 Interface]",
                                         "log:CXAudio::Initializing XAudio Interface...",
                                         "log:CClient::[Completed Initializing RakNet Client...]",
                                         "log:CGameEngine::[Entering game]", "log:[CGameEngine::SetResolution]",
                                         "log:CDirect3D::[Changing resolution to", "log:Window Resolution: ",
                                         "log:SETTING WEATHER CONDITION (",
                                         "log:HDRFormatsOnCreateDevice() - START",
                                         "log:Created GPU Particle Data Vertex Buffer [65536 particles / 512 kB]",
                                         "log:Loading Effect file 'data\\shaders\\robots.shader'",
                                         "log:Creating font 'Verdana', size 7",
                                         "log:Entering Main Menu...", "log:Finished entering Main Menu..." }),
              "")
        << timeline.Dump();
    // The weapon table, the weather, the device's formats and the particles
    // fill without a stub between them, so the timeline cannot order them;
    // the table is filled after the client starts.
    EXPECT_EQ(timeline.FirstOutOfOrder({ "log:CClient::[Completed Initializing RakNet Client...]", "weapons:rows" }),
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

    // Running: the subsystems in order, then the view and the render step;
    // for this frame a headset is open, so that its status step reads the pose.
    // The game starts at its main menu; a round is played without it.
    EXPECT_EQ(g_Engine.m_GUI.menuScreen, 1);
    g_Engine.m_GUI.CloseAllWindows();
    PoseMarkingHeadset headset(timeline);
    hmd::SetBackend(&headset);
    DetectOculusHeadset();
    ASSERT_TRUE(IsOculusHmdOpen());
    // A projectile in flight high above the world shows the world update.
    ClearProjectiles();
    AddProjectile(0.0f, 3000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 100.0f, 0, -1, 0);
    // The GUI's frame step captures the viewport; its render pass refreshes
    // the GUI texture (due at once, and drawn with the free look off).
    g_GUIViewport = D3DVIEWPORT9{};
    g_dLastGUIRenderMs = -1.0e9;
    const float savedFreelook = gv_freelook;
    gv_freelook = 0.0f;
    timeline.WatchValue("CGUI::UpdateFrame", [] { return std::to_string(g_GUIViewport.Width); });
    // Watched after the GUI's step: with no stub between the two steps they
    // show at one look, in the order watched.
    timeline.WatchValue("UpdateProjectiles",
                        [] { return std::to_string(g_GameWorld.m_Projectiles[0].m_vPosition.x); });
    timeline.WatchValue("CSteamworks::Update", [] { return std::to_string(g_SteamFrameCounter); });
    timeline.WatchValue("CGameEngine::RenderGUI", [] { return std::to_string(g_dLastGUIRenderMs); });
    // The master link's step, with the online menus open and no address
    // page, logs its look-up.
    g_OnlineMenusOpen = 1;
    const auto steamFrames = g_SteamFrameCounter;
    const CityWorldServices savedCityServices = g_CityWorldServices;
    s_pStartTimeline = &timeline;
    g_CityWorldServices.m_pfnClearWorldTriggers = &MarkWorldStartBegins;
    timeline.Clear();
    g_Engine.Frame();
    g_CityWorldServices = savedCityServices;
    g_OnlineMenusOpen = 0;
    gv_freelook = savedFreelook;
    EXPECT_EQ(g_SteamFrameCounter, (steamFrames + 1) % 3);   // the platform's step counts to three
    EXPECT_EQ(timeline.FirstOutOfOrder({ "log:*Resolving Master IP", "sound:update",
                                         "headset:pose", "CGUI::UpdateFrame", "UpdateProjectiles",
                                         "world start:ClearWorldTriggers", "log:Loading World State from",
                                         "CGameEngine::RenderGUI" }),
              "")
        << timeline.Dump();
    ShutdownOculus();
    hmd::SetBackend(nullptr);
    // A menu screen: network and GUI, not the world.
    g_Engine.m_GUI.menuScreen = 1;
    timeline.Clear();
    g_Engine.Frame();
    EXPECT_EQ(timeline.Find("UpdateProjectiles"), -1);   // no world update
    g_Engine.m_GUI.menuScreen = 0;
    // Paused: nothing advances, the frame is still drawn.
    g_Engine.m_Paused = true;
    float clock = g_Engine.m_Clock2;
    timeline.Clear();
    g_LastLightBuildMs = -1.0e30;   // the light table is due
    g_Engine.Frame();
    EXPECT_GT(g_LastLightBuildMs, -1.0e30);   // rebuilt while paused
    // (the world start tries its saved world again, silently: a run of failed
    // loads of one file is told once, in the first frame above)
    EXPECT_EQ(g_Engine.m_Clock2, clock);
    g_Engine.m_Paused = false;
    // Before the game (-99) only the input step runs.
    g_Engine.m_EngineState = ENGINE_STATE_STARTING;
    timeline.Clear();
    g_Engine.Frame();
    EXPECT_EQ(timeline.Find("CSteamworks::Update"), -1);
    EXPECT_EQ(timeline.Find("sound:update"), -1);
    EXPECT_EQ(timeline.Find("log:Loading World State from"), -1);
    g_Engine.m_EngineState = ENGINE_STATE_RUNNING;
    gv_use_oculus_vr_dk2 = 0.0f;
}

// The status line comes at most every 2500 ms of frames, with the updates of
// the last second and a ping of 0; before the game is entered there is none.
TEST_F(StartedEngine, WritesTheStatusLineEveryTwoAndAHalfSeconds)
{
    Start(EGraphicsBackend::kRecording);
    if (IsSkipped())
        return;
    static int64_t fakeNs = 0;
    fakeNs = sys::ReadCounter() + 100'000'000'000;
    sys::SetCounterSource([] { return fakeNs; });
    auto countLines = [this] {
        std::string log = Log();
        int count = 0;
        for (size_t at = log.find("CGameEngine::[ Status... "); at != std::string::npos;
             at = log.find("CGameEngine::[ Status... ", at + 1))
            ++count;
        return count;
    };
    int before = countLines();
    std::vector<int> written;
    for (int second = 1; second <= 10; ++second)
    {
        fakeNs += 1'000'000'000;
        g_Engine.Frame();
        written.push_back(countLines() - before);
    }
    EXPECT_EQ(written, (std::vector<int>{ 1, 1, 1, 2, 2, 2, 3, 3, 3, 4 }));
    char line[64];
    snprintf(line, sizeof line, "Status... %d FPS | Ping 0ms ]", g_Engine.m_UpdatesPerSecond);
    EXPECT_NE(Log().rfind(line), std::string::npos) << line;

    g_Engine.m_EngineState = ENGINE_STATE_STARTING;
    fakeNs += 10'000'000'000;
    g_Engine.Frame();
    EXPECT_EQ(countLines() - before, 4);
    g_Engine.m_EngineState = ENGINE_STATE_RUNNING;
    sys::SetCounterSource(nullptr);
}

TEST_F(StartedEngine, AHeadsetThatTakesNoFrameStillPresentsThroughTheDevice)
{
    Start(EGraphicsBackend::kRecording);
    if (IsSkipped())
        return;
    CGraphicsJournal* journal = g_Engine.m_D3D.m_pDevice->GetJournal();
    ASSERT_NE(journal, nullptr);
    gv_use_oculus_vr_dk2 = 1.0f;     // no headset is open
    journal->Clear();
    g_Engine.Render();
    EXPECT_EQ(journal->Count("Present"), 1);

    hmd::CFakeHeadset fake;          // a headset that takes the frame: the device does not present
    hmd::SetBackend(&fake);
    DetectOculusHeadset();
    ASSERT_TRUE(IsVRActive());
    journal->Clear();
    g_Engine.Render();
    EXPECT_EQ(journal->Count("Present"), 0);
    EXPECT_EQ(fake.m_SubmittedFrames, 1);
    EXPECT_EQ(GetCurrentDisplayMode().width, g_Engine.m_D3D.m_ViewportWidth);   // the per-eye width is put back
    ShutdownOculus();
    hmd::SetBackend(nullptr);
    gv_use_oculus_vr_dk2 = 0.0f;
}

TEST_F(StartedEngine, RunsAHundredFramesOnTheGlBackendAndSavesAScreenshot)
{
    Start(EGraphicsBackend::kGl);
    if (IsSkipped())
        return;
    for (int frame = 0; frame < 100; ++frame)
        g_Engine.Frame();
    EXPECT_EQ(g_Engine.m_EngineState, ENGINE_STATE_RUNNING);
    EXPECT_EQ(g_DeviceLost, 0);
    gv_screenshot_format = 0.0f;
    char base[128];
    ASSERT_TRUE(CDirect3D::NextScreenshotPath("Skarnhold", base, sizeof(base)));
    EXPECT_EQ(g_Engine.m_D3D.SaveScreenshot(base), S_OK);
    EXPECT_TRUE(sys::FileExists("data\\screenshots\\Skarnhold_Screenshot0.bmp"));
    g_Engine.Shutdown();
    EXPECT_EQ(g_Engine.m_D3D.m_pDevice, nullptr);
    EXPECT_NE(Log().find("CGameEngine::[.exe stopped]"), std::string::npos);
}

TEST(Headset, EyeViewportsAndHeadAngles)
{
    OculusEyeViewport eyes[kNumOculusEyes];
    ComputeOculusEyeViewports(1920, 1080, eyes);
    EXPECT_EQ(eyes[0].width, 960);
    EXPECT_EQ(eyes[1].x, 960);
    ComputeOculusEyeViewports(1921, 1080, eyes);
    EXPECT_EQ(eyes[0].width, 960);
    EXPECT_EQ(eyes[1].x, 961);
    EXPECT_EQ(eyes[1].width, 960);

    struct Case { float q[4]; float yaw, pitch, roll; };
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
    // A display of the tests' own: an xvfb-run server chooses its number
    // apart from the other tests' and can take one that is just being freed.
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempRoot root;
    root.WriteFile("Config.cfg", "gv_freelook 0\ngv_windowed 1\nexit\n");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        if (chdir(root.Path().c_str()) != 0)
            _exit(126);
        setenv("DISPLAY", display.Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SKARNHOLD_HEADLESS", "1", 1);
        setenv("SKARNHOLD_LOCK", root.Native("skarnhold.lock").c_str(), 1);
        unsetenv("SKARNHOLD_GRAPHICS");
        freopen("/dev/null", "w", stdout);
        execl(SKARNHOLD_EXE, SKARNHOLD_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    for (int waited = 0; waited < 1800 && waitpid(pid, &status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string log;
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
    ASSERT_NE(direct3D, std::string::npos) << log.substr(0, 4000);
    EXPECT_LT(direct3D, entered);
    EXPECT_LT(entered, device);
    EXPECT_LT(device, stopped);
    EXPECT_LT(stopped, released);
    EXPECT_EQ(log.find("Engine state changed to '1'"), std::string::npos);   // the quit stood
}
