#include "platform/system/Log.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Termination.h"
#include "platform/system/Window.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    std::vector<UINT> g_Seen;

    LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        g_Seen.push_back(message);
        if (message == WM_DESTROY)
        {
            PostQuitMessage(7);
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }

    std::vector<std::string> g_Logged;
    void CollectLog(const char* line) { g_Logged.push_back(line); }
}

TEST(Window, ClosingTheWindowEndsInTheQuitMessage)
{
    WNDCLASSEX windowClass = { sizeof(WNDCLASSEX), 0, &RecordingProc, nullptr, "_Test" };
    ASSERT_TRUE(RegisterClassEx(&windowClass));
    g_Seen.clear();
    HWND window = CreateWindowEx(0, "_Test", "test", WS_CAPTION, 0, 0, 208, 127, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_Seen.front(), WM_CREATE);

    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 200);   // the outer size less the frame
    EXPECT_EQ(client.bottom, 100);

    PostMessage(window, WM_CLOSE, 0, 0);
    MSG msg = {};
    bool quit = false;
    for (int i = 0; i < 100 && !quit; ++i)
    {
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(g_Seen.back(), WM_DESTROY);
    EXPECT_TRUE(UnregisterClass("_Test", nullptr));
}

TEST(Window, EnterKeyAlsoTypesItsCharacter)
{
    MSG key = {};
    key.message = WM_KEYDOWN;
    key.wParam = VK_RETURN;
    EXPECT_TRUE(TranslateMessage(&key));
    MSG typed = {};
    ASSERT_TRUE(PeekMessage(&typed, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(typed.wParam, static_cast<WPARAM>('\r'));
    key.wParam = 'A';
    EXPECT_FALSE(TranslateMessage(&key));
}

TEST(Window, MapsKeysToVirtualKeyCodes)
{
    EXPECT_EQ(sys::VirtualKeyFromSdlKey('a'), static_cast<UINT>('A'));
    EXPECT_EQ(sys::VirtualKeyFromSdlKey('7'), static_cast<UINT>('7'));
    EXPECT_EQ(sys::VirtualKeyFromSdlKey(27), VK_ESCAPE);
    EXPECT_EQ(sys::VirtualKeyFromSdlKey('`'), VK_OEM_3);
}

TEST(MessageBox, HeadlessBoxIsLoggedAndReturnsAtOnce)
{
    ASSERT_TRUE(sys::IsHeadless());
    g_Logged.clear();
    sys::SetLogSink(&CollectLog);
    EXPECT_EQ(MessageBox(nullptr, "It broke", "Error!", MB_ICONERROR), IDOK);
    sys::SetLogSink(nullptr);
    ASSERT_EQ(g_Logged.size(), 1u);
    EXPECT_NE(g_Logged[0].find("Error!"), std::string::npos);
    EXPECT_NE(g_Logged[0].find("It broke"), std::string::npos);
}

// Once a termination is requested, no sleep holds the program: even the
// longest sleep returns at once (a sleep that did not would hang the test).
TEST(Sleep, ReturnsAtOnceOnceATerminationIsRequested)
{
    sys::RequestTermination();
    Sleep(0xFFFFFFFFu);
    Sleep(1000000000u);
    EXPECT_TRUE(sys::TerminationRequested());
    sys::ClearTerminationRequest();
    EXPECT_FALSE(sys::TerminationRequested());
}

namespace
{
    const char kPointerDisplayVariable[] = "SKARNHOLD_TEST_POINTER_DISPLAY";

    LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProc(window, message, wParam, lParam);
    }

    // Takes the window's messages until a pointer move at (x, y) came, for at most five seconds.
    bool PumpUntilMovedTo(int x, int y)
    {
        for (int tick = 0; tick < 250; ++tick)
        {
            MSG msg = {};
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                if (msg.message == WM_MOUSEMOVE && msg.lParam == static_cast<LPARAM>(x | (y << 16)))
                    return true;
            usleep(20000);
        }
        return false;
    }

    // The pointer moved to (x, y) through the X test extension, no button held.
    bool MovePointer(const std::string& display, int x, int y)
    {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        auto open = reinterpret_cast<void* (*)(const char*)>(x11 ? dlsym(x11, "XOpenDisplay") : nullptr);
        auto flush = reinterpret_cast<int (*)(void*)>(x11 ? dlsym(x11, "XFlush") : nullptr);
        auto closeDisplay = reinterpret_cast<int (*)(void*)>(x11 ? dlsym(x11, "XCloseDisplay") : nullptr);
        auto motion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            xtst ? dlsym(xtst, "XTestFakeMotionEvent") : nullptr);
        void* connection = open && flush && closeDisplay && motion ? open(display.c_str()) : nullptr;
        if (connection)
        {
            motion(connection, -1, x, y, 0);
            flush(connection);
            closeDisplay(connection);
        }
        return connection != nullptr;
    }

    // In a process of its own (SDL's video starts once per process): a
    // window over the display, the pointer moved by the X test extension
    // with no button held (as a test driver moves it), a warp, and a move
    // again.
    // 0 when both positions read back; otherwise which one did not.
    int PointerReadBack(const std::string& display)
    {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        WNDCLASSEX windowClass = { sizeof(WNDCLASSEX), 0, &PlainProc, nullptr, "_Pointer" };
        if (!RegisterClassEx(&windowClass) ||
            !CreateWindowEx(0, "_Pointer", "pointer", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                            nullptr, nullptr))
            return 10;
        POINT at = {};
        GetCursorPos(&at);
        if (!MovePointer(display, 300, 200) || !PumpUntilMovedTo(300, 200))
            return 11;
        if (!GetCursorPos(&at) || at.x != 300 || at.y != 200)
            return 1;
        if (!SetCursorPos(60, 70) || !GetCursorPos(&at) || at.x != 60 || at.y != 70)
            return 2;   // a warp is read back at once
        if (!PumpUntilMovedTo(60, 70) || !MovePointer(display, 200, 100) || !PumpUntilMovedTo(200, 100))
            return 12;
        return GetCursorPos(&at) && at.x == 200 && at.y == 100 ? 0 : 3;
    }
}

// Over the game's window the pointer reads where it is, also after a move
// made without a button on a virtual display (the main menu lights the
// entry under it every frame).
TEST(Window, CursorPositionFollowsAPointerMovedWithoutAButton)
{
    std::unique_ptr<VirtualDisplay> own;
    const char* given = getenv(kPointerDisplayVariable);
    if (!given)
    {
        own = std::make_unique<VirtualDisplay>();
        if (own->Name().empty())
            GTEST_SKIP() << "no Xvfb on this machine";
        setenv(kPointerDisplayVariable, own->Name().c_str(), 1);
    }
    const std::string display = given ? given : own->Name();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(PointerReadBack(display)), testing::ExitedWithCode(0), "");
    unsetenv(kPointerDisplayVariable);
}
