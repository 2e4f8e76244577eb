// net/Steamworks.h
//
// The game's layer over the Steam services: it starts and stops the platform,
// pumps its callbacks (every third frame), keeps the local player's Steam
// identity and persona name, loads the avatars of the local player and of the
// players of the current match into textures (world/PlayerAvatars.h holds
// them), and owns the statistics object and the server-browser object.
//
// It is a set of functions and global state, not an object: the engine calls
// Initialize during start-up (after the log opens, before "Config.cfg" runs),
// Update every frame in the game state and Shutdown at exit. All platform
// callbacks run inside Update on the main thread; no lock is needed.
//
// The platform is our local store (platform/steam/SteamAPI.h) under
// "data\LocalStore", with the LAN target and query port of "Online.xml"
// (`Store="off"` there switches it off). When it cannot be opened the start
// logs "ERROR! SteamAPI_Init() failed!" and g_SteamAvailable stays false:
// from then on no function here calls the platform; the persona name stays
// empty (the player keeps the settings' name) and the SteamID 0.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/steam/SteamAPI.h"

#include <cstdint>

class CSteamStats;
class CSteamServerBrowser;

const int  kSteamPersonaNameLength = 128;
const char kSteamLocalStoreFolder[] = "data\\LocalStore";
const char kSteamWorkshopTempFile[] = "Data\\SteamWorkshop\\Temp.tmp";
const char kSteamWorkshopRemoteName[] = "Temp.tmp";

// An achievement as the game unlocks it.
struct SteamAchievement
{
    const char* name;
    bool        achieved;
};

class CSteamworks
{
public:
    static void Initialize();
    static void Update();
    static void Shutdown();       // deletes the helpers, shuts the platform down
    static void UpdateAvatar();
    static void OnWarningMessage(int severity, const char* text);
    static void ShowCloudQuota();
    static void InitRemoteStorage();

    // Offline counters (nothing while connected to a game server, nor on the
    // dedicated server).
    static void AddOfflineXP(int32_t amount);
    static void CountOfflineShotFired();
    static void CountOfflineDeath();
    static void CountOfflineKill(int32_t killedType);
    static void CountOfflineGameStarted(int32_t mode);
    static void CountOfflineGameWon(int32_t mode);
    static void CountOfflineGameLost(int32_t mode);
    static void AddStatFloat(float amount);
    static void StoreAllStats();
    static void RequestStats();
    static void RequestStatsIfNeeded();
    static void PrintStats();     // console `view_steam_stats`
    static void ResetAllStats();  // console `clear_steam_stats`
    static void UnlockAchievement(SteamAchievement* achievement);

    // Leaderboards (board indices 0 to 16, net/SteamLeaderboards.h).
    static void FindLeaderboard(int32_t board);
    static void UploadLeaderboardScore(int32_t board, int32_t score);
    static void DownloadLeaderboardEntries(int32_t found, int32_t failure, int32_t requestKind, int32_t startRank);
    static void UpdateLeaderboards();

    // Cloud storage and the ping query.
    static void PublishWorkshopMap();
    static void LogPingServer(const char* address, int32_t port);

    // Callback and call-result handlers.
    static void OnAvatarImageLoaded(AvatarImageLoaded_t* result);
    static void OnSteamServersConnected(SteamServersConnected_t* result);
    static void OnSteamServerConnectFailure(SteamServerConnectFailure_t* result);
    static void OnIPCFailure(IPCFailure_t* result);
    static void OnSteamShutdown(SteamShutdown_t* result);
    static void OnUserStatsReceived(UserStatsReceived_t* result);
    static void OnUserStatsStored(UserStatsStored_t* result);
    static void OnAchievementStored(UserAchievementStored_t* result);
    static void OnNumberOfCurrentPlayers(NumberOfCurrentPlayers_t* result);
    static void OnLeaderboardFound(LeaderboardFindResult_t* result, bool ioFailure);
    static void OnLeaderboardScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure);
    static void OnLeaderboardScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure);
    static void OnRemoteStorageResult(RemoteStorageFileShareResult_t* result, bool ioFailure);
};

// Hands the platform its store, LAN target, query port and master list, from
// "Online.xml" (read before). The game and the dedicated server both call it.
void SetUpSteamLocalStore();

extern bool                 g_SteamAvailable;   // SteamAPI_Init succeeded
extern CSteamStats*         g_pSteamStats;
extern CSteamServerBrowser* g_pSteamServerBrowser;
extern ISteamRemoteStorage* g_pSteamRemoteStorage;
extern uint64_t             g_SteamLocalID;     // 0 until set
extern char                 g_SteamPersonaName[kSteamPersonaNameLength];
extern int32_t              g_SteamFrameCounter;   // 0, 1, 2

// The world upload to the Steam cloud: the remote file name under which a
// world is shared ("Temp.tmp") and the share call's binder.
const int kSteamRemoteFileNameLength = 128;

struct SteamRemoteStorageState
{
    SteamRemoteStorageState();
    char                                                              remoteFileName[kSteamRemoteFileNameLength];
    CCallResult<SteamRemoteStorageState, RemoteStorageFileShareResult_t> shareResult;
    void OnShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure)
    {
        CSteamworks::OnRemoteStorageResult(result, ioFailure);
    }
};

extern SteamRemoteStorageState g_SteamRemoteStorage;
