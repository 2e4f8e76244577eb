// The master server's list: entries on the wire byte for byte, the merge by
// address, the queries' fixed answers, the sort and the caps.
#include "net/MasterCommon.h"
#include "platform/net/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Bits appended most significant first, as the stream packs them.
    struct Bits
    {
        // The packed output so far; the last byte is only partly filled until count reaches a
        // multiple of 8, and its unfilled bits stay zero.
        std::vector<uint8_t> bytes;
        // Bits appended so far, across all calls; count % 8 is the position the next bit takes in
        // the last byte.
        size_t               count = 0;

        // Appends the first `bits` bits of source, reading bit i as bit 7 - i % 8 of byte i / 8,
        // so source must hold at least (bits + 7) / 8 bytes. A new zero byte is pushed only on a
        // byte boundary, so consecutive calls pack with no padding: with count 3 a set bit becomes
        // bytes.back() |= 0x80 >> 3, that is 0x10.
        void Add(const std::vector<uint8_t>& source, size_t bits)
        {
            for (size_t i = 0; i < bits; ++i)
            {
                if (count % 8 == 0)
                    bytes.push_back(0);
                if ((source[i / 8] >> (7 - i % 8)) & 1)
                    bytes.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
                ++count;
            }
        }
        // Whole bytes are appended at the current bit position, which need not be on a byte
        // boundary.
        void AddBytes(const std::vector<uint8_t>& source) { Add(source, source.size() * 8); }
    };

    // The string compressor's forms of two rule names (pinned by its own
    // tests): a compressed bit count, then the codes.
    const std::vector<uint8_t> kPlayers = { 0xE2, 0x6F, 0x4C, 0x0B, 0x23, 0x94, 0xC0 };            // 50 bits
    // Only the stated bit counts are appended (57 of these 64 bits, 50 of the 56 before), so the
    // unused tail of each last byte never reaches the expected bytes.
    const std::vector<uint8_t> kGameName = { 0xE2, 0xDF, 0x41, 0x5C, 0x62, 0x25, 0x71, 0x80 };     // 57 bits

    // Copies every byte used, a partly filled last byte included, which matches how Bits keeps its
    // final byte.
    std::vector<uint8_t> Written(const BitStream& stream)
    {
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }

    // Only the address is set; rules are added by the caller.
    GameServerEntry* MakeEntry(const char* ip, uint16_t port)
    {
        GameServerEntry* entry = new GameServerEntry();
        entry->address = SystemAddress(ip, port);
        return entry;
    }

    // A null text marks an integer rule carrying value; a non-null text marks a text rule.
    struct WireRule { const char* name; const char* text; int32_t value; };

    // An entry's bytes from its rules, written by the rule writer.
    std::vector<uint8_t> EntryBytes(uint16_t count, const std::vector<WireRule>& rules, size_t cutBytes = 0)
    {
        // Address, port and count are laid by hand and only the rules go through SerializeRule, so
        // the count can disagree with the rules that follow, which the unreadable rows rely on.
        BitStream stream;
        SystemAddress address("127.0.0.1", 5420);
        stream.Write(address.address.addr4);
        stream.Write(static_cast<uint16_t>(5420));
        stream.Write(count);
        for (const WireRule& r : rules)
        {
            GameServerRule rule{ const_cast<char*>(r.name), const_cast<char*>(r.text), r.value };
            CMasterCommon::SerializeRule(rule, &stream);
        }
        std::vector<uint8_t> bytes = Written(stream);
        // Trims bytes off the end to make a cut entry; with count 0, no rules and one byte cut,
        // only half of the 16-bit count is left.
        bytes.resize(bytes.size() - cutBytes);
        return bytes;
    }

    // The bytes are taken by value so the buffer the BitStream reads stays alive for the whole
    // call; result may be null when a test does not look at it.
    GameServerEntry* Read(std::vector<uint8_t> bytes, CMasterCommon::ReadResult* result = nullptr)
    {
        BitStream in(bytes.data(), static_cast<unsigned>(bytes.size()), true);
        return CMasterCommon::DeserializeServer(&in, result);
    }

    class TestList : public CMasterCommon
    {
    public:
        // Builds the entry with its rules and merges it through UpdateServerList; the added flag
        // is not looked at, so tests check GetServerCount instead.
        void Add(const char* ip, uint16_t port, const std::vector<WireRule>& rules)
        {
            GameServerEntry* entry = MakeEntry(ip, port);
            for (const WireRule& r : rules)
                entry->SetRule(r.name, r.text, r.value);
            bool added = false;
            UpdateServerList(entry, &added);
        }
        std::string Text(int index, const char* rule)
        {
            // The flag starts true so a query that fails must clear it itself.
            bool flag = true;
            return GetServerRuleString(index, rule, &flag);
        }
        int32_t Int(int index, const char* rule)
        {
            bool flag = true;
            return GetServerRuleInt(index, rule, &flag);
        }
    };
}

