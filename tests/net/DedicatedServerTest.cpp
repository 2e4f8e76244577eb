// `skarnhold dedicated <port>` as its own process in a small game folder of
// the test's, with a raw peer playing a client on 127.0.0.1.
#include "net/GameMessages.h"
#include "tests/net/QueryClient.h"
#include "tests/net/RawPeer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"
#include "platform/steam/SteamTypes.h"
#include "world/FileDigests.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <cstring>
#include <string>

namespace
{
    // These are the three description files whose digests a join request carries. Each test writes
    // them as empty documents in its game folder.
    const char* const kFiles[3] = { "data/EntityDescriptions.xml", "data/VehicleDescriptions.xml", "data/ModEntityDescriptions.xml" };

    // A raw peer is started only to learn a port the system hands out. The port is released when
    // the probe is destroyed on return, so the server can bind it.
    uint16_t FreePort()
    {
        CRawPeer probe;
        return probe.Port();
    }
}

TEST(DedicatedServer, TakesAPlayerAndEndsInOrderOnSigterm)
{
    TempRoot root;
    root.WriteFile(kFiles[0], "<EntityDescriptions></EntityDescriptions>\n");
    root.WriteFile(kFiles[1], "<VehicleDescriptions></VehicleDescriptions>\n");
    root.WriteFile(kFiles[2], "<EntityDescriptions></EntityDescriptions>\n");
    root.WriteFile("Online.xml", "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\"/>\n");
    uint16_t port = FreePort();
    // The server runs as its own process with the temporary folder as its game folder. Its log,
    // GameServerLog.txt, is read from there afterwards.
    ProgramRun run = StartProgram({ "dedicated", std::to_string(port) }, root.Path());

    // The server needs a while to come up under the sanitizers: try again
    // until it answers.
    CRawPeer peer;
    bool accepted = false;
    // Failures pile up across attempts, so attempt n has failed once the failure count exceeds n.
    // For example, after two earlier failures, a third makes the count 3 > 2 and the loop tries
    // again.
    for (int attempt = 0; attempt < 20 && !accepted; ++attempt)
    {
        peer.m_pPeer->Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 4, 500);
        accepted = PumpUntil({ &peer }, [] {}, [&] {
            return peer.Count(ID_CONNECTION_REQUEST_ACCEPTED) > 0 || peer.Count(ID_CONNECTION_ATTEMPT_FAILED) > attempt;
        }, 5000) && peer.Count(ID_CONNECTION_REQUEST_ACCEPTED) > 0;
    }
    ASSERT_TRUE(accepted);
    SystemAddress server("127.0.0.1", port);

    JoinRequestMessage join{};
    join.version = 13;
    // The name is sent with its length and no terminator.
    join.nameLength = 3;
    memcpy(join.name, "Ann", 3);
    for (int i = 0; i < 3; ++i)
    {
        Md5Context context;
        ASSERT_TRUE(GenerateFileMd5Hash(&context, kFiles[i]));
        ASSERT_TRUE(GenerateStringFromMd5(&context, join.digests[i], kDigestFieldLength));
    }
    BitStream out;
    WriteJoinRequest(out, join);
    peer.Send(out, server);
    // The start-game message is the sign that the join was accepted.
    ASSERT_TRUE(PumpUntil({ &peer }, [] {}, [&] { return peer.Count(MSG_START_GAME) == 1; }, 10000));

    // SIGTERM must make the server tell its clients it is shutting down and then exit with code 0.
    kill(run.pid, SIGTERM);
    bool told = PumpUntil({ &peer }, [] {}, [&] {
        const RawMessage* last = peer.Last(MSG_NOTIFICATION);
        // Byte 0 is the message identifier, and the text starts at byte 1.
        return last != nullptr && strcmp(reinterpret_cast<const char*>(&last->data[1]), "The server is shutting down.") == 0;
    }, 10000);
    // This waits up to 30 s for the process to exit, collecting its exit code and output.
    ProgramResult result = FinishProgram(run, 30);
    EXPECT_TRUE(told);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string log = root.ReadFile("GameServerLog.txt");
    EXPECT_NE(log.find("Dedicated server starting (switches: dedicated " + std::to_string(port) + ")"), std::string::npos) << log;
    EXPECT_NE(log.find("*Ann has joined the server.*"), std::string::npos);
    EXPECT_NE(log.find("Dedicated server stopping."), std::string::npos);
}

