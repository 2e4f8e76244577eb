#include "engine/CallJournal.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/BaseEntity.h"
#include "platform/system/Clock.h"
#include "platform/system/InputEvents.h"
#include "platform/system/Random.h"
#include "net/MasterClient.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "ui/Scoreboard.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/VehicleSeats.h"
#include "world/WorldRulesServices.h"
#include "entities/EntityTable.h"
#include "tests/support/EngineDevice.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{
    // The engine clock in the test's hands: it only moves when told, and
    // only forwards, also from one test to the next.
    int64_t g_FakeNs = 0;
    int64_t FakeCounter() { return g_FakeNs; }

    // The in-game menu the Escape key opens.
    bool MenuIsOpen()
    {
        const CGUI& gui = g_Engine.m_GUI;
        for (int i = 0; i < gui.openCount; ++i)
            if (strcmp(gui.windows[gui.zOrder[i]].title, "Menu") == 0)
                return true;
        return false;
    }

    // One frame's input step of the running engine, fed with key events as
    // the window would receive them.
    // A driver seated in a vehicle, both held in local table slots for the
    // life of the object, so that the seat table's rules apply to them.
    struct SeatedDriver
    {
        static const int32_t kDriverSlot = 1000;
        static const int32_t kVehicleSlot = 1001;
        CBaseEntity driver;
        CBaseEntity vehicle;

        SeatedDriver()
        {
            driver.m_ID = kDriverSlot;
            vehicle.m_ID = kVehicleSlot;
            g_pEntities[kDriverSlot] = &driver;
            g_pEntities[kVehicleSlot] = &vehicle;
            g_SeatTable[3] = SeatEntry{ kVehicleSlot, kDriverSlot, kSeatDriver };
            driver.m_Seat = 3;
        }

        ~SeatedDriver()
        {
            g_SeatTable[3] = SeatEntry();
            g_pEntities[kDriverSlot] = nullptr;
            g_pEntities[kVehicleSlot] = nullptr;
        }

        bool Left() const { return driver.m_Seat == -1 && g_SeatTable[3].m_Seat == kSeatFree; }
    };

    class ProcessInputTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            g_FakeNs = std::max(g_FakeNs, sys::ReadCounter()) + 100'000'000'000;   // 100 s on
            sys::SetCounterSource(FakeCounter);
            ASSERT_NE(g_Engine.m_pTimer, nullptr);
            g_Engine.m_DirectInput.Initialize();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            m_SavedFreeLook = gv_freelook;
            gv_freelook = 0.0f;
            ResetState();
            ResetControlsToDefaults();
            ClearCallJournal();
        }

        void TearDown() override
        {
            ResetState();
            gv_freelook = m_SavedFreeLook;
            g_Engine.m_DirectInput.Release();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            sys::SetCounterSource(nullptr);
        }

        static void ResetState()
        {
            g_Engine.m_Paused = false;
            g_Engine.m_RoundOver = false;
            g_Engine.m_bSpectating = false;
            g_Console.m_Visible = false;
            g_Engine.m_GUI.CloseAllWindows();
            g_Engine.m_vViewAngles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            g_GameOverFlag = 0;
            g_pControlledEntity = nullptr;
            chatInputOpen = 0;
        }

        static void Key(SDL_Scancode scancode, bool down)
        {
            SDL_Event e = {};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = scancode;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }

        // Press, run a frame, release, run a frame: one tap of the key.
        static void Tap(SDL_Scancode scancode)
        {
            Key(scancode, true);
            Frame();
            Key(scancode, false);
            Frame();
        }

        static void Frame()
        {
            g_Engine.ProcessInput();
        }

        static void Advance(double ms)
        {
            g_FakeNs += static_cast<int64_t>(ms * 1'000'000.0);
        }

        float m_SavedFreeLook = 0.0f;
    };
}

