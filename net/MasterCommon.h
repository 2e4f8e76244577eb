// net/MasterCommon.h
//
// The game side's copy of the master server's list of running game servers.
// Each server is a GameServerEntry with its address and a list of named rules
// ("Game name", "Players", "GamePort", ...); three rules, "IP", "Port" and
// "Ping", are the list's own: they are added once when an entry enters the
// list, never travel on the wire and are dropped when read from it. The
// master link (CMasterClient) derives from this class and fills the list from
// the master server's messages; the server browser of the user interface
// reads it through the rule queries and the entry count. The master server
// program uses the entry's wire form too.
//
// An entry on the wire (all integers big-endian, bits packed without
// alignment):
//   16 bytes  the IPv4 socket address record written as one value, bytes
//             reversed: 8 zero bytes, the address last octet first, the port
//             low byte first, then 00 02 (the family)
//   uint16    the port again
//   uint16    the number of rules (the list's own three are not counted)
//   per rule  name (compressed string), 1 bit kind (1 text, 0 integer), then
//             the text (compressed string) or an int32
// A rule with an empty name or an empty text, or a message that ends early,
// makes the whole entry unreadable. At most kMaxServerRules rules of an entry
// are kept (the rest are read and dropped, and the read says so), and the
// list holds at most kMaxServerListEntries entries.
//
// Ownership: every text is a heap copy owned by its rule, every rule is owned
// by its entry and every entry by the list. A text returned by a query
// belongs to the list and stays valid only until that entry changes: copy it
// at once. Main thread only.
#pragma once

#include "platform/net/SystemAddress.h"

#include <cstdint>
#include <vector>

class BitStream;
class RakPeerInterface;

const int kMaxServerListEntries = 4096;
const int kMaxServerRules       = 256;
const int kMaxRuleTextBytes     = 256;   // with the terminator, names and texts alike
const int kMaxServerIPText      = 21;
const int kUnmeasuredPing       = 9999;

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
    GameServerEntry();
    ~GameServerEntry();
    GameServerEntry(const GameServerEntry&) = delete;
    GameServerEntry& operator=(const GameServerEntry&) = delete;

    bool FindRule(const char* name);    // sets keyIndex (-1 when missing)
    // Sets a text rule (text not null) or an integer rule; true when the
    // entry changed.
    bool SetRule(const char* name, const char* text, int32_t value);
    bool RemoveRule(const char* name);
    void ClearRules();
    // Takes the newer entry's rules; keeps its own "IP", "Port" and "Ping".
    void MergeRules(const GameServerEntry& newer);
    int  CountWireRules() const;        // rules other than the list's own

    int32_t                      keyIndex;     // rule found by the last FindRule, -1 = none
    uint32_t                     lastUpdate;   // network-clock milliseconds
    SystemAddress                address;      // unassigned until set
    SystemAddress                originAddress;
    int32_t                      missedPings;
    uint32_t                     listMark;     // the list message that last named it
    std::vector<GameServerRule*> rules;        // owned, in insertion order
};

// True for "IP", "Port" and "Ping".
bool IsFixedServerRule(const char* name);

class CMasterCommon
{
public:
    CMasterCommon();
    virtual ~CMasterCommon();
    CMasterCommon(const CMasterCommon&) = delete;
    CMasterCommon& operator=(const CMasterCommon&) = delete;

    // Queries of the server browser. Out of range, missing or of the other
    // kind: the flag cleared and "serverIndex out of bounds", "ERROR" or
    // "NOT_A_STRING" (the string query), -1 (the integer query).
    const char* GetServerRuleString(int serverIndex, const char* ruleName, bool* isString);
    int32_t     GetServerRuleInt(int serverIndex, const char* ruleName, bool* isInt);
    int         GetServerCount() const { return static_cast<int>(m_ServerList.size()); }

    // Deletes every entry with all its rules and empties the list.
    void ClearServerList();
    // Takes an entry read from the wire (null passes through as null): a new
    // address is appended with the list's own rules, a known one merges the
    // rules into the listed entry and the given one is deleted. A new entry
    // for a full list is deleted and null returned.
    GameServerEntry* UpdateServerList(GameServerEntry* entry, bool* added);
    int              FindServerByAddress(const SystemAddress& address) const;   // -1 when missing
    // In place, by the rule's text (unsigned bytes) or value; entries without
    // the rule first when ascending, last when descending. Not stable.
    void             SortServerListByRule(const char* ruleName, bool ascending);

    enum ReadResult { kEntryRead, kEntryRulesCut, kEntryUnreadable };
    static void             SerializeServer(const GameServerEntry& entry, BitStream* out);
    static GameServerEntry* DeserializeServer(BitStream* in, ReadResult* result = nullptr);
    static void             SerializeRule(const GameServerRule& rule, BitStream* out);
    // One rule into name (and text, when kind 1); false when it is unreadable.
    static bool DeserializeRule(BitStream* in, char* name, char* text, bool* isText, int32_t* value);

    RakPeerInterface* Peer();                     // made on first use

    RakPeerInterface*             m_pPeer;        // the master link's peer, null until first used
    std::vector<GameServerEntry*> m_ServerList;   // owned, new entries appended

private:
    static void AddFixedRules(GameServerEntry* entry);
    void        QuickSort(int low, int high, bool ascending);
};
