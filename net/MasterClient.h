// net/MasterClient.h
//
// The game's link to the master server. It finds the master server's address
// on a web page, connects to it, asks for the list of game servers (kept in
// its base, CMasterCommon), pings every listed server, and keeps what the
// master server tells the player: the login result, the message of the day,
// who is online and the statistics rows. A game server uses the same class to
// publish its own entry with its rules.
//
// The game client and the game server each own one link as a member; only
// the client's link is driven, once per frame by Update while the engine is in
// the game state, and it does nothing until the online menus are opened.
// Main thread only; the peer's own threads only fill its receive queue.
#pragma once

#include "net/MasterCommon.h"

#include <cstdint>

const int kMasterAccountNameLength = 32;
const int kMaxOnlinePlayers        = 512;
const int kMasterStatisticsRows    = 20;
const int kMessageOfTheDayLength   = 2048;

struct OnlinePlayerRow
{
    char   name[kMasterAccountNameLength];
    int8_t status;
};

struct MasterStatisticsRow
{
    uint8_t valid;
    char    name[kMasterAccountNameLength];   // the last byte always 0
    uint8_t value;
    int32_t values[4];
};

class CMasterClient : public CMasterCommon
{
public:
    void Update();              // once per frame in the game state
    void RequestServerList();   // asks the master server for the list

    bool                m_Posted;             // own entry sent to the master server
    bool                m_PostPending;        // own entry's rules changed since
    GameServerEntry*    m_pOwnEntry;          // this game server's entry (owned)
    int32_t             m_SecondLoginValue;
    int32_t             m_AccountID;          // -1 when not logged in
    uint8_t             m_AccountStatus;
    char                m_AccountName[kMasterAccountNameLength];
    double              m_LoginTime;          // engine milliseconds
    int32_t             m_Clan;
    int32_t             m_TotalXPPoints;
    int32_t             m_Kills;
    int32_t             m_Deaths;
    int32_t             m_OnlineCount;
    OnlinePlayerRow     m_OnlinePlayers[kMaxOnlinePlayers];
    MasterStatisticsRow m_StatisticsRows[kMasterStatisticsRows];
    char                m_MessageOfTheDay[kMessageOfTheDayLength];
};

// The master login state shared with the user interface:
// 0 not logged in, 1 logged in, 255 refused.
extern uint8_t MasterLoginState;
