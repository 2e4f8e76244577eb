// The game client over 127.0.0.1: the real g_Client and a raw peer that
// plays the server, byte for byte. The world is the harness's (no physics,
// no city); the interface's answers are recorded.
#include "net/Client.h"
#include "engine/ConsoleVariables.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "net/ClientServices.h"
#include "net/GameMessages.h"
#include "net/OnlineSettings.h"
#include "net/Steamworks.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/net/RakNetTime.h"
#include "tests/net/NetTestWorld.h"
#include "tests/net/RawPeer.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"
#include "world/WorldRulesServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Recorders filled by the service callbacks below. SetUp clears all of them except
    // g_WindowsClosed, which the game-over test resets itself.
    std::vector<std::string> g_ScreenMessages;
    std::vector<int>         g_MenuActions;
    std::vector<std::string> g_Cues;
    int                      g_VehicleCues = 0;
    int                      g_WindowsClosed = 0;

    // The callbacks are positional, so they must follow the member order of ClientServices. Three
    // append to the recorders and the last counts closed windows. The float, int32 and first
    // no-argument callbacks do nothing here.
    const ClientServices kRecordingClientServices = {
        [](const char* text, double) { g_ScreenMessages.push_back(text); },
        [](int32_t action, int32_t) { g_MenuActions.push_back(action); },
        [](const char* name) { g_Cues.push_back(name); },
        [](float) {},
        [](int32_t) {},
        [] {},
        [] { ++g_WindowsClosed; },
    };

    // Each test starts with g_Client connected to the raw peer. The client's join request has
    // already arrived there, so m_Client holds the address to answer.
    class GameClient : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_pHarness = MakeNetTestWorld("<Entities/>\n");
            ASSERT_NE(m_pHarness, nullptr);
            const TempRoot& root = m_pHarness->Root();
            // Both the server address and the LAN target point at the loopback.
            // TheLocalNetworkListHoldsSixtyFourServers checks that the LAN target is in effect.
            root.WriteFile("Online.xml", "<Online ServerAddress=\"127.0.0.1\" LanTarget=\"127.0.0.1\"/>\n");
            g_ClientServices = kRecordingClientServices;
            g_ScreenMessages.clear();
            g_MenuActions.clear();
            g_Cues.clear();
            g_VehicleCues = 0;
            // The whole rules table is saved so that TearDown undoes the enter-vehicle hook set
            // here and any hook a test replaces, such as the music hooks.
            m_SavedRules = g_WorldRulesServices;
            g_WorldRulesServices.m_pfnPlayEnterVehicleCue = [](int32_t, const D3DXVECTOR3&) { ++g_VehicleCues; };
            m_pServer = std::make_unique<CRawPeer>(8, 8);
            // The trailing control byte must not reach the join request:
            // JoinsWithItsNameAndDigests expects exactly "Tester".
            strcpy(g_SteamPersonaName, "Tester\x01");
            g_Client.Initialize();
            ASSERT_TRUE(g_Client.m_pPeer != nullptr);
            g_Client.Connect("127.0.0.1", m_pServer->Port());
            // SetUp waits for exactly one join request. Its sender is the client's address, and
            // every later Send to the client uses it.
            ASSERT_TRUE(Pump([&] { return m_pServer->Count(MSG_JOIN_REQUEST) == 1; }));
            m_Client = m_pServer->Find(MSG_JOIN_REQUEST)->from;
        }

        // TearDown resets the globals that SetUp and the tests change, so that the next test
        // starts uncontrolled at slot 0 with the game's own services.
        void TearDown() override
        {
            g_Client.Disconnect();
            g_Client.Destroy();
            g_pControlledEntity = nullptr;
            g_LocalPlayerSlot = 0;
            m_pServer.reset();
            m_pHarness.reset();
            g_ClientServices = kGameClientServices;
            g_WorldRulesServices = m_SavedRules;
            g_SteamPersonaName[0] = '\0';
        }

        // A soldier at the slot under the player's control, holding the
        // empty hand with 5 and 5 rounds.
        CBaseEntity* ControlSoldier(int slot)
        {
            // The entity must exist before the control message.
            // ControlOfAnEntityNotThereYetWaitsForIt shows that the other order leaves control
            // pending.
            BitStream out;
            WriteAddEntity(out, AddEntityRecord{ slot, 1.0f, 2.0f, 3.0f, kTypePlainSoldier, 0, -1, 255 });
            Deliver(out);
            uint8_t bytes[kEntityControlSize];
            EncodeEntityControl(EntityControlMessage{ slot, 5, 5 }, bytes);
            Deliver(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)));
            // This is null if the client refused the add or the control, and the callers assert on
            // that.
            return g_pControlledEntity;
        }

        // The size parameter lets a caller send only a prefix of the array. By default the whole
        // array is sent.
        template <size_t N>
        void DeliverBytes(const uint8_t (&bytes)[N], size_t size = N)
        {
            Deliver(std::vector<uint8_t>(bytes, bytes + size));
        }

        // The client runs one frame per pump step. The result is false if done has not become true
        // within timeoutMs, 4 s by default.
        bool Pump(const std::function<bool()>& done, int timeoutMs = 4000)
        {
            return PumpUntil({ m_pServer.get() }, [] { g_Client.Update(); }, done, timeoutMs);
        }

        // Sends the bytes to the client, then a chat line on the same ordered
        // stream, and runs the client's frame until the chat line is shown:
        // by then the bytes before it have been handled.
        void Deliver(const std::vector<uint8_t>& bytes)
        {
            m_pServer->Send(bytes, m_Client);
            ChatMessage sync{};
            // The counter makes each sync line unique, so a line left at the top of the chat by an
            // earlier Deliver cannot end this wait early.
            snprintf(sync.text, sizeof(sync.text), "sync %d", ++m_Sync);
            uint8_t chat[kChatMessageSize];
            EncodeChat(sync, chat);
            m_pServer->Send(std::vector<uint8_t>(chat, chat + sizeof(chat)), m_Client);
            // m_ChatLines[0] is the newest line, as the chat test shows. A failed ASSERT_TRUE
            // returns only from Deliver, and the calling test goes on.
            ASSERT_TRUE(Pump([&] { return strcmp(g_Client.m_ChatLines[0], sync.text) == 0; }));
        }
        // Only the bytes the stream has used are sent, not its whole buffer.
        void Deliver(const BitStream& out) { Deliver(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed())); }

        // After this the client is in kClientStateInMatch, as
        // EachEntityUpdateIsTheWholeSetOfSharedEntities asserts.
        void StartGame()
        {
            StartGameMessage m{};
            strcpy(m.serverName, "Test");
            m.mapNumber = 1;
            uint8_t bytes[kStartGameSize];
            EncodeStartGame(m, bytes);
            Deliver(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)));
        }

        // A 170 of props at the listed slots (x = slot), optionally cut by a bad index.
        void SendUpdate(std::initializer_list<int> slots, int badIndexAfter = -1)
        {
            BitStream out;
            // The header count includes the extra record when one is cut in. For example, ({5, 9},
            // 1) gives a count of 3 and the records 5, 918, 9 in that order.
            WriteEntityUpdateHeader(out, uint16_t(slots.size() + (badIndexAfter >= 0 ? 1 : 0)));
            int written = 0;
            for (int slot : slots)
            {
                EntityUpdateRecord r{};
                r.index = uint16_t(slot);
                r.type = kTypeProp;
                r.health = 100;
                // The x coordinate encodes the slot plus m_Offset, so a test can tell which update
                // a state came from. Slot 5 with an offset of 40 gives 45.
                r.position[0] = float(slot) + m_Offset;
                r.rotation[3] = 1.0f;
                WriteEntityUpdateRecord(out, r, kPhysicsProp);
                // The bad record is written right after the first badIndexAfter records. With the
                // default of -1, written never equals it.
                if (++written == badIndexAfter)
                {
                    r.index = 918;
                    WriteEntityUpdateRecord(out, r, kPhysicsProp);
                }
            }
            Deliver(out);
        }

        // The harness owns the test world. It is reset after the peer in TearDown.
        std::unique_ptr<CWorldHarness> m_pHarness;
        std::unique_ptr<CRawPeer>      m_pServer;
        // This is the client's address as seen by the raw server, taken from the join request in
        // SetUp.
        SystemAddress                  m_Client;
        // This value is added to every x coordinate sent by SendUpdate.
        float                          m_Offset = 0.0f;
        // This counter numbers the sync chat lines of Deliver.
        int                            m_Sync = 0;
        WorldRulesServices             m_SavedRules{};
    };
}

