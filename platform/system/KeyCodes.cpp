/*
 * Translates SDL key codes into the Windows virtual-key codes that the keyboard code reads, giving
 * 0 for any key it does not know.
 */
#include "platform/system/Window.h"

#include <SDL2/SDL.h>

namespace
{
    // One pairing of an SDL key code with the virtual-key code it becomes.
    struct KeyRow { SDL_Keycode sdl; UINT vk; };

    // Left and right Shift, Ctrl and Alt, and both Enter keys, each share one virtual key, so the
    // side pressed cannot be told from the result; keypad digits become VK_NUMPAD0 through
    // VK_NUMPAD0 + 9.
    const KeyRow kKeys[] = {
        { SDLK_BACKSPACE, VK_BACK }, { SDLK_TAB, VK_TAB }, { SDLK_RETURN, VK_RETURN },
        { SDLK_KP_ENTER, VK_RETURN }, { SDLK_LSHIFT, VK_SHIFT }, { SDLK_RSHIFT, VK_SHIFT },
        { SDLK_LCTRL, VK_CONTROL }, { SDLK_RCTRL, VK_CONTROL }, { SDLK_LALT, VK_MENU },
        { SDLK_RALT, VK_MENU }, { SDLK_PAUSE, VK_PAUSE }, { SDLK_CAPSLOCK, VK_CAPITAL },
        { SDLK_ESCAPE, VK_ESCAPE }, { SDLK_SPACE, VK_SPACE }, { SDLK_PAGEUP, VK_PRIOR },
        { SDLK_PAGEDOWN, VK_NEXT }, { SDLK_END, VK_END }, { SDLK_HOME, VK_HOME },
        { SDLK_LEFT, VK_LEFT }, { SDLK_UP, VK_UP }, { SDLK_RIGHT, VK_RIGHT },
        { SDLK_DOWN, VK_DOWN }, { SDLK_PRINTSCREEN, VK_SNAPSHOT }, { SDLK_INSERT, VK_INSERT },
        { SDLK_DELETE, VK_DELETE }, { SDLK_LGUI, VK_LWIN }, { SDLK_RGUI, VK_RWIN },
        { SDLK_KP_MULTIPLY, VK_MULTIPLY }, { SDLK_KP_PLUS, VK_ADD }, { SDLK_KP_MINUS, VK_SUBTRACT },
        { SDLK_KP_PERIOD, VK_DECIMAL }, { SDLK_KP_DIVIDE, VK_DIVIDE }, { SDLK_NUMLOCKCLEAR, VK_NUMLOCK },
        { SDLK_SCROLLLOCK, VK_SCROLL }, { SDLK_SEMICOLON, VK_OEM_1 }, { SDLK_EQUALS, VK_OEM_PLUS },
        { SDLK_COMMA, VK_OEM_COMMA }, { SDLK_MINUS, VK_OEM_MINUS }, { SDLK_PERIOD, VK_OEM_PERIOD },
        { SDLK_SLASH, VK_OEM_2 }, { SDLK_BACKQUOTE, VK_OEM_3 }, { SDLK_LEFTBRACKET, VK_OEM_4 },
        { SDLK_BACKSLASH, VK_OEM_5 }, { SDLK_RIGHTBRACKET, VK_OEM_6 }, { SDLK_QUOTE, VK_OEM_7 },
        { SDLK_KP_0, VK_NUMPAD0 + 0 }, { SDLK_KP_1, VK_NUMPAD0 + 1 }, { SDLK_KP_2, VK_NUMPAD0 + 2 },
        { SDLK_KP_3, VK_NUMPAD0 + 3 }, { SDLK_KP_4, VK_NUMPAD0 + 4 }, { SDLK_KP_5, VK_NUMPAD0 + 5 },
        { SDLK_KP_6, VK_NUMPAD0 + 6 }, { SDLK_KP_7, VK_NUMPAD0 + 7 }, { SDLK_KP_8, VK_NUMPAD0 + 8 },
        { SDLK_KP_9, VK_NUMPAD0 + 9 },
    };
}

UINT sys::VirtualKeyFromSdlKey(int sdlKey)
{
    // SDL letter codes are the lowercase ASCII letters and virtual keys the uppercase ones, so
    // SDLK_c becomes 'A' + 2, which is 'C'; the digit row maps the same way onto '0' to '9'.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return static_cast<UINT>('A' + (sdlKey - SDLK_a));
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return static_cast<UINT>('0' + (sdlKey - SDLK_0));
    // Only F1 to F12 are handled here, both runs being contiguous: SDLK_F5 becomes VK_F1 + 4. A
    // key past F12 finds no row in the table and gives 0.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return static_cast<UINT>(VK_F1 + (sdlKey - SDLK_F1));
    // A linear search in which the first matching row wins.
    for (const KeyRow& row : kKeys)
        if (row.sdl == sdlKey)
            return row.vk;
    return 0;
}
