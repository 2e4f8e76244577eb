// net/Client.h
//
// The game client: the game's side of an online match. One static instance,
// g_Client, exists before the program's entry runs; the engine initialises it
// once during start-up (after the sound engine) and destroys its peer from
// the engine's destructor. It owns one network peer, connects it to one game
// server at a time, and every frame drains the peer's queue, counts the
// traffic per message identifier and hands each message to its handler. It
// keeps the server's view of the players (64 slots, held as parallel arrays)
// and two tables of networked entity states, the current and the previous
// row of every slot, between which the shared entities are blended.
//
// IsConnected is the switch the whole game uses: while it is true a game
// action becomes a request to the server, otherwise it is carried out
// locally. Every sender does nothing unless the client is connected.
//
// Threads: main thread only. The peer's own threads only fill the receive
// queue that Update drains; no lock of the program is taken.
#pragma once

#include "net/GameMessages.h"
#include "net/MasterClient.h"
#include "net/NetEntityState.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/net/SystemAddress.h"

#include <cstdint>

class BitStream;
class RakPeerInterface;
struct Packet;
struct RakNetStatistics;

const int kMaxPlayerSlots       = 64;
const int kPlayerNameLength     = 32;    // at most 31 characters and a terminator
const int kRemotePasswordLength = 16;    // at most 15 characters and a terminator
const int kServerNameLength     = 128;
const int kChatLineCount        = 64;
const int kChatLineLength       = 192;
const int kNetcodeVersion       = 13;
const int kClientPort           = 6402;  // the client peer's local port
const int kClientMaxConnections = 4;
const int kLanServerRows        = 64;
const int kLanFirstPort         = 5420;   // servers with a random port listen on 5420..5429
const int kLanPortCount         = 10;

// One server found on the local network.
struct LanServerEntry
{
    char    name[64];
    char    address[128];   // dotted IPv4, no port
    int32_t port;
    int32_t ping;           // ms
    int32_t playerLimit;
    int32_t players;
    int32_t found;
    int32_t version;        // -1 not known
    double  discoveryTime;  // engine ms
    char    mapName[64];
    char    gameplayMode[64];
};

// Who killed the local player online, for the HUD.
const int32_t kKilledByNobody   = -2;   // no killer
const int32_t kKilledByComputer = -3;   // an entity no player controls
const double  kKilledByDisplayMs = 6000.0;
struct KilledByNotice
{
    int32_t killerEntity = -1;
    int32_t killerSlot = kKilledByNobody;   // else the killer's player slot
    char    killerName[kPlayerNameLength] = {};
    double  startTime = 0.0;                // engine ms
    double  displayTime = 0.0;              // ms, 0 before the first kill
};

// Client states.
const uint8_t kClientStateIdle    = 0;   // not in a match
const uint8_t kClientStateInMatch = 3;   // set by the start-game message

class CClient
{
public:
    CClient();
    ~CClient();

    void Initialize();        // creates the peer; once, from engine start-up
    void Connect(const char* host, int port);
    void Update();            // once per frame unless the game is paused
    bool IsConnected() const; // peer exists, is active, has a connection
    void Disconnect();        // closes the server connection, clears the match
    void Destroy();           // shuts the peer down and deletes it
    float GetServerPing() const;   // ms, at least 1
    void SearchForLANGames(); // pings the target of "Online.xml" on ports 5420..5429
    void ResetPlayerSlots();
    void ClearChatLines();
    void AddChatLine(const char* text, int32_t kind, const D3DXCOLOR& colour);
    uint16_t GetLocalPort() const;  // 0 without a peer
    // The local player's soldier as the server's player names give it
    // (message 144); -1 when there is none or no local slot.
    int32_t GetLocalAvatarEntity() const;
    // Counts one received message and hands it to its handler (the receive
    // loop's step, without releasing the packet).
    void ProcessPacket(Packet* packet);