TEST_F(GameClient, JoinsWithItsNameAndDigests)
{
    const RawMessage* join = m_pServer->Find(MSG_JOIN_REQUEST);
    // The third argument tells the stream not to copy, so it reads the recorded bytes in place.
    // The const_cast is there only because the constructor takes a non-const pointer.
    BitStream in(const_cast<uint8_t*>(join->data.data()), unsigned(join->data.size()), false);
    JoinRequestMessage m;
    ASSERT_EQ(ReadJoinRequest(in, m), JOIN_READ_OK);
    EXPECT_STREQ(m.name, "Tester");
    // Thirty-two characters is the length expected of a digest string.
    EXPECT_EQ(strlen(m.digests[0]), 32u);
    EXPECT_TRUE(g_Client.IsConnected());
}

TEST_F(GameClient, EachEntityUpdateIsTheWholeSetOfSharedEntities)
{
    StartGame();
    ASSERT_EQ(g_Client.m_ClientState, kClientStateInMatch);
    // The start of the game produced exactly one menu action, and nothing else reached the menu.
    ASSERT_EQ(g_MenuActions, std::vector<int>{ 33 });

    SendUpdate({ 5, 7 });
    ASSERT_NE(g_pEntities[5], nullptr);
    ASSERT_NE(g_pEntities[7], nullptr);
    // A slot's state becomes valid only at its second record. The first record only creates the
    // entity.
    EXPECT_FALSE(g_Client.m_CurrentStates[5].valid);   // the first record only spawns
    SendUpdate({ 5, 7 });
    EXPECT_TRUE(g_Client.m_CurrentStates[5].valid);

    // Slot 7 is missing from this update, so the client removes it: each update lists every shared
    // entity.
    SendUpdate({ 5 });
    EXPECT_NE(g_pEntities[5], nullptr);
    EXPECT_EQ(g_pEntities[7], nullptr);

    m_Offset = 40.0f;
    // The records are 5 (x = 45), 918 and 9. Reading stops at 918, so slot 9 never appears, yet
    // slot 5 keeps its new state and is not removed as missing.
    SendUpdate({ 5, 9 }, 1);   // index 918 after the first record
    EXPECT_FLOAT_EQ(g_Client.m_CurrentStates[5].position.x, 45.0f);
    EXPECT_EQ(g_pEntities[9], nullptr);
    EXPECT_NE(g_pEntities[5], nullptr);

    // An update with zero records removes every shared entity.
    SendUpdate({});
    EXPECT_EQ(g_pEntities[5], nullptr);
}

