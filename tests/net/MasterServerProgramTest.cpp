// skarnhold-master as its own process on 127.0.0.1: a dedicated server (its
// own process too, in the fixture city) posts itself there through its page
// look-up, and a master link in the test finds it, measures its ping and sees
// it leave; then a hostile peer breaks every limit while an honest one is
// served throughout.
#include "net/Client.h"
#include "net/MasterClient.h"
#include "net/OnlineSettings.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshSetFile.h"
#include "physics/TileNavMesh.h"
#include "tests/net/MasterProcess.h"
#include "tests/net/RawPeer.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NavMeshTestWorld.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"
#include "tools/fixtures/FixtureEntitySet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // Where the test serves the page that names the master server.
    const char kMasterPagePath[] = "/skarnhold/MasterServer.html";

    // The height of the flat navigation cache written for the server world.
    const float kGround = 1523.5f;
    const float kNavHalfSize = 400.0f;

    // The port is read from a probe peer that goes out of scope on return, so the process started
    // next can bind it.
    uint16_t FreePort()
    {
        CRawPeer probe;
        return probe.Port();
    }

    // Reads a file under the source tree as bytes; a file that cannot be opened yields an empty
    // string.
    std::string SourceDataFile(const std::string& path)
    {
        std::ifstream     in(std::string(SKARNHOLD_SOURCE_ROOT) + path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The data root a dedicated server loads: one fixture entity type, empty vehicle and mod
    // lists, the given Online.xml, an empty City map, the source tree's road plan and a flat
    // navigation square.
    void WriteServerWorld(TempRoot& root, const std::string& online)
    {
        const std::vector<FixtureEntityType> types = { { 159, "MasterVigilante", "human", 4.0f, 11.0f, 3.0f } };
        for (const FixtureFile& file : MakeFixtureEntityFiles(types))
            root.WriteFile(file.m_Path, file.m_Bytes);
        root.WriteFile("data/VehicleDescriptions.xml", "<VehicleDescriptions></VehicleDescriptions>\n");
        root.WriteFile("data/ModEntityDescriptions.xml", "<EntityDescriptions></EntityDescriptions>\n");
        root.WriteFile("Online.xml", online);
        root.WriteFile("data/maps/City.xml",
                       "<?xml version=\"1.0\"?>\n<SavedWorldState><Header StateName=\"City\"/><Entities/></SavedWorldState>\n");
        root.WriteFile("data/terrain/City_Vectors.svg", SourceDataFile("data/terrain/City_Vectors.svg"));
        root.WriteFile("data/cache/NavMeshOutput.dat", navtest::MakeFlatNavigationCache(kNavHalfSize, kGround));
    }

    int FindServer(CMasterClient& link, int gamePort)
    {
        for (int i = 0; i < link.GetServerCount(); ++i)
        {
            bool flag = true;
            if (link.GetServerRuleInt(i, "GamePort", &flag) == gamePort)
                return i;
        }
        return -1;
    }

    std::vector<uint8_t> Bytes(const BitStream& out)
    {
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    }

    // 213 with one entry claiming the address, with the given rules.
    std::vector<uint8_t> Post(const char* claimedIp, uint16_t claimedPort, int rules, int32_t gamePort)
    {
        GameServerEntry entry;
        entry.address = SystemAddress(claimedIp, claimedPort);
        entry.SetRule("GamePort", nullptr, gamePort);
        entry.SetRule("Game name", "Honest", 0);
        // "GamePort" and "Game name" count as the first two rules, so 2 adds none and 300 adds 298
        // more, named Rule2 to Rule299.
        for (int i = 2; i < rules; ++i)
            entry.SetRule(("Rule" + std::to_string(i)).c_str(), nullptr, i);
        BitStream out;
        // The message ID is the first byte, so the serialized entry starts at offset 1.
        out.Write(static_cast<uint8_t>(ID_MASTER_SERVER_LIST));
        CMasterCommon::SerializeServer(entry, &out);
        return Bytes(out);
    }

    bool Connect(CRawPeer& peer, uint16_t port)
    {
        peer.m_pPeer->Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 12, 500);
        // The message of the day is the sign that the master accepted the connection; up to 10000
        // is allowed for it.
        return PumpUntil({ &peer }, [] {}, [&] { return peer.Find(ID_MASTER_MESSAGE_OF_DAY) != nullptr; }, 10000);
    }

    // The servers of the latest 213 a raw peer received, as "ip:port".
    std::vector<std::string> ListedIn(const RawMessage* list)
    {
        std::vector<std::string> servers;
        if (list == nullptr)
            return servers;
        std::vector<uint8_t> data = list->data;
        BitStream in(data.data(), static_cast<unsigned>(data.size()), false);
        // Skips the 8-bit message ID; a 16-bit server count and the entries follow.
        in.IgnoreBits(8);
        uint16_t count = 0;
        in.Read(count);
        for (int i = 0; i < count; ++i)
        {
            GameServerEntry* entry = CMasterCommon::DeserializeServer(&in);
            // A short or malformed list stops the reading and keeps what was read so far.
            if (entry == nullptr)
                break;
            servers.push_back(entry->address.ToString(true, ':'));
            delete entry;
        }
        return servers;
    }
}

