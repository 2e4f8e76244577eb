// The online windows' declarations: the lobby header (titled after the
// local-network flag, its online-only buttons disabled for a LAN game),
// "Who's Online", "Server Finder" (its LAN box ticked for a LAN game; a
// local-network search starts when it opens), "News", "Connection Status"
// "Login Failed!" and "Master Server Login" (its password entry masked). The
// server finder has a "Global Lobby" button after its six controls: the
// lobby needs the master log-in, and the finder is where the main menu's
// multiplayer entry leads. The window builder asks this table after its own.
#include "ui/MenuWindowDecl.h"

#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindows.h"
#include "ui/OnlinePanels.h"
#include "ui/OnlineServices.h"

namespace
{
    const int kButton = 0;
    const int kCheckBox = 1;
    const int kTextEntry = 2;
    const int kDisabled = 2;
    const float kMaskedInput = 1.0f;

    bool IsLocalNetworkPlay()
    {
        return g_OnlineServices.m_pLocalNetworkPlay && *g_OnlineServices.m_pLocalNetworkPlay == 1;
    }

    float LanBoxState() { return IsLocalNetworkPlay() ? 1.0f : 0.0f; }

    const char* LobbyTitle()
    {
        return IsLocalNetworkPlay() ? "Brimwold Sector Local Network (LAN) Game Lobby"
                                    : "Brimwold Sector Online Global Lobby";
    }

    // "Who's Online", "My Account", "News", "Stats & Ranks" and "Options"
    // need the master server.
    void LobbyExtraStep(CGUI& gui, int slot)
    {
        static const int kOnlineOnly[] = { 1, 2, 3, 6, 8 };
        if (IsLocalNetworkPlay())
            for (int control : kOnlineOnly)
                gui.windows[slot].controls[control].state = kDisabled;
        gui.menuScreen = 1;
    }

    void ServerFinderExtraStep(CGUI&, int)
    {
        if (g_OnlineServices.m_pfnSearchForLANGames)
            g_OnlineServices.m_pfnSearchForLANGames();
    }

    void LoginExtraStep(CGUI& gui, int slot)
    {
        gui.windows[slot].controls[kLoginPasswordControl].value = kMaskedInput;
        gui.menuScreen = 1;
    }

    const WindowDecl kOnlineWindows[] = {
        { MENU_WINDOW_LOBBY_HEADER, "Brimwold Sector Online Global Lobby", 420, 90, 2, 10,
          { { kButton, "Server Finder", 10, 25, 85, 0, MENU_ACTION_OPEN_SERVER_FINDER },
            { kButton, "Who's Online", 100, 25, 85, 0, MENU_ACTION_OPEN_WHOS_ONLINE },
            { kButton, "My Account", 190, 25, 75, 0, MENU_ACTION_OPEN_MY_ACCOUNT },
            { kButton, "News", 270, 25, 75, 0, MENU_ACTION_OPEN_NEWS },
            { kButton, "Exit", 350, 25, 60, 0, MENU_ACTION_LEAVE_ONLINE_MENUS },
            { kButton, "Map Browser", 40, 54, 85, kDisabled, MENU_ACTION_OPEN_CITY_BROWSER },
            { kButton, "Stats & Ranks", 130, 54, 85, 0, MENU_ACTION_OPEN_STATISTICS_AND_RANKS },
            { kButton, "Clans", 220, 54, 75, kDisabled, MENU_ACTION_OPEN_GANGS },
            { kButton, "Options", 300, 54, 75, 0, MENU_ACTION_OPEN_OPTIONS },
            { PANEL_GLOBAL_LOBBY, "GlobalLobbyDummy", 0, 0, 0, 0, 0 } },
          &LobbyTitle, &LobbyExtraStep },
        { MENU_WINDOW_WHOS_ONLINE, "Who's Online", 140, 310, 1, 2,
          { { kButton, "Refresh", 10, 273, 120, 0, MENU_ACTION_REFRESH_WHOS_ONLINE },
            { PANEL_WHOS_ONLINE, "Dummy who is online", 0, 0, 0, 0, 0 } } },
        { MENU_WINDOW_SERVER_FINDER, "Server Finder", 576, 454, 2, 7,
          { { kCheckBox, "Search Only For LAN Games", 200, 52, 100, 0, 0, LanBoxState },
            { PANEL_SERVER_FINDER, "Dummy server finder", 8, 70, 0, 0, 0 },
            { kButton, "Join Selected Server", 10, 25, 188, kDisabled, MENU_ACTION_JOIN_SELECTED_SERVER },
            { kButton, "Update Server List", 193, 25, 188, 0, MENU_ACTION_REFRESH_SERVER_LIST },
            { kButton, "View Leaderboards", 381, 25, 188, kDisabled, MENU_ACTION_VIEW_LEADERBOARDS },
            { kCheckBox, "Only Show Ranked Servers", 20, 52, 100, 0, 0 },
            { kButton, "Global Lobby", 420, 48, 140, 0, MENU_ACTION_CLEAR_LOGIN_RESULT } },
          nullptr, &ServerFinderExtraStep },
        { MENU_WINDOW_NEWS, "News", 350, 250, 1, 1, { { PANEL_NEWS, "News Dummy", 0, 0, 0, 0, 0 } } },
        { MENU_WINDOW_CONNECTION_STATUS, "Connection Status", 190, 90, 2, 2,
          { { PANEL_CONNECTION_STATUS, "Dummy connection status", 0, 0, 0, 0, 0 },
            { kButton, "Cancel", 25, 48, 135, 0, MENU_ACTION_LEAVE_ONLINE_MENUS } } },
        { MENU_WINDOW_LOGIN_FAILED, "Login Failed!", 190, 220, 2, 2,
          { { PANEL_LOGIN_FAILED, "Dummy login failed status", 0, 0, 0, 0, 0 },
            { kButton, "Try Again", 25, 175, 135, 0, MENU_ACTION_RETRY_MASTER_LOGIN } } },
        { MENU_WINDOW_MASTER_LOGIN, "Master Server Login", 240, 170, 2, 5,
          { { PANEL_MASTER_LOGIN, "Dummy master login", 0, 0, 0, 0, 0 },
            { kTextEntry, "", 20, 45, 200, 0, 0 },
            { kTextEntry, "", 20, 90, 200, 0, 0 },
            { kButton, "Log In", 20, 125, 95, 0, MENU_ACTION_SEND_MASTER_LOGIN },
            { kButton, "Cancel", 125, 125, 95, 0, MENU_ACTION_LEAVE_ONLINE_MENUS } },
          nullptr, &LoginExtraStep },
    };
}

const WindowDecl* FindOnlineWindowDeclaration(int windowId)
{
    for (const WindowDecl& window : kOnlineWindows)
        if (window.id == windowId)
            return &window;
    return nullptr;
}
