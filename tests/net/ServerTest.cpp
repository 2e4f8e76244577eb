// The game server over 127.0.0.1: a real CServer and raw peers that play
// its clients, byte for byte. The world is the harness's (no physics, no
// city); the server's log is read back from the data root.
#include "net/Server.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/SoldierServices.h"
#include "entities/TreadedVehicleEntity.h"
#include "engine/EngineTimer.h"
#include "net/GameMessages.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/net/NetTestWorld.h"
#include "tests/net/RawPeer.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "world/FileDigests.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
    // SetUp hashes these three files in this order into m_Digests, and JoinRequest copies all
    // three into every join it builds. A join therefore carries the digests of the world the
    // server reads. The "other digest" row shows that flipping one bit of them gets the player
    // refused.
    const char* const kDescriptionFiles[3] = { "data/EntityDescriptions.xml", "data/VehicleDescriptions.xml",
                                               "data/ModEntityDescriptions.xml" };

    class GameServer : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The world knows a single entity description, "Soldier". MakeNetTestWorld returns
            // null on failure, and ASSERT_NE then stops SetUp before any server is built.
            m_pHarness = MakeNetTestWorld("<Entities><Entity Name=\"Soldier\"/></Entities>\n");
            ASSERT_NE(m_pHarness, nullptr);
            // GenerateStringFromMd5 writes into a 34-byte row of m_Digests, which is the size the
            // join message copies as a block.
            for (int i = 0; i < 3; ++i)
            {
                Md5Context context;
                ASSERT_TRUE(GenerateFileMd5Hash(&context, kDescriptionFiles[i]));
                ASSERT_TRUE(GenerateStringFromMd5(&context, m_Digests[i], 34));
            }
            // The server is built only after the world exists. Its port is read back from m_Port
            // after Start, so no test fixes a port number of its own.
            m_pServer = std::make_unique<CServer>();
            ASSERT_TRUE(m_pServer->Start(64, 0, 0, "127.0.0.1"));
            m_Server = SystemAddress("127.0.0.1", uint16_t(m_pServer->m_Port));
        }

        // Everything is torn down in the reverse of the order SetUp built it: the server first,
        // then the world harness.
        void TearDown() override
        {
            m_pServer.reset();
            m_pHarness.reset();
        }

        // Runs the server's ReceivePackets as the step of each round, alongside the given peers,
        // until done returns true. It returns whether done came true, which is why callers wrap it
        // in ASSERT_TRUE.
        bool Pump(std::initializer_list<CRawPeer*> peers, const std::function<bool()>& done)
        {
            return PumpUntil(peers, [this] { m_pServer->ReceivePackets(); }, done);
        }

        // A peer connected to the server (the handshake done on both sides).
        std::unique_ptr<CRawPeer> Connect()
        {
            // EXPECT rather than ASSERT is used here because gtest's ASSERT macros only work in
            // functions returning void. If the handshake fails, the peer is still returned, and
            // the caller's later waits fail instead.
            auto peer = std::make_unique<CRawPeer>();
            EXPECT_EQ(peer->m_pPeer->Connect("127.0.0.1", m_Server.GetPort(), nullptr, 0), CONNECTION_ATTEMPT_STARTED);
            // The wait ends on the peer's own ID_CONNECTION_REQUEST_ACCEPTED. By then the server
            // has also run ReceivePackets in each round of the pump.
            EXPECT_TRUE(Pump({ peer.get() }, [&] { return peer->Count(ID_CONNECTION_REQUEST_ACCEPTED) == 1; }));
            return peer;
        }

        // The version defaults to 13, which the rows of EveryRefusedJoinIsAnsweredAndClosed show
        // is the one the server accepts. m_Out owns the stream, so the returned pointer stays
        // valid only until the next call replaces it; callers either send it at once or copy it
        // with Bytes.
        BitStream* JoinRequest(const char* name, int32_t version = 13, int nameLength = -1)
        {
            JoinRequestMessage join{};
            join.version = version;
            join.steamId = 77;
            // A negative nameLength means "use strlen(name)". Giving the length on its own lets a
            // test claim 0 or 32 characters, whatever the name actually holds.
            join.nameLength = nameLength >= 0 ? nameLength : int32_t(strlen(name));
            // The name is cut to one byte short of the field. Because join{} zeroed the whole
            // struct, the copied name always stays followed by a zero byte.
            memcpy(join.name, name, std::min<size_t>(strlen(name), sizeof(join.name) - 1));
            memcpy(join.digests, m_Digests, sizeof(m_Digests));
            m_Out = std::make_unique<BitStream>();
            WriteJoinRequest(*m_Out, join);
            return m_Out.get();
        }

        // A peer that has joined as the name; its slot, or -1.
        int Join(CRawPeer& peer, const char* name)
        {
            // Join waits for either a start-game or a kicked message and ignores whether the wait
            // succeeded. The slot lookup that follows then decides the result, and yields -1 when
            // the server holds no player for this peer's address.
            peer.Send(*JoinRequest(name), m_Server);
            Pump({ &peer }, [&] { return peer.Count(MSG_START_GAME) == 1 || peer.Count(MSG_KICKED) == 1; });
            return m_pServer->FindPlayerSlot(ServerSideAddress(peer));
        }

        // Sends the bytes and a chat line after them, and runs the server
        // until the line is logged: by then the bytes have been handled.
        // Then the clock moves past the spacing the server asks between two
        // spaced requests.
        void Deliver(std::initializer_list<CRawPeer*> peers, CRawPeer& peer, const char* name, const uint8_t* bytes,
                     size_t size, int copies = 1)
        {
            // The copies go out first and the chat line last. Deliver relies on the server
            // handling one peer's messages in the order they were sent, so that a logged sync line
            // means every copy before it has been dealt with.
            for (int i = 0; i < copies; ++i)
                peer.Send(std::vector<uint8_t>(bytes, bytes + size), m_Server);
            ChatMessage sync{};
            // m_Syncs makes each sync line unique, such as "sync 3". Without it, a line logged by
            // an earlier Deliver call could end the wait before the new bytes were handled.
            snprintf(sync.text, sizeof(sync.text), "sync %d", ++m_Syncs);
            uint8_t chat[kChatMessageSize];
            EncodeChat(sync, chat);
            peer.Send(std::vector<uint8_t>(chat, chat + sizeof(chat)), m_Server);
            // This builds the form the server logs chat in: "<" + name + "> " + text, for example
            // "<Eve> sync 3".
            const std::string line = std::string("<") + name + "> " + sync.text;
            ASSERT_TRUE(Pump(peers, [&] { return Logged(line); })) << line;
            // The harness clock moves 1050 ms forward, past the spacing the server keeps between
            // two spaced requests. Without this step, the next Deliver of a rate-limited request
            // would be refused as too fast.
            m_pHarness->Advance(1050.0);
        }

        // Both peers' players in the world, each controlling its soldier.
        void EnterBoth(CRawPeer& a, int slotA, CRawPeer& b, int slotB)
        {
            // Both players ask to enter as plain soldiers, using the same encoded bytes.
            uint8_t enter[kEnterWorldRequestSize];
            EncodeEnterWorld(EnterWorldMessage{ int16_t(kTypePlainSoldier) }, enter);
            a.Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
            b.Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
            // The wait ends only when both players have a soldier entity. Until then
            // m_PlayerSoldierEntity stays at -1 for a slot.
            ASSERT_TRUE(Pump({ &a, &b }, [&] {
                return m_pServer->m_PlayerSoldierEntity[slotA] != -1 && m_pServer->m_PlayerSoldierEntity[slotB] != -1;
            }));
            // Control is set straight in the server's tables rather than asked for with a control
            // request, so tests that need a controlling player skip that round trip.
            m_pServer->m_PlayerControlledEntity[slotA] = m_pServer->m_PlayerSoldierEntity[slotA];
            m_pServer->m_PlayerControlledEntity[slotB] = m_pServer->m_PlayerSoldierEntity[slotB];
        }

        // Gives the peer's address as seen from the other end of its connection. This is the key
        // FindPlayerSlot looks a player up by.
        SystemAddress ServerSideAddress(const CRawPeer& peer) const { return peer.m_pPeer->GetExternalID(UNASSIGNED_SYSTEM_ADDRESS); }

        // The whole log file is read back on every call. Logged is a plain substring search, so
        // any characters in the text, such as '*', must appear literally in the log.
        std::string Log() const { return m_pHarness->Root().ReadFile("GameServerLog.txt"); }
        bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

        std::unique_ptr<CWorldHarness> m_pHarness;
        std::unique_ptr<CServer>       m_pServer;
        SystemAddress                  m_Server;
        // Filled by SetUp, with one row per entry of kDescriptionFiles, in the same order.
        char                           m_Digests[3][34] = {};
        // Keeps the stream JoinRequest returns alive between building it and sending it.
        std::unique_ptr<BitStream>     m_Out;
        // Counts the sync lines Deliver has sent, so each one is unique within a test.
        int                            m_Syncs = 0;
    };

    // Copies only the bytes the stream has used, so a row can change or cut the message before
    // sending it.
    std::vector<uint8_t> Bytes(const BitStream& s) { return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()); }
}