// Injected key events reach the console key and, through the bindings, the
// scoreboard.
TEST_F(ProcessInputTest, ConsoleKeyOpensTheConsoleAndTheBoundKeyHoldsTheScoreboard)
{
    Tap(SDL_SCANCODE_GRAVE);
    EXPECT_TRUE(g_Console.m_Visible);
    EXPECT_TRUE(g_Engine.m_bCursorVisible);
    g_Console.m_Visible = false;

    Key(SDL_SCANCODE_TAB, true);
    Frame();
    EXPECT_EQ(g_bShowScoreboard, 1);
    Key(SDL_SCANCODE_TAB, false);
    Frame();
    EXPECT_EQ(g_bShowScoreboard, 0);

    SetBoundKey(KEY_ACTION_VIEW_SCOREBOARD, DIK_Q);   // rebound: the old key no longer shows it
    Key(SDL_SCANCODE_TAB, true);
    Frame();
    EXPECT_EQ(g_bShowScoreboard, 0);
    Key(SDL_SCANCODE_TAB, false);
    Key(SDL_SCANCODE_Q, true);
    Frame();
    EXPECT_EQ(g_bShowScoreboard, 1);
    g_Engine.m_GUI.menuScreen = 1;   // not over a menu screen
    Frame();
    EXPECT_EQ(g_bShowScoreboard, 0);
    Key(SDL_SCANCODE_Q, false);
}

TEST_F(ProcessInputTest, ConsoleKeyWaits125MillisecondsAfterTheConsoleClosed)
{
    g_Console.m_ToggleTime = GetTimerTime();   // just closed
    Key(SDL_SCANCODE_GRAVE, true);
    Advance(124.0);
    Frame();
    EXPECT_FALSE(g_Console.m_Visible);
    Advance(1.0);
    Frame();
    EXPECT_TRUE(g_Console.m_Visible);
    EXPECT_EQ(g_Console.m_ToggleTime, GetTimerTime());
    Key(SDL_SCANCODE_GRAVE, false);
}

TEST_F(ProcessInputTest, PauseTogglesAtMostEvery500Milliseconds)
{
    Key(SDL_SCANCODE_PAUSE, true);
    Frame();
    EXPECT_TRUE(g_Engine.m_Paused);
    Advance(500.0);
    Frame();   // held: exactly 500 ms is not enough
    EXPECT_TRUE(g_Engine.m_Paused);
    Advance(1.0);
    Frame();
    EXPECT_FALSE(g_Engine.m_Paused);

    // Neither over a menu screen nor after the game is over.
    Advance(1000.0);
    g_Engine.m_GUI.menuScreen = 1;
    Frame();
    EXPECT_FALSE(g_Engine.m_Paused);
    g_Engine.m_GUI.menuScreen = 0;
    g_GameOverFlag = 1;
    Frame();
    EXPECT_FALSE(g_Engine.m_Paused);
    Key(SDL_SCANCODE_PAUSE, false);
}

// Escape closes the chat line and opens the in-game menu, once a second at
// most; while the console is open the console has the key.
TEST_F(ProcessInputTest, EscapeOpensTheMenuAtMostOnceASecond)
{
    Key(SDL_SCANCODE_ESCAPE, true);
    g_Console.m_Visible = true;
    Frame();
    EXPECT_FALSE(MenuIsOpen());
    g_Console.m_Visible = false;

    chatInputOpen = 1;
    Frame();
    EXPECT_TRUE(MenuIsOpen());
    EXPECT_EQ(chatInputOpen, 0);
    g_Engine.m_GUI.CloseAllWindows();
    Advance(1000.0);
    Frame();
    EXPECT_FALSE(MenuIsOpen());
    Advance(1.0);
    Frame();
    EXPECT_TRUE(MenuIsOpen());
    Key(SDL_SCANCODE_ESCAPE, false);
}

