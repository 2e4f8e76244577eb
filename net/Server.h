// net/Server.h
//
// The game server: the authoritative side of an online match, which the game
// clients connect to. It owns one listening network peer, a table of 64
// player slots (held as parallel arrays), its own copy of the shared entity
// states and, per player, the states last sent to that player, so that it
// sends each player only what changed. Its operator drives it through the
// dedicated-server console: configuration files, player actions by name
// fragment, the player list, ending a round.
//
// There is exactly one server object, reached through g_pServer, which is
// null while the program is not a server. The round state (start, end and
// the round-over flag) lives beside it as globals.
//
// Threads: everything runs on the thread of the game loop; the peer's own
// threads are reached only through its interface.
#pragma once

#include "net/Client.h"
#include "net/GameMessages.h"
#include "net/MasterClient.h"
#include "net/NetEntityState.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/net/SystemAddress.h"

#include <cstdint>
#include <vector>

class RakPeerInterface;
class BitStream;
struct Packet;

const int kHostedServerNameLength = 68;
const int kMasterAddressLength    = 30;
const int kDigestTextLength       = 34;   // 32 hexadecimal digits and a terminator
const int kDescriptionDigests     = 3;
const int kWelcomeTextLength      = 128;
const int kDefaultCharacterModel  = 159;

// A player's Steam statistics as the game server keeps them (80 bytes).
struct PlayerSteamStats
{
    uint8_t loaded;
    int32_t onlineXP;
    int32_t onlineKills;
    int32_t onlineDeaths;
    uint8_t reserved[67];
};

// The game's shared text buffer: the server formats its notices here before
// it broadcasts them.
const int kServerTextBufferLength = 512;
extern char g_szTextBuffer[kServerTextBufferLength];

const int kMaxMapRotationEntries   = 4096;
const uint8_t kServerChatSender    = 255;
const int kRemoteConsoleAttempts   = 5;   // the fifth wrong password ends the connection

// One entry of the map rotation.
struct MapRotationEntry
{
    int32_t serverNumber;
    int32_t value;        // read, not used
    int32_t unitLimit;
};

// A connection that has not joined yet; dropped when it stays so too long.
struct PendingConnection
{
    bool     used;
    uint32_t address;     // network order
    uint16_t port;
    double   since;       // engine milliseconds
};

const int    kMaxPendingConnections = 128;
const double kJoinDeadlineMs        = 10000.0;
const double kChatIntervalMs        = 500.0;    // one relayed chat line per player per interval
const int    kServerMaxCharacterTypes = 8;

class CServer
{
public:
    CServer();
    ~CServer();
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    void Reset();
    // Listens for maxPlayers players on the port (-1: 5420 + a random
    // offset 0..9) at the bind address (null or "" for all).
    bool Start(int maxPlayers, int port, uint8_t flag, const char* bindAddress = nullptr);
    void Shutdown(unsigned blockMs = 0);   // with a time, waits that long for the players to confirm

    int  FindPlayerSlot(const SystemAddress& address) const;
    int  FindFreeSlot() const;
    int  GetRandomFreeSlot();
    int  GetPlayerSlotByEntity(int entity) const;

    // The server's expected description digests, from its own files.
    void ComputeExpectedDigests();

    // Drains the peer and hands each message to its handler; then drops
    // connections that have not joined within kJoinDeadlineMs.
    void ReceivePackets();
    void DispatchPacket(Packet* packet);

    bool ProcessClientJoinRequestPacket(Packet* packet);
    void ProcessClientJoinGameWorldRequestPacket(Packet* packet);
    void ProcessClientGamePacket(Packet* packet);
    void ProcessClientStatusPacket(Packet* packet);
    void ProcessClientEntityReferencePacket(Packet* packet);
    void ProcessClientEntityControlRequestPacket(Packet* packet);
    void ProcessClientChatPacket(Packet* packet);
    void ProcessClientReloadItemRequestPacket(Packet* packet);
    void ProcessClientSpeakPacket(Packet* packet);
    void ProcessClientUseItemPacket(Packet* packet);
    void ProcessClientWeaponRequestPacket(Packet* packet);
    void ProcessClientUnControlEntityPacket(Packet* packet);
    void ProcessClientDropItemRequestPacket(Packet* packet);
    void ProcessClientChangeVehicleRequestPacket(Packet* packet);
    void ProcessClientBuyItemRequestPacket(Packet* packet);
    void ProcessClientPickUpItemRequestPacket(Packet* packet);
    // 165 to the player: the row's default clip and reserve when done.
    void SendPurchaseResult(int slot, bool done, int32_t row, bool purchase);
    // Operations that only log; nothing in the game calls them.
    void ServerSideUseItem();
    void ProcessClientDamagePacket();
    void ServerSideApplyDamage(int32_t entity, int32_t health);

