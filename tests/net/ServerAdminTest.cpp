// Running a game server: the configuration and rotation files, the round
// cycle on the harness clock, the operator's actions by name fragment, the
// player limit and the remote console, with raw peers as the players.
#include "net/Server.h"
#include "net/GameMessages.h"
#include "tests/net/NetTestWorld.h"
#include "tests/net/RawPeer.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "world/FileDigests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
    // Join hashes each of these files, in this order, into join.digests[0], [1] and [2]; a join
    // only counts as done once the server answers with the start-game message.
    const char* const kDescriptionFiles[3] = { "data/EntityDescriptions.xml", "data/VehicleDescriptions.xml",
                                               "data/ModEntityDescriptions.xml" };

    // Each test gets a fresh world and server; g_ServerRoundOver is a global, so it is zeroed both
    // before and after each test so that one test's round end cannot leak into the next.
    class ServerAdmin : public testing::Test
    {
    protected:
        void SetUp() override
        {
            g_ServerRoundOver = 0;
            // The harness also owns the temporary root that WriteFile, Log and the server's
            // GameServerLog.txt all use.
            m_pHarness = MakeNetTestWorld("<Entities><Entity Name=\"Soldier\"/></Entities>\n");
            ASSERT_NE(m_pHarness, nullptr);
            m_pServer = std::make_unique<CServer>();
        }

        void TearDown() override
        {
            // The server is destroyed before the harness, the reverse of the order SetUp created
            // them in.
            m_pServer.reset();
            m_pHarness.reset();
            g_ServerRoundOver = 0;
        }

        void Listen()
        {
            // m_Server is read back from m_Port after Start, so every test that connects peers
            // must call Listen first.
            ASSERT_TRUE(m_pServer->Start(64, 0, 0, "127.0.0.1"));
            m_Server = SystemAddress("127.0.0.1", uint16_t(m_pServer->m_Port));
        }

        bool Pump(std::initializer_list<CRawPeer*> peers, const std::function<bool()>& done)
        {
            // The server is pumped only through this step: ReceivePackets runs once per round
            // before the peers drain, so server replies and peer messages interleave in one
            // thread.
            return PumpUntil(peers, [this] { m_pServer->ReceivePackets(); }, done);
        }

        // A raw peer that has joined under the name (140 received).
        std::unique_ptr<CRawPeer> Join(const char* name)
        {
            auto peer = std::make_unique<CRawPeer>();
            // The Connect result is not checked; the wait on the accepted message below is what
            // fails the test if the connection never forms.
            peer->m_pPeer->Connect("127.0.0.1", m_Server.GetPort(), nullptr, 0);
            EXPECT_TRUE(Pump({ peer.get() }, [&] { return peer->Count(ID_CONNECTION_REQUEST_ACCEPTED) == 1; }));
            // Zero-initialised, so the name bytes past nameLength and any unused digest bytes stay
            // zero; the name itself is copied without a terminator.
            JoinRequestMessage join{};
            join.version = 13;
            join.nameLength = int32_t(strlen(name));
            memcpy(join.name, name, strlen(name));
            for (int i = 0; i < 3; ++i)
            {
                Md5Context context;
                EXPECT_TRUE(GenerateFileMd5Hash(&context, kDescriptionFiles[i]));
                EXPECT_TRUE(GenerateStringFromMd5(&context, join.digests[i], kDigestFieldLength));
            }
            BitStream out;
            WriteJoinRequest(out, join);
            peer->Send(out, m_Server);
            // Exactly one start-game message marks the join; the round test later waits for a
            // second one per peer.
            EXPECT_TRUE(Pump({ peer.get() }, [&] { return peer->Count(MSG_START_GAME) == 1; }));
            return peer;
        }

        // Slots filled without a network, for the actions that only read them.
        void Seat(int slot, const char* name)
        {
            // Only the in-use flag and the name are set: no connection and no entity, so this
            // suits only actions that read these two fields. snprintf truncates to
            // kPlayerNameLength - 1 characters and always terminates.
            m_pServer->m_PlayerInUse[slot] = 1;
            snprintf(m_pServer->m_PlayerNames[slot], kPlayerNameLength, "%s", name);
        }

        void WriteFile(const char* name, const std::string& text) const { m_pHarness->Root().WriteFile(name, text); }
        // The whole log is read on every call, so Logged matches anything written since SetUp, not
        // just the latest entry; tests that need new output compare sizes instead.
        std::string Log() const { return m_pHarness->Root().ReadFile("GameServerLog.txt"); }
        bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

        void SendRemoteCommand(CRawPeer& peer, const char* password, const char* command)
        {
            // m{} zeroes both fields, and the copies stop one byte short, so password and command
            // always end in a zero even when too long.
            RemoteConsoleMessage m{};
            strncpy(m.password, password, sizeof(m.password) - 1);
            strncpy(m.command, command, sizeof(m.command) - 1);
            std::vector<uint8_t> bytes(kRemoteConsoleSize);
            EncodeRemoteConsole(m, bytes.data());
            // Sent as raw bytes in the fixed kRemoteConsoleSize form, reliable and ordered by
            // default.
            peer.Send(bytes, m_Server);
        }

        std::unique_ptr<CWorldHarness> m_pHarness;
        std::unique_ptr<CServer>       m_pServer;
        SystemAddress                  m_Server;
    };
}