TEST(DedicatedServer, RefusesAPortThatIsNoNumber)
{
    TempRoot root;
    // The port is not a number, so the server exits with code 2 before it starts. The reason is
    // written to the log.
    ProgramResult result = RunProgram({ "dedicated", "54x" }, root.Path(), {}, 60);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(root.ReadFile("GameServerLog.txt").find("ERROR! '54x' is no port (1 to 65535)."), std::string::npos);
}

namespace
{
    // Ends a server that a failed assertion left running.
    struct CStopUnlessFinished
    {
        // This holds a reference to run, so the guard must be declared after run and is destroyed
        // before it.
        const ProgramRun& run;
        bool finished = false;
        ~CStopUnlessFinished()
        {
            // A test that finished the program itself sets finished. Otherwise the destructor
            // kills the process and reaps it, waiting up to 10 s.
            if (!finished && run.pid > 0)
            {
                kill(run.pid, SIGKILL);
                FinishProgram(run, 10);
            }
        }
    };
}

// The whole line: a configuration file and a rotation, the operator's
// next_map and kick on standard input, the query responder on its port.
TEST(DedicatedServer, RunsItsConfigurationRotationOperatorAndQueries)
{
    // SIGPIPE is ignored, so writing to the server's standard input after the server has died
    // fails the write instead of ending the test process.
    signal(SIGPIPE, SIG_IGN);
    TempRoot root;
    root.WriteFile(kFiles[0], "<EntityDescriptions></EntityDescriptions>\n");
    root.WriteFile(kFiles[1], "<VehicleDescriptions></VehicleDescriptions>\n");
    root.WriteFile(kFiles[2], "<EntityDescriptions></EntityDescriptions>\n");
    uint16_t queryPort = FreeUdpPort();
    root.WriteFile("Online.xml", "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\" QueryAddress=\"127.0.0.1\" "
                                 "QueryPort=\"" + std::to_string(queryPort) + "\"/>\n");
    // The configuration has four lines: a name, a victory score, a comment, and a line that is no
    // command. The server says that last line as the server, as the log check at the end shows.
    root.WriteFile("server.cfg", "name Process Test Server\nset_victory_score 250\n// a comment\nHello from the config\n");
    // The rotation has three entries, which the server reports as loaded.
    root.WriteFile("rotation.txt", "3 0 2\n1 0 1\n2 0 0\n");
    uint16_t port = FreePort();
    ProgramRun run = StartProgram({ "dedicated", std::to_string(port), "server.cfg", "rotation.txt" }, root.Path(), {}, true);
    CStopUnlessFinished stop{ run };

    CRawPeer peer;
    bool accepted = false;
    for (int attempt = 0; attempt < 20 && !accepted; ++attempt)
    {
        peer.m_pPeer->Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 4, 500);
        accepted = PumpUntil({ &peer }, [] {}, [&] {
            return peer.Count(ID_CONNECTION_REQUEST_ACCEPTED) > 0 || peer.Count(ID_CONNECTION_ATTEMPT_FAILED) > attempt;
        }, 5000) && peer.Count(ID_CONNECTION_REQUEST_ACCEPTED) > 0;
    }
    ASSERT_TRUE(accepted);
    SystemAddress server("127.0.0.1", port);
    JoinRequestMessage join{};
    join.version = 13;
    join.nameLength = 5;
    memcpy(join.name, "Bobby", 5);
    for (int i = 0; i < 3; ++i)
    {
        Md5Context context;
        ASSERT_TRUE(GenerateFileMd5Hash(&context, kFiles[i]));
        ASSERT_TRUE(GenerateStringFromMd5(&context, join.digests[i], kDigestFieldLength));
    }
    BitStream out;
    WriteJoinRequest(out, join);
    peer.Send(out, server);
    ASSERT_TRUE(PumpUntil({ &peer }, [] {}, [&] { return peer.Count(MSG_START_GAME) == 1; }, 10000));

    // The query: a challenge first, then the configured name and one player.
    std::vector<uint8_t> request = InformationRequest();
    int querySocket = QuerySocket(queryPort);
    // The first query answers with a 9-byte challenge marked 'A'. Its last four bytes are appended
    // to the request, and the same request is sent again.
    std::vector<uint8_t> challenge = Query(querySocket, request);
    ASSERT_EQ(challenge.size(), 9u);
    EXPECT_EQ(challenge[4], 'A');
    request.insert(request.end(), challenge.begin() + 5, challenge.end());
    std::vector<uint8_t> information = Query(querySocket, request);
    close(querySocket);
    ASSERT_GT(information.size(), 6u);
    EXPECT_EQ(information[4], 'I');
    EXPECT_TRUE(Holds(information, std::string("Process Test Server") + '\0'));
    // The byte right after the game name and the two bytes that follow it is the player count. It
    // is 1, for Bobby.
    const std::string afterGame = std::string("Skarnhold") + '\0' + "\x39\x05";
    auto at = std::search(information.begin(), information.end(), afterGame.begin(), afterGame.end());
    ASSERT_NE(at, information.end());
    EXPECT_EQ(*(at + long(afterGame.size())), 1);   // players

    // next_map: the game over, and 20 s later the rotation's next start.
    ASSERT_TRUE(SendProgramInput(run, "next_map\n"));
    ASSERT_TRUE(PumpUntil({ &peer }, [] {}, [&] { return peer.Count(MSG_GAME_OVER) == 1; }, 10000));
    GameOverMessage over;
    ASSERT_TRUE(DecodeGameOver(peer.Last(MSG_GAME_OVER)->data.data(), peer.Last(MSG_GAME_OVER)->data.size(), over));
    EXPECT_STREQ(over.text, "Switching to next map...");
    EXPECT_EQ(over.timeToNextRound, 20000);
    ASSERT_TRUE(PumpUntil({ &peer }, [] {}, [&] { return peer.Count(MSG_START_GAME) == 2; }, 40000));
    StartGameMessage start;
    ASSERT_TRUE(DecodeStartGame(peer.Last(MSG_START_GAME)->data.data(), peer.Last(MSG_START_GAME)->data.size(), start));
    EXPECT_EQ(start.serverNumber, 1);
    EXPECT_STREQ(start.serverName, "Process Test Server");

    // kick by a fragment of the name: the reason, then the connection ends.
    ASSERT_TRUE(SendProgramInput(run, "kick OBB\n"));
    ASSERT_TRUE(PumpUntil({ &peer }, [] {}, [&] { return peer.Count(ID_DISCONNECTION_NOTIFICATION) == 1; }, 10000));
    KickedMessage kicked;
    ASSERT_NE(peer.Last(MSG_KICKED), nullptr);
    ASSERT_TRUE(DecodeKicked(peer.Last(MSG_KICKED)->data.data(), peer.Last(MSG_KICKED)->data.size(), kicked));
    EXPECT_STREQ(kicked.reason, "Kicked from server by admin!");

    // The test ends the server itself here, and marks it finished so the guard does nothing.
    kill(run.pid, SIGTERM);
    ProgramResult result = FinishProgram(run, 30);
    stop.finished = true;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string log = root.ReadFile("GameServerLog.txt");
    // Each line shows one step taken: the configuration and rotation loaded, the said line, the
    // score change, the next game started and the kick.
    for (const char* line : { "Successfully executed server config file 'server.cfg', 4 lines!",
                              "Successfully loaded server map rotation file 'rotation.txt', 3 entries!",
                              "@SERVER: Hello from the config", "Victory score changed to: '250'",
                              "***** FINISHED STARTING THE NEXT GAME *****", "*Kicking player Bobby from server!*" })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

