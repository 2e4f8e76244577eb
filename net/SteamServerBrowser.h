// net/SteamServerBrowser.h
//
// The server browser over the platform's server lists: a refresh asks for the
// local network's or the Internet's game servers and collects the answers,
// in the order they arrive, into a table of server records. One refresh at a
// time; a refresh asked for while one runs is ignored. The ping query asks
// one server whether it answers.
//
// Threads: main thread only (the platform answers inside its callbacks).
#pragma once

#include "platform/steam/SteamAPI.h"

#include <cstddef>
#include <cstdint>

const int kSteamServerRecords      = 256;
const int kSteamServerNameLength   = 64;
const int kSteamServerTextLength   = 128;

struct SteamServerRecord
{
    uint32_t address;          // IPv4, host order
    uint16_t connectionPort;
    uint16_t queryPort;
    int32_t  ping;             // ms
    char     map[32];
    char     gameDescription[64];
    int32_t  players;
    int32_t  maxPlayers;
    int32_t  botPlayers;
    bool     password;
    bool     secure;
    int32_t  serverVersion;
    char     name[kSteamServerNameLength];        // the server's name, or its address text
    char     displayText[kSteamServerTextLength];   // "%s (%i/%i) at %s ping(%d)"
    uint64_t steamID;
};

// "a.b.c.d:port" of a record's address and connection port.
void FormatSteamServerAddress(uint32_t address, uint16_t port, char* text, size_t size);
// Fills a record from the platform's server details.
void MakeSteamServerRecord(const gameserveritem_t& details, SteamServerRecord* record);

class CSteamServerBrowser : public ISteamMatchmakingServerListResponse
{
public:
    CSteamServerBrowser();
    ~CSteamServerBrowser() override;
    CSteamServerBrowser(const CSteamServerBrowser&) = delete;
    CSteamServerBrowser& operator=(const CSteamServerBrowser&) = delete;

    void RefreshLANServers();
    void RefreshInternetServers();

    void ServerResponded(HServerListRequest request, int server) override;
    void ServerFailedToRespond(HServerListRequest request, int server) override;
    void RefreshComplete(HServerListRequest request, EMatchMakingServerResponse response) override;

    int32_t            m_ServerCount;
    bool               m_bRefreshing;
    HServerListRequest m_hRequest;
    SteamServerRecord  m_Servers[kSteamServerRecords];   // the first m_ServerCount

private:
    bool BeginRefresh(const char* logLine);
};

class SteamPingQuery : public ISteamMatchmakingPingResponse
{
public:
    void ServerResponded(gameserveritem_t& server) override;
    void ServerFailedToRespond() override;

    HServerQuery m_hQuery = HSERVERQUERY_INVALID;
};

extern SteamPingQuery g_SteamPingQuery;
