// net/MasterClient.h
//
// The game's link to the master server. It finds the master server's address
// on a web page (net/MasterAddressPage.h), connects to it, asks for the list
// of game servers (kept in its base, CMasterCommon), pings every listed
// server, and keeps what the master server tells the player: the login
// result, the message of the day, who is online and the statistics rows. A
// game server uses the same class to publish its own entry with its rules.
//
// The game client and the game server each own one link as a member. The
// client's link is driven once per frame by Update while the engine is in
// the game state, and only while the online menus are open and local-network
// play is not chosen (g_OnlineMenusOpen, g_LocalNetworkPlay); the server's
// link is driven by the server frame (net/ServerMasterLink.cpp).
//
// Messages (one identifier byte, then big-endian fields; text[32] is 32 raw
// bytes, zero-padded):
//   to the master    175 information, 176 log-in (text[32] name, then 32
//                    bytes: zeros to ask for a challenge, else the proof
//                    of net/MasterLogin.h; no password travels on this
//                    unencrypted link), 178 who is online,
//                    180 chat line, 183 statistics request, 189 report,
//                    213 own entry, 215 withdraw (uint16 6402), 216 list
//                    request (with the query's rule names)
//   from the master  177 log-in answer (byte result: 0 refused; 1
//                    accepted, then int32 id, int32 second value, text[32]
//                    name, 32 bytes server proof, taken only as the answer
//                    to this link's proof; 2 a challenge, then 16 bytes salt, uint32
//                    iterations, 32 bytes nonce), 179 online players (at most 512
//                    rows), 181 chat line, 182 user statistics, 184
//                    statistics (at most 20 rows), 208 message of the day
//                    (at most 2047 bytes), 213 server list, 214 (unhandled)
// Counts beyond the tables are cut with a log line, and every name read is
// terminated. A list message names the servers that stay: the others leave
// the list. A pong counts only from an address that this link pinged; the
// ping is held to 0..9999.
//
// Main thread only; the peer is serviced only from this link's calls.
#pragma once

#include "net/MasterAddressPage.h"
#include "net/MasterCommon.h"
#include "net/MasterLogin.h"
#include "platform/net/BitStream.h"

#include <cstdint>
#include <string>
#include <vector>

struct Packet;
struct D3DXCOLOR;

const int      kMasterAccountNameLength = 32;
const int      kMaxOnlinePlayers        = 512;
const int      kMasterStatisticsRows    = 20;
const int      kMessageOfTheDayLength   = 2048;
const uint16_t kMasterOwnEntryPort      = 6402;
const int      kMaxLoginPasswordBytes   = 128;   // with the terminator

// The master messages' identifiers.
enum MasterMessageId : uint8_t
{
    ID_MASTER_INFORMATION       = 175,
    ID_MASTER_LOGIN             = 176,
    ID_MASTER_LOGIN_ANSWER      = 177,
    ID_MASTER_WHO_IS_ONLINE     = 178,
    ID_MASTER_ONLINE_PLAYERS    = 179,
    ID_MASTER_CHAT_TO_MASTER    = 180,
    ID_MASTER_CHAT_FROM_MASTER  = 181,
    ID_MASTER_USER_STATISTICS   = 182,
    ID_MASTER_STATISTICS_QUERY  = 183,
    ID_MASTER_STATISTICS        = 184,
    ID_MASTER_REPORT            = 189,
    ID_MASTER_MESSAGE_OF_DAY    = 208,
    ID_MASTER_SERVER_LIST       = 213,   // to the master: one own entry
    ID_MASTER_SERVER_UPDATE     = 214,
    ID_MASTER_WITHDRAW          = 215,
    ID_MASTER_LIST_REQUEST      = 216,
};

const int32_t kMasterReportMagic = 20687;

struct OnlinePlayerRow
{
    char   name[kMasterAccountNameLength];   // terminated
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
    CMasterClient();
    ~CMasterClient() override;

    // The client's per-frame step (see the header's first paragraph).
    void Update();
    // The client's look-up: the page on the first call, the fallback from
    // "Online.xml" from the second call on.
    void FetchMasterServerAddress();

    bool Connect(const char* host);      // true when the attempt started
    bool IsConnected() const;
    bool IsConnecting() const { return m_Connecting; }
    void ProcessPackets();               // posts a pending own entry, then takes every packet
    void HandlePacket(Packet* packet);   // one received packet (not released)
    // Withdraws the own entry and closes the link, waiting up to blockMs
    // for the master to confirm.
    void Disconnect(unsigned blockMs = 0);

