/*
 * Starts, pumps and stops the platform and holds its global state. Initialize reads the online
 * settings and hands the platform its local store, then opens it. The stats and server-browser
 * objects are made whether or not that succeeded, but the client callbacks, persona name, SteamID
 * and remote storage are set only when it did. Update is called every frame and does its work on
 * every third call, running the platform's callbacks before the stats request, leaderboards and
 * avatars. Shutdown deletes the helpers and drops the callbacks, and it shuts the platform down
 * only if it had started.
 */
#include "net/Steamworks.h"

#include "engine/Console.h"
#include "net/Client.h"
#include "net/GameMessages.h"
#include "net/OnlineSettings.h"
#include "net/SteamLeaderboards.h"
#include "net/SteamServerBrowser.h"
#include "net/SteamStats.h"
#include "world/PlayerAvatars.h"

#include <cstring>
#include <memory>

bool                    g_SteamAvailable       = false;
CSteamStats*            g_pSteamStats          = nullptr;
CSteamServerBrowser*    g_pSteamServerBrowser  = nullptr;
ISteamRemoteStorage*    g_pSteamRemoteStorage  = nullptr;
uint64_t                g_SteamLocalID         = 0;
char                    g_SteamPersonaName[kSteamPersonaNameLength];
int32_t                 g_SteamFrameCounter    = 0;

SteamRemoteStorageState::SteamRemoteStorageState()
{
    // The "%s" copy cuts the workshop name to the buffer and always ends it with a terminator.
    snprintf(remoteFileName, sizeof(remoteFileName), "%s", kSteamWorkshopRemoteName);
}

namespace
{
    // The game client's five callbacks, registered while the platform runs.
    struct ClientCallbacks
    {
        // Each CCallback member is bound to this object's forwarding method. The object lives in
        // g_ClientCallbacks from a successful start until Shutdown resets it.
        ClientCallbacks()
            : avatarLoaded(this, &ClientCallbacks::AvatarLoaded), connected(this, &ClientCallbacks::Connected),
              connectFailure(this, &ClientCallbacks::ConnectFailure), ipcFailure(this, &ClientCallbacks::IpcFailure),
              shutdown(this, &ClientCallbacks::ShutdownRequest)
        {
        }
        void AvatarLoaded(AvatarImageLoaded_t* r) { CSteamworks::OnAvatarImageLoaded(r); }
        void Connected(SteamServersConnected_t* r) { CSteamworks::OnSteamServersConnected(r); }
        void ConnectFailure(SteamServerConnectFailure_t* r) { CSteamworks::OnSteamServerConnectFailure(r); }
        void IpcFailure(IPCFailure_t* r) { CSteamworks::OnIPCFailure(r); }
        void ShutdownRequest(SteamShutdown_t* r) { CSteamworks::OnSteamShutdown(r); }

        CCallback<ClientCallbacks, AvatarImageLoaded_t>         avatarLoaded;
        CCallback<ClientCallbacks, SteamServersConnected_t>     connected;
        CCallback<ClientCallbacks, SteamServerConnectFailure_t> connectFailure;
        CCallback<ClientCallbacks, IPCFailure_t>                ipcFailure;
        CCallback<ClientCallbacks, SteamShutdown_t>             shutdown;
    };

    std::unique_ptr<ClientCallbacks> g_ClientCallbacks;

    // The master list as the platform's Internet list reads it. The master
    // list's records carry no server addresses yet, so the link has no list
    // to give and the Internet refresh ends as the master server not
    // answering.
    int ListMasterServers(SteamMasterServer*, int)
    {
        return -1;
    }
}

void SetUpSteamLocalStore()
{
    // Value-initialised, so any field not set below starts zeroed.
    SteamLocalStoreSettings settings {};
    settings.folder = kSteamLocalStoreFolder;
    settings.enabled = g_OnlineSettings.m_StoreEnabled;
    // Copied through "%s", so a LAN target longer than the buffer is cut and stays terminated.
    snprintf(settings.lanTarget, sizeof(settings.lanTarget), "%s", g_OnlineSettings.m_LanTarget);
    settings.queryPort = g_OnlineSettings.m_QueryPort;
    settings.masterList = &ListMasterServers;
    SteamAPI_SetLocalStore(settings);
}

