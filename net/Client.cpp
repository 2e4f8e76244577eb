// The game client's connection: start-up, connecting and leaving, the
// per-frame update with its receive loop, and the search for servers on the
// local network.
#include "net/Client.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "net/ClientServices.h"
#include "net/NetStatsHistory.h"
#include "net/OnlineSettings.h"
#include "net/Steamworks.h"
#include "net/TestJoinHook.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "platform/net/RakNetTime.h"
#include "platform/system/Random.h"
#include "world/ControlModes.h"

#include <cstdio>
#include <cstring>

// Client state shared with code outside the class as globals.
D3DXCOLOR      g_ChatColours[kChatColourCount];
int32_t        g_LocalPlayerSlot = 0;
uint8_t        g_PendingControl = 0;
uint32_t       g_ConnectionAcceptedTime = 0;
// Set from 0 to 19 on every connect attempt.
int32_t        g_ConnectRandomValue = 0;
LanServerEntry g_LanServers[kLanServerRows];
// Number of filled rows in g_LanServers; a search resets it to 0 and each pong adds one row.
int32_t        g_LanServerCount = 0;

namespace
{
    // Minimum gaps between sends during a match: game packets at most about six times a second,
    // status packets once a second.
    const double kGamePacketMs   = 166.0;
    const double kStatusPacketMs = 1000.0;
    // A disconnect notice within this many milliseconds of a kick shows no screen message of its
    // own.
    const double kKickQuietMs    = 5000.0;
}

CClient::CClient()
{
    m_pPeer = nullptr;
    m_ServerAddress = UNASSIGNED_SYSTEM_ADDRESS;
    m_pServerStatistics = nullptr;
    m_BytesReceivedLastSecond = 0;
    m_BytesSentLastSecond = 0;
    m_ConnectionStartTime = m_LastReceiveTime = m_LastGamePacketTime = m_FrameUpdateTime = 0.0;
    // Far in the past, so the first in-match update sends a status packet at once and a disconnect
    // is never taken as following a kick.
    m_LastStatusPacketTime = m_LastKickTime = m_LastEntityUpdateTime = -1.0e12;
    m_StartupValue = 0;
    m_NetcodeVersion = kNetcodeVersion;
    m_LocalSteamID = 0;
    memset(m_PlayerName, 0, sizeof(m_PlayerName));
    memset(m_Digests, 0, sizeof(m_Digests));
    memset(m_SeenInUpdate, 0, sizeof(m_SeenInUpdate));
    for (int row = 0; row < kNetEntityRows; ++row)
    {
        ResetClientNetEntityState(m_CurrentStates[row], row);
        // Previous and current states start equal for every row.
        m_PreviousStates[row] = m_CurrentStates[row];
    }
    // No built-in password: the console's `rcon_password` (typed or in "Config.cfg") sets it.
    memcpy(m_RemoteConsolePassword, g_RemoteConsolePassword, sizeof(m_RemoteConsolePassword));
    strcpy(m_ServerName, "Server Name");
    // -1 marks no team, no bank and no headquarters until the server says otherwise.
    m_Team = -1;
    m_ServerNumber = m_GameplayMode = m_WorldSeed = 0;
    m_UnitLimit = m_NameDisplayMode = 0;
    m_VictoryScore = m_ServerValue = 0;
    m_GameHour = m_GameMinute = 0;
    m_HeistTimeLeft = 0.0;
    m_BankEntity = -1;
    m_Headquarters[0] = m_Headquarters[1] = m_Headquarters[2] = -1;
    m_ChatScroll = 0;
    ClearChatLines();
    ResetPlayerSlots();
}

CClient::~CClient()
{
    // Covers a client destroyed without Destroy having been called.
    if (m_pPeer != nullptr)
        RakPeerInterface::DestroyInstance(m_pPeer);
    m_pPeer = nullptr;
}

bool CClient::StartPeer(uint16_t port)
{
    SocketDescriptor descriptor(port, "");
    // One socket on the given port; port 0 lets the system pick a free one.
    return m_pPeer->Startup(kClientMaxConnections, &descriptor, 1) == RAKNET_STARTED;
}

