// platform/system/KeyboardHook.h
//
// The system-wide keyboard lock-down in the shape the game expects: the
// accessibility-key settings and a low-level keyboard hook. A game on a shared
// desktop must not change the user's system settings or swallow keys meant
// for other programs, so this layer records what the game asks for and
// changes nothing: the "system" settings are a record of this layer, and an
// installed hook is only remembered. Tests read the record.
#pragma once

#include "platform/system/Win32Types.h"

struct STICKYKEYS { UINT cbSize; DWORD dwFlags; };
struct TOGGLEKEYS { UINT cbSize; DWORD dwFlags; };
struct FILTERKEYS { UINT cbSize; DWORD dwFlags; DWORD iWaitMSec; DWORD iDelayMSec;
                    DWORD iRepeatMSec; DWORD iBounceMSec; };

struct KBDLLHOOKSTRUCT { DWORD vkCode; DWORD scanCode; DWORD flags; DWORD time; uintptr_t dwExtraInfo; };

typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

enum : UINT
{
    SPI_GETFILTERKEYS = 0x0032, SPI_SETFILTERKEYS = 0x0033, SPI_GETTOGGLEKEYS = 0x0034,
    SPI_SETTOGGLEKEYS = 0x0035, SPI_GETSTICKYKEYS = 0x003A, SPI_SETSTICKYKEYS = 0x003B,
};
enum : DWORD { SKF_STICKYKEYSON = 0x1, TKF_TOGGLEKEYSON = 0x1, FKF_FILTERKEYSON = 0x1,
               SKF_HOTKEYACTIVE = 0x4, SKF_CONFIRMHOTKEY = 0x8 };
enum : int { WH_KEYBOARD_LL = 13, HC_ACTION = 0 };
enum : DWORD { LLKHF_ALTDOWN = 0x20 };

bool    SystemParametersInfo(UINT action, UINT size, void* data, UINT profileUpdate);
HHOOK   SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
bool    UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace sys
{
    struct KeyboardLockState
    {
        STICKYKEYS stickyKeys;
        TOGGLEKEYS toggleKeys;
        FILTERKEYS filterKeys;
        bool       hookInstalled;
        int        settingWrites;   // SPI_SET* calls made
    };
    const KeyboardLockState& GetKeyboardLockState();
}
