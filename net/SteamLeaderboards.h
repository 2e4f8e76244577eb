// net/SteamLeaderboards.h
//
// The Steam leaderboards that mirror the player's offline counters: seventeen
// boards (sixteen offline counters and "OnlineXP"), found one at a time and
// uploaded at most once a minute each, one upload in flight at a time, and the
// last downloaded page of up to ten entries.
//
// One static object, constructed before the program's entry runs
// (InitSteamLeaderboards) and released at exit (ShutdownSteamLeaderboards),
// which cancels any pending platform call. Main thread only.
#pragma once

#include "platform/steam/SteamCallback.h"

#include <cstdint>

const int kSteamLeaderboards          = 17;   // 16 offline counters and "OnlineXP"
const int kSteamOfflineLeaderboards   = 16;
const int kSteamDownloadedEntries     = 10;
const int kSteamLeaderboardNameLength = 36;

extern const char* const kSteamLeaderboardNames[kSteamLeaderboards];

struct SteamLeaderboardEntry
{
    int32_t globalRank;
    char    personaName[kSteamLeaderboardNameLength];
    int32_t score;
};

struct SteamLeaderboardState
{
    SteamLeaderboardState();
    ~SteamLeaderboardState();
    SteamLeaderboardState(const SteamLeaderboardState&) = delete;
    SteamLeaderboardState& operator=(const SteamLeaderboardState&) = delete;

    CCallResult<SteamLeaderboardState, LeaderboardFindResult_t>       findResult;
    CCallResult<SteamLeaderboardState, LeaderboardScoreUploaded_t>    uploadResult;
    CCallResult<SteamLeaderboardState, LeaderboardScoresDownloaded_t> downloadResult;

    uint64_t              handles[kSteamLeaderboards];   // 0 = not found
    bool                  findPending;
    bool                  downloadPending;
    bool                  uploadPending;
    int32_t               downloadRequestKind;
    int32_t               entryCount;
    SteamLeaderboardEntry entries[kSteamDownloadedEntries];
    double                lastFindTime;                              // engine milliseconds
    double                lastUploadTimes[kSteamOfflineLeaderboards];

    void OnFound(LeaderboardFindResult_t* result, bool ioFailure);
    void OnUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure);
    void OnDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure);
};

extern SteamLeaderboardState g_SteamLeaderboards;

void InitSteamLeaderboards();       // clears the leaderboard state
void ShutdownSteamLeaderboards();   // cancels pending calls at exit