void CClient::Initialize()
{
    g_Console.Printf("CClient::[Initializing RakNet Client...]");
    // Settings are read before the peer starts, so they already apply to the first connection and
    // LAN search.
    ReadOnlineSettings();
    m_pPeer = RakPeerInterface::GetInstance();
    if (m_pPeer == nullptr)
    {
        g_Console.Printf("CClient::Initializing FAILED!");
        return;
    }
    // The connection reply is accepted only from the address that was contacted.
    m_pPeer->AllowConnectionResponseIPMigration(false);
    // A second game on this machine holds the usual port: take one the
    // system gives rather than never connecting.
    if (!StartPeer(kClientPort))
    {
        if (!StartPeer(0))
        {
            g_Console.Printf("CClient::Initializing FAILED! (port %d and a free port both refused)", kClientPort);
            RakPeerInterface::DestroyInstance(m_pPeer);
            m_pPeer = nullptr;
            return;
        }
        g_Console.Printf("CClient::Port %d is taken; using port %d instead.", kClientPort, GetLocalPort());
    }
    // The persona name is cut to the player name length before it is copied.
    g_SteamPersonaName[kPlayerNameLength - 1] = '\0';
    CopyWireText(m_PlayerName, sizeof(m_PlayerName), g_SteamPersonaName);
    StripControlCharacters(m_PlayerName);
    // A server takes names of 1 to 31 characters.
    if (m_PlayerName[0] == '\0')
        strcpy(m_PlayerName, "Player");
    m_StartupValue = 0;
    m_NetcodeVersion = kNetcodeVersion;
    m_LocalSteamID = g_SteamLocalID;   // 0 without the platform
    g_ClientServices.m_pfnResetPlayerAvatars();
    // A connection silent for 10000 ms is dropped; the unassigned address applies this to every
    // system.
    m_pPeer->SetTimeoutTime(10000, UNASSIGNED_SYSTEM_ADDRESS);
    g_Console.Printf("CClient::[Completed Initializing RakNet Client...]");
}

uint16_t CClient::GetLocalPort() const
{
    // 0 when there is no peer or it is not running.
    return m_pPeer != nullptr && m_pPeer->IsActive() ? m_pPeer->GetMyBoundAddress().GetPort() : 0;
}

void CClient::Connect(const char* host, int port)
{
    if (m_pPeer == nullptr)
        return;
    // No password or public key; 12 attempts 500 ms apart, about six seconds in all, with the
    // library's default timeout.
    ConnectionAttemptResult result = m_pPeer->Connect(host, uint16_t(port), nullptr, 0, nullptr, 0, 12, 500, 0);
    // The connect state is reset whether or not the attempt started, so the receive timer counts
    // from now either way.
    m_ConnectionStartTime = m_LastReceiveTime = GetTimerTime();
    m_ChatScroll = 0;
    m_Team = -1;
    g_ConnectRandomValue = sys::rand() % 20;
    m_RequestTimers.Reset();
    g_ClientServices.m_pfnResetPlayerAvatars();
    if (result == CONNECTION_ATTEMPT_STARTED)
        g_Console.Printf("CClient::Attempting connection to [%s:%i]...(%d total connections)", host, port,
                         m_pPeer->NumberOfConnections());
    else
        g_Console.Printf("CClient::Error::Connection to [%s:%i] failed...(%d total connections)", host, port,
                         m_pPeer->NumberOfConnections());
}

void CClient::Disconnect()
{
    if (m_pPeer == nullptr)
        return;
    if (m_pPeer->NumberOfConnections() > 0)
    {
        g_Console.Printf("CClient::Disconnecting from server (%d total connections)", m_pPeer->NumberOfConnections());
        // Only the first connection is closed, with a disconnection notice sent to the server.
        m_pPeer->CloseConnection(m_pPeer->GetSystemAddressFromIndex(0), true, 0, LOW_PRIORITY);
    }
    g_ClientServices.m_pfnResetPlayerAvatars();
    m_ServerAddress = UNASSIGNED_SYSTEM_ADDRESS;
    // Clearing the player slots also sets the client state back to idle.
    m_PendingControl = -1;
    ResetPlayerSlots();
}

