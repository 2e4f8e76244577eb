// The game's master link: what it sends, byte for byte, to a raw peer in the
// master's place; what it keeps of each message it receives, within its
// tables; the server list replaced by each list message; pings matched to
// the servers that were pinged; and the look-up of the master's address.
#include "net/Client.h"
#include "net/MasterClient.h"
#include "net/MasterLogin.h"
#include "net/OnlineSettings.h"
#include "net/Server.h"
#include "engine/ConsoleVariables.h"
#include "platform/net/RakNetTime.h"
#include "platform/net/StringCompressor.h"
#include "tests/net/RawPeer.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Where the test serves the page that names the master server.
    const char kMasterPagePath[] = "/skarnhold/MasterServer.html";

    // Compared with what follows the list-request id once "Players" is a query rule. The same
    // bytes reappear inside the expected own entry below.
    const std::vector<uint8_t> kPlayers = { 0xE2, 0x6F, 0x4C, 0x0B, 0x23, 0x94, 0xC0 };   // 50 bits, its compressed form

    // A fixed 32-byte text field: the text at the front, zeros after it. The text must stay under
    // 32 bytes.
    std::vector<uint8_t> Text32(const char* text)
    {
        std::vector<uint8_t> field(32, 0);
        memcpy(field.data(), text, strlen(text));
        return field;
    }

    // Concatenates the parts in the order given.
    std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> all;
        for (const std::vector<uint8_t>& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    // Big-endian, most significant byte first: 7 gives {0,0,0,7} and -4 gives {FF,FF,FF,FC}.
    std::vector<uint8_t> Int32(int32_t v)
    {
        uint32_t u = static_cast<uint32_t>(v);
        return { uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u) };
    }

    void Deliver(CMasterClient& link, std::vector<uint8_t> bytes, const SystemAddress& from = SystemAddress("127.0.0.1", 5390))
    {
        Packet packet = {};
        packet.systemAddress = from;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
        link.HandlePacket(&packet);
    }

    // A gamePort below zero leaves the entry without a "GamePort" rule.
    struct Server { const char* ip; uint16_t port; int32_t gamePort; const char* name; };

    // A list message built as the master sends one: the id byte, a 16-bit count, then each entry
    // serialised with CMasterCommon::SerializeServer.
    std::vector<uint8_t> ServerList(const std::vector<Server>& servers)
    {
        BitStream out;
        out.Write(static_cast<uint8_t>(ID_MASTER_SERVER_LIST));
        out.Write(static_cast<uint16_t>(servers.size()));
        for (const Server& s : servers)
        {
            GameServerEntry entry;
            entry.address = SystemAddress(s.ip, s.port);
            entry.SetRule("Game name", s.name, 0);
            if (s.gamePort >= 0)
                entry.SetRule("GamePort", nullptr, s.gamePort);
            CMasterCommon::SerializeServer(entry, &out);
        }
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    }

    // What a master holding the account's keys answers for a nonce.
    std::vector<uint8_t> ServerProof(const char* password, const std::vector<uint8_t>& salt,
                                     const std::vector<uint8_t>& nonce, const char* name)
    {
        MasterVerifier verifier = {};
        memcpy(verifier.salt, salt.data(), sizeof(verifier.salt));
        verifier.iterations = kMinLoginIterations;
        std::vector<uint8_t> proof(kLoginKeyBytes);
        const std::vector<uint8_t> field = Text32(name);
        if (!DeriveVerifierKeys(password, verifier.salt, verifier.iterations, verifier.storedKey, verifier.serverKey) ||
            !ComputeServerProof(verifier, nonce.data(), reinterpret_cast<const char*>(field.data()), proof.data()))
            ADD_FAILURE() << "no server proof";
        return proof;
    }

    int32_t Ping(CMasterClient& link, int index)
    {
        bool flag = true;
        return link.GetServerRuleInt(index, "Ping", &flag);
    }

    std::string Name(CMasterClient& link, int index)
    {
        bool flag = true;
        return link.GetServerRuleString(index, "Game name", &flag);
    }

    class MasterLink : public testing::Test
    {
    protected:
        // MasterLoginState 0 is the "no result yet" value the tests wait to leave.
        void SetUp() override
        {
            ClearConsole();
            g_OnlineMenusOpen = 0;
            g_LocalNetworkPlay = 0;
            MasterLoginState = 0;
        }
        // Tests overwrite g_OnlineSettings' master page and fallback, so the settings are read
        // again after each test.
        void TearDown() override
        {
            g_OnlineMenusOpen = 0;
            ReadOnlineSettings();
        }

        // The link connected to a raw peer in the master's place.
        bool ConnectToRawMaster()
        {
            // The link is pointed at the raw peer's port, so no address look-up is needed. The
            // address the master saw is kept so its later sends reach the link.
            m_Link.m_MasterPort = m_Master.Port();
            if (!m_Link.Connect("127.0.0.1"))
                return false;
            bool connected = PumpUntil({ &m_Master }, [&] { m_Link.ProcessPackets(); },
                                       [&] { return m_Link.IsConnected() && m_Master.Find(ID_NEW_INCOMING_CONNECTION); });
            if (connected)
                m_LinkAddress = m_Master.Find(ID_NEW_INCOMING_CONNECTION)->from;
            return connected;
        }

        // Pumps until the raw master holds a message with this id and returns the last one.
        // Returns an empty vector on time-out, so a comparison fails instead of reading a null
        // message.
        std::vector<uint8_t> Received(uint8_t id)
        {
            const RawMessage* m = nullptr;
            PumpUntil({ &m_Master }, [&] { m_Link.ProcessPackets(); }, [&] { return (m = m_Master.Last(id)) != nullptr; });
            return m != nullptr ? m->data : std::vector<uint8_t>();
        }

        TempRoot      m_Root;
        CRawPeer      m_Master{ 8, 8 };
        CMasterClient m_Link;
        SystemAddress m_LinkAddress;
    };
}

