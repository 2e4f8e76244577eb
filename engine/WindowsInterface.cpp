#include "engine/WindowsInterface.h"
#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "platform/system/Window.h"

#include <cstring>

STICKYKEYS g_SavedStickyKeys = { sizeof(STICKYKEYS), 0 };
TOGGLEKEYS g_SavedToggleKeys = { sizeof(TOGGLEKEYS), 0 };
FILTERKEYS g_SavedFilterKeys = { sizeof(FILTERKEYS), 0, 0, 0, 0, 0 };

namespace
{
    const char* kWindowClassName = "_Skarnhold";
    const DWORD kWindowedStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
}

CWindowsInterface::CWindowsInterface()
    : m_WindowClass(), m_hWnd(nullptr), m_hInstance(nullptr), m_Msg(), m_hKeyboardHook(nullptr)
{
}

CWindowsInterface::~CWindowsInterface()
{
    UnregisterClass(kWindowClassName, m_hInstance);
}

bool CWindowsInterface::CreateGameWindow(int width, int height)
{
    g_Engine.m_Console.Printf("CWindowsInterface::[Creating window @(%d, %d) x(%d, %d)]", 0, 0, width, height);
    m_WindowClass = WNDCLASSEX{ sizeof(WNDCLASSEX), 0, &CWindowsInterface::WindowProc, m_hInstance,
                                kWindowClassName };
    RegisterClassEx(&m_WindowClass);
    m_hWnd = CreateWindowEx(0, kWindowClassName, "Skarnhold", kWindowedStyle, 0, 0, width, height,
                            nullptr, nullptr, m_hInstance, nullptr);
    if (m_hWnd)
        ShowGameWindow();
    return m_hWnd != nullptr;
}

void CWindowsInterface::ShowGameWindow()
{
    RecordCall("CWindowsInterface::ShowGameWindow");
    ShowWindow(m_hWnd, SW_SHOWDEFAULT);
    UpdateWindow(m_hWnd);
}

LRESULT CWindowsInterface::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void CWindowsInterface::SetAccessibilityShortcuts(bool restore)
{
    RecordCall(restore ? "CWindowsInterface::SetAccessibilityShortcuts(restore)"
                       : "CWindowsInterface::SetAccessibilityShortcuts(off)");
}

LRESULT CWindowsInterface::LowLevelKeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(g_Engine.m_hKeyboardHook, code, wParam, lParam);
}