void CClient::Destroy()
{
    g_Console.Printf("CClient::[Deleting RakNet Client...]");
    if (m_pPeer == nullptr)
        return;
    // Shuts down without blocking for pending sends.
    m_pPeer->Shutdown(0, 0, LOW_PRIORITY);
    g_ClientServices.m_pfnResetPlayerAvatars();
    RakPeerInterface::DestroyInstance(m_pPeer);
    m_pPeer = nullptr;
}

void CClient::ResetPlayerSlots()
{
    m_SlotsInUse = 0;
    m_ClientState = kClientStateIdle;
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
    {
        m_PlayerInUse[slot] = 0;
        memset(m_PlayerNames[slot], 0, kPlayerNameLength);
        // 9999 means the slot's ping is not known yet; GetServerPing checks for it.
        m_PlayerPing[slot] = 9999;
        m_PlayerFPS[slot] = 0;
        m_PlayerKills[slot] = m_PlayerDeaths[slot] = 0;
        m_PlayerScore[slot] = 0;
        m_PlayerSpectating[slot] = 0;
        m_PlayerSlotByte[slot] = 0;
        // 255 marks a slot with no team.
        m_PlayerTeam[slot] = 255;
        m_PlayerSteamID[slot] = 0;
        m_PlayerControlledEntity[slot] = -1;
        m_PlayerCharacterEntity[slot] = -1;   // else a pending control asks for entity 0 before the records come
        m_PlayerOnlineXP[slot] = 0;
        m_PlayerPreviousPosition[slot] = m_PlayerPosition[slot] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_PlayerPreviousPositionTime[slot] = m_PlayerPositionTime[slot] = 0.0;
        m_PlayerValue[slot] = 0.0f;
    }
}

bool CClient::IsConnected() const
{
    return m_pPeer != nullptr && m_pPeer->IsActive() && m_pPeer->NumberOfConnections() > 0;
}

float CClient::GetServerPing() const
{
    if (!IsConnected())
        return 1.0f;
    float ping;
    int slot = g_LocalPlayerSlot;
    // The reported ping is not known (9999) until the first player records.
    if (gv_entity_blending_time_method >= 1.0f && slot >= 0 && slot < kMaxPlayerSlots && m_PlayerPing[slot] != 9999)
        ping = m_PlayerPing[slot];
    else
        ping = float(m_pPeer->GetAveragePing(m_ServerAddress));
    // Never below 1: an average of 0 gives 1.
    return ping < 1.0f ? 1.0f : ping;
}

int32_t CClient::GetControlledEntity() const
{
    return g_pControlledEntity != nullptr ? g_pControlledEntity->m_ID : -1;
}

void CClient::Update()
{
    if (m_pPeer == nullptr)
        return;
    double now = GetTimerTime();
    if (IsConnected())
    {
        // Taking control is retried on every connected update until it succeeds.
        if (g_PendingControl)
            TakePendingControl();
        // While connected the world always runs at normal speed.
        gv_worldspeed = 1.0f;
        m_FrameUpdateTime = now;
        RakNetStatistics* statistics = m_pPeer->GetStatistics(m_pPeer->GetSystemAddressFromIndex(0));
        m_pServerStatistics = statistics;
        // With no statistics for the server both byte counts read 0.
        m_BytesReceivedLastSecond = statistics != nullptr ? uint32_t(statistics->valueOverLastSecond[ACTUAL_BYTES_RECEIVED]) : 0;
        m_BytesSentLastSecond = statistics != nullptr ? uint32_t(statistics->valueOverLastSecond[ACTUAL_BYTES_SENT]) : 0;
    }
    // Only during a match are states applied and packets sent; the receive loop below runs in
    // every state.
    if (m_ClientState == kClientStateInMatch)
    {
        ApplyNetEntityStates();
        if (now - m_LastGamePacketTime >= kGamePacketMs)
            SendGamePacket();
        if (now - m_LastStatusPacketTime >= kStatusPacketMs)
            SendStatusPacket();
        // Sent on every update, unlike the two timed packets above.
        SendEntityReferencePacket();
        // The in-use count is rebuilt from the slot flags on every in-match update.
        m_SlotsInUse = 0;
        for (uint8_t inUse : m_PlayerInUse)
            m_SlotsInUse += inUse != 0;
    }
    // Every waiting packet is handled in one update, each stamped with the time it was taken.
    for (Packet* packet = m_pPeer->Receive(); packet != nullptr; packet = m_pPeer->Receive())
    {
        m_LastReceiveTime = GetTimerTime();
        ProcessPacket(packet);
        m_pPeer->DeallocatePacket(packet);
        // A handler may have destroyed the peer; the loop then stops and the statistics and test
        // hook are skipped.
        if (m_pPeer == nullptr)
            return;
    }
    UpdateNetStatsHistory(&g_NetStatsHistory);
    RunTestJoinHook();
}

