/*
 * Tracks the local player's sixteen offline counters and mirrors them to the platform's user
 * statistics, with index i shared by names, labels and leaderboard boards. Counting goes through
 * Count, which works only when counting is allowed. Until OnUserStatsReceived marks the stored
 * values valid, increments are also held as pending deltas. On arrival each counter becomes the
 * stored value plus its delta, and everything is stored again. Store, achievement and player-count
 * results arrive through callbacks registered in the constructor.
 */
#include "net/SteamStats.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/Ranks.h"
#include "net/Client.h"
#include "net/Server.h"
#include "net/Steamworks.h"

#include <cstring>

// Index i is the stat name for m_Counters[i]; Count's counter argument indexes this array.
const char* const kSteamOfflineStatNames[kSteamOfflineCounters] = {
    "OfflineXP", "OfflineShotsFired", "OfflineDeaths", "OfflineCivilianKills", "OfflineEnemyKills",
    "OfflinePoliceKills", "OfflineSWATKills", "OfflineVigilanteStarted", "OfflineVigilanteWon",
    "OfflineVigilanteLost", "OfflineHeistStarted", "OfflineHeistWon", "OfflineHeistLost",
    "OfflineGangWarStarted", "OfflineGangWarWon", "OfflineGangWarLost",
};

// Printf formats, each taking the counter value as its one %d.
const char* const kSteamOfflineStatLabels[kSteamOfflineCounters] = {
    "Offline XP: %d", "Offline Shots Fired: %d", "Offline Deaths: %d", "Offline Civilians Killed: %d",
    "Offline Enemies Killed: %d", "Offline Police Killed: %d", "Offline SWAT Killed: %d",
    "Offline Vigilante Games Started: %d", "Offline Vigilante Games Won: %d", "Offline Vigilante Games Lost: %d",
    "Offline Heist Games Started: %d", "Offline Heist Games Won: %d", "Offline Heist Games Lost: %d",
    "Offline Gang War Games Started: %d", "Offline Gang War Games Won: %d", "Offline Gang War Games Lost: %d",
};

CSteamStats::CSteamStats()
    : m_UserStatsReceived(this, &CSteamStats::ReceivedStats), m_UserStatsStored(this, &CSteamStats::StoredStats),
      m_AchievementStored(this, &CSteamStats::StoredAchievement),
      m_NumberOfCurrentPlayers(this, &CSteamStats::NumberOfCurrentPlayers)
{
    m_GameID = 0;
    m_pSteamUser = g_SteamAvailable ? SteamUser() : nullptr;
    m_pSteamUserStats = g_SteamAvailable ? SteamUserStats() : nullptr;
    if (g_SteamAvailable)
        m_GameID = SteamUtils()->GetAppID() & 0xFFFFFF;
    m_bStatsRequested = false;
    m_bStatsValid = false;
    m_bStoreNeeded = false;
    m_FloatStat = 0.0f;
    m_OnlineXP = 0;
    memset(m_Counters, 0, sizeof(m_Counters));
    memset(m_PendingDeltas, 0, sizeof(m_PendingDeltas));
    m_CurrentPlayers = 0;
    m_LastRequestTime = 0.0;
    m_LastStoreTime = 0.0;
}

void CSteamStats::ReceivedStats(UserStatsReceived_t* r) { CSteamworks::OnUserStatsReceived(r); }
void CSteamStats::StoredStats(UserStatsStored_t* r) { CSteamworks::OnUserStatsStored(r); }
void CSteamStats::StoredAchievement(UserAchievementStored_t* r) { CSteamworks::OnAchievementStored(r); }
void CSteamStats::NumberOfCurrentPlayers(NumberOfCurrentPlayers_t* r) { CSteamworks::OnNumberOfCurrentPlayers(r); }