// The Escape that closes the console reaches it as a character through the
// window procedure; the input step then sees the same press held and does
// nothing with it, whatever is under control. Held on, it repeats a second
// after the close, as any held Escape does.
TEST_F(ProcessInputTest, EscapeThatClosesTheConsoleDoesNothingElse)
{
    enum Under { kNothing, kOnFoot, kInVehicle };
    struct Case { const char* what; Under under; };
    const Case kCases[] = {
        { "nothing controlled", kNothing },
        { "on foot", kOnFoot },
        { "in a vehicle", kInVehicle },
    };
    for (const Case& c : kCases)
    {
        CBaseEntity walker;
        walker.m_Seat = -1;
        SeatedDriver seated;
        CBaseEntity* controlled = c.under == kOnFoot ? &walker : c.under == kInVehicle ? &seated.driver : nullptr;
        g_pControlledEntity = controlled;
        // What the Escape did: opened the menu, went back to the strategy
        // view, or left the vehicle.
        auto acted = [&] {
            switch (c.under)
            {
            case kNothing: return MenuIsOpen();
            case kOnFoot: return g_pControlledEntity == nullptr;
            default: return seated.Left();
            }
        };
        g_Console.m_Visible = true;
        Advance(2000.0);
        g_Engine.m_GUI.CloseAllWindows();
        CWindowsInterface::WindowProc(nullptr, WM_CHAR, 27, 0);
        EXPECT_FALSE(g_Console.m_Visible) << c.what;
        Key(SDL_SCANCODE_ESCAPE, true);
        Frame();
        Advance(1000.0);
        Frame();
        EXPECT_FALSE(acted()) << c.what;
        EXPECT_FALSE(MenuIsOpen()) << c.what;
        EXPECT_EQ(g_pControlledEntity, controlled) << c.what;
        EXPECT_FALSE(seated.Left()) << c.what;
        Advance(1.0);
        Frame();
        EXPECT_TRUE(acted()) << c.what;
        Key(SDL_SCANCODE_ESCAPE, false);
        Frame();
        g_pControlledEntity = nullptr;
    }
}

// Offline, a soldier on foot goes back to the strategy view, and the menu
// does not open in the same frame.
TEST_F(ProcessInputTest, EscapeOnFootOfflineReturnsToTheStrategyView)
{
    CBaseEntity soldier;
    soldier.m_Seat = -1;
    g_pControlledEntity = &soldier;
    g_Engine.m_GUI.mouseDeltaX = 12345.0f;   // the GUI's mouse pass would recompute it
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    Key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(g_pControlledEntity, nullptr);   // the strategy view
    g_pControlledEntity = nullptr;
    EXPECT_FALSE(MenuIsOpen());
    EXPECT_EQ(g_Engine.m_GUI.mouseDeltaX, 12345.0f);   // the step ended before the mouse pass
}

TEST_F(ProcessInputTest, EscapeInAVehicleOfflineLeavesThroughAFreeDoor)
{
    SeatedDriver seated;
    g_pControlledEntity = &seated.driver;
    static int doorRays = 0;
    doorRays = 0;
    const WorldRulesServices saved = g_WorldRulesServices;
    g_WorldRulesServices.m_pfnRayHitsBuilding = [](const D3DXVECTOR3&, const D3DXVECTOR3&) { return ++doorRays == 0; };
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    Key(SDL_SCANCODE_ESCAPE, false);
    g_WorldRulesServices = saved;
    EXPECT_EQ(doorRays, 1);                              // the door was tested
    EXPECT_TRUE(seated.Left());
    EXPECT_EQ(g_pControlledEntity, &seated.driver);      // still under control, on foot
    g_pControlledEntity = nullptr;
}

// Chat lines open only on a server; offline Y and U do nothing.
TEST_F(ProcessInputTest, ChatKeysDoNothingOffline)
{
    Tap(SDL_SCANCODE_Y);
    Tap(SDL_SCANCODE_U);
    EXPECT_EQ(chatInputOpen, 0);
}

// In the online lobby, logged in to the master server, Y opens the chat
// line (the lobby's chat); in the LAN lobby or logged out it does not.
TEST_F(ProcessInputTest, TheChatKeyOpensTheLineInTheLoggedInLobby)
{
    struct Case
    {
        const char* what;
        uint8_t     login, online, lan, opens;
    };
    const Case cases[] = {
        { "logged in, online lobby", 1, 1, 0, 1 },
        { "LAN lobby", 1, 1, 1, 0 },
        { "log-in refused", 255, 1, 0, 0 },
        { "outside the online menus", 1, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        chatInputOpen = 0;
        MasterLoginState = c.login;
        g_OnlineMenusOpen = c.online;
        g_LocalNetworkPlay = c.lan;
        Advance(1000.0);
        Tap(SDL_SCANCODE_Y);
        EXPECT_EQ(chatInputOpen, c.opens) << c.what;
    }
    MasterLoginState = 0;
    g_OnlineMenusOpen = 0;
    g_LocalNetworkPlay = 0;
}

// Holding the screenshot key takes one picture, not one a frame: one file
// of the engine's device in the screenshot folder.
TEST_F(ProcessInputTest, ScreenshotKeyTakesOnePicturePerPress)
{
    CEngineDevice device;
    ASSERT_NE(device.Device(), nullptr);
    Key(SDL_SCANCODE_F5, true);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    Key(SDL_SCANCODE_F5, false);
    Frame();
    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(device.Root().Native("data/screenshots")))
        pictures.push_back(entry.path().stem().string());
    EXPECT_EQ(pictures, std::vector<std::string>{ "Skarnhold_Screenshot0" });
}