void CClient::ProcessPacket(Packet* packet)
{
    uint8_t id = 255;
    if (packet->length > 0)
        id = packet->data[0];
    // A timestamped message carries 1 identifier byte and 8 time bytes before the real identifier,
    // which sits at byte 9.
    if (id == ID_TIMESTAMP)
        id = packet->length >= 10 ? packet->data[9] : 255;
    // The sample is recorded before any checks, so dropped messages are counted too, under 255
    // when no identifier is readable.
    AddNetStatsSample(&g_NetStatsHistory, id, int32_t(packet->bitSize));
    if (packet->length == 0 || (packet->data[0] == ID_TIMESTAMP && packet->length < 10))
    {
        g_Console.Printf("CClient::Short message (%u bytes) dropped.", packet->length);
        return;
    }
    // Anything failing the identifier check is logged and dropped without reaching a handler.
    if (!IsTrustedIdentifier(packet->data, packet->length, packet->wasGeneratedLocally))
    {
        g_Console.Printf("CClient::Message [ %u ] from %s is no game message; dropped.", unsigned(packet->data[0]),
                         packet->systemAddress.ToString(true, ':'));
        return;
    }
    if (packet->data[0] != ID_TIMESTAMP)
    {
        DispatchPacket(packet, id);
        return;
    }
    // The handlers read their record from the identifier on.
    Packet view = *packet;
    view.data += 9;
    view.length -= 9;
    view.bitSize = view.length * 8;
    DispatchPacket(&view, id);
}

int32_t CClient::GetLocalAvatarEntity() const
{
    const int slot = g_LocalPlayerSlot;
    return slot >= 0 && slot < kMaxPlayerSlots ? m_PlayerCharacterEntity[slot] : -1;
}

void CClient::TakePendingControl()
{
    const int32_t character = GetLocalAvatarEntity();
    // Control is requested only once the avatar entity exists on this client.
    if (character >= 0 && character < kMaxEntities && g_pEntities[character] != nullptr)
    {
        SendEntityControlRequest(character);
        g_PendingControl = 0;
        return;
    }
    // Until then the screen stays fully faded and g_PendingControl stays set.
    g_ClientServices.m_pfnSetScreenFade(1.0f);
}