    // Requests, sent to the master when connected.
    void RequestServerList();
    void SetServerRule(const char* name, const char* text, int32_t value);
    void RemoveServerRule(const char* name);
    void SendServerRemoval();
    void AddQueryRule(const char* name);
    void ResetQuery();
    void SortServerList(const char* ruleName, bool ascending) { SortServerListByRule(ruleName, ascending); }
    // Starts the challenge-response log-in (at once, or when the link
    // connects). The password is kept only until the challenge is answered
    // or the link closes, and is never logged or sent.
    void SendLogin(const char* accountName, const char* password);
    void SendInformation();
    void RequestOnlinePlayers();
    void RequestStatistics(int32_t first, int32_t second);
    void SendChatLine(const char* text, const D3DXCOLOR& colour, int32_t value);
    void SendReport(const char* text1, int32_t value1, const char* text2, int32_t value2);

    bool                m_Posted;             // own entry sent to the master server
    bool                m_PostPending;        // own entry's rules changed since
    GameServerEntry*    m_pOwnEntry;          // this game server's entry (owned)
    BitStream           m_Query;              // compressed rule names for 216
    int32_t             m_SecondLoginValue;
    int32_t             m_AccountID;          // -1 when not logged in
    uint8_t             m_AccountStatus;
    char                m_AccountName[kMasterAccountNameLength];
    double              m_LoginTime;          // engine milliseconds
    double              m_LoginAskedTime;     // engine milliseconds of the running log-in's start
    int32_t             m_Clan;
    int32_t             m_TotalXPPoints;
    int32_t             m_Kills;
    int32_t             m_Deaths;
    int32_t             m_OnlineCount;
    OnlinePlayerRow     m_OnlinePlayers[kMaxOnlinePlayers];
    MasterStatisticsRow m_StatisticsRows[kMasterStatisticsRows];
    char                m_MessageOfTheDay[kMessageOfTheDayLength];

    // Where the master server is (the client's look-up; the game server
    // keeps its own in CServer).
    char                m_MasterAddress[kMasterAddressTextLength];
    bool                m_MasterAddressResolved;
    int32_t             m_AddressLookups;     // never reset
    uint16_t            m_MasterPort;         // from "Online.xml" or the page

    // The game server's link logs to the server's log as well.
    bool                m_LogToServerLog;

    // Engine milliseconds of the last attempts and sends.
    double              m_LastConnectAttempt;
    double              m_LastLookupAttempt;  // the game server's look-ups
    double              m_LastRulesUpdate;    // the game server's rules
    double              m_LastInformationSend;
    double              m_LastWhoIsOnlineSend;

private:
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void Send(const BitStream& message);
    void HandleLoginAnswer(BitStream& in);
    void HandleLoginChallenge(BitStream& in);
    void HandleLoginAcceptance(BitStream& in);
    void SendLoginField(const uint8_t* field);   // 176 with the pending name
    void EndLogin();                              // forgets the pending password
    void RefuseLogin(const char* why);            // the master said no: state 255
    void AbandonLogin(const char* why);           // the master was not reached: kMasterLoginUnreachable
    void HandleOnlinePlayers(BitStream& in);
    void HandleChatLine(BitStream& in);
    void HandleUserStatistics(BitStream& in);
    void HandleStatistics(BitStream& in);
    void HandleMessageOfTheDay(BitStream& in);
    void HandleServerList(BitStream& in);
    void RemoveUnlistedServers(uint32_t mark);
    void LogServerList(int count);
    void PingServers();
    void HandlePong(const Packet* packet, BitStream& in);
    void ResetStatisticsRows();
    bool IsGameClientsLink() const;

    enum LoginStep { kNoLogin, kLoginWaitsForLink, kLoginAskedChallenge, kLoginProofSent };
    LoginStep                m_LoginStep;
    char                     m_LoginName[kMasterAccountNameLength];       // zero-padded wire field
    char                     m_LoginPassword[kMaxLoginPasswordBytes];     // wiped by EndLogin
    uint8_t                  m_ExpectedServerProof[kLoginKeyBytes];      // the master's, once the proof is sent
    bool                     m_Connecting;      // an attempt runs
    uint32_t                 m_ListMark;        // numbers the list messages
    std::vector<std::string> m_PingedServers;   // "ip:port" of the last pings
};

// The master login state shared with the user interface:
// 0 not logged in, 1 logged in, 255 refused, kMasterLoginUnreachable when
// the master could not be reached or did not answer within the link's
// time-out (20 s from the log-in's start).
const uint8_t kMasterLoginUnreachable = 254;
extern uint8_t MasterLoginState;

// The engine's online-menu and local-network flags: set by the menu actions
// that open the server finder or the lobby and that choose local-network
// play. The client's link runs only while the first is set and the second
// is not.
extern uint8_t g_OnlineMenusOpen;
extern uint8_t g_LocalNetworkPlay;
