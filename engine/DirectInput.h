// engine/DirectInput.h
//
// The input devices: keyboard, mouse, one joystick and up to four game pads.
// CDirectInput is a member of the engine object. It is created once during
// start-up (after the window and the Direct3D device), read once per frame at
// the start of the game's input processing, and released when the engine
// goes. It only gathers state; what a key or a button means is decided by
// the input processing, the key bindings and the GUI, which read the members
// below directly:
//   - m_KeyState: 256 bytes indexed by DirectInput key code (DIK value),
//     high bit set while the key is down;
//   - m_MouseState: this frame's movement (x, y, wheel) and eight button
//     bytes, high bit set while pressed; the movement is the average of this
//     reading and the previous one;
//   - the active pad's sticks (-1 to 1 after the dead zone), triggers (0 to 1
//     after the threshold), button bits and connected flag;
//   - the joystick's reading.
//
// Platform: the keyboard and the mouse come from SDL's events
// (platform/system/InputEvents.h), turned into DirectInput key codes by one
// table of SDL scancodes; the pads are SDL game controllers given the ranges,
// signs and button bits of XInput; "the joystick" is the first SDL joystick
// that is not a game controller, its axes scaled to -1000..1000.
//
// A device that cannot be created stays null and its per-frame read skips
// it; a missing keyboard is reported once. A read that fails (the window lost
// focus) re-acquires the device, a bounded number of times, and leaves this
// frame's keyboard and mouse state zero.
//
// Read here, owned elsewhere: the GUI's open-window count, the start-game
// screen's time (g_GameStartTime: pad buttons read as up for 1000 ms after
// it) and the input step's two cursor-mode flags (g_CursorModeFlags).
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

#include <cstdint>

// The device objects behind the four interface pointers, defined by the
// input layer over SDL2; the game holds them by pointer only.
struct IDirectInput8;
struct IDirectInputDevice8;

