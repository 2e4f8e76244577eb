/*
 * Presents DirectInput-shaped keyboard, mouse, joystick and pad readings on top of SDL and the
 * platform input layer. Initialize starts the input events and SDL's joystick and game-controller
 * systems, creates the keyboard and mouse records, reads the pads once and opens the first
 * joystick that is not a pad. Each frame the Read methods refill m_KeyState, m_MouseState and
 * m_JoystickState. UpdateCursorAndPads fills the pad slots, picks the active pad and lets it steer
 * the cursor. The globals g_GameStartTime and g_CursorModeFlags are shared with the rest of the
 * engine. Release undoes all of this.
 */
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "engine/GUIServices.h"
#include "engine/EngineCore.h"
#include "platform/system/InputEvents.h"
#include "platform/system/Window.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

// Adding a field to, or removing one from, either reading struct fails the build here. The sizes
// match DirectInput's DIMOUSESTATE2 and DIJOYSTATE2.
static_assert(sizeof(MouseState) == 20, "a mouse reading is 20 bytes");
static_assert(sizeof(JoystickState) == 272, "a joystick reading is 272 bytes");

// Pad buttons count only once kPadButtonDelayMs has passed since this time, both in SteerCursor
// and in IsPadButtonDown. Until NoteGameStart runs, the delay counts from timer time 0.
double  g_GameStartTime = 0.0;
// Either byte being nonzero makes SteerCursor move the cursor even while no GUI window is open.
uint8_t g_CursorModeFlags[2] = {};

void NoteGameStart()
{
    g_GameStartTime = GetTimerTime();
}

// The input layer's objects behind the DirectInput-shaped pointers.
struct IDirectInput8
{
    // Stays false when SDL_InitSubSystem fails. Every pad slot then reads as not connected, and
    // OpenJoystick finds nothing.
    bool controllersStarted;    // the SDL joystick and game-controller systems are ours to stop
    // Indexed like m_Pads. A null slot reads as kPadNotConnected in ReadPads.
    SDL_GameController* pads[CDirectInput::kMaxPads];
};

// One record for all three kinds of device. Only kJoystick records use joystick and guid.
struct IDirectInputDevice8
{
    enum Kind { kKeyboard, kMouse, kJoystick };

    Kind          kind;
    bool          acquired;
    // If this differs from sys::FocusLossCount, CheckAcquired reports the input as lost.
    uint32_t      focusLosses;  // the focus-loss count when last acquired
    SDL_Joystick* joystick;
    SDL_JoystickGUID guid;      // to find the joystick again after it was unplugged
};