TEST_F(GameClient, BlendingMethodZeroPutsEntitiesAtTheNewestState)
{
    StartGame();
    // The first two updates place slot 5 at x = 5. The third, with an offset of 30, moves it to x
    // = 35.
    SendUpdate({ 5 });
    SendUpdate({ 5 });
    m_Offset = 30.0f;
    SendUpdate({ 5 });
    ASSERT_NE(g_pEntities[5], nullptr);
    // The blending method is saved and restored so that later tests keep the default. With method
    // 0, ApplyNetEntityStates puts the entity at the newest state, 35, rather than between states.
    float saved = gv_entity_blending_method;
    gv_entity_blending_method = 0.0f;
    g_Client.ApplyNetEntityStates();
    gv_entity_blending_method = saved;
    EXPECT_FLOAT_EQ(g_pEntities[5]->m_vPosition.x, 35.0f);
}

TEST_F(GameClient, AddsAndRemovesOnlySharedSlotsOfValidTypes)
{
    StartGame();
    struct Row { int32_t index; int32_t type; bool added; };
    // Only slot 12 with a prop is accepted. Slot 950 is outside the shared range, -1 is negative
    // and type 300 is not a valid type.
    const Row rows[] = { { 12, kTypeProp, true }, { 950, kTypeProp, false }, { -1, kTypeProp, false }, { 13, 300, false } };
    for (const Row& row : rows)
    {
        BitStream out;
        WriteAddEntity(out, AddEntityRecord{ row.index, 1.0f, 2.0f, 3.0f, row.type, 0, -1, 255 });
        Deliver(out);
        // Slot 12 stays after its own row, so the check also requires row.index == 12. That makes
        // every later row expect false.
        EXPECT_EQ(g_pEntities[12] != nullptr && row.index == 12, row.added) << row.index;
    }
    EXPECT_NE(g_pEntities[12], nullptr);
    EXPECT_EQ(CountEntities(), 1);
    // The refusals of 950 and type 300 are logged to the console. No text is checked for -1.
    EXPECT_TRUE(ConsoleHas("ERROR! Add entity 950 of type 1 refused."));
    EXPECT_TRUE(ConsoleHas("ERROR! Add entity 13 of type 300 refused."));

    // Removes outside the shared range are refused, leaving the one entity. Only 950's refusal
    // text is checked.
    for (int32_t index : { 950, -1 })
    {
        BitStream out;
        WriteRemoveEntity(out, index);
        Deliver(out);
    }
    EXPECT_EQ(CountEntities(), 1);
    EXPECT_TRUE(ConsoleHas("ERROR! Remove entity 950 refused: outside the shared entities."));
    BitStream out;
    WriteRemoveEntity(out, 12);
    Deliver(out);
    EXPECT_EQ(CountEntities(), 0);
}

