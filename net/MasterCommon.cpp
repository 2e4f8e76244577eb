/*
 * Keeps the game side's list of game servers, each with its named rules, reads and writes entries
 * in the master's wire form, and sorts the list for the browser. An entry read by
 * DeserializeServer goes to UpdateServerList, which either merges it into the entry listed at the
 * same address or appends it with the list's own "IP", "Port" and "Ping" rules. Rule queries and
 * the sort both rely on keyIndex, the cursor that FindRule leaves in each entry, so
 * rules[keyIndex] is read only right after a FindRule. The peer is made on first use and destroyed
 * after the list is cleared.
 */
#include "net/MasterCommon.h"

#include "platform/net/BitStream.h"
#include "platform/net/RakNetTime.h"
#include "platform/net/RakPeer.h"
#include "platform/net/StringCompressor.h"

#include <netinet/in.h>

#include <cstring>
#include <utility>

namespace
{
    // Copies the terminator too; text must not be null. The copy is freed with delete[], as
    // DeleteRule does.
    char* CopyText(const char* text)
    {
        size_t length = strlen(text);
        char*  copy = new char[length + 1];
        memcpy(copy, text, length + 1);
        return copy;
    }

    // Frees the texts and the rule but leaves its pointer in the entry's vector; each caller
    // erases or clears that vector itself.
    void DeleteRule(GameServerRule* rule)
    {
        delete[] rule->name;
        delete[] rule->text;
        delete rule;
    }

    // Microseconds divided by 1000 and cut to 32 bits, so the value wraps after about 49.7 days.
    uint32_t NowMs()
    {
        return static_cast<uint32_t>(RakNet::GetTimeUS() / 1000);
    }

    // Entries without the rule first; integer rules before text rules; then
    // the values (signed) or the texts (unsigned bytes).
    int CompareEntries(const GameServerEntry* a, const GameServerEntry* b)
    {
        // Only the missing side counts here: a lacks the rule and b has it gives 0 - 1 = -1; both
        // lacking gives 0.
        if (a->keyIndex == -1 || b->keyIndex == -1)
            return (a->keyIndex == -1 ? 0 : 1) - (b->keyIndex == -1 ? 0 : 1);
        const GameServerRule* x = a->rules[a->keyIndex];
        const GameServerRule* y = b->rules[b->keyIndex];
        if ((x->text == nullptr) != (y->text == nullptr))
            return x->text == nullptr ? -1 : 1;
        if (x->text != nullptr)
            return strcmp(x->text, y->text);
        return x->value < y->value ? -1 : (x->value > y->value ? 1 : 0);
    }

    // The partition's left scan uses this test and its right scan uses OrdersAfter; a descending
    // sort only flips the sign, so entries without the rule end up last.
    bool OrdersBeforeOrEqual(const GameServerEntry* a, const GameServerEntry* pivot, bool ascending)
    {
        int order = CompareEntries(a, pivot);
        return ascending ? order <= 0 : order >= 0;
    }

    bool OrdersAfter(const GameServerEntry* a, const GameServerEntry* pivot, bool ascending)
    {
        int order = CompareEntries(a, pivot);
        return ascending ? order > 0 : order < 0;
    }
}

bool IsFixedServerRule(const char* name)
{
    return strcmp(name, "IP") == 0 || strcmp(name, "Port") == 0 || strcmp(name, "Ping") == 0;
}

// ---------------------------------------------------------------------------
// GameServerEntry

// The unassigned address is made here rather than copied from the network
// layer's constant: the game client's own entry is built before it.
GameServerEntry::GameServerEntry() : keyIndex(-1), lastUpdate(NowMs()), missedPings(0), listMark(0)
{
    // The all-ones address and port mark the entry as unassigned; originAddress starts with the
    // same value.
    address.SetBinaryAddress(0xFFFFFFFFu);
    address.SetPortHostOrder(0xFFFF);
    originAddress = address;
}

GameServerEntry::~GameServerEntry()
{
    ClearRules();
}

