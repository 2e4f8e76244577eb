#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineState.h"
#include "program/WinMain.h"
#include "platform/system/Window.h"
#include "platform/system/KeyboardHook.h"
#include "tests/support/CallTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    struct LockdownVariables
    {
        float winAndStickyKeys;
        float altTab;
        bool  installed;
    };
}

TEST(KeyboardLockdown, IsInstalledUnlessBothVariablesAllowTheKeys)
{
    const LockdownVariables kCases[] = {
        { 0.0f, 1.0f, true },    // the compiled-in defaults
        { 1.0f, 0.0f, true },
        { 1.0f, 1.0f, false },
        { 0.5f, 2.0f, false },
    };
    for (const LockdownVariables& c : kCases)
    {
        gv_allow_win_and_sticky_keys = c.winAndStickyKeys;
        gv_allow_alt_tab = c.altTab;
        KeyboardLockdown lockdown;
        InstallKeyboardLockdown(g_Engine, &lockdown);
        EXPECT_EQ(lockdown.installed, c.installed);
        EXPECT_EQ(sys::GetKeyboardLockState().hookInstalled, c.installed);
        ShutdownServices(g_Engine, lockdown, nullptr);
        EXPECT_FALSE(sys::GetKeyboardLockState().hookInstalled);
    }
    gv_allow_win_and_sticky_keys = 0.0f;
    gv_allow_alt_tab = 1.0f;
}

TEST(KeyboardLockdown, RestoresTheSavedSettingsOnlyWhenInstalled)
{
    int writesBefore = sys::GetKeyboardLockState().settingWrites;
    KeyboardLockdown notInstalled = { false };
    ShutdownServices(g_Engine, notInstalled, nullptr);
    EXPECT_EQ(sys::GetKeyboardLockState().settingWrites, writesBefore);

    KeyboardLockdown lockdown;
    InstallKeyboardLockdown(g_Engine, &lockdown);
    ASSERT_TRUE(lockdown.installed);
    int writesInstalled = sys::GetKeyboardLockState().settingWrites;
    ShutdownServices(g_Engine, lockdown, nullptr);
    EXPECT_EQ(sys::GetKeyboardLockState().settingWrites, writesInstalled + 3);   // the three saved settings
}

// The stubs' calls, and between them the console lines of the built
// services' shutdowns (the first-generation headset path is on for its line).
TEST(Shutdown, StopsTheServicesInOrder)
{
    const float savedHeadset = gv_use_oculus_vr;
    gv_use_oculus_vr = 1.0f;
    CCallTimeline timeline;
    timeline.WatchConsole(g_Console);
    KeyboardLockdown lockdown = { false };
    ShutdownServices(g_Engine, lockdown, nullptr);
    const std::vector<std::string> kOrder = {
        "console:Cleaning up XAudio Interface...", "console:Shutting down Havok Physics...",
        "console:Steam Shutdown", "console:Shutting Down Oculus VR...",
    };
    // Only the services' own steps count; what they call inside may change.
    EXPECT_EQ(timeline.Matching(kOrder), kOrder) << timeline.Dump();
    gv_use_oculus_vr = savedHeadset;
}

TEST(MainLoop, WarnsOfAMinimizedWindowAtMostOnceASecond)
{
    double last = 0.0;
    int warnings = 0;
    for (double now = 0.0; now <= 5000.0; now += 16.0)
        warnings += ShouldWarnMinimized(now, &last) ? 1 : 0;
    EXPECT_GE(warnings, 4);
    EXPECT_LE(warnings, 5);
}

// The loop tests the engine state and the message record before it takes a
// message or runs a frame; the quit message ends it where it is taken, the
// messages before it dispatched, no frame after it.
TEST(MainLoop, EndsAtOnceWhenTheEngineStateIsQuit)
{
    const UINT kWaiting = WM_APP + 7;
    struct Case { const char* what; int32_t state; UINT record; bool postQuit; bool waitingLeft; UINT recordAfter; };
    const Case kCases[] = {
        { "engine state -1", ENGINE_STATE_EXITING, 0, false, true, 0 },
        { "the record already holds the quit message", ENGINE_STATE_STARTING, WM_QUIT, false, true, WM_QUIT },
        { "the quit message waits behind another", ENGINE_STATE_STARTING, 0, true, false, WM_QUIT },
    };
    const int32_t savedState = g_Engine.m_EngineState;
    const MSG savedRecord = g_Engine.m_Msg;
    for (const Case& c : kCases)
    {
        MSG drained;
        while (PeekMessage(&drained, nullptr, 0, 0, PM_REMOVE))
        {
        }
        g_Engine.m_EngineState = c.state;
        g_Engine.m_Msg = MSG{};
        g_Engine.m_Msg.message = c.record;
        g_Engine.m_FrameStartTime = -1.0;          // a frame would stamp it
        PostMessage(nullptr, kWaiting, 3, 4);
        if (c.postQuit)
            PostQuitMessage(5);
        RunMainLoop(g_Engine);
        EXPECT_EQ(g_Engine.m_FrameStartTime, -1.0) << c.what;
        EXPECT_EQ(g_Engine.m_Msg.message, c.recordAfter) << c.what;
        if (c.postQuit)
            EXPECT_EQ(g_Engine.m_Msg.wParam, 5u) << c.what;
        MSG next = {};
        bool waiting = PeekMessage(&next, nullptr, 0, 0, PM_REMOVE) && next.message == kWaiting;
        EXPECT_EQ(waiting, c.waitingLeft) << c.what;
    }
    g_Engine.m_EngineState = savedState;
    g_Engine.m_Msg = savedRecord;
}

// The process code after the loop: a requested exit is 0 whatever message
// was last taken (a key press of Enter leaves 13 in the record); the quit
// message gives its own code.
TEST(MainLoop, ExitCodeIsZeroForARequestedExit)
{
    const MSG savedRecord = g_Engine.m_Msg;
    struct Case { const char* what; UINT message; WPARAM wParam; int code; };
    const Case kCases[] = {
        { "exit typed: the last message was the Enter key", WM_KEYDOWN, 13, 0 },
        { "exit typed: the last message was its character", WM_CHAR, 13, 0 },
        { "the quit message after the window closed",       WM_QUIT, 0, 0 },
        { "a quit message with a code",                     WM_QUIT, 5, 5 },
    };
    for (const Case& c : kCases)
    {
        g_Engine.m_Msg = MSG{};
        g_Engine.m_Msg.message = c.message;
        g_Engine.m_Msg.wParam = c.wParam;
        EXPECT_EQ(MainLoopExitCode(g_Engine), c.code) << c.what;
    }
    g_Engine.m_Msg = savedRecord;
}