TEST_F(GameClient, ControlOfAnEntityNotThereYetWaitsForIt)
{
    StartGame();
    uint8_t bytes[kEntityControlSize];
    // The control names slot 9 before slot 9 exists. No entity is controlled yet.
    EncodeEntityControl(EntityControlMessage{ 9, 12, 60 }, bytes);
    Deliver(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)));
    EXPECT_EQ(g_pControlledEntity, nullptr);

    BitStream out;
    WriteAddEntity(out, AddEntityRecord{ 9, 1.0f, 2.0f, 3.0f, kTypePlainSoldier, 0, -1, 255 });
    Deliver(out);
    ASSERT_NE(g_pEntities[9], nullptr);
    // The waiting control is applied when slot 9 is added, and its second field, 12, becomes the
    // first inventory clip.
    EXPECT_EQ(g_pControlledEntity, g_pEntities[9]);
    EXPECT_EQ(g_pEntities[9]->m_Inventory[0].m_Clip, 12);
}

TEST_F(GameClient, APendingControlWaitsForThePlayersOwnSoldier)
{
    StartGame();
    SendUpdate({ 0 });   // an entity at slot 0 that is nobody's soldier
    ASSERT_NE(g_pEntities[0], nullptr);
    // g_PendingControl is not reset by TearDown, so the test clears it itself at the end.
    g_PendingControl = 1;   // as the start screen sets it after the enter-world request
    SendUpdate({ 0 });
    // The update names only a prop at slot 0, so the client neither asks for control nor drops the
    // pending flag.
    EXPECT_EQ(m_pServer->Count(MSG_CONTROL_REQUEST), 0);   // no record names its soldier yet
    EXPECT_EQ(g_PendingControl, 1);
    g_PendingControl = 0;
}

TEST_F(GameClient, AKickKeepsItsOwnTextWhenTheConnectionCloses)
{
    KickedMessage kick{};
    kick.hasReason = 1;
    strcpy(kick.reason, "Rejecting client, player already exists!");
    uint8_t bytes[kKickedSize];
    EncodeKicked(kick, bytes);
    // The kick is sent reliably and the connection is closed right after. Both arrive close
    // together.
    m_pServer->Send(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), m_Client, RELIABLE);
    m_pServer->m_pPeer->CloseConnection(m_Client, true);
    ASSERT_TRUE(Pump([] { return !g_Client.IsConnected() && !g_ScreenMessages.empty(); }));
    // Pumping goes on for 200 ms with a condition that is never met, so any later message from the
    // closing connection has time to show. Only the kick's own text may be on the screen.
    PumpUntil({ m_pServer.get() }, [] { g_Client.Update(); }, [] { return false; }, 200);
    EXPECT_EQ(g_ScreenMessages, std::vector<std::string>{ "Rejecting client, player already exists!" });
    EXPECT_EQ(g_MenuActions.front(), 9);
}

TEST_F(GameClient, TheLocalNetworkListHoldsSixtyFourServers)
{
    ASSERT_STREQ(g_OnlineSettings.m_LanTarget, "127.0.0.1");
    // The search starts with an empty list, as the next check confirms.
    g_Client.SearchForLANGames();
    EXPECT_EQ(g_LanServerCount, 0);
    for (int i = 0; i < 70; ++i)
    {
        // A pong is its identifier followed by a four-byte time, highest byte first. The client
        // derives the ping from that time, so a fresh time gives a ping of at least zero.
        uint8_t data[5] = { ID_UNCONNECTED_PONG, 0, 0, 0, 0 };
        uint32_t now = RakNet::GetTimeMS();
        data[1] = uint8_t(now >> 24); data[2] = uint8_t(now >> 16); data[3] = uint8_t(now >> 8); data[4] = uint8_t(now);
        Packet packet{};
        // Seventy pongs come from ten ports, so entries are not merged by address: ten addresses
        // fill every row. Pong i = 3 comes from port 5423 and lands in row 3.
        packet.systemAddress = SystemAddress("127.0.0.1", uint16_t(5420 + i % 10));
        packet.length = sizeof(data);
        packet.bitSize = packet.length * 8;
        packet.data = data;
        // The packet is built by hand and given straight to ProcessPacket, without going through
        // the network.
        g_Client.ProcessPacket(&packet);
    }
    // The list stops at kLanServerRows, and the pongs beyond it are dropped.
    EXPECT_EQ(g_LanServerCount, kLanServerRows);
    // The last row has the name "Server Name", although the pong carries nothing after the time.
    EXPECT_STREQ(g_LanServers[63].name, "Server Name");
    EXPECT_EQ(g_LanServers[3].port, 5423);
    EXPECT_STREQ(g_LanServers[3].address, "127.0.0.1");
    EXPECT_GE(g_LanServers[0].ping, 0);
}

