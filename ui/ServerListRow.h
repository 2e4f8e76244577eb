// ui/ServerListRow.h
//
// One row of the server finder's table, and how a row is filled: from the
// master server's list (each field from the rule of the same meaning) or
// from a server that answered the local-network search. Every text is cut
// to its field and terminated; a rule that is missing, or of the other kind,
// leaves the field's default. The texts are kept as data: they are drawn
// only as "%s" arguments.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

const int kServerListRows = 64;
const int kServerRowTextLength = 64;
const int kServerRowAddressLength = 128;

struct ServerListRow
{
    char    name[kServerRowTextLength];            // "Game name"
    char    address[kServerRowAddressLength];      // "IP"
    int32_t port;                                  // "GamePort"
    int32_t ping;                                  // "Ping", ms; -1 when the server has none
    int32_t maxPlayers;                            // "MaxPlayers"
    int32_t players;                               // "Players"
    int32_t lanRow;                                // 0 internet, 1 local network
    int32_t version;                               // "Version"
    double  filledAt;                              // engine ms
    char    gameType[kServerRowTextLength];        // "Game type", shown as the map
    char    gameplayType[kServerRowTextLength];    // "Gameplay type", shown as the mode
    char    scoreString[kServerRowTextLength];     // "ScoreString"
};

// Where an internet row's rules come from: the master list's queries. Both
// clear the flag when the rule is missing or of the other kind.
struct ServerRuleSource
{
    int32_t (*m_pfnRuleInt)(int server, const char* rule, bool* isInt);
    const char* (*m_pfnRuleString)(int server, const char* rule, bool* isString);
};

// A server that answered the local-network search.
struct LanServerReply
{
    const char* name;
    const char* address;
    int32_t     port;
    int32_t     ping;
    int32_t     maxPlayers;
    int32_t     players;
    int32_t     version;
    const char* map;
    const char* mode;
};

void ClearServerListRow(ServerListRow& row);   // the defaults: empty texts, -1 numbers
void FillServerListRow(ServerListRow& row, const ServerRuleSource& rules, int server, double now);
void FillLanServerListRow(ServerListRow& row, const LanServerReply& reply, double now);
// A row that can be joined: an address and a port.
bool IsServerRowFilled(const ServerListRow& row);
bool IsSameServer(const ServerListRow& row, const char* address, int32_t port);