    // Requests to the server; each does nothing unless connected.
    void SendChat(const char* text);
    void SendJoinRequest();
    void SendGamePacket();
    void SendStatusPacket();
    void SendJoinGameWorldRequest(int16_t characterModel);
    void SendEntityControlRequest(int32_t entity);
    void SendEntityReferencePacket();
    void SendRemoteConsoleCommand(const char* command);  // cut to 127 characters
    void SendUnControlEntity();                          // at most one per 1000 ms
    void SendChangeVehicleRequest(int vehicle);          // -1 leaves the vehicle
    void SendBuyItemRequest(uint16_t item);              // the entity type of the goods
    void SendReloadItemRequest();
    void SendDropItemRequest();
    void SendPickUpItemRequest(int32_t entity);
    void SendSpeak(const char* text, int32_t entity);    // nothing for 64 characters or more
    void SendUseItem(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, int32_t entity);
    void SendWeaponRequest(int32_t a, int32_t b, int32_t c);   // nothing in the game asks for it
    void SendClientOptions();                            // nothing in the game asks for it

    // Handlers; each reads the packet being processed.
    void HandleChatPacket();
    void HandleNotificationPacket();
    void HandleStartGamePacket();
    void HandleClientNamesPacket();
    void HandleGameStatePacket();
    void HandleEntityControlPacket();
    void HandleKickedPacket();
    void HandleGameOverPacket();
    void HandleWarnedPacket();
    void HandleNetworkedEntityPacket();
    void HandleEntitySnapshotPacket();
    void HandleAddEntityPacket();
    void HandleRemoveEntityPacket();
    void HandleAddArmyEntitiesPacket();
    void HandleVehicleSeatsPacket();
    void HandleKillPacket();
    void HandleHitNotice();
    void HandleSpeakPacket();
    void HandlePurchaseResultPacket();
    void HandleUseItemPacket();
    void HandleRespawnPacket();
    void HandleGiveWeapon();
    void ApplyNetEntityStates();

    // The local player's controlled entity, -1 for none.
    int32_t GetControlledEntity() const;

    // The server's player table, one entry per player slot.
    uint8_t        m_PlayerInUse[kMaxPlayerSlots];
    char           m_PlayerNames[kMaxPlayerSlots][kPlayerNameLength];
    uint16_t       m_PlayerPing[kMaxPlayerSlots];              // ms, 9999 = not known
    uint8_t        m_PlayerFPS[kMaxPlayerSlots];
    int16_t        m_PlayerKills[kMaxPlayerSlots];
    int16_t        m_PlayerDeaths[kMaxPlayerSlots];
    int32_t        m_PlayerScore[kMaxPlayerSlots];             // shown as experience
    uint8_t        m_PlayerSpectating[kMaxPlayerSlots];
    uint8_t        m_PlayerTeam[kMaxPlayerSlots];              // 255 = none
    uint8_t        m_PlayerSlotByte[kMaxPlayerSlots];
    uint64_t       m_PlayerSteamID[kMaxPlayerSlots];
    D3DXVECTOR3    m_PlayerPreviousPosition[kMaxPlayerSlots];
    D3DXVECTOR3    m_PlayerPosition[kMaxPlayerSlots];
    double         m_PlayerPreviousPositionTime[kMaxPlayerSlots];
    double         m_PlayerPositionTime[kMaxPlayerSlots];
    float          m_PlayerValue[kMaxPlayerSlots];
    int16_t        m_PlayerControlledEntity[kMaxPlayerSlots];  // -1 = none
    int16_t        m_PlayerCharacterEntity[kMaxPlayerSlots];   // the player's soldier, -1 = none
    int32_t        m_PlayerOnlineXP[kMaxPlayerSlots];

    int32_t        m_SlotsInUse;        // recounted every frame in a match
    uint8_t        m_ClientState;       // kClientStateIdle or kClientStateInMatch

    // Traffic of the server connection over the last second.
    RakNetStatistics* m_pServerStatistics;
    uint32_t       m_BytesReceivedLastSecond;
    uint32_t       m_BytesSentLastSecond;

    NetEntityState m_CurrentStates[kNetEntityRows];
    NetEntityState m_PreviousStates[kNetEntityRows];

    char           m_RemoteConsolePassword[kRemotePasswordLength];
    RakPeerInterface* m_pPeer;          // null before Initialize and if it failed
    char           m_PlayerName[kPlayerNameLength];

    int32_t        m_StartupValue;      // cleared at start-up
    int32_t        m_NetcodeVersion;
    uint64_t       m_LocalSteamID;