// A second game on the machine holds the client's usual port: the client
// starts on a port the system gives and says so.
TEST(GameClientStart, TakesAFreePortWhenItsOwnIsTaken)
{
    TempRoot root;
    RakPeerInterface* holder = RakPeerInterface::GetInstance();
    SocketDescriptor descriptor(uint16_t(kClientPort), "127.0.0.1");
    // If another program already holds the port, held is false and only the port checks below
    // apply.
    bool held = holder->Startup(1, &descriptor, 1) == RAKNET_STARTED;   // else someone else holds it
    // The console is cleared so that the message checked below can only come from this Initialize.
    ClearConsole();
    g_Client.Initialize();
    uint16_t port = g_Client.GetLocalPort();
    // Both peers are destroyed before any expectation, so the port is released even when a check
    // fails.
    g_Client.Destroy();
    RakPeerInterface::DestroyInstance(holder);
    EXPECT_NE(port, 0);
    EXPECT_NE(port, kClientPort);
    if (held)
        EXPECT_TRUE(ConsoleHas("CClient::Port 6402 is taken; using port " + std::to_string(port) + " instead."));
}

TEST_F(GameClient, TheSeatTableFromTheServerSeatsAndUnseatsThePlayer)
{
    StartGame();
    CBaseEntity* player = ControlSoldier(9);
    ASSERT_NE(player, nullptr);
    BitStream cars;
    WriteAddEntity(cars, AddEntityRecord{ 20, 1.0f, 2.0f, 3.0f, kTypeProp, 0, -1, 255 });
    Deliver(cars);
    ASSERT_NE(g_pEntities[20], nullptr);

    // The player at 9 in the car at 20, a row naming empty slots and a row
    // marked free.
    const SeatRecord seated[] = { { 30, 31, 0 }, { 20, 9, kSeatFree }, { 9, 20, 0 } };
    // Of the three rows, only the one that names two present entities and is not marked free takes
    // effect. It seats the player at 9 in the prop at 20 and plays one enter cue.
    BitStream in;
    WriteVehicleSeats(in, seated, 3);
    Deliver(in);
    EXPECT_EQ(FindSeatByOccupant(9), 0);
    EXPECT_EQ(FindSeatByVehicle(20), 0);
    EXPECT_EQ(FindSeatByOccupant(30), -1);
    // The vehicle itself gets no seat. Only the occupant's m_Seat changes.
    EXPECT_EQ(g_pEntities[20]->m_Seat, -1);
    EXPECT_EQ(player->m_Seat, 0);
    EXPECT_EQ(g_VehicleCues, 1);

    const D3DXVECTOR3 before = player->m_vPosition;
    BitStream empty;
    // An empty table unseats the player. It plays a second cue and moves the player
    // kVehicleExitDistance away from where they sat.
    WriteVehicleSeats(empty, nullptr, 0);
    Deliver(empty);
    EXPECT_EQ(FindSeatByOccupant(9), -1);
    EXPECT_EQ(player->m_Seat, -1);
    EXPECT_EQ(g_VehicleCues, 2);
    const D3DXVECTOR3 moved = player->m_vPosition - before;
    EXPECT_NEAR(D3DXVec3Length(&moved), kVehicleExitDistance, 1e-3f);
}

TEST_F(GameClient, APurchaseResultChangesTheWeaponOnlyForARowOfTheTable)
{
    StartGame();
    CBaseEntity* player = ControlSoldier(9);
    ASSERT_NE(player, nullptr);
    struct Row { int32_t row; uint8_t purchase; int32_t weapon; int32_t clip; const char* cue; };
    // Here is each row in turn. Row -1 only plays a cue. Row 10 with purchase 1 is refused with a
    // cue, and row 10 without purchase does nothing. Row -4 refills the clip to the message's 30.
    // Row 12 also switches to weapon 12. Row 3 without purchase refills silently. Row 57 does
    // nothing.
    const Row rows[] = {
        { -1, 1, 10, 5, "Pill_Bottle_Use" },
        { 10, 1, 10, 5, "Purchase_Invalid" },
        { 10, 0, 10, 5, nullptr },
        { -4, 1, 10, 30, "Purchase_Valid" },
        { 12, 1, 12, 30, "Purchase_Valid" },
        { 3, 0, 10, 30, nullptr },
        { 57, 1, 10, 5, nullptr },
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.row);
        // The weapon and clip are reset before every row, so each row is judged from weapon 10
        // with 5 rounds.
        player->m_Inventory[0].m_Weapon = 10;
        player->m_Inventory[0].m_Clip = 5;
        g_Cues.clear();
        uint8_t bytes[kPurchaseResultSize];
        EncodePurchaseResult(PurchaseResultMessage{ 1, r.row, 30, 40, r.purchase }, bytes);
        DeliverBytes(bytes);
        EXPECT_EQ(player->m_Inventory[0].m_Weapon, r.weapon);
        EXPECT_EQ(player->m_Inventory[0].m_Clip, r.clip);
        std::vector<std::string> cues;
        // The cue of the received chat line is dropped, because every Deliver ends with a sync
        // chat line.
        for (const std::string& cue : g_Cues)
            if (cue != "Chat_Receive")
                cues.push_back(cue);
        EXPECT_EQ(cues, r.cue ? std::vector<std::string>{ r.cue } : std::vector<std::string>{});
    }
}