TEST_F(MasterLink, EachRequestIsItsLaidOutBytes)
{
    ASSERT_TRUE(ConnectToRawMaster());
    m_Link.m_AccountID = 7;
    strcpy(m_Link.m_AccountName, "Bob");
    m_Link.SendInformation();
    // Each expected layout is an id byte followed by the fields in order, using Int32 and Text32
    // encodings.
    EXPECT_EQ(Received(ID_MASTER_INFORMATION), Join({ { 175 }, Int32(7), { 0 }, Text32("Bob") }));
    m_Link.RequestOnlinePlayers();
    EXPECT_EQ(Received(ID_MASTER_WHO_IS_ONLINE), std::vector<uint8_t>{ 178 });
    m_Link.SendChatLine("Hi", D3DXCOLOR(1.0f, 0.5f, 0.0f, 1.0f), 9);
    // A length byte and the text, then four colour bytes: green 0.5 becomes 0x7F (0.5 × 255 cut to
    // 127) and blue 0.0 becomes 0x00. The kind 9 follows as a big-endian int.
    EXPECT_EQ(Received(ID_MASTER_CHAT_TO_MASTER), Join({ { 180, 2, 'H', 'i', 0xFF, 0xFF, 0x7F, 0x00 }, Int32(9) }));
    m_Link.RequestStatistics(1, 2);
    EXPECT_EQ(Received(ID_MASTER_STATISTICS_QUERY), Join({ { 183 }, Int32(1), Int32(2) }));
    m_Link.SendReport("Cheat", 3, "Mallory", -4);
    EXPECT_EQ(Received(ID_MASTER_REPORT), Join({ { 189 }, Int32(20687), Text32("Cheat"), Int32(3), Text32("Mallory"), Int32(-4) }));

    m_Link.RequestServerList();
    EXPECT_EQ(Received(ID_MASTER_LIST_REQUEST), std::vector<uint8_t>{ 216 });
    m_Link.AddQueryRule("Players");
    m_Link.AddQueryRule("Ping");   // the list's own rule is never asked for
    m_Link.RequestServerList();
    // An explicit wait for a second request is needed: Received would return as soon as the first
    // one, already there, is found.
    PumpUntil({ &m_Master }, [&] { m_Link.ProcessPackets(); }, [&] { return m_Master.Count(ID_MASTER_LIST_REQUEST) == 2; });
    EXPECT_EQ(m_Master.Last(ID_MASTER_LIST_REQUEST)->data, Join({ { 216 }, kPlayers }));

    // The own entry: the unassigned address with port 6402 and one rule,
    // "Players" (50 bits), the kind bit 0 and the value 3 after it.
    m_Link.SetServerRule("Players", nullptr, 3);
    // Setting "Ping" adds nothing to the posted bytes. No explicit send is called; the entry
    // reaches the master while Received pumps the link.
    m_Link.SetServerRule("Ping", nullptr, 1);
    const std::vector<uint8_t> expected = { 213, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x19, 0x00, 0x02,
                                            0x19, 0x02, 0x00, 0x01, 0xE2, 0x6F, 0x4C, 0x0B, 0x23, 0x94,
                                            0xC0, 0x00, 0x00, 0x00, 0x60 };
    EXPECT_EQ(Received(ID_MASTER_SERVER_LIST), expected);
    EXPECT_TRUE(m_Link.m_Posted);
    m_Link.SendServerRemoval();
    // 0x19, 0x02 is 6402 big-endian, the same port the posted entry carries.
    EXPECT_EQ(Received(ID_MASTER_WITHDRAW), (std::vector<uint8_t>{ 215, 0x19, 0x02 }));
    EXPECT_FALSE(m_Link.m_Posted);

    // The log-in asks for a challenge: the name and 32 zero bytes.
    m_Link.SendLogin("Bob", "secret");
    // 1 + 32 + 32 = 65 bytes, the size the log-in tests check before answering.
    EXPECT_EQ(Received(ID_MASTER_LOGIN), Join({ { 176 }, Text32("Bob"), std::vector<uint8_t>(32, 0) }));
}

