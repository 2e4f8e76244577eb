// net/Steamworks.h
//
// The game's layer over the Steam services: it starts and stops the platform,
// pumps its callbacks (every third frame), keeps the local player's Steam
// identity and persona name, loads the avatars of the local player and of the
// players of the current match into textures, and owns the statistics object
// and the server-browser object.
//
// It is a set of functions and global state, not an object: the engine calls
// Initialize during start-up (after the log opens, before "Config.cfg" runs),
// Update every frame in the game state and Shutdown at exit. All platform
// callbacks run inside Update on the main thread; no lock is needed.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CSteamStats;
class CSteamServerBrowser;
class ISteamRemoteStorage;
struct UserAchievementStored_t;

const int kSteamPersonaNameLength = 128;
const int kSteamPlayerAvatars     = 64;   // one per player slot of the game client

class CSteamworks
{
public:
    static void Initialize();
    static void Update();
    static void Shutdown();       // deletes the helpers, shuts the platform down
    static void PrintStats();     // console `view_steam_stats`
    static void ResetAllStats();  // console `clear_steam_stats`

    // The platform's achievement-stored callback: shows the achievement notice.
    static void OnAchievementStored(UserAchievementStored_t* result);
};

// One cached avatar image.
struct SteamAvatar
{
    int32_t            imageHandle;   // 0 at start, -1 after a failure
    IDirect3DTexture9* texture;
    bool               loaded;
    int32_t            width;
    int32_t            height;
    double             lastRequestTime;   // engine milliseconds
};

// The player's Steam identity and the avatar cache.
extern CSteamStats*         g_pSteamStats;
extern CSteamServerBrowser* g_pSteamServerBrowser;
extern ISteamRemoteStorage* g_pSteamRemoteStorage;
extern uint64_t             g_SteamLocalID;     // 0 until set
extern char                 g_SteamPersonaName[kSteamPersonaNameLength];
extern int32_t              g_SteamFrameCounter;   // 0, 1, 2
extern SteamAvatar          g_SteamLocalAvatar;
extern SteamAvatar          g_SteamPlayerAvatars[kSteamPlayerAvatars];

// The world upload to the Steam cloud: the remote file name under which a
// world is shared.
const int kSteamRemoteFileNameLength = 128;

struct SteamRemoteStorageState
{
    char remoteFileName[kSteamRemoteFileNameLength];   // empty at start
};

extern SteamRemoteStorageState g_SteamRemoteStorage;