// A linear search where the first match wins. It also moves keyIndex, even on a miss.
bool GameServerEntry::FindRule(const char* name)
{
    for (size_t i = 0; i < rules.size(); ++i)
        if (strcmp(rules[i]->name, name) == 0)
        {
            keyIndex = static_cast<int32_t>(i);
            return true;
        }
    keyIndex = -1;
    return false;
}

// lastUpdate is refreshed even when nothing changes. A new rule leaves keyIndex at -1. For
// example, with "Players" holding 3, SetRule("Players", nullptr, 3) returns false and a value of 4
// returns true.
bool GameServerEntry::SetRule(const char* name, const char* text, int32_t value)
{
    lastUpdate = NowMs();
    if (!FindRule(name))
    {
        GameServerRule* rule = new GameServerRule{ CopyText(name), text != nullptr ? CopyText(text) : nullptr,
                                                   text != nullptr ? -1 : value };
        rules.push_back(rule);
        return true;
    }
    GameServerRule* rule = rules[keyIndex];
    // A text replaced by an equal text is not a change. A rule switching kind always counts as
    // one, and its value becomes -1 for text or the new integer.
    if (rule->text != nullptr && text != nullptr)
    {
        if (strcmp(rule->text, text) == 0)
            return false;
        delete[] rule->text;
        rule->text = CopyText(text);
        return true;
    }
    if (rule->text != nullptr)
    {
        delete[] rule->text;
        rule->text  = nullptr;
        rule->value = value;
        return true;
    }
    if (text != nullptr)
    {
        rule->text  = CopyText(text);
        rule->value = -1;
        return true;
    }
    if (rule->value == value)
        return false;
    rule->value = value;
    return true;
}

bool GameServerEntry::RemoveRule(const char* name)
{
    if (!FindRule(name))
        return false;
    DeleteRule(rules[keyIndex]);
    // erase shifts the later rules down, so the old keyIndex would point at the wrong rule; it is
    // reset below.
    rules.erase(rules.begin() + keyIndex);
    keyIndex = -1;
    return true;
}

void GameServerEntry::ClearRules()
{
    for (GameServerRule* rule : rules)
        DeleteRule(rule);
    rules.clear();
    keyIndex = -1;
}

