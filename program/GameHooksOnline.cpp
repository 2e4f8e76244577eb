// The program's answers to what the online windows ask (ui/OnlineServices.h):
// the master link's server list, the local-network search's answers and
// the game client, the world's share of a multiplayer map start and of
// leaving the online menus, and the flags the network layer shares.
#include "ui/OnlineServices.h"

#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "net/MasterClient.h"
#include "render/DecalPool.h"
#include "render/ViewState.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/Robot.h"

namespace
{
    // Every master-link call goes through the master client held inside g_Client.
    CMasterClient& Master() { return g_Client.m_MasterClient; }

    // These forward to the master client; their results and out flags are its own.
    int MasterServerCount() { return Master().GetServerCount(); }
    int32_t ServerRuleInt(int server, const char* rule, bool* isInt) { return Master().GetServerRuleInt(server, rule, isInt); }
    const char* ServerRuleString(int server, const char* rule, bool* isString)
    {
        return Master().GetServerRuleString(server, rule, isString);
    }
    void ClearMasterList() { Master().ClearServerList(); }
    bool IsMasterConnected() { return Master().IsConnected(); }
    void RequestServerList() { Master().RequestServerList(); }

    int LanServerCount() { return g_LanServerCount; }

    // Rejects an index past the live count or past the table's rows: with a count of 12 and 8
    // rows, index 9 returns false and out stays untouched.
    bool GetLanServer(int index, LanServerReply* out)
    {
        if (index < 0 || index >= g_LanServerCount || index >= kLanServerRows)
            return false;
        const LanServerEntry& entry = g_LanServers[index];
        *out = LanServerReply{ entry.name, entry.address, entry.port, entry.ping, entry.playerLimit,
                               entry.players, entry.version, entry.mapName, entry.gameplayMode };
        return true;
    }

    // These forward straight to the game client with no checks of their own.
    void SearchForLANGames() { g_Client.SearchForLANGames(); }
    void Connect(const char* host, int port) { g_Client.Connect(host, port); }
    void Disconnect() { g_Client.Disconnect(); }
    void ClearChatLines() { g_Client.ClearChatLines(); }
    void ResetPlayerSlots() { g_Client.ResetPlayerSlots(); }

    // Before a join the startup value is cleared and the local slot is reset to -1.
    void PrepareJoin()
    {
        g_Client.m_StartupValue = 0;
        g_LocalPlayerSlot = -1;
    }

    void ReleaseMenuRobots() { ReleaseRobotPartModel(&g_RobotPartModels[kMainMenuCityPart]); }

    // Clears the decals first, then every entity, then the main-menu city's robot part.
    void ClearOnlineScene()
    {
        ClearDecalPool();
        RemoveAllEntities();
        ReleaseMenuRobots();
    }

    void SendLogin(const char* name, const char* password) { Master().SendLogin(name, password); }
    int OnlinePlayerCount() { return Master().m_OnlineCount; }
    // An index outside the online count yields an empty string rather than a null pointer, so
    // callers can print the result directly.
    const char* OnlinePlayerName(int index)
    {
        return index >= 0 && index < Master().m_OnlineCount ? Master().m_OnlinePlayers[index].name : "";
    }
    void RequestOnlinePlayers() { Master().RequestOnlinePlayers(); }
    // Chat lines take the same guard, bounded by kChatLineCount.
    const char* ChatLine(int index)
    {
        return index >= 0 && index < kChatLineCount ? g_Client.m_ChatLines[index] : "";
    }
}

// Filled by position in OnlineServices' field order; the two rule readers form a nested group, and
// g_OnlineMenusOpen and g_LocalNetworkPlay go in by address, so the menus and the network layer
// work on the same variables.
constexpr OnlineServices kGameOnlineServices = {
    &MasterServerCount, { &ServerRuleInt, &ServerRuleString }, &ClearMasterList, &IsMasterConnected,
    &RequestServerList, &LanServerCount, &GetLanServer, &SearchForLANGames, &Connect, &Disconnect,
    &ClearChatLines, &ResetPlayerSlots, &PrepareJoin, &ClearOnlineScene,
    &ReleaseMenuRobots, &g_OnlineMenusOpen, &g_LocalNetworkPlay, &MasterLoginState,
    &SendLogin, &OnlinePlayerCount, &OnlinePlayerName, &RequestOnlinePlayers, &ChatLine,
};
// A constinit copy of the table: it holds before any initialiser runs and can be replaced at run
// time.
constinit OnlineServices g_OnlineServices = kGameOnlineServices;
// The menus read the master link's state byte through the table above.
static_assert(kLoginUnreachable == kMasterLoginUnreachable && kLoginFailed == 255 && kLoginAccepted == 1,
              "the menus and the master link name the log-in states alike");
