/*
 * Creates and sizes the game window and handles its messages in a static window procedure. That
 * procedure reads and writes the process-wide window flags and reaches the engine through
 * g_pEngineCore. The main loop calls PeekMessage and then DispatchPendingMessage, which hands the
 * stored message to WindowProc. Window sizes come from the display mode table through CurrentMode,
 * which falls back to mode 0 on an out-of-range index. The accessibility and low-level hook
 * functions are static, with the signatures of system callbacks. SetAccessibilityShortcuts(false)
 * turns hot keys off and SetAccessibilityShortcuts(true) writes the saved settings back.
 */
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GUIServices.h"
#include "engine/EngineCore.h"
#include "engine/Oculus.h"
#include "engine/WindowsInterface.h"
#include "platform/system/KeyState.h"
#include "platform/system/Window.h"

// The window flags start windowed, with the cursor shown and the last toggle at time 0, so any
// Alt+Enter in the first 5000 ms of engine time is refused.
uint8_t g_bWindowed = 1;
uint8_t g_bCursorHidden = 0;
double  g_LastToggleTime = 0.0;
uint32_t g_HostWindow = 0;

// Each saved setting starts with only its size field set and every other field zero.
// SwitchOffHotKeys copies it, and SetAccessibilityShortcuts(true) writes it back unchanged.
STICKYKEYS g_SavedStickyKeys = { sizeof(STICKYKEYS), 0 };
TOGGLEKEYS g_SavedToggleKeys = { sizeof(TOGGLEKEYS), 0 };
FILTERKEYS g_SavedFilterKeys = { sizeof(FILTERKEYS), 0, 0, 0, 0, 0 };

namespace
{
    const char* kWindowClassName = "_Skarnhold";
    const DWORD kWindowedStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    const double kToggleInterval = 5000.0;
    const DWORD kHotKeyBits = SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY;

    // Clamps the engine's display mode index into the table, so a negative or too-large index
    // reads mode 0 instead of reading past the array; index kMaxDisplayModes gives mode 0.
    const DisplayMode& CurrentMode()
    {
        int index = g_pEngineCore->m_DisplayModeIndex;
        if (index < 0 || index >= kMaxDisplayModes)
            index = 0;
        return g_DisplayModes[index];
    }

    LRESULT OnSysKeyDown(HWND window, WPARAM wParam, LPARAM lParam)
    {
        // Only Enter with the Alt bit set in lParam counts. Every other system key goes to
        // DefWindowProc, and so does a toggle refused by gv_allow_alt_enter below 1 or by the
        // interval. Example: last toggle at 1000 ms and now 4000 ms gives 3000 < 5000, so the key
        // is passed on.
        bool altEnter = wParam == VK_RETURN && (static_cast<uint32_t>(lParam) & KF_ALTDOWN_BIT) != 0;
        double now = GetTimerTime();
        if (!altEnter || gv_allow_alt_enter < 1.0f || now - g_LastToggleTime < kToggleInterval)
            return DefWindowProc(window, WM_SYSKEYDOWN, wParam, lParam);
        g_Console.Printf("Toggling full-screen / windowed mode!");
        g_LastToggleTime = now;
        Sleep(150);
        // The flag is flipped first, so g_bWindowed already names the new mode when
        // ToggleFullscreen runs. Returning 0 keeps DefWindowProc from acting on the key.
        g_bWindowed = g_bWindowed ? 0 : 1;
        g_pEngineCore->ToggleFullscreen();
        return 0;
    }

    LRESULT OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam)
    {
        // Windows uses the low four bits of a system command itself, so they are masked off before
        // comparing. In full screen, sizing, moving, maximizing and the keyboard menu are
        // swallowed by returning 0.
        WPARAM command = wParam & 0xFFF0;
        bool blocked = command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE || command == SC_KEYMENU;
        if (!g_bWindowed && blocked)
            return 0;
        return DefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
    }

    void OnSetCursor(LPARAM lParam)
    {
        // ShowCursor keeps a display count, and g_bCursorHidden makes each hide match exactly one
        // show as the cursor crosses the client edge. Repeated WM_SETCURSOR messages over the same
        // area change nothing.
        bool overClient = LOWORD(static_cast<uint64_t>(lParam)) == HTCLIENT;
        if (overClient && !g_bCursorHidden)
        {
            ShowCursor(false);
            g_bCursorHidden = 1;
        }
        else if (!overClient && g_bCursorHidden)
        {
            ShowCursor(true);
            g_bCursorHidden = 0;
        }
    }

    void OnChar(WPARAM character)
    {
        if (g_Console.m_Visible)
            g_Console.OnChar(character);
        else
            g_GUIServices.m_pfnOnChar(static_cast<int>(character));
    }

    // Switches the hot keys of a feature off unless the user has the feature on.
    template <typename T>
    void SwitchOffHotKeys(const T& saved, UINT setAction)
    {
        // Works on a copy, so the saved struct keeps the user's own flags for the restore.
        T copy = saved;
        if ((copy.dwFlags & 0x1) == 0)
        {
            copy.dwFlags &= ~kHotKeyBits;
            SystemParametersInfo(setAction, sizeof(T), &copy, 0);
        }
    }
}

