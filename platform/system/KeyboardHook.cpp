/*
 * Records the keyboard lock-down in g_State without touching the system. SystemParametersInfo
 * copies the three accessibility settings into and out of the record, SetWindowsHookEx and
 * UnhookWindowsHookEx set and clear hookInstalled, and GetKeyboardLockState hands the record to
 * readers.
 */
#include "platform/system/KeyboardHook.h"

#include <cstring>

namespace
{
    // Starts each setting with its own size in cbSize and the hot-key flags set, and none of the
    // "on" flags; no hook and no writes yet.
    sys::KeyboardLockState g_State = {
        { sizeof(STICKYKEYS), SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY },
        { sizeof(TOGGLEKEYS), SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY },
        { sizeof(FILTERKEYS), SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY, 0, 0, 0, 0 },
        false, 0 };
    HOOKPROC g_Hook = nullptr;

    template <typename T>
    bool Copy(T* into, const void* from, UINT size)
    {
        // A size that differs from the struct's own size, or a null source, is refused and leaves
        // the target as it was.
        if (size != sizeof(T) || !from)
            return false;
        memcpy(static_cast<void*>(into), from, sizeof(T));
        return true;
    }
}

bool SystemParametersInfo(UINT action, UINT size, void* data, UINT)
{
    switch (action)
    {
    case SPI_GETSTICKYKEYS: return Copy(static_cast<STICKYKEYS*>(data), &g_State.stickyKeys, size);
    case SPI_GETTOGGLEKEYS: return Copy(static_cast<TOGGLEKEYS*>(data), &g_State.toggleKeys, size);
    case SPI_GETFILTERKEYS: return Copy(static_cast<FILTERKEYS*>(data), &g_State.filterKeys, size);
    // A SET call is counted even when its copy is refused.
    case SPI_SETSTICKYKEYS: ++g_State.settingWrites; return Copy(&g_State.stickyKeys, data, size);
    case SPI_SETTOGGLEKEYS: ++g_State.settingWrites; return Copy(&g_State.toggleKeys, data, size);
    case SPI_SETFILTERKEYS: ++g_State.settingWrites; return Copy(&g_State.filterKeys, data, size);
    default: return false;
    }
}

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, DWORD)
{
    // Only the low-level keyboard kind with a procedure is taken, and only one at a time: a second
    // install returns null until the first is unhooked.
    if (kind != WH_KEYBOARD_LL || !proc || g_State.hookInstalled)
        return nullptr;
    g_Hook = proc;
    g_State.hookInstalled = true;
    // The handle is the address of g_Hook, which UnhookWindowsHookEx compares against to accept
    // only the handle given out.
    return reinterpret_cast<HHOOK>(&g_Hook);
}

bool UnhookWindowsHookEx(HHOOK hook)
{
    if (hook != reinterpret_cast<HHOOK>(&g_Hook) || !g_State.hookInstalled)
        return false;
    g_Hook = nullptr;
    g_State.hookInstalled = false;
    return true;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM)
{
    // Passes nothing on and always returns 0.
    return 0;
}

const sys::KeyboardLockState& sys::GetKeyboardLockState()
{
    return g_State;
}
