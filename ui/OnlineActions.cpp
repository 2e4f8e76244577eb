// The online menu actions: a new server list (30), joining the selected
// server (31), the server's map start (33), the server browser (65),
// leaving the online menus (68), the LAN lobby (73) and a new try at the
// master login (75), the log-in window (66) and its "Log In" (170), the
// lobby header's windows (69..72, 82..84), the gang symbol's file dialog
// (79) and the city browser's (85).
// Each runs to its end inside the call.
#include "ui/OnlinePanels.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"
#include "ui/OnlineServices.h"
#include "ui/ScreenMessages.h"
#include "ui/ServerFinder.h"

#include <cstdio>

namespace
{
    // A listed server's version must equal this exactly. A server on 12 gets the "older" refusal,
    // one on 14 the "newer" one.
    const int    kClientNetcodeVersion = 13;
    // How long a refusal stays on screen, 2.5 seconds.
    const double kRefusalMs = 2500.0;
    const int    kMenuMusic = 0;
    const int    kOnlineOpenCity = 3;
    const int    kNoWindowLoginPanel = 41;   // asked for, builds nothing; ours follows it

    // Writes only when the service supplies the flag; a null pointer is skipped.
    void SetFlag(uint8_t* flag, uint8_t value)
    {
        if (flag)
            *flag = value;
    }

    // Calls the service only when it is set, so an unfilled hook becomes a no-op.
    void Call(void (*service)())
    {
        if (service)
            service();
    }

    // Shows the text and plays the failure cue. Callers write any console line themselves.
    void Refuse(const char* text)
    {
        ShowScreenMessage(text, kRefusalMs);
        g_Engine.m_XAudio.PlayCue("RTS_Order_Fail");
    }

    // The selection is reset on every path, even when no list is requested.
    void RefreshServerList()
    {
        g_ServerFinder.ResetSelection();
        if (!g_ServerFinder.internetSearch)
        {
            Call(g_OnlineServices.m_pfnSearchForLANGames);
            return;
        }
        // Without the master connection only a console line is written and the current rows stay.
        // With it, the finder's rows and the master list are emptied before the request, so the
        // finder shows no rows until the reply comes.
        if (g_OnlineServices.m_pfnIsMasterConnected && g_OnlineServices.m_pfnIsMasterConnected())
        {
            g_Console.Printf("Requesting server list...");
            g_ServerFinder.EmptyRows();
            Call(g_OnlineServices.m_pfnClearMasterList);
            Call(g_OnlineServices.m_pfnRequestServerList);
            return;
        }
        g_Console.Printf("Server List Update failed! [NOT CONNECTED TO MASTER SERVER]");
    }

    // False, with the refusal shown, for a server that cannot be joined.
    bool AcceptServer(const ServerListRow& row)
    {
        char text[160];
        // maxPlayers 0 means no limit. With 8 of 8 the server is refused, and 30 players against a
        // limit of 0 pass. This check runs before the version check, so a full server on another
        // version reports only that it is full.
        if (row.maxPlayers != 0 && row.players >= row.maxPlayers)
        {
            std::snprintf(text, sizeof(text), "Cannot join! Server is full! (%d players)", row.maxPlayers);
            g_Console.Printf("%s", text);
            Refuse(text);
            return false;
        }
        if (row.version != kClientNetcodeVersion)
        {
            g_Console.Printf("Mismatching game versions! client %d, server %d - UNABLE TO CONNECT TO SERVER",
                             kClientNetcodeVersion, row.version);
            std::snprintf(text, sizeof(text),
                          row.version < kClientNetcodeVersion
                              ? "Cannot join! Server is running an older version! Client(%d) Server(%d)"
                              : "Cannot join! Server is running a newer version! Client(%d) Server(%d)",
                          kClientNetcodeVersion, row.version);
            Refuse(text);
            return false;
        }
        return true;
    }