namespace
{
    // A raw peer connected to the server on the port (tried again while the
    // server comes up) that has joined under the name and claimed SteamID.
    bool ConnectAndJoin(CRawPeer& peer, uint16_t port, const char* name, uint64_t steamId)
    {
        // This is the same retry as in the tests above. Attempt n has failed once more than n
        // failures are counted.
        bool accepted = false;
        for (int attempt = 0; attempt < 20 && !accepted; ++attempt)
        {
            peer.m_pPeer->Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 4, 500);
            accepted = PumpUntil({ &peer }, [] {}, [&] {
                return peer.Count(ID_CONNECTION_REQUEST_ACCEPTED) > 0 || peer.Count(ID_CONNECTION_ATTEMPT_FAILED) > attempt;
            }, 5000) && peer.Count(ID_CONNECTION_REQUEST_ACCEPTED) > 0;
        }
        if (!accepted)
            return false;
        JoinRequestMessage join{};
        join.version = 13;
        join.steamId = steamId;
        // The name goes out with its length and without its terminator.
        join.nameLength = int32_t(strlen(name));
        memcpy(join.name, name, strlen(name));
        for (int i = 0; i < 3; ++i)
        {
            Md5Context context;
            // Any failure to build a digest returns false rather than asserting, so the caller's
            // ASSERT_TRUE reports it.
            if (!GenerateFileMd5Hash(&context, kFiles[i]) || !GenerateStringFromMd5(&context, join.digests[i], kDigestFieldLength))
                return false;
        }
        BitStream out;
        WriteJoinRequest(out, join);
        peer.Send(out, SystemAddress("127.0.0.1", port));
        // The join counts as done once the start-game message arrives.
        return PumpUntil({ &peer }, [] {}, [&] { return peer.Count(MSG_START_GAME) == 1; }, 10000);
    }
}