    // Engine milliseconds.
    double         m_ConnectionStartTime;
    double         m_LastReceiveTime;
    double         m_LastGamePacketTime;
    double         m_FrameUpdateTime;
    double         m_LastStatusPacketTime;
    double         m_LastKickTime;
    double         m_LastEntityUpdateTime;

    char           m_ServerName[kServerNameLength];

    // The chat log, line 0 the newest.
    char           m_ChatLines[kChatLineCount][kChatLineLength];
    int32_t        m_ChatLineKinds[kChatLineCount];     // -99 empty or notice, -1 chat
    D3DXCOLOR      m_ChatLineColours[kChatLineCount];
    int32_t        m_ChatScroll;                        // first line drawn, 0..63

    CMasterClient  m_MasterClient;

    // The connection and the match.
    SystemAddress  m_ServerAddress;           // unassigned while not connected
    Packet*        m_pPacket = nullptr;       // the packet being processed
    CRequestTimers m_RequestTimers;
    char           m_Digests[3][kDigestFieldLength];
    int32_t        m_ServerNumber;
    int32_t        m_GameplayMode;
    int32_t        m_WorldSeed;
    int32_t        m_Team;                    // from the start-game message, -1 before
    uint8_t        m_UnitLimit;
    uint8_t        m_NameDisplayMode;
    int32_t        m_VictoryScore;
    int32_t        m_ServerValue;
    uint8_t        m_GameHour;
    uint8_t        m_GameMinute;
    double         m_HeistTimeLeft;
    int32_t        m_BankEntity;
    int32_t        m_Headquarters[3];

    // Which shared slots a 170 listed, and the pending control of 204.
    uint8_t        m_SeenInUpdate[kSharedEntitySlots];
    int32_t        m_PendingControl = -1;     // a 204 for an entity not there yet
    int32_t        m_PendingClip = 0;
    int32_t        m_PendingReserve = 0;

    KilledByNotice m_KilledBy;
    uint8_t        m_ChatHidden = 0;          // set when the game is over; the chat window is not drawn
    // The game-over state of 147, kept until the next game starts.
    uint8_t        m_GameOver = 0;
    double         m_GameOverTime = 0.0;      // ms
    char           m_GameOverText[kLongTextLength] = {};
    uint8_t        m_GameOverResult = 0;      // the winner's low byte

private:
    bool StartPeer(uint16_t port);
    void DispatchPacket(Packet* packet, uint8_t id);
    void HandleConnectionAccepted(Packet* packet);
    void HandleLanPong(Packet* packet);
    void HandleDisconnected(const char* logLine, const char* screenText, bool afterKick);
    void StoreEntityRecord(int index, const EntityUpdateRecord& r, int physics);
    void ApplyEntityRecord(const EntityUpdateRecord& r, int physics, double now);
    void SetPresentRow(const AddEntityRecord& r);
    void ResetSharedRow(int index);
    void AddEntityFromServer(const AddEntityRecord& r, bool army);
    void SendBytes(const uint8_t* bytes, size_t size, uint8_t id);
    void SendBare(uint8_t id);
    void SendStream(const BitStream& out, uint8_t id);
    void ComputeDigests();
    void TakePendingControl();
    void NoteOwnSeatChange(bool wasSeated, int32_t vehicleBefore);
    void NoteOwnKiller(int32_t killer);
    void TakePendingControlOf204();
    void StorePlayerRecord(int slot, const PlayerRecord& p, double now);
    void FillEntityReference(class CBaseEntity& e, int physics, EntityReferenceRecord& r);
};

// The local player's controlled entity while it lives, or the vehicle it
// sits in.
bool IsLocallyControlledEntity(int32_t index);

extern int32_t        g_LocalPlayerSlot;          // set by the player records, 0..63
extern uint8_t        g_PendingControl;           // set by the start screen after the enter-world request
extern uint32_t       g_ConnectionAcceptedTime;   // network clock ms
extern int32_t        g_ConnectRandomValue;       // 0..19, drawn at each connection attempt
extern LanServerEntry g_LanServers[kLanServerRows];
extern int32_t        g_LanServerCount;


extern CClient g_Client;

// The chat colour table: the chat code picks an entry by the signed byte the
// server sends for each player slot. The engine's constructor fills it.
const int kChatColourCount = 7;
extern D3DXCOLOR g_ChatColours[kChatColourCount];