TEST(MasterServerProgram, ADedicatedServerIsListedMeasuredAndWithdrawn)
{
    const uint16_t masterPort = FreePort();
    CMasterProcess master(masterPort, {});
    // The master is started on a port freed just before; the test cannot go on until it prints
    // that it listens there.
    ASSERT_TRUE(master.WaitFor("Master server listening on 127.0.0.1:" + std::to_string(masterPort), 20)) << master.Output();

    CLocalHttpServer page;
    ASSERT_TRUE(page.Started());
    // The page body names the master's address; Online.xml points the server at this page and at
    // the master's port, so the server finds the master only through the look-up.
    page.SetPage(kMasterPagePath, 200, "127.0.0.1\n");
    const std::string online = "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\" MasterPage=\"" + page.Url(kMasterPagePath) +
                               "\" MasterPort=\"" + std::to_string(masterPort) + "\"/>\n";
    TempRoot serverRoot;
    WriteServerWorld(serverRoot, online);
    const uint16_t gamePort = FreePort();
    ProgramRun     server = StartProgram({ "dedicated", std::to_string(gamePort) }, serverRoot.Path());
    const std::string posted = "Server 127.0.0.1:" + std::to_string(gamePort) + " posted (";
    // The server's own log is shown on failure, since its start-up is where a post most often
    // stalls.
    ASSERT_TRUE(master.WaitFor(posted, 75)) << master.Output() << "\n--- server ---\n" << serverRoot.ReadFile("GameServerLog.txt");
    // The dedicated server posts exactly nine rules.
    EXPECT_TRUE(master.Logged(posted + "9 rules)"));

    // The test's own link, as the game's server finder drives it.
    TempRoot clientRoot;
    // The link reads the master page and port from the global online settings, so they are set
    // before it is built; ReadOnlineSettings restores them at the end.
    snprintf(g_OnlineSettings.m_MasterPage, sizeof(g_OnlineSettings.m_MasterPage), "%s", page.Url(kMasterPagePath).c_str());
    g_OnlineSettings.m_MasterPort = masterPort;
    CMasterClient link;
    // The state a server finder keeps while it drives the link; it is cleared and the link updated
    // once more before the test ends.
    g_OnlineMenusOpen = 1;
    g_LocalNetworkPlay = 0;
    ASSERT_TRUE(PumpUntil({}, [&] { link.Update(); }, [&] {
        return link.IsConnected() && strcmp(link.m_MessageOfTheDay, "Welcome to the Skarnhold master server.") == 0;
    }, 10000));
    link.RequestServerList();
    ASSERT_TRUE(PumpUntil({}, [&] { link.Update(); }, [&] { return FindServer(link, gamePort) != -1; }, 10000));
    int  index = FindServer(link, gamePort);
    bool flag = true;
    EXPECT_STREQ(link.GetServerRuleString(index, "Game type", &flag), "City1000");
    EXPECT_EQ(link.GetServerRuleInt(index, "Players", &flag), 0);
    EXPECT_STREQ(link.GetServerRuleString(index, "IP", &flag), "127.0.0.1");
    // A "Ping" below kUnmeasuredPing means the link has measured the server.
    EXPECT_TRUE(PumpUntil({}, [&] { link.Update(); }, [&] {
        bool f = true;
        return link.GetServerRuleInt(FindServer(link, gamePort), "Ping", &f) < kUnmeasuredPing;
    }, 10000));

    // SIGTERM lets the server end cleanly, which must include withdrawing its entry from the
    // master.
    kill(server.pid, SIGTERM);
    ProgramResult ended = FinishProgram(server, 30);
    EXPECT_EQ(ended.exitCode, 0) << ended.output;
    EXPECT_TRUE(master.WaitFor("Server 127.0.0.1:" + std::to_string(gamePort) + " withdrawn", 15)) << master.Output();
    // A fresh list request is needed for the link to learn that the list is now empty.
    link.RequestServerList();
    EXPECT_TRUE(PumpUntil({}, [&] { link.Update(); }, [&] { return link.GetServerCount() == 0; }, 10000));
    std::string serverLog = serverRoot.ReadFile("GameServerLog.txt");
    EXPECT_NE(serverLog.find("Successfully Resolved Master Server IP: '127.0.0.1'..."), std::string::npos) << serverLog;
    g_OnlineMenusOpen = 0;
    link.Update();
    ReadOnlineSettings();
}