namespace
{
    // The statistics object when counting is allowed now.
    CSteamStats* CountingStats()
    {
        CSteamStats* stats = g_pSteamStats;
        // Refused without the user stats interface, while connected to a server, and on a
        // dedicated server.
        if (stats == nullptr || stats->m_pSteamUserStats == nullptr || g_Client.IsConnected() || g_bDedicatedServer)
            return nullptr;
        return stats;
    }

    // Adds to one counter. Before the stored statistics arrived the amount is
    // also kept as a delta, to be added to them, and nothing is set or stored.
    void Count(int counter, int32_t amount)
    {
        CSteamStats* stats = CountingStats();
        if (stats == nullptr)
            return;
        // Starting from construction, AddOfflineXP(3) twice before validity leaves counter and
        // delta at 6. If the platform then returns 100, the counter becomes 106 and all stats are
        // stored.
        stats->m_Counters[counter] += amount;
        if (!stats->m_bStatsValid)
        {
            stats->m_PendingDeltas[counter] += amount;
            return;
        }
        // Once valid, every single increment sets its stat and stores all statistics.
        stats->m_pSteamUserStats->SetStat(kSteamOfflineStatNames[counter], stats->m_Counters[counter]);
        CSteamworks::StoreAllStats();
    }

    void CountForMode(int32_t mode, int vigilante, int heist, int gangWar)
    {
        CSteamStats* stats = CountingStats();
        if (stats == nullptr)
            return;
        // Modes 0, 1 and 2 pick the vigilante, heist and gang-war counter. Any other mode, or a -1
        // counter, counts nothing but still stores, so CountOfflineGameWon(2) only stores.
        const int counter = mode == 0 ? vigilante : mode == 1 ? heist : mode == 2 ? gangWar : -1;
        if (counter >= 0)
            Count(counter, 1);
        else
            CSteamworks::StoreAllStats();
    }
}

void CSteamworks::AddOfflineXP(int32_t amount) { Count(STEAM_OFFLINE_XP, amount); }
void CSteamworks::CountOfflineShotFired() { Count(STEAM_OFFLINE_SHOTS_FIRED, 1); }
void CSteamworks::CountOfflineDeath() { Count(STEAM_OFFLINE_DEATHS, 1); }

void CSteamworks::CountOfflineKill(int32_t type)
{
    // The four ranges are disjoint; a type outside all of them, such as 169, counts nothing.
    if (type >= 165 && type <= 168)
        Count(STEAM_OFFLINE_CIVILIAN_KILLS, 1);
    else if (type >= 139 && type <= 159)
        Count(STEAM_OFFLINE_ENEMY_KILLS, 1);
    else if (type == 160 || type == 161)
        Count(STEAM_OFFLINE_POLICE_KILLS, 1);
    else if (type >= 162 && type <= 164)
        Count(STEAM_OFFLINE_SWAT_KILLS, 1);
}

void CSteamworks::CountOfflineGameStarted(int32_t mode)
{
    CountForMode(mode, STEAM_OFFLINE_VIGILANTE_STARTED, STEAM_OFFLINE_HEIST_STARTED, STEAM_OFFLINE_GANG_WAR_STARTED);
}

void CSteamworks::CountOfflineGameWon(int32_t mode)
{
    CountForMode(mode, STEAM_OFFLINE_VIGILANTE_WON, STEAM_OFFLINE_HEIST_WON, -1);
}

void CSteamworks::CountOfflineGameLost(int32_t mode)
{
    CountForMode(mode, STEAM_OFFLINE_VIGILANTE_LOST, STEAM_OFFLINE_HEIST_LOST, -1);
}

void CSteamworks::AddStatFloat(float amount)
{
    // Only accumulates locally; nothing here sends m_FloatStat to the platform.
    if (g_pSteamStats)
        g_pSteamStats->m_FloatStat += amount;
}

