// A player's end whose owner is held up for seconds (a map loading after a
// join) keeps its connection: the other end hears from it all along, and what
// arrived meanwhile waits for the owner's next Receive, in arrival order. Two
// ends on 127.0.0.1 with a short time-out; the held end is held for three
// time-outs.
#include "tests/net/RawPeer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
    const uint32_t kTimeoutMs  = 1000;
    const int      kHoldMs     = 3 * kTimeoutMs;
    const int      kStepsApart = 20;   // the other end sends a message every this many pump steps
    const uint8_t  kNumbered   = ID_USER_PACKET_ENUM + 1;
    const uint8_t  kFromHeld   = ID_USER_PACKET_ENUM + 2;

    // An end's packets as its owner saw them, in order.
    std::vector<std::string> Seen(const CRawPeer& end)
    {
        std::vector<std::string> seen;
        for (const RawMessage& m : end.m_Got)
            if (m.data[0] == kNumbered && m.data.size() == 2)
                seen.push_back("message " + std::to_string(m.data[1]));
            else if (m.data[0] == ID_CONNECTION_REQUEST_ACCEPTED)
                seen.push_back("accepted");
            else if (m.data[0] == ID_NEW_INCOMING_CONNECTION)
                seen.push_back("incoming");
            else
                seen.push_back("id " + std::to_string(m.data[0]));
        return seen;
    }

    void Start(CRawPeer& player, CRawPeer& server)
    {
        ASSERT_TRUE(player.m_Started && server.m_Started);
        player.m_pPeer->SetTimeoutTime(kTimeoutMs, UNASSIGNED_SYSTEM_ADDRESS);
        server.m_pPeer->SetTimeoutTime(kTimeoutMs, UNASSIGNED_SYSTEM_ADDRESS);
        ASSERT_EQ(player.m_pPeer->Connect("127.0.0.1", server.Port(), nullptr, 0), CONNECTION_ATTEMPT_STARTED);
    }
}

struct HoldCase
{
    const char* name;
    bool        connectedBeforeTheHold;   // else the player's owner is held right after asking to join
};

void PrintTo(const HoldCase& holdCase, std::ostream* out)
{
    *out << holdCase.name;
}

class RakPeerKeeper : public testing::TestWithParam<HoldCase>
{
};

// The server goes on (draining, and numbering a message to the player every
// few steps) while the player's owner calls nothing for three time-outs.
TEST_P(RakPeerKeeper, AHeldUpEndKeepsItsConnectionAndWhatArrived)
{
    CRawPeer player(4, 0), server(8, 8);
    ASSERT_NO_FATAL_FAILURE(Start(player, server));
    if (GetParam().connectedBeforeTheHold)
    {
        ASSERT_TRUE(PumpUntil({ &player, &server }, [] {}, [&] { return player.Count(ID_CONNECTION_REQUEST_ACCEPTED) == 1; }));
        player.m_Got.clear();
    }

    int steps = 0, sent = 0;
    PumpUntil({ &server }, [&] {
        if (server.Count(ID_NEW_INCOMING_CONNECTION) == 1 && ++steps % kStepsApart == 0 && sent < 250)
            server.Send({ kNumbered, static_cast<uint8_t>(sent++) }, player.Address());
    }, [] { return false; }, kHoldMs);
    ASSERT_GT(sent, 0) << "the server never saw the player join";
    EXPECT_EQ(server.m_pPeer->NumberOfConnections(), 1);

    // The owner is back: everything is there, in the order it arrived.
    ASSERT_TRUE(PumpUntil({ &player, &server }, [] {}, [&] { return player.Count(kNumbered) >= sent; }, 5000))
        << "the player has " << player.Count(kNumbered) << " of " << sent;
    std::vector<std::string> expected;
    if (!GetParam().connectedBeforeTheHold)
        expected.push_back("accepted");
    for (int i = 0; i < sent; ++i)
        expected.push_back("message " + std::to_string(i));
    EXPECT_EQ(Seen(player), expected);
    EXPECT_EQ(player.Count(ID_CONNECTION_LOST) + player.Count(ID_DISCONNECTION_NOTIFICATION), 0);
    EXPECT_EQ(server.Count(ID_CONNECTION_LOST) + server.Count(ID_DISCONNECTION_NOTIFICATION), 0);
    EXPECT_EQ(player.m_pPeer->NumberOfConnections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Holds, RakPeerKeeper,
                         testing::Values(HoldCase{ "ConnectedBefore", true }, HoldCase{ "JoiningDuring", false }),
                         [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// A message queued just before the hold goes out during it: the server has
// it while the player's owner has still not called Receive.
TEST(RakPeerKeeperFlush, AMessageQueuedBeforeTheHoldGoesOutDuringIt)
{
    CRawPeer player(4, 0), server(8, 8);
    ASSERT_NO_FATAL_FAILURE(Start(player, server));
    ASSERT_TRUE(PumpUntil({ &player, &server }, [] {}, [&] { return server.Count(ID_NEW_INCOMING_CONNECTION) == 1 &&
                                                                    player.Count(ID_CONNECTION_REQUEST_ACCEPTED) == 1; }));

    const char last[2] = { static_cast<char>(kFromHeld), 7 };
    ASSERT_NE(player.m_pPeer->Send(last, 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server.Address(), false), 0u);
    EXPECT_TRUE(PumpUntil({ &server }, [] {}, [&] { return server.Count(kFromHeld) == 1; }, kHoldMs));
    EXPECT_EQ(server.Count(ID_CONNECTION_LOST), 0);
}