TEST_F(ServerAdmin, TheRotationAdvancesWrapsAndReadsShortLines)
{
    // Three entries: the comment and blank lines are skipped, the \r\n ending is accepted, and the
    // lone 7 is a short line whose missing fields leave a unit limit of 0.
    WriteFile("rotation.txt", "1 0 2\n// a comment\n\n2 5 1\r\n7\n");
    ASSERT_TRUE(m_pServer->LoadMapRotation("rotation.txt"));
    EXPECT_TRUE(Logged("Successfully loaded server map rotation file 'rotation.txt', 3 entries!"));
    struct Visit { int32_t server; uint8_t limit; };
    const Visit visits[] = { { 2, 1 }, { 7, 0 }, { 1, 2 }, { 2, 1 } };   // entries 1, 2, 0, 1
    // The first NextMap after loading lands on entry 1, then 2, then wraps to 0 and on to 1; the
    // gameplay mode is expected to be 3 for every one of the three entries.
    for (const Visit& v : visits)
    {
        m_pServer->NextMap();
        EXPECT_EQ(m_pServer->m_ServerNumber, v.server);
        EXPECT_EQ(m_pServer->m_UnitLimit, v.limit);
        EXPECT_EQ(m_pServer->m_GameplayMode, 3);
    }

    // A shorter rotation loaded while the index is past its end starts again.
    m_pServer->NextMap();   // index 2
    WriteFile("short.txt", "4 0 1\n");
    // Index 2 is past the end of this one-entry rotation, so the next NextMap must come back to
    // entry 0 rather than read beyond it.
    ASSERT_TRUE(m_pServer->LoadMapRotation("short.txt"));
    m_pServer->NextMap();
    EXPECT_EQ(m_pServer->m_MapRotationIndex, 0);
    EXPECT_EQ(m_pServer->m_ServerNumber, 4);

    // A failed load leaves the rotation empty, and NextMap on an empty rotation leaves the server
    // number as it was.
    EXPECT_FALSE(m_pServer->LoadMapRotation("missing.txt"));
    EXPECT_TRUE(Logged("*ERROR! Failed to load server map rotation file 'missing.txt'!"));
    EXPECT_TRUE(m_pServer->m_MapRotation.empty());
    m_pServer->NextMap();
    EXPECT_EQ(m_pServer->m_ServerNumber, 4);   // nothing to advance to
}

TEST_F(ServerAdmin, TheConfigurationFileRunsEachLineOnTheServerConsole)
{
    // Eight lines are counted: the comment line is counted but not run, "x" does nothing, the
    // welcome text is no command and goes out as server chat, the long line splits into 511 and 89
    // characters, and end_game runs but ends nothing.
    WriteFile("server.cfg", "name Test Server\n// set_victory_score 1\nset_victory_score 250\nx\n"
                            "Welcome to the test\n" + std::string(600, 'w') + "\nend_game\n");
    // The reader is static and is handed the server it runs commands on.
    ASSERT_TRUE(CServer::ExecuteConfigFile(m_pServer.get(), "server.cfg"));
    EXPECT_STREQ(m_pServer->m_ServerName, "Test Server");
    EXPECT_EQ(m_pServer->m_VictoryScore, 250);
    EXPECT_TRUE(Logged("@SERVER: Welcome to the test"));
    EXPECT_EQ(g_ServerRoundOver, 0);   // a configuration file ends no round
    // The 600-character line is read as 511 characters and the rest.
    EXPECT_TRUE(Logged("Successfully executed server config file 'server.cfg', 8 lines!")) << Log();

    // A missing file returns false and is reported in the log.
    EXPECT_FALSE(CServer::ExecuteConfigFile(m_pServer.get(), "none.cfg"));
    EXPECT_TRUE(Logged("*ERROR! Failed to load server config file 'none.cfg'!"));
}

