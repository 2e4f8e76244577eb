// net/MasterCommon.h
//
// The game side's copy of the master server's list of running game servers.
// Each server is a GameServerEntry with its address and a list of named rules
// ("Game name", "Players", "GamePort", ...); three rules, "IP", "Port" and
// "Ping", are the list's own and never travel on the wire. The master link
// (CMasterClient) derives from this class and fills the list from the master
// server's messages; the server browser of the user interface reads it
// through the rule queries and the entry count.
//
// The list lives as long as its master link. Every text is a heap copy owned
// by its rule, every rule is owned by its entry and every entry by the list.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class RakPeerInterface;

// One named value: a text rule when text is set, otherwise an integer rule.
struct GameServerRule
{
    char*   name;    // owned, never empty
    char*   text;    // owned, or null for an integer rule
    int32_t value;   // -1 when created and whenever the rule holds a text
};

// One game server of the list.
struct GameServerEntry
{
    int32_t                      keyIndex;     // rule found by the last lookup, -1 = none
    uint32_t                     lastUpdate;   // network-clock milliseconds
    int32_t                      missedPings;
    std::vector<GameServerRule*> rules;        // owned, in insertion order
};

class CMasterCommon
{
public:
    // Deletes every entry with all its rules and empties the list.
    void ClearServerList();

    RakPeerInterface*             m_pPeer;        // the master link's peer
    std::vector<GameServerEntry*> m_ServerList;   // owned, new entries appended
};