CWindowsInterface::CWindowsInterface()
    : m_WindowClass(), m_hWnd(nullptr), m_hInstance(nullptr), m_Msg(), m_hKeyboardHook(nullptr)
{
}

CWindowsInterface::~CWindowsInterface()
{
    // Pairs with RegisterClassEx in CreateGameWindow; m_hInstance must still hold the instance
    // used there.
    UnregisterClass(kWindowClassName, m_hInstance);
}

bool CWindowsInterface::CreateGameWindow(int width, int height)
{
    g_Console.Printf("CWindowsInterface::[Creating window @(%d, %d) x(%d, %d)]", 0, 0, width, height);
    m_WindowClass = WNDCLASSEX{ sizeof(WNDCLASSEX), 0, &CWindowsInterface::WindowProc, m_hInstance,
                                kWindowClassName };
    RegisterClassEx(&m_WindowClass);
    // A hosted window, or one in full screen, is created as a borderless popup. Only a windowed,
    // unhosted one gets the caption and frame style.
    DWORD style = (g_bWindowed && !g_HostWindow) ? kWindowedStyle : WS_POPUP;
    m_hWnd = CreateWindowEx(0, kWindowClassName, "Skarnhold", style, 0, 0, width, height, nullptr, nullptr,
                            m_hInstance, nullptr);
    if (!m_hWnd)
        return false;
    // The window is created at the client size. ApplyWindowStyle then grows a windowed one by the
    // frame and shows and focuses it.
    ApplyWindowStyle(g_bWindowed != 0, width, height);
    ShowGameWindow();
    return true;
}

void CWindowsInterface::ShowGameWindow()
{
    ShowWindow(m_hWnd, SW_SHOWDEFAULT);
    UpdateWindow(m_hWnd);
}

void CWindowsInterface::ApplyWindowStyle(bool windowed, int width, int height)
{
    // SWP_FRAMECHANGED makes the style set by SetWindowLong take effect, and SWP_NOMOVE keeps the
    // position, so the 0, 0 arguments are ignored. Example: an 800 × 600 mode becomes 800 +
    // kFrameWidth by 600 + kFrameHeight when windowed, and exactly 800 × 600 in full screen.
    SetWindowLong(m_hWnd, GWL_STYLE, windowed ? kWindowedStyle : WS_POPUP);
    if (windowed)
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, width + kFrameWidth, height + kFrameHeight,
                     SWP_FRAMECHANGED | SWP_NOMOVE);
    else
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, width, height, SWP_FRAMECHANGED | SWP_NOMOVE);
    ShowWindow(m_hWnd, SW_SHOW);
    SetFocus(m_hWnd);
}

LRESULT CWindowsInterface::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        return 0;
    case WM_CLOSE:
        // The window stays until the device that draws into it is released
        // at shutdown: closing only ends the main loop.
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        // Any resize of the engine's own window other than a minimize snaps it back to the current
        // display mode's size and style, keeping the client area at the mode's size.
        if (wParam != SIZE_MINIMIZED && window == g_pEngineCore->m_hWnd)
            g_pEngineCore->ApplyWindowStyle(g_bWindowed != 0, CurrentMode().width, CurrentMode().height);
        return 0;
    case WM_SETCURSOR:
        OnSetCursor(lParam);
        // Returning 1 tells Windows the cursor was handled, so the class cursor is not set over
        // it.
        return 1;
    case WM_KEYDOWN:
        // A visible console sees each key first, but the GUI is still told of every key.
        // Characters, in contrast, go to only one of them.
        if (g_Console.m_Visible)
            g_Console.OnKeyDown(wParam);
        g_GUIServices.m_pfnOnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        OnChar(wParam);
        return 0;
    case WM_SYSKEYDOWN:
        return OnSysKeyDown(window, wParam, lParam);
    case WM_SYSCOMMAND:
        return OnSysCommand(window, wParam, lParam);
    case WM_GRAPHNOTIFY:
        g_Console.Printf("WM_GRAPHNOTIFY received - DirectShow");
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// In full screen, or when the window rectangle cannot be read, the screen position is returned
// unchanged. Windowed, it subtracts the window corner and, unless hosted, the client offset, then
// clamps to the mode size. Example: with the client corner at x 110 and the cursor at 90, x is -20
// and becomes 0; with width 800, x 900 becomes 800.
void CWindowsInterface::GetCursorClientPos(POINT* out)
{
    POINT cursor;
    RECT frame;
    GetCursorPos(&cursor);
    if (!g_bWindowed || !GetWindowRect(m_hWnd, &frame))
    {
        *out = cursor;
        return;
    }
    int x = cursor.x - frame.left - (g_HostWindow ? 0 : kClientOffsetX);
    int y = cursor.y - frame.top - (g_HostWindow ? 0 : kClientOffsetY);
    out->x = x < 0 ? 0 : (x > CurrentMode().width ? CurrentMode().width : x);
    out->y = y < 0 ? 0 : (y > CurrentMode().height ? CurrentMode().height : y);
}

