#include "platform/system/InputEvents.h"
#include "platform/system/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace
{
    struct InputRecord
    {
        bool     keys[sys::kScancodeCount];
        bool     taps[sys::kScancodeCount];   // went down since the last ForgetKeyTaps
        bool     releases[sys::kScancodeCount];   // went up since the last ForgetKeyTaps
        bool     reported[sys::kScancodeCount];   // what the last read answered
        bool     pending[sys::kScancodeCount];    // pressed again after a release the read must see first
        uint32_t buttons;
        int64_t  dx, dy, wheel;     // wide, so a long unread stretch cannot overflow
        bool     hasFocus;
        uint32_t focusLosses;
        uint32_t buttonPresses;     // buttons pressed since the last read
        uint32_t buttonReleases;    // buttons let go since the last read
        uint32_t reportedButtons;   // what the last read answered
        uint32_t pendingButtons;    // pressed again after a release the last read had to show first
    };

    std::mutex  g_Lock;
    InputRecord g_Input = { {}, {}, {}, {}, {}, 0, 0, 0, 0, true, 0, 0, 0, 0, 0 };
    bool        g_Started = false;

    uint32_t ButtonBit(uint8_t sdlButton)
    {
        switch (sdlButton)
        {
        case SDL_BUTTON_LEFT:   return sys::kMouseLeft;
        case SDL_BUTTON_RIGHT:  return sys::kMouseRight;
        case SDL_BUTTON_MIDDLE: return sys::kMouseMiddle;
        case SDL_BUTTON_X1:     return sys::kMouseSide1;
        case SDL_BUTTON_X2:     return sys::kMouseSide2;
        default:                return 0;
        }
    }

    void NoteKey(const SDL_KeyboardEvent& key)
    {
        int code = key.keysym.scancode;
        if (code <= 0 || code >= sys::kScancodeCount)
            return;
        g_Input.keys[code] = key.type == SDL_KEYDOWN;
        // The display's auto-repeat of a held key is no new press: counted
        // as a tap, the repeat just before the release would read the key
        // as held one read longer, and on frames slower than the repeat a
        // key pressed again and again would never read as up.
        g_Input.taps[code] = g_Input.taps[code] || (key.type == SDL_KEYDOWN && !key.repeat);
        g_Input.releases[code] = g_Input.releases[code] || key.type == SDL_KEYUP;
    }

    void NoteWheel(const SDL_MouseWheelEvent& wheel)
    {
        int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
        g_Input.wheel += static_cast<int64_t>(notches) * sys::kWheelUnitsPerNotch;
    }

    void NoteWindow(const SDL_WindowEvent& window)
    {
        if (window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            g_Input.hasFocus = false;
            ++g_Input.focusLosses;
        }
        else if (window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        {
            g_Input.hasFocus = true;
        }
    }

    int WatchEvent(void*, SDL_Event* e)
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        switch (e->type)
        {
        case SDL_KEYDOWN:
        case SDL_KEYUP:           NoteKey(e->key); break;
        case SDL_MOUSEMOTION:     g_Input.dx += e->motion.xrel; g_Input.dy += e->motion.yrel; break;
        case SDL_MOUSEBUTTONDOWN:
            g_Input.buttons |= ButtonBit(e->button.button);
            g_Input.buttonPresses |= ButtonBit(e->button.button);
            break;
        case SDL_MOUSEBUTTONUP:
            g_Input.buttons &= ~ButtonBit(e->button.button);
            g_Input.buttonReleases |= ButtonBit(e->button.button);
            break;
        case SDL_MOUSEWHEEL:      NoteWheel(e->wheel); break;
        case SDL_WINDOWEVENT:     NoteWindow(e->window); break;
        default: break;
        }
        return 1;
    }

    int32_t Clamp32(int64_t value)
    {
        if (value > INT32_MAX)
            return INT32_MAX;
        if (value < INT32_MIN)
            return INT32_MIN;
        return static_cast<int32_t>(value);
    }
}

bool sys::StartInputEvents()
{
    if (g_Started)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    {
        sys::LogError("InputEvents::[Unable to start the event system: %s]", SDL_GetError());
        return false;
    }
    ClearInputState();
    SDL_AddEventWatch(WatchEvent, nullptr);
    g_Started = true;
    return true;
}

void sys::StopInputEvents()
{
    if (!g_Started)
        return;
    SDL_DelEventWatch(WatchEvent, nullptr);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    g_Started = false;
    ClearInputState();
}

bool sys::InputEventsStarted()
{
    return g_Started;
}

bool sys::IsScancodeDown(int scancode)
{
    if (scancode <= 0 || scancode >= kScancodeCount)
        return false;
    std::lock_guard<std::mutex> lock(g_Lock);
    // Let go and pressed again since a read that saw it down: this read sees
    // it up and the next one down, so a slow frame does not merge two presses.
    if (g_Input.reported[scancode] && g_Input.releases[scancode])
    {
        g_Input.pending[scancode] = g_Input.keys[scancode];
        g_Input.reported[scancode] = false;
        return false;
    }
    g_Input.reported[scancode] = g_Input.keys[scancode] || g_Input.taps[scancode];
    return g_Input.reported[scancode];
}

void sys::ForgetKeyTaps()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    std::copy(std::begin(g_Input.pending), std::end(g_Input.pending), std::begin(g_Input.taps));
    std::fill(std::begin(g_Input.pending), std::end(g_Input.pending), false);
    std::fill(std::begin(g_Input.releases), std::end(g_Input.releases), false);
}

uint32_t sys::MouseButtonsDown()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    // As with the keys: a click between two reads is seen down once, and a
    // button let go and pressed again since a read that saw it down reads up
    // once and then down, so a slow frame does not merge two clicks into one
    // hold.
    const uint32_t again = g_Input.reportedButtons & g_Input.buttonReleases & g_Input.buttonPresses;
    const uint32_t down = (g_Input.buttons | g_Input.buttonPresses | g_Input.pendingButtons) & ~again;
    g_Input.pendingButtons = again;
    g_Input.reportedButtons = down;
    g_Input.buttonPresses = g_Input.buttonReleases = 0;
    return down;
}

sys::MouseMotion sys::TakeMouseMotion()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    MouseMotion motion = { Clamp32(g_Input.dx), Clamp32(g_Input.dy), Clamp32(g_Input.wheel) };
    g_Input.dx = g_Input.dy = g_Input.wheel = 0;
    return motion;
}

void sys::DiscardMouseMotion()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Input.dx = g_Input.dy = g_Input.wheel = 0;
}

bool sys::HasInputFocus()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_Input.hasFocus;
}

uint32_t sys::FocusLossCount()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_Input.focusLosses;
}

void sys::ClearInputState()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    uint32_t losses = g_Input.focusLosses;
    bool focus = g_Input.hasFocus;
    g_Input = InputRecord{ {}, {}, {}, {}, {}, 0, 0, 0, 0, focus, losses, 0, 0, 0, 0 };
}