TEST_F(ProcessInputTest, FreeLookAfterTheGameKeepsThePitchAboveMinus40)
{
    gv_freelook = 1.0f;
    g_GameOverFlag = 1;
    for (int frame = 0; frame < 3; ++frame)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = 20;
        e.motion.yrel = 200;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        Frame();
    }
    EXPECT_FLOAT_EQ(g_Engine.m_vViewAngles.x, -40.0f);
    EXPECT_LT(g_Engine.m_vViewAngles.y, 0.0f);   // moving right turns the view
}

TEST_F(ProcessInputTest, EndOfRoundTurnsTheViewAQuarterDegreeAFrame)
{
    // A round's end sets both flags; the strategy view's input then rests.
    g_Engine.m_RoundOver = true;
    const uint8_t savedGameOver = g_GameOverFlag;
    g_GameOverFlag = 1;
    g_Engine.m_vViewAngles = D3DXVECTOR3(12.0f, 10.0f, 5.0f);
    Frame();
    Frame();
    g_GameOverFlag = savedGameOver;
    EXPECT_FLOAT_EQ(g_Engine.m_vViewAngles.y, 10.0f + 2 * 0.25f * gv_worldspeed);
    EXPECT_EQ(g_Engine.m_vViewAngles.x, 0.0f);
    EXPECT_EQ(g_Engine.m_vViewAngles.z, 0.0f);
}

// The pad's cursor follows the cursor the input step decided on: over the
// strategy view it is shown and A clicks, with a unit under control it is
// not, and an open console always has one.
TEST_F(ProcessInputTest, PadCursorFollowsTheStepsCursorState)
{
    struct Case { const char* what; bool controlled; bool console; uint8_t gui, consoleFlag, click; };
    const Case kCases[] = {
        { "strategy view", false, false, 1, 0, 0x80 },
        { "a unit under control", true, false, 0, 0, 0 },
        { "console open over a unit", true, true, 0, 1, 0x80 },
    };
    CDirectInput& input = g_Engine.m_DirectInput;
    for (const Case& c : kCases)
    {
        CBaseEntity unit;
        unit.m_Seat = -1;
        g_pControlledEntity = c.controlled ? &unit : nullptr;
        g_Console.m_Visible = c.console;
        Advance(100.0);
        Frame();
        EXPECT_EQ(g_CursorModeFlags[0], c.gui) << c.what;
        EXPECT_EQ(g_CursorModeFlags[1], c.consoleFlag) << c.what;

        for (PadState& pad : input.m_Pads)
            pad = PadState{ {}, {}, CDirectInput::kPadNotConnected };
        input.m_Pads[0].result = 0;
        input.m_Pads[0].current.gamepad.buttons = kPadA;
        g_GameStartTime = GetTimerTime() - 5000.0;
        input.m_MouseState = MouseState{};
        input.ApplyPads(GetTimerTime());
        EXPECT_EQ(input.m_MouseState.buttons[0], c.click) << c.what;
        g_pControlledEntity = nullptr;
    }
    g_GameStartTime = 0.0;
}

// A game start stamps the time the pad rule counts from: a pad button held
// from the screen before reads as up for a second.
TEST_F(ProcessInputTest, PadButtonsWaitASecondAfterAGameStart)
{
    CDirectInput& input = g_Engine.m_DirectInput;
    for (PadState& pad : input.m_Pads)
        pad = PadState{ {}, {}, CDirectInput::kPadNotConnected };
    input.m_Pads[0].result = 0;
    input.m_Pads[0].current.gamepad.buttons = kPadStart;
    input.ApplyPads(GetTimerTime());
    NoteGameStart();
    EXPECT_EQ(g_GameStartTime, GetTimerTime());
    Advance(1000.0);
    EXPECT_FALSE(input.IsPadButtonDown(kPadStart));
    Advance(1.0);
    EXPECT_TRUE(input.IsPadButtonDown(kPadStart));
    g_GameStartTime = 0.0;
}