namespace
{
    // Results use DirectInput's HRESULT values, so callers test them against the usual DI and
    // DIERR constants.
    const HRESULT DI_OK = 0;
    const HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
    const HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
    const HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
    const HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
    const HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);

    // The high bit marks a pressed key or button, as in DirectInput. Keys and buttons that are up
    // read 0.
    const uint8_t kDown = 0x80;

    // Every key of a PC keyboard that has a DirectInput code. Codes whose key
    // SDL cannot tell apart (AT, COLON, UNDERLINE, KANJI, AX, UNLABELED,
    // ABNT_C2 and WAKE of the old Japanese, Brazilian and NEC layouts) have no
    // row and so can never read as down.
    struct KeyRow { SDL_Scancode scancode; uint8_t code; };

    // Both lookups take the first matching row. MUTE and AUDIOMUTE both give DIK_MUTE, and
    // PRINTSCREEN and SYSREQ both give DIK_SYSRQ, so the reverse lookup returns the scancode
    // listed first.
    const KeyRow kKeyRows[] = {
        { SDL_SCANCODE_ESCAPE, DIK_ESCAPE }, { SDL_SCANCODE_1, DIK_1 }, { SDL_SCANCODE_2, DIK_2 },
        { SDL_SCANCODE_3, DIK_3 }, { SDL_SCANCODE_4, DIK_4 }, { SDL_SCANCODE_5, DIK_5 },
        { SDL_SCANCODE_6, DIK_6 }, { SDL_SCANCODE_7, DIK_7 }, { SDL_SCANCODE_8, DIK_8 },
        { SDL_SCANCODE_9, DIK_9 }, { SDL_SCANCODE_0, DIK_0 }, { SDL_SCANCODE_MINUS, DIK_MINUS },
        { SDL_SCANCODE_EQUALS, DIK_EQUALS }, { SDL_SCANCODE_BACKSPACE, DIK_BACK },
        { SDL_SCANCODE_TAB, DIK_TAB }, { SDL_SCANCODE_Q, DIK_Q }, { SDL_SCANCODE_W, DIK_W },
        { SDL_SCANCODE_E, DIK_E }, { SDL_SCANCODE_R, DIK_R }, { SDL_SCANCODE_T, DIK_T },
        { SDL_SCANCODE_Y, DIK_Y }, { SDL_SCANCODE_U, DIK_U }, { SDL_SCANCODE_I, DIK_I },
        { SDL_SCANCODE_O, DIK_O }, { SDL_SCANCODE_P, DIK_P }, { SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET },
        { SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET }, { SDL_SCANCODE_RETURN, DIK_RETURN },
        { SDL_SCANCODE_LCTRL, DIK_LCONTROL }, { SDL_SCANCODE_A, DIK_A }, { SDL_SCANCODE_S, DIK_S },
        { SDL_SCANCODE_D, DIK_D }, { SDL_SCANCODE_F, DIK_F }, { SDL_SCANCODE_G, DIK_G },
        { SDL_SCANCODE_H, DIK_H }, { SDL_SCANCODE_J, DIK_J }, { SDL_SCANCODE_K, DIK_K },
        { SDL_SCANCODE_L, DIK_L }, { SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON },
        { SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE }, { SDL_SCANCODE_GRAVE, DIK_GRAVE },
        { SDL_SCANCODE_LSHIFT, DIK_LSHIFT }, { SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH },
        { SDL_SCANCODE_Z, DIK_Z }, { SDL_SCANCODE_X, DIK_X }, { SDL_SCANCODE_C, DIK_C },
        { SDL_SCANCODE_V, DIK_V }, { SDL_SCANCODE_B, DIK_B }, { SDL_SCANCODE_N, DIK_N },
        { SDL_SCANCODE_M, DIK_M }, { SDL_SCANCODE_COMMA, DIK_COMMA }, { SDL_SCANCODE_PERIOD, DIK_PERIOD },
        { SDL_SCANCODE_SLASH, DIK_SLASH }, { SDL_SCANCODE_RSHIFT, DIK_RSHIFT },
        { SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY }, { SDL_SCANCODE_LALT, DIK_LMENU },
        { SDL_SCANCODE_SPACE, DIK_SPACE }, { SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL },
        { SDL_SCANCODE_F1, DIK_F1 }, { SDL_SCANCODE_F2, DIK_F2 }, { SDL_SCANCODE_F3, DIK_F3 },
        { SDL_SCANCODE_F4, DIK_F4 }, { SDL_SCANCODE_F5, DIK_F5 }, { SDL_SCANCODE_F6, DIK_F6 },
        { SDL_SCANCODE_F7, DIK_F7 }, { SDL_SCANCODE_F8, DIK_F8 }, { SDL_SCANCODE_F9, DIK_F9 },
        { SDL_SCANCODE_F10, DIK_F10 }, { SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK },
        { SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL }, { SDL_SCANCODE_KP_7, DIK_NUMPAD7 },
        { SDL_SCANCODE_KP_8, DIK_NUMPAD8 }, { SDL_SCANCODE_KP_9, DIK_NUMPAD9 },
        { SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT }, { SDL_SCANCODE_KP_4, DIK_NUMPAD4 },
        { SDL_SCANCODE_KP_5, DIK_NUMPAD5 }, { SDL_SCANCODE_KP_6, DIK_NUMPAD6 },
        { SDL_SCANCODE_KP_PLUS, DIK_ADD }, { SDL_SCANCODE_KP_1, DIK_NUMPAD1 },
        { SDL_SCANCODE_KP_2, DIK_NUMPAD2 }, { SDL_SCANCODE_KP_3, DIK_NUMPAD3 },
        { SDL_SCANCODE_KP_0, DIK_NUMPAD0 }, { SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL },
        { SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102 }, { SDL_SCANCODE_F11, DIK_F11 },
        { SDL_SCANCODE_F12, DIK_F12 }, { SDL_SCANCODE_F13, DIK_F13 }, { SDL_SCANCODE_F14, DIK_F14 },
        { SDL_SCANCODE_F15, DIK_F15 }, { SDL_SCANCODE_INTERNATIONAL2, DIK_KANA },
        { SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1 }, { SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT },
        { SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT }, { SDL_SCANCODE_INTERNATIONAL3, DIK_YEN },
        { SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS }, { SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK },
        { SDL_SCANCODE_STOP, DIK_STOP }, { SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK },
        { SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER }, { SDL_SCANCODE_RCTRL, DIK_RCONTROL },
        { SDL_SCANCODE_MUTE, DIK_MUTE }, { SDL_SCANCODE_AUDIOMUTE, DIK_MUTE },
        { SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR }, { SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE },
        { SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP }, { SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN },
        { SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP }, { SDL_SCANCODE_AC_HOME, DIK_WEBHOME },
        { SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA }, { SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE },
        { SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ }, { SDL_SCANCODE_SYSREQ, DIK_SYSRQ },
        { SDL_SCANCODE_RALT, DIK_RMENU }, { SDL_SCANCODE_PAUSE, DIK_PAUSE }, { SDL_SCANCODE_HOME, DIK_HOME },
        { SDL_SCANCODE_UP, DIK_UP }, { SDL_SCANCODE_PAGEUP, DIK_PRIOR }, { SDL_SCANCODE_LEFT, DIK_LEFT },
        { SDL_SCANCODE_RIGHT, DIK_RIGHT }, { SDL_SCANCODE_END, DIK_END }, { SDL_SCANCODE_DOWN, DIK_DOWN },
        { SDL_SCANCODE_PAGEDOWN, DIK_NEXT }, { SDL_SCANCODE_INSERT, DIK_INSERT },
        { SDL_SCANCODE_DELETE, DIK_DELETE }, { SDL_SCANCODE_LGUI, DIK_LWIN }, { SDL_SCANCODE_RGUI, DIK_RWIN },
        { SDL_SCANCODE_APPLICATION, DIK_APPS }, { SDL_SCANCODE_POWER, DIK_POWER },
        { SDL_SCANCODE_SLEEP, DIK_SLEEP }, { SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH },
        { SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES }, { SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH },
        { SDL_SCANCODE_AC_STOP, DIK_WEBSTOP }, { SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD },
        { SDL_SCANCODE_AC_BACK, DIK_WEBBACK }, { SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER },
        { SDL_SCANCODE_MAIL, DIK_MAIL }, { SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT },
    };

    // The pads' buttons: SDL's game-controller button and its bit.
    struct PadButtonRow { SDL_GameControllerButton button; uint16_t bit; };

    // ReadGamepad ORs the bit of each button that is down, so several buttons can show in one
    // reading.
    const PadButtonRow kPadButtonRows[] = {
        { SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp }, { SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown },
        { SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft }, { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight },
        { SDL_CONTROLLER_BUTTON_START, kPadStart }, { SDL_CONTROLLER_BUTTON_BACK, kPadBack },
        { SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb }, { SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb },
        { SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder },
        { SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder },
        { SDL_CONTROLLER_BUTTON_A, kPadA }, { SDL_CONTROLLER_BUTTON_B, kPadB },
        { SDL_CONTROLLER_BUTTON_X, kPadX }, { SDL_CONTROLLER_BUTTON_Y, kPadY },
    };
}