TEST_F(GameClient, HitsSpeechAndGivenWeaponsReachOnlyEntitiesThatMayHaveThem)
{
    StartGame();
    CBaseEntity* player = ControlSoldier(9);
    ASSERT_NE(player, nullptr);
    player->m_LastHitTime = -1.0;
    uint8_t hit[kHitNoticeSize];
    // The hit names slot 8, which is not the player, so the hit time stays at its marker of -1.
    EncodeHitNotice(HitNoticeMessage{ 8, 0 }, hit);
    DeliverBytes(hit);
    EXPECT_EQ(player->m_LastHitTime, -1.0);
    EncodeHitNotice(HitNoticeMessage{ 9, 0 }, hit);
    DeliverBytes(hit);
    EXPECT_GE(player->m_LastHitTime, 0.0);

    SpeakMessage speak{};
    speak.entity = 9;
    strcpy(speak.text, "Hands up");
    uint8_t said[kSpeakSize];
    EncodeSpeak(MSG_SPEAK_RELAY, speak, said);
    DeliverBytes(said);
    EXPECT_STREQ(player->m_SpeechText, "Hands up");
    // Slot 918 is outside the shared entities. The speech is dropped and the player's text stays.
    speak.entity = 918;
    strcpy(speak.text, "Nobody");
    EncodeSpeak(MSG_SPEAK_RELAY, speak, said);
    DeliverBytes(said);
    EXPECT_STREQ(player->m_SpeechText, "Hands up");

    struct Row { uint8_t flag; int32_t weapon; int32_t expected; };
    // Rows run on from one another without a reset. Weapon 12 is given. A zero flag, -4 and 57 are
    // each ignored, so 12 stays until 14 is given.
    const Row rows[] = { { 1, 12, 12 }, { 0, 13, 12 }, { 1, -4, 12 }, { 1, 57, 12 }, { 1, 14, 14 } };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.weapon);
        uint8_t given[kGiveWeaponSize];
        EncodeGiveWeapon(GiveWeaponMessage{ r.flag, r.weapon, { 0, 0 } }, given);
        DeliverBytes(given);
        EXPECT_EQ(player->m_Inventory[0].m_Weapon, r.expected);
    }
}

TEST_F(GameClient, AKillNoticeKillsTheVictimAndNamesThePlayersKiller)
{
    StartGame();
    CBaseEntity* player = ControlSoldier(9);
    ASSERT_NE(player, nullptr);
    BitStream prop;
    WriteAddEntity(prop, AddEntityRecord{ 20, 1.0f, 2.0f, 3.0f, kTypeProp, 0, -1, 255 });
    Deliver(prop);
    ASSERT_NE(g_pEntities[20], nullptr);
    const float up = 1.0f;
    int32_t upBits = 0;
    // The message field is an int32, so the bit pattern of the float 1.0 is copied into it rather
    // than converted.
    memcpy(&upBits, &up, sizeof(up));

    uint8_t bytes[kKillNoticeSize];
    EncodeKillNotice(KillNoticeMessage{ 917, 20, 0, upBits, 0, 0, 0.001f, 0.001f, 0 }, bytes);
    DeliverBytes(bytes);   // no entity at 917: nothing happens
    // A displayTime of zero shows that no killed-by notice was set up.
    EXPECT_EQ(g_Client.m_KilledBy.displayTime, 0.0);

    EncodeKillNotice(KillNoticeMessage{ 9, 20, 0, upBits, 0, 0, 0.001f, 0.001f, 0 }, bytes);
    DeliverBytes(bytes);
    EXPECT_EQ(player->m_State, kStateDead);
    EXPECT_EQ(g_Client.m_KilledBy.killerEntity, 20);
    // The killer at slot 20 is a prop and no player, so the notice names the computer as the
    // killer.
    EXPECT_EQ(g_Client.m_KilledBy.killerSlot, kKilledByComputer);
    EXPECT_STREQ(g_Client.m_KilledBy.killerName, "CPU AI");
    EXPECT_EQ(g_Client.m_KilledBy.displayTime, kKilledByDisplayMs);
}

