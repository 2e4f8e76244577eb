/*
 * Walks the online menus by itself when SKARNHOLD_TEST_MENU is set, stepping a small state machine
 * once per GUI frame. The first call reads the variable. Each later call acts on the current step,
 * pressing menu actions through PerformMenuAction as buttons would. Waits are measured with
 * GetTimerTime against stamps kept in s_Test. The kOff and kDone steps do nothing.
 */
#include "ui/OnlineMenuTestHook.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/MenuActions.h"
#include "ui/NextGameScreen.h"
#include "ui/ServerFinder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    const double kStartDelayMs = 3000.0;
    const double kRefreshMs = 2000.0;
    const double kShowRowMs = 3000.0;   // the listed row stays on screen this long before the join

    // Steps advance strictly in this order. kOff stays for good when the variable is missing or
    // badly formed.
    enum Step { kOff, kWaiting, kFinding, kShowing, kJoining, kPlaying, kDone };

    struct MenuTest
    {
        Step   step = kOff;
        bool   lan = false;
        int    port = 0;
        double firstFrame = -1.0;
        double lastRefresh = 0.0;
        double listedAt = 0.0;
    };
    MenuTest s_Test;
    bool     s_Read = false;

    // s_Read is set first, so the variable is read once even when it is absent or rejected. "lan
    // 7777" gives lan and port 7777. "lan 0", "udp 7777" or a missing port leave the hook off.
    void ReadVariable()
    {
        s_Read = true;
        const char* text = getenv(kTestMenuVariable);
        if (!text)
            return;
        char mode[16] = {};
        int port = 0;
        if (sscanf(text, "%15s %d", mode, &port) != 2 || port < 1 || port > 65535 ||
            (strcmp(mode, "lan") != 0 && strcmp(mode, "internet") != 0))
        {
            g_Console.Printf("Menu test: '%s' is not \"<lan|internet> <port>\"; no menu test", text);
            return;
        }
        s_Test.lan = strcmp(mode, "lan") == 0;
        s_Test.port = port;
        s_Test.step = kWaiting;
    }

    // The first open window titled "Server Finder"; null until the browser has opened it, and Find
    // waits meanwhile.
    CGUIWindow* FinderWindow(CGUI& gui)
    {
        for (CGUIWindow& window : gui.windows)
            if (window.openState == 1 && strcmp(window.title, "Server Finder") == 0)
                return &window;
        return nullptr;
    }

    int ListedRow()
    {
        // Rows count only when the finder searches the chosen way: for lan, internetSearch must
        // not be 1, and for internet it must not be 0. Only the port is compared, and the first
        // matching row wins.
        if (g_ServerFinder.internetSearch == (s_Test.lan ? 1 : 0))
            return -1;
        for (int row = 0; row < g_ServerFinder.serverRowCount; ++row)
            if (g_ServerFinder.rows[row].port == s_Test.port)
                return row;
        return -1;
    }

    void Find(CGUI& gui, double now)
    {
        CGUIWindow* finder = FinderWindow(gui);
        if (!finder)
            return;
        // Control 0 is the "Search Only For LAN Games" box, ticked once if it is still clear.
        if (s_Test.lan && finder->controls[0].state == 0)
            finder->controls[0].state = 1;
        const int row = ListedRow();
        if (row < 0)
        {
            // lastRefresh was stamped on entering the browser, so the first new list is asked for
            // 2 s later and then every 2 s.
            if (now - s_Test.lastRefresh >= kRefreshMs)
            {
                s_Test.lastRefresh = now;
                gui.PerformMenuAction(MENU_ACTION_REFRESH_SERVER_LIST, 0, 0);
            }
            return;
        }
        const ServerListRow& listed = g_ServerFinder.rows[row];
        g_Console.Printf("Menu test: the finder lists %s:%d as a %s row", listed.address, listed.port,
                         listed.lanRow ? "LAN" : "internet");
        g_ServerFinder.ChooseRow(row);
        s_Test.listedAt = now;
        s_Test.step = kShowing;
    }

    // The chosen row is shown for a while, then joined.
    void Join(CGUI& gui, double now)
    {
        if (now - s_Test.listedAt < kShowRowMs)
            return;
        gui.PerformMenuAction(MENU_ACTION_JOIN_SELECTED_SERVER, 0, 0);
        s_Test.step = kJoining;
    }
}

void RunOnlineMenuTestHook(CGUI& gui)
{
    if (!s_Read)
        ReadVariable();
    const double now = GetTimerTime();
    switch (s_Test.step)
    {
    case kWaiting:
        // Stamped on the first waiting call. A first frame at 1000 ms opens the browser at 4000 ms
        // or later.
        if (s_Test.firstFrame < 0.0)
            s_Test.firstFrame = now;
        if (now - s_Test.firstFrame < kStartDelayMs)
            return;
        g_Console.Printf("Menu test: entering the server browser");
        gui.PerformMenuAction(MENU_ACTION_GO_TO_SERVER_BROWSER, 0, 0);
        s_Test.lastRefresh = now;
        s_Test.step = kFinding;
        return;
    case kFinding: Find(gui, now); return;
    case kShowing: Join(gui, now); return;
    case kJoining:
        // Waits until the menus are gone and the game reports game over, the state the setup
        // screen is shown in, then presses Play through StartGame.
        if (!gui.menuScreen && g_GUIFrameServices.m_pfnIsGameOver && g_GUIFrameServices.m_pfnIsGameOver())
        {
            g_Console.Printf("Menu test: the setup screen shows");
            StartGame();
            s_Test.step = kPlaying;
        }
        return;
    case kPlaying:
        // Done once the player controls an entity; the hook does nothing after that.
        if (g_GUIFrameServices.m_pfnIsControllingEntity && g_GUIFrameServices.m_pfnIsControllingEntity())
        {
            g_Console.Printf("Menu test: in the world");
            s_Test.step = kDone;
        }
        return;
    default: return;
    }
}