// Everything starts empty and null. Nothing is opened until Initialize runs.
CDirectInput::CDirectInput()
    : m_MouseState(), m_KeyState(), m_Pads(), m_JoystickState(), m_JoystickReady(false), m_MouseHistory(),
      m_ActivePad(0), m_PadConnected(false), m_PadLeftStick(), m_PadRightStick(), m_PadTriggers(),
      m_PadButtons(0), m_pDirectInput(nullptr), m_pKeyboard(nullptr), m_pMouse(nullptr),
      m_pJoystick(nullptr), m_KeyboardMissingReported(false), m_LastCursorStep(0.0)
{
}

// ---------------------------------------------------------------------------
// Devices: acquisition and loss

namespace
{
    IDirectInputDevice8* NewDevice(IDirectInputDevice8::Kind kind)
    {
        // A new record starts unacquired, with a focus count of 0 and no joystick. The first
        // Acquire or OpenJoystick fills it in.
        return new IDirectInputDevice8{ kind, false, 0, nullptr, {} };
    }

    // Keyboard and mouse follow the window's focus: a focus loss since the
    // last acquisition makes the next read fail, as a foreground device does.
    HRESULT CheckAcquired(const IDirectInputDevice8* device)
    {
        if (!device->acquired)
            return DIERR_NOTACQUIRED;
        // Joysticks never lose acquisition through focus. For example, a keyboard acquired at
        // focus count 3 reads DIERR_INPUTLOST once a focus loss raises the count to 4.
        if (device->kind != IDirectInputDevice8::kJoystick && device->focusLosses != sys::FocusLossCount())
            return DIERR_INPUTLOST;
        return DI_OK;
    }