    void SendServerVersion(const SystemAddress* address);
    void SendStartGame(int slot);
    // 205 with the reason, then the connection is closed once it is delivered.
    void SendKicked(const char* reason, const SystemAddress& address, char channel = 0);
    bool RemovePlayer(const SystemAddress& address, uint8_t disconnected);
    void PickSpawnPoint(float* position);
    void SendEntityControl(int slot);
    // 191 to the player: a weapon and two further values. Nothing answers
    // with it while the weapon request is refused.
    void SendGiveWeapon(int slot, int32_t weapon, int32_t value1, int32_t value2);

    void SetGameplayMode(uint8_t mode);
    void SetServerNumber(uint8_t number);
    void SetVictoryScore(int32_t score);
    void SetServerName(const char* name);

    void  UpdateNetworkStatistics(double now);
    float GetReceivedKBytesPerSecond() const { return m_BytesReceivedLastSecond / 1000.0f; }
    float GetSentKBytesPerSecond() const { return m_BytesSentLastSecond / 1000.0f; }

    // World and entity broadcasting.
    void    CaptureEntityStates();
    void    UpdatePlayerDistances();
    void    ResetPlayerViews();
    uint8_t ComputeChangeMask(int slot, int entity) const;
    bool    WasSentRecently(int slot, int entity, float ms) const;
    void    SendNetworkedEntities();
    void    SendEntitySnapshot(int slot);
    void    SendAddEntity(int entity, int type, float x, float y, float z, uint8_t team, int32_t groupValue, uint8_t owner);
    void    SendRemoveEntity(int entity);
    void    SendClientNames();
    void    SendGameState();
    void    SendVehicleSeats();
    void    SendKillNotice(int victim, int killer, int32_t d1, int32_t d2, int32_t d3, uint8_t d4, float d5, float d6, uint8_t d7);
    void    SendRespawn(int entity, const float* position);
    void    SendDamageNotice(int16_t entity, int16_t weaponModel, int slot);
    // A soldier's shot to every player (message 187): the shot's start and
    // direction, which each client fires again for that soldier, and the
    // soldier's clip and reserve after it (clamped to what the message holds).
    void    BroadcastShot(int entity, const D3DXVECTOR3& start, const D3DXVECTOR3& direction, int32_t clip,
                          int32_t reserve);
    // On a dedicated server: the victim's player gets a death, the killer's
    // a kill, points (5 from a vehicle, 15 with weapon model 67, else 10)
    // on its score and online experience, and its entity 1000 cash.
    void    CountKill(int victim, int killer);

    static bool IsPlayableCharacter(int type);   // a valid entity type of physics type 2

    // The server frame: receive and dispatch, distances, entity updates
    // every 100 ms, the game state, seats and scoreboard at lower rates.
    void Frame(double now);

    // Reads a server configuration file and runs each line on the given
    // server as a command from a configuration file; false when the file
    // cannot be read.
    static bool ExecuteConfigFile(CServer* server, const char* path);

    // Runs one server console line (typed, from a configuration file, or
    // sent by a remote administrator); its body lives with the console.
    void ExecuteConsoleCommand(const char* line, const char* firstWord, bool remote, bool noRestart);

    // The rotation file: one entry a line; false when it cannot be read
    // (the rotation is then empty, so advancing does nothing).
    bool LoadMapRotation(const char* path);

    void BroadcastNotification(const char* text, uint8_t kind, float red, float green, float blue, float alpha);
    void BroadcastTextBuffer();                  // g_szTextBuffer, kind 50, white
    void SendServerChat(const char* line);       // 134 to everyone as "<Server> line", sender 255
    void PrintPlayerList();
    // The first player in slot order whose name holds the fragment (letters
    // compared in lower case); false when nobody matched.
    bool KickPlayer(const char* nameFragment);
    bool KillPlayer(const char* nameFragment);
    bool WarnPlayer(const char* nameFragment);
    void SetNameDisplayMode(int mode);           // 0 everyone, 1 own team
    void EnforcePlayerLimit(int limit);          // players past the limit, in slot order, are kicked
    void AddPlayerStat(int slot, int kind, int16_t amount);   // 0 kills, 1 deaths, 2 score
    void ResetScores();
    void SpawnAllObjects();

    // The round cycle: EndGame announces the restart in 20 s (message 147),
    // UpdateRound starts the next game once they have passed, StartGame
    // clears the world, starts it again forced and tells every player.
    void EndGame(const char* text, int32_t winner, uint8_t advanceRotation);
    void NextMap();
    void UpdateRound(double now);
    void StartNextGame();
    void StartGame();
    void ClearWorld();

