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

#include "net/MasterClient.h"
#include "net/NetEntityState.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class RakPeerInterface;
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

// Client states.
const uint8_t kClientStateIdle    = 0;   // not in a match
const uint8_t kClientStateInMatch = 3;   // set by the start-game message

class CClient
{
public:
    CClient();
    ~CClient();

    void Initialize();        // creates the peer; once, from engine start-up
    void Update();            // once per frame unless the game is paused
    bool IsConnected() const; // peer exists, is active, has a connection
    void Disconnect();        // closes the server connection, clears the match
    void Destroy();           // shuts the peer down and deletes it

    // Requests to the server; each does nothing unless connected.
    void SendChat(const char* text);
    void SendRemoteConsoleCommand(const char* command);  // cut to 127 characters
    void SendUnControlEntity();                          // at most one per 1000 ms
    void SendChangeVehicleRequest(int vehicle);          // -1 leaves the vehicle

    // Handler of the game-state message; reads the packet being processed.
    void HandleGameStatePacket();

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
};

extern CClient g_Client;

// The chat colour table: the chat code picks an entry by the signed byte the
// server sends for each player slot. The engine's constructor fills it.
const int kChatColourCount = 7;
extern D3DXCOLOR g_ChatColours[kChatColourCount];
