#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "platform/system/Clock.h"
#include "platform/system/KeyboardHook.h"
#include "platform/system/Window.h"
#include "tests/support/EngineDevice.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    LRESULT Hook(DWORD vk, DWORD flags)
    {
        KBDLLHOOKSTRUCT key = { vk, 0, flags, 0, 0 };
        return CWindowsInterface::LowLevelKeyboardHook(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&key));
    }

    int64_t g_FakeCount = 0;
    int64_t FakeCounter() { return g_FakeCount; }
}

TEST(KeyboardHook, SwallowsOnlyTheSystemCombinationsItGuards)
{
    struct Case { DWORD vk; DWORD flags; float allowAltTab; LRESULT result; };
    const Case kCases[] = {
        { VK_TAB,    LLKHF_ALTDOWN, 0.0f, 1 },   // Alt+Tab while not allowed
        { VK_TAB,    LLKHF_ALTDOWN, 1.0f, 0 },
        { VK_TAB,    LLKHF_ALTDOWN, 0.5f, 0 },   // only exactly 0 refuses it
        { VK_ESCAPE, LLKHF_ALTDOWN, 1.0f, 1 },   // Alt+Esc always
        { VK_ESCAPE, 0,             1.0f, 0 },
        { VK_LWIN,   0,             1.0f, 0 },   // the game window has no focus here
        { 'A',       LLKHF_ALTDOWN, 0.0f, 0 },
    };
    for (const Case& c : kCases)
    {
        gv_allow_alt_tab = c.allowAltTab;
        EXPECT_EQ(Hook(c.vk, c.flags), c.result) << c.vk << " " << c.allowAltTab;
    }
    gv_allow_alt_tab = 1.0f;

    KBDLLHOOKSTRUCT key = { VK_TAB, 0, LLKHF_ALTDOWN, 0, 0 };
    gv_allow_alt_tab = 0.0f;
    EXPECT_EQ(CWindowsInterface::LowLevelKeyboardHook(HC_ACTION + 1, WM_KEYDOWN, reinterpret_cast<LPARAM>(&key)), 0);
    gv_allow_alt_tab = 1.0f;
}

TEST(KeyboardHook, ControlEscapeIsSwallowed)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_SetModState(KMOD_LCTRL);
    EXPECT_EQ(Hook(VK_ESCAPE, 0), 1);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(Hook(VK_ESCAPE, 0), 0);
}

TEST(AccessibilityShortcuts, HotKeysGoOffOnlyForFeaturesTheUserLeftOff)
{
    g_SavedStickyKeys.dwFlags = SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY;              // off: hot keys go
    g_SavedToggleKeys.dwFlags = TKF_TOGGLEKEYSON | SKF_HOTKEYACTIVE;               // on: left alone
    g_SavedFilterKeys.dwFlags = SKF_HOTKEYACTIVE | 0x40;
    int writes = sys::GetKeyboardLockState().settingWrites;
    CWindowsInterface::SetAccessibilityShortcuts(false);
    const sys::KeyboardLockState& state = sys::GetKeyboardLockState();
    EXPECT_EQ(state.settingWrites, writes + 2);
    EXPECT_EQ(state.stickyKeys.dwFlags, 0u);
    EXPECT_EQ(state.filterKeys.dwFlags, 0x40u);

    CWindowsInterface::SetAccessibilityShortcuts(true);
    EXPECT_EQ(sys::GetKeyboardLockState().stickyKeys.dwFlags, g_SavedStickyKeys.dwFlags);
    EXPECT_EQ(sys::GetKeyboardLockState().toggleKeys.dwFlags, g_SavedToggleKeys.dwFlags);
}

// Each toggle switches the engine's device: one reset of it on the recording backend.
TEST(WindowProc, AltEnterTogglesAtMostOnceInFiveSeconds)
{
    CEngineDevice device;   // windowed; puts the flag back when it goes
    ASSERT_NE(device.Journal(), nullptr);
    g_FakeCount = 0;
    sys::SetCounterSource(&FakeCounter);
    g_Engine.m_pTimer->Reset();
    g_LastToggleTime = 0.0;
    device.Journal()->Clear();
    const LPARAM altHeld = static_cast<LPARAM>(KF_ALTDOWN_BIT);

    struct Step { double atMs; WPARAM key; LPARAM lParam; bool toggles; };
    const Step kSteps[] = {
        { 4999.0, VK_RETURN, altHeld, false },   // counted from the timer's start
        { 5001.0, VK_RETURN, altHeld, true },
        { 9000.0, VK_RETURN, altHeld, false },
        { 10002.0, VK_RETURN, 0,      false },   // Enter without Alt
        { 10002.0, 'A',       altHeld, false },
        { 10003.0, VK_RETURN, altHeld, true },
    };
    int toggles = 0;
    for (const Step& s : kSteps)
    {
        g_FakeCount = static_cast<int64_t>(s.atMs * 1e6);
        uint8_t before = g_bWindowed;
        CWindowsInterface::WindowProc(nullptr, WM_SYSKEYDOWN, s.key, s.lParam);
        toggles += s.toggles ? 1 : 0;
        EXPECT_EQ(device.Journal()->Count("Reset"), toggles) << s.atMs;
        EXPECT_EQ(g_bWindowed != before, s.toggles) << s.atMs;
    }
    EXPECT_EQ(g_bWindowed, 1);   // toggled twice from the device's windowed start
    sys::SetCounterSource(nullptr);
}

TEST(WindowProc, FullScreenRefusesMovingAndSizingFromTheSystemMenu)
{
    uint8_t windowed = g_bWindowed;
    g_bWindowed = 0;
    for (WPARAM command : { SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU })
        EXPECT_EQ(CWindowsInterface::WindowProc(nullptr, WM_SYSCOMMAND, command | 0x2, 0), 0);
    g_bWindowed = windowed;
}

TEST(WindowProc, CursorIsHiddenAndShownOnceEach)
{
    g_bCursorHidden = 0;
    int start = ShowCursor(true);
    ShowCursor(false);
    --start;
    for (int i = 0; i < 3; ++i)
        CWindowsInterface::WindowProc(nullptr, WM_SETCURSOR, 0, HTCLIENT);
    EXPECT_EQ(g_bCursorHidden, 1);
    EXPECT_EQ(ShowCursor(true) - 1, start - 1);   // hidden exactly once
    ShowCursor(false);
    for (int i = 0; i < 3; ++i)
        CWindowsInterface::WindowProc(nullptr, WM_SETCURSOR, 0, HTCAPTION);
    EXPECT_EQ(g_bCursorHidden, 0);
    EXPECT_EQ(ShowCursor(true) - 1, start);        // shown again exactly once
    ShowCursor(false);
}
