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
#include "net/MasterClient.h"
#include "net/NetEntityState.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class RakPeerInterface;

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

// One entry of the map rotation.
struct MapRotationEntry
{
    int32_t serverNumber;
    int32_t value;        // read, not used
    int32_t unitLimit;
};

class CServer
{
public:
    // Reads a server configuration file and runs each line on the given
    // server as a command from a configuration file; false when the file
    // cannot be read.
    static bool ExecuteConfigFile(CServer* server, const char* path);

    // Runs one server console line (typed, from a configuration file, or
    // sent by a remote administrator); its body lives with the console.
    void ExecuteConsoleCommand(const char* line, const char* firstWord, bool remote, bool noRestart);

    void BroadcastNotification(const char* text, uint8_t kind, float red, float green, float blue, float alpha);
    void PrintPlayerList();
    bool KickPlayer(const char* nameFragment);   // false when nobody matched
    bool KillPlayer(const char* nameFragment);
    bool WarnPlayer(const char* nameFragment);
    void SetNameDisplayMode(int mode);           // 0 everyone, 1 own team
    void EndGame(const char* text, int32_t winner, uint8_t advanceRotation);

    // Steam game-server link.
    uint8_t          m_SteamConnected;
    uint64_t         m_GameServerSteamID;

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
    NetEntityState   m_SentStates[kMaxPlayerSlots][kNetEntityRows];
    double           m_SentTimes[kMaxPlayerSlots][kNetEntityRows];
    float            m_EntityDistances[kMaxPlayerSlots][kNetEntityRows];  // 99999 = none

    int32_t          m_ConfigNestingDepth = 0;     // configuration files running through exec_cfg

    std::vector<MapRotationEntry> m_MapRotation;
    int32_t          m_MapRotationIndex;

    // Traffic over the last second, summed over all players.
    double           m_LastStatisticsTime;
    uint32_t         m_BytesReceivedLastSecond;
    uint32_t         m_BytesSentLastSecond;
};

extern CServer* g_pServer;                // null while the program is not a server
extern double   g_ServerRoundStartTime;   // engine milliseconds
extern double   g_ServerRoundEndTime;
extern uint8_t  g_ServerRoundOver;        // set by EndGame, cleared at the next start