TEST_F(MasterLink, TheLogInAnswersItsChallengeWithAProofAndNeverSendsThePassword)
{
    const char kPassword[] = "pa55-phrase-of-bob";
    ASSERT_TRUE(ConnectToRawMaster());
    m_Link.SendLogin("Bob", kPassword);
    // The first request is only the name and zeros; the password-derived proof comes after the
    // challenge.
    ASSERT_EQ(Received(ID_MASTER_LOGIN).size(), 65u);

    const std::vector<uint8_t> salt(kLoginSaltBytes, 0x11), nonce(kLoginNonceBytes, 0x22);
    // The second byte selects the answer kind, as these tests use it: 2 is a challenge carrying
    // salt, iteration count and nonce; 1 is an acceptance; 0 is a refusal.
    const std::vector<uint8_t> challenge = Join({ { 177, 2 }, salt, Int32(static_cast<int32_t>(kMinLoginIterations)), nonce });
    m_Master.Send(challenge, m_LinkAddress);
    ASSERT_TRUE(PumpUntil({ &m_Master }, [&] { m_Link.ProcessPackets(); }, [&] { return m_Master.Count(ID_MASTER_LOGIN) == 2; }));
    std::vector<uint8_t> proof(kLoginKeyBytes), expected(kLoginKeyBytes);
    const std::vector<uint8_t> name = Text32("Bob");
    // The expected proof is computed independently from the same inputs, so the link's bytes are
    // checked without trusting its own code path.
    ASSERT_TRUE(ComputeLoginProof(kPassword, salt.data(), kMinLoginIterations, nonce.data(),
                                  reinterpret_cast<const char*>(name.data()), proof.data(), expected.data()));
    EXPECT_EQ(m_Master.Last(ID_MASTER_LOGIN)->data, Join({ { 176 }, name, proof }));
    // The password's prefix must appear in no byte sent to the master and in no console line.
    for (const RawMessage& message : m_Master.m_Got)
        EXPECT_EQ(std::string(message.data.begin(), message.data.end()).find("pa55"), std::string::npos);
    EXPECT_FALSE(ConsoleHas("pa55"));
    EXPECT_EQ(MasterLoginState, 0);   // still waiting for the answer

    // The challenge again: it was not asked for, so no second proof.
    Deliver(m_Link, challenge);
    EXPECT_TRUE(ConsoleHas("log-in challenge that was not asked for, ignored"));
    // After the ignored challenge, the link is pumped and the master drained so that any late
    // reply would be counted.
    m_Link.ProcessPackets();
    m_Master.Drain();
    EXPECT_EQ(m_Master.Count(ID_MASTER_LOGIN), 2);
    // Acceptance layout: account id, an int, the name field, then the master's proof. A correct
    // proof sets state 1 and takes account 5.
    Deliver(m_Link, Join({ { 177, 1 }, Int32(5), Int32(0), name, ServerProof(kPassword, salt, nonce, "Bob") }));
    EXPECT_EQ(MasterLoginState, 1);
    EXPECT_EQ(m_Link.m_AccountID, 5);
}

