// platform/system/InputEvents.h
//
// The keyboard and mouse as the game's input devices see them: which keys
// and buttons are down and how far the mouse and its wheel moved since the
// last look. The window's message pump takes SDL's events off the queue for
// the window procedure; this layer watches the same events as they enter the
// queue (SDL_AddEventWatch), so it sees every event whoever pumps, including
// events that a test pushes with SDL_PushEvent.
//
// Keys are kept by SDL scancode. Mouse movement and the wheel add up until
// TakeMouseMotion collects them; the wheel counts 120 units per notch, up or
// away from the player positive, as on the original platform.
//
// Focus: losing the focus of a window ends the current "acquisition":
// FocusLossCount grows by one, so a reader that remembers the count it last
// acquired at sees that its device was lost. HasInputFocus stays false until
// a window gains the focus again.
//
// Threads: SDL may call the watch from the thread that pushes an event; the
// state is kept under a lock of this layer. The readers run on the main
// thread.
#pragma once

#include <cstdint>

namespace sys
{
    const int kScancodeCount = 512;         // SDL_NUM_SCANCODES
    const int kWheelUnitsPerNotch = 120;

    // Mouse buttons as bits: 1 left, 2 right, 4 middle, 8 and 16 the side buttons.
    enum : uint32_t
    {
        kMouseLeft = 1u << 0, kMouseRight = 1u << 1, kMouseMiddle = 1u << 2,
        kMouseSide1 = 1u << 3, kMouseSide2 = 1u << 4,
    };

    struct MouseMotion
    {
        int32_t dx;
        int32_t dy;
        int32_t wheel;   // 120 per notch
    };

    bool        StartInputEvents();          // SDL events on and the watch installed; false on failure
    void        StopInputEvents();           // the watch removed; state cleared
    bool        InputEventsStarted();

    // Down now, or pressed since the last ForgetKeyTaps: a key pressed and
    // let go between two reads (a quick tap, or a slow frame) is still seen
    // once by the read that follows. The auto-repeat of a held key is not a
    // press: once let go, the key reads as up. A key the last read saw down
    // that was let go and pressed again since reads up once, then down: the
    // second press is a press of its own.
    bool        IsScancodeDown(int scancode);
    void        ForgetKeyTaps();                // after each whole read of the keyboard
    // The buttons down now or pressed since the last read (read once a
    // frame): a click between two reads is seen once. A button the last read
    // saw down that was let go and pressed again since reads up once, then
    // down.
    uint32_t    MouseButtonsDown();
    MouseMotion TakeMouseMotion();          // the movement since the last call, then zero
    void        DiscardMouseMotion();

    bool        HasInputFocus();
    uint32_t    FocusLossCount();

    // Forgets every key and button held (used when the devices are re-acquired
    // and by tests between cases).
    void        ClearInputState();
}
