#include "engine/CallJournal.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GUIServices.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "platform/system/Clock.h"
#include "platform/system/KeyboardHook.h"
#include "platform/system/Window.h"
#include "tests/support/EngineDevice.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

namespace
{
    // What reached the GUI through the window procedure.
    struct GUIInput
    {
        std::vector<unsigned int> keys;
        std::vector<int>          characters;
    };
    GUIInput g_GUIInput;

    // The window procedure with the GUI's side of it recorded; the console
    // opened or closed per case and put back after.
    class WindowRouting : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Saved = g_GUIServices;
            g_GUIServices.m_pfnOnKeyDown = [](unsigned int key) { g_GUIInput.keys.push_back(key); };
            g_GUIServices.m_pfnOnChar = [](int character) { g_GUIInput.characters.push_back(character); };
            g_GUIInput = GUIInput{};
            ResetConsole();
        }
        void TearDown() override
        {
            g_GUIServices = m_Saved;
            ResetConsole();
            g_Console.m_Visible = false;
        }
        static void ResetConsole()
        {
            memset(g_Console.m_Input, 0, sizeof(g_Console.m_Input));
            g_Console.m_InputLength = 0;
            g_Console.m_ScrollOffset = 0;
            g_Console.m_ScrollKeyTime = -1.0e9;
        }

        GUIServices m_Saved;
    };
}

// Keys go to an open console and always on to the GUI; characters go to an
// open console only, else to the GUI's side.
TEST_F(WindowRouting, KeysAndCharactersReachTheConsoleAndTheGUI)
{
    struct Case { const char* what; bool console; UINT message; WPARAM wParam; int scroll; const char* input;
                  size_t guiKeys, guiCharacters; };
    const Case kCases[] = {
        { "key, console open", true, WM_KEYDOWN, VK_PRIOR, 5, "", 1, 0 },
        { "key, console closed", false, WM_KEYDOWN, VK_PRIOR, 0, "", 1, 0 },
        { "character, console open", true, WM_CHAR, 'a', 0, "a", 0, 0 },
        { "character, console closed", false, WM_CHAR, 'a', 0, "", 0, 1 },
    };
    for (const Case& c : kCases)
    {
        g_GUIInput = GUIInput{};
        ResetConsole();
        g_Console.m_Visible = c.console;
        EXPECT_EQ(CWindowsInterface::WindowProc(nullptr, c.message, c.wParam, 0), 0) << c.what;
        EXPECT_EQ(g_Console.m_ScrollOffset, c.scroll) << c.what;
        EXPECT_STREQ(g_Console.m_Input, c.input) << c.what;
        EXPECT_EQ(g_GUIInput.keys.size(), c.guiKeys) << c.what;
        EXPECT_EQ(g_GUIInput.characters.size(), c.guiCharacters) << c.what;
        if (c.guiKeys)
            EXPECT_EQ(g_GUIInput.keys[0], c.wParam) << c.what;
        if (c.guiCharacters)
            EXPECT_EQ(g_GUIInput.characters[0], int(c.wParam)) << c.what;
    }
}

// The game's own answer for a character the console does not take: the
// chat line while it is open (unless a GUI text field has the focus, when
// the character goes nowhere), else the GUI's focused text entry.
TEST(WindowCharacters, GoToTheChatLineOrTheGUIsTextEntry)
{
    struct Case { const char* what; uint8_t chat; bool field; const char* chatLine; const char* fieldText; };
    const Case kCases[] = {
        { "chat line open", 1, false, "x", "" },
        { "chat line open, a text field focused", 1, true, "", "" },
        { "chat line closed", 0, true, "", "x" },
    };
    const uint8_t savedChat = chatInputOpen;
    CGUIControl* const savedField = activeControl;
    g_Console.m_Visible = false;
    static CGUIControl field;
    field.kind = 2;
    for (const Case& c : kCases)
    {
        chatInputOpen = c.chat;
        chatInput[0] = '\0';
        field.text[0] = '\0';
        activeControl = c.field ? &field : nullptr;
        CWindowsInterface::WindowProc(nullptr, WM_CHAR, 'x', 0);
        EXPECT_STREQ(chatInput, c.chatLine) << c.what;
        EXPECT_STREQ(field.text, c.fieldText) << c.what;
    }
    chatInput[0] = '\0';
    chatInputOpen = savedChat;
    activeControl = savedField;
}