// A master that accepts without proving it holds the account's keys (a false
// master, or one in the middle) is refused, and the account is not taken.
TEST_F(MasterLink, AnAcceptanceWithoutTheMastersServerProofIsRefused)
{
    const char                 kPassword[] = "pa55-phrase-of-bob";
    const std::vector<uint8_t> salt(kLoginSaltBytes, 3), nonce(kLoginNonceBytes, 4), name = Text32("Bob");
    const std::vector<uint8_t> challenge = Join({ { 177, 2 }, salt, Int32(static_cast<int32_t>(kMinLoginIterations)), nonce });
    const std::vector<uint8_t> right = ServerProof(kPassword, salt, nonce, "Bob");
    std::vector<uint8_t>       flipped = right;
    // One bit of the proof's byte 31 is flipped, which must be enough to be refused.
    flipped[31] ^= 0x80;
    const std::vector<uint8_t> otherNonce(kLoginNonceBytes, 5);
    struct Case
    {
        const char*          what;
        std::vector<uint8_t> acceptance;
        const char*          line;   // null: accepted
    };
    // Over the wire first: a raw peer in the master's place challenges, then
    // accepts without a server proof.
    ASSERT_TRUE(ConnectToRawMaster());
    m_Link.SendLogin("Bob", kPassword);
    ASSERT_EQ(Received(ID_MASTER_LOGIN).size(), 65u);
    m_Master.Send(challenge, m_LinkAddress);
    ASSERT_TRUE(PumpUntil({ &m_Master }, [&] { m_Link.ProcessPackets(); }, [&] { return m_Master.Count(ID_MASTER_LOGIN) == 2; }));
    // An acceptance without a proof, after a real challenge and answer over the wire. The link
    // must refuse it (state 255) and leave the account at -1.
    m_Master.Send(Join({ { 177, 1 }, Int32(5), Int32(0), name }), m_LinkAddress);
    ASSERT_TRUE(PumpUntil({ &m_Master }, [&] { m_Link.ProcessPackets(); }, [] { return MasterLoginState != 0; }));
    EXPECT_EQ(MasterLoginState, 255);
    EXPECT_EQ(m_Link.m_AccountID, -1);
    EXPECT_TRUE(ConsoleHas("Master Server - log-in failed: the master sent no server proof"));
    m_Link.Disconnect(100);

    const Case cases[] = {
        { "no server proof", Join({ { 177, 1 }, Int32(5), Int32(0), name }), "log-in failed: the master sent no server proof" },
        { "a short server proof", Join({ { 177, 1 }, Int32(5), Int32(0), name, { 1, 2, 3 } }),
          "log-in failed: the master sent no server proof" },
        { "one bit changed", Join({ { 177, 1 }, Int32(5), Int32(0), name, flipped }),
          "log-in failed: the master's server proof is wrong" },
        { "another nonce's proof", Join({ { 177, 1 }, Int32(5), Int32(0), name, ServerProof(kPassword, salt, otherNonce, "Bob") }),
          "log-in failed: the master's server proof is wrong" },
        { "another password's proof", Join({ { 177, 1 }, Int32(5), Int32(0), name, ServerProof("guess", salt, nonce, "Bob") }),
          "log-in failed: the master's server proof is wrong" },
        { "the acceptance cut short", { 177, 1, 0, 0 }, "log-in failed: the acceptance is short" },
        { "the right proof", Join({ { 177, 1 }, Int32(5), Int32(0), name, right }), nullptr },
    };
    for (const Case& c : cases)
    {
        ClearConsole();
        // State and account are reset each round, so one case's result cannot pass for the next
        // one's.
        MasterLoginState = 0;
        m_Link.m_AccountID = -1;
        m_Link.SendLogin("Bob", kPassword);
        // Delivering the accepted-connection message lets the waiting request count as sent; the
        // challenge then gets answered and the acceptance checked.
        Deliver(m_Link, { ID_CONNECTION_REQUEST_ACCEPTED });
        Deliver(m_Link, challenge);
        Deliver(m_Link, c.acceptance);
        EXPECT_EQ(MasterLoginState, c.line == nullptr ? 1 : 255) << c.what;
        EXPECT_EQ(m_Link.m_AccountID, c.line == nullptr ? 5 : -1) << c.what;
        if (c.line != nullptr)
            EXPECT_TRUE(ConsoleHas(c.line)) << c.what;
    }

    // An acceptance that answers no proof of this link's is ignored, proof or
    // not: nothing was asked.
    ClearConsole();
    // The right-proof case above ended the log-in, so nothing is outstanding. Account 9 would show
    // if this acceptance were taken anyway.
    MasterLoginState = 0;
    m_Link.m_AccountID = -1;
    Deliver(m_Link, Join({ { 177, 1 }, Int32(9), Int32(0), name, right }));
    EXPECT_EQ(MasterLoginState, 0);
    EXPECT_EQ(m_Link.m_AccountID, -1);
    EXPECT_TRUE(ConsoleHas("log-in acceptance that was not asked for, ignored"));
}

TEST_F(MasterLink, ALogInThatCannotGoOnFailsWithALine)
{
    const std::vector<uint8_t> salt(kLoginSaltBytes, 1), nonce(kLoginNonceBytes, 2);
    struct Case
    {
        const char*          what;
        const char*          name;
        const char*          password;
        std::vector<uint8_t> answer;   // delivered after the request, when not empty
        const char*          line;
        // 255 is a refusal. The lost-connection and full-master cases use kMasterLoginUnreachable
        // instead.
        uint8_t              state = 255;   // refused, unless the master was not reached
    };
    // Empty name or password fail before anything is sent, so those cases deliver no answer. The
    // costly case asks for 2000000000 iterations, which the link refuses rather than computing.
    const Case cases[] = {
        { "no name", "", "pw", {}, "log-in failed: an account name and a password are needed" },
        { "no password", "Bob", "", {}, "log-in failed: an account name and a password are needed" },
        { "short challenge", "Bob", "pw", { 177, 2, 1, 2, 3 }, "log-in failed: the challenge is short" },
        { "costly challenge", "Bob", "pw", Join({ { 177, 2 }, salt, Int32(2000000000), nonce }),
          "log-in failed: the challenge asks for an unaccepted key derivation" },
        { "connection lost", "Bob", "pw", { ID_CONNECTION_LOST }, "log-in failed: the connection ended",
          kMasterLoginUnreachable },
        { "master full", "Bob", "pw", { ID_NO_FREE_INCOMING_CONNECTIONS }, "log-in failed: the master server is full",
          kMasterLoginUnreachable },
    };
    for (const Case& c : cases)
    {
        ClearConsole();
        MasterLoginState = 0;
        m_Link.SendLogin(c.name, c.password);
        // Not connected: the request waits for the link; pretend it went out.
        if (!c.answer.empty())
        {
            Deliver(m_Link, { ID_CONNECTION_REQUEST_ACCEPTED });
            Deliver(m_Link, c.answer);
        }
        EXPECT_EQ(MasterLoginState, c.state) << c.what;
        EXPECT_TRUE(ConsoleHas(c.line)) << c.what;
    }
    // A password exactly kMaxLoginPasswordBytes long is already refused, so accepted passwords are
    // shorter than that.
    std::string longPassword(kMaxLoginPasswordBytes, 'p');
    m_Link.SendLogin("Bob", longPassword.c_str());
    EXPECT_TRUE(ConsoleHas("log-in failed: the password is too long"));
}