TEST(MasterCommon, AnEntryIsTheHandLaidLayoutOnTheWire)
{
    // Laid bit by bit from the layout: address, port, count, then each rule as its compressed
    // name, a kind bit and its value.
    Bits expected;
    expected.AddBytes({ 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x7F, 0x2C, 0x15, 0x00, 0x02 });   // 127.0.0.1:5420 reversed
    expected.AddBytes({ 0x15, 0x2C });   // the port, big-endian
    expected.AddBytes({ 0x00, 0x02 });   // two rules: the list's own are not counted
    expected.Add(kGameName, 57);         // "Game name", a text rule holding "Players"
    // A set kind bit after the name marks a text rule, followed by the compressed text.
    expected.Add({ 0x80 }, 1);
    expected.Add(kPlayers, 50);
    expected.Add(kPlayers, 50);          // "Players", the integer 3
    // A clear kind bit marks an integer rule, followed by four bytes most significant first.
    expected.Add({ 0x00 }, 1);
    // These bytes are not aligned: 20 bytes (160 bits) plus 57 + 1 + 50 + 50 + 1 bits puts them at
    // bit 319, so the integer starts in the last bit of byte 39.
    expected.AddBytes({ 0x00, 0x00, 0x00, 0x03 });

    TestList list;
    list.Add("127.0.0.1", 5420, { { "Game name", "Players", 0 }, { "Players", nullptr, 3 } });
    ASSERT_EQ(list.GetServerCount(), 1);
    BitStream out;
    CMasterCommon::SerializeServer(*list.m_ServerList[0], &out);
    EXPECT_EQ(Written(out), expected.bytes);

    // Preset to a value the read must overwrite, so the check proves DeserializeServer reports
    // kEntryRead.
    CMasterCommon::ReadResult result = CMasterCommon::kEntryUnreadable;
    GameServerEntry*          read = Read(expected.bytes, &result);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(result, CMasterCommon::kEntryRead);
    EXPECT_STREQ(read->address.ToString(true, ':'), "127.0.0.1:5420");
    ASSERT_EQ(read->rules.size(), 2u);
    EXPECT_STREQ(read->rules[0]->text, "Players");
    // A text rule reads back with value -1, not the 0 it was given.
    EXPECT_EQ(read->rules[0]->value, -1);
    EXPECT_EQ(read->rules[1]->text, nullptr);
    EXPECT_EQ(read->rules[1]->value, 3);
    delete read;
}

