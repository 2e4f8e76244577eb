// engine/WindowsInterface.h
//
// The window layer of the engine and the base of CGameEngine: the window
// class, the one game window, the main loop's message record and the keyboard
// lock-down. The window procedure routes the game window's messages; closing
// the window posts the quit message that ends the main loop.
#pragma once

#include "platform/system/KeyboardHook.h"
#include "platform/system/Win32Types.h"

class CWindowsInterface
{
public:
    CWindowsInterface();
    ~CWindowsInterface();

    bool           CreateGameWindow(int width, int height);
    void           ShowGameWindow();
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void    SetAccessibilityShortcuts(bool restore);
    static LRESULT LowLevelKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

    WNDCLASSEX m_WindowClass;
    HWND       m_hWnd;
    HINSTANCE  m_hInstance;
    MSG        m_Msg;
    HHOOK      m_hKeyboardHook;
};

// Accessibility settings saved by the lock-down and restored at shutdown.
extern STICKYKEYS g_SavedStickyKeys;
extern TOGGLEKEYS g_SavedToggleKeys;
extern FILTERKEYS g_SavedFilterKeys;
