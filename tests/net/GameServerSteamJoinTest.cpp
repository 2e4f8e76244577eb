// A game server and the game's client on 127.0.0.1 sharing one local store:
// the joining player's online statistics are read under the SteamID his
// join claims when the store vouches for it, written back each from its own
// field during a match; a claimed SteamID the store does not know is never
// read or written.
#include "net/Client.h"
#include "net/ClientServices.h"
#include "net/GameMessages.h"
#include "net/Server.h"
#include "net/Steamworks.h"
#include "tests/net/NetTestWorld.h"
#include "tests/net/RawPeer.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "world/FileDigests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace
{
    // Callbacks that accept each argument list and ignore it. SetUp installs them as
    // g_ClientServices so the client's calls into the game have no effect during a test, and
    // TearDown puts kGameClientServices back.
    const ClientServices kQuietClientServices = {
        [](const char*, double) {}, [](int32_t, int32_t) {}, [](const char*) {}, [](float) {}, [](int32_t) {},
        [] {},                      [] {},
    };

    // Two public individual SteamIDs, for accounts 4242 and 777. SetUp writes only kAnnID into
    // Accounts.txt, which makes kStrangerID the ID the server's store cannot vouch for.
    const uint64_t kAnnID = CSteamID(4242, 1, k_EAccountTypeIndividual, k_EUniversePublic).ConvertToUint64();
    const uint64_t kStrangerID = CSteamID(777, 1, k_EAccountTypeIndividual, k_EUniversePublic).ConvertToUint64();

    // Name of the user running the test, taken from the password database. Falls back to "Player"
    // when getpwuid finds no entry or the name is empty. SetUp writes it beside kAnnID, and the
    // assertion that g_SteamLocalID equals kAnnID depends on that line matching.
    std::string SystemUser()
    {
        const passwd* entry = getpwuid(getuid());
        return entry && entry->pw_name && entry->pw_name[0] ? entry->pw_name : "Player";
    }

    class GameServerSteamJoin : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_pHarness = MakeNetTestWorld("<Entities><Entity Name=\"Soldier\"/></Entities>\n");
            ASSERT_NE(m_pHarness, nullptr);
            // The store's files must exist before CSteamworks::Initialize reads them. The seeded
            // stats (deaths 2, kills 3, XP 7) are what the first test expects to load and then to
            // find unchanged between matches.
            Root().WriteFile("Online.xml", "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\"/>\n");
            Root().WriteFile("data/LocalStore/Accounts.txt", std::to_string(kAnnID) + " " + SystemUser() + " Ann\n");
            Root().WriteFile(StatsPath(kAnnID), "stat OnlineDeaths 2\nstat OnlineKills 3\nstat OnlineXP 7\n");
            g_ClientServices = kQuietClientServices;
            CSteamworks::Initialize();
            ASSERT_EQ(g_SteamLocalID, kAnnID);
            m_pServer = std::make_unique<CServer>();
            ASSERT_TRUE(m_pServer->Start(8, 0, 0, "127.0.0.1"));
            m_pServer->StartSteam();
            g_Client.Initialize();
            ASSERT_NE(g_Client.m_pPeer, nullptr);
        }

        // Teardown runs in the reverse order of SetUp: client first, then the server's Steam side
        // and the server, then the Steam globals zeroed and the game's services restored. Each
        // test therefore starts from the same globals.
        void TearDown() override
        {
            g_Client.Disconnect();
            g_Client.Destroy();
            // m_pServer is still null when an assertion in SetUp returned before make_unique.
            if (m_pServer)
                m_pServer->ShutdownSteam();
            m_pServer.reset();
            CSteamworks::Shutdown();
            g_SteamPersonaName[0] = '\0';
            g_SteamLocalID = 0;
            g_ClientServices = kGameClientServices;
            m_pHarness.reset();
        }

        static std::string StatsPath(uint64_t id) { return "data/LocalStore/Stats_" + std::to_string(id) + ".txt"; }

        // The server's receive side, its platform callbacks at the harness's
        // time, and the client's frame.
        bool Pump(std::initializer_list<CRawPeer*> peers, const std::function<bool()>& done, int timeoutMs = 15000)
        {
            // One round drives the server's receive, its Steam update at the test-chosen clock
            // m_Now (not wall time), and the client frame, until done holds or timeoutMs passes.
            return PumpUntil(
                peers,
                [this] {
                    m_pServer->ReceivePackets();
                    m_pServer->UpdateSteam(m_Now);
                    g_Client.Update();
                },
                done, timeoutMs);
        }

        // Returns the first in-use slot whose recorded SteamID equals the claimed one, or -1. The
        // wait conditions use -1 as "not joined yet".
        int SlotOf(uint64_t claimed) const
        {
            for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
                if (m_pServer->m_PlayerInUse[slot] && m_pServer->m_PlayerSteamID[slot] == claimed)
                    return slot;
            return -1;
        }

        // A raw peer's join under a claimed SteamID, with the right digests.
        void JoinAs(CRawPeer& peer, const char* name, uint64_t claimed)
        {
            // Gives the MD5 digests of the three description files so the server accepts the join;
            // a wrong digest would stop the join before a slot is filled.
            static const char* const files[3] = { "data/EntityDescriptions.xml", "data/VehicleDescriptions.xml",
                                                  "data/ModEntityDescriptions.xml" };
            // Zero-initialised, so the name bytes after nameLength stay zero; the name is copied
            // without its terminator.
            JoinRequestMessage join {};
            join.version = kNetcodeVersion;
            join.steamId = claimed;
            join.nameLength = int32_t(strlen(name));
            memcpy(join.name, name, strlen(name));
            for (int i = 0; i < 3; ++i)
            {
                Md5Context context;
                ASSERT_TRUE(GenerateFileMd5Hash(&context, files[i]));
                ASSERT_TRUE(GenerateStringFromMd5(&context, join.digests[i], 34));
            }
            // The join request goes out only after the connection is accepted. An ASSERT here
            // returns from JoinAs alone, so the caller must check the slot again.
            ASSERT_EQ(peer.m_pPeer->Connect("127.0.0.1", uint16_t(m_pServer->m_Port), nullptr, 0),
                      CONNECTION_ATTEMPT_STARTED);
            ASSERT_TRUE(Pump({ &peer }, [&] { return peer.Count(ID_CONNECTION_REQUEST_ACCEPTED) == 1; }));
            BitStream out;
            WriteJoinRequest(out, join);
            peer.Send(out, SystemAddress("127.0.0.1", uint16_t(m_pServer->m_Port)));
            ASSERT_TRUE(Pump({ &peer }, [&] { return SlotOf(claimed) != -1; }));
        }

        // Read from the temp root; the first test streams it into its failure message so the
        // server's reasons show.
        std::string Log() const { return Root().ReadFile("GameServerLog.txt"); }
        const TempRoot& Root() const { return m_pHarness->Root(); }

        std::unique_ptr<CWorldHarness> m_pHarness;
        std::unique_ptr<CServer>       m_pServer;
        // Starts at 1000.0; tests move the server's platform clock only by assigning this.
        double                         m_Now = 1000.0;
    };
}