TEST(MasterServerProgram, AHostilePeerIsRefusedWhileAnHonestOneIsServed)
{
    const uint16_t masterPort = FreePort();
    CMasterProcess master(masterPort, {});
    ASSERT_TRUE(master.WaitFor("Master server listening", 20)) << master.Output();
    CRawPeer honest, hostile;
    ASSERT_TRUE(Connect(honest, masterPort));
    ASSERT_TRUE(Connect(hostile, masterPort));
    const SystemAddress to("127.0.0.1", masterPort);
    // The master names a peer by the address its messages come from; every refusal below is
    // expected under this name.
    const std::string   hostileName = "127.0.0.1:" + std::to_string(hostile.Port());

    // The claimed port 1 plays no part: the entry is logged under the sender's address and its
    // "GamePort".
    honest.Send(Post("127.0.0.1", 1, 2, 5555), to);
    ASSERT_TRUE(master.WaitFor("Server 127.0.0.1:5555 posted (2 rules)", 10, [&] { honest.Drain(); }));

    // An entry claiming another address is listed under the one it came from.
    hostile.Send(Post("10.1.2.3", 7777, 2, 6000), to);
    ASSERT_TRUE(master.WaitFor("Server 127.0.0.1:6000 posted (2 rules)", 10, [&] { hostile.Drain(); }));
    // A rule count beyond the message, too many rules, a post without a
    // game port, one that takes the honest server's place, an oversized
    // message, a log-in with names filling their fields.
    std::vector<uint8_t> count = Post("127.0.0.1", 1, 2, 6001);
    // Overwriting the bytes 18 and 19 past the ID byte makes this entry one the master cannot
    // read.
    count[1 + 18] = 0xFF;
    count[1 + 19] = 0xFF;
    // In the order of the refusal reasons below: unreadable, 300 rules, "GamePort" 0, the honest
    // server's 5555, and 40000 bytes.
    const std::vector<std::vector<uint8_t>> refused = {
        count, Post("127.0.0.1", 1, 300, 6002), Post("127.0.0.1", 1, 2, 0), Post("127.0.0.1", 1, 2, 5555),
        std::vector<uint8_t>(40000, 213),
    };
    for (const std::vector<uint8_t>& message : refused)
        hostile.Send(message, to);
    // A log-in of the ID and 64 name bytes, every one of them 'x'.
    std::vector<uint8_t> login(65, 'x');
    login[0] = ID_MASTER_LOGIN;
    hostile.Send(login, to);
    // The oversized message arrives in pieces, after the others: each
    // refusal is waited for, not only the first.
    for (const char* reason : { "an unreadable entry", "an entry with too many rules", "an entry without a valid \"GamePort\"",
                                "an entry for a server another connection lists", "a message above the size limit" })
        EXPECT_TRUE(master.WaitFor(std::string("refused ") + reason + " from " + hostileName, 10, [&] { hostile.Drain(); }))
            << reason << "\n" << master.Output();
    ASSERT_TRUE(PumpUntil({ &hostile }, [] {}, [&] { return hostile.Find(ID_MASTER_LOGIN_ANSWER) != nullptr; }));
    // The answer is compared whole, ID byte and result.
    EXPECT_EQ(hostile.Find(ID_MASTER_LOGIN_ANSWER)->data, (std::vector<uint8_t>{ 177, 0 }));

    honest.Send(std::vector<uint8_t>{ ID_MASTER_LIST_REQUEST }, to);
    ASSERT_TRUE(PumpUntil({ &honest }, [] {}, [&] { return honest.Count(ID_MASTER_SERVER_LIST) == 1; }));
    // Only the two accepted posts are listed; none of the refused ones took a place, and 5555 is
    // still the honest peer's.
    EXPECT_EQ(ListedIn(honest.Last(ID_MASTER_SERVER_LIST)), (std::vector<std::string>{ "127.0.0.1:5555", "127.0.0.1:6000" }));

    // A flood: the connection is cut and its entry withdrawn.
    std::vector<uint8_t> chat = { ID_MASTER_CHAT_TO_MASTER, 1, 'x', 255, 255, 255, 255, 0, 0, 0, 0 };
    // 400 messages in one burst, enough to trip the master's rate limit.
    for (int i = 0; i < 200; ++i)
    {
        hostile.Send(Post("127.0.0.1", 1, 2, 6000), to);
        hostile.Send(chat, to);
    }
    // Both peers are drained while waiting, so that the honest connection stays served during the
    // flood.
    ASSERT_TRUE(master.WaitFor("Master server: closing " + hostileName, 20, [&] { hostile.Drain(); honest.Drain(); }))
        << master.Output();
    // Withdrawn as the connection closes: logged just after the closing line.
    EXPECT_TRUE(master.WaitFor("Server 127.0.0.1:6000 withdrawn", 5)) << master.Output();
    EXPECT_TRUE(master.Logged("refused a message above the rate limit from " + hostileName));

    honest.Send(std::vector<uint8_t>{ ID_MASTER_LIST_REQUEST }, to);
    // A count of two, because the first list is still held by the peer.
    ASSERT_TRUE(PumpUntil({ &honest }, [] {}, [&] { return honest.Count(ID_MASTER_SERVER_LIST) == 2; }));
    EXPECT_EQ(ListedIn(honest.Last(ID_MASTER_SERVER_LIST)), (std::vector<std::string>{ "127.0.0.1:5555" }));
    // The flood closed one connection, not the master.
    EXPECT_TRUE(master.Running());
}

