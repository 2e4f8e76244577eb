// platform/system/Window.h
//
// Windows and the message pump, in the shape of the Win32 calls the engine's
// main loop and window procedure are written against, over SDL2.
//
// Each SDL event becomes zero or more MSG records in one queue, together with
// the messages posted by the program itself (PostQuitMessage, PostMessage);
// PeekMessage takes them in order. DispatchMessage calls the window procedure
// of the window's class. Closing a window sends WM_CLOSE; its default
// processing destroys the window, which sends WM_DESTROY.
//
// Sizes given to CreateWindowEx and SetWindowPos are outer sizes, as on the
// original platform: a captioned window keeps a frame of kFrameWidth by
// kFrameHeight pixels around its client area, so the client area is smaller by
// that much. SDL draws the real decoration.
//
// Threads: main thread only.
#pragma once

#include "platform/system/Win32Types.h"

struct SDL_Window;

static const int kFrameWidth = 8;      // extra outer width of a captioned window
static const int kFrameHeight = 27;    // extra outer height of a captioned window
static const int kClientOffsetX = 4;   // client area's offset from the outer corner
static const int kClientOffsetY = 23;

bool    RegisterClassEx(const WNDCLASSEX* windowClass);
bool    UnregisterClass(const char* className, HINSTANCE instance);
HWND    CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style,
                       int x, int y, int width, int height, HWND parent, void* menu,
                       HINSTANCE instance, void* param);
bool    DestroyWindow(HWND window);
bool    IsWindow(HWND window);
bool    ShowWindow(HWND window, int command);
bool    UpdateWindow(HWND window);
int64_t SetWindowLong(HWND window, int index, int64_t value);
int64_t GetWindowLong(HWND window, int index);
bool    SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool    MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
bool    GetWindowRect(HWND window, RECT* rect);
bool    GetClientRect(HWND window, RECT* rect);
bool    IsIconic(HWND window);
bool    ValidateRect(HWND window, const RECT* rect);
HWND    SetFocus(HWND window);
HWND    GetFocus();
int     ShowCursor(bool show);
bool    GetCursorPos(POINT* point);
bool    SetCursorPos(int x, int y);
bool    SetWindowText(HWND window, const char* text);

bool    PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag);
bool    TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool    PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void    PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void    Sleep(DWORD milliseconds);

namespace sys
{
    // The SDL window behind a handle, for the graphics and input layers.
    SDL_Window* GetSdlWindow(HWND window);
    // The virtual key code for an SDL key code; 0 when the key has none.
    UINT VirtualKeyFromSdlKey(int sdlKey);
    // Whether CreateWindowEx makes windows that OpenGL can draw into; the gl
    // graphics backend needs it set before the device's window is made.
    void SetWindowsUseOpenGL(bool useOpenGL);
}