// "Connection Status" waits on the log-in's state: a master nobody answers
// for, or one that never answers the log-in, ends it within the time-out.
TEST_F(MasterLink, ALogInToAnUnreachableMasterFailsWithinTheTimeOut)
{
    // The probe closes at the end of the scope, leaving a local port where nothing answers.
    uint16_t deadPort = 0;
    {
        CRawPeer probe;
        deadPort = probe.Port();
    }
    // Marked resolved with an address already written, so Update goes straight to connecting.
    m_Link.m_MasterAddressResolved = true;
    strcpy(m_Link.m_MasterAddress, "127.0.0.1");
    m_Link.m_MasterPort = deadPort;
    // Update connects only while the online menus are open, as the last MasterLink test shows.
    g_OnlineMenusOpen = 1;
    m_Link.SendLogin("Bob", "pw");
    ASSERT_TRUE(PumpUntil({}, [&] { m_Link.Update(); }, [] { return MasterLoginState != 0; }, 20000));
    EXPECT_EQ(MasterLoginState, kMasterLoginUnreachable);
    EXPECT_TRUE(ConsoleHas("Master Server connection FAILED!"));
    EXPECT_TRUE(ConsoleHas("Master Server - log-in failed: the master server cannot be reached"));

    // Connected, but the master never answers the log-in.
    MasterLoginState = 0;
    ClearConsole();
    ASSERT_TRUE(ConnectToRawMaster());
    m_Link.SendLogin("Bob", "pw");
    ASSERT_EQ(Received(ID_MASTER_LOGIN).size(), 65u);
    m_Link.Update();
    EXPECT_EQ(MasterLoginState, 0);   // within the time-out it waits
    // Moving the request time 20001 back makes the next Update see the wait as past its limit
    // without sleeping.
    m_Link.m_LoginAskedTime -= 20001.0;
    m_Link.Update();
    EXPECT_EQ(MasterLoginState, kMasterLoginUnreachable);
    EXPECT_TRUE(ConsoleHas("Master Server - log-in failed: the master server did not answer in time"));
    // The log-in is over: a late challenge is not answered.
    Deliver(m_Link, Join({ { 177, 2 }, std::vector<uint8_t>(kLoginSaltBytes, 1),
                           Int32(static_cast<int32_t>(kMinLoginIterations)), std::vector<uint8_t>(kLoginNonceBytes, 2) }));
    EXPECT_TRUE(ConsoleHas("log-in challenge that was not asked for, ignored"));
}

TEST_F(MasterLink, AChangedRuleIsPostedEvenWhenALaterOneIsUnchanged)
{
    m_Link.SetServerRule("Players", nullptr, 3);
    m_Link.SetServerRule("Status", nullptr, 1);
    // Clearing the flag stands for the entry having been posted.
    m_Link.m_PostPending = false;   // posted
    // The unchanged "Status" set after the changed "Players" must not clear the pending post.
    m_Link.SetServerRule("Players", nullptr, 4);
    m_Link.SetServerRule("Status", nullptr, 1);
    EXPECT_TRUE(m_Link.m_PostPending);
    m_Link.m_PostPending = false;
    m_Link.SetServerRule("Status", nullptr, 1);
    // An unchanged rule sets nothing, and "IP" is not added to the own entry at all.
    m_Link.SetServerRule("IP", "10.0.0.1", 0);
    EXPECT_FALSE(m_Link.m_PostPending);
    EXPECT_FALSE(m_Link.m_pOwnEntry->FindRule("IP"));
}