TEST_F(ServerAdmin, NameFragmentsFindTheFirstPlayerInSlotOrder)
{
    // Bobby sits in slot 5 ahead of Bob in slot 9, and slot 1 holds a matching name but is not in
    // use.
    Seat(5, "Bobby");
    Seat(9, "Bob");
    Seat(2, "alice");
    m_pServer->m_PlayerInUse[1] = 0;
    snprintf(m_pServer->m_PlayerNames[1], kPlayerNameLength, "BOB the gone");
    struct Row { bool (CServer::*action)(const char*); const char* fragment; bool found; const char* logged; };
    // Matching ignores case: "BO" and "bob" both find Bobby in slot 5 before Bob in slot 9, slot 1
    // is skipped because it is not in use, and "LIC" matches inside "alice". A null fragment finds
    // nobody, and no log text is checked for it.
    const Row rows[] = {
        { &CServer::WarnPlayer, "BO", true, "*Warning player Bobby!*" },
        { &CServer::KickPlayer, "bob", true, "*Kicking player Bobby from server!*" },
        { &CServer::WarnPlayer, "LIC", true, "*Warning player alice!*" },
        { &CServer::KickPlayer, "zed", false, "Kick: No players found with name fragment 'zed'!" },
        { &CServer::WarnPlayer, "zed", false, "Warn: No players found with name fragment 'zed'!" },
        { &CServer::KillPlayer, "zed", false, "Kill: No players found with name fragment 'zed'!" },
        { &CServer::KillPlayer, nullptr, false, nullptr },
    };
    for (const Row& r : rows)
    {
        // Each action is called through its member pointer; the streamed fragment names the
        // failing row.
        EXPECT_EQ((m_pServer.get()->*r.action)(r.fragment), r.found) << (r.fragment ? r.fragment : "null");
        if (r.logged != nullptr)
            EXPECT_TRUE(Logged(r.logged)) << r.logged;
    }
    // A kill target without an entity is found, and nobody is killed.
    EXPECT_TRUE(m_pServer->KillPlayer("bob"));
    // Seated players have no soldier entity, so KillPlayer reports the match but writes no kill
    // line.
    EXPECT_FALSE(Logged("Killing player"));
}

TEST_F(ServerAdmin, ScoresAndTheNameDisplayMode)
{
    Seat(3, "Ann");
    // Stat 0 adds to kills, 1 to deaths and 2 to score, and score also adds to onlineXP; stat 7 is
    // not checked here.
    m_pServer->AddPlayerStat(3, 0, 2);
    m_pServer->AddPlayerStat(3, 1, 1);
    m_pServer->AddPlayerStat(3, 2, 15);
    m_pServer->AddPlayerStat(3, 7, 99);
    // Slot 4 is not in use and slot 70 is past the slots, so neither call may change anything, and
    // the second must not write out of range.
    m_pServer->AddPlayerStat(4, 0, 5);    // not in use
    m_pServer->AddPlayerStat(70, 0, 5);   // no slot
    EXPECT_EQ(m_pServer->m_PlayerKills[3], 2);
    EXPECT_EQ(m_pServer->m_PlayerDeaths[3], 1);
    EXPECT_EQ(m_pServer->m_PlayerScore[3], 15);
    EXPECT_EQ(m_pServer->m_PlayerSteamStats[3].onlineXP, 15);
    EXPECT_EQ(m_pServer->m_PlayerKills[4], 0);
    m_pServer->m_VictoryScore = 40;
    // ResetScores zeroes the players' kills and scores and sets team 1's score to the victory
    // score, 40 here.
    m_pServer->ResetScores();
    EXPECT_EQ(m_pServer->m_PlayerKills[3], 0);
    EXPECT_EQ(m_pServer->m_PlayerScore[3], 0);
    EXPECT_EQ(m_pServer->m_TeamScores[1], 40);

    m_pServer->SetNameDisplayMode(1);
    // Mode 2 is refused with an error in the log and the mode stays at 1.
    m_pServer->SetNameDisplayMode(2);
    EXPECT_EQ(m_pServer->m_NameDisplayMode, 1);
    EXPECT_TRUE(Logged("*Server name display mode: Only your team!*"));
    EXPECT_TRUE(Logged("*CServer::SetNameDisplayMode() error!*"));
}