    // Needs a selected row that passes AcceptServer. After that the join is prepared, chat and
    // player slots are cleared, the connection starts to the row's address and port, and the menus
    // close. practiceGameMode becomes the Open City value. Every step runs even when the connect
    // service is unset.
    void JoinSelectedServer(CGUI& gui)
    {
        ServerListRow row;
        if (!g_ServerFinder.GetSelectedRow(&row))
        {
            g_Console.Printf("Cannot join! No server is selected.");
            Refuse("Cannot join! No server is selected.");
            return;
        }
        if (!AcceptServer(row))
            return;
        Call(g_OnlineServices.m_pfnPrepareJoin);
        g_FadeAlpha = 1.0f;
        Call(g_OnlineServices.m_pfnClearChatLines);
        Call(g_OnlineServices.m_pfnResetPlayerSlots);
        if (g_OnlineServices.m_pfnConnect)
            g_OnlineServices.m_pfnConnect(row.address, row.port);
        gui.CloseAllWindows();
        gui.menuScreen = 1;
        g_Engine.m_Paused = false;
        hoveredScenario = -1;
        practiceGameMode = kOnlineOpenCity;
    }

    // Drops any connection and clears the local-network flag before the finder opens. The finder's
    // open step then starts a LAN search itself.
    void GoToServerBrowser(CGUI& gui)
    {
        g_MasterLoginFlag = 1;
        g_FadeAlpha = 1.0f;
        g_ServerBrowserFlag = 1;
        Call(g_OnlineServices.m_pfnDisconnect);
        SetFlag(g_OnlineServices.m_pLocalNetworkPlay, 0);
        gui.CloseAllWindows();
        gui.OpenMenuWindow(MENU_WINDOW_SERVER_FINDER, -1.0f, -1.0f);
        gui.menuScreen = 1;
        g_Engine.m_Paused = false;
        SetFlag(g_OnlineServices.m_pOnlineMenusOpen, 1);
        Call(g_OnlineServices.m_pfnClearChatLines);
        ReleaseNewsPicture(gui);
    }

    // Restarts the menu music from track 0, returns to the main menu and puts the login state back
    // to pending. The online scene is cleared last, after the windows have changed.
    void LeaveOnlineMenus(CGUI& gui)
    {
        g_LoadingProgress = 0;
        g_Engine.m_XAudio.StopMusic();
        g_Engine.m_XAudio.PlayMusicTrack(kMenuMusic);
        gui.CloseAllWindows();
        gui.OpenMenuWindow(MENU_WINDOW_MAIN_MENU, -1.0f, -1.0f);
        gui.menuScreen = 1;
        g_ServerBrowserFlag = 0;
        g_FadeAlpha = 1.0f;
        g_Engine.m_Paused = false;
        SetFlag(g_OnlineServices.m_pOnlineMenusOpen, 0);
        SetFlag(g_OnlineServices.m_pLoginState, kLoginPending);
        Call(g_OnlineServices.m_pfnClearOnlineScene);
    }

    // The local-network flag is set before the lobby header opens because its title and its open
    // step read that flag. With the flag at 1, the buttons that need the master server open
    // disabled.
    void GoToLanLobby(CGUI& gui)
    {
        Call(g_OnlineServices.m_pfnDisconnect);
        g_LoadingProgress = 0;
        SetFlag(g_OnlineServices.m_pLocalNetworkPlay, 1);
        gui.CloseAllWindows();
        gui.OpenMenuWindow(MENU_WINDOW_LOBBY_HEADER, -1.0f, -1.0f);
        gui.menuScreen = 1;
        g_FadeAlpha = 1.0f;
        g_Engine.m_Paused = false;
        SetFlag(g_OnlineServices.m_pOnlineMenusOpen, 1);
        Call(g_OnlineServices.m_pfnClearChatLines);
        Call(g_OnlineServices.m_pfnReleaseMenuRobots);
    }

    // Clears the master-login flag and rebuilds the main menu before the login windows are opened
    // on top of it.
    void RetryMasterLogin(CGUI& gui)
    {
        g_MasterLoginFlag = 0;
        gui.CloseAllWindows();
        gui.OpenMenuWindow(MENU_WINDOW_MAIN_MENU, -1.0f, -1.0f);
        gui.menuScreen = 1;
        g_Engine.m_Paused = false;
        SetFlag(g_OnlineServices.m_pOnlineMenusOpen, 0);
        gui.OpenMenuWindow(kNoWindowLoginPanel, -1.0f, -1.0f);
        gui.OpenMenuWindow(MENU_WINDOW_MASTER_LOGIN, -1.0f, -1.0f);
        g_FadeAlpha = 1.0f;
        Call(g_OnlineServices.m_pfnReleaseMenuRobots);
    }