namespace
{
    // The engine's game window, made as start-up makes it and placed by the
    // test; the cursor of the offscreen display stays at the screen's corner.
    class GameWindow : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
            m_SavedWindowed = g_bWindowed;
            m_SavedHost = g_HostWindow;
            g_bWindowed = 1;
            // Earlier tests in the program may have enumerated other modes
            // into the table: the window's mode is set here, not assumed.
            m_SavedModeIndex = g_Engine.m_DisplayModeIndex;
            m_SavedMode = g_DisplayModes[1];
            g_DisplayModes[1] = DisplayMode{ 800, 600 };
            g_Engine.m_DisplayModeIndex = 1;
            ASSERT_TRUE(g_Engine.CreateGameWindow(800, 600));
        }
        void TearDown() override
        {
            DestroyWindow(g_Engine.m_hWnd);
            g_Engine.m_hWnd = nullptr;
            g_bWindowed = m_SavedWindowed;
            g_HostWindow = m_SavedHost;
            g_DisplayModes[1] = m_SavedMode;
            g_Engine.m_DisplayModeIndex = m_SavedModeIndex;
        }
        DisplayMode m_SavedMode = {};
        int32_t  m_SavedModeIndex = 0;
        uint8_t  m_SavedWindowed = 0;
        uint32_t m_SavedHost = 0;
    };
}

// In a window the position is the client area's, kept within the current
// mode's size even with the cursor outside the window; in full screen it is
// the screen's.
TEST_F(GameWindow, CursorPositionIsClampedToTheModeInAWindow)
{
    ASSERT_EQ(GetCurrentDisplayMode().width, 800);
    POINT screen = {};
    ASSERT_TRUE(GetCursorPos(&screen));
    ASSERT_EQ(screen.x, 0);
    struct Case { const char* what; int windowX, windowY; uint8_t windowed; uint32_t host; int32_t x, y; };
    const Case kCases[] = {
        { "cursor inside the client area", -300, -200, 1, 0, 300, 200 },
        { "cursor left of and above the window", 100, 100, 1, 0, 0, 0 },
        { "cursor right of and below the window", -3000, -2000, 1, 0, 800, 600 },
        { "in a host window the frame is not taken off", -300, -200, 1, 1, 304, 223 },
        { "full screen: the screen's position", -300, -200, 0, 0, 0, 0 },
    };
    for (const Case& c : kCases)
    {
        g_bWindowed = c.windowed;
        g_HostWindow = c.host;
        MoveWindow(g_Engine.m_hWnd, c.windowX, c.windowY, 800 + kFrameWidth, 600 + kFrameHeight, false);
        POINT at = { -1, -1 };
        g_Engine.GetCursorClientPos(&at);
        EXPECT_EQ(at.x, c.x) << c.what;
        EXPECT_EQ(at.y, c.y) << c.what;
    }
}

// Without the keyboard focus, a device, or with the device lost, the game
// window is not active, and recentring leaves the cursor and the GUI's
// cursor flag alone.
TEST_F(GameWindow, AnInactiveWindowIsNotRecentred)
{
    EXPECT_FALSE(g_Engine.IsGameWindowActive());   // no device
    {
        CEngineDevice device;
        ASSERT_NE(device.Device(), nullptr);
        EXPECT_FALSE(g_Engine.IsGameWindowActive());   // the offscreen display gives no window the focus
        g_Engine.m_bCursorVisible = true;
        g_Engine.RecenterCursor();
        EXPECT_TRUE(g_Engine.m_bCursorVisible);
        POINT screen = {};
        GetCursorPos(&screen);
        EXPECT_EQ(screen.x, 0);
        EXPECT_EQ(screen.y, 0);
        device.Device()->SimulateDeviceLoss(1);
        g_Engine.m_D3D.WaitForLostDevice();
        EXPECT_FALSE(g_Engine.IsGameWindowActive());
        g_DeviceLost = 0;
    }
    EXPECT_FALSE(g_Engine.IsGameWindowActive());
}
