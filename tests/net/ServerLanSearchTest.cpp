// A game searching the local network pings every game port; a game server
// on 127.0.0.1 answers such a search and takes the ping for what it is, not
// for a message it does not know.
#include "net/Server.h"
#include "tests/net/NetTestWorld.h"
#include "tests/net/RawPeer.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    class ServerLanSearch : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_pHarness = MakeNetTestWorld("<Entities/>\n");
            ASSERT_NE(m_pHarness, nullptr);
            m_pServer = std::make_unique<CServer>();
            ASSERT_TRUE(m_pServer->Start(8, 0, 0, "127.0.0.1"));
        }

        void TearDown() override
        {
            m_pServer.reset();
            m_pHarness.reset();
        }

        std::string Log() const { return m_pHarness->Root().ReadFile("GameServerLog.txt"); }

        std::unique_ptr<CWorldHarness> m_pHarness;
        std::unique_ptr<CServer>       m_pServer;
    };
}

TEST_F(ServerLanSearch, APingIsAnsweredAndNotLoggedAsAnUnhandledMessage)
{
    CRawPeer searcher;
    const uint16_t port = uint16_t(m_pServer->m_Port);
    ASSERT_TRUE(searcher.m_pPeer->Ping("127.0.0.1", port, false, 0));   // any server
    ASSERT_TRUE(searcher.m_pPeer->Ping("127.0.0.1", port, true, 0));    // those that take players
    ASSERT_TRUE(PumpUntil({ &searcher }, [this] { m_pServer->ReceivePackets(); },
                          [&] { return searcher.Count(ID_UNCONNECTED_PONG) == 2; }))
        << Log();
    m_pServer->ReceivePackets();   // whatever of the pings the layer still held
    EXPECT_EQ(Log().find("Unhandled message"), std::string::npos) << Log();
}
