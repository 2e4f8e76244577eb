/*
 * Turns the platform's server-list answers into fixed-size SteamServerRecord rows. A refresh
 * starts through BeginRefresh, which refuses while one runs, releases the previous request and
 * empties the table. Each ServerResponded appends one record built by MakeSteamServerRecord until
 * the table is full, and RefreshComplete ends the refresh. Single-server ping answers and
 * publishing a map file to the platform's cloud storage are handled here too, the share result
 * arriving asynchronously.
 */
#include "net/SteamServerBrowser.h"

#include "engine/Console.h"
#include "engine/DataFile.h"
#include "net/ClientServices.h"
#include "net/Steamworks.h"

#include <cstring>

SteamPingQuery g_SteamPingQuery;

namespace
{
    const double   kCloudMessageMs = 1500.0;
    // Largest temp map file read for publishing: 64 << 20 bytes.
    const uint64_t kWorkshopFileMaxBytes = 64u << 20;
    const uint32_t kSyncPlatformWindows = 1;
}

void FormatSteamServerAddress(uint32_t address, uint16_t port, char* text, size_t size)
{
    snprintf(text, size, "%u.%u.%u.%u:%i", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
             address & 0xFF, static_cast<int>(port));
}

void MakeSteamServerRecord(const gameserveritem_t& d, SteamServerRecord* r)
{
    // Zeroed first so unused bytes are 0; each string copy truncates to its field.
    memset(r, 0, sizeof(*r));
    r->address = d.m_NetAdr.m_unIP;
    r->connectionPort = d.m_NetAdr.m_usConnectionPort;
    r->queryPort = d.m_NetAdr.m_usQueryPort;
    r->ping = d.m_nPing;
    snprintf(r->map, sizeof(r->map), "%s", d.m_szMap);
    snprintf(r->gameDescription, sizeof(r->gameDescription), "%s", d.m_szGameDescription);
    r->players = d.m_nPlayers;
    r->maxPlayers = d.m_nMaxPlayers;
    r->botPlayers = d.m_nBotPlayers;
    r->password = d.m_bPassword;
    r->secure = d.m_bSecure;
    r->serverVersion = d.m_nServerVersion;
    char address[32];
    FormatSteamServerAddress(r->address, r->connectionPort, address, sizeof(address));
    // A server with an empty name is listed under its address text.
    snprintf(r->name, sizeof(r->name), "%s", d.GetName()[0] != '\0' ? d.GetName() : address);
    snprintf(r->displayText, sizeof(r->displayText), "%s (%i/%i) at %s ping(%d)", r->name, r->players, r->maxPlayers,
             address, r->ping);
    r->steamID = d.m_steamID.ConvertToUint64();
}

CSteamServerBrowser::CSteamServerBrowser()
    : m_ServerCount(0), m_bRefreshing(false), m_hRequest(nullptr)
{
    memset(m_Servers, 0, sizeof(m_Servers));
}

CSteamServerBrowser::~CSteamServerBrowser()
{
    // The request is released only while the matchmaking interface is available.
    if (m_hRequest && SteamMatchmakingServers())
        SteamMatchmakingServers()->ReleaseRequest(m_hRequest);
    m_hRequest = nullptr;
    m_ServerCount = 0;
}

bool CSteamServerBrowser::BeginRefresh(const char* logLine)
{
    // m_bRefreshing stays true until RefreshComplete, so a refresh asked for before then returns
    // false and changes nothing.
    if (m_bRefreshing || !g_SteamAvailable || SteamMatchmakingServers() == nullptr)
        return false;
    if (m_hRequest)
        SteamMatchmakingServers()->ReleaseRequest(m_hRequest);
    m_hRequest = nullptr;
    g_Console.Printf("%s", logLine);
    m_bRefreshing = true;
    m_ServerCount = 0;
    return true;
}

void CSteamServerBrowser::RefreshLANServers()
{
    if (BeginRefresh("Steam Refreshing LAN Servers."))
        m_hRequest = SteamMatchmakingServers()->RequestLANServerList(SteamUtils()->GetAppID(), this);
}

void CSteamServerBrowser::RefreshInternetServers()
{
    if (!BeginRefresh("Steam Refreshing Internet Servers."))
        return;
    MatchMakingKeyValuePair_t filter {};
    snprintf(filter.m_szKey, sizeof(filter.m_szKey), "%s", "secure");
    snprintf(filter.m_szValue, sizeof(filter.m_szValue), "%s", "0");
    MatchMakingKeyValuePair_t* filters = &filter;
    // The list call takes an array of filter pointers, hence the pointer to the single pair.
    m_hRequest = SteamMatchmakingServers()->RequestInternetServerList(SteamUtils()->GetAppID(), &filters, 1, this);
}

