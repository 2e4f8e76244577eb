// net/SteamStats.h
//
// The statistics object: the local player's sixteen offline counters as the
// platform's user statistics, the callbacks that deliver and confirm them,
// and the online XP read beside them. Created by CSteamworks::Initialize and
// deleted by CSteamworks::Shutdown (net/Steamworks.h has the functions that
// count, store and request).
//
// Counts made before the platform's statistics arrived are kept as deltas
// beside the counters and added to the stored values when they arrive;
// nothing is stored before that, so a start cannot overwrite the player's
// stored values with fresh counters.
//
// Threads: main thread only.
#pragma once

#include "platform/steam/SteamAPI.h"

#include <cstdint>

const int kSteamOfflineCounters = 16;

enum SteamOfflineCounter
{
    STEAM_OFFLINE_XP = 0, STEAM_OFFLINE_SHOTS_FIRED, STEAM_OFFLINE_DEATHS, STEAM_OFFLINE_CIVILIAN_KILLS,
    STEAM_OFFLINE_ENEMY_KILLS, STEAM_OFFLINE_POLICE_KILLS, STEAM_OFFLINE_SWAT_KILLS,
    STEAM_OFFLINE_VIGILANTE_STARTED, STEAM_OFFLINE_VIGILANTE_WON, STEAM_OFFLINE_VIGILANTE_LOST,
    STEAM_OFFLINE_HEIST_STARTED, STEAM_OFFLINE_HEIST_WON, STEAM_OFFLINE_HEIST_LOST,
    STEAM_OFFLINE_GANG_WAR_STARTED, STEAM_OFFLINE_GANG_WAR_WON, STEAM_OFFLINE_GANG_WAR_LOST,
};

extern const char* const kSteamOfflineStatNames[kSteamOfflineCounters];
extern const char* const kSteamOfflineStatLabels[kSteamOfflineCounters];

class CSteamStats
{
public:
    CSteamStats();
    CSteamStats(const CSteamStats&) = delete;
    CSteamStats& operator=(const CSteamStats&) = delete;

    CCallback<CSteamStats, UserStatsReceived_t>      m_UserStatsReceived;
    CCallback<CSteamStats, UserStatsStored_t>        m_UserStatsStored;
    CCallback<CSteamStats, UserAchievementStored_t>  m_AchievementStored;
    CCallback<CSteamStats, NumberOfCurrentPlayers_t> m_NumberOfCurrentPlayers;

    uint64_t         m_GameID;
    ISteamUser*      m_pSteamUser;        // null without the platform
    ISteamUserStats* m_pSteamUserStats;   // null without the platform: nothing is counted
    bool             m_bStatsRequested;
    bool             m_bStatsValid;
    bool             m_bStoreNeeded;
    float            m_FloatStat;
    int32_t          m_OnlineXP;
    int32_t          m_Counters[kSteamOfflineCounters];
    int32_t          m_PendingDeltas[kSteamOfflineCounters];   // counted before the statistics arrived
    int32_t          m_CurrentPlayers;
    double           m_LastRequestTime;   // engine milliseconds
    double           m_LastStoreTime;

private:
    void ReceivedStats(UserStatsReceived_t* r);
    void StoredStats(UserStatsStored_t* r);
    void StoredAchievement(UserAchievementStored_t* r);
    void NumberOfCurrentPlayers(NumberOfCurrentPlayers_t* r);
};