TEST_F(GameClient, EachRequestGoesOutOnceWithinItsInterval)
{
    struct Row { const char* name; std::function<void()> send; std::vector<uint8_t> bytes; };
    const Row rows[] = {
        { "leave vehicle", [] { g_Client.SendChangeVehicleRequest(-1); }, { 145, 0xFF, 0xFF, 0xFF, 0xFF, 1 } },
        { "enter vehicle", [] { g_Client.SendChangeVehicleRequest(20); }, { 145, 20, 0, 0, 0, 0 } },
        { "buy", [] { g_Client.SendBuyItemRequest(226); }, { 146, 0xE2, 0 } },
        { "reload", [] { g_Client.SendReloadItemRequest(); }, { 148 } },
        { "pick up", [] { g_Client.SendPickUpItemRequest(300); }, { 163, 0x2C, 0x01, 0, 0 } },
        { "drop", [] { g_Client.SendDropItemRequest(); }, { 217 } },
        { "weapon", [] { g_Client.SendWeaponRequest(1, 2, 3); }, { 190, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0 } },
    };
    int syncs = 0;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // The timers are reset so that an interval started by an earlier row cannot swallow this
        // row's first request.
        g_Client.m_RequestTimers.Reset();
        const uint8_t id = r.bytes[0];
        const int before = m_pServer->Count(id);
        r.send();
        r.send();   // within the interval: dropped
        // A speech line on the same ordered stream comes after both.
        g_Client.SendSpeak("sync", 9);
        ++syncs;
        ASSERT_TRUE(Pump([&] { return m_pServer->Count(MSG_SPEAK) == syncs; }));
        ASSERT_EQ(m_pServer->Count(id), before + 1);
        // Find with before skips the earlier messages with this identifier and returns the one
        // just sent.
        EXPECT_EQ(m_pServer->Find(id, before)->data, r.bytes);
    }
    // Only the second weapon request shows a refusal on the screen. The other dropped duplicates
    // are silent.
    EXPECT_EQ(g_ScreenMessages, std::vector<std::string>{ "Requesting another weapon loadout too soon, please wait!" });

    // The pick-up and the drop share one interval.
    g_Client.m_RequestTimers.Reset();
    g_Client.SendPickUpItemRequest(301);
    g_Client.SendDropItemRequest();
    g_Client.SendSpeak("sync", 9);
    ASSERT_TRUE(Pump([&] { return m_pServer->Count(MSG_SPEAK) == syncs + 1; }));
    // The pick-up starts the shared interval, so the drop is withheld. The single drop counted is
    // the one from the earlier row.
    EXPECT_EQ(m_pServer->Count(MSG_DROP_ITEM_REQUEST), 1);
}

