// ui/OnlineServices.h
//
// What the online windows ask of the network layer and the world: the
// master server's list of game servers and its link (the log-in, who is
// online and the lobby's chat among it), the local-network
// search, the game client (connecting, its chat lines and player slots),
// the world steps of a map start and of leaving the online menus, and the
// three flags the network layer shares with them. The GUI sits above
// neither, so it reaches them through this table; the program fills it at
// start-up (program/GameHooksOnline.cpp) and a test assigns a table of its
// own, putting the game's back when it ends.
//
// Threads: main thread only.
#pragma once

#include "ui/ServerListRow.h"

#include <cstdint>

// The master login state's values (the byte m_pLoginState points at).
const uint8_t kLoginPending  = 0;
const uint8_t kLoginAccepted = 1;
const uint8_t kLoginFailed   = 255;
const uint8_t kLoginUnreachable = 254;   // the master was not reached or did not answer in time

struct OnlineServices
{
    // The master server's list and link.
    int (*m_pfnMasterServerCount)();
    ServerRuleSource m_Rules;
    void (*m_pfnClearMasterList)();
    bool (*m_pfnIsMasterConnected)();
    void (*m_pfnRequestServerList)();
    // The local-network search: the servers that answered, in answer order.
    int (*m_pfnLanServerCount)();
    bool (*m_pfnGetLanServer)(int index, LanServerReply* out);
    void (*m_pfnSearchForLANGames)();
    // The game client. PrepareJoin clears the join request's first field
    // and sets the local player index to -1 until the server assigns one.
    void (*m_pfnConnect)(const char* host, int port);
    void (*m_pfnDisconnect)();
    void (*m_pfnClearChatLines)();
    void (*m_pfnResetPlayerSlots)();
    void (*m_pfnPrepareJoin)();
    // The world: the online menus' leave (decals, entities, the menu
    // scene's model) and the menu scene's model alone (the main-menu city's
    // robot part model).
    void (*m_pfnClearOnlineScene)();
    void (*m_pfnReleaseMenuRobots)();
    // The shared flags: the online menus are open, local-network play is
    // chosen, the master login state (kLogin*).
    uint8_t* m_pOnlineMenusOpen;
    uint8_t* m_pLocalNetworkPlay;
    uint8_t* m_pLoginState;
    // The master log-in and the lobby: starts the log-in (the password is
    // not kept past the call's own copy, see net/MasterClient.h), who is
    // online (names terminated) and asking for it again, and the chat
    // lines as received, 0 the newest ("" past the last).
    void (*m_pfnSendLogin)(const char* accountName, const char* password);
    int (*m_pfnOnlinePlayerCount)();
    const char* (*m_pfnOnlinePlayerName)(int index);
    void (*m_pfnRequestOnlinePlayers)();
    const char* (*m_pfnChatLine)(int index);
};

extern OnlineServices g_OnlineServices;
extern const OnlineServices kGameOnlineServices;