void CSteamworks::StoreAllStats()
{
    CSteamStats* stats = g_pSteamStats;
    // Nothing is set or stored before the stored values arrive, so local counts never replace
    // values not yet received.
    if (stats == nullptr || stats->m_pSteamUserStats == nullptr || !stats->m_bStatsValid)
        return;
    // Stamped even when StoreStats fails; a failure sets m_bStoreNeeded and success clears it.
    stats->m_LastStoreTime = GetTimerTime();
    for (int i = 0; i < kSteamOfflineCounters; ++i)
        stats->m_pSteamUserStats->SetStat(kSteamOfflineStatNames[i], stats->m_Counters[i]);
    if (!stats->m_pSteamUserStats->StoreStats())
    {
        g_Console.Printf("ERROR! Steam stats failed to set!");
        stats->m_bStoreNeeded = true;
    }
    else
        stats->m_bStoreNeeded = false;
}

void CSteamworks::RequestStats()
{
    CSteamStats* stats = g_pSteamStats;
    if (stats == nullptr || stats->m_pSteamUserStats == nullptr)
    {
        g_Console.Printf("SteamWorks - Stats request: %s", "NO");
        return;
    }
    // m_bStatsRequested holds whether the platform accepted the request. The player count is asked
    // for too, answering in OnNumberOfCurrentPlayers.
    stats->m_bStatsRequested = stats->m_pSteamUserStats->RequestCurrentStats();
    stats->m_pSteamUserStats->GetNumberOfCurrentPlayers();
    g_Console.Printf("SteamWorks - Stats request: %s", stats->m_bStatsRequested ? "YES" : "NO");
}

void CSteamworks::RequestStatsIfNeeded()
{
    CSteamStats* stats = g_pSteamStats;
    // Asks once. Missing interfaces also set m_bStatsRequested, so that error is logged once,
    // while a refused request leaves it false and the next call retries.
    if (stats == nullptr || stats->m_bStatsRequested)
        return;
    if (stats->m_pSteamUser == nullptr || stats->m_pSteamUserStats == nullptr)
    {
        stats->m_bStatsRequested = true;
        g_Console.Printf("ERROR! Steam not loaded, unable to request stats!");
        return;
    }
    stats->m_bStatsRequested = stats->m_pSteamUserStats->RequestCurrentStats();
    stats->m_LastRequestTime = GetTimerTime();
    g_Console.Printf("SteamWorks - Stats request: %s", stats->m_bStatsRequested ? "YES" : "NO");
}

void CSteamworks::PrintStats()
{
    // The request is asynchronous, so the counters printed are those held before its answer.
    RequestStats();
    g_Console.Printf("Steam User Statistics");
    g_Console.Printf("-------------------------------------");
    for (int i = 0; i < kSteamOfflineCounters; ++i)
        g_Console.Printf(kSteamOfflineStatLabels[i], g_pSteamStats ? g_pSteamStats->m_Counters[i] : 0);
}

void CSteamworks::ResetAllStats()
{
    g_Console.Printf("Attempting reset of all users' Steam statistics!");
    if (g_pSteamStats && g_pSteamStats->m_pSteamUserStats)
        g_pSteamStats->m_pSteamUserStats->ResetAllStats(true);
    RequestStats();
}

void CSteamworks::UnlockAchievement(SteamAchievement* achievement)
{
    CSteamStats* stats = g_pSteamStats;
    if (stats == nullptr || stats->m_pSteamUserStats == nullptr || achievement == nullptr)
        return;
    // Set but not stored here; m_bStoreNeeded records that a store is still owed.
    achievement->achieved = true;
    stats->m_pSteamUserStats->SetAchievement(achievement->name);
    stats->m_bStoreNeeded = true;
}