// DirectInput key codes: the index of a key in m_KeyState.
enum : uint8_t
{
    DIK_ESCAPE = 0x01, DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_4 = 0x05, DIK_5 = 0x06,
    DIK_6 = 0x07, DIK_7 = 0x08, DIK_8 = 0x09, DIK_9 = 0x0A, DIK_0 = 0x0B, DIK_MINUS = 0x0C,
    DIK_EQUALS = 0x0D, DIK_BACK = 0x0E, DIK_TAB = 0x0F, DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12,
    DIK_R = 0x13, DIK_T = 0x14, DIK_Y = 0x15, DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18, DIK_P = 0x19,
    DIK_LBRACKET = 0x1A, DIK_RBRACKET = 0x1B, DIK_RETURN = 0x1C, DIK_LCONTROL = 0x1D, DIK_A = 0x1E,
    DIK_S = 0x1F, DIK_D = 0x20, DIK_F = 0x21, DIK_G = 0x22, DIK_H = 0x23, DIK_J = 0x24, DIK_K = 0x25,
    DIK_L = 0x26, DIK_SEMICOLON = 0x27, DIK_APOSTROPHE = 0x28, DIK_GRAVE = 0x29, DIK_LSHIFT = 0x2A,
    DIK_BACKSLASH = 0x2B, DIK_Z = 0x2C, DIK_X = 0x2D, DIK_C = 0x2E, DIK_V = 0x2F, DIK_B = 0x30,
    DIK_N = 0x31, DIK_M = 0x32, DIK_COMMA = 0x33, DIK_PERIOD = 0x34, DIK_SLASH = 0x35,
    DIK_RSHIFT = 0x36, DIK_MULTIPLY = 0x37, DIK_LMENU = 0x38, DIK_SPACE = 0x39, DIK_CAPITAL = 0x3A,
    DIK_F1 = 0x3B, DIK_F2 = 0x3C, DIK_F3 = 0x3D, DIK_F4 = 0x3E, DIK_F5 = 0x3F, DIK_F6 = 0x40,
    DIK_F7 = 0x41, DIK_F8 = 0x42, DIK_F9 = 0x43, DIK_F10 = 0x44, DIK_NUMLOCK = 0x45, DIK_SCROLL = 0x46,
    DIK_NUMPAD7 = 0x47, DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49, DIK_SUBTRACT = 0x4A,
    DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C, DIK_NUMPAD6 = 0x4D, DIK_ADD = 0x4E, DIK_NUMPAD1 = 0x4F,
    DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51, DIK_NUMPAD0 = 0x52, DIK_DECIMAL = 0x53,
    DIK_OEM_102 = 0x56, DIK_F11 = 0x57, DIK_F12 = 0x58, DIK_F13 = 0x64, DIK_F14 = 0x65,
    DIK_F15 = 0x66, DIK_KANA = 0x70, DIK_ABNT_C1 = 0x73, DIK_CONVERT = 0x79, DIK_NOCONVERT = 0x7B,
    DIK_YEN = 0x7D, DIK_ABNT_C2 = 0x7E, DIK_NUMPADEQUALS = 0x8D, DIK_PREVTRACK = 0x90, DIK_AT = 0x91,
    DIK_COLON = 0x92, DIK_UNDERLINE = 0x93, DIK_KANJI = 0x94, DIK_STOP = 0x95, DIK_AX = 0x96,
    DIK_UNLABELED = 0x97, DIK_NEXTTRACK = 0x99, DIK_NUMPADENTER = 0x9C, DIK_RCONTROL = 0x9D,
    DIK_MUTE = 0xA0, DIK_CALCULATOR = 0xA1, DIK_PLAYPAUSE = 0xA2, DIK_MEDIASTOP = 0xA4,
    DIK_VOLUMEDOWN = 0xAE, DIK_VOLUMEUP = 0xB0, DIK_WEBHOME = 0xB2, DIK_NUMPADCOMMA = 0xB3,
    DIK_DIVIDE = 0xB5, DIK_SYSRQ = 0xB7, DIK_RMENU = 0xB8, DIK_PAUSE = 0xC5, DIK_HOME = 0xC7,
    DIK_UP = 0xC8, DIK_PRIOR = 0xC9, DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_END = 0xCF,
    DIK_DOWN = 0xD0, DIK_NEXT = 0xD1, DIK_INSERT = 0xD2, DIK_DELETE = 0xD3, DIK_LWIN = 0xDB,
    DIK_RWIN = 0xDC, DIK_APPS = 0xDD, DIK_POWER = 0xDE, DIK_SLEEP = 0xDF, DIK_WAKE = 0xE3,
    DIK_WEBSEARCH = 0xE5, DIK_WEBFAVORITES = 0xE6, DIK_WEBREFRESH = 0xE7, DIK_WEBSTOP = 0xE8,
    DIK_WEBFORWARD = 0xE9, DIK_WEBBACK = 0xEA, DIK_MYCOMPUTER = 0xEB, DIK_MAIL = 0xEC,
    DIK_MEDIASELECT = 0xED,
};

// The pads' button bits.
enum : uint16_t
{
    kPadDpadUp = 0x0001, kPadDpadDown = 0x0002, kPadDpadLeft = 0x0004, kPadDpadRight = 0x0008,
    kPadStart = 0x0010, kPadBack = 0x0020, kPadLeftThumb = 0x0040, kPadRightThumb = 0x0080,
    kPadLeftShoulder = 0x0100, kPadRightShoulder = 0x0200,
    kPadA = 0x1000, kPadB = 0x2000, kPadX = 0x4000, kPadY = 0x8000,
};

// One mouse reading, in the 20-byte layout the game reads: movement since the
// last read along x, y and the wheel (120 per notch), then eight button bytes
// (0 left, 1 right, 2 middle, 3 and 4 the side buttons).
struct MouseState
{
    static constexpr int kButtonCount = 8;

    int32_t lX;
    int32_t lY;
    int32_t lZ;
    uint8_t buttons[kButtonCount];   // high bit = pressed
};

// One joystick reading, in the 272-byte layout the game reads: six axes and
// two sliders (-1000 to 1000), four points of view (hundredths of a degree
// clockwise from ahead, 0xFFFFFFFF centred), 128 button bytes (high bit =
// pressed), then velocities, accelerations and forces, which stay zero.
struct JoystickState
{
    static constexpr int kAxisCount = 6;
    static constexpr int kSliderCount = 2;
    static constexpr int kPovCount = 4;
    static constexpr int kButtonCount = 128;

    int32_t  axes[kAxisCount];       // x, y, z, rotation x, y, z
    int32_t  sliders[kSliderCount];
    uint32_t povs[kPovCount];
    uint8_t  buttons[kButtonCount];
    int32_t  motion[3][kAxisCount + kSliderCount];
};

