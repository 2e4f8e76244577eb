/*
 * Emulates Win32 windowing over SDL2: window classes and windows live in fixed tables of eight
 * slots, and an HWND is a pointer into the window table. SDL events are translated into MSG
 * records only while the queue is empty, so one SDL event may yield several messages. Messages the
 * program posts share that queue in order. PeekMessage fills and filters the queue, while
 * DispatchMessage and SendMessage call the procedure copied from the window's class at creation.
 * The video subsystem starts with the first created window, and calls that need it do nothing or
 * answer empty before then.
 */
#include "platform/system/Window.h"
#include "platform/system/Log.h"

#include "platform/system/Termination.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

// One slot of the window table: used marks it live, proc is the class procedure taken at creation,
// and destroying keeps DestroyWindow from running twice while WM_DESTROY is handled.
struct WindowRecord
{
    bool        used;
    SDL_Window* sdl;
    WNDPROC     proc;
    DWORD       style;
    bool        destroying;
};

namespace
{
    // Both tables hold eight slots; a registration or window beyond that is refused with false or
    // null.
    const int kMaxClasses = 8;
    const int kMaxWindows = 8;

    // Class names longer than 63 characters are stored cut short by snprintf.
    const int kMaxClassName = 64;

    // Plain data, so the table outlives every global object that unregisters
    // its class from a destructor at exit.
    struct ClassRecord
    {
        bool        used;
        char        name[kMaxClassName];
        WNDPROC     proc;
        HINSTANCE   instance;
    };

    ClassRecord         g_Classes[kMaxClasses];
    WindowRecord        g_Windows[kMaxWindows];
    // One queue for every window and for WM_QUIT, which carries no window.
    std::deque<MSG>     g_Queue;
    // Win32-style display counter: the cursor shows while it is zero or more.
    int                 g_CursorCount = 0;
    bool                g_VideoStarted = false;
    bool                g_UseOpenGL = false;
    bool                g_WarpPending = false;   // warped; no motion event since
    POINT               g_WarpedTo = {};

    // Starts SDL's video and event subsystems on first use; later calls return true at once, and
    // after a logged failure the flag stays false, so the next window tries again.
    bool StartVideo()
    {
        if (g_VideoStarted)
            return true;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        {
            sys::LogError("Window::[Unable to start the video system: %s]", SDL_GetError());
            return false;
        }
        g_VideoStarted = true;
        return true;
    }

    // Only a captioned window gets the emulated frame; WS_POPUP wins over WS_CAPTION.
    bool IsCaptioned(DWORD style) { return (style & WS_POPUP) == 0 && (style & WS_CAPTION) != 0; }

    // Maps an SDL window id back to its slot. For an id of no window of ours it gives null, and
    // such messages then reach no procedure, because DispatchMessage drops a null handle.
    HWND FindWindowOf(uint32_t sdlWindowId)
    {
        for (WindowRecord& w : g_Windows)
            if (w.used && w.sdl && SDL_GetWindowID(w.sdl) == sdlWindowId)
                return &w;
        return nullptr;
    }

