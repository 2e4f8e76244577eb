// `skarnhold dedicated <port>` as its own process in a small game folder of
// the test's, with a raw peer playing a client on 127.0.0.1.
#include "net/GameMessages.h"
#include "tests/net/RawPeer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"
#include "world/FileDigests.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <string>

namespace
{
    const char* const kFiles[3] = { "data/EntityDescriptions.xml", "data/VehicleDescriptions.xml", "data/ModEntityDescriptions.xml" };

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
    ProgramRun run = StartProgram({ "dedicated", std::to_string(port) }, root.Path());

    // The server needs a while to come up under the sanitizers: try again
    // until it answers.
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
    ASSERT_TRUE(PumpUntil({ &peer }, [] {}, [&] { return peer.Count(MSG_START_GAME) == 1; }, 10000));

    kill(run.pid, SIGTERM);
    bool told = PumpUntil({ &peer }, [] {}, [&] {
        const RawMessage* last = peer.Last(MSG_NOTIFICATION);
        return last != nullptr && strcmp(reinterpret_cast<const char*>(&last->data[1]), "The server is shutting down.") == 0;
    }, 10000);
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
    ProgramResult result = RunProgram({ "dedicated", "54x" }, root.Path(), {}, 60);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(root.ReadFile("GameServerLog.txt").find("ERROR! '54x' is no port (1 to 65535)."), std::string::npos);
}