// Every row uses a new connection, because a refused join ends that connection. The wait is for
// the disconnect, and the kicked message must already be among the peer's messages by then, since
// Find is checked right after.
TEST_F(GameServer, EveryRefusedJoinIsAnsweredAndClosed)
{
    struct Row { const char* what; std::function<std::vector<uint8_t>()> request; const char* reason; const char* logged; };
    // Each row pairs the request with the reason the kicked message must carry and a piece of the
    // log line. The byte edits in the last three rows count from the end of the encoded join;
    // those rows expect the server to name the digest check as the reason.
    const Row rows[] = {
        { "version 12", [&] { return Bytes(*JoinRequest("Bob", 12)); }, "Rejecting client, mis-matched client version!",
          "Rejecting client 'player', mis-matched client version (12) expected (13)!" },
        { "version 14", [&] { return Bytes(*JoinRequest("Bob", 14)); }, "Rejecting client, mis-matched client version!",
          "mis-matched client version (14) expected (13)!" },
        { "name of 0", [&] { return Bytes(*JoinRequest("", 13, 0)); }, "Rejecting client, invalid username length!",
          "Rejecting client for invalid username length!" },
        { "name of 32", [&] { return Bytes(*JoinRequest(std::string(32, 'n').c_str(), 13, 32)); },
          "Rejecting client, invalid username length!", "Rejecting client for invalid username length!" },
        { "other digest", [&] { std::vector<uint8_t> b = Bytes(*JoinRequest("Bob")); b[b.size() - 40] ^= 1; return b; },
          "Rejecting client, invalid MD5 hash of .xml files!", "Rejecting client for invalid MD5 hash of .xml files!" },
        { "unterminated digest", [&] { std::vector<uint8_t> b = Bytes(*JoinRequest("Bob")); b[b.size() - 2] = 'a'; return b; },
          "Rejecting client, invalid MD5 hash of .xml files!", "Rejecting client for invalid MD5 hash of .xml files!" },
        { "cut short", [&] { std::vector<uint8_t> b = Bytes(*JoinRequest("Bob")); b.resize(30); return b; },
          "Rejecting client, invalid MD5 hash of .xml files!", "Rejecting client for invalid MD5 hash of .xml files!" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto peer = Connect();
        peer->Send(row.request(), m_Server);
        // A refused join must both answer with MSG_KICKED and close the connection. Waiting only
        // for the kick would let a connection that stays open pass this test.
        ASSERT_TRUE(Pump({ peer.get() }, [&] { return peer->Count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
        const RawMessage* kicked = peer->Find(MSG_KICKED);
        ASSERT_NE(kicked, nullptr);
        KickedMessage m;
        ASSERT_TRUE(DecodeKicked(kicked->data.data(), kicked->data.size(), m));
        EXPECT_STREQ(m.reason, row.reason);
        EXPECT_TRUE(Logged(row.logged));
        // No refused row may leave a player counted.
        EXPECT_EQ(m_pServer->m_PlayerCount, 0);
    }
}

// The same peer joins twice: the second request is kicked and logged as "Player already exists.",
// and the count stays at 1.
TEST_F(GameServer, ASecondJoinAndAFullServerAreRefused)
{
    auto peer = Connect();
    ASSERT_GE(Join(*peer, "Bob"), 0);
    peer->Send(*JoinRequest("Bob"), m_Server);
    ASSERT_TRUE(Pump({ peer.get() }, [&] { return peer->Count(MSG_KICKED) == 1; }));
    EXPECT_TRUE(Logged("Player already exists."));
    EXPECT_EQ(m_pServer->m_PlayerCount, 1);

    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        if (m_pServer->m_PlayerAddresses[slot] == UNASSIGNED_SYSTEM_ADDRESS)
            m_pServer->m_PlayerAddresses[slot] = SystemAddress("127.0.0.2", uint16_t(1000 + slot));
    auto late = Connect();
    late->Send(*JoinRequest("Eve"), m_Server);
    ASSERT_TRUE(Pump({ late.get() }, [&] { return late->Count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    KickedMessage m;
    // Find is called twice on the same type here. Both calls return the same message, giving its
    // data and its size.
    ASSERT_TRUE(DecodeKicked(late->Find(MSG_KICKED)->data.data(), late->Find(MSG_KICKED)->data.size(), m));
    EXPECT_STREQ(m.reason, "Rejecting client, no free player slots!");
    EXPECT_TRUE(Logged("*Rejecting client 'Eve', no free player slots!*"));
}

// Three joins named "Bob" become "Bob", "Bob(1)" and "Bob(2)", numbered in the order they join. A
// 30-character name joins once unchanged and is then repeated by a fifth peer.
TEST_F(GameServer, SameNamesGetNumbersAndEachJoinIsAnnounced)
{
    std::unique_ptr<CRawPeer> peers[4];
    const char* names[4] = { "Bob", "Bob", "Bob", "Abcdefghijklmnopqrstuvwxyz1234" };
    int slots[4];
    for (int i = 0; i < 4; ++i)
    {
        peers[i] = Connect();
        slots[i] = Join(*peers[i], names[i]);
        ASSERT_GE(slots[i], 0);
    }
    EXPECT_STREQ(m_pServer->m_PlayerNames[slots[0]], "Bob");
    EXPECT_STREQ(m_pServer->m_PlayerNames[slots[1]], "Bob(1)");
    EXPECT_STREQ(m_pServer->m_PlayerNames[slots[2]], "Bob(2)");
    EXPECT_EQ(m_pServer->m_PlayerTeam[slots[0]], 0);
    EXPECT_EQ(m_pServer->m_PlayerCount, 4);

    auto twin = Connect();
    int twinSlot = Join(*twin, names[3]);
    ASSERT_GE(twinSlot, 0);
    // The repeat of the 30-character name is cut to its first 28 characters, then "(1)" is
    // appended: 28 + 3 = 31 characters in all.
    EXPECT_STREQ(m_pServer->m_PlayerNames[twinSlot], "Abcdefghijklmnopqrstuvwxyz12(1)");

    // The first player heard of the others, and got its start-game message.
    ASSERT_TRUE(Pump({ peers[0].get() }, [&] { return peers[0]->Count(MSG_NOTIFICATION) >= 5; }));
    NotificationMessage note;
    ASSERT_TRUE(DecodeNotification(peers[0]->Find(MSG_NOTIFICATION, 1)->data.data(), kNotificationSize, note));
    EXPECT_STREQ(note.text, "Bob(1) has joined the server.");
    EXPECT_EQ(note.kind, 52);
    StartGameMessage start;
    ASSERT_TRUE(DecodeStartGame(peers[0]->Find(MSG_START_GAME)->data.data(), kStartGameSize, start));
    EXPECT_EQ(start.mapNumber, 1);
    // rfind with position 0 can only match at the start, so this checks that the server name
    // begins with the text.
    EXPECT_EQ(std::string(start.serverName).rfind("Skarnhold Server #", 0), 0u);
}

// Player A asks to enter as a tank, then twice as a plain soldier, and B asks once as a soldier.
// The tank and A's repeat are both refused, which leaves exactly two soldiers.
TEST_F(GameServer, ASoldierPerSlotAndControlOfOwnThingsOnly)
{
    auto a = Connect();
    auto b = Connect();
    int slotA = Join(*a, "Ann");
    int slotB = Join(*b, "Ben");
    ASSERT_GE(slotA, 0);
    ASSERT_GE(slotB, 0);

    uint8_t bytes[kEnterWorldRequestSize];
    EncodeEnterWorld(EnterWorldMessage{ int16_t(kTypeTank) }, bytes);
    a->Send(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), m_Server);
    EncodeEnterWorld(EnterWorldMessage{ int16_t(kTypePlainSoldier) }, bytes);
    a->Send(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), m_Server);
    a->Send(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), m_Server);
    b->Send(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), m_Server);
    // The first wait ends on B's soldier. The second waits for the log line of A's repeated
    // request, so all four requests have been handled before the checks.
    ASSERT_TRUE(Pump({ a.get(), b.get() }, [&] { return m_pServer->m_PlayerSoldierEntity[slotB] != -1; }));
    ASSERT_TRUE(Pump({ a.get() }, [&] { return Logged("while its soldier"); }));
    EXPECT_TRUE(Logged("asked to enter the world as entity type 20, which is no character; refused."));

    int soldierA = m_pServer->m_PlayerSoldierEntity[slotA];
    int soldierB = m_pServer->m_PlayerSoldierEntity[slotB];
    ASSERT_NE(soldierA, -1);
    EXPECT_NE(soldierB, soldierA);
    EXPECT_EQ(CountEntities(), 2);   // one each, the tank and the repeat refused
    // A soldier that enters the world starts with 2500 cash.
    EXPECT_EQ(g_pEntities[soldierA]->m_Cash, 2500);
    EXPECT_EQ(g_pEntities[soldierA]->m_Type, kTypePlainSoldier);

    // B asks for A's soldier and for slot 950; A asks for its own.
    for (int entity : { soldierA, 950 })
    {
        uint8_t control[kControlRequestSize];
        EncodeControlRequest(ControlRequestMessage{ entity, -1 }, control);
        b->Send(std::vector<uint8_t>(control, control + sizeof(control)), m_Server);
    }
    uint8_t control[kControlRequestSize];
    EncodeControlRequest(ControlRequestMessage{ soldierA, -1 }, control);
    a->Send(std::vector<uint8_t>(control, control + sizeof(control)), m_Server);
    // A's request, sent after B's two, is the one that gets an answer. Once it arrives, B's
    // requests, handled earlier, have had their chance to be granted.
    ASSERT_TRUE(Pump({ a.get(), b.get() }, [&] { return a->Count(MSG_ENTITY_CONTROL) == 1; }));
    EntityControlMessage granted;
    ASSERT_TRUE(DecodeEntityControl(a->Find(MSG_ENTITY_CONTROL)->data.data(), kEntityControlSize, granted));
    EXPECT_EQ(granted.entity, soldierA);
    EXPECT_EQ(m_pServer->m_PlayerControlledEntity[slotA], soldierA);
    EXPECT_EQ(m_pServer->m_PlayerControlledEntity[slotB], -1);
    EXPECT_EQ(b->Count(MSG_ENTITY_CONTROL), 0);
    EXPECT_TRUE(Logged("Player 'Ben' asked to control entity 950, which is not its own; refused."));
}

// A's soldier and B's soldier are spawned by the harness and given to the players by hand. A then
// reports positions for both, and only the record of A's own soldier may take effect.
TEST_F(GameServer, AReportMovesOnlyTheSendersOwnSoldier)
{
    auto a = Connect();
    auto b = Connect();
    int slotA = Join(*a, "Ann");
    int slotB = Join(*b, "Ben");
    CBaseEntity* soldierA = m_pHarness->Spawn(kTypePlainSoldier, D3DXVECTOR3(10.0f, 0.0f, 10.0f));
    CBaseEntity* soldierB = m_pHarness->Spawn(kTypePlainSoldier, D3DXVECTOR3(50.0f, 0.0f, 50.0f));
    ASSERT_NE(soldierA, nullptr);
    ASSERT_NE(soldierB, nullptr);
    m_pServer->m_PlayerControlledEntity[slotA] = int16_t(soldierA->m_ID);
    m_pServer->m_PlayerControlledEntity[slotB] = int16_t(soldierB->m_ID);
    D3DXVECTOR3 whereB = soldierB->m_vPosition;

    // A reports both soldiers: its own at (20, 0, 20), B's at (99, 0, 99),
    // then its own at a position that is not a number.
    BitStream out;
    WriteEntityReferenceHeader(out, 2);
    EntityReferenceRecord own{};
    own.index = uint16_t(soldierA->m_ID);
    own.position[0] = 20.0f; own.position[2] = 20.0f;
    EntityReferenceRecord other = own;
    other.index = uint16_t(soldierB->m_ID);
    other.position[0] = 99.0f; other.position[2] = 99.0f;
    // B's record is written before A's own, so refusing the first record must not stop the second
    // one from being applied.
    WriteEntityReferenceRecord(out, other, kPhysicsTypeSoldier);
    WriteEntityReferenceRecord(out, own, kPhysicsTypeSoldier);
    a->Send(out, m_Server);
    // The log line counts only B's soldier as not controlled by A, confirming that A's own record
    // was accepted.
    ASSERT_TRUE(Pump({ a.get() }, [&] { return Logged("reported 1 entities it does not control"); }));
    EXPECT_FLOAT_EQ(soldierA->m_vPosition.x, 20.0f);
    EXPECT_EQ(soldierB->m_vPosition, whereB);

    BitStream bad;
    WriteEntityReferenceHeader(bad, 1);
    // Only x is set to NaN. The refused report must leave the x of 20 from the earlier report in
    // place.
    own.position[0] = NAN;
    WriteEntityReferenceRecord(bad, own, kPhysicsTypeSoldier);
    a->Send(bad, m_Server);
    ASSERT_TRUE(Pump({ a.get() }, [&] { return Logged("at a position that is not a number; refused."); }));
    EXPECT_FLOAT_EQ(soldierA->m_vPosition.x, 20.0f);
}

// B's soldier is set by hand in the server's table. When B leaves, the server removes that entity
// too, and the player count drops from 2 to 1.
TEST_F(GameServer, LeavingAndNeverJoiningEndTheConnection)
{
    auto a = Connect();
    auto b = Connect();
    int slotB = Join(*b, "Ben");
    ASSERT_GE(Join(*a, "Ann"), 0);
    CBaseEntity* soldier = m_pHarness->Spawn(kTypePlainSoldier, D3DXVECTOR3(10.0f, 0.0f, 10.0f));
    m_pServer->m_PlayerSoldierEntity[slotB] = int16_t(soldier->m_ID);
    int soldierSlot = soldier->m_ID;

    // Passing true closes the connection with a notice to the server, so the server learns of the
    // leave at once instead of waiting for a timeout.
    b->m_pPeer->CloseConnection(m_Server, true);
    ASSERT_TRUE(Pump({ a.get(), b.get() }, [&] { return m_pServer->m_PlayerCount == 1; }));
    EXPECT_EQ(g_pEntities[soldierSlot], nullptr);
    ASSERT_TRUE(Pump({ a.get() }, [&] {
        const RawMessage* last = a->Last(MSG_NOTIFICATION);
        // The notification text starts after the message's first byte. Only the last notification
        // A received is compared with the leave announcement.
        return last != nullptr && strcmp(reinterpret_cast<const char*>(&last->data[1]), "Ben has disconnected") == 0;
    }));

    // A connection that sends nothing is dropped once ten seconds have passed.
    auto idle = Connect();
    // One ReceivePackets call lets the server see the new connection at the current clock time.
    // The clock then jumps 10001 ms, just past the ten seconds, so the next pump drops the idle
    // peer.
    m_pServer->ReceivePackets();
    m_pHarness->SetNow(m_pHarness->Now() + 10001.0);
    ASSERT_TRUE(Pump({ idle.get() }, [&] { return idle->Count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    EXPECT_TRUE(Logged("no join request within 10 seconds."));
    // Joined player A has sent nothing in those ten seconds either, yet it stays connected.
    EXPECT_EQ(a->Count(ID_DISCONNECTION_NOTIFICATION), 0);   // a joined player stays
}

// Three rounds of capture and send: the first sends everything, the second 20 ms later has nothing
// due, and the third 60 ms after that carries the changes. Exactly two update messages must reach
// the player.
TEST_F(GameServer, EntityUpdatesCarryTheirMaskAndQuantisedValues)
{
    auto a = Connect();
    int slot = Join(*a, "Ann");
    CBaseEntity* own = m_pHarness->Spawn(kTypePlainSoldier, D3DXVECTOR3(10.0f, 0.0f, 10.0f));
    CBaseEntity* other = m_pHarness->Spawn(kTypePlainSoldier, D3DXVECTOR3(30.0f, 0.0f, 10.0f));
    m_pServer->m_PlayerControlledEntity[slot] = int16_t(own->m_ID);
    // The other soldier's animation times lie outside the range the update can hold. The record
    // must carry 255 for 1.2 and 0 for -0.1.
    other->m_AnimTimeA = 1.2f;
    other->m_AnimTimeB = -0.1f;

    m_pServer->CaptureEntityStates();
    m_pServer->SendNetworkedEntities();
    // Everything was sent: 20 ms later nothing is due.
    m_pHarness->SetNow(m_pHarness->Now() + 20.0);
    m_pServer->CaptureEntityStates();
    m_pServer->SendNetworkedEntities();
    // Later, with a change of health and rotation on both.
    m_pHarness->SetNow(m_pHarness->Now() + 60.0);
    for (CBaseEntity* e : { own, other })
    {
        e->m_Health -= 10;
        D3DXMatrixRotationY(&e->m_matOrientation, 0.5f);
    }
    m_pServer->CaptureEntityStates();
    m_pServer->SendNetworkedEntities();
    ASSERT_TRUE(Pump({ a.get() }, [&] { return a->Count(MSG_ENTITY_UPDATE) == 2; }));
    // The predicate never becomes true, so this runs 100 more rounds. It only checks that no third
    // update arrives late.
    PumpUntil({ a.get() }, [this] { m_pServer->ReceivePackets(); }, [] { return false; }, 100);
    EXPECT_EQ(a->Count(MSG_ENTITY_UPDATE), 2);

    const RawMessage* second = a->Find(MSG_ENTITY_UPDATE, 1);
    // The stream reads the received bytes in place; the message stays in the peer's list for the
    // rest of the test.
    BitStream in(const_cast<uint8_t*>(second->data.data()), unsigned(second->data.size()), false);
    int16_t count = 0;
    ASSERT_TRUE(ReadEntityUpdateCount(in, count));
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i)
    {
        EntityUpdateRecord r;
        ASSERT_TRUE(ReadEntityUpdateKey(in, r));
        ASSERT_TRUE(ReadEntityUpdateBody(in, r, kPhysicsTypeSoldier));
        // The soldier the player controls comes with only bit 0x01 in its change mask. The other
        // soldier carries 0x10 as well, and its animation values with it.
        if (r.index == own->m_ID)
            EXPECT_EQ(r.changeMask, 0x01);
        else
        {
            EXPECT_EQ(r.changeMask, 0x01 | 0x10);
            EXPECT_EQ(r.animationValue1, 255);
            EXPECT_EQ(r.animationValue2, 0);
        }
    }
}

// The sender's chat holds a control character and claims slot 63. The relay must drop the control
// character, put the sender's real slot in, and go only to the other player.
TEST_F(GameServer, ChatIsRelayedWithTheSendersSlotAndBounded)
{
    auto a = Connect();
    auto b = Connect();
    int slotA = Join(*a, "Ann");
    ASSERT_GE(Join(*b, "Ben"), 0);
    ChatMessage chat{};
    strcpy(chat.text, "hello\x01 there");
    chat.slot = 63;
    uint8_t bytes[kChatMessageSize];
    EncodeChat(chat, bytes);
    a->Send(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), m_Server);
    // The second copy follows at once, with no clock advance between the two, so the server logs
    // it as too fast and does not relay it.
    a->Send(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), m_Server);   // too soon
    ASSERT_TRUE(Pump({ a.get(), b.get() }, [&] { return b->Count(MSG_CHAT) == 1 && Logged("comes too fast"); }));
    ChatMessage relayed;
    ASSERT_TRUE(DecodeChat(b->Find(MSG_CHAT)->data.data(), kChatMessageSize, relayed));
    EXPECT_STREQ(relayed.text, "hello there");
    EXPECT_EQ(relayed.slot, slotA);
    EXPECT_EQ(a->Count(MSG_CHAT), 0);
    EXPECT_TRUE(Logged("<Ann> hello there"));
}

TEST_F(GameServer, AKillOnTheDedicatedServerIsCountedAndAnnounced)
{
    auto a = Connect();
    auto b = Connect();
    int slotA = Join(*a, "Ann");
    int slotB = Join(*b, "Ben");
    CBaseEntity* killer = m_pHarness->Spawn(kTypePlainSoldier, D3DXVECTOR3(10.0f, 0.0f, 10.0f));
    CBaseEntity* victim = m_pHarness->Spawn(kTypePlainSoldier, D3DXVECTOR3(12.0f, 0.0f, 10.0f));
    m_pServer->m_PlayerControlledEntity[slotA] = int16_t(killer->m_ID);
    m_pServer->m_PlayerControlledEntity[slotB] = int16_t(victim->m_ID);
    int cash = killer->m_Cash;

    // The kill is counted only with these globals set. They are reset right after the call, so no
    // later test runs with a dedicated server or a pointer to this fixture's server.
    g_pServer = m_pServer.get();
    g_bDedicatedServer = 1;
    // The damage is 5 more than the victim's health, so the hit kills it. The killer is named by
    // its entity id, which the server maps to player A through m_PlayerControlledEntity.
    victim->ApplyDamage(victim->m_Health + 5, killer->m_ID, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 0, 0, 0.0f, 0.0f);
    g_bDedicatedServer = 0;
    g_pServer = nullptr;

    EXPECT_EQ(m_pServer->m_PlayerKills[slotA], 1);
    EXPECT_EQ(m_pServer->m_PlayerScore[slotA], 10);
    EXPECT_EQ(m_pServer->m_PlayerDeaths[slotB], 1);
    // A kill brings the killer 1000 cash, one kill, a score of 10, and a death for the victim's
    // player.
    EXPECT_EQ(killer->m_Cash, cash + 1000);
    ASSERT_TRUE(Pump({ a.get(), b.get() }, [&] { return a->Count(MSG_KILL_NOTICE) == 1 && b->Count(MSG_HIT_NOTICE) == 1; }));
    KillNoticeMessage notice;
    ASSERT_TRUE(DecodeKillNotice(a->Find(MSG_KILL_NOTICE)->data.data(), kKillNoticeSize, notice));
    EXPECT_EQ(notice.victim, victim->m_ID);
    EXPECT_EQ(notice.killer, killer->m_ID);
    EXPECT_EQ(a->Count(MSG_HIT_NOTICE), 0);   // only the victim's player hears of the hit
}

// A client that sends whatever it likes: short, oversized, replayed and
// out-of-range messages. The server keeps running, the other player's
// soldier stays where it is, and every refusal leaves its line.
TEST_F(GameServer, AHostileClientChangesNothingOfOthers)
{
    auto honest = Connect();
    auto hostile = Connect();
    int slotHonest = Join(*honest, "Ann");
    int slotHostile = Join(*hostile, "Eve");
    ASSERT_GE(slotHonest, 0);
    ASSERT_GE(slotHostile, 0);
    uint8_t enter[kEnterWorldRequestSize];
    EncodeEnterWorld(EnterWorldMessage{ int16_t(kTypePlainSoldier) }, enter);
    honest->Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
    hostile->Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
    ASSERT_TRUE(Pump({ honest.get(), hostile.get() }, [&] {
        return m_pServer->m_PlayerSoldierEntity[slotHonest] != -1 && m_pServer->m_PlayerSoldierEntity[slotHostile] != -1;
    }));
    int annSoldier = m_pServer->m_PlayerSoldierEntity[slotHonest];
    int eveSoldier = m_pServer->m_PlayerSoldierEntity[slotHostile];
    m_pServer->m_PlayerControlledEntity[slotHostile] = int16_t(eveSoldier);
    D3DXVECTOR3 annWhere = g_pEntities[annSoldier]->m_vPosition;

    // Malformed: every fixed kind one byte short, and bytes that are no message.
    for (std::vector<uint8_t> bytes : std::vector<std::vector<uint8_t>>{
             { MSG_VIEW_POSITION, 0, 0, 0 }, { MSG_STATUS, 1 }, { MSG_CONTROL_REQUEST, 1, 0 }, { MSG_ENTER_WORLD_REQUEST, 1 },
             { MSG_CHAT, 'x' }, { ID_TIMESTAMP, 1, 2 }, { 250, 1, 2, 3 }, { ID_DISCONNECTION_NOTIFICATION } })
        hostile->Send(bytes, m_Server);
    // A view position that is not a number.
    uint8_t view[kViewPositionSize];
    EncodeViewPosition(ViewPositionMessage{ NAN, 0.0f, 0.0f }, view);
    hostile->Send(std::vector<uint8_t>(view, view + sizeof(view)), m_Server);
    // Oversized: a report of 60000 entities, and a message of 1 MB.
    BitStream many;
    WriteEntityReferenceHeader(many, 60000);
    hostile->Send(many, m_Server);
    // The message is just under a megabyte of 0xEE filler, and its first byte names an entity
    // reference.
    std::vector<uint8_t> huge(1024 * 1024 - 64, 0xEE);
    huge[0] = MSG_ENTITY_REFERENCE;
    hostile->Send(huge, m_Server);
    // Out of range: control of slot 950, a tank as character.
    uint8_t control[kControlRequestSize];
    EncodeControlRequest(ControlRequestMessage{ 950, -1 }, control);
    hostile->Send(std::vector<uint8_t>(control, control + sizeof(control)), m_Server);
    EncodeEnterWorld(EnterWorldMessage{ int16_t(kTypeTank) }, enter);
    hostile->Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
    // Moving the other player's soldier, and its own beside it.
    BitStream move;
    WriteEntityReferenceHeader(move, 1);
    // The record moves the honest player's soldier 500 along x. The log must count it as not the
    // sender's, and that soldier's position must stay exactly as before.
    EntityReferenceRecord r{};
    r.index = uint16_t(annSoldier);
    r.position[0] = 500.0f;
    WriteEntityReferenceRecord(move, r, kPhysicsTypeSoldier);
    hostile->Send(move, m_Server);
    // Replayed: a second enter-world request, then a second join.
    EncodeEnterWorld(EnterWorldMessage{ int16_t(kTypePlainSoldier) }, enter);
    hostile->Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
    // The second join goes last. The test waits for the kick it brings, so every earlier message
    // from the hostile player has been handled once the wait ends.
    hostile->Send(*JoinRequest("Eve"), m_Server);

    ASSERT_TRUE(Pump({ honest.get(), hostile.get() }, [&] { return hostile->Count(MSG_KICKED) == 1; }));
    for (const char* line : { "Short view position from player 'Eve' dropped.", "Short status from player 'Eve' dropped.",
                              "Short control request from player 'Eve' dropped.",
                              "Short enter world request from player 'Eve' dropped.", "Short chat message from player 'Eve' dropped.",
                              "CServer::Unhandled message [ 250 ]", "Message [ 27 ] from", "Message [ 21 ] from",
                              "View position of player 'Eve' is not a number; refused.",
                              "Entity reference message of player 'Eve' has a bad count; dropped.",
                              "Player 'Eve' asked to control entity 950, which is not its own; refused.",
                              "asked to enter the world as entity type 20, which is no character; refused.",
                              "Player 'Eve' reported 1 entities it does not control; skipped.",
                              "Player 'Eve' asked to enter the world while its soldier", "Player already exists." })
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_EQ(g_pEntities[annSoldier]->m_vPosition, annWhere);
    // Still only two entities exist: the tank and the repeated enter requests created none.
    EXPECT_EQ(CountEntities(), 2);

    // The server still serves the honest player.
    ChatMessage chat{};
    strcpy(chat.text, "still here");
    uint8_t bytes[kChatMessageSize];
    EncodeChat(chat, bytes);
    honest->Send(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), m_Server);
    // A chat from the honest player, answered in the log, shows the server kept serving after all
    // of this.
    ASSERT_TRUE(Pump({ honest.get() }, [&] { return Logged("<Ann> still here"); }));
}

// Three refusals by the hostile player come first: using another player's soldier, speaking as it,
// and sending a weapon request. A burst of uses against its own soldier then tests the rate limit,
// and a release of control comes after that.
TEST_F(GameServer, RequestsActOnlyOnTheSendersOwnSoldierAndAtTheirRate)
{
    auto honest = Connect();
    auto hostile = Connect();
    int slotHonest = Join(*honest, "Ann");
    int slotHostile = Join(*hostile, "Eve");
    ASSERT_GE(slotHonest, 0);
    ASSERT_GE(slotHostile, 0);
    uint8_t enter[kEnterWorldRequestSize];
    EncodeEnterWorld(EnterWorldMessage{ int16_t(kTypePlainSoldier) }, enter);
    honest->Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
    hostile->Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
    ASSERT_TRUE(Pump({ honest.get(), hostile.get() }, [&] {
        return m_pServer->m_PlayerSoldierEntity[slotHonest] != -1 && m_pServer->m_PlayerSoldierEntity[slotHostile] != -1;
    }));
    const int annSoldier = m_pServer->m_PlayerSoldierEntity[slotHonest];
    const int eveSoldier = m_pServer->m_PlayerSoldierEntity[slotHostile];
    m_pServer->m_PlayerControlledEntity[slotHonest] = int16_t(annSoldier);
    m_pServer->m_PlayerControlledEntity[slotHostile] = int16_t(eveSoldier);

    // Using another player's soldier, and a use with a vector that is no number.
    UseItemMessage use{};
    use.entity = uint16_t(annSoldier);
    uint8_t useBytes[kUseItemSize];
    EncodeUseItem(use, useBytes);
    hostile->Send(std::vector<uint8_t>(useBytes, useBytes + sizeof(useBytes)), m_Server);
    // Speaking as another player's soldier: spoken as its own.
    SpeakMessage speak{};
    // The speak names the honest player's soldier. The relay must name the sender's own soldier
    // instead and drop the control character from the text.
    speak.entity = annSoldier;
    strcpy(speak.text, "hello\x01 there");
    uint8_t speakBytes[kSpeakSize];
    EncodeSpeak(MSG_SPEAK, speak, speakBytes);
    hostile->Send(std::vector<uint8_t>(speakBytes, speakBytes + sizeof(speakBytes)), m_Server);
    // The weapon request that nothing sends.
    uint8_t weapon[kWeaponRequestSize];
    EncodeWeaponRequest(WeaponRequestMessage{ { 3, 30, 90 } }, weapon);
    hostile->Send(std::vector<uint8_t>(weapon, weapon + sizeof(weapon)), m_Server);
    // The wait is for the honest player's speak relay, the one request here that produces a
    // message.
    ASSERT_TRUE(Pump({ honest.get(), hostile.get() }, [&] { return honest->Count(MSG_SPEAK_RELAY) == 1; }));
    SpeakMessage relayed{};
    const RawMessage* relay = honest->Last(MSG_SPEAK_RELAY);
    ASSERT_TRUE(DecodeSpeak(MSG_SPEAK_RELAY, relay->data.data(), relay->data.size(), relayed));
    EXPECT_EQ(relayed.entity, eveSoldier);
    EXPECT_STREQ(relayed.text, "hello there");
    for (const char* line : { "Player 'Eve' sent message 186, refused: not its own entity.",
                              "Player 'Eve' sent message 158, names another entity; spoken as its own.",
                              "<Eve> Speak: hello there", "Player 'Eve' sent message 190, refused: nothing sends it." })
        EXPECT_TRUE(Logged(line)) << line;
    // The refused weapon request gives the sender no weapon.
    EXPECT_EQ(hostile->Count(MSG_GIVE_WEAPON), 0);

    // A hundred uses of its own soldier at once: at most ten a second act.
    use.entity = uint16_t(eveSoldier);
    EncodeUseItem(use, useBytes);
    // Sent all at once with the clock standing still, these 100 uses go far past what is allowed.
    // The test requires at least 80 of them to be counted as dropped.
    for (int i = 0; i < 100; ++i)
        hostile->Send(std::vector<uint8_t>(useBytes, useBytes + sizeof(useBytes)), m_Server);
    // Release of control, answered with 204 for no entity.
    uint8_t release[kBareMessageSize];
    EncodeBare(MSG_RELEASE_CONTROL, release);
    hostile->Send(std::vector<uint8_t>(release, release + sizeof(release)), m_Server);
    // The release is answered with an entity-control message naming -1.
    ASSERT_TRUE(Pump({ honest.get(), hostile.get() }, [&] { return hostile->Count(MSG_ENTITY_CONTROL) >= 1; }));
    EntityControlMessage control{};
    const RawMessage* answer = hostile->Last(MSG_ENTITY_CONTROL);
    ASSERT_TRUE(DecodeEntityControl(answer->data.data(), answer->data.size(), control));
    EXPECT_EQ(control.entity, -1);
    EXPECT_EQ(m_pServer->m_PlayerControlledEntity[slotHostile], -1);
    EXPECT_GE(m_pServer->m_DroppedRequests[slotHostile], 80u);
    // The drop counter is kept per slot: the flood raises the hostile player's count and leaves
    // the honest player's at 0.
    EXPECT_EQ(m_pServer->m_DroppedRequests[slotHonest], 0u);
    EXPECT_TRUE(Logged("Player 'Eve' sent message 186, refused: too fast."));
    EXPECT_EQ(m_pServer->m_PlayerControlledEntity[slotHonest], annSoldier);
}

TEST_F(GameServer, PurchasesAndVehiclesKeepToCashReachAndSeats)
{
    auto ann = Connect();
    auto eve = Connect();
    const int slotAnn = Join(*ann, "Ann");
    const int slotEve = Join(*eve, "Eve");
    ASSERT_GE(slotAnn, 0);
    ASSERT_GE(slotEve, 0);
    uint8_t enter[kEnterWorldRequestSize];
    EncodeEnterWorld(EnterWorldMessage{ int16_t(kTypePlainSoldier) }, enter);
    ann->Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
    eve->Send(std::vector<uint8_t>(enter, enter + sizeof(enter)), m_Server);
    ASSERT_TRUE(Pump({ ann.get(), eve.get() }, [&] {
        return m_pServer->m_PlayerSoldierEntity[slotAnn] != -1 && m_pServer->m_PlayerSoldierEntity[slotEve] != -1;
    }));
    CBaseEntity* soldier = g_pEntities[m_pServer->m_PlayerSoldierEntity[slotEve]];
    CBaseEntity* other = g_pEntities[m_pServer->m_PlayerSoldierEntity[slotAnn]];
    m_pServer->m_PlayerControlledEntity[slotEve] = int16_t(soldier->m_ID);
    m_pServer->m_PlayerControlledEntity[slotAnn] = int16_t(other->m_ID);

    // Health at 250: 249 cash is refused with row 10, 250 buys it.
    struct Purchase { int32_t cash; uint16_t item; uint8_t done; int32_t row; int32_t cashAfter; int32_t healthAfter; };
    // Each row is cash, item, done flag, row, cash after and health after. Item 226 costs 250 and
    // sets health from 50 to 100. With 249 cash, or -5, the buy is refused with row 10 and cash
    // and health stay unchanged; with 250, the cash goes to 0 and health to 100.
    const Purchase purchases[] = { { 249, 226, 0, 10, 249, 50 }, { 250, 226, 1, -1, 0, 100 }, { -5, 226, 0, 10, -5, 50 } };
    for (const Purchase& p : purchases)
    {
        soldier->m_Cash = p.cash;
        soldier->m_Health = 50;
        const int before = eve->Count(MSG_PURCHASE_RESULT);
        uint8_t buy[kBuyRequestSize];
        EncodeBuyRequest(BuyRequestMessage{ p.item }, buy);
        eve->Send(std::vector<uint8_t>(buy, buy + sizeof(buy)), m_Server);
        // Counting before the send keeps each row's wait from ending on the previous row's answer.
        ASSERT_TRUE(Pump({ eve.get() }, [&] { return eve->Count(MSG_PURCHASE_RESULT) == before + 1; })) << p.cash;
        PurchaseResultMessage result{};
        const RawMessage* answer = eve->Last(MSG_PURCHASE_RESULT);
        ASSERT_TRUE(DecodePurchaseResult(answer->data.data(), answer->data.size(), result));
        EXPECT_EQ(result.done, p.done) << p.cash;
        EXPECT_EQ(result.row, p.row) << p.cash;
        EXPECT_EQ(soldier->m_Cash, p.cashAfter) << p.cash;
        EXPECT_EQ(soldier->m_Health, p.healthAfter) << p.cash;
        m_pHarness->Advance(1050.0);   // past the spacing the server asks between two such requests
    }

    // A vehicle far away, a building, then one beside the soldier: the
    // first two are refused, the third seats it and the seats are sent.
    CBaseEntity* far = SpawnEntity(-1, kTypeTruck, soldier->m_vPosition.x + 500.0f, soldier->m_vPosition.y,
                                   soldier->m_vPosition.z, true);
    CBaseEntity* building = SpawnEntity(-1, kTypeBuilding, soldier->m_vPosition.x, soldier->m_vPosition.y,
                                        soldier->m_vPosition.z, true);
    CBaseEntity* near = SpawnEntity(-1, kTypeTruck, soldier->m_vPosition.x, soldier->m_vPosition.y, soldier->m_vPosition.z, true);
    ASSERT_TRUE(far != nullptr && building != nullptr && near != nullptr);
    // The harness's models have no size: the reach is the two radii together.
    soldier->m_Size = 5.0f;
    for (CBaseEntity* e : { far, building, near })
        e->m_Size = 20.0f;
    // Deliver advances the clock after each vehicle request, so the second and third requests are
    // not refused as too fast.
    for (CBaseEntity* target : { far, building, near })
    {
        uint8_t change[kChangeVehicleSize];
        EncodeChangeVehicle(ChangeVehicleMessage{ target->m_ID, 0 }, change);
        Deliver({ ann.get(), eve.get() }, *eve, "Eve", change, sizeof(change));
    }
    ASSERT_NE(FindSeatByOccupant(soldier->m_ID), -1);
    EXPECT_EQ(g_SeatTable[FindSeatByOccupant(soldier->m_ID)].m_Vehicle, near->m_ID);
    EXPECT_TRUE(Logged("Player 'Eve' sent message 145, refused: out of reach."));
    EXPECT_TRUE(Logged("Player 'Eve' sent message 145, refused: not a vehicle."));
    // The other player asks for the same vehicle: it is taken, nothing changes.
    uint8_t change[kChangeVehicleSize];
    EncodeChangeVehicle(ChangeVehicleMessage{ near->m_ID, 0 }, change);
    // The other soldier is moved beside the near truck so that reach cannot be the reason for the
    // refusal; only the seat being taken is left.
    other->m_vPosition = soldier->m_vPosition;
    Deliver({ ann.get(), eve.get() }, *ann, "Ann", change, sizeof(change));
    EXPECT_EQ(FindSeatByOccupant(other->m_ID), -1);
    EXPECT_EQ(g_SeatTable[FindSeatByOccupant(soldier->m_ID)].m_Vehicle, near->m_ID);
}

TEST_F(GameServer, PickUpsAndDropsKeepToReachAndEveryRequestToItsRate)
{
    // The weapon table is filled before anything reads the pistol's pickup model from it.
    InitWeaponTable();
    auto ann = Connect();
    auto eve = Connect();
    const int slotAnn = Join(*ann, "Ann");
    const int slotEve = Join(*eve, "Eve");
    ASSERT_GE(slotAnn, 0);
    ASSERT_GE(slotEve, 0);
    EnterBoth(*ann, slotAnn, *eve, slotEve);
    CBaseEntity* soldier = g_pEntities[m_pServer->m_PlayerSoldierEntity[slotEve]];
    CBaseEntity* other = g_pEntities[m_pServer->m_PlayerSoldierEntity[slotAnn]];
    soldier->m_Size = 5.0f;
    const D3DXVECTOR3 at = soldier->m_vPosition;
    const int32_t pistolType = g_WeaponTable[WEAPON_USP_PISTOL].m_PickupModel;
    // Each pick-up goes through Deliver, so the request has been handled and the clock moved on
    // before the checks that follow.
    auto pickUp = [&](CBaseEntity* item) {
        uint8_t bytes[kPickUpRequestSize];
        EncodePickUpRequest(PickUpRequestMessage{ item->m_ID }, bytes);
        Deliver({ ann.get(), eve.get() }, *eve, "Eve", bytes, sizeof(bytes));
    };

    // A pistol 500 m away is out of reach and stays where it lies.
    CBaseEntity* far = SpawnEntity(-1, pistolType, at.x + 500.0f, at.y, at.z, true);
    ASSERT_NE(far, nullptr);
    far->m_Size = 20.0f;   // the harness's models have no size: the reach is the two radii together
    const int farId = far->m_ID;
    pickUp(far);
    // A refused pick-up leaves the entity in place, in the same table slot.
    EXPECT_EQ(g_pEntities[farId], far);
    EXPECT_TRUE(Logged("Player 'Eve' sent message 163, refused: out of reach."));
    // A prop beside the soldier matches no weapon row: nothing happens.
    CBaseEntity* prop = SpawnEntity(-1, kTypeProp, at.x, at.y, at.z, true);
    ASSERT_NE(prop, nullptr);
    prop->m_Size = 20.0f;
    const int propId = prop->m_ID;
    pickUp(prop);
    EXPECT_EQ(g_pEntities[propId], prop);
    // The prop stays, and no answer is sent for it.
    EXPECT_EQ(eve->Count(MSG_PURCHASE_RESULT), 0);
    // The pistol beside it: taken into slot 0, removed, answered as no purchase.
    CBaseEntity* near = SpawnEntity(-1, pistolType, at.x, at.y, at.z, true);
    ASSERT_NE(near, nullptr);
    near->m_Size = 20.0f;
    const int nearId = near->m_ID;
    pickUp(near);
    // A successful pick-up removes the entity, puts the pistol in inventory slot 0, and answers
    // with a purchase result that names the weapon row with purchase 0.
    EXPECT_EQ(g_pEntities[nearId], nullptr);
    EXPECT_EQ(soldier->m_Inventory[0].m_Weapon, WEAPON_USP_PISTOL);
    ASSERT_TRUE(Pump({ eve.get() }, [&] { return eve->Count(MSG_PURCHASE_RESULT) == 1; }));
    PurchaseResultMessage result{};
    const RawMessage* answer = eve->Last(MSG_PURCHASE_RESULT);
    ASSERT_TRUE(DecodePurchaseResult(answer->data.data(), answer->data.size(), result));
    EXPECT_EQ(result.row, WEAPON_USP_PISTOL);
    EXPECT_EQ(result.purchase, 0);

    // A drop with the current slot at 9 drops slot 7.
    soldier->m_Inventory[7].m_Weapon = WEAPON_AK47_RIFLE;
    soldier->m_CurrentSlot = 9;
    uint8_t drop[kBareMessageSize];
    EncodeBare(MSG_DROP_ITEM_REQUEST, drop);
    Deliver({ ann.get(), eve.get() }, *eve, "Eve", drop, sizeof(drop));
    EXPECT_EQ(soldier->m_Inventory[7].m_Weapon, kWeaponNone);
    EXPECT_EQ(soldier->m_Inventory[0].m_Weapon, WEAPON_USP_PISTOL);

    // Each request ten times at once (speech a hundred): one acts (ten for
    // speech), the rest are dropped, counted and said once.
    soldier->m_Cash = 0;
    uint8_t reload[kBareMessageSize], buy[kBuyRequestSize], pick[kPickUpRequestSize], change[kChangeVehicleSize],
        speak[kSpeakSize], release[kBareMessageSize];
    EncodeBare(MSG_RELOAD_REQUEST, reload);
    EncodeBuyRequest(BuyRequestMessage{ uint16_t(ENTITY_TYPE_SHOP_ITEM) }, buy);
    EncodePickUpRequest(PickUpRequestMessage{ far->m_ID }, pick);
    EncodeChangeVehicle(ChangeVehicleMessage{ -1, 1 }, change);
    SpeakMessage said{};
    said.entity = soldier->m_ID;
    strcpy(said.text, "again");
    EncodeSpeak(MSG_SPEAK, said, speak);
    EncodeBare(MSG_RELEASE_CONTROL, release);
    // Each entry is the bytes, how many copies Deliver sends, and how many the drop counter must
    // rise by. Ten copies leave 9 dropped; 100 copies of speech leave 90. The clock stands still
    // between the copies.
    struct Flood { const uint8_t* bytes; size_t size; int copies; uint32_t dropped; };
    const Flood floods[] = {
        { reload, sizeof(reload), 10, 9 }, { drop, sizeof(drop), 10, 9 },       { buy, sizeof(buy), 10, 9 },
        { pick, sizeof(pick), 10, 9 },     { change, sizeof(change), 10, 9 },   { speak, sizeof(speak), 100, 90 },
        { release, sizeof(release), 10, 9 },
    };
    const int buysBefore = eve->Count(MSG_PURCHASE_RESULT);
    for (const Flood& f : floods)
    {
        SCOPED_TRACE(int(f.bytes[0]));
        const uint32_t before = m_pServer->m_DroppedRequests[slotEve];
        Deliver({ ann.get(), eve.get() }, *eve, "Eve", f.bytes, f.size, f.copies);
        EXPECT_EQ(m_pServer->m_DroppedRequests[slotEve] - before, f.dropped);
        // The too-fast line is logged under each message's first byte, for example "sent message
        // 163" for the pick-up.
        EXPECT_TRUE(Logged("Player 'Eve' sent message " + std::to_string(f.bytes[0]) + ", refused: too fast."));
    }
    ASSERT_TRUE(Pump({ eve.get() }, [&] { return eve->Count(MSG_PURCHASE_RESULT) == buysBefore + 1; }));
    // The one release that acts leaves the player controlling nothing.
    EXPECT_EQ(m_pServer->m_PlayerControlledEntity[slotEve], -1);
    // Nothing of the other player's changed, and it is served as before.
    EXPECT_EQ(m_pServer->m_PlayerControlledEntity[slotAnn], other->m_ID);
    EXPECT_EQ(m_pServer->m_DroppedRequests[slotAnn], 0u);
    other->m_Cash = 250;
    other->m_Health = 50;
    // The other player's buy, using the same bytes, works at its own rate: with 250 cash and 50
    // health it ends at 0 cash and 100 health.
    Deliver({ ann.get(), eve.get() }, *ann, "Ann", buy, sizeof(buy));
    ASSERT_TRUE(Pump({ ann.get() }, [&] { return ann->Count(MSG_PURCHASE_RESULT) == 1; }));
    EXPECT_EQ(other->m_Health, 100);
    EXPECT_EQ(other->m_Cash, 0);
}

TEST_F(GameServer, AGivenWeaponGoesToThePlayerWithItsValues)
{
    auto peer = Connect();
    const int slot = Join(*peer, "Bob");
    ASSERT_GE(slot, 0);
    m_pServer->SendGiveWeapon(slot, 3, 30, -90);
    // Slot + 1 holds no player. The wait for exactly one give-weapon message shows this call sent
    // nothing to this peer.
    m_pServer->SendGiveWeapon(slot + 1, 4, 0, 0);   // nobody in that slot: nothing
    ASSERT_TRUE(Pump({ peer.get() }, [&] { return peer->Count(MSG_GIVE_WEAPON) == 1; }));
    // The whole message is compared byte for byte, as the player receives it.
    const std::vector<uint8_t> expected = { 191, 1, 3, 0, 0, 0, 30, 0, 0, 0, 0xA6, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ(peer->Find(MSG_GIVE_WEAPON)->data, expected);
}

TEST_F(GameServer, TheStatusKeepsTheFrameRateAndASpectatorChangeIsAnnouncedOnce)
{
    auto ann = Connect();
    auto eve = Connect();
    const int slotAnn = Join(*ann, "Ann");
    const int slotEve = Join(*eve, "Eve");
    ASSERT_GE(slotAnn, 0);
    ASSERT_GE(slotEve, 0);
    EnterBoth(*ann, slotAnn, *eve, slotEve);
    // Counts every notification the first player received with exactly this text. The counts are
    // cumulative over all rows, so a row adds to the previous row's numbers.
    auto notices = [&](const char* text) {
        int count = 0;
        for (const RawMessage& m : ann->m_Got)
        {
            NotificationMessage n{};
            count += !m.data.empty() && m.data[0] == MSG_NOTIFICATION &&
                     DecodeNotification(m.data.data(), m.data.size(), n) && strcmp(n.text, text) == 0;
        }
        return count;
    };
    struct Status { uint16_t fps; uint8_t spectating; uint16_t reported; uint8_t kept; int spectatorNotices, stoppedNotices; };
    // Each row is the fps sent, the spectating flag, the fps the server keeps as reported, the
    // byte it keeps, and the running totals of the two notices. An fps of 300 is kept as 255.
    const Status rows[] = {
        { 300, 0, 300, 255, 0, 0 },   // clamped into the byte, no change of flag
        { 60, 1, 60, 60, 1, 0 },      // spectating: announced, control given up
        { 61, 1, 61, 61, 1, 0 },      // the same flag again: nothing more
        { 62, 0, 62, 62, 1, 1 },
    };
    for (const Status& row : rows)
    {
        SCOPED_TRACE(row.fps);
        uint8_t bytes[kStatusSize];
        EncodeStatus(StatusMessage{ row.fps, row.spectating }, bytes);
        Deliver({ ann.get(), eve.get() }, *eve, "Eve", bytes, sizeof(bytes));
        // A notice sent before the sync line may still be on its way; an
        // extra one shows in the counts of a later row.
        Pump({ ann.get(), eve.get() }, [&] {
            return notices("Eve is now a spectator") >= row.spectatorNotices && notices("Eve stopped spectating") >= row.stoppedNotices;
        });
        EXPECT_EQ(m_pServer->m_PlayerReportedFPS[slotEve], row.reported);
        EXPECT_EQ(m_pServer->m_PlayerFPS[slotEve], row.kept);
        EXPECT_EQ(m_pServer->m_PlayerSpectating[slotEve], row.spectating);
        EXPECT_EQ(notices("Eve is now a spectator"), row.spectatorNotices);
        EXPECT_EQ(notices("Eve stopped spectating"), row.stoppedNotices);
    }
    // Spectating took control away from the player, and stopping did not give it back. The other
    // player's control is unchanged.
    EXPECT_EQ(m_pServer->m_PlayerControlledEntity[slotEve], -1);
    EXPECT_EQ(m_pServer->m_PlayerControlledEntity[slotAnn], m_pServer->m_PlayerSoldierEntity[slotAnn]);
}

// A driver's game reports its input for the vehicle it drives (185); the
// server's own update of that vehicle keeps it while the reports come, and
// only then lets the vehicle stand with its handbrake on.
TEST_F(GameServer, AReportedDriversInputOutlastsTheVehiclesOwnUpdate)
{
    auto eve = Connect();
    const int slot = Join(*eve, "Eve");
    ASSERT_GE(slot, 0);
    CBaseEntity* soldier = m_pHarness->Spawn(kTypePlainSoldier, D3DXVECTOR3(10.0f, 0.0f, 10.0f));
    CBaseEntity* truck = SpawnEntity(-1, kTypeTruck, 10.0f, 0.0f, 10.0f, true);
    ASSERT_TRUE(soldier != nullptr && truck != nullptr);
    auto* vehicle = dynamic_cast<CTreadedVehicleEntity*>(truck);
    ASSERT_NE(vehicle, nullptr);
    m_pServer->m_PlayerControlledEntity[slot] = int16_t(soldier->m_ID);
    ASSERT_TRUE(EnterVehicle(soldier->m_ID, truck->m_ID));

    BitStream report;
    WriteEntityReferenceHeader(report, 1);
    EntityReferenceRecord r{};
    r.index = uint16_t(truck->m_ID);
    // The report asks for full drive at -1 and steering at 0.5, with no handbrake.
    r.driverValue1 = -1.0f;   // full drive
    r.driverValue2 = 0.5f;
    r.driverInput = false;    // no handbrake
    WriteEntityReferenceRecord(report, r, kPhysicsTypeVehicle);
    // The report, then a chat line: once the line is logged the report has
    // been handled (the harness clock stands still meanwhile).
    eve->Send(report, m_Server);
    ChatMessage sync{};
    snprintf(sync.text, sizeof(sync.text), "reported");
    uint8_t chat[kChatMessageSize];
    EncodeChat(sync, chat);
    eve->Send(std::vector<uint8_t>(chat, chat + sizeof(chat)), m_Server);
    ASSERT_TRUE(Pump({ eve.get() }, [&] { return Logged("<Eve> reported"); }));
    // The clock has not moved since the report arrived, so the vehicle's own update keeps the
    // reported acceleration, steering and released handbrake.
    vehicle->Update(0, 0);
    EXPECT_EQ(vehicle->GetHandbrake(), 0);
    EXPECT_FLOAT_EQ(vehicle->GetAcceleration(), -1.0f);
    EXPECT_FLOAT_EQ(vehicle->GetSteering(), 0.5f);
    // The reports stop: the vehicle stands again.
    m_pHarness->Advance(1000.0);
    vehicle->Update(0, 0);
    EXPECT_EQ(vehicle->GetHandbrake(), 1);
    // A vehicle nobody sits in never keeps a report.
    ExitVehicle(soldier->m_ID);
    // The input is set directly, stamped with the current time. With no driver in the vehicle, the
    // update still sets the handbrake.
    vehicle->SetRemoteDriverInput(-1.0f, 0.0f, 0, GetTimerTime());
    vehicle->Update(0, 0);
    EXPECT_EQ(vehicle->GetHandbrake(), 1);
}

// A soldier's shot on the server reaches every connected player as message
// 187, through the soldier's service entry: the shot's start and direction as
// the bits of their floats, then the clip and the reserve, clamped to the
// byte and the 16 bits the message holds. A slot outside the shared ones
// sends nothing.
TEST_F(GameServer, ShotsAreRelayedToEveryPlayer)
{
    auto ann = Connect();
    auto eve = Connect();
    const D3DXVECTOR3 start(10.5f, 1530.25f, -42.0f), direction(0.0f, 0.6f, -0.8f);
    // Entity 12 with a clip of 300 and a reserve of 70000 is clamped to 255 and 65535. Entity 7
    // with a clip of -4 is clamped to 0. The call with kSharedEntitySlots as the slot sends
    // nothing, which is why each peer waits for exactly two relays.
    kGameSoldierServices.m_pfnBroadcastShot(m_pServer.get(), 12, start, direction, 300, 70000);
    kGameSoldierServices.m_pfnBroadcastShot(m_pServer.get(), kSharedEntitySlots, start, direction, 1, 1);
    kGameSoldierServices.m_pfnBroadcastShot(m_pServer.get(), 7, start, direction, -4, 25);
    ASSERT_TRUE(Pump({ ann.get(), eve.get() }, [&] {
        return ann->Count(MSG_USE_ITEM_RELAY) == 2 && eve->Count(MSG_USE_ITEM_RELAY) == 2;
    }));
    struct Expected { uint16_t entity; uint8_t clip; uint16_t reserve; };
    // The order of the expected values follows the order of the calls that send.
    const Expected kExpected[] = { { 12, 255, 65535 }, { 7, 0, 25 } };
    for (CRawPeer* peer : { ann.get(), eve.get() })
        for (int i = 0; i < 2; ++i)
        {
            const RawMessage* message = peer->Find(MSG_USE_ITEM_RELAY, i);
            UseItemRelayMessage relay{};
            ASSERT_TRUE(DecodeUseItemRelay(message->data.data(), message->data.size(), relay));
            EXPECT_EQ(relay.entity, kExpected[i].entity);
            EXPECT_EQ(relay.clip, kExpected[i].clip);
            EXPECT_EQ(relay.reserve, kExpected[i].reserve);
            float values[6];
            // The floats are copied out bit for bit, so start and direction must come back
            // unchanged.
            memcpy(values, relay.values, sizeof(values));
            EXPECT_EQ(D3DXVECTOR3(values[0], values[1], values[2]), start);
            EXPECT_EQ(D3DXVECTOR3(values[3], values[4], values[5]), direction);
        }
}