    // Matches by GUID among attached devices that are not game controllers, so with two identical
    // joysticks the lower index wins. It returns false when nothing matches or the open fails.
    bool FindJoystickAgain(IDirectInputDevice8* device)
    {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
        {
            SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
            if (SDL_IsGameController(i) || memcmp(&guid, &device->guid, sizeof(guid)) != 0)
                continue;
            device->joystick = SDL_JoystickOpen(i);
            return device->joystick != nullptr;
        }
        return false;
    }

    HRESULT Acquire(IDirectInputDevice8* device)
    {
        if (device->kind == IDirectInputDevice8::kJoystick)
        {
            // The stale handle is closed and cleared before the search, so a failed search leaves
            // the record with no joystick.
            if (!SDL_JoystickGetAttached(device->joystick))
            {
                SDL_JoystickClose(device->joystick);
                device->joystick = nullptr;
                if (!FindJoystickAgain(device))
                    return DIERR_UNPLUGGED;
            }
            device->acquired = true;
            return DI_OK;
        }
        // Keyboard and mouse need the platform's events and the window's focus. A missing focus
        // gives DIERR_OTHERAPPHASPRIO rather than DIERR_INPUTLOST, which stops Reacquire's loop at
        // once.
        if (!sys::StartInputEvents())
            return DIERR_INPUTLOST;
        if (!sys::HasInputFocus())
            return DIERR_OTHERAPPHASPRIO;
        device->acquired = true;
        // Recording the count here lets CheckAcquired notice any focus loss that happens later.
        device->focusLosses = sys::FocusLossCount();
        if (device->kind == IDirectInputDevice8::kMouse)
            sys::DiscardMouseMotion();   // movement made while away is not the player's aim
        return DI_OK;
    }

    // Tries again while the platform reports the input as lost, a bounded
    // number of times: a device that stays lost is tried again next frame.
    HRESULT Reacquire(IDirectInputDevice8* device)
    {
        // The record is marked unacquired first, so when every attempt fails it stays unacquired
        // and the next read tries again.
        device->acquired = false;
        HRESULT result = DIERR_INPUTLOST;
        // The loop ends early on any result other than DIERR_INPUTLOST, including DI_OK and
        // DIERR_OTHERAPPHASPRIO.
        for (int attempt = 0; attempt < CDirectInput::kMaxReacquireAttempts && result == DIERR_INPUTLOST; ++attempt)
            result = Acquire(device);
        return result;
    }
}

// ---------------------------------------------------------------------------
// Start-up

bool CDirectInput::Initialize()
{
    WriteLogLine("CDirectInput::[Initializing DirectInput]");
    WriteLogLine("CDirectInput::[  Creating DirectInput8 Interface]");
    // Without the platform's input events nothing can be read, so the error is reported and
    // nothing is created.
    if (!sys::StartInputEvents())
    {
        g_pEngineCore->ReportError("Unable to create DirectInput8 Interface!");
        return false;
    }
    // Created before the subsystems start, so that controllersStarted can record whether they did.
    m_pDirectInput = new IDirectInput8{ false, {} };
    // Pads answer whatever window has the focus, as they did on the original platform.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL_InitSubSystem returns 0 on success. A failure is only logged: keyboard and mouse still
    // work, and every pad reads as not connected.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0)
        m_pDirectInput->controllersStarted = true;
    else
        WriteLogLine("CDirectInput::[  Unable to start the game controllers: %s]", SDL_GetError());

    // On failure, m_pDirectInput and any started subsystems are left for Release to stop.
    if (!CreateKeyboardAndMouse())
        return false;

    // Zeroing first means the first ReadPads copies zeros into previous and starts packetNumber
    // from 0. Reading the pads here fills result for the check below.
    memset(m_Pads, 0, sizeof(m_Pads));
    UpdateCursorAndPads();

    WriteLogLine("CDirectInput::[  Creating DirectInput joystick device]");
    g_Console.Printf("Enumerating connected gamepads/joysticks...");
    // Printed at most once, for the first slot whose pad is connected.
    for (const PadState& pad : m_Pads)
        if (pad.result == 0)
        {
            g_Console.Printf("\tXBOX 360 CONTROLLER FOUND!");
            break;
        }
    // Returns false with a warning even though keyboard, mouse and pads are already usable.
    // m_JoystickReady then stays false.
    if (!OpenJoystick())
    {
        g_Console.Printf("WARNING - NO JOYSTICKS FOUND!");
        WriteLogLine("<font color=red><b>WARNING - NO JOYSTICKS FOUND!</font></b>");
        return false;
    }
    m_JoystickReady = true;
    return true;
}