    void Enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        MSG msg = {};
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        // Time stamp in milliseconds since SDL started.
        msg.time = SDL_GetTicks();
        g_Queue.push_back(msg);
    }

    // Repeat count 1 in the low word, the scancode's low byte in bits 16 to 23, bit 29 for Alt and
    // bit 30 for a repeat. A release sets bits 30 and 31 together, as Win32 marks a key that was
    // down and is going up. Example: a first press of A (scancode 4) without Alt gives 0x00040001.
    LPARAM KeyLParam(const SDL_KeyboardEvent& key, bool up)
    {
        uint32_t bits = 1u | ((static_cast<uint32_t>(key.keysym.scancode) & 0xFF) << 16);
        if (key.keysym.mod & KMOD_ALT)
            bits |= KF_ALTDOWN_BIT;
        if (key.repeat)
            bits |= KF_REPEAT_BIT;
        if (up)
            bits |= KF_REPEAT_BIT | KF_UP_BIT;
        return static_cast<LPARAM>(bits);
    }

    void TranslateKey(HWND window, const SDL_KeyboardEvent& key)
    {
        // Keys with no virtual key code produce no message.
        UINT vk = sys::VirtualKeyFromSdlKey(key.keysym.sym);
        if (vk == 0)
            return;
        bool up = key.type == SDL_KEYUP;
        // Alt held, or the Alt key itself, turns the message into its WM_SYS form.
        bool alt = (key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
        UINT message = up ? (alt ? WM_SYSKEYUP : WM_KEYUP) : (alt ? WM_SYSKEYDOWN : WM_KEYDOWN);
        Enqueue(window, message, vk, KeyLParam(key, up));
    }

    // One WM_CHAR per character of the UTF-8 text.
    void TranslateText(HWND window, const char* text)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        while (*p)
        {
            uint32_t code = *p;
            // The lead byte gives the count of continuation bytes and keeps its payload bits.
            // Example: C3 A9 gives extra 1 and 0x03, then (0x03 << 6) | 0x29 = 0xE9.
            int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
            code &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
            ++p;
            // The loop stops at the first byte that is not a continuation byte, so a cut-short
            // sequence yields what was gathered, and the next character starts at that byte.
            for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p)
                code = (code << 6) | (*p & 0x3F);
            // lParam 1 is the repeat count.
            Enqueue(window, WM_CHAR, code, 1);
        }
    }

    void TranslateWindowEvent(HWND window, const SDL_WindowEvent& e)
    {
        switch (e.event)
        {
        case SDL_WINDOWEVENT_CLOSE:        Enqueue(window, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED:    Enqueue(window, WM_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_MAXIMIZED:    Enqueue(window, WM_SIZE, SIZE_MAXIMIZED, 0); break;
        case SDL_WINDOWEVENT_RESTORED:     Enqueue(window, WM_SIZE, SIZE_RESTORED, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Width goes in the low word and height in the high word, as in Win32's WM_SIZE.
            // Example: 792x573 gives 0x023D0318.
            Enqueue(window, WM_SIZE, SIZE_RESTORED,
                    static_cast<LPARAM>((e.data1 & 0xFFFF) | ((e.data2 & 0xFFFF) << 16)));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Enqueue(window, WM_SETFOCUS, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:   Enqueue(window, WM_KILLFOCUS, 0, 0); break;
        // Entering the window reports HTCLIENT in lParam, and leaving it reports HTCAPTION.
        case SDL_WINDOWEVENT_ENTER:        Enqueue(window, WM_SETCURSOR, 0, HTCLIENT); break;
        case SDL_WINDOWEVENT_LEAVE:        Enqueue(window, WM_SETCURSOR, 0, HTCAPTION); break;
        default: break;
        }
    }

    LPARAM PointLParam(int x, int y)
    {
        // Each coordinate is masked to 16 bits, so an x of -1 becomes 0xFFFF in the low word.
        return static_cast<LPARAM>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
    }

    void TranslateMouseButton(HWND window, const SDL_MouseButtonEvent& b)
    {
        bool down = b.type == SDL_MOUSEBUTTONDOWN;
        UINT message = 0;
        if (b.button == SDL_BUTTON_LEFT)   message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (b.button == SDL_BUTTON_RIGHT)  message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (b.button == SDL_BUTTON_MIDDLE) message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        // Buttons other than left, right and middle produce no message.
        if (message)
            Enqueue(window, message, 0, PointLParam(b.x, b.y));
    }

    void TranslateEvent(const SDL_Event& e)
    {
        switch (e.type)
        {
        case SDL_QUIT:
            // A quit request (last window closed, or a termination signal) asks
            // every window to close, as a user would.
            for (WindowRecord& w : g_Windows)
                if (w.used)
                    Enqueue(&w, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:    TranslateWindowEvent(FindWindowOf(e.window.windowID), e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:          TranslateKey(FindWindowOf(e.key.windowID), e.key); break;
        case SDL_TEXTINPUT:      TranslateText(FindWindowOf(e.text.windowID), e.text.text); break;
        case SDL_MOUSEMOTION:
            // The first motion event after a warp ends the pending warp, so GetCursorPos goes back
            // to reading the pointer.
            g_WarpPending = false;
            Enqueue(FindWindowOf(e.motion.windowID), WM_MOUSEMOVE, 0, PointLParam(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:  TranslateMouseButton(FindWindowOf(e.button.windowID), e.button); break;
        case SDL_MOUSEWHEEL:
            Enqueue(FindWindowOf(e.wheel.windowID), WM_MOUSEWHEEL,
                    static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(e.wheel.y * 120))) << 16, 0);
            break;
        default: break;
        }
    }

    // A null window matches every message, and a window filter skips WM_QUIT, which has none. A
    // range of 0,0 takes every message number.
    bool InFilter(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
    {
        if (window && msg.hwnd != window)
            return false;
        if (filterMin == 0 && filterMax == 0)
            return true;
        return msg.message >= filterMin && msg.message <= filterMax;
    }

    void FillFromEvents()
    {
        if (!g_VideoStarted)
            return;
        SDL_Event e;
        // SDL is polled only while the queue is empty, so queued messages, posted ones included,
        // are handed out before any newer SDL event is read. Polling stops as soon as one event
        // has produced messages.
        while (g_Queue.empty() && SDL_PollEvent(&e))
            TranslateEvent(e);
    }

    void ApplySize(HWND window, int width, int height)
    {
        // Callers pass outer sizes. A captioned window's SDL size is reduced by the frame, so
        // 800x600 becomes 792x573, and each side is kept at 1 or more.
        if (IsCaptioned(window->style))
        {
            width -= kFrameWidth;
            height -= kFrameHeight;
        }
        SDL_SetWindowSize(window->sdl, width > 1 ? width : 1, height > 1 ? height : 1);
    }
}

bool RegisterClassEx(const WNDCLASSEX* windowClass)
{
    // A class needs both a name and a procedure.
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return false;
    for (ClassRecord& c : g_Classes)
    {
        if (!c.used)
        {
            c.used = true;
            // The name is copied, so the caller's string need not outlive the registration.
            snprintf(c.name, sizeof(c.name), "%s", windowClass->lpszClassName);
            c.proc = windowClass->lpfnWndProc;
            c.instance = windowClass->hInstance;
            return true;
        }
    }
    sys::LogError("Window::[No room to register the window class '%s']", windowClass->lpszClassName);
    return false;
}

bool UnregisterClass(const char* className, HINSTANCE instance)
{
    for (ClassRecord& c : g_Classes)
    {
        // Both name and instance must match. Windows already made keep the procedure they copied.
        if (c.used && className && strcmp(c.name, className) == 0 && c.instance == instance)
        {
            // Resetting the slot frees it for the next registration.
            c = ClassRecord();
            return true;
        }
    }
    return false;
}

HWND CreateWindowEx(DWORD, const char* className, const char* title, DWORD style,
                    int x, int y, int width, int height, HWND, void*, HINSTANCE, void*)
{
    const ClassRecord* cls = nullptr;
    // When two slots share the name, the later slot's class is used.
    for (const ClassRecord& c : g_Classes)
        if (c.used && className && strcmp(c.name, className) == 0)
            cls = &c;
    if (!cls)
    {
        sys::LogError("Window::[Unknown window class '%s']", className ? className : "");
        return nullptr;
    }
    WindowRecord* window = nullptr;
    for (WindowRecord& w : g_Windows)
        if (!w.used && !window)
            window = &w;
    // No free slot, or no video, gives null; only the video failure is logged, by StartVideo.
    if (!window || !StartVideo())
        return nullptr;

    // Created hidden; the window is shown only after sizing and WM_CREATE, and only with
    // WS_VISIBLE. WS_POPUP makes it borderless, and the OpenGL flag follows SetWindowsUseOpenGL.
    Uint32 flags = SDL_WINDOW_HIDDEN | ((style & WS_POPUP) ? SDL_WINDOW_BORDERLESS : 0) |
                   (g_UseOpenGL ? SDL_WINDOW_OPENGL : 0);
    // The first size is the outer size clamped to 1; ApplySize takes the frame off just after.
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width > 1 ? width : 1,
                                       height > 1 ? height : 1, flags);
    if (!sdl)
    {
        sys::LogError("Window::[Unable to create a window: %s]", SDL_GetError());
        return nullptr;
    }
    *window = WindowRecord{ true, sdl, cls->proc, style, false };
    ApplySize(window, width, height);
    // The slot is filled before WM_CREATE, so the procedure can already pass the handle to the
    // other calls.
    window->proc(window, WM_CREATE, 0, 0);
    if (style & WS_VISIBLE)
        SDL_ShowWindow(sdl);
    return window;
}

bool IsWindow(HWND window)
{
    // A handle counts only if it points into the window table at a slot in use, so a pointer from
    // anywhere else is refused.
    return window && window >= g_Windows && window < g_Windows + kMaxWindows && window->used;
}

bool DestroyWindow(HWND window)
{
    if (!IsWindow(window) || window->destroying)
        return false;
    // Set before WM_DESTROY, so a DestroyWindow from inside the procedure returns false instead of
    // destroying twice.
    window->destroying = true;
    window->proc(window, WM_DESTROY, 0, 0);
    SDL_DestroyWindow(window->sdl);
    *window = WindowRecord();
    return true;
}

bool ShowWindow(HWND window, int command)
{
    if (!IsWindow(window))
        return false;
    // Returns whether the window was visible before the command, as Win32 does. Any command other
    // than hide, minimize and restore shows the window.
    bool wasVisible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
    switch (command)
    {
    case SW_HIDE:     SDL_HideWindow(window->sdl); break;
    case SW_MINIMIZE: SDL_MinimizeWindow(window->sdl); break;
    case SW_RESTORE:  SDL_RestoreWindow(window->sdl); break;
    default:          SDL_ShowWindow(window->sdl); break;
    }
    return wasVisible;
}

// Nothing is painted ahead of time; only the handle is checked.
bool UpdateWindow(HWND window) { return IsWindow(window); }

// Only GWL_STYLE is stored, and the SDL border is switched on exactly when the new style counts as
// captioned. Returns the old style, or 0 for any other index.
int64_t SetWindowLong(HWND window, int index, int64_t value)
{
    if (!IsWindow(window) || index != GWL_STYLE)
        return 0;
    DWORD old = window->style;
    window->style = static_cast<DWORD>(value);
    SDL_SetWindowBordered(window->sdl, IsCaptioned(window->style) ? SDL_TRUE : SDL_FALSE);
    return old;
}

int64_t GetWindowLong(HWND window, int index)
{
    return IsWindow(window) && index == GWL_STYLE ? window->style : 0;
}

// The insert-after handle and Z order are ignored, and sizes are outer sizes, as in
// CreateWindowEx.
bool SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    if (!IsWindow(window))
        return false;
    if (!(flags & SWP_NOMOVE))
        SDL_SetWindowPosition(window->sdl, x, y);
    if (!(flags & SWP_NOSIZE))
        ApplySize(window, width, height);
    return true;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool)
{
    // The repaint flag is ignored; the window is moved and sized together.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

bool GetWindowRect(HWND window, RECT* rect)
{
    if (!IsWindow(window) || !rect)
        return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    // Adds the frame back. Example: a captioned window at SDL position 100,100 with a 792x573
    // client reports 96,77 to 896,677.
    if (IsCaptioned(window->style))
    {
        x -= kClientOffsetX;
        y -= kClientOffsetY;
        w += kFrameWidth;
        h += kFrameHeight;
    }
    *rect = RECT{ x, y, x + w, y + h };
    return true;
}

bool GetClientRect(HWND window, RECT* rect)
{
    if (!IsWindow(window) || !rect)
        return false;
    int w = 0, h = 0;
    // The client area is the SDL size itself, with its origin at 0,0.
    SDL_GetWindowSize(window->sdl, &w, &h);
    *rect = RECT{ 0, 0, w, h };
    return true;
}

bool IsIconic(HWND window)
{
    return IsWindow(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

// No invalid regions are kept; only the handle is checked.
bool ValidateRect(HWND window, const RECT*) { return IsWindow(window); }

HWND SetFocus(HWND window)
{
    // The previous focus is read before raising, and it is returned even when the new handle is
    // not a window.
    HWND previous = GetFocus();
    if (IsWindow(window))
        SDL_RaiseWindow(window->sdl);
    return previous;
}

HWND GetFocus()
{
    if (!g_VideoStarted)
        return nullptr;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    // A focused SDL window that is not one of ours gives null.
    return focus ? FindWindowOf(SDL_GetWindowID(focus)) : nullptr;
}

int ShowCursor(bool show)
{
    // Example: from 0, ShowCursor(false) returns -1 and hides the cursor, then ShowCursor(true)
    // returns 0 and shows it. Before video starts only the count changes; the first call after
    // video is up applies it.
    g_CursorCount += show ? 1 : -1;
    if (g_VideoStarted)
        SDL_ShowCursor(g_CursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_CursorCount;
}

// Over one of the program's windows the pointer is read from that window's
// own motion events: SDL's screen-wide answer is kept from the last button
// or warp and, on an X server that sends no raw motion for a moved pointer
// (a virtual display driven through XTest), misses every move made without
// a button. A warp is answered at once, before its motion event arrives.
bool GetCursorPos(POINT* point)
{
    if (!point)
        return false;
    int x = 0, y = 0;
    SDL_Window* over = g_VideoStarted ? SDL_GetMouseFocus() : nullptr;
    // The warped point is the answer until the first motion event clears the flag.
    if (g_WarpPending)
    {
        x = g_WarpedTo.x;
        y = g_WarpedTo.y;
    }
    else if (over)
    {
        int left = 0, top = 0;
        SDL_GetWindowPosition(over, &left, &top);
        // Mouse state is relative to the focused window, so the window's position is added to give
        // screen coordinates.
        SDL_GetMouseState(&x, &y);
        x += left;
        y += top;
    }
    else if (g_VideoStarted)
    {
        // Outside our windows the global state is read; before video starts the answer is 0,0.
        SDL_GetGlobalMouseState(&x, &y);
    }
    *point = POINT{ x, y };
    return true;
}

bool SetCursorPos(int x, int y)
{
    // The pending warp is recorded only when SDL accepted the warp.
    if (!g_VideoStarted || SDL_WarpMouseGlobal(x, y) != 0)
        return false;
    g_WarpPending = true;
    g_WarpedTo = POINT{ x, y };
    return true;
}

bool SetWindowText(HWND window, const char* text)
{
    if (!IsWindow(window))
        return false;
    SDL_SetWindowTitle(window->sdl, text ? text : "");
    return true;
}

// Takes the first queued message that passes the filter and leaves the rest in order. Without
// PM_REMOVE the message stays where it is. When nothing matches, *msg is left untouched and the
// answer is false.
bool PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag)
{
    FillFromEvents();
    for (auto it = g_Queue.begin(); it != g_Queue.end(); ++it)
    {
        if (!InFilter(*it, window, filterMin, filterMax))
            continue;
        *msg = *it;
        if (removeFlag & PM_REMOVE)
            g_Queue.erase(it);
        return true;
    }
    return false;
}

// Keys that type a control character send it as WM_CHAR, as text events carry
// printable characters only.
bool TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return false;
    switch (msg->wParam)
    {
    case VK_RETURN: case VK_BACK: case VK_ESCAPE: case VK_TAB:
        // The character is queued behind the messages already waiting. It keeps the key's virtual
        // key code as its character code and the key's lParam.
        Enqueue(msg->hwnd, WM_CHAR, msg->wParam, msg->lParam);
        return true;
    default:
        return false;
    }
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !IsWindow(msg->hwnd))
        return 0;
    // The procedure copied from the class at creation handles the message; a message of no live
    // window is dropped with 0.
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure at once, without going through the queue.
    return IsWindow(window) ? window->proc(window, message, wParam, lParam) : 0;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Any handle is queued, even one that is not a window; DispatchMessage drops it later.
    Enqueue(window, message, wParam, lParam);
    return true;
}

void PostQuitMessage(int exitCode)
{
    // WM_QUIT has no window, so only a PeekMessage without a window filter returns it; the exit
    // code travels in wParam.
    Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    // Only closing is handled. WM_CLOSE destroys the window, SC_CLOSE (low four bits masked off)
    // posts WM_CLOSE, and every message returns 0.
    if (message == WM_CLOSE)
        DestroyWindow(window);
    else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        PostMessage(window, WM_CLOSE, 0, 0);
    return 0;
}

// A sleep is bounded and sliced, so that a termination request wakes it.
void Sleep(DWORD milliseconds)
{
    const DWORD kMaxSleepMilliseconds = 5000;
    const DWORD kSliceMilliseconds = 20;
    // Example: a 50 ms sleep runs 20, 20 and 10, and 60000 ms is cut to 5000. A termination
    // request is seen within one slice of 20 ms.
    DWORD left = milliseconds < kMaxSleepMilliseconds ? milliseconds : kMaxSleepMilliseconds;
    while (left > 0 && !sys::TerminationRequested())
    {
        const DWORD slice = left < kSliceMilliseconds ? left : kSliceMilliseconds;
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        left -= slice;
    }
}

SDL_Window* sys::GetSdlWindow(HWND window)
{
    // Null for a handle that is not a live window.
    return IsWindow(window) ? window->sdl : nullptr;
}

void sys::SetWindowsUseOpenGL(bool useOpenGL)
{
    // Only CreateWindowEx reads this flag, so it affects windows made afterwards.
    g_UseOpenGL = useOpenGL;
}
