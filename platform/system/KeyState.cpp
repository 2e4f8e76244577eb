/*
 * Answers GetAsyncKeyState from SDL's modifier state, so only Ctrl, Shift and Alt ever read as
 * held; every other virtual key reads as up.
 */
#include "platform/system/KeyState.h"

#include <SDL2/SDL.h>

int16_t GetAsyncKeyState(int virtualKey)
{
    SDL_Keymod mods = SDL_GetModState();
    bool down = false;
    switch (virtualKey)
    {
    case VK_CONTROL: down = (mods & KMOD_CTRL) != 0; break;
    case VK_SHIFT:   down = (mods & KMOD_SHIFT) != 0; break;
    case VK_MENU:    down = (mods & KMOD_ALT) != 0; break;
    default:         down = false; break;
    }
    return down ? static_cast<int16_t>(0x8000) : 0;
}