bool CDirectInput::CreateKeyboardAndMouse()
{
    WriteLogLine("CDirectInput::[  Creating DirectInput keyboard device]");
    // Only DIERR_INPUTLOST ends creation. When the window lacks focus, Acquire returns
    // DIERR_OTHERAPPHASPRIO, and the record is kept unacquired and reacquired by the first read.
    m_pKeyboard = NewDevice(IDirectInputDevice8::kKeyboard);
    if (Acquire(m_pKeyboard) == DIERR_INPUTLOST)
    {
        g_pEngineCore->ReportError("Unable to set keyboard cooperative level(2)!");
        // The pointer is emptied here, so ReadKeyboard later reports the keyboard as corrupt, but
        // only once.
        ReleaseDevice(m_pKeyboard);
        return false;
    }
    WriteLogLine("CDirectInput::[  Creating DirectInput mouse device]");
    m_pMouse = NewDevice(IDirectInputDevice8::kMouse);
    if (Acquire(m_pMouse) == DIERR_INPUTLOST)
    {
        g_pEngineCore->ReportError("Unable to set mouse cooperative level!");
        ReleaseDevice(m_pMouse);
        return false;
    }
    return true;
}

// The joystick is the first attached joystick that is not a game pad: the
// pads are read as pads, never twice.
bool CDirectInput::OpenJoystick()
{
    // With SDL's joystick system not started, none of the SDL joystick calls below can be used.
    if (!m_pDirectInput->controllersStarted)
        return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (SDL_IsGameController(i))
            continue;
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick)
            continue;   // as a failed creation: try the next one
        const char* name = SDL_JoystickName(joystick);
        const char* path = SDL_JoystickPath(joystick);
        // Either string may be null. It is then printed as empty.
        g_Console.Printf("\tJOYSTICK FOUND! - (%s) (%s)", name ? name : "", path ? path : "");
        m_pJoystick = NewDevice(IDirectInputDevice8::kJoystick);
        m_pJoystick->joystick = joystick;
        m_pJoystick->guid = SDL_JoystickGetGUID(joystick);
        // Marked acquired at once, since a joystick does not depend on the window's focus.
        m_pJoystick->acquired = true;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The per-frame reads

HRESULT CDirectInput::ReadKeyboard()
{
    // Clearing first means every failing return leaves all keys up for this frame.
    memset(m_KeyState, 0, sizeof(m_KeyState));
    if (!m_pKeyboard)
    {
        // One box: reported every frame it would stop the game behind boxes.
        if (!m_KeyboardMissingReported)
            g_pEngineCore->ReportError("DirectInput keyboard device is corrupt!");
        m_KeyboardMissingReported = true;
        return DIERR_NOTINITIALIZED;
    }
    HRESULT result = CheckAcquired(m_pKeyboard);
    if (result != DI_OK)
    {
        // Reacquire's result is dropped. The read's own failure code is returned, and keys stay up
        // this frame even when reacquisition succeeds.
        Reacquire(m_pKeyboard);
        return result;
    }
    // A key with no row always stays 0. Two scancodes that share a code can both set it.
    for (const KeyRow& row : kKeyRows)
        if (sys::IsScancodeDown(row.scancode))
            m_KeyState[row.code] = kDown;
    sys::ForgetKeyTaps();
    return DI_OK;
}

HRESULT CDirectInput::ReadMouse()
{
    // Cleared so that a failed read reports no motion and no buttons.
    memset(&m_MouseState, 0, sizeof(m_MouseState));
    if (!m_pMouse)
        return DIERR_NOTINITIALIZED;
    HRESULT result = CheckAcquired(m_pMouse);
    if (result != DI_OK)
    {
        Reacquire(m_pMouse);
        return result;
    }
    sys::MouseMotion motion = sys::TakeMouseMotion();
    uint32_t buttons = sys::MouseButtonsDown();
    MouseState raw = { motion.dx, motion.dy, motion.wheel, {} };
    // Bit i of the mask is button i. For example, a mask of 5 marks buttons 0 and 2 as down.
    for (int i = 0; i < MouseState::kButtonCount; ++i)
        raw.buttons[i] = (buttons & (1u << i)) ? kDown : 0;

    // Slot 0 holds the newest reading and slot 1 the one before. The history moves only on
    // successful reads, so after a failed frame the average uses the last good reading.
    for (int i = kMouseHistoryLength - 1; i > 0; --i)
        m_MouseHistory[i] = m_MouseHistory[i - 1];
    m_MouseHistory[0] = raw;

    // Halves are taken separately so that two large readings cannot overflow.
    const MouseState& last = m_MouseHistory[1];
    m_MouseState = raw;
    // The sum is formed in 64 bits and then halved. Raw 7 with last 4 gives 5, and -7 with -4
    // gives -5, because the division truncates toward zero. Buttons come from the raw reading
    // alone.
    m_MouseState.lX = static_cast<int32_t>((static_cast<int64_t>(raw.lX) + last.lX) / 2);
    m_MouseState.lY = static_cast<int32_t>((static_cast<int64_t>(raw.lY) + last.lY) / 2);
    m_MouseState.lZ = static_cast<int32_t>((static_cast<int64_t>(raw.lZ) + last.lZ) / 2);
    return DI_OK;
}

