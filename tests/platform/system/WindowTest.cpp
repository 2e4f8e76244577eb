#include "platform/system/Log.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Termination.h"
#include "platform/system/Window.h"

#include <gtest/gtest.h>

#include <string>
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