TEST_F(GameServerSteamJoin, TheJoiningPlayersStatisticsAreReadAtJoinAndWrittenEachFromItsOwnField)
{
    // The client joins only after the server's own Steam log-on has completed.
    ASSERT_TRUE(Pump({}, [&] { return m_pServer->m_SteamConnected == 1; }));   // the server's log-on
    g_Client.Connect("127.0.0.1", uint16_t(m_pServer->m_Port));
    ASSERT_TRUE(Pump({}, [&] { return SlotOf(kAnnID) != -1; })) << Log();
    const int slot = SlotOf(kAnnID);
    EXPECT_EQ(m_pServer->m_PlayerStatsSteamID[slot], kAnnID);
    // Loading finishes some rounds after the join. The seeded file then yields 7, 3 and 2 in their
    // own fields.
    ASSERT_TRUE(Pump({}, [&] { return m_pServer->m_PlayerSteamStats[slot].loaded != 0; }));
    EXPECT_EQ(m_pServer->m_PlayerSteamStats[slot].onlineXP, 7);
    EXPECT_EQ(m_pServer->m_PlayerSteamStats[slot].onlineKills, 3);
    EXPECT_EQ(m_pServer->m_PlayerSteamStats[slot].onlineDeaths, 2);

    // Three distinct values, so a field written from another's slot would show in the file.
    m_pServer->m_PlayerSteamStats[slot].onlineXP = 50;
    m_pServer->m_PlayerSteamStats[slot].onlineKills = 4;
    m_pServer->m_PlayerSteamStats[slot].onlineDeaths = 9;
    m_pServer->m_ServerState = 0;   // between matches nothing is written
    // The clock jumps to 20000 before both calls, so only m_ServerState differs between the write
    // that is held back and the one that happens.
    m_Now = 20000.0;
    m_pServer->UpdateSteam(m_Now);
    EXPECT_EQ(Root().ReadFile(StatsPath(kAnnID)), "stat OnlineDeaths 2\nstat OnlineKills 3\nstat OnlineXP 7\n");
    m_pServer->m_ServerState = 3;
    m_pServer->UpdateSteam(m_Now);
    // The file keeps the order Deaths, Kills, XP, each line carrying the value just set: 9, 4, 50.
    EXPECT_EQ(Root().ReadFile(StatsPath(kAnnID)), "stat OnlineDeaths 9\nstat OnlineKills 4\nstat OnlineXP 50\n");
}

TEST_F(GameServerSteamJoin, AClaimedSteamIDTheStoreDoesNotKnowIsNeverReadOrWritten)
{
    CRawPeer stranger;
    // A raw peer whose join claims an ID absent from Accounts.txt.
    JoinAs(stranger, "Mallory", kStrangerID);
    const int slot = SlotOf(kStrangerID);
    ASSERT_NE(slot, -1);
    // Zero marks a slot with no store identity behind its claim.
    EXPECT_EQ(m_pServer->m_PlayerStatsSteamID[slot], 0u);
    EXPECT_NE(Log().find("SteamID '" + std::to_string(kStrangerID) + "' is not known to the server's store"),
              std::string::npos);
    // The slot gets a loaded-looking record with a changed XP during a match, the state in which
    // the first test did see a write.
    m_pServer->m_PlayerSteamStats[slot].onlineXP = 999;
    m_pServer->m_PlayerSteamStats[slot].loaded = 1;   // even a record that looks loaded
    m_pServer->m_ServerState = 3;
    // Two 300 ms rounds with a condition that never holds, each at a later clock, give the server
    // every chance to write.
    for (double now : { 10000.0, 20000.0 })
    {
        m_Now = now;
        Pump({ &stranger }, [] { return false; }, 300);
    }
    // Ann is never joined here, so her seeded file must also stay as written.
    EXPECT_FALSE(std::filesystem::exists(Root().Native(StatsPath(kStrangerID))));
    EXPECT_EQ(Root().ReadFile(StatsPath(kAnnID)), "stat OnlineDeaths 2\nstat OnlineKills 3\nstat OnlineXP 7\n");
}
