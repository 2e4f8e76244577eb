// tools/master/MasterServer.h
//
// The master server: the far end of the game's master link
// (net/MasterClient.h). Game servers connect and post their own entry (213);
// game clients connect and ask for the list (216). It keeps one entry per
// connection, listed under the address it sees the connection come from
// (never the one the entry claims) with the port of the entry's "GamePort"
// rule, and withdraws it on 215 or when the connection ends. On connecting
// every peer receives the message of the day (208). A log-in (176) runs the
// challenge-response of net/MasterLogin.h against the accounts given by
// SetAccounts (none: every log-in is refused); an unknown name gets a
// challenge like a known one (its salt derived from a secret of this run),
// so that the answers do not tell which names exist, and is refused at the
// proof. A failed proof counts against its connection. Logged-in
// connections may ask who is online (178, answered by 179 with every
// logged-in name) and chat (180, sent on as 181 to every logged-in
// connection as "<name> text", so that no one speaks under another's
// name); other connections are refused with a log line. Any other message
// is logged and dropped.
//
// Limits, so that no peer can take the master down: kMaxListedServers
// entries, kMaxServerRules rules an entry (an entry over it is refused
// whole), kMaxMessageBytes a message and kMaxMessagesPerSecond messages a
// second per connection. Each message that breaks a limit or cannot be read
// is refused with a log line and counts against its connection; after
// kMaxStrikes refusals the connection is closed.
//
// It logs one line per event to the log function (standard output in the
// program). Main thread only.
#pragma once

#include "net/MasterCommon.h"
#include "net/MasterLogin.h"
#include "tools/master/MasterAccounts.h"
#include "platform/net/SystemAddress.h"

#include <cstdint>
#include <string>
#include <vector>

class BitStream;
class RakPeerInterface;
struct Packet;

class CMasterServer
{
public:
    static const int      kMaxConnections       = 1024;
    static const int      kMaxListedServers     = kMaxServerListEntries;
    static const uint32_t kMaxMessageBytes      = 32 * 1024;
    static const int      kMaxMessagesPerSecond = 20;
    static const int      kMaxStrikes           = 16;
    static const int      kMaxQueryRules        = 64;

    typedef void (*LogFunction)(const char* line);

    explicit CMasterServer(LogFunction log);
    ~CMasterServer();
    CMasterServer(const CMasterServer&) = delete;
    CMasterServer& operator=(const CMasterServer&) = delete;

    bool Start(const char* address, uint16_t port);
    void SetAccounts(const CMasterAccounts& accounts) { m_Accounts = accounts; }
    void SetMessageOfTheDay(const std::string& text);   // cut to 2047 bytes
    void Step();                                        // takes every waiting packet
    void Stop();
    uint16_t GetPort() const;

    // The list, also for tests and benchmarks without a network.
    // Posts (or replaces) the entry of the connection seen at 'seen'; false,
    // with a log line, when it is refused.
    bool PostEntry(const SystemAddress& seen, BitStream& in);
    bool WithdrawEntry(const SystemAddress& seen);
    // 213 with every listed entry, each with the query's rules (or all).
    void WriteServerList(BitStream& query, BitStream* out) const;
    int  CountListed() const { return static_cast<int>(m_Listed.size()); }

    void HandlePacket(const Packet* packet);

private:
    struct Listed
    {
        SystemAddress    owner;   // the connection that posted it
        GameServerEntry* entry;   // address: as seen, port from "GamePort"
    };
    struct Connection
    {
        SystemAddress address;
        bool          used = false;
        uint64_t      windowStart = 0;
        int           messagesInWindow = 0;
        int           strikes = 0;
        bool          challenged = false;                 // a nonce waits for its proof
        uint8_t       nonce[kLoginNonceBytes] = {};
        char          loginName[kLoginNameBytes] = {};    // the name the nonce was given for
        bool          loggedIn = false;
        char          accountName[kLoginNameBytes] = {};  // terminated, once logged in
    };

    void        Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    Connection* FindConnection(const SystemAddress& address);
    void        OpenConnection(const SystemAddress& address);
    void        CloseConnection(const SystemAddress& address);
    bool        Admit(Connection& connection, const Packet* packet);
    void        Refuse(Connection& connection, const char* what);
    void        HandleMessage(Connection& connection, const Packet* packet);
    void        SendMessageOfTheDay(const SystemAddress& to);
    void        HandleLogin(Connection& connection, BitStream& in);
    void        SendChallenge(Connection& connection, const char* nameField);
    void        AnswerProof(Connection& connection, const char* nameField, const uint8_t* proof);
    void        SendWhoIsOnline(const Connection& connection);
    void        RelayChat(const Connection& connection, BitStream& in);
    bool        RequireLogin(Connection& connection, const char* what);
    void        SendToOne(const BitStream& message, const SystemAddress& to);
    int         FindListed(const SystemAddress& owner) const;
    static void ReadQuery(BitStream& query, std::vector<std::string>* names);

    LogFunction              m_Log;
    RakPeerInterface*        m_pPeer;
    std::string              m_MessageOfTheDay;
    CMasterAccounts          m_Accounts;
    uint8_t                  m_DecoySecret[kLoginKeyBytes];   // the unknown names' salts
    std::vector<Listed>      m_Listed;
    std::vector<Connection>  m_Connections;
    mutable std::string      m_RefusalReason;
};
