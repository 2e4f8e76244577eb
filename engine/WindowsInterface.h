// engine/WindowsInterface.h
//
// The window layer of the engine and the base of CGameEngine: the window
// class, the one game window, the main loop's message record and the keyboard
// lock-down. The window procedure routes the game window's keys and
// characters to the console, the chat line and the GUI, hides the cursor over
// the client area, and turns Alt+Enter into a switch between windowed and
// full screen (at most once in 5000 ms). Closing the window posts the quit
// message that ends the main loop.
//
// A windowed window is kFrameWidth wider and kFrameHeight taller than its
// client area, whose corner lies kClientOffsetX, kClientOffsetY inside it.
//
// The keyboard lock-down (accessibility shortcuts, low-level hook) keeps its
// rules here, but the system layer under it changes no system setting and
// sees no other program's keys.
//
// Threads: main thread only.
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
    void           ApplyWindowStyle(bool windowed, int width, int height);
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void           GetCursorClientPos(POINT* out);
    void           RecenterCursor();
    bool           IsGameWindowActive();
    bool           PeekMessage();
    void           DispatchPendingMessage();
    static void    SetAccessibilityShortcuts(bool restore);
    static LRESULT LowLevelKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

    WNDCLASSEX m_WindowClass;
    HWND       m_hWnd;
    HINSTANCE  m_hInstance;
    MSG        m_Msg;
    HHOOK      m_hKeyboardHook;
};

// Process-wide values of the window layer.
extern uint8_t g_bWindowed;         // 1 windowed, 0 full screen
// The host window handle, set only by the activex switch; 0 = none.
extern uint32_t g_HostWindow;
extern uint8_t g_bCursorHidden;     // 1 while the window procedure hides the cursor
extern double  g_LastToggleTime;    // engine time of the last full-screen toggle

// Accessibility settings saved by the lock-down and restored at shutdown.
extern STICKYKEYS g_SavedStickyKeys;
extern TOGGLEKEYS g_SavedToggleKeys;
extern FILTERKEYS g_SavedFilterKeys;

// The window message a video graph posts when it has news.
const UINT WM_GRAPHNOTIFY = WM_APP + 1;