void CSteamServerBrowser::ServerResponded(HServerListRequest request, int server)
{
    gameserveritem_t* details = SteamMatchmakingServers()->GetServerDetails(request, server);
    if (details == nullptr)
        return;
    // Once kSteamServerRecords are held, later answers in the same refresh are logged by name and
    // dropped.
    if (m_ServerCount >= kSteamServerRecords)
    {
        g_Console.Printf("Steam server list is full (%d servers); '%s' is not listed.", kSteamServerRecords,
                         details->GetName());
        return;
    }
    SteamServerRecord& record = m_Servers[m_ServerCount];
    MakeSteamServerRecord(*details, &record);
    g_Console.Printf("Response %s", record.name);
    g_Console.Printf("Steam found server! %s", record.name);
    ++m_ServerCount;
}

// Servers that do not answer are not added to the table.
void CSteamServerBrowser::ServerFailedToRespond(HServerListRequest, int)
{
}

void CSteamServerBrowser::RefreshComplete(HServerListRequest, EMatchMakingServerResponse response)
{
    // Ends the refresh whatever the outcome; records already added stay.
    m_bRefreshing = false;
    if (response == eServerFailedToRespond)
        g_Console.Printf("Steam Master Server Failed To Respond! (%d)", static_cast<int>(response));
    else if (response == eNoServersListedOnMasterServer)
        g_Console.Printf("Steam Master Server Refresh Complete, NO SERVERS FOUND! (%d)", static_cast<int>(response));
    else
        g_Console.Printf("Steam Master Server Refresh Complete! (%d)", static_cast<int>(response));
}

void SteamPingQuery::ServerResponded(gameserveritem_t& server)
{
    // Logged only while a query is pending and the server's SteamID is valid; either way the
    // handle is cleared.
    if (m_hQuery != HSERVERQUERY_INVALID && server.m_steamID.IsValid())
        g_Console.Printf("Server responded!");
    m_hQuery = HSERVERQUERY_INVALID;
}

void SteamPingQuery::ServerFailedToRespond()
{
    g_Console.Printf("Server FAILED to respond!");
    m_hQuery = HSERVERQUERY_INVALID;
}

void CSteamworks::LogPingServer(const char* address, int32_t port)
{
    g_Console.Printf("Pinging Steam game server %s:%d", address, port);
}

void CSteamworks::PublishWorkshopMap()
{
    if (!g_SteamAvailable || g_pSteamRemoteStorage == nullptr)
        return;
    std::vector<uint8_t> data;
    uint64_t size = 0;
    // Reads at most kWorkshopFileMaxBytes. The data is then written, given its sync platforms and
    // shared, each step stopping with a screen message on failure.
    if (ReadDataFile(kSteamWorkshopTempFile, kWorkshopFileMaxBytes, &data, &size) != DATA_FILE_OK)
    {
        g_ClientServices.m_pfnShowScreenMessage("ERROR! Failed to load temp Steamworks file!", kCloudMessageMs);
        return;
    }
    g_Console.Printf("Loaded temp SteamWorks map '%s' into memory (%d bytes, %d bytes read).", kSteamWorkshopTempFile,
                     static_cast<int>(size), static_cast<int>(data.size()));
    const char* remoteName = g_SteamRemoteStorage.remoteFileName;
    if (!g_pSteamRemoteStorage->FileWrite(remoteName, data.data(), static_cast<int32_t>(data.size())))
    {
        g_ClientServices.m_pfnShowScreenMessage("ERROR! Unable to save map to Steam Cloud!", kCloudMessageMs);
        return;
    }
    g_pSteamRemoteStorage->SetSyncPlatforms(remoteName, kSyncPlatformWindows);
    g_Console.Printf("Map saved to Steam Cloud '%s'.", remoteName);
    // Sharing completes asynchronously through g_SteamRemoteStorage's handler.
    g_SteamRemoteStorage.shareResult.Set(g_pSteamRemoteStorage->FileShare(remoteName), &g_SteamRemoteStorage,
                                         &SteamRemoteStorageState::OnShareResult);
    g_Console.Printf("Map being published to Steam Cloud ...");
}

void CSteamworks::OnRemoteStorageResult(RemoteStorageFileShareResult_t* r, bool)
{
    if (r->m_eResult == k_EResultOK)
        g_Console.Printf("Remote storage result received '%llu'!", static_cast<unsigned long long>(r->m_hFile));
    else
        g_Console.Printf("Remote storage result received FAILURE!");
}