void CClient::DispatchPacket(Packet* packet, uint8_t id)
{
    Packet* previous = m_pPacket;
    // Handlers without a packet argument read the current packet from m_pPacket; the old value is
    // put back at the end so a nested dispatch leaves it as it was.
    m_pPacket = packet;
    switch (id)
    {
    case ID_UNCONNECTED_PING:
        g_Console.Printf("CClient::ID_UNCONNECTED_PING from %s\n", packet->guid.ToString());
        break;
    case ID_UNCONNECTED_PING_OPEN_CONNECTIONS:
        g_Console.Printf("CClient::ID_UNCONNECTED_PING_OPEN_CONNECTIONS from %s\n", packet->guid.ToString());
        break;
    case ID_CONNECTION_REQUEST_ACCEPTED: HandleConnectionAccepted(packet); break;
    case ID_CONNECTION_ATTEMPT_FAILED:   g_Console.Printf("CClient::ID_CONNECTION_ATTEMPT_FAILED"); break;
    case ID_ALREADY_CONNECTED:           g_Console.Printf("CClient::ID_ALREADY_CONNECTED"); break;
    case ID_NO_FREE_INCOMING_CONNECTIONS:
        g_Console.Printf("CClient::ID_NO_FREE_INCOMING_CONNECTIONS");
        g_Console.Printf("CClient::Server is full!");
        g_ClientServices.m_pfnShowScreenMessage("Server is full!", 3500.0);
        break;
    case ID_DISCONNECTION_NOTIFICATION:
        HandleDisconnected("CClient::ID_DISCONNECTION_NOTIFICATION", "Disconnected from server!", true);
        break;
    case ID_CONNECTION_LOST:
        HandleDisconnected("CClient::ID_CONNECTION_LOST", "Connection to server lost!", false);
        break;
    case ID_CONNECTION_BANNED:
        g_Console.Printf("CClient::You are banned from this server.");
        g_ClientServices.m_pfnShowScreenMessage("You are banned from this server!", 3500.0);
        break;
    case ID_INVALID_PASSWORD:
        HandleDisconnected("CClient::ID_INVALID_PASSWORD", "Invalid Password!", false);
        break;
    case ID_INCOMPATIBLE_PROTOCOL_VERSION:
        // Prints byte 2 when the message is long enough, otherwise -1.
        g_Console.Printf("CClient::ID_INCOMPATIBLE_PROTOCOL_VERSION (%d)", packet->length > 2 ? packet->data[2] : -1);
        break;
    case ID_UNCONNECTED_PONG:                 HandleLanPong(packet); break;
    case ID_REMOTE_DISCONNECTION_NOTIFICATION: g_Console.Printf("CClient::ID_REMOTE_DISCONNECTION_NOTIFICATION"); break;
    case ID_REMOTE_CONNECTION_LOST:           g_Console.Printf("CClient::ID_REMOTE_CONNECTION_LOST"); break;
    case ID_REMOTE_NEW_INCOMING_CONNECTION:   g_Console.Printf("CClient::ID_REMOTE_NEW_INCOMING_CONNECTION"); break;
    case MSG_CHAT:            HandleChatPacket(); break;
    case MSG_NOTIFICATION:    HandleNotificationPacket(); break;
    case MSG_START_GAME:      HandleStartGamePacket(); break;
    case MSG_PLAYER_RECORDS:  HandleClientNamesPacket(); break;
    case MSG_GAME_STATE:      HandleGameStatePacket(); break;
    case MSG_ENTITY_UPDATE:   HandleNetworkedEntityPacket(); break;
    // This message only marks when entity data last arrived.
    case MSG_WORLD_STATE:     m_LastEntityUpdateTime = GetTimerTime(); break;
    case MSG_ENTITY_SNAPSHOT: HandleEntitySnapshotPacket(); break;
    case MSG_ADD_ENTITY:      HandleAddEntityPacket(); break;
    case MSG_REMOVE_ENTITY:   HandleRemoveEntityPacket(); break;
    case MSG_ADD_ARMY:        HandleAddArmyEntitiesPacket(); break;
    case MSG_ENTITY_CONTROL:  HandleEntityControlPacket(); break;
    case MSG_KICKED:          HandleKickedPacket(); break;
    case MSG_GAME_OVER:       HandleGameOverPacket(); break;
    case MSG_WARNED:          HandleWarnedPacket(); break;
    case MSG_KILL_NOTICE:     HandleKillPacket(); break;
    case MSG_VEHICLE_SEATS:   HandleVehicleSeatsPacket(); break;
    case MSG_HIT_NOTICE:      HandleHitNotice(); break;
    case MSG_SPEAK_RELAY:     HandleSpeakPacket(); break;
    case MSG_PURCHASE_RESULT: HandlePurchaseResultPacket(); break;
    case MSG_USE_ITEM_RELAY:  HandleUseItemPacket(); break;
    case MSG_RESPAWN:         HandleRespawnPacket(); break;
    case MSG_GIVE_WEAPON:     HandleGiveWeapon(); break;
    // These identifiers are accepted and ignored.
    case MSG_SERVER_VERSION: case 137: case 142: case 194: case 200:
        break;
    default:
    {
        uint32_t words[4];
        // The first 16 bytes of the sender's address are printed as four numbers.
        memcpy(words, &packet->systemAddress, sizeof(words));
        g_Console.Printf("CClient::ERROR: Unhandled Packet [ %u ] [Size: %d] [Length %d] [Player Index %d] [Overflow Values: %d %d %d]",
                         unsigned(id), int(packet->bitSize), int(packet->length), int(words[0]), int(words[1]), int(words[2]),
                         int(words[3]));
        break;
    }
    }
    m_pPacket = previous;
}