void CSteamworks::OnUserStatsReceived(UserStatsReceived_t* r)
{
    CSteamStats* stats = g_pSteamStats;
    // Results for another game ID are ignored; a failed result leaves m_bStatsValid and the
    // pending deltas unchanged.
    if (stats == nullptr || stats->m_pSteamUserStats == nullptr || r->m_nGameID != stats->m_GameID)
        return;
    if (r->m_eResult != k_EResultOK)
    {
        g_Console.Printf("ERROR! RequestStats - failed, %d", static_cast<int>(r->m_eResult));
        return;
    }
    g_Console.Printf("SteamWorks - Received stats and achievements from Steam!");
    stats->m_bStatsValid = true;
    bool counted = false;
    for (int i = 0; i < kSteamOfflineCounters; ++i)
    {
        int32_t stored = 0;
        stats->m_pSteamUserStats->GetStat(kSteamOfflineStatNames[i], &stored);
        // Each delta is added once and then cleared, and all stats are stored again only if some
        // delta was nonzero. If GetStat fails, stored stays 0.
        stats->m_Counters[i] = stored + stats->m_PendingDeltas[i];
        counted = counted || stats->m_PendingDeltas[i] != 0;
        stats->m_PendingDeltas[i] = 0;
    }
    stats->m_pSteamUserStats->GetStat("OnlineXP", &stats->m_OnlineXP);
    if (counted)
        StoreAllStats();
}

void CSteamworks::OnUserStatsStored(UserStatsStored_t* r)
{
    CSteamStats* stats = g_pSteamStats;
    if (stats == nullptr || r->m_nGameID != stats->m_GameID || r->m_eResult == k_EResultOK)
        return;
    // A validation failure replays a successful received result for this game. That reloads every
    // counter from the platform's stored values with no deltas, discarding the local values.
    if (r->m_eResult == k_EResultInvalidParam)
    {
        g_Console.Printf("ERORR! SteamWorks - StoreStats - some failed to validate.");
        UserStatsReceived_t again = { stats->m_GameID, k_EResultOK, CSteamID(g_SteamLocalID) };
        OnUserStatsReceived(&again);
        return;
    }
    g_Console.Printf("ERROR! SteamWorks StoreStats - failed, %d", static_cast<int>(r->m_eResult));
}

void CSteamworks::OnAchievementStored(UserAchievementStored_t* r)
{
    CSteamStats* stats = g_pSteamStats;
    if (stats == nullptr || stats->m_pSteamUserStats == nullptr || r->m_nGameID != stats->m_GameID)
        return;
    // A nonzero maximum marks a progress report, which is only logged; otherwise the unlocked
    // achievement's name and description are shown in a popup.
    if (r->m_nMaxProgress != 0)
    {
        g_Console.Printf("Achievement '%s' progress callback, (%d,%d)", r->m_rgchAchievementName,
                         static_cast<int>(r->m_nCurProgress), static_cast<int>(r->m_nMaxProgress));
        return;
    }
    char name[256], description[256], text[512];
    snprintf(name, sizeof(name), "%s",
             stats->m_pSteamUserStats->GetAchievementDisplayAttribute(r->m_rgchAchievementName, "name"));
    snprintf(description, sizeof(description), "%s",
             stats->m_pSteamUserStats->GetAchievementDisplayAttribute(r->m_rgchAchievementName, "desc"));
    g_Console.Printf("Achievement '%s - %s' unlocked!", name, description);
    snprintf(text, sizeof(text), "%s - %s", name, description);
    ShowAchievementPopup("Achievement Unlocked!", 0, text);
}

void CSteamworks::OnNumberOfCurrentPlayers(NumberOfCurrentPlayers_t* r)
{
    if (g_pSteamStats == nullptr)
        return;
    // On failure the count is reset to 0 rather than kept.
    if (r->m_bSuccess)
    {
        g_pSteamStats->m_CurrentPlayers = r->m_cPlayers;
        g_Console.Printf("Steamworks - %d players currently in-game.", static_cast<int>(r->m_cPlayers));
        return;
    }
    g_pSteamStats->m_CurrentPlayers = 0;
    g_Console.Printf("Steamworks - ERROR! Failed to retrieve number of players currently online.");
}