TEST_F(MasterLink, ReceivedMessagesAreKeptWithinTheirTables)
{
    // 179: 600 players, the first name filling all 32 bytes.
    std::vector<uint8_t> online = Join({ { 179 }, Int32(600) });
    // Each entry is a 32-byte name and one byte. The first name has no terminator, so it is kept
    // as 31 'A's; of 600 entries, kMaxOnlinePlayers (512) are kept, the last being "P511".
    for (int i = 0; i < 600; ++i)
    {
        std::vector<uint8_t> name = i == 0 ? std::vector<uint8_t>(32, 'A') : Text32(("P" + std::to_string(i)).c_str());
        online.insert(online.end(), name.begin(), name.end());
        online.push_back(static_cast<uint8_t>(i % 3));
    }
    Deliver(m_Link, online);
    EXPECT_EQ(m_Link.m_OnlineCount, kMaxOnlinePlayers);
    EXPECT_EQ(std::string(m_Link.m_OnlinePlayers[0].name), std::string(31, 'A'));
    EXPECT_STREQ(m_Link.m_OnlinePlayers[511].name, "P511");
    EXPECT_TRUE(ConsoleHas("online list of 600 players cut to 512"));

    // 184: 25 rows.
    std::vector<uint8_t> statistics = Join({ { 184 }, Int32(25) });
    // Each row is a 32-byte name, one byte, and four big-endian ints. Of 25 rows, 20 are kept from
    // the front, so row 19 holds value 19.
    for (int i = 0; i < 25; ++i)
        statistics = Join({ statistics, std::vector<uint8_t>(32, 'S'), { 9 }, Int32(i), Int32(1), Int32(2), Int32(3) });
    Deliver(m_Link, statistics);
    EXPECT_TRUE(ConsoleHas("Received Statistics Response [20 stats]"));
    EXPECT_EQ(m_Link.m_StatisticsRows[19].valid, 1);
    EXPECT_EQ(m_Link.m_StatisticsRows[19].values[0], 19);
    EXPECT_EQ(std::string(m_Link.m_StatisticsRows[0].name), std::string(31, 'S'));

    // 208: a length of 5000 over 5000 bytes.
    Deliver(m_Link, Join({ { 208 }, Int32(5000), std::vector<uint8_t>(5000, 'm') }));
    EXPECT_EQ(strlen(m_Link.m_MessageOfTheDay), static_cast<size_t>(kMessageOfTheDayLength - 1));
    EXPECT_TRUE(ConsoleHas("message of the day of 5000 bytes cut to 2047"));
    Deliver(m_Link, Join({ { 208 }, Int32(5), { 'H', 'e', 'l', 'l', 'o' } }));
    EXPECT_STREQ(m_Link.m_MessageOfTheDay, "Hello");
    EXPECT_TRUE(ConsoleHas("Received MOTD from Master Server - Hello"));

    // 182, short: the clan stays -1 and the rest 0.
    Deliver(m_Link, { 182 });
    EXPECT_EQ(m_Link.m_Clan, -1);
    EXPECT_EQ(m_Link.m_Kills, 0);
    Deliver(m_Link, Join({ { 182 }, Int32(4), Int32(100), Int32(5), Int32(6) }));
    EXPECT_TRUE(ConsoleHas("Received user's statistics packet [4 Clan] [100 Total XP Points] [5 Kills] [6 Deaths]"));

    // 177: a refusal keeps the account; a proven answer takes it, its name
    // cut to the field.
    m_Link.m_AccountID = 12;
    // A refusal sets state 255 but keeps the account already held.
    Deliver(m_Link, { 177, 0 });
    EXPECT_EQ(MasterLoginState, 255);
    EXPECT_EQ(m_Link.m_AccountID, 12);
    const std::vector<uint8_t> salt(kLoginSaltBytes, 6), nonce(kLoginNonceBytes, 7);
    m_Link.SendLogin("Nina", "nina's words");
    Deliver(m_Link, { ID_CONNECTION_REQUEST_ACCEPTED });
    Deliver(m_Link, Join({ { 177, 2 }, salt, Int32(static_cast<int32_t>(kMinLoginIterations)), nonce }));
    // The 32 'N's have no terminator, so the account name is kept as 31 of them.
    Deliver(m_Link, Join({ { 177, 1 }, Int32(33), Int32(2), std::vector<uint8_t>(32, 'N'),
                           ServerProof("nina's words", salt, nonce, "Nina") }));
    EXPECT_EQ(MasterLoginState, 1);
    EXPECT_EQ(m_Link.m_AccountID, 33);
    EXPECT_EQ(std::string(m_Link.m_AccountName), std::string(31, 'N'));

    // 214 is logged as unhandled and 250 as an unknown type, and neither stops later handling.
    Deliver(m_Link, { 214 });
    EXPECT_TRUE(ConsoleHas("ERROR! UNHANDLED 'Master Server Update' packet!"));
    Deliver(m_Link, { 250, 1, 2 });
    EXPECT_TRUE(ConsoleHas("Master Server - unknown packet type (250)"));
}

TEST_F(MasterLink, AChatLineFromTheMasterReachesTheClientsChatOnlyOffline)
{
    ASSERT_FALSE(g_Client.IsConnected());
    // Layout: a length byte, the text, four colour bytes and a big-endian kind. The line is shown
    // because g_Client is not connected to a game server.
    Deliver(g_Client.m_MasterClient, Join({ { 181, 5, 'H', 'e', 'l', 'l', 'o', 0xFF, 0xFF, 0x00, 0x00 }, Int32(2) }));
    EXPECT_STREQ(g_Client.m_ChatLines[0], "Hello");
    EXPECT_EQ(g_Client.m_ChatLineKinds[0], 2);
    EXPECT_FLOAT_EQ(g_Client.m_ChatLineColours[0].r, 1.0f);
    EXPECT_FLOAT_EQ(g_Client.m_ChatLineColours[0].g, 0.0f);
    // Another link (a game server's) shows nothing.
    Deliver(m_Link, Join({ { 181, 3, 'B', 'y', 'e', 0xFF, 0xFF, 0x00, 0x00 }, Int32(2) }));
    EXPECT_STREQ(g_Client.m_ChatLines[0], "Hello");
}