namespace
{
    // Adds an account as an operator does: the password on standard input.
    bool AddAccount(const std::string& accounts, const char* name, const char* password)
    {
        // The password goes on standard input, not on the command line; the tool's output is
        // discarded.
        const std::string command = std::string(SKARNHOLD_MASTER_EXE) + " --accounts '" + accounts +
                                    "' --add-account " + name + " > /dev/null";
        FILE* in = popen(command.c_str(), "w");
        if (in == nullptr)
            return false;
        fprintf(in, "%s\n", password);
        // pclose gives the tool's wait status, which is 0 only when it exits with 0, as a taken
        // name must not.
        return pclose(in) == 0;
    }

    // Drives the links until done() holds or the seconds pass.
    bool PumpLinks(CMasterProcess& master, std::initializer_list<CMasterClient*> links,
                   const std::function<bool()>& done, double seconds = 20)
    {
        // Each round lets every link take its packets and drains the master's output, then sleeps
        // 2 ms; false when time runs out before done() holds.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            for (CMasterClient* link : links)
                link->ProcessPackets();
            master.Drain();
            usleep(2000);
        }
        return true;
    }
}

// The posted "Players" count is how the master learns of players joining and
// leaving a server: each change is logged, an unchanged count is not, and a
// server posted empty says nothing of players.
TEST(MasterServerProgram, LogsThePlayersComingAndGoingByThePostedCount)
{
    const uint16_t masterPort = FreePort();
    CMasterProcess master(masterPort, {});
    ASSERT_TRUE(master.WaitFor("Master server listening", 20)) << master.Output();
    CRawPeer server;
    ASSERT_TRUE(Connect(server, masterPort));
    const SystemAddress to("127.0.0.1", masterPort);
    const std::string   posted = "Server 127.0.0.1:5600 posted (";
    const std::string   players = "Server 127.0.0.1:5600 has ";
    // Traced through the posts: the first 0 is a server posted empty, so nothing is logged; 0 to 1
    // is logged, 1 to 1 is not, then 1 to 2 and 2 to 0 are, three lines in all.
    const int           counts[] = { 0, 1, 1, 2, 0 };
    for (int at = 0; at < 5; ++at)
    {
        GameServerEntry entry;
        entry.SetRule("GamePort", nullptr, 5600);
        entry.SetRule("Players", nullptr, counts[at]);
        entry.SetRule("Round", nullptr, at);   // every post differs
        BitStream out;
        out.Write(static_cast<uint8_t>(ID_MASTER_SERVER_LIST));
        CMasterCommon::SerializeServer(entry, &out);
        server.Send(Bytes(out), to);
        // Each post is waited for before the next is sent, so the master sees the counts in order.
        ASSERT_TRUE(PumpUntil({ &server }, [] {}, [&] { return master.Count(posted) == at + 1; }, 10000)) << master.Output();
    }
    const std::string log = master.Output();
    EXPECT_EQ(master.Count(players), 3) << log;
    EXPECT_TRUE(master.Logged(players + "1 players (was 0)")) << log;
    EXPECT_TRUE(master.Logged(players + "2 players (was 1)")) << log;
    EXPECT_TRUE(master.Logged(players + "0 players (was 2)")) << log;
}