TEST_F(ServerAdmin, ARoundEndsAndTheNextStartsTwentySecondsLater)
{
    Listen();
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    // The server keys slots by the address it sees the peer come from, which the peer itself
    // reports through GetExternalID.
    int annSlot = m_pServer->FindPlayerSlot(ann->m_pPeer->GetExternalID(UNASSIGNED_SYSTEM_ADDRESS));
    ASSERT_NE(annSlot, -1);
    m_pServer->m_PlayerKills[annSlot] = 3;
    m_pServer->m_PlayerScore[annSlot] = 30;

    m_pServer->EndGame("Switching to next map...", -1, 1);
    ASSERT_TRUE(Pump({ ann.get(), bob.get() }, [&] { return ann->Count(MSG_GAME_OVER) == 1 && bob->Count(MSG_GAME_OVER) == 1; }));
    GameOverMessage over;
    ASSERT_TRUE(DecodeGameOver(ann->Last(MSG_GAME_OVER)->data.data(), ann->Last(MSG_GAME_OVER)->data.size(), over));
    EXPECT_STREQ(over.text, "Switching to next map...");
    EXPECT_EQ(over.result, -1);
    // The game-over message carries 20000 milliseconds, while the log line below shows the same
    // wait as 20 seconds.
    EXPECT_EQ(over.timeToNextRound, 20000);
    EXPECT_EQ(g_ServerRoundOver, 1);
    EXPECT_TRUE(Logged("END GAME - 'Switching to next map...', -1 WINS, Time Until Restart: 20"));

    double end = m_pHarness->Now();
    // One millisecond short of 20000 the round is still over; at exactly 20000 UpdateRound starts
    // the next one.
    m_pHarness->SetNow(end + 19999.0);
    m_pServer->UpdateRound(m_pHarness->Now());
    EXPECT_EQ(g_ServerRoundOver, 1);
    m_pHarness->SetNow(end + 20000.0);
    m_pServer->UpdateRound(m_pHarness->Now());
    EXPECT_EQ(g_ServerRoundOver, 0);
    // The restart sends every joined player a second start-game message and clears the kills,
    // score and soldier entity of each slot.
    ASSERT_TRUE(Pump({ ann.get(), bob.get() }, [&] { return ann->Count(MSG_START_GAME) == 2 && bob->Count(MSG_START_GAME) == 2; }));
    EXPECT_EQ(m_pServer->m_PlayerKills[annSlot], 0);
    EXPECT_EQ(m_pServer->m_PlayerScore[annSlot], 0);
    EXPECT_EQ(m_pServer->m_PlayerSoldierEntity[annSlot], -1);
    EXPECT_TRUE(Logged("***** STARTING THE NEXT GAME *****"));
    EXPECT_TRUE(Logged("***** FINISHED STARTING THE NEXT GAME *****"));
}