TEST_F(MasterLink, EachListNamesTheServersThatStay)
{
    Deliver(m_Link, ServerList({ { "127.0.0.1", 5420, 5420, "One" }, { "127.0.0.2", 5420, 5420, "Two" } }));
    ASSERT_EQ(m_Link.GetServerCount(), 2);
    // A ping is set on "Two". Since "Two" stays in the next list, index 0 keeps ping 42 while
    // taking the new name; "Three" is new and unmeasured; "One" is dropped.
    m_Link.m_ServerList[1]->SetRule("Ping", nullptr, 42);
    Deliver(m_Link, ServerList({ { "127.0.0.2", 5420, 5420, "Two again" }, { "127.0.0.3", 5420, 5420, "Three" } }));
    ASSERT_EQ(m_Link.GetServerCount(), 2);
    EXPECT_EQ(Name(m_Link, 0), "Two again");
    EXPECT_EQ(Ping(m_Link, 0), 42);
    EXPECT_EQ(Name(m_Link, 1), "Three");
    EXPECT_EQ(Ping(m_Link, 1), kUnmeasuredPing);
    EXPECT_TRUE(ConsoleHas("Active Server List (2 Servers) (Client is using version 13)"));
    // An empty list clears every entry and logs "No Servers found!".
    Deliver(m_Link, ServerList({}));
    EXPECT_EQ(m_Link.GetServerCount(), 0);
    EXPECT_TRUE(ConsoleHas("No Servers found!"));
}

TEST_F(MasterLink, PongsCountOnlyFromPingedServersAndClampTheirPing)
{
    CRawPeer answering;   // answers pings as a game server does
    SocketDescriptor any(0, "127.0.0.1");
    // The link's peer needs a socket to send pings before any master connection exists.
    ASSERT_EQ(m_Link.Peer()->Startup(4, &any, 1), RAKNET_STARTED);
    uint16_t port = answering.Port();
    // "A" and "Twin of A" differ only in list port and share the answering peer's game port, so
    // pings go to the game port. "Silent" gives port 9, where nothing answers.
    Deliver(m_Link, ServerList({ { "127.0.0.1", 1111, port, "A" }, { "127.0.0.1", 2222, port, "Twin of A" },
                                 { "127.0.0.1", 3333, 9, "Silent" } }));
    ASSERT_EQ(m_Link.GetServerCount(), 3);
    PumpUntil({ &answering }, [&] { m_Link.ProcessPackets(); },
              [&] { return Ping(m_Link, 0) != kUnmeasuredPing && Ping(m_Link, 1) != kUnmeasuredPing; });
    EXPECT_LT(Ping(m_Link, 0), kUnmeasuredPing);
    EXPECT_LT(Ping(m_Link, 1), kUnmeasuredPing);
    EXPECT_EQ(Ping(m_Link, 2), kUnmeasuredPing);

    // Each row delivers id 28 with a send time age milliseconds in the past. A ping of -1 means
    // "unchanged". A sender that was never pinged changes nothing, age 50000 is clamped to 9999,
    // and a time from the future is clamped to 0. "Silent" stays unmeasured throughout.
    struct Row { const char* what; uint16_t from; int64_t age; int32_t ping; };
    const Row rows[] = {
        { "an unpinged address", static_cast<uint16_t>(port + 1), 5, -1 },
        { "an old time", port, 50000, 9999 },
        { "a time ahead", port, -100000, 0 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        int32_t before = Ping(m_Link, 0);
        Deliver(m_Link, Join({ { 28 }, Int32(static_cast<int32_t>(RakNet::GetTimeMS() - row.age)) }),
                SystemAddress("127.0.0.1", row.from));
        EXPECT_EQ(Ping(m_Link, 0), row.ping == -1 ? before : row.ping);
        EXPECT_EQ(Ping(m_Link, 2), kUnmeasuredPing);
    }
}

TEST(MasterAddressPage, OnlyAHostOrAnAddressWithAnOptionalPortIsTaken)
{
    // A null host means the page is refused. 5390 is the port kept when the page names none.
    struct Row { const char* body; const char* host; uint16_t port; };
    const Row rows[] = {
        { "127.0.0.1", "127.0.0.1", 5390 },
        { "127.0.0.1\r\n", "127.0.0.1", 5390 },
        { "master.example.org:5391\nmore", "master.example.org", 5391 },
        { "<html><body>127.0.0.1</body></html>", nullptr, 0 },
        { "", nullptr, 0 },
        { "127.0.0.1:0", nullptr, 0 },
        { "127.0.0.1:99999", nullptr, 0 },
        { "1.2.3", nullptr, 0 },
        { "Not Found", nullptr, 0 },
        { "host;rm -rf /", nullptr, 0 },
        { "-bad.example", nullptr, 0 },
        { "a-very-long-host-name-beyond-the-text.example", nullptr, 0 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.body);
        // The "unchanged" text and port 5390 show whether a refused page leaves both outputs as
        // they were.
        char     host[kMasterAddressTextLength] = "unchanged";
        uint16_t port = 5390;
        bool     taken = ParseMasterAddressPage(row.body, strlen(row.body), host, sizeof(host), &port);
        EXPECT_EQ(taken, row.host != nullptr);
        if (row.host != nullptr)
        {
            EXPECT_STREQ(host, row.host);
            EXPECT_EQ(port, row.port);
        }
        else
            EXPECT_STREQ(host, "unchanged");
    }
}

TEST_F(MasterLink, TheLookUpTakesOnlyAGoodPageAndFallsBackOnTheSecondCall)
{
    struct Row { int status; const char* body; bool resolved; };
    // A 404 or a page with markup fails the first look-up. The second call fetches nothing more
    // and takes m_MasterFallback.
    const Row rows[] = {
        { 404, "127.0.0.1", false },
        { 200, "<html>127.0.0.1</html>", false },
        { 200, "127.0.0.1\n", true },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.body);
        CLocalHttpServer page;
        ASSERT_TRUE(page.Started());
        page.SetPage(kMasterPagePath, row.status, row.body);
        // The page URL is written into the global settings, which TearDown reads back from file.
        snprintf(g_OnlineSettings.m_MasterPage, sizeof(g_OnlineSettings.m_MasterPage), "%s", page.Url(kMasterPagePath).c_str());
        strcpy(g_OnlineSettings.m_MasterFallback, "127.0.0.2");
        CMasterClient link;
        ClearConsole();
        link.FetchMasterServerAddress();
        EXPECT_EQ(page.Requests(), 1);
        EXPECT_EQ(link.m_MasterAddressResolved, row.resolved);
        EXPECT_EQ(ConsoleHas("WARNING: Failed to reach Master Server!"), !row.resolved);
        if (row.resolved)
        {
            EXPECT_STREQ(link.m_MasterAddress, "127.0.0.1");
            continue;
        }
        link.FetchMasterServerAddress();
        EXPECT_EQ(page.Requests(), 1);
        EXPECT_TRUE(link.m_MasterAddressResolved);
        EXPECT_STREQ(link.m_MasterAddress, "127.0.0.2");
        EXPECT_TRUE(ConsoleHas("FORCING Master Server IP: '127.0.0.2' after 2 tries!"));
    }
}