void CSteamworks::Initialize()
{
    g_Console.Printf("CSteamworks::Initializing Steam...");
    // Both steps come before SteamAPI_Init, so the platform opens with the store, LAN target and
    // query port from the settings just read.
    ReadOnlineSettings();
    SetUpSteamLocalStore();
    g_SteamAvailable = SteamAPI_Init();
    if (!g_SteamAvailable)
        g_Console.Printf("ERROR! SteamAPI_Init() failed!");
    if (g_SteamAvailable)
    {
        g_ClientCallbacks = std::make_unique<ClientCallbacks>();
        SteamUtils()->SetWarningMessageHook(&CSteamworks::OnWarningMessage);
        SteamUtils()->SetOverlayNotificationPosition(1);
        snprintf(g_SteamPersonaName, sizeof(g_SteamPersonaName), "%s", SteamFriends()->GetPersonaName());
        g_SteamLocalID = SteamUser()->GetSteamID().ConvertToUint64();
    }
    // Made even when the start failed, so g_pSteamStats is non-null from here until Shutdown.
    g_pSteamServerBrowser = new CSteamServerBrowser();
    g_pSteamStats = new CSteamStats();
    // Without the platform the client keeps the settings' player name and no remote storage is
    // looked up.
    if (!g_SteamAvailable)
        return;
    g_Console.Printf("Steam Initialized - Name: %s, SteamID: %llu", g_SteamPersonaName,
                     static_cast<unsigned long long>(g_SteamLocalID));
    CopyWireText(g_Client.m_PlayerName, sizeof(g_Client.m_PlayerName), g_SteamPersonaName);
    g_pSteamRemoteStorage = SteamRemoteStorage();
    ShowCloudQuota();
}

void CSteamworks::Shutdown()
{
    g_Console.Printf("Steam Shutdown");
    delete g_pSteamServerBrowser;
    g_pSteamServerBrowser = nullptr;
    delete g_pSteamStats;
    g_pSteamStats = nullptr;
    // Dropped before SteamAPI_Shutdown, so no callback object outlives the running platform.
    g_ClientCallbacks.reset();
    ShutdownSteamLeaderboards();
    // Cancels any share call still pending, so its result cannot reach the handler afterwards.
    g_SteamRemoteStorage.shareResult.Cancel();
    g_pSteamRemoteStorage = nullptr;
    if (g_SteamAvailable)
        SteamAPI_Shutdown();
    // Cleared even if the start had failed, so a later Update skips SteamAPI_RunCallbacks.
    g_SteamAvailable = false;
}

void CSteamworks::Update()
{
    // The counter goes 1, 2, 3: the first two calls return early, and the third resets it to 0 and
    // does the work. Everything below therefore runs once every three frames.
    if (++g_SteamFrameCounter < 3)
        return;
    g_SteamFrameCounter = 0;
    if (g_SteamAvailable)
        SteamAPI_RunCallbacks();
    // Non-null between Initialize and Shutdown whether or not the platform started, so the request
    // check still runs without it.
    if (g_pSteamStats)
        RequestStatsIfNeeded();
    UpdateLeaderboards();
    UpdateAvatar();
}

void CSteamworks::OnWarningMessage(int, const char* text)
{
    g_Console.Printf("%s", text);
}

void CSteamworks::ShowCloudQuota()
{
    if (g_pSteamRemoteStorage == nullptr)
        return;
    uint64_t total = 0, available = 0;
    g_pSteamRemoteStorage->GetQuota(&total, &available);
    const int32_t files = g_pSteamRemoteStorage->GetFileCount();
    // Divides by 1,000,000, so 2,500,000,000 bytes prints as 2500MB. The int casts match the %d
    // conversions.
    g_Console.Printf("Steam Cloud: %dMB Quota / %dMB Available ( %d files uploaded )",
                     static_cast<int>(total / 1000000), static_cast<int>(available / 1000000), files);
}

void CSteamworks::InitRemoteStorage()
{
    if (!g_SteamAvailable)
        return;
    // Refreshed only while the platform runs; otherwise the pointer keeps its value, which is null
    // after Shutdown or a failed start.
    g_pSteamRemoteStorage = SteamRemoteStorage();
    ShowCloudQuota();
}

void CSteamworks::OnAvatarImageLoaded(AvatarImageLoaded_t* r)
{
    g_Console.Printf("Steam Avatar image loaded for SteamID (%llu)!",
                     static_cast<unsigned long long>(r->m_steamID.ConvertToUint64()));
}

void CSteamworks::OnSteamServersConnected(SteamServersConnected_t*)
{
    // SteamUser() is checked before BLoggedOn, so a missing user interface prints the "not logged
    // on" line instead of being dereferenced.
    if (SteamUser() && SteamUser()->BLoggedOn())
        g_Console.Printf("Connected to Steam.");
    else
        g_Console.Printf("Got SteamServersConnected_t, but not logged on?");
}

void CSteamworks::OnSteamServerConnectFailure(SteamServerConnectFailure_t* r)
{
    g_Console.Printf("ERROR! SteamServerConnectFailure_t: %d\n", static_cast<int>(r->m_eResult));
}

void CSteamworks::OnIPCFailure(IPCFailure_t*)
{
    g_Console.Printf("Steam IPC Failure, shutting down.");
}

void CSteamworks::OnSteamShutdown(SteamShutdown_t*)
{
    g_Console.Printf("Steam shutdown request, shutting down.");
}
