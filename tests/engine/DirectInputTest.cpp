#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/KeyBindings.h"
#include "platform/system/InputEvents.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace
{
    int CountConsoleLines(const char* text)
    {
        int count = 0;
        for (const char* line : g_Console.m_Lines)
            if (strstr(line, text))
                ++count;
        return count;
    }

    void PushKey(SDL_Scancode scancode, bool down, bool repeat = false)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    void PushMotion(int dx, int dy)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    void PushWheel(int notches, bool flipped)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    void PushButton(uint8_t button, bool down)
    {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    void PushFocus(bool gained)
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // The devices of one test, started and released around it; the events
    // pushed are taken off the queue again, as the window's pump would.
    class DirectInputTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedIndex = gv_x360_controller_index;
            gv_x360_controller_index = 0.0f;
            g_CursorModeFlags[0] = g_CursorModeFlags[1] = 0;
            memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
        }

        void TearDown() override
        {
            m_Input.Release();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            gv_x360_controller_index = m_SavedIndex;
            g_CursorModeFlags[0] = 0;
            g_GameStartTime = 0.0;
        }

        CDirectInput m_Input;
        float        m_SavedIndex = 0.0f;
    };

    PadState Connected(const PadGamepad& gamepad)
    {
        PadState pad = {};
        pad.current.gamepad = gamepad;
        pad.result = 0;
        return pad;
    }

    PadState Absent()
    {
        PadState pad = {};
        pad.result = CDirectInput::kPadNotConnected;
        return pad;
    }
}

// ---------------------------------------------------------------------------
// The key-code table

TEST(DirectInputKeyTable, EveryMappedKeyHasANameAndMapsBack)
{
    for (int scancode = 1; scancode < sys::kScancodeCount; ++scancode)
    {
        uint8_t code = CDirectInput::KeyCodeFromScancode(scancode);
        if (code == 0)
            continue;
        EXPECT_STRNE(GetKeyName(code), "UNKNOWN_KEY") << "scancode " << scancode;
        // Two scancodes may share a code (print screen and system request); the
        // code must still lead back to a scancode that gives the same code.
        EXPECT_EQ(CDirectInput::KeyCodeFromScancode(CDirectInput::ScancodeFromKeyCode(code)), code);
    }
}

// Every named key of a PC keyboard reads; only codes of keyboards that SDL
// cannot tell apart are left without a key.
TEST(DirectInputKeyTable, OnlyKeysWithoutAnSdlScancodeAreUnreachable)
{
    const std::set<int> kUnreachable = { DIK_AT, DIK_COLON, DIK_UNDERLINE, DIK_KANJI, DIK_AX,
                                         DIK_UNLABELED, DIK_ABNT_C2, DIK_WAKE };
    std::set<int> unreachable;
    for (const KeyNameEntry& row : g_KeyNameTable)
        if (CDirectInput::ScancodeFromKeyCode(row.code) == SDL_SCANCODE_UNKNOWN)
            unreachable.insert(row.code);
    EXPECT_EQ(unreachable, kUnreachable);
}

