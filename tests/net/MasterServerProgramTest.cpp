// skarnhold-master as its own process on 127.0.0.1: a dedicated server (its
// own process too, in the fixture city) posts itself there through its page
// look-up, and a master link in the test finds it, measures its ping and sees
// it leave; then a hostile peer breaks every limit while an honest one is
// served throughout.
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

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // Where the test serves the page that names the master server.
    const char kMasterPagePath[] = "/skarnhold/MasterServer.html";

    const float kGround = 1523.5f;
    const float kNavHalfSize = 400.0f;

    uint16_t FreePort()
    {
        CRawPeer probe;
        return probe.Port();
    }

    std::string SourceDataFile(const std::string& path)
    {
        std::ifstream     in(std::string(SKARNHOLD_SOURCE_ROOT) + path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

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
        for (int i = 2; i < rules; ++i)
            entry.SetRule(("Rule" + std::to_string(i)).c_str(), nullptr, i);
        BitStream out;
        out.Write(static_cast<uint8_t>(ID_MASTER_SERVER_LIST));
        CMasterCommon::SerializeServer(entry, &out);
        return Bytes(out);
    }

    bool Connect(CRawPeer& peer, uint16_t port)
    {
        peer.m_pPeer->Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 12, 500);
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
        in.IgnoreBits(8);
        uint16_t count = 0;
        in.Read(count);
        for (int i = 0; i < count; ++i)
        {
            GameServerEntry* entry = CMasterCommon::DeserializeServer(&in);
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
    ASSERT_TRUE(master.WaitFor("Master server listening on 127.0.0.1:" + std::to_string(masterPort), 20)) << master.Output();

    CLocalHttpServer page;
    ASSERT_TRUE(page.Started());
    page.SetPage(kMasterPagePath, 200, "127.0.0.1\n");
    const std::string online = "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\" MasterPage=\"" + page.Url(kMasterPagePath) +
                               "\" MasterPort=\"" + std::to_string(masterPort) + "\"/>\n";
    TempRoot serverRoot;
    WriteServerWorld(serverRoot, online);
    const uint16_t gamePort = FreePort();
    ProgramRun     server = StartProgram({ "dedicated", std::to_string(gamePort) }, serverRoot.Path());
    const std::string posted = "Server 127.0.0.1:" + std::to_string(gamePort) + " posted (";
    ASSERT_TRUE(master.WaitFor(posted, 75)) << master.Output() << "\n--- server ---\n" << serverRoot.ReadFile("GameServerLog.txt");
    EXPECT_TRUE(master.Logged(posted + "9 rules)"));

    // The test's own link, as the game's server finder drives it.
    TempRoot clientRoot;
    snprintf(g_OnlineSettings.m_MasterPage, sizeof(g_OnlineSettings.m_MasterPage), "%s", page.Url(kMasterPagePath).c_str());
    g_OnlineSettings.m_MasterPort = masterPort;
    CMasterClient link;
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
    EXPECT_TRUE(PumpUntil({}, [&] { link.Update(); }, [&] {
        bool f = true;
        return link.GetServerRuleInt(FindServer(link, gamePort), "Ping", &f) < kUnmeasuredPing;
    }, 10000));

    kill(server.pid, SIGTERM);
    ProgramResult ended = FinishProgram(server, 30);
    EXPECT_EQ(ended.exitCode, 0) << ended.output;
    EXPECT_TRUE(master.WaitFor("Server 127.0.0.1:" + std::to_string(gamePort) + " withdrawn", 15)) << master.Output();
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
    const std::string   hostileName = "127.0.0.1:" + std::to_string(hostile.Port());

    honest.Send(Post("127.0.0.1", 1, 2, 5555), to);
    ASSERT_TRUE(master.WaitFor("Server 127.0.0.1:5555 posted (2 rules)", 10, [&] { honest.Drain(); }));

    // An entry claiming another address is listed under the one it came from.
    hostile.Send(Post("10.1.2.3", 7777, 2, 6000), to);
    ASSERT_TRUE(master.WaitFor("Server 127.0.0.1:6000 posted (2 rules)", 10, [&] { hostile.Drain(); }));
    // A rule count beyond the message, too many rules, a post without a
    // game port, one that takes the honest server's place, an oversized
    // message, a log-in with names filling their fields.
    std::vector<uint8_t> count = Post("127.0.0.1", 1, 2, 6001);
    count[1 + 18] = 0xFF;
    count[1 + 19] = 0xFF;
    const std::vector<std::vector<uint8_t>> refused = {
        count, Post("127.0.0.1", 1, 300, 6002), Post("127.0.0.1", 1, 2, 0), Post("127.0.0.1", 1, 2, 5555),
        std::vector<uint8_t>(40000, 213),
    };
    for (const std::vector<uint8_t>& message : refused)
        hostile.Send(message, to);
    std::vector<uint8_t> login(65, 'x');
    login[0] = ID_MASTER_LOGIN;
    hostile.Send(login, to);
    ASSERT_TRUE(master.WaitFor("refused an entry for a server another connection lists from " + hostileName, 10,
                               [&] { hostile.Drain(); }))
        << master.Output();
    for (const char* reason : { "an unreadable entry", "an entry with too many rules", "an entry without a valid \"GamePort\"",
                                "a message above the size limit" })
        EXPECT_TRUE(master.Logged(std::string("refused ") + reason + " from " + hostileName)) << reason;
    ASSERT_TRUE(PumpUntil({ &hostile }, [] {}, [&] { return hostile.Find(ID_MASTER_LOGIN_ANSWER) != nullptr; }));
    EXPECT_EQ(hostile.Find(ID_MASTER_LOGIN_ANSWER)->data, (std::vector<uint8_t>{ 177, 0 }));

    honest.Send(std::vector<uint8_t>{ ID_MASTER_LIST_REQUEST }, to);
    ASSERT_TRUE(PumpUntil({ &honest }, [] {}, [&] { return honest.Count(ID_MASTER_SERVER_LIST) == 1; }));
    EXPECT_EQ(ListedIn(honest.Last(ID_MASTER_SERVER_LIST)), (std::vector<std::string>{ "127.0.0.1:5555", "127.0.0.1:6000" }));

    // A flood: the connection is cut and its entry withdrawn.
    std::vector<uint8_t> chat = { ID_MASTER_CHAT_TO_MASTER, 1, 'x', 255, 255, 255, 255, 0, 0, 0, 0 };
    for (int i = 0; i < 200; ++i)
    {
        hostile.Send(Post("127.0.0.1", 1, 2, 6000), to);
        hostile.Send(chat, to);
    }
    ASSERT_TRUE(master.WaitFor("Master server: closing " + hostileName, 20, [&] { hostile.Drain(); honest.Drain(); }))
        << master.Output();
    EXPECT_TRUE(master.Logged("Server 127.0.0.1:6000 withdrawn"));
    EXPECT_TRUE(master.Logged("refused a message above the rate limit from " + hostileName));

    honest.Send(std::vector<uint8_t>{ ID_MASTER_LIST_REQUEST }, to);
    ASSERT_TRUE(PumpUntil({ &honest }, [] {}, [&] { return honest.Count(ID_MASTER_SERVER_LIST) == 2; }));
    EXPECT_EQ(ListedIn(honest.Last(ID_MASTER_SERVER_LIST)), (std::vector<std::string>{ "127.0.0.1:5555" }));
    EXPECT_TRUE(master.Running());
}