void GameServerEntry::MergeRules(const GameServerEntry& newer)
{
    lastUpdate = NowMs();
    // Walks backwards so that erasing at i never skips a rule. Rules that newer lacks are dropped,
    // but the list's own three are kept.
    for (size_t i = rules.size(); i-- > 0;)
    {
        GameServerRule* rule = rules[i];
        bool            kept = IsFixedServerRule(rule->name);
        for (size_t j = 0; !kept && j < newer.rules.size(); ++j)
            kept = strcmp(newer.rules[j]->name, rule->name) == 0;
        if (!kept)
        {
            DeleteRule(rule);
            rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // SetRule appends the newer rules this entry lacks at the end, so the rule order can differ
    // from newer's. It also moves keyIndex, hence the reset after the loop.
    for (const GameServerRule* rule : newer.rules)
        if (!IsFixedServerRule(rule->name))
            SetRule(rule->name, rule->text, rule->value);
    keyIndex = -1;
}

// SerializeServer writes this count ahead of the rules it serializes, so both must skip the same
// rules.
int GameServerEntry::CountWireRules() const
{
    int count = 0;
    for (const GameServerRule* rule : rules)
        if (!IsFixedServerRule(rule->name))
            ++count;
    return count;
}

// ---------------------------------------------------------------------------
// CMasterCommon: the list

// The peer is made when the link first starts: the game client's link is a
// member of a global object, built before the network layer's own globals.
CMasterCommon::CMasterCommon() : m_pPeer(nullptr)
{
}

RakPeerInterface* CMasterCommon::Peer()
{
    if (m_pPeer == nullptr)
        m_pPeer = RakPeerInterface::GetInstance();
    return m_pPeer;
}

CMasterCommon::~CMasterCommon()
{
    ClearServerList();
    // The list is cleared first; the peer is destroyed only if Peer ever made one.
    if (m_pPeer != nullptr)
        RakPeerInterface::DestroyInstance(m_pPeer);
    m_pPeer = nullptr;
}

const char* CMasterCommon::GetServerRuleString(int serverIndex, const char* ruleName, bool* isString)
{
    *isString = false;
    // Every failing path clears the flag before returning its fixed text. The returned text is
    // owned by the rule.
    if (serverIndex < 0 || serverIndex >= GetServerCount())
        return "serverIndex out of bounds";
    GameServerEntry* entry = m_ServerList[serverIndex];
    if (!entry->FindRule(ruleName))
        return "ERROR";
    const GameServerRule* rule = entry->rules[entry->keyIndex];
    if (rule->text == nullptr)
        return "NOT_A_STRING";
    *isString = true;
    return rule->text;
}

int32_t CMasterCommon::GetServerRuleInt(int serverIndex, const char* ruleName, bool* isInt)
{
    if (serverIndex < 0 || serverIndex >= GetServerCount())
    {
        *isInt = false;
        return -1;
    }
    GameServerEntry* entry = m_ServerList[serverIndex];
    if (!entry->FindRule(ruleName) || entry->rules[entry->keyIndex]->text != nullptr)
    {
        *isInt = false;
        return -1;
    }
    return entry->rules[entry->keyIndex]->value;
}

void CMasterCommon::ClearServerList()
{
    for (GameServerEntry* entry : m_ServerList)
        delete entry;
    m_ServerList.clear();
}

GameServerEntry* CMasterCommon::UpdateServerList(GameServerEntry* entry, bool* added)
{
    *added = false;
    // The caller gives up the entry: it is merged and deleted, deleted on a full list, or listed.
    // Only the returned pointer stays valid.
    if (entry == nullptr)
        return nullptr;
    int index = FindServerByAddress(entry->address);
    if (index != -1)
    {
        GameServerEntry* listed = m_ServerList[index];
        listed->MergeRules(*entry);
        delete entry;
        return listed;
    }
    if (GetServerCount() >= kMaxServerListEntries)
    {
        delete entry;
        return nullptr;
    }
    // Only new entries get the list's own rules; merged ones keep theirs, which MergeRules
    // preserves.
    AddFixedRules(entry);
    m_ServerList.push_back(entry);
    *added = true;
    return entry;
}

void CMasterCommon::AddFixedRules(GameServerEntry* entry)
{
    char ip[kMaxServerIPText + 1];
    // The text is written without the port, into 22 bytes. "Ping" starts at 9999 until a pong is
    // measured.
    entry->address.ToString(false, ip, sizeof(ip));
    entry->SetRule("IP", ip, 0);
    entry->SetRule("Port", nullptr, entry->address.GetPort());
    entry->SetRule("Ping", nullptr, kUnmeasuredPing);
}

int CMasterCommon::FindServerByAddress(const SystemAddress& address) const
{
    for (size_t i = 0; i < m_ServerList.size(); ++i)
    {
        const SystemAddress& listed = m_ServerList[i]->address;
        // Only IPv4 entries can match, by port and binary address; the first match is returned.
        if (listed.address.addr4.sin_family == AF_INET && listed.GetPort() == address.GetPort() &&
            listed.GetBinaryAddress() == address.GetBinaryAddress())
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Sorting

void CMasterCommon::SortServerListByRule(const char* ruleName, bool ascending)
{
    // FindRule sets each entry's keyIndex, which CompareEntries reads, so this loop must run right
    // before the sort. Lists of 0 or 1 entries are left as they are.
    for (GameServerEntry* entry : m_ServerList)
        entry->FindRule(ruleName);
    if (m_ServerList.size() > 1)
        QuickSort(0, GetServerCount() - 1, ascending);
}

// The first element of each range is its pivot; recurse on the left part and
// loop on the right one.
void CMasterCommon::QuickSort(int low, int high, bool ascending)
{
    // The pivot is the range's first element and stays there during the scans, because it orders
    // equal to itself. For example, ascending values 5, 3, 8: left stops at 2, right stops at 1,
    // no swap, then swapping 0 and 1 gives 3, 5, 8.
    while (low < high)
    {
        GameServerEntry* pivot = m_ServerList[low];
        int              left = low;
        int              right = high;
        while (left < right)
        {
            while (left < high && OrdersBeforeOrEqual(m_ServerList[left], pivot, ascending))
                ++left;
            while (right > 0 && OrdersAfter(m_ServerList[right], pivot, ascending))
                --right;
            if (left < right)
                std::swap(m_ServerList[left], m_ServerList[right]);
        }
        std::swap(m_ServerList[low], m_ServerList[right]);
        // Recursing on the left part and looping on the right keeps the recursion to one call per
        // level of the left side.
        QuickSort(low, right - 1, ascending);
        low = right + 1;
    }
}

// ---------------------------------------------------------------------------
// The wire

void CMasterCommon::SerializeRule(const GameServerRule& rule, BitStream* out)
{
    // Names and texts alike are limited to kMaxRuleTextBytes when compressed. One bit picks the
    // kind, then the text or an int32 follows.
    StringCompressor::Instance()->EncodeString(rule.name, kMaxRuleTextBytes, out);
    out->Write(rule.text != nullptr);
    if (rule.text != nullptr)
        StringCompressor::Instance()->EncodeString(rule.text, kMaxRuleTextBytes, out);
    else
        out->Write(rule.value);
}

void CMasterCommon::SerializeServer(const GameServerEntry& entry, BitStream* out)
{
    // The socket record is written whole, then the port again, then the count, so a reader must
    // take the same three values in this order.
    out->Write(entry.address.address.addr4);
    out->Write(entry.address.GetPort());
    out->Write(static_cast<uint16_t>(entry.CountWireRules()));
    for (const GameServerRule* rule : entry.rules)
        if (!IsFixedServerRule(rule->name))
            SerializeRule(*rule, out);
}

bool CMasterCommon::DeserializeRule(BitStream* in, char* name, char* text, bool* isText, int32_t* value)
{
    // An empty name or an empty text makes the rule unreadable. value is preset to -1, so text
    // rules carry -1 as SetRule gives them.
    if (!StringCompressor::Instance()->DecodeString(name, kMaxRuleTextBytes, in) || name[0] == '\0')
        return false;
    if (!in->Read(*isText))
        return false;
    *value = -1;
    if (*isText)
        return StringCompressor::Instance()->DecodeString(text, kMaxRuleTextBytes, in) && text[0] != '\0';
    return in->Read(*value);
}

GameServerEntry* CMasterCommon::DeserializeServer(BitStream* in, ReadResult* result)
{
    if (result != nullptr)
        *result = kEntryUnreadable;
    // The result is preset to unreadable and the entry is deleted on every early return, so a
    // failed read leaks nothing and says so.
    GameServerEntry* entry = new GameServerEntry();
    sockaddr_in      block;
    uint16_t         port = 0;
    uint16_t         count = 0;
    if (!in->Read(block) || !in->Read(port) || !in->Read(count))
    {
        delete entry;
        return nullptr;
    }
    entry->address.address.addr4 = block;
    // The separately sent port is stored only in debugPort.
    entry->address.debugPort = port;
    bool cut = false;
    for (int i = 0; i < count; ++i)
    {
        char    name[kMaxRuleTextBytes];
        char    text[kMaxRuleTextBytes];
        bool    isText = false;
        int32_t value = -1;
        if (!DeserializeRule(in, name, text, &isText, &value))
        {
            delete entry;
            return nullptr;
        }
        // Rules named "IP", "Port" or "Ping" are read and dropped before the cap check, so they
        // never use up one of the 256 places.
        if (IsFixedServerRule(name))
            continue;
        // Rules beyond the cap are still read, which keeps the stream at the start of the next
        // entry.
        if (static_cast<int>(entry->rules.size()) >= kMaxServerRules)
        {
            cut = true;
            continue;
        }
        // Built directly rather than through SetRule, so lastUpdate is not touched and a repeated
        // name is stored again; FindRule then sees the first one.
        entry->rules.push_back(new GameServerRule{ CopyText(name), isText ? CopyText(text) : nullptr, value });
    }
    if (result != nullptr)
        *result = cut ? kEntryRulesCut : kEntryRead;
    return entry;
}