TEST_F(MasterLink, NothingIsFetchedOrConnectedUntilTheOnlineMenusOpen)
{
    CLocalHttpServer page;
    char              body[64];
    snprintf(body, sizeof(body), "127.0.0.1:%u", static_cast<unsigned>(m_Master.Port()));
    ASSERT_TRUE(page.Started());
    page.SetPage(kMasterPagePath, 200, body);
    snprintf(g_OnlineSettings.m_MasterPage, sizeof(g_OnlineSettings.m_MasterPage), "%s", page.Url(kMasterPagePath).c_str());
    // Five updates with the menus closed fetch nothing. With menus open but local network play on,
    // nothing is fetched and no peer is made either.
    for (int i = 0; i < 5; ++i)
        m_Link.Update();
    g_OnlineMenusOpen = 1;
    g_LocalNetworkPlay = 1;
    m_Link.Update();
    EXPECT_EQ(page.Requests(), 0);
    EXPECT_EQ(m_Link.m_pPeer, nullptr);

    g_LocalNetworkPlay = 0;
    // With local play off, one fetch names the raw master's port and the link connects to it.
    // Closing the menus then disconnects it.
    EXPECT_TRUE(PumpUntil({ &m_Master }, [&] { m_Link.Update(); }, [&] { return m_Link.IsConnected(); }));
    EXPECT_EQ(page.Requests(), 1);
    EXPECT_TRUE(ConsoleHas("*Resolving Master IP - '127.0.0.1'"));
    EXPECT_TRUE(ConsoleHas("Master Server connection accepted..."));
    g_OnlineMenusOpen = 0;
    m_Link.Update();
    EXPECT_FALSE(m_Link.IsConnected());
    EXPECT_TRUE(ConsoleHas("Sending disconnection notice to master server...."));
}

TEST_F(MasterLink, TheGameServersRulesDescribeItsGame)
{
    CServer server;
    strcpy(server.m_ServerName, "Skarnhold test");
    server.m_PlayerCount = 0;
    server.m_Port = 5421;
    server.m_GameplayMode = 1;
    // The global seed is saved and put back so later tests do not see 1000.
    float seed = gv_procedural_map_seed;
    gv_procedural_map_seed = 1000.0f;
    server.UpdateServerRules();
    gv_procedural_map_seed = seed;
    GameServerEntry& own = *server.m_MasterClient.m_pOwnEntry;
    struct Row { const char* rule; const char* text; int32_t value; };
    // A -1 marks the text rules, whose value is not checked. "City1000" goes with seed 1000 and
    // "Bank Heist" with gameplay mode 1.
    const Row rows[] = {
        { "Game name", "Skarnhold test", -1 }, { "Players", nullptr, 0 }, { "GamePort", nullptr, 5421 },
        { "Version", nullptr, 13 }, { "Game type", "City1000", -1 }, { "Gameplay type", "Bank Heist", -1 },
        { "ScoreString", "[ Server Empty, Waiting... ]", -1 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.rule);
        ASSERT_TRUE(own.FindRule(row.rule));
        // FindRule leaves keyIndex at the rule it found, which is read right after.
        const GameServerRule* rule = own.rules[own.keyIndex];
        if (row.text != nullptr)
            EXPECT_STREQ(rule->text, row.text);
        else
            EXPECT_EQ(rule->value, row.value);
    }
    // Building the rules leaves a post pending for the link to send.
    EXPECT_TRUE(server.m_MasterClient.m_PostPending);
}