TEST(MasterServerProgram, AccountsLogInByProofSeeWhoIsOnlineAndChat)
{
    TempRoot          root;
    const std::string accounts = root.Path() + "/accounts.txt";
    ASSERT_TRUE(AddAccount(accounts, "alice", "alice-secret-words"));
    ASSERT_TRUE(AddAccount(accounts, "bob", "bob-secret-words"));
    EXPECT_FALSE(AddAccount(accounts, "bob", "again"));   // taken
    std::ifstream     file(accounts);
    std::stringstream stored;
    stored << file.rdbuf();
    // The stored file holds neither password's text.
    EXPECT_EQ(stored.str().find("secret"), std::string::npos);

    const uint16_t masterPort = FreePort();
    CMasterProcess master(masterPort, { "--accounts", accounts });
    ASSERT_TRUE(master.WaitFor("Master server listening", 20)) << master.Output();
    EXPECT_TRUE(master.Logged("Master server: 2 accounts"));
    // Clears what an earlier test left in the console and in the log-in state that the first
    // log-in is waited on.
    ClearConsole();
    MasterLoginState = 0;

    // Alice's link is the game's own, so that the lobby chat reaches its lines.
    CMasterClient& alice = g_Client.m_MasterClient;
    CMasterClient  bob, stranger;
    for (CMasterClient* link : { &alice, &bob, &stranger })
    {
        link->m_MasterPort = masterPort;
        ASSERT_TRUE(link->Connect("127.0.0.1"));
    }
    // The last letter is wrong; the refusal sets MasterLoginState to 255.
    alice.SendLogin("alice", "alice-secret-wordz");
    ASSERT_TRUE(PumpLinks(master, { &alice }, [] { return MasterLoginState == 255; })) << master.Output();
    EXPECT_TRUE(master.Logged("refused a log-in with a wrong proof"));
    alice.SendLogin("alice", "alice-secret-words");
    bob.SendLogin("bob", "bob-secret-words");
    stranger.SendLogin("mallory", "guess");
    // Two wrong-proof refusals: Alice's first try and the unknown "mallory".
    ASSERT_TRUE(PumpLinks(master, { &alice, &bob, &stranger }, [&] {
        return alice.m_AccountID == 1 && bob.m_AccountID == 2 && master.Count("a log-in with a wrong proof from") == 2;
    })) << master.Output();
    EXPECT_TRUE(master.Logged("Master server: 'alice' logged in"));
    EXPECT_STREQ(alice.m_AccountName, "alice");
    EXPECT_EQ(stranger.m_AccountID, -1);

    alice.RequestOnlinePlayers();
    ASSERT_TRUE(PumpLinks(master, { &alice }, [&] { return alice.m_OnlineCount == 2; })) << master.Output();
    std::vector<std::string> online = { alice.m_OnlinePlayers[0].name, alice.m_OnlinePlayers[1].name };
    // Sorted, because the master's order of online players is not relied on.
    std::sort(online.begin(), online.end());
    EXPECT_EQ(online, (std::vector<std::string>{ "alice", "bob" }));

    // Bob speaks under his account's name; the stranger is not heard.
    g_Client.ClearChatLines();
    // A line from a link that never logged in, posing as Alice.
    stranger.SendChatLine("<alice> I am alice", D3DXCOLOR(1, 1, 1, 1), -1);
    // The master prefixes the account's name and turns the newline into a space.
    bob.SendChatLine("hello\nlobby", D3DXCOLOR(1, 1, 1, 1), 7);
    ASSERT_TRUE(PumpLinks(master, { &alice, &bob, &stranger }, [] { return g_Client.m_ChatLines[0][0] != '\0'; }))
        << master.Output();
    EXPECT_STREQ(g_Client.m_ChatLines[0], "<bob> hello lobby");
    // The second line is empty: the stranger's line never reached the lobby.
    EXPECT_STREQ(g_Client.m_ChatLines[1], "");
    // The stranger's line comes on a connection of its own: it may reach
    // the master after Bob's.
    EXPECT_TRUE(master.WaitFor("which is not logged in, dropped", 5)) << master.Output();
    EXPECT_TRUE(master.Logged("a chat line from 127.0.0.1:"));

    const std::string& output = master.Output();
    // The passwords appear neither in the master's output nor in the game's console.
    EXPECT_EQ(output.find("secret"), std::string::npos);
    EXPECT_FALSE(ConsoleHas("secret"));
    for (CMasterClient* link : { &alice, &bob, &stranger })
        link->Disconnect(100);
    // The chat lines are cleared again so that later tests start from empty ones.
    g_Client.ClearChatLines();
}