    // 172: a remote administrator's console line, run only when the server
    // has a password and the sender gave it.
    void ProcessClientRemoteConsolePacket(Packet* packet);

    // The master server (net/ServerMasterLink.cpp): the look-up of its
    // address, the rules posted there, and the link's step in the frame.
    void FetchMasterServerAddress();
    void UpdateServerRules();
    void UpdateMasterLink(double now);

    // Why a request was refused (one log line per player and reason a second).
    enum Refusal
    {
        kRefusedTooFast, kRefusedNoControlledEntity, kRefusedNotOwnEntity, kRefusedBadVector, kRefusedUnsent,
        kRefusedShort, kSpokenAsOwn, kRefusedNotAVehicle, kRefusedOutOfReach, kRefusedNotAnItem, kRefusalCount
    };
    static const int kRequestKinds = 8;   // reload, speak, use item, release, drop, vehicle, buy, pick-up

private:
    static const char* const kRefusalTexts[kRefusalCount];
    struct RequestRate
    {
        double last = -1.0e12;          // the last admitted request of a spaced kind
        double windowStart = -1.0e12;   // the second being counted, for speak and use item
        int    count = 0;
    };
    static int   RequestKind(uint8_t id);   // -1 for kinds without a rate
    void         RefuseRequest(int slot, uint8_t id, Refusal reason);
    bool         AdmitRequest(int slot, uint8_t id);
    class CBaseEntity* ControlledEntityFor(int slot, uint8_t id);
    void         ResetRequestChecks(int slot);
    void         BuyOtherItem(int slot, class CBaseEntity* e, int32_t item);   // an item of no weapon row

    void AdvanceRotation();
    void ResetSendTables();
    int  FindPlayerByFragment(const char* fragment) const;

    void TakeSlot(int slot, const JoinRequestMessage& join, const SystemAddress& address);
    void MakeUniqueName(int slot, const char* wanted);
    int  CountNameUses(int exceptSlot, const char* name) const;
    void AddPending(const SystemAddress& address, double now);
    void ForgetPending(const SystemAddress& address);
    void DropLateJoiners(double now);
    bool HasControlledEntity(int slot) const;
    bool MayControl(int slot, int entity) const;
    int  SeatedVehicleOf(int entity) const;
    void WriteEntityRecord(BitStream& out, int slot, int entity);
    void FillVehicleFields(class CBaseEntity& e, EntityUpdateRecord& r);
    void ApplyEntityReference(int slot, class CBaseEntity& entity, const EntityReferenceRecord& r, int physics);
    void FillPlayerRecords(int recipient, PlayerRecordsMessage& m);

public:
    // Steam game-server link and the players' online statistics
    // (net/ServerSteamStats.cpp). StartSteam logs the server on to the
    // platform; UpdateSteam, from the frame, runs its callbacks and writes
    // the statistics every 5 s of a match; ShutdownSteam logs off.
    void     StartSteam();
    void     ShutdownSteam();
    void     UpdateSteam(double now);
    void     OnSteamLoggedOn(struct SteamServersConnected_t* result);
    void     OnSteamLogonFailure(struct SteamServerConnectFailure_t* result);
    void     OnSteamLoggedOff(struct SteamServersDisconnected_t* result);
    void     OnGameServerStatsReceived(struct GSStatsReceived_t* result);
    void     OnGameServerStatsStored(struct GSStatsStored_t* result);
    void     OnGameServerStatsUnloaded(struct GSStatsUnloaded_t* result);
    void     RequestPlayerOnlineStats(int slot);
    void     ReadPlayerOnlineStats(int slot);
    void     WritePlayerOnlineStats(int slot);
    void     StorePlayerOnlineStats(int slot);
    void     UpdateSteamStats(double now);
    uint64_t GetGameServerSteamID();
    bool     KickPlayerBySteamID(uint64_t steamID);   // false when no player has it
    // The SteamID the statistics use: the claimed one when the platform's
    // store vouches for it, else 0.
    uint64_t VouchedSteamID(uint64_t claimed);

    uint8_t          m_SteamConnected;
    uint64_t         m_GameServerSteamID;
    struct ServerSteamCallbacks* m_pSteamCallbacks = nullptr;   // while logged on to the platform
    double           m_LastSteamStatsWrite = 0.0;               // engine milliseconds

    CMasterClient    m_MasterClient;    // publishes the server's rules