// Does nothing unless the game window has focus and a live device. It marks the engine cursor
// hidden even while the console is open, but moves the cursor only when the console is closed. The
// cursor goes to the window's middle, or a quarter of the way across in VR. Example: a 1280 × 720
// mode puts it 640 right and 360 down from the window corner, or 320 right in VR.
void CWindowsInterface::RecenterCursor()
{
    RECT frame;
    if (!IsGameWindowActive() || !GetWindowRect(m_hWnd, &frame))
        return;
    g_pEngineCore->m_bCursorVisible = false;
    if (g_Console.m_Visible)
        return;
    int across = IsVRActive() ? CurrentMode().width / 4 : CurrentMode().width / 2;
    SetCursorPos(frame.left + across, frame.top + CurrentMode().height / 2);
}

bool CWindowsInterface::IsGameWindowActive()
{
    return g_pEngineCore->m_D3D.m_pDevice && !g_DeviceLost && m_hWnd && GetFocus() == m_hWnd;
}

// Removes one pending message of any window into m_Msg. DispatchPendingMessage acts on that stored
// message, so it belongs after a true return only; after a false one it would send the previous
// message again.
bool CWindowsInterface::PeekMessage()
{
    return ::PeekMessage(&m_Msg, nullptr, 0, 0, PM_REMOVE);
}

void CWindowsInterface::DispatchPendingMessage()
{
    TranslateMessage(&m_Msg);
    DispatchMessage(&m_Msg);
}

// With restore, writes the saved settings back exactly. Without it, turns off the hot keys of each
// feature the user has not switched on.
void CWindowsInterface::SetAccessibilityShortcuts(bool restore)
{
    if (restore)
    {
        SystemParametersInfo(SPI_SETSTICKYKEYS, sizeof(STICKYKEYS), &g_SavedStickyKeys, 0);
        SystemParametersInfo(SPI_SETTOGGLEKEYS, sizeof(TOGGLEKEYS), &g_SavedToggleKeys, 0);
        SystemParametersInfo(SPI_SETFILTERKEYS, sizeof(FILTERKEYS), &g_SavedFilterKeys, 0);
        return;
    }
    SwitchOffHotKeys(g_SavedStickyKeys, SPI_SETSTICKYKEYS);
    SwitchOffHotKeys(g_SavedToggleKeys, SPI_SETTOGGLEKEYS);
    SwitchOffHotKeys(g_SavedFilterKeys, SPI_SETFILTERKEYS);
}

LRESULT CWindowsInterface::LowLevelKeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    // Only key-down and key-up actions are judged; every other code or message goes down the hook
    // chain untouched.
    const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code != HC_ACTION || !key || (wParam != WM_KEYDOWN && wParam != WM_KEYUP))
        return CallNextHookEx(g_pEngineCore->m_hKeyboardHook, code, wParam, lParam);
    bool focused = g_pEngineCore->m_hWnd && GetFocus() == g_pEngineCore->m_hWnd;
    bool altDown = (key->flags & LLKHF_ALTDOWN) != 0;
    const char* refused = nullptr;
    // The rules are tried in order and the first match refuses the key. The Windows keys are
    // refused only while the game window has focus, Ctrl+Esc and Alt+Esc whatever has focus, and
    // Alt+Tab only while gv_allow_alt_tab is 0. GetAsyncKeyState is negative while Ctrl is held.
    if (focused && (key->vkCode == VK_LWIN || key->vkCode == VK_RWIN))
        refused = "WARNING! Ignoring 'WINDOWS KEY' action.";
    else if (key->vkCode == VK_ESCAPE && GetAsyncKeyState(VK_CONTROL) < 0)
        refused = "WARNING! Ignoring 'CTRL+ESC' action.";
    else if (key->vkCode == VK_TAB && altDown && gv_allow_alt_tab == 0.0f)
        refused = "WARNING! Ignoring 'ALT-TAB' action.";
    else if (key->vkCode == VK_ESCAPE && altDown)
        refused = "WARNING! Ignoring 'ALT-ESCAPE' action.";
    if (!refused)
        return CallNextHookEx(g_pEngineCore->m_hKeyboardHook, code, wParam, lParam);
    // A refused key is logged on each down and each up event. Returning 1 keeps it from the rest
    // of the chain and from the target window.
    g_Console.Printf("%s", refused);
    return 1;
}