void CClient::HandleConnectionAccepted(Packet* packet)
{
    if (m_pPeer == nullptr)
        return;
    char address[64];
    packet->systemAddress.ToString(true, address, sizeof(address), ':');
    g_Console.Printf("CClient::Connection Request Accepted to Server %s with GUID %s", address, packet->guid.ToString());
    g_Console.Printf("CClient::Client's IP address is %s\n", m_pPeer->GetExternalID(packet->systemAddress).ToString(true, ':'));
    // Later sends and GetServerPing use this address.
    m_ServerAddress = packet->systemAddress;
    g_ConnectionAcceptedTime = RakNet::GetTimeMS();
    // The join request goes out as soon as the connection is accepted.
    SendJoinRequest();
}

void CClient::HandleDisconnected(const char* logLine, const char* screenText, bool afterKick)
{
    g_Console.Printf("%s", logLine);
    // Disconnect runs first, clearing the server address and player slots before the menu action.
    Disconnect();
    g_ClientServices.m_pfnPerformMenuAction(9, 0);
    // A kick's own text stays on screen when the closing follows it.
    if (!afterKick || GetTimerTime() - m_LastKickTime > kKickQuietMs)
        g_ClientServices.m_pfnShowScreenMessage(screenText, 5500.0);
}

void CClient::SearchForLANGames()
{
    g_Console.Printf("CClient::Broadcasting, searching for local LAN games...");
    if (m_pPeer == nullptr)
        return;
    for (int port = kLanFirstPort; port < kLanFirstPort + kLanPortCount; ++port)
        m_pPeer->Ping(g_OnlineSettings.m_LanTarget, uint16_t(port), false, 0);
    // The table is cleared after the pings go out; replies are only handled by the receive loop in
    // a later Update.
    g_LanServerCount = 0;
    for (LanServerEntry& row : g_LanServers)
    {
        memset(&row, 0, sizeof(row));
        strcpy(row.name, " ");
        strcpy(row.address, " ");
        strcpy(row.mapName, "MapName");
        strcpy(row.gameplayMode, "GameplayMode");
        row.port = kLanFirstPort;
        row.ping = 9999;
        row.version = -1;
    }
}

void CClient::HandleLanPong(Packet* packet)
{
    BitStream in(packet->data, packet->length, false);
    uint8_t id = 0;
    uint32_t sentAt = 0;
    // A pong starts with its identifier and the time the ping was sent; shorter replies are
    // dropped.
    if (!in.Read(id) || !in.Read(sentAt))
    {
        g_Console.Printf("CClient::Short LAN reply dropped.");
        return;
    }
    // Replies beyond the table's rows are ignored without a log line.
    if (g_LanServerCount >= kLanServerRows)
        return;
    uint32_t elapsed = RakNet::GetTimeMS() - sentAt;
    // Sent at 1000 ms and received at 1040 ms gives 40; a send time later than now wraps the
    // unsigned difference and is capped at 9999.
    int32_t ping = elapsed > 9999 ? 9999 : int32_t(elapsed);
    g_Console.Printf("CClient::LAN Server found! %s with time %i milliseconds", packet->systemAddress.ToString(true, ':'), ping);
    LanServerEntry& row = g_LanServers[g_LanServerCount++];
    // The address is stored without its port, which goes to its own field.
    packet->systemAddress.ToString(false, row.address, sizeof(row.address));
    strcpy(row.name, "Server Name");
    strcpy(row.mapName, "MapName");
    strcpy(row.gameplayMode, "GameplayMode");
    row.port = packet->systemAddress.GetPort();
    row.discoveryTime = GetTimerTime();
    row.ping = ping;
    row.playerLimit = 0;
    row.players = 0;
    row.found = 1;
    row.version = kNetcodeVersion;
}