namespace
{
    int32_t ScaleJoystickAxis(Sint16 value)
    {
        // 32767 maps to kJoystickAxisRange. -32768 scales slightly past the negative range and is
        // clamped to -kJoystickAxisRange.
        int32_t scaled = static_cast<int32_t>(value) * CDirectInput::kJoystickAxisRange / 32767;
        if (scaled < -CDirectInput::kJoystickAxisRange)
            return -CDirectInput::kJoystickAxisRange;
        return scaled;
    }

    uint32_t PovFromHat(Uint8 hat)
    {
        // Returns hundredths of a degree clockwise from up. The centred hat and any other value
        // give 0xFFFFFFFF, DirectInput's centred POV.
        switch (hat)
        {
        case SDL_HAT_UP:        return 0;
        case SDL_HAT_RIGHTUP:   return 4500;
        case SDL_HAT_RIGHT:     return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN:      return 18000;
        case SDL_HAT_LEFTDOWN:  return 22500;
        case SDL_HAT_LEFT:      return 27000;
        case SDL_HAT_LEFTUP:    return 31500;
        default:                return 0xFFFFFFFFu;
        }
    }

    void ReadJoystickState(SDL_Joystick* joystick, JoystickState* state)
    {
        // After clearing, axes, sliders and buttons the device does not report read 0, and POVs it
        // lacks read centred.
        memset(state, 0, sizeof(*state));
        int axes = SDL_JoystickNumAxes(joystick);
        // The first kAxisCount axes fill axes and the next kSliderCount fill sliders. Any further
        // axes are ignored.
        for (int i = 0; i < axes && i < JoystickState::kAxisCount + JoystickState::kSliderCount; ++i)
        {
            int32_t value = ScaleJoystickAxis(SDL_JoystickGetAxis(joystick, i));
            if (i < JoystickState::kAxisCount)
                state->axes[i] = value;
            else
                state->sliders[i - JoystickState::kAxisCount] = value;
        }
        int hats = SDL_JoystickNumHats(joystick);
        for (int i = 0; i < JoystickState::kPovCount; ++i)
            state->povs[i] = i < hats ? PovFromHat(SDL_JoystickGetHat(joystick, i)) : 0xFFFFFFFFu;
        int buttons = SDL_JoystickNumButtons(joystick);
        for (int i = 0; i < buttons && i < JoystickState::kButtonCount; ++i)
            state->buttons[i] = SDL_JoystickGetButton(joystick, i) ? kDown : 0;
    }
}

HRESULT CDirectInput::ReadJoystick()
{
    // Having no joystick is not an error. m_JoystickState keeps its last contents, which are zero
    // from construction.
    if (!m_pJoystick)
        return DI_OK;
    // Refreshes SDL's joystick state, so the attached check and the reads below see current
    // values.
    SDL_JoystickUpdate();
    if (!m_pJoystick->acquired || !SDL_JoystickGetAttached(m_pJoystick->joystick))
        return Reacquire(m_pJoystick);   // this frame's reading stays as it was
    ReadJoystickState(m_pJoystick->joystick, &m_JoystickState);
    return DI_OK;
}

// ---------------------------------------------------------------------------
// Pads and cursor

HRESULT CDirectInput::UpdateCursorAndPads()
{
    // The pads are read before they are applied, so ApplyPads works on this call's readings.
    ReadPads();
    ApplyPads(GetTimerTime());
    return DI_OK;
}