// One game pad's reading, in the pad's own ranges: sticks -32768 to 32767
// with y up positive, triggers 0 to 255, the button bits.
struct PadGamepad
{
    uint16_t buttons;
    uint8_t  leftTrigger;
    uint8_t  rightTrigger;
    int16_t  leftThumbX;
    int16_t  leftThumbY;
    int16_t  rightThumbX;
    int16_t  rightThumbY;
};

struct PadReading
{
    DWORD      packetNumber;   // changes whenever the pad's state changes
    PadGamepad gamepad;
};

// One pad slot: the last two readings and whether the last read answered.
struct PadState
{
    PadReading previous;
    PadReading current;
    DWORD      result;         // 0 = connected
};

// Owned by the start-game screen and the input step; read by the devices.
extern double  g_GameStartTime;        // engine ms when the game was last started (NoteGameStart)
// The input step's cursor state at the end of its last run, which the pad's
// cursor follows: [0] the GUI's cursor is shown, [1] the console is open.
extern uint8_t g_CursorModeFlags[2];

// Stamps g_GameStartTime with the engine clock: entering the game does, and
// the start-game screen does when it enters the world, so that a pad button
// still held from the screen before does nothing for kPadButtonDelayMs.
void NoteGameStart();

class CDirectInput
{
public:
    static constexpr int kKeyCount = 256;
    static constexpr int kMaxPads = 4;
    static constexpr int kMouseHistoryLength = 3;

    // The pads' dead zones and trigger threshold, and the joystick axis range.
    static constexpr int  kLeftThumbDeadZone = 7849;
    static constexpr int  kRightThumbDeadZone = 8689;
    static constexpr int  kTriggerThreshold = 30;
    static constexpr int  kJoystickAxisRange = 1000;   // every axis reads -1000 to 1000
    static constexpr uint16_t kPadButtonA = kPadA;
    static constexpr DWORD kPadNotConnected = 1167;     // a pad slot's result without a pad
    static constexpr int  kMaxReacquireAttempts = 8;
    static constexpr double kPadButtonDelayMs = 1000.0;   // after g_GameStartTime
    static constexpr double kCursorStepMs = 30.0;
    static constexpr float  kCursorSpeed = 20.0f;          // pixels per step at full stick

    CDirectInput();

    bool    Initialize();            // creates the devices; false when a device is missing
    HRESULT ReadKeyboard();          // the per-frame reads, in this order
    HRESULT ReadMouse();
    HRESULT ReadJoystick();
    HRESULT UpdateCursorAndPads();
    bool    IsPadButtonDown(uint16_t mask);   // never within a second of entering the world
    void    Release();

    // The two halves of UpdateCursorAndPads: read the four pad slots from the
    // controllers, then choose the active pad and derive its values, steer
    // the cursor and let A click ("now" in engine ms).
    void    ReadPads();
    void    ApplyPads(double now);

    // The key-code table: the DirectInput code of an SDL scancode and back;
    // 0 for a key the other side does not have.
    static uint8_t KeyCodeFromScancode(int scancode);
    static int     ScancodeFromKeyCode(uint8_t keyCode);

    MouseState    m_MouseState;
    uint8_t       m_KeyState[kKeyCount];
    PadState      m_Pads[kMaxPads];
    JoystickState m_JoystickState;
    bool          m_JoystickReady;
    MouseState    m_MouseHistory[kMouseHistoryLength];   // raw readings, newest first
    int32_t       m_ActivePad;          // the user index 0 to 3 whose pad is read
    bool          m_PadConnected;       // the active pad answered this frame
    float         m_PadLeftStick[2];    // x, y
    float         m_PadRightStick[2];
    float         m_PadTriggers[2];     // left, right
    uint16_t      m_PadButtons;
    IDirectInput8*       m_pDirectInput;
    IDirectInputDevice8* m_pKeyboard;
    IDirectInputDevice8* m_pMouse;
    IDirectInputDevice8* m_pJoystick;

private:
    bool    CreateKeyboardAndMouse();
    bool    OpenJoystick();
    void    ChooseActivePad();
    void    SteerCursor(double now);
    void    ReleaseDevice(IDirectInputDevice8*& device);

    bool    m_KeyboardMissingReported;   // the missing keyboard is reported once
    double  m_LastCursorStep;            // engine ms
};
