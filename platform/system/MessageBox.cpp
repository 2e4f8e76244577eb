/*
 * Shows a modal message through SDL when a display is available, and otherwise writes it to the
 * log.
 */
#include "platform/system/MessageBox.h"
#include "platform/system/Log.h"
#include "platform/system/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

bool sys::IsHeadless()
{
    const char* headless = getenv("SKARNHOLD_HEADLESS");
    // Only the exact value "1" forces headless; any other value falls through to the display
    // check.
    if (headless && strcmp(headless, "1") == 0)
        return true;
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    // Headless when neither DISPLAY nor WAYLAND_DISPLAY is set to a non-empty value.
    return !(display && *display) && !(wayland && *wayland);
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    text = text ? text : "";
    caption = caption ? caption : "";
    if (sys::IsHeadless())
    {
        sys::LogError("MessageBox::[%s] %s", caption, text);
        return IDOK;
    }
    // The icon bits of type, masked with 0xF0, choose the SDL kind; any icon other than error or
    // exclamation shows as information.
    Uint32 flags = (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                 : (type & 0xF0) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                 : SDL_MESSAGEBOX_INFORMATION;
    // A box that fails to show is logged so that its text is not lost; the answer is IDOK in every
    // case, whatever buttons type asks for.
    if (SDL_ShowSimpleMessageBox(flags, caption, text, sys::GetSdlWindow(owner)) != 0)
        sys::LogError("MessageBox::[%s] %s", caption, text);
    return IDOK;
}