TEST_F(ServerAdmin, KicksAndThePlayerLimitCloseTheConnection)
{
    Listen();
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto cid = Join("Cid");
    auto dan = Join("Dan");
    // The limit counts in slot order, which the joins chose at random.
    CRawPeer* peers[] = { ann.get(), bob.get(), cid.get(), dan.get() };
    // The table assumes FindPlayerSlot returns 0 to 63 for each joined peer; empty entries are
    // dropped below to leave slot order.
    std::vector<CRawPeer*> bySlot(64, nullptr);
    for (CRawPeer* p : peers)
        bySlot[size_t(m_pServer->FindPlayerSlot(p->m_pPeer->GetExternalID(UNASSIGNED_SYSTEM_ADDRESS)))] = p;
    std::vector<CRawPeer*> order;
    for (CRawPeer* p : bySlot)
        if (p != nullptr)
            order.push_back(p);
    ASSERT_EQ(order.size(), 4u);

    // With a limit of 2 the two lowest slots stay, and the other two each get MSG_KICKED followed
    // by a disconnection.
    m_pServer->EnforcePlayerLimit(2);
    ASSERT_TRUE(Pump({ ann.get(), bob.get(), cid.get(), dan.get() }, [&] {
        return order[2]->Count(ID_DISCONNECTION_NOTIFICATION) == 1 && order[3]->Count(ID_DISCONNECTION_NOTIFICATION) == 1;
    }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(order[size_t(i)]->Count(MSG_KICKED), i < 2 ? 0 : 1) << i;
    KickedMessage kicked;
    ASSERT_TRUE(DecodeKicked(order[3]->Last(MSG_KICKED)->data.data(), order[3]->Last(MSG_KICKED)->data.size(), kicked));
    EXPECT_STREQ(kicked.reason, "Kicked from Server! Gameplay mode only supports 2 players!");
    EXPECT_TRUE(Logged("Enforcing 2 player limit!"));

    // The warned player gets 206; the kicked one the admin's reason, then the end.
    const char* first = m_pServer->m_PlayerNames[m_pServer->FindPlayerSlot(order[0]->m_pPeer->GetExternalID(UNASSIGNED_SYSTEM_ADDRESS))];
    // Two characters from the second onward (Ann gives "nn", Dan gives "an"); order[0] holds the
    // lowest slot and lookup takes the first match in slot order, so the fragment finds it even
    // when a higher slot's name, such as Ann's for "an", also contains it.
    std::string fragment = std::string(first).substr(1, 2);
    EXPECT_TRUE(m_pServer->WarnPlayer(fragment.c_str()));
    EXPECT_TRUE(m_pServer->KickPlayer(fragment.c_str()));
    // The warn and kick are both sent before the wait; ordered delivery puts them ahead of the
    // disconnection.
    ASSERT_TRUE(Pump({ order[0] }, [&] { return order[0]->Count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    EXPECT_EQ(order[0]->Count(MSG_WARNED), 1);
    ASSERT_TRUE(DecodeKicked(order[0]->Last(MSG_KICKED)->data.data(), order[0]->Last(MSG_KICKED)->data.size(), kicked));
    EXPECT_STREQ(kicked.reason, "Kicked from server by admin!");
}

TEST_F(ServerAdmin, TheRemoteConsoleNeedsTheServersPassword)
{
    Listen();
    auto ann = Join("Ann");
    auto run = [&](const char* password, const char* command) {
        // run records the log length before sending and waits until the log grows or the peer is
        // disconnected, so each refused or accepted command must leave a log line.
        size_t before = Log().size();
        SendRemoteCommand(*ann, password, command);
        return Pump({ ann.get() }, [&] { return Log().size() > before || ann->Count(ID_DISCONNECTION_NOTIFICATION) > 0; });
    };

    ASSERT_TRUE(run("", "name Taken"));
    // With no password set, every remote command is refused, whatever password it carries.
    EXPECT_TRUE(Logged("Remote console command from player 'Ann' refused: the server has no remote console password."));
    EXPECT_STRNE(m_pServer->m_ServerName, "Taken");

    // Set through the local console, not remotely, and with restarts off.
    m_pServer->ExecuteConsoleCommand("rcon_password s3cret", "rcon_password", false, true);
    for (int attempt = 1; attempt <= 4; ++attempt)
        ASSERT_TRUE(run("wrong", "name Taken"));
    // Four wrong passwords in a row are only counted; the fifth ends the connection.
    EXPECT_TRUE(Logged("refused: wrong password (4 of 5)."));
    EXPECT_EQ(ann->Count(MSG_KICKED), 0);

    ASSERT_TRUE(run("s3cret", "name Remote Name"));
    EXPECT_STREQ(m_pServer->m_ServerName, "Remote Name");
    EXPECT_TRUE(Logged("Remote console command from player 'Ann': name Remote Name"));
    // A remote command cannot change the password, even with the right one.
    ASSERT_TRUE(run("s3cret", "rcon_password changed"));
    EXPECT_STREQ(m_pServer->m_RemoteAdminPassword, "s3cret");

    // A right password starts the count again; the fifth wrong one in a row ends the connection.
    for (int attempt = 1; attempt <= 4; ++attempt)
        ASSERT_TRUE(run("s3cre", "name Taken"));
    EXPECT_EQ(ann->Count(MSG_KICKED), 0);
    ASSERT_TRUE(run("s3cretX", "name Taken"));
    ASSERT_TRUE(Pump({ ann.get() }, [&] { return ann->Count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    EXPECT_EQ(ann->Count(MSG_KICKED), 1);
    EXPECT_STREQ(m_pServer->m_ServerName, "Remote Name");
    // The password never reaches the log, neither from the local setting nor from remote attempts.
    EXPECT_EQ(Log().find("s3cret"), std::string::npos);
}
