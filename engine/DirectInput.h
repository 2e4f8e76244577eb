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
// A device that cannot be created stays null and its per-frame read skips
// it. A read that fails (the window lost focus) re-acquires the device and
// leaves this frame's keyboard and mouse state zero.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

#include <cstdint>

// The device objects behind the four interface pointers. The input layer
// defines them over SDL2; the game holds them by pointer only.
struct IDirectInput8;
struct IDirectInputDevice8;
struct DIDEVICEINSTANCE;

// One mouse reading, in the 20-byte layout the game reads: movement since the
// last read along x, y and the wheel, then eight button bytes.
struct MouseState
{
    static const int kButtonCount = 8;

    int32_t lX;
    int32_t lY;
    int32_t lZ;
    uint8_t buttons[kButtonCount];   // high bit = pressed
};

// One game pad's reading, in the pad's own ranges: sticks -32768 to 32767,
// triggers 0 to 255, the button bits (A is 0x1000).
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

class CDirectInput
{
public:
    static const int kKeyCount = 256;
    static const int kMaxPads = 4;
    static const int kMouseHistoryLength = 3;

    // The pads' dead zones and trigger threshold, and the joystick axis range.
    static const int      kLeftThumbDeadZone = 7849;
    static const int      kRightThumbDeadZone = 8689;
    static const int      kTriggerThreshold = 30;
    static const int      kJoystickAxisRange = 1000;   // every axis reads -1000 to 1000
    static const uint16_t kPadButtonA = 0x1000;

    CDirectInput();

    bool    Initialize();            // creates the devices; false when a device is missing
    HRESULT ReadKeyboard();          // the per-frame reads, in this order
    HRESULT ReadMouse();
    HRESULT ReadJoystick();
    HRESULT UpdateCursorAndPads();
    bool    IsPadButtonDown(uint16_t mask);   // never within a second of entering the world
    void    Release();

    MouseState m_MouseState;
    uint8_t    m_KeyState[kKeyCount];
    PadState   m_Pads[kMaxPads];
    // TODO(input layer): m_JoystickState - the joystick's reading (272 bytes,
    // DirectInput's DIJOYSTATE2 layout); its record comes with the SDL reader.
    bool       m_JoystickReady;
    MouseState m_MouseHistory[kMouseHistoryLength];   // raw readings, newest first
    int32_t    m_ActivePad;          // the user index 0 to 3 whose pad is read
    bool       m_PadConnected;       // the active pad answered this frame
    float      m_PadLeftStick[2];    // x, y
    float      m_PadRightStick[2];
    float      m_PadTriggers[2];     // left, right
    uint16_t   m_PadButtons;
    IDirectInput8*       m_pDirectInput;
    IDirectInputDevice8* m_pKeyboard;
    IDirectInputDevice8* m_pMouse;
    IDirectInputDevice8* m_pJoystick;

private:
    void        FindXInputDevices();   // the pads' vendor and product ids
    static BOOL EnumJoysticksCallback(const DIDEVICEINSTANCE* instance, void* context);
};