    // Player slots.
    uint8_t          m_PlayerInUse[kMaxPlayerSlots];
    char             m_PlayerNames[kMaxPlayerSlots][kPlayerNameLength];
    uint16_t         m_PlayerPing[kMaxPlayerSlots];              // ms, 9999 = unknown
    int32_t          m_PlayerReportedFPS[kMaxPlayerSlots];
    uint8_t          m_PlayerFPS[kMaxPlayerSlots];               // clamped to 0..255
    int16_t          m_PlayerKills[kMaxPlayerSlots];
    int16_t          m_PlayerDeaths[kMaxPlayerSlots];
    int32_t          m_PlayerScore[kMaxPlayerSlots];
    uint8_t          m_PlayerSpectating[kMaxPlayerSlots];
    uint8_t          m_PlayerTeam[kMaxPlayerSlots];              // 255 = none
    uint8_t          m_PlayerSpare[kMaxPlayerSlots];             // always 0
    uint64_t         m_PlayerSteamID[kMaxPlayerSlots];           // for the scoreboard
    uint64_t         m_PlayerStatsSteamID[kMaxPlayerSlots];      // for the Steam statistics
    D3DXVECTOR3      m_PlayerViewpoint[kMaxPlayerSlots];         // as reported, negated
    SystemAddress    m_PlayerAddresses[kMaxPlayerSlots];         // unassigned: the slot is free
    PlayerSteamStats m_PlayerSteamStats[kMaxPlayerSlots];
    int16_t          m_PlayerControlledEntity[kMaxPlayerSlots];  // -1 = none
    int16_t          m_PlayerSoldierEntity[kMaxPlayerSlots];     // -1 = none
    int16_t          m_PlayerThirdEntity[kMaxPlayerSlots];       // -1, only reset
    int16_t          m_PlayerCharacterModel[kMaxPlayerSlots];

    int32_t          m_VictoryScore = 100;
    int32_t          m_VictoryScoreResetSource = 100;
    int32_t          m_TeamScores[2];

    char             m_RemoteAdminPassword[kRemotePasswordLength];   // from the configuration; "" refuses the remote console
    char             m_WelcomeText[kWelcomeTextLength];
    char             m_ExpectedDigests[kDescriptionDigests][kDigestTextLength];

    RakPeerInterface* m_pPeer = nullptr;
    char             m_ServerName[kHostedServerNameLength];

    uint8_t          m_MasterAddressKnown;
    char             m_MasterAddress[kMasterAddressLength];

    int32_t          m_Port;
    int32_t          m_RandomPortOffset;
    uint8_t          m_StartFlag;
    int32_t          m_MaxPlayers;
    int32_t          m_PlayerCount;
    int32_t          m_WorldSeed;

    int32_t          m_ServerNumber;               // map index 0..3
    uint8_t          m_GameplayMode = 3;           // 0 Vigilante .. 3 Open City
    uint8_t          m_UnitLimit;
    int32_t          m_NameDisplayMode;            // 0 everyone, 1 own team
    uint8_t          m_ArtificialIntelligence = 1; // computer players on (1) or off (0)

    uint8_t          m_ServerState;
    int32_t          m_ServerStateValue;
    uint8_t          m_WeatherType;

    // Entity tables.
    NetEntityState   m_CurrentStates[kNetEntityRows];
    double           m_CurrentStateTimes[kNetEntityRows];

    // Request checks per player: the rates, the requests dropped for their
    // rate, and when each refusal was last logged.
    RequestRate      m_RequestRates[kMaxPlayerSlots][kRequestKinds];
    uint32_t         m_DroppedRequests[kMaxPlayerSlots];
    double           m_LastRefusalLog[kMaxPlayerSlots][kRefusalCount];
    NetEntityState   m_SentStates[kMaxPlayerSlots][kNetEntityRows];
    double           m_SentTimes[kMaxPlayerSlots][kNetEntityRows];
    float            m_EntityDistances[kMaxPlayerSlots][kNetEntityRows];  // 99999 = none

    int32_t          m_ConfigNestingDepth = 0;
    int32_t          m_RemoteConsoleFailures[kMaxPlayerSlots] = {};

    PendingConnection m_Pending[kMaxPendingConnections];
    double           m_LastChatTime[kMaxPlayerSlots];
    double           m_LastEntityPass = -1.0e12;
    double           m_LastSlowPass = -1.0e12;
    double           m_LastStatisticsPass = -1.0e12;
    uint8_t          m_LastDeadState[kNetEntityRows];      // for kills counted on the transition     // configuration files running through exec_cfg

    std::vector<MapRotationEntry> m_MapRotation;
    int32_t          m_MapRotationIndex;

    // Traffic over the last second, summed over all players.
    double           m_LastStatisticsTime;
    uint32_t         m_BytesReceivedLastSecond;
    uint32_t         m_BytesSentLastSecond;
};

extern CServer* g_pServer;                // null while the program is not a server
extern uint8_t  g_bDedicatedServer;       // set by the dedicated-server start
extern double   g_ServerRoundStartTime;   // engine milliseconds
extern double   g_ServerRoundEndTime;
extern uint8_t  g_ServerRoundOver;        // set by EndGame, cleared at the next start