namespace
{
    // Compares SDL instance IDs, which tell apart pads that are open at the same time.
    bool IsOpenPad(const IDirectInput8& input, SDL_JoystickID id)
    {
        for (SDL_GameController* pad : input.pads)
            if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id)
                return true;
        return false;
    }

    // Unplugged pads leave their slot; newly attached ones take the lowest free slot.
    void UpdatePadSlots(IDirectInput8& input)
    {
        // Unplugged pads are closed first, so their slots are free for the additions in this same
        // call.
        for (SDL_GameController*& pad : input.pads)
            if (pad && !SDL_GameControllerGetAttached(pad))
            {
                SDL_GameControllerClose(pad);
                pad = nullptr;
            }
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
        {
            if (!SDL_IsGameController(i) || IsOpenPad(input, SDL_JoystickGetDeviceInstanceID(i)))
                continue;
            // A new pad takes the lowest free slot. Once all kMaxPads slots are filled, further
            // pads are not opened.
            for (SDL_GameController*& pad : input.pads)
                if (!pad)
                {
                    pad = SDL_GameControllerOpen(i);
                    break;
                }
        }
    }

    int16_t FlipStickY(Sint16 value)
    {
        // Negating -32768 would not fit in 16 bits, so it maps to 32767.
        return static_cast<int16_t>(value == -32768 ? 32767 : -value);   // SDL's y grows downwards
    }

    uint8_t ScaleTrigger(Sint16 value)
    {
        int32_t v = value < 0 ? 0 : value;
        // Maps 0..32767 to 0..255 with rounding. 32767 gives 255, 16384 gives 128, and negative
        // values give 0.
        return static_cast<uint8_t>((v * 255 + 16383) / 32767);
    }

    PadGamepad ReadGamepad(SDL_GameController* pad)
    {
        PadGamepad gamepad = {};
        for (const PadButtonRow& row : kPadButtonRows)
            if (SDL_GameControllerGetButton(pad, row.button))
                gamepad.buttons |= row.bit;
        gamepad.leftTrigger = ScaleTrigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        gamepad.rightTrigger = ScaleTrigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        gamepad.leftThumbX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        gamepad.leftThumbY = FlipStickY(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        gamepad.rightThumbX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
        gamepad.rightThumbY = FlipStickY(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
        return gamepad;
    }

    float ApplyDeadZone(int16_t value, int deadZone)
    {
        // Values strictly inside (-deadZone, deadZone) read 0. Beyond that the value is divided by
        // 32767 without rescaling, so the output jumps from 0 to about deadZone/32767 at the edge.
        if (value > -deadZone && value < deadZone)
            return 0.0f;
        return static_cast<float>(value) / 32767.0f;
    }

    float ApplyThreshold(uint8_t value)
    {
        // A value at or below the threshold reads 0. Above it the value is divided by 255, so 255
        // reads 1.0.
        if (value <= CDirectInput::kTriggerThreshold)
            return 0.0f;
        return static_cast<float>(value) / 255.0f;
    }
}

void CDirectInput::ReadPads()
{
    bool controllers = m_pDirectInput && m_pDirectInput->controllersStarted;
    if (controllers)
    {
        SDL_GameControllerUpdate();
        UpdatePadSlots(*m_pDirectInput);
    }
    for (int i = 0; i < kMaxPads; ++i)
    {
        PadState& slot = m_Pads[i];
        // previous keeps the last reading, so callers can compare the two for presses and
        // releases.
        slot.previous = slot.current;
        SDL_GameController* pad = controllers ? m_pDirectInput->pads[i] : nullptr;
        if (!pad)
        {
            // A disconnected slot is cleared, packetNumber included.
            slot.current = PadReading{};
            slot.result = kPadNotConnected;
            continue;
        }
        PadGamepad gamepad = ReadGamepad(pad);
        // packetNumber counts changes. A reconnected pad also counts once, because result was not
        // 0, so its first reading has packet 1.
        if (memcmp(&gamepad, &slot.current.gamepad, sizeof(gamepad)) != 0 || slot.result != 0)
            ++slot.current.packetNumber;
        slot.current.gamepad = gamepad;
        slot.result = 0;
    }
}

void CDirectInput::ChooseActivePad()
{
    // The variable may hold anything a console line can set; only 0 to 3 names a pad.
    float wanted = gv_x360_controller_index;
    bool valid = wanted >= 0.0f && wanted < static_cast<float>(kMaxPads);
    // The cast truncates, so 2.7 picks pad 2. Values outside 0..kMaxPads-1 fall back to 0.
    m_ActivePad = valid ? static_cast<int32_t>(wanted) : 0;
    if (valid && m_Pads[m_ActivePad].result == 0)
        return;
    // The loop overwrites m_ActivePad, so the highest-numbered connected pad wins. With pads 0 and
    // 2 connected and index 3 asked for, pad 2 is chosen. With no pad connected, the earlier
    // choice stays.
    for (int i = 0; i < kMaxPads; ++i)
        if (m_Pads[i].result == 0)
            m_ActivePad = i;
}

void CDirectInput::ApplyPads(double now)
{
    ChooseActivePad();
    const PadState& pad = m_Pads[m_ActivePad];
    // With no pad connected, the stick, trigger and button fields keep their last values. Only
    // m_PadConnected is cleared, and the cursor is not steered.
    if (pad.result != 0)
    {
        m_PadConnected = false;
        return;
    }
    m_PadConnected = true;
    const PadGamepad& g = pad.current.gamepad;
    m_PadLeftStick[0] = ApplyDeadZone(g.leftThumbX, kLeftThumbDeadZone);
    m_PadLeftStick[1] = ApplyDeadZone(g.leftThumbY, kLeftThumbDeadZone);
    m_PadRightStick[0] = ApplyDeadZone(g.rightThumbX, kRightThumbDeadZone);
    m_PadRightStick[1] = ApplyDeadZone(g.rightThumbY, kRightThumbDeadZone);
    m_PadTriggers[0] = ApplyThreshold(g.leftTrigger);
    m_PadTriggers[1] = ApplyThreshold(g.rightTrigger);
    m_PadButtons = g.buttons;
    // Runs after the stick and button fields are updated, because it reads them.
    SteerCursor(now);
}

// While a cursor is on screen the left stick moves it and A clicks like the
// left mouse button.
void CDirectInput::SteerCursor(double now)
{
    if (g_GUIServices.m_pfnOpenWindowCount() <= 0 && !g_CursorModeFlags[0] && !g_CursorModeFlags[1])
        return;
    // The cursor moves at most once per kCursorStepMs. Stick y is subtracted because it is
    // positive upward while screen y grows downward. The product is truncated to whole pixels.
    if (now - m_LastCursorStep > kCursorStepMs)
    {
        m_LastCursorStep = now;
        POINT point;
        if (GetCursorPos(&point))
            SetCursorPos(static_cast<int>(point.x + m_PadLeftStick[0] * kCursorSpeed),
                         static_cast<int>(point.y - m_PadLeftStick[1] * kCursorSpeed));
    }
    // ReadMouse clears m_MouseState, so a press set here lasts only until the next ReadMouse.
    if (now - g_GameStartTime > kPadButtonDelayMs && (m_PadButtons & kPadA))
        m_MouseState.buttons[0] |= kDown;
}

bool CDirectInput::IsPadButtonDown(uint16_t mask)
{
    // The mask may name several bits. The result is true when any of them is down, once the start
    // delay has passed and a pad is connected.
    return GetTimerTime() - g_GameStartTime > kPadButtonDelayMs && m_PadConnected &&
           (m_PadButtons & mask) != 0;
}

// ---------------------------------------------------------------------------
// The key-code table

uint8_t CDirectInput::KeyCodeFromScancode(int scancode)
{
    // A linear search. A scancode with no row returns 0.
    for (const KeyRow& row : kKeyRows)
        if (row.scancode == scancode)
            return row.code;
    return 0;
}

int CDirectInput::ScancodeFromKeyCode(uint8_t keyCode)
{
    // The first row with the code wins, so DIK_MUTE gives SDL_SCANCODE_MUTE and DIK_SYSRQ gives
    // SDL_SCANCODE_PRINTSCREEN.
    for (const KeyRow& row : kKeyRows)
        if (row.code == keyCode)
            return row.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

// ---------------------------------------------------------------------------
// Release

void CDirectInput::ReleaseDevice(IDirectInputDevice8*& device)
{
    // Accepts null. The pointer is emptied afterwards, so releasing it a second time does nothing.
    if (!device)
        return;
    if (device->joystick)
        SDL_JoystickClose(device->joystick);
    delete device;
    device = nullptr;
}

void CDirectInput::Release()
{
    WriteLogLine("CDirectInput::[Deleting all DirectInput memory]");
    // The devices go first, so the joystick handle is closed before SDL's joystick system is
    // stopped below.
    ReleaseDevice(m_pKeyboard);
    ReleaseDevice(m_pMouse);
    ReleaseDevice(m_pJoystick);
    m_JoystickReady = false;
    // Null when Initialize failed at its first step. In that case no pads were opened and no
    // subsystem was started.
    if (!m_pDirectInput)
        return;
    // The pads are closed before SDL_QuitSubSystem, and their slots are emptied.
    for (SDL_GameController*& pad : m_pDirectInput->pads)
        if (pad)
        {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    if (m_pDirectInput->controllersStarted)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    sys::StopInputEvents();
    delete m_pDirectInput;
    m_pDirectInput = nullptr;
}