// The dedicated server and a player's account in one local store: the
// player's online statistics are read at the join and stored again during
// the match (every statistic from its own field, the missing one as 0); a
// claimed SteamID the store does not know is neither read nor written.
TEST(DedicatedServer, KeepsOnlineStatisticsOnlyForAccountsOfItsStore)
{
    signal(SIGPIPE, SIG_IGN);
    TempRoot root;
    root.WriteFile(kFiles[0], "<EntityDescriptions></EntityDescriptions>\n");
    root.WriteFile(kFiles[1], "<VehicleDescriptions></VehicleDescriptions>\n");
    root.WriteFile(kFiles[2], "<EntityDescriptions></EntityDescriptions>\n");
    root.WriteFile("Online.xml", "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\" QueryAddress=\"127.0.0.1\" "
                                 "QueryPort=\"" + std::to_string(FreeUdpPort()) + "\"/>\n");
    // Only the known ID is listed in the store's accounts file. The stranger is a valid individual
    // ID that the store has never seen.
    const uint64_t known = CSteamID(4242, 1, k_EAccountTypeIndividual, k_EUniversePublic).ConvertToUint64();
    const uint64_t stranger = CSteamID(777, 1, k_EAccountTypeIndividual, k_EUniversePublic).ConvertToUint64();
    const std::string knownStats = "data/LocalStore/Stats_" + std::to_string(known) + ".txt";
    root.WriteFile("data/LocalStore/Accounts.txt", std::to_string(known) + " ann Ann\n");
    // The stored statistics lack OnlineDeaths. The server must write it as 0 and keep the other
    // two as read.
    root.WriteFile(knownStats, "stat OnlineXP 7\nstat OnlineKills 3\n");
    const uint16_t port = FreePort();
    ProgramRun run = StartProgram({ "dedicated", std::to_string(port) }, root.Path());
    CStopUnlessFinished stop{ run };

    CRawPeer ann, eve;
    ASSERT_TRUE(ConnectAndJoin(ann, port, "Ann", known));
    ASSERT_TRUE(ConnectAndJoin(eve, port, "Eve", stranger));
    // The store's own write: all three statistics, the read values kept.
    const std::string stored = "stat OnlineDeaths 0\nstat OnlineKills 3\nstat OnlineXP 7\n";
    bool written = false;
    // The loop polls up to 200 times, about every 100 ms, pumping both peers so they stay
    // connected while the server writes during the match.
    for (int i = 0; i < 200 && !written; ++i)
    {
        PumpUntil({ &ann, &eve }, [] {}, [] { return false; }, 100);
        written = root.ReadFile(knownStats) == stored;
    }
    EXPECT_TRUE(written) << root.ReadFile(knownStats) << "\n" << root.ReadFile("GameServerLog.txt");

    kill(run.pid, SIGTERM);
    const ProgramResult result = FinishProgram(run, 30);
    stop.finished = true;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = root.ReadFile("GameServerLog.txt");
    // The stranger's ID is reported as unknown to the store, while the known ID never is.
    EXPECT_NE(log.find("SteamID '" + std::to_string(stranger) + "' is not known to the server's store"), std::string::npos) << log;
    EXPECT_EQ(log.find("SteamID '" + std::to_string(known) + "' is not known"), std::string::npos) << log;
    // No statistics file is ever created for the unknown ID.
    EXPECT_FALSE(std::filesystem::exists(root.Native("data/LocalStore/Stats_" + std::to_string(stranger) + ".txt")));
}