TEST(DirectInputKeyTable, CommonKeysLandOnTheirCodes)
{
    struct Case { SDL_Scancode scancode; uint8_t code; };
    const Case kCases[] = {
        { SDL_SCANCODE_ESCAPE, 1 }, { SDL_SCANCODE_GRAVE, 41 }, { SDL_SCANCODE_W, 17 },
        { SDL_SCANCODE_LALT, 56 }, { SDL_SCANCODE_RALT, 184 }, { SDL_SCANCODE_F5, 63 },
        { SDL_SCANCODE_PAUSE, 197 }, { SDL_SCANCODE_KP_ENTER, 156 }, { SDL_SCANCODE_RCTRL, 157 },
        { SDL_SCANCODE_UP, 200 }, { SDL_SCANCODE_DELETE, 211 }, { SDL_SCANCODE_NONUSBACKSLASH, 86 },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CDirectInput::KeyCodeFromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
}

// ---------------------------------------------------------------------------
// Keyboard

TEST_F(DirectInputTest, InjectedKeysReadAsDownUntilReleased)
{
    m_Input.Initialize();
    PushKey(SDL_SCANCODE_W, true);
    PushKey(SDL_SCANCODE_LSHIFT, true);
    EXPECT_EQ(m_Input.ReadKeyboard(), S_OK);
    EXPECT_EQ(m_Input.m_KeyState[DIK_W], 0x80);
    EXPECT_EQ(m_Input.m_KeyState[DIK_LSHIFT], 0x80);
    EXPECT_EQ(m_Input.m_KeyState[DIK_S], 0);

    PushKey(SDL_SCANCODE_W, false);
    m_Input.ReadKeyboard();
    EXPECT_EQ(m_Input.m_KeyState[DIK_W], 0);
    EXPECT_EQ(m_Input.m_KeyState[DIK_LSHIFT], 0x80);
    PushKey(SDL_SCANCODE_LSHIFT, false);
}

// A tap shorter than a frame (the console key typed by a test's xdotool,
// or any key on a slow frame) is read as down by the next read only.
TEST_F(DirectInputTest, KeyPressedAndLetGoBetweenReadsIsSeenOnce)
{
    m_Input.Initialize();
    PushKey(SDL_SCANCODE_GRAVE, true);
    PushKey(SDL_SCANCODE_GRAVE, false);
    EXPECT_EQ(m_Input.ReadKeyboard(), S_OK);
    EXPECT_EQ(m_Input.m_KeyState[DIK_GRAVE], 0x80);
    m_Input.ReadKeyboard();
    EXPECT_EQ(m_Input.m_KeyState[DIK_GRAVE], 0);
}

// A slow frame (a screenshot being written) can take a release and the next
// press at once: the reads must still show the key up between the presses,
// or a game that acts on a key's going down misses the second.
TEST_F(DirectInputTest, KeyLetGoAndPressedAgainBetweenReadsIsSeenUpThenDown)
{
    m_Input.Initialize();
    PushKey(SDL_SCANCODE_F5, true);
    m_Input.ReadKeyboard();
    EXPECT_EQ(m_Input.m_KeyState[DIK_F5], 0x80);
    PushKey(SDL_SCANCODE_F5, false);
    PushKey(SDL_SCANCODE_F5, true);
    const int expected[] = { 0, 0x80, 0x80 };   // up once, then held
    for (int read : expected)
    {
        m_Input.ReadKeyboard();
        EXPECT_EQ(m_Input.m_KeyState[DIK_F5], read);
    }
    PushKey(SDL_SCANCODE_F5, false);
    m_Input.ReadKeyboard();
    EXPECT_EQ(m_Input.m_KeyState[DIK_F5], 0);
    m_Input.ReadKeyboard();
    EXPECT_EQ(m_Input.m_KeyState[DIK_F5], 0);
}

// A held key repeats (the display's auto-repeat); let go between two reads,
// it reads as up at once, so that a key pressed again after a slow frame is
// seen to go down again (the screenshot key takes one picture per press).
TEST_F(DirectInputTest, KeyLetGoAfterItsAutoRepeatReadsAsUpAtTheNextRead)
{
    m_Input.Initialize();
    PushKey(SDL_SCANCODE_F5, true);
    EXPECT_EQ(m_Input.ReadKeyboard(), S_OK);
    EXPECT_EQ(m_Input.m_KeyState[DIK_F5], 0x80);
    PushKey(SDL_SCANCODE_F5, true, true);
    PushKey(SDL_SCANCODE_F5, true, true);
    PushKey(SDL_SCANCODE_F5, false);
    m_Input.ReadKeyboard();
    EXPECT_EQ(m_Input.m_KeyState[DIK_F5], 0);
    PushKey(SDL_SCANCODE_F5, true);
    PushKey(SDL_SCANCODE_F5, false);
    m_Input.ReadKeyboard();
    EXPECT_EQ(m_Input.m_KeyState[DIK_F5], 0x80);
}

TEST_F(DirectInputTest, MissingKeyboardIsReportedOnce)
{
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NE(m_Input.ReadKeyboard(), S_OK);
    EXPECT_EQ(CountConsoleLines("DirectInput keyboard device is corrupt!"), 1);
}

// A focus loss fails the next reads with every key up, until the window has
// the focus again and the device is acquired anew.
TEST_F(DirectInputTest, LostFocusReadsAsNoKeysUntilReacquired)
{
    m_Input.Initialize();
    PushKey(SDL_SCANCODE_E, true);
    PushFocus(false);
    EXPECT_NE(m_Input.ReadKeyboard(), S_OK);
    EXPECT_EQ(m_Input.m_KeyState[DIK_E], 0);
    EXPECT_NE(m_Input.ReadKeyboard(), S_OK);   // still away: acquiring fails

    PushFocus(true);
    bool read = false;
    for (int frame = 0; frame < 2 && !read; ++frame)
        read = m_Input.ReadKeyboard() == S_OK;
    EXPECT_TRUE(read);
    EXPECT_EQ(m_Input.m_KeyState[DIK_E], 0x80);
    PushKey(SDL_SCANCODE_E, false);
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(DirectInputTest, MovementIsAveragedWithThePreviousReading)
{
    m_Input.Initialize();
    struct Frame { int dx, dy; int32_t reportedX, reportedY; };
    const Frame kFrames[] = {
        { 10, -3, 5, -1 },    // (10 + 0) / 2, (-3 + 0) / 2 toward zero
        { 0, 0, 5, -1 },      // the previous 10 still counts once
        { 0, 0, 0, 0 },
        { 7, 7, 3, 3 },
        { -7, -7, 0, 0 },
    };
    for (const Frame& f : kFrames)
    {
        if (f.dx || f.dy)
            PushMotion(f.dx, f.dy);
        ASSERT_EQ(m_Input.ReadMouse(), S_OK);
        EXPECT_EQ(m_Input.m_MouseHistory[0].lX, f.dx);
        EXPECT_EQ(m_Input.m_MouseState.lX, f.reportedX) << "dx " << f.dx;
        EXPECT_EQ(m_Input.m_MouseState.lY, f.reportedY) << "dy " << f.dy;
    }
}

TEST_F(DirectInputTest, WheelCountsOneHundredTwentyPerNotchAndButtonsSetTheHighBit)
{
    m_Input.Initialize();
    PushWheel(1, false);
    PushWheel(1, false);
    PushButton(SDL_BUTTON_RIGHT, true);
    m_Input.ReadMouse();
    EXPECT_EQ(m_Input.m_MouseHistory[0].lZ, 240);
    EXPECT_EQ(m_Input.m_MouseState.lZ, 120);
    EXPECT_EQ(m_Input.m_MouseState.buttons[1], 0x80);
    EXPECT_EQ(m_Input.m_MouseState.buttons[0], 0);

    PushWheel(1, true);   // a flipped wheel reports its turn the other way
    PushButton(SDL_BUTTON_RIGHT, false);
    m_Input.ReadMouse();
    EXPECT_EQ(m_Input.m_MouseHistory[0].lZ, -120);
    EXPECT_EQ(m_Input.m_MouseState.buttons[1], 0);
}

// A slow frame can take a button's release and the next press at once (the
// pointer let go over one place and pressed over another): the reads must
// show the button up between them, or the GUI takes the second click for
// the first one held on (a drag begun at the first place); and a click
// shorter than a frame must still be seen.
TEST_F(DirectInputTest, ButtonsLetGoAndPressedAgainOrClickedBetweenReadsAreSeen)
{
    m_Input.Initialize();
    PushButton(SDL_BUTTON_LEFT, true);
    m_Input.ReadMouse();
    EXPECT_EQ(m_Input.m_MouseState.buttons[0], 0x80);
    PushButton(SDL_BUTTON_LEFT, false);
    PushButton(SDL_BUTTON_LEFT, true);
    const int expected[] = { 0, 0x80, 0x80 };   // up once, then held
    for (int read : expected)
    {
        m_Input.ReadMouse();
        EXPECT_EQ(m_Input.m_MouseState.buttons[0], read);
    }
    PushButton(SDL_BUTTON_LEFT, false);
    m_Input.ReadMouse();
    EXPECT_EQ(m_Input.m_MouseState.buttons[0], 0);
    // The second press let go before the read that shows it: still seen once.
    PushButton(SDL_BUTTON_LEFT, true);
    m_Input.ReadMouse();
    PushButton(SDL_BUTTON_LEFT, false);
    PushButton(SDL_BUTTON_LEFT, true);
    m_Input.ReadMouse();
    EXPECT_EQ(m_Input.m_MouseState.buttons[0], 0);
    PushButton(SDL_BUTTON_LEFT, false);
    const int released[] = { 0x80, 0 };
    for (int read : released)
    {
        m_Input.ReadMouse();
        EXPECT_EQ(m_Input.m_MouseState.buttons[0], read);
    }
    // A click between two reads that saw it up is seen down once.
    PushButton(SDL_BUTTON_RIGHT, true);
    PushButton(SDL_BUTTON_RIGHT, false);
    const int clicked[] = { 0x80, 0 };
    for (int read : clicked)
    {
        m_Input.ReadMouse();
        EXPECT_EQ(m_Input.m_MouseState.buttons[1], read);
    }
}

// ---------------------------------------------------------------------------
// Pads: values

TEST_F(DirectInputTest, DeadZonesAndTriggerThresholdAtTheirEdges)
{
    struct Case { int16_t left, right; uint8_t trigger; float leftOut, rightOut, triggerOut; };
    const Case kCases[] = {
        { 7848, 8688, 30, 0.0f, 0.0f, 0.0f },
        { 7849, 8689, 31, 7849 / 32767.0f, 8689 / 32767.0f, 31 / 255.0f },
        { -7848, -8688, 0, 0.0f, 0.0f, 0.0f },
        { -7849, -8689, 255, -7849 / 32767.0f, -8689 / 32767.0f, 1.0f },
        { 32767, -32768, 255, 1.0f, -32768 / 32767.0f, 1.0f },
    };
    for (const Case& c : kCases)
    {
        PadGamepad g = {};
        g.leftThumbX = g.leftThumbY = c.left;
        g.rightThumbX = g.rightThumbY = c.right;
        g.leftTrigger = g.rightTrigger = c.trigger;
        m_Input.m_Pads[0] = Connected(g);
        m_Input.ApplyPads(0.0);
        ASSERT_TRUE(m_Input.m_PadConnected);
        EXPECT_FLOAT_EQ(m_Input.m_PadLeftStick[0], c.leftOut) << c.left;
        EXPECT_FLOAT_EQ(m_Input.m_PadLeftStick[1], c.leftOut) << c.left;
        EXPECT_FLOAT_EQ(m_Input.m_PadRightStick[0], c.rightOut) << c.right;
        EXPECT_FLOAT_EQ(m_Input.m_PadRightStick[1], c.rightOut) << c.right;
        EXPECT_FLOAT_EQ(m_Input.m_PadTriggers[0], c.triggerOut) << int(c.trigger);
        EXPECT_FLOAT_EQ(m_Input.m_PadTriggers[1], c.triggerOut) << int(c.trigger);
    }
}

// The variable names the pad; when that pad is silent, or the value names no
// pad at all, the highest pad that answers is used.
TEST_F(DirectInputTest, ActivePadChoice)
{
    struct Case { float index; bool answers[4]; int32_t active; bool connected; };
    const Case kCases[] = {
        { 0.0f,  { false, false, true, false }, 2, true },
        { 1.0f,  { false, true, false, true },  1, true },
        { 0.0f,  { true, true, false, true },   0, true },
        { 2.0f,  { true, true, false, false },  1, true },
        { 3.9f,  { true, false, false, true },  3, true },
        { 7.0f,  { false, true, false, false }, 1, true },
        { -1.0f, { true, false, true, false },  2, true },
        { NAN,   { true, false, false, false }, 0, true },
        { 1e9f,  { false, false, false, false }, 0, false },
        { 0.0f,  { false, false, false, false }, 0, false },
    };
    for (const Case& c : kCases)
    {
        gv_x360_controller_index = c.index;
        for (int i = 0; i < CDirectInput::kMaxPads; ++i)
            m_Input.m_Pads[i] = c.answers[i] ? Connected(PadGamepad{}) : Absent();
        m_Input.ApplyPads(0.0);
        EXPECT_EQ(m_Input.m_PadConnected, c.connected) << "index " << c.index;
        if (c.connected)
        {
            EXPECT_EQ(m_Input.m_ActivePad, c.active) << "index " << c.index;
        }
        EXPECT_GE(m_Input.m_ActivePad, 0);
        EXPECT_LT(m_Input.m_ActivePad, CDirectInput::kMaxPads);
    }
}

TEST_F(DirectInputTest, PadButtonsReadAsUpForOneSecondAfterTheGameStarts)
{
    PadGamepad g = {};
    g.buttons = kPadB | kPadStart;
    m_Input.m_Pads[0] = Connected(g);
    m_Input.ApplyPads(0.0);
    double now = GetTimerTime();

    g_GameStartTime = now - 500.0;
    EXPECT_FALSE(m_Input.IsPadButtonDown(kPadB));
    g_GameStartTime = now - 5000.0;
    EXPECT_TRUE(m_Input.IsPadButtonDown(kPadB));
    EXPECT_TRUE(m_Input.IsPadButtonDown(kPadStart | kPadA));
    EXPECT_FALSE(m_Input.IsPadButtonDown(kPadA));

    m_Input.m_Pads[0] = Absent();
    m_Input.ApplyPads(now);
    for (uint16_t mask : { uint16_t(kPadA), uint16_t(kPadB), uint16_t(kPadStart), uint16_t(0xFFFF) })
        EXPECT_FALSE(m_Input.IsPadButtonDown(mask));
}

// While a cursor is shown, A clicks like the left mouse button, but not in
// the first second after the game starts.
TEST_F(DirectInputTest, AClicksOnlyWithACursorAndAfterTheFirstSecond)
{
    PadGamepad g = {};
    g.buttons = kPadA;
    m_Input.m_Pads[0] = Connected(g);
    g_GameStartTime = 10000.0;
    struct Case { uint8_t cursorMode; double now; uint8_t button; };
    const Case kCases[] = {
        { 0, 20000.0, 0 },       // no cursor on screen
        { 1, 11000.0, 0 },       // exactly one second: still ignored
        { 1, 11000.5, 0x80 },
    };
    for (const Case& c : kCases)
    {
        g_CursorModeFlags[0] = c.cursorMode;
        m_Input.m_MouseState = MouseState{};
        m_Input.ApplyPads(c.now);
        EXPECT_EQ(m_Input.m_MouseState.buttons[0], c.button) << c.now;
    }
}

// ---------------------------------------------------------------------------
// Pads and the joystick from SDL's virtual devices

namespace
{
    // Virtual devices live in SDL's joystick system, which the test holds
    // open around the devices' own use of it.
    class VirtualDeviceTest : public DirectInputTest
    {
    protected:
        void SetUp() override
        {
            DirectInputTest::SetUp();
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        }

        void TearDown() override
        {
            DirectInputTest::TearDown();
            for (SDL_Joystick* joystick : m_Opened)
                SDL_JoystickClose(joystick);
            while (SDL_NumJoysticks() > 0 && SDL_JoystickDetachVirtual(0) == 0)
            {
            }
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        }

        // A virtual device, opened for the test to move its controls.
        SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats)
        {
            int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
            EXPECT_GE(index, 0) << SDL_GetError();
            SDL_Joystick* joystick = SDL_JoystickOpen(index);
            EXPECT_NE(joystick, nullptr) << SDL_GetError();
            m_Opened.push_back(joystick);
            return joystick;
        }

        SDL_Joystick* AttachPad()
        {
            return Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        }

        std::vector<SDL_Joystick*> m_Opened;
    };
}

TEST_F(VirtualDeviceTest, PadReadsInXInputRangesSignsAndBits)
{
    SDL_Joystick* pad = AttachPad();
    m_Input.Initialize();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -20000);   // pushed away from the player
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_BACK, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    m_Input.UpdateCursorAndPads();

    ASSERT_EQ(m_Input.m_Pads[0].result, 0u);
    const PadGamepad& g = m_Input.m_Pads[0].current.gamepad;
    EXPECT_EQ(g.leftThumbX, 20000);
    EXPECT_EQ(g.leftThumbY, 20000);
    EXPECT_EQ(g.rightThumbY, -32767);
    EXPECT_EQ(g.leftTrigger, 255);
    EXPECT_EQ(g.rightTrigger, 0);
    EXPECT_EQ(g.buttons, kPadA | kPadBack | kPadDpadLeft);
    EXPECT_TRUE(m_Input.m_PadConnected);
    EXPECT_GT(m_Input.m_PadLeftStick[1], 0.6f);
    for (int i = 1; i < CDirectInput::kMaxPads; ++i)
        EXPECT_NE(m_Input.m_Pads[i].result, 0u);

    DWORD packet = m_Input.m_Pads[0].current.packetNumber;
    m_Input.UpdateCursorAndPads();
    EXPECT_EQ(m_Input.m_Pads[0].current.packetNumber, packet);   // unchanged state, same packet
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    m_Input.UpdateCursorAndPads();
    EXPECT_NE(m_Input.m_Pads[0].current.packetNumber, packet);
}

