// The game server's side of the platform: its log-on, and each player's
// online statistics ("OnlineXP", "OnlineKills", "OnlineDeaths"), read when
// the platform delivers them and written back every 5 s of a match. A
// player's statistics are asked for only under a SteamID the platform's
// store vouches for (a claimed SteamID it does not know is treated as 0),
// so a client cannot read or write another account's statistics.
#include "net/Server.h"

#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "net/GameMessages.h"
#include "net/Steamworks.h"

#include <cstdio>

namespace
{
    // Interval in engine milliseconds between two rounds of writing and storing online statistics.
    // The elapsed time must exceed it, so after a round at 10000 the next runs only after 15000.
    const double kSteamStatsWriteMs = 5000.0;
}

// Holds the six game-server callback registrations bound to one CServer. Its existence marks the
// platform as started, and deleting it unregisters them.
struct ServerSteamCallbacks
{
    explicit ServerSteamCallbacks(CServer* server)
        : loggedOn(server, &CServer::OnSteamLoggedOn), logonFailure(server, &CServer::OnSteamLogonFailure),
          loggedOff(server, &CServer::OnSteamLoggedOff), statsReceived(server, &CServer::OnGameServerStatsReceived),
          statsStored(server, &CServer::OnGameServerStatsStored),
          statsUnloaded(server, &CServer::OnGameServerStatsUnloaded)
    {
    }

    CCallback<CServer, SteamServersConnected_t, true>     loggedOn;
    CCallback<CServer, SteamServerConnectFailure_t, true> logonFailure;
    CCallback<CServer, SteamServersDisconnected_t, true>  loggedOff;
    CCallback<CServer, GSStatsReceived_t, true>           statsReceived;
    CCallback<CServer, GSStatsStored_t, true>             statsStored;
    CCallback<CServer, GSStatsUnloaded_t, true>           statsUnloaded;
};

// Does nothing if already started. Callbacks are created only after SteamGameServer_Init succeeds,
// so a failed init leaves m_pSteamCallbacks null and a later call can try again. The anonymous
// log-on answers later through OnSteamLoggedOn or OnSteamLogonFailure.
void CServer::StartSteam()
{
    if (m_pSteamCallbacks != nullptr)
        return;
    SetUpSteamLocalStore();
    if (!SteamGameServer_Init())
    {
        WriteGameServerLog("Game Server failed to connect to Steam.");
        return;
    }
    m_pSteamCallbacks = new ServerSteamCallbacks(this);
    m_GameServerSteamID = SteamGameServer()->GetSteamID().ConvertToUint64();
    SteamGameServer()->LogOnAnonymous();
}

void CServer::ShutdownSteam()
{
    if (m_pSteamCallbacks == nullptr)
        return;
    // Log off first, then pump pending callbacks once while the handlers still exist, and only
    // then delete them and shut the platform down.
    SteamGameServer()->LogOff();
    SteamGameServer_RunCallbacks();
    delete m_pSteamCallbacks;
    m_pSteamCallbacks = nullptr;
    m_SteamConnected = 0;
    SteamGameServer_Shutdown();
}

void CServer::UpdateSteam(double now)
{
    if (m_pSteamCallbacks == nullptr)
        return;
    // Callbacks are dispatched here, before the statistics round, so statistics delivered in this
    // pump can be written in the same call.
    SteamGameServer_RunCallbacks();
    UpdateSteamStats(now);
}

void CServer::OnSteamLoggedOn(SteamServersConnected_t*)
{
    WriteGameServerLog("Game Server connected to Steam successfully.");
    m_SteamConnected = 1;
}

void CServer::OnSteamLogonFailure(SteamServerConnectFailure_t*)
{
    m_SteamConnected = 0;
    WriteGameServerLog("Game Server failed to connect to Steam.");
}

void CServer::OnSteamLoggedOff(SteamServersDisconnected_t*)
{
    m_SteamConnected = 0;
    WriteGameServerLog("Game Server got logged out of Steam.");
}

// Marks each in-use slot whose vouched SteamID equals the delivered user as loaded and copies its
// three values. Until then Write and Store skip the slot, so values never received are not written
// back. A failed request marks nothing.
void CServer::OnGameServerStatsReceived(GSStatsReceived_t* r)
{
    if (r->m_eResult != k_EResultOK)
    {
        WriteGameServerLog("ERROR! Steam statistics request FAILED!");
        return;
    }
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerInUse[slot] && m_PlayerStatsSteamID[slot] != 0 &&
            m_PlayerStatsSteamID[slot] == r->m_steamIDUser.ConvertToUint64())
        {
            m_PlayerSteamStats[slot].loaded = 1;
            ReadPlayerOnlineStats(slot);
        }
}

void CServer::OnGameServerStatsStored(GSStatsStored_t* r)
{
    if (r->m_eResult != k_EResultOK)
        WriteGameServerLog("ERROR! Steam statistics request FAILED!");
}