TEST_F(GameClient, SpeechAndShotsCarryTheirEntityAndText)
{
    // Sixty-four characters are too many, while sixty-three pass. The final count of 1 confirms
    // that the long line never left.
    g_Client.SendSpeak(std::string(64, 'a').c_str(), 9);   // too long: nothing
    g_Client.SendSpeak(std::string(63, 'b').c_str(), 9);
    ASSERT_TRUE(Pump([&] { return m_pServer->Count(MSG_SPEAK) >= 1; }));
    SpeakMessage said{};
    const RawMessage* speak = m_pServer->Find(MSG_SPEAK);
    ASSERT_TRUE(DecodeSpeak(MSG_SPEAK, speak->data.data(), speak->data.size(), said));
    EXPECT_EQ(said.entity, 9);
    EXPECT_EQ(std::string(said.text), std::string(63, 'b'));

    g_Client.SendUseItem(D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(0.0f, 0.0f, -1.0f), 9);
    // Slot 918 is outside the shared entities, so only the shot from 9 leaves.
    g_Client.SendUseItem(D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(0.0f, 0.0f, -1.0f), 918);   // not shared: nothing
    g_Client.SendUnControlEntity();
    ASSERT_TRUE(Pump([&] { return m_pServer->Count(MSG_USE_ITEM) >= 1 && m_pServer->Count(MSG_RELEASE_CONTROL) == 1; }));
    const RawMessage* use = m_pServer->Find(MSG_USE_ITEM);
    UseItemMessage shot{};
    ASSERT_TRUE(DecodeUseItem(use->data.data(), use->data.size(), shot));
    EXPECT_EQ(shot.entity, 9);
    float values[6];
    // The six values are the origin followed by the direction. They are copied out as floats and
    // compared exactly, since they cross the wire unchanged.
    memcpy(values, shot.values, sizeof(values));
    const float expected[6] = { 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, -1.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(values[i], expected[i]);
    // Releasing control is a one-byte message, just its identifier.
    EXPECT_EQ(m_pServer->Find(MSG_RELEASE_CONTROL)->data, std::vector<uint8_t>{ 203 });
    EXPECT_EQ(m_pServer->Count(MSG_SPEAK), 1);
}

TEST_F(GameClient, TheClientOptionsCarryTheValueDrawnAtTheConnection)
{
    // The value is drawn at connection time and lies from 0 to 19. It fits in one byte, so only
    // the third byte of the message depends on it.
    ASSERT_GE(g_ConnectRandomValue, 0);
    ASSERT_LE(g_ConnectRandomValue, 19);
    g_Client.SendClientOptions();
    ASSERT_TRUE(Pump([&] { return m_pServer->Count(MSG_CLIENT_OPTIONS) == 1; }));
    EXPECT_EQ(m_pServer->Find(MSG_CLIENT_OPTIONS)->data,
              (std::vector<uint8_t>{ 138, 0, uint8_t(g_ConnectRandomValue), 0, 0, 0, 0 }));
}

TEST_F(GameClient, TheChatHintIsNeitherSentNorShownAndTheSixtyFifthLinePushesOutTheOldest)
{
    g_Client.m_ChatScroll = 5;
    char line[kChatLineLength];
    // The newest line is saved so that the test can show the hint does not add a line.
    snprintf(line, sizeof line, "%s", g_Client.m_ChatLines[0]);
    // The hint text is neither sent nor shown, but it still resets the scroll to 0.
    g_Client.SendChat("Type chat here");
    EXPECT_EQ(g_Client.m_ChatScroll, 0);
    EXPECT_STREQ(g_Client.m_ChatLines[0], line);
    g_Client.SendChat("hello");
    ASSERT_TRUE(Pump([&] { return m_pServer->Count(MSG_CHAT) == 1; }));
    ChatMessage sent{};
    const RawMessage* chat = m_pServer->Find(MSG_CHAT);
    ASSERT_TRUE(DecodeChat(chat->data.data(), chat->data.size(), sent));
    EXPECT_STREQ(sent.text, "hello");

    for (int i = 0; i < kChatLineCount + 1; ++i)
    {
        snprintf(line, sizeof line, "line %d", i);
        g_Client.AddChatLine(line, -1, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    }
    EXPECT_STREQ(g_Client.m_ChatLines[0], "line 64");
    EXPECT_STREQ(g_Client.m_ChatLines[kChatLineCount - 1], "line 1");
}

// The end of an online game is taken once: the chat is hidden, the soldier
// let go and the result's music started; a second 147 in the same game only
// logs, and the next game's start makes the end count again. A warning is
// shown on the screen.
TEST_F(GameClient, TheGameEndsOnceAGameAndAWarningIsShown)
{
    // The music hook is a plain function pointer, so the lambda cannot capture anything. The
    // recorder is therefore static and is cleared here for reruns.
    static std::vector<int> tracks;
    tracks.clear();
    g_WindowsClosed = 0;
    g_WorldRulesServices.m_pfnStopMusic = [] {};
    g_WorldRulesServices.m_pfnPlayMusicTrack = [](int32_t track) { tracks.push_back(track); };
    StartGame();
    ASSERT_NE(ControlSoldier(9), nullptr);
    auto gameOver = [&](const char* text, int32_t result) {
        GameOverMessage m{};
        strcpy(m.text, text);
        m.result = result;
        m.timeToNextRound = 20000;
        uint8_t bytes[kGameOverSize];
        EncodeGameOver(m, bytes);
        DeliverBytes(bytes);
    };
    // With this result, m_GameOverResult is 1 and music track 1 starts. The game over also hides
    // the chat, releases the soldier and closes one window.
    gameOver("Gang 1 wins!", 0x101);
    EXPECT_EQ(g_Client.m_GameOver, 1);
    EXPECT_EQ(g_Client.m_ChatHidden, 1);
    EXPECT_EQ(g_Client.m_GameOverResult, 1);
    EXPECT_STREQ(g_Client.m_GameOverText, "Gang 1 wins!");
    EXPECT_EQ(g_pControlledEntity, nullptr);
    EXPECT_EQ(g_WindowsClosed, 1);
    // A second game over in the same game changes nothing that is checked. No window closes, no
    // track starts and the stored result stays 1.
    gameOver("Again", 2);
    EXPECT_EQ(g_WindowsClosed, 1);
    EXPECT_EQ(tracks, std::vector<int>{ 1 });
    EXPECT_EQ(g_Client.m_GameOverResult, 1);

    // Starting the next game clears the game-over and hidden-chat flags, so the next game over
    // counts again.
    StartGame();
    EXPECT_EQ(g_Client.m_GameOver, 0);
    EXPECT_EQ(g_Client.m_ChatHidden, 0);
    // A result of 7 starts no track, so the list still holds only track 1.
    gameOver("Draw", 7);   // no track of its own: the music plays on
    EXPECT_EQ(g_Client.m_GameOver, 1);
    EXPECT_EQ(tracks, std::vector<int>{ 1 });

    // A warning is a one-byte message that puts a fixed text on the screen.
    const uint8_t warned[] = { MSG_WARNED };
    DeliverBytes(warned);
    ASSERT_FALSE(g_ScreenMessages.empty());
    EXPECT_EQ(g_ScreenMessages.back(), "Warned by server administrator! Follow the rules!");
}