TEST_F(VirtualDeviceTest, OnlyTheRemainingPadIsUsedAfterOthersAreUnplugged)
{
    AttachPad();
    AttachPad();
    AttachPad();
    m_Input.Initialize();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_Input.m_Pads[i].result, 0u) << i;

    // Unplug the first two; the third keeps its slot.
    for (int i = 0; i < 2; ++i)
    {
        SDL_JoystickClose(m_Opened.front());
        m_Opened.erase(m_Opened.begin());
        ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    }
    m_Input.UpdateCursorAndPads();
    EXPECT_NE(m_Input.m_Pads[0].result, 0u);
    EXPECT_NE(m_Input.m_Pads[1].result, 0u);
    EXPECT_EQ(m_Input.m_Pads[2].result, 0u);
    EXPECT_TRUE(m_Input.m_PadConnected);
    EXPECT_EQ(m_Input.m_ActivePad, 2);
}

// A game pad is never taken for the joystick; a plain joystick is, with its
// axes scaled to -1000..1000 and its hat as a point of view.
TEST_F(VirtualDeviceTest, JoystickIsTheFirstDeviceThatIsNotAPad)
{
    AttachPad();
    SDL_Joystick* stick = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 4, 1);
    EXPECT_TRUE(m_Input.Initialize());
    EXPECT_TRUE(m_Input.m_JoystickReady);
    EXPECT_EQ(CountConsoleLines("WARNING - NO JOYSTICKS FOUND!"), 0);

    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    SDL_JoystickSetVirtualAxis(stick, 1, -32768);
    SDL_JoystickSetVirtualAxis(stick, 2, 0);
    SDL_JoystickSetVirtualButton(stick, 2, 1);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHTDOWN);
    EXPECT_EQ(m_Input.ReadJoystick(), S_OK);
    EXPECT_EQ(m_Input.m_JoystickState.axes[0], 1000);
    EXPECT_EQ(m_Input.m_JoystickState.axes[1], -1000);
    EXPECT_EQ(m_Input.m_JoystickState.axes[2], 0);
    EXPECT_EQ(m_Input.m_JoystickState.buttons[2], 0x80);
    EXPECT_EQ(m_Input.m_JoystickState.buttons[0], 0);
    EXPECT_EQ(m_Input.m_JoystickState.povs[0], 13500u);
    EXPECT_EQ(m_Input.m_JoystickState.povs[1], 0xFFFFFFFFu);
}

TEST_F(VirtualDeviceTest, PadsAloneLeaveNoJoystick)
{
    AttachPad();
    EXPECT_FALSE(m_Input.Initialize());
    EXPECT_FALSE(m_Input.m_JoystickReady);
    EXPECT_EQ(CountConsoleLines("WARNING - NO JOYSTICKS FOUND!"), 1);
    EXPECT_EQ(CountConsoleLines("XBOX 360 CONTROLLER FOUND!"), 1);
    EXPECT_EQ(m_Input.ReadJoystick(), S_OK);   // nothing to read, nothing fails
}