// When the platform drops a user's statistics, each in-use slot with that SteamID asks for them
// again.
void CServer::OnGameServerStatsUnloaded(GSStatsUnloaded_t* r)
{
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerInUse[slot] && m_PlayerStatsSteamID[slot] != 0 &&
            m_PlayerStatsSteamID[slot] == r->m_steamIDUser.ConvertToUint64())
            RequestPlayerOnlineStats(slot);
}

void CServer::RequestPlayerOnlineStats(int slot)
{
    // Slots whose vouched SteamID is 0 are never requested.
    if (SteamGameServerStats() == nullptr || slot < 0 || slot >= kMaxPlayerSlots || m_PlayerStatsSteamID[slot] == 0)
        return;
    SteamGameServerStats()->RequestUserStats(CSteamID(m_PlayerStatsSteamID[slot]));
}

void CServer::ReadPlayerOnlineStats(int slot)
{
    ISteamGameServerStats* stats = SteamGameServerStats();
    if (stats == nullptr || slot < 0 || slot >= kMaxPlayerSlots || m_PlayerStatsSteamID[slot] == 0)
        return;
    const CSteamID user(m_PlayerStatsSteamID[slot]);
    PlayerSteamStats& record = m_PlayerSteamStats[slot];
    stats->GetUserStat(user, "OnlineXP", &record.onlineXP);
    stats->GetUserStat(user, "OnlineKills", &record.onlineKills);
    stats->GetUserStat(user, "OnlineDeaths", &record.onlineDeaths);
}

void CServer::WritePlayerOnlineStats(int slot)
{
    ISteamGameServerStats* stats = SteamGameServerStats();
    // Requires loaded, which only OnGameServerStatsReceived sets.
    if (stats == nullptr || slot < 0 || slot >= kMaxPlayerSlots || m_PlayerStatsSteamID[slot] == 0 ||
        !m_PlayerSteamStats[slot].loaded)
        return;
    const CSteamID user(m_PlayerStatsSteamID[slot]);
    const PlayerSteamStats& record = m_PlayerSteamStats[slot];
    stats->SetUserStat(user, "OnlineXP", record.onlineXP);
    stats->SetUserStat(user, "OnlineKills", record.onlineKills);
    stats->SetUserStat(user, "OnlineDeaths", record.onlineDeaths);
}

void CServer::StorePlayerOnlineStats(int slot)
{
    ISteamGameServerStats* stats = SteamGameServerStats();
    if (stats == nullptr || slot < 0 || slot >= kMaxPlayerSlots || m_PlayerStatsSteamID[slot] == 0 ||
        !m_PlayerSteamStats[slot].loaded)
        return;
    // Sends the values last set by WritePlayerOnlineStats; the outcome arrives in
    // OnGameServerStatsStored.
    stats->StoreUserStats(CSteamID(m_PlayerStatsSteamID[slot]));
}

void CServer::UpdateSteamStats(double now)
{
    // Rounds run only while m_ServerState is 3 and more than kSteamStatsWriteMs has passed. The
    // time is stamped before the loop, so the interval counts from a round's start.
    if (m_ServerState != 3 || now - m_LastSteamStatsWrite <= kSteamStatsWriteMs)
        return;
    m_LastSteamStatsWrite = now;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_PlayerInUse[slot])
        {
            // Set must come before store, since the store sends the values last set for that user.
            WritePlayerOnlineStats(slot);
            StorePlayerOnlineStats(slot);
        }
}

uint64_t CServer::GetGameServerSteamID()
{
    // Asks the platform on each call and gives 0 when no game server interface exists.
    return SteamGameServer() ? SteamGameServer()->GetSteamID().ConvertToUint64() : 0;
}

// Maps a client's claimed SteamID to the one statistics are kept under. 0 stays 0, an ID the
// server's store vouches for is returned unchanged, and any other is logged and becomes 0, which
// the stats methods treat as no account.
uint64_t CServer::VouchedSteamID(uint64_t claimed)
{
    if (claimed == 0 || SteamGameServer() == nullptr)
        return 0;
    if (SteamGameServer()->VouchesForAccount(CSteamID(claimed)))
        return claimed;
    WriteGameServerLog("SteamID '%llu' is not known to the server's store; no statistics are kept for it.",
                       static_cast<unsigned long long>(claimed));
    return 0;
}

// Matches m_PlayerSteamID, not the vouched ID, and acts only on the first in-use match. It
// broadcasts the kick notice, sends the kick message to that slot's address and returns true; with
// no match it logs and returns false.
bool CServer::KickPlayerBySteamID(uint64_t steamID)
{
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        if (!m_PlayerInUse[slot] || m_PlayerSteamID[slot] != steamID)
            continue;
        char text[kMessageTextLength];
        snprintf(text, sizeof(text), "Kicking player %s from server!", m_PlayerNames[slot]);
        BroadcastNotification(text, 50, 1.0f, 1.0f, 1.0f, 1.0f);
        SendKicked("Kicked from Server! - Kicked by server admin!", m_PlayerAddresses[slot], 12);
        return true;
    }
    WriteGameServerLog("Kick: No players found with SteamID %llu!", static_cast<unsigned long long>(steamID));
    return false;
}