TEST(MasterCommon, EntriesThatCannotBeReadAreDroppedWhole)
{
    struct Row { const char* what; std::vector<uint8_t> bytes; int rules; };   // rules -1: unreadable
    const Row rows[] = {
        { "an empty text", EntryBytes(2, { { "Players", nullptr, 1 }, { "Game name", "", 0 } }), -1 },
        { "an empty name", EntryBytes(1, { { "", nullptr, 1 } }), -1 },
        { "a count beyond the rules", EntryBytes(3, { { "Players", nullptr, 1 } }), -1 },
        { "a cut integer", EntryBytes(1, { { "Players", nullptr, 1 } }, 2), -1 },
        { "no count", EntryBytes(0, {}, 1), -1 },
        { "-1 is an integer like any", EntryBytes(1, { { "Players", nullptr, -1 } }), 1 },
        { "the list's own rules are ignored",
          EntryBytes(4, { { "IP", "10.0.0.1", 0 }, { "Port", nullptr, 1 }, { "Ping", nullptr, 1 }, { "Players", nullptr, 2 } }), 1 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        GameServerEntry* entry = Read(row.bytes);
        if (row.rules == -1)
        {
            EXPECT_EQ(entry, nullptr);
            // Deleting a null pointer does nothing; it only frees an entry if one was wrongly
            // returned.
            delete entry;
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(static_cast<int>(entry->rules.size()), row.rules);
        // The last row's wire count is 4, yet only "Players" is kept: IP, Port and Ping from the
        // wire are skipped, not stored.
        EXPECT_FALSE(entry->FindRule("IP"));
        delete entry;
    }
}

TEST(MasterCommon, RulesBeyondTheCapAreReadAndDropped)
{
    std::vector<std::string> names;
    std::vector<WireRule>    rules;
    // 44 rules past the cap make the stream hold rules that must still be read through, though not
    // kept.
    for (int i = 0; i < kMaxServerRules + 44; ++i)
        names.push_back("Rule" + std::to_string(i));
    // names is filled completely before any c_str() is taken, since growing it afterwards could
    // move the strings and leave the rules pointing at freed text.
    for (const std::string& name : names)
        rules.push_back({ name.c_str(), nullptr, 7 });
    CMasterCommon::ReadResult result = CMasterCommon::kEntryRead;
    // Every rule is written and counted, so the entry is whole on the wire and only the cap cuts
    // it.
    GameServerEntry*          entry = Read(EntryBytes(static_cast<uint16_t>(rules.size()), rules), &result);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(result, CMasterCommon::kEntryRulesCut);
    EXPECT_EQ(static_cast<int>(entry->rules.size()), kMaxServerRules);
    delete entry;
}

TEST(MasterCommon, OneServerTwiceKeepsTheLastRulesAndItsPing)
{
    TestList list;
    list.Add("127.0.0.1", 5420, { { "Game name", "Old", 0 }, { "Status", nullptr, 1 } });
    // Ping is set on the stored entry directly, to show the merge below keeps it.
    list.m_ServerList[0]->SetRule("Ping", nullptr, 42);
    list.Add("127.0.0.2", 5420, { { "Game name", "Other", 0 } });
    // Same IP and port as the first entry, so this replaces its rules instead of adding a server,
    // and it keeps index 0.
    list.Add("127.0.0.1", 5420, { { "Game name", "New", 0 }, { "Players", nullptr, 4 } });

    ASSERT_EQ(list.GetServerCount(), 2);
    EXPECT_EQ(list.Text(0, "Game name"), "New");
    EXPECT_EQ(list.Int(0, "Players"), 4);
    // Merging takes the newer rules whole, not a union, so "Status" from the first entry is gone.
    EXPECT_EQ(list.Int(0, "Status"), -1);     // the newer entry lacks it
    EXPECT_EQ(list.Int(0, "Ping"), 42);
    // IP and Port are answered from the entry's address.
    EXPECT_EQ(list.Text(0, "IP"), "127.0.0.1");
    EXPECT_EQ(list.Int(0, "Port"), 5420);
    // The second server never got a Ping rule, so it reads as kUnmeasuredPing.
    EXPECT_EQ(list.Int(1, "Ping"), kUnmeasuredPing);
}

TEST(MasterCommon, QueriesAnswerWithTheirFixedTexts)
{
    TestList list;
    list.Add("127.0.0.1", 5420, { { "Game name", "Town", 0 }, { "Players", nullptr, 3 } });
    struct Row { int index; const char* rule; const char* text; bool isText; int32_t value; bool isInt; };
    const Row rows[] = {
        { 0, "Game name", "Town", true, -1, false },
        { 0, "Players", "NOT_A_STRING", false, 3, true },
        { 0, "Missing", "ERROR", false, -1, false },
        { 1, "Game name", "serverIndex out of bounds", false, -1, false },   // the count itself
        { -1, "Players", "serverIndex out of bounds", false, -1, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.rule);
        // Both flags start true so each row shows which query clears them: a text rule asked as an
        // integer gives -1 and false, an integer rule asked as text gives "NOT_A_STRING" and
        // false.
        bool isText = true;
        bool isInt = true;
        EXPECT_STREQ(list.GetServerRuleString(row.index, row.rule, &isText), row.text);
        EXPECT_EQ(isText, row.isText);
        EXPECT_EQ(list.GetServerRuleInt(row.index, row.rule, &isInt), row.value);
        EXPECT_EQ(isInt, row.isInt);
    }
}

TEST(MasterCommon, TheSortOrdersByTheRuleWithTheEntriesLackingItAtTheLowEnd)
{
    struct Server { const char* ip; const char* name; int32_t players; };   // players -99: no rule
    struct Row { const char* what; std::vector<Server> servers; const char* rule; bool ascending; std::vector<std::string> order; };
    const Row rows[] = {
        { "empty", {}, "Players", true, {} },
        { "one", { { "127.0.0.1", "a", 1 } }, "Players", true, { "127.0.0.1" } },
        { "integers ascending",
          { { "127.0.0.1", "a", 5 }, { "127.0.0.2", "b", -1 }, { "127.0.0.3", "c", 2 } }, "Players", true,
          { "127.0.0.2", "127.0.0.3", "127.0.0.1" } },
        { "missing first ascending",
          { { "127.0.0.1", "a", 5 }, { "127.0.0.2", "b", -99 }, { "127.0.0.3", "c", 2 } }, "Players", true,
          { "127.0.0.2", "127.0.0.3", "127.0.0.1" } },
        { "missing last descending",
          { { "127.0.0.1", "a", 5 }, { "127.0.0.2", "b", -99 }, { "127.0.0.3", "c", 2 } }, "Players", false,
          { "127.0.0.1", "127.0.0.3", "127.0.0.2" } },
        { "texts as unsigned bytes",
          { { "127.0.0.1", "\xC3\xA9t\xC3\xA9", 0 }, { "127.0.0.2", "Zulu", 0 }, { "127.0.0.3", "alpha", 0 } }, "Game name", true,
          { "127.0.0.2", "127.0.0.3", "127.0.0.1" } },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        TestList list;
        for (const Server& s : row.servers)
        {
            std::vector<WireRule> rules = { { "Game name", s.name, 0 } };
            // -99 leaves the rule out; -1 stays a real value, which the integer row sorts below 2.
            if (s.players != -99)
                rules.push_back({ "Players", nullptr, s.players });
            list.Add(s.ip, 5420, rules);
        }
        // Missing rules rank lowest: first ascending, last descending. In the text row 'Z' (0x5A)
        // < 'a' (0x61) < 0xC3 compared as unsigned bytes, so "Zulu", "alpha", then the 0xC3 name;
        // signed chars would put 0xC3 first.
        list.SortServerListByRule(row.rule, row.ascending);
        std::vector<std::string> order;
        for (int i = 0; i < list.GetServerCount(); ++i)
            order.push_back(list.Text(i, "IP"));
        EXPECT_EQ(order, row.order);
    }
}

TEST(MasterCommon, TheListHoldsAtMostItsCapOfServers)
{
    TestList list;
    // Distinct ports make each call a new server rather than a merge.
    for (int i = 0; i < kMaxServerListEntries; ++i)
        list.Add("127.0.0.1", static_cast<uint16_t>(1000 + i), { { "Players", nullptr, i } });
    ASSERT_EQ(list.GetServerCount(), kMaxServerListEntries);
    bool added = true;
    // A new address on a full list is refused: null is returned, added is cleared and the count
    // stays.
    EXPECT_EQ(list.UpdateServerList(MakeEntry("127.0.0.2", 1), &added), nullptr);
    EXPECT_FALSE(added);
    EXPECT_EQ(list.GetServerCount(), kMaxServerListEntries);
}