    // Same pair of windows as a retry, but the open windows stay. The login window's open step
    // masks the password entry.
    void OpenMasterLogin(CGUI& gui)
    {
        gui.OpenMenuWindow(kNoWindowLoginPanel, -1.0f, -1.0f);
        gui.OpenMenuWindow(MENU_WINDOW_MASTER_LOGIN, -1.0f, -1.0f);
        SetFlag(g_OnlineServices.m_pLoginState, kLoginPending);
    }

    // The window opens first and the player list is asked for afterwards.
    void OpenWhosOnline(CGUI& gui)
    {
        gui.OpenMenuWindow(MENU_WINDOW_WHOS_ONLINE, -1.0f, -1.0f);
        Call(g_OnlineServices.m_pfnRequestOnlinePlayers);
    }
}

namespace
{
    // Pairs a menu action with the one window it opens.
    struct OnlineWindowAction
    {
        int action;
        int window;
    };

    // The lobby's and the gang window's buttons that only open a window.
    const OnlineWindowAction kOnlineWindowActions[] = {
        { MENU_ACTION_OPEN_GANGS, MENU_WINDOW_GANGS },
        { MENU_ACTION_OPEN_IMAGE_DIALOG, MENU_WINDOW_OPEN_IMAGE },
        { MENU_ACTION_OPEN_MY_ACCOUNT, MENU_WINDOW_MY_ACCOUNT },
        { MENU_ACTION_OPEN_STATISTICS_AND_RANKS, MENU_WINDOW_STATISTICS_AND_RANKS },
        { MENU_ACTION_OPEN_CITY_BROWSER, MENU_WINDOW_CITY_BROWSER },
        { MENU_ACTION_OPEN_CITY_DIALOG, MENU_WINDOW_OPEN_CITY },
    };

    // Linear search; the first entry with the action wins. False tells the caller the action is
    // not an online one.
    bool OpenOnlineWindow(CGUI& gui, int action)
    {
        for (const OnlineWindowAction& entry : kOnlineWindowActions)
            if (entry.action == action)
            {
                gui.OpenMenuWindow(entry.window, -1.0f, -1.0f);
                return true;
            }
        return false;
    }
}

bool PerformOnlineMenuAction(CGUI& gui, int action, int /*value*/)
{
    // Runs before the switch, so even an unhandled action drops the typed password. Only "Log In"
    // keeps it, because SendMasterLogin still needs it.
    if (action != MENU_ACTION_SEND_MASTER_LOGIN)
        ForgetTypedPassword(gui);   // a password typed and left is not kept
    switch (action)
    {
    case MENU_ACTION_CLEAR_LOGIN_RESULT: OpenMasterLogin(gui); return true;
    case MENU_ACTION_SEND_MASTER_LOGIN: SendMasterLogin(gui); return true;
    case MENU_ACTION_REFRESH_SERVER_LIST: RefreshServerList(); return true;
    case MENU_ACTION_JOIN_SELECTED_SERVER: JoinSelectedServer(gui); return true;
    case MENU_ACTION_GO_TO_SERVER_BROWSER: GoToServerBrowser(gui); return true;
    case MENU_ACTION_LEAVE_ONLINE_MENUS: LeaveOnlineMenus(gui); return true;
    case MENU_ACTION_GO_TO_LAN_LOBBY: GoToLanLobby(gui); return true;
    case MENU_ACTION_RETRY_MASTER_LOGIN: RetryMasterLogin(gui); return true;
    case MENU_ACTION_OPEN_WHOS_ONLINE: OpenWhosOnline(gui); return true;
    case MENU_ACTION_OPEN_SERVER_FINDER: gui.OpenMenuWindow(MENU_WINDOW_SERVER_FINDER, -1.0f, -1.0f); return true;
    case MENU_ACTION_OPEN_NEWS: gui.OpenMenuWindow(MENU_WINDOW_NEWS, -1.0f, -1.0f); return true;
    // True only for the six actions in the table that just open a window; false for any other
    // action.
    default: return OpenOnlineWindow(gui, action);
    }
}
