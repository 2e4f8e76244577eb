/*
 * Keeps one link to the master server through a RakNet peer, for the game client
 * (g_Client.m_MasterClient) or for a game server. Update is called repeatedly. It resolves the
 * master's address (the web page first, the configured fallback after that), reconnects at most
 * every 2.5 s, and pumps packets into HandlePacket. HandlePacket dispatches on the first byte to
 * handlers that fill the account, the online players, the statistics, the message of the day and
 * the server list. The server's own entry is posted once a rule changes and withdrawn on
 * Disconnect. Log-in moves through m_LoginStep, from waiting for the link to asking for a
 * challenge to sending the proof, and EndLogin wipes the secrets. The outcome is published in
 * MasterLoginState.
 */
#include "net/MasterClient.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/ServerLog.h"
#include "net/Client.h"
#include "net/MasterLogin.h"
#include "net/OnlineSettings.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/net/RakPeer.h"
#include "platform/net/StringCompressor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Set only by this code: 0 while there is no log-in result, 1 when accepted, 255 when refused,
// kMasterLoginUnreachable when the master was not reached.
uint8_t MasterLoginState   = 0;
// Update drops the link unless the online menus are open and local network play is off.
uint8_t g_OnlineMenusOpen  = 0;
uint8_t g_LocalNetworkPlay = 0;

namespace
{
    // All of these intervals are compared against differences of GetTimerTime.
    const double   kConnectIntervalMs      = 2500.0;
    const double   kInformationIntervalMs  = 10000.0;
    const double   kWhoIsOnlineIntervalMs  = 333.0;
    const unsigned kLeaveWaitMs            = 100;
    const double   kLoginTimeoutMs         = 20000.0;   // a log-in unanswered this long has failed
    // Upper bound of a measured ping in the HandlePong clamp.
    const int      kMaxPing                = 9999;

    // Writes a fixed kMasterAccountNameLength-byte field, zero-padded and cut to one byte less so
    // it stays terminated; null text writes all zeros.
    void WriteText32(BitStream& out, const char* text)
    {
        char field[kMasterAccountNameLength] = {};
        if (text != nullptr)
            strncpy(field, text, sizeof(field) - 1);
        out.Write(field, sizeof(field));
    }

    // Forces a terminator, since the peer may fill all the bytes.
    bool ReadText32(BitStream& in, char* field)
    {
        if (!in.Read(field, kMasterAccountNameLength))
            return false;
        field[kMasterAccountNameLength - 1] = '\0';
        return true;
    }

    // Clamps, then scales and truncates: 1.0 gives 255 and 0.5 gives 127.
    uint8_t ColourByte(float component)
    {
        float clamped = std::clamp(component, 0.0f, 1.0f);
        return static_cast<uint8_t>(clamped * 255.0f);
    }
}

// The timestamps start far in the past so the first interval check in each throttle passes at
// once; m_AccountID of -1 means no account.
CMasterClient::CMasterClient()
    : m_Posted(false), m_PostPending(false), m_pOwnEntry(new GameServerEntry()), m_SecondLoginValue(0), m_AccountID(-1),
      m_AccountStatus(0), m_LoginTime(0.0), m_LoginAskedTime(0.0), m_Clan(-1), m_TotalXPPoints(0), m_Kills(0),
      m_Deaths(0), m_OnlineCount(0),
      m_MasterAddressResolved(false), m_AddressLookups(0), m_MasterPort(kDefaultMasterPort), m_LogToServerLog(false),
      m_LastConnectAttempt(-1.0e12), m_LastLookupAttempt(-1.0e12), m_LastRulesUpdate(-1.0e12),
      m_LastInformationSend(-1.0e12), m_LastWhoIsOnlineSend(-1.0e12), m_LoginStep(kNoLogin), m_Connecting(false),
      m_ListMark(0)
{
    memset(m_AccountName, 0, sizeof(m_AccountName));
    memset(m_LoginName, 0, sizeof(m_LoginName));
    memset(m_LoginPassword, 0, sizeof(m_LoginPassword));
    memset(m_ExpectedServerProof, 0, sizeof(m_ExpectedServerProof));
    memset(m_OnlinePlayers, 0, sizeof(m_OnlinePlayers));
    ResetStatisticsRows();
    memset(m_MessageOfTheDay, 0, sizeof(m_MessageOfTheDay));
    // Shown until the master sends a message of the day.
    strcpy(m_MessageOfTheDay, "Downloading from master server ....");
    memset(m_MasterAddress, 0, sizeof(m_MasterAddress));
}

CMasterClient::~CMasterClient()
{
    Disconnect();
    ClearServerList();
    // Disconnect runs first, so a posted entry is withdrawn while the link is still up.
    delete m_pOwnEntry;
}

// ---------------------------------------------------------------------------
// Driving the link

void CMasterClient::Update()
{
    if (!g_OnlineMenusOpen || g_LocalNetworkPlay)
    {
        if (IsConnected())
        {
            Log("Sending disconnection notice to master server....");
            // Waits kLeaveWaitMs for the notice to go out. The pending log-in is ended so no
            // password stays in memory.
            m_pPeer->Shutdown(kLeaveWaitMs, 0, LOW_PRIORITY);
        }
        m_Connecting = false;
        EndLogin();   // a log-in left waiting keeps no password
        return;
    }
    // Measured from SendLogin, so the time spent waiting for the connection counts towards the 20
    // s.
    if (m_LoginStep != kNoLogin && GetTimerTime() - m_LoginAskedTime > kLoginTimeoutMs)
        AbandonLogin("the master server did not answer in time");
    if (!m_MasterAddressResolved)
    {
        // A failed page lookup returns here. The next Update takes the fallback, so the address is
        // settled by the second call at the latest.
        FetchMasterServerAddress();
        Log("*Resolving Master IP - '%s'", m_MasterAddress);
        if (!m_MasterAddressResolved)
            return;
    }
    // Packets are handled before the connect check, so accept and failure notices have already
    // cleared m_Connecting.
    ProcessPackets();
    if (IsConnected() || m_Connecting)
        return;
    double now = GetTimerTime();
    if (now - m_LastConnectAttempt < kConnectIntervalMs)
        return;
    m_LastConnectAttempt = now;
    if (Connect(m_MasterAddress))
        Log("Connecting to Master Server...");
    else
        Log("Unable to connect to Master Server...");
}

void CMasterClient::FetchMasterServerAddress()
{
    // Only the first call tries the page, so a failing page costs at most one blocking time-out;
    // later calls force the configured fallback host and port.
    ++m_AddressLookups;
    if (m_AddressLookups > 1)
    {
        snprintf(m_MasterAddress, sizeof(m_MasterAddress), "%s", g_OnlineSettings.m_MasterFallback);
        m_MasterPort = static_cast<uint16_t>(g_OnlineSettings.m_MasterPort);
        m_MasterAddressResolved = true;
        Log("FORCING Master Server IP: '%s' after %d tries!", m_MasterAddress, m_AddressLookups);
        return;
    }
    Log("Attempting to resolve IP address of Master Server...");
    // The configured port is the default; a ":port" on the page replaces it.
    uint16_t port = static_cast<uint16_t>(g_OnlineSettings.m_MasterPort);
    char     host[kMasterAddressTextLength] = {};
    if (LookUpMasterAddressPage(g_OnlineSettings.m_MasterPage, host, sizeof(host), &port) != MasterPageResult::kResolved)
    {
        // m_MasterAddress keeps its old text, which Update then logs.
        Log("WARNING: Failed to reach Master Server!");
        return;
    }
    strcpy(m_MasterAddress, host);
    m_MasterPort = port;
    m_MasterAddressResolved = true;
    Log("Master Server IP: '%s'", m_MasterAddress);
}

bool CMasterClient::Connect(const char* host)
{
    RakPeerInterface* peer = Peer();
    // Starts the peer on the first connect only, on any local port with room for four connections;
    // an already started peer is fine.
    if (!peer->IsActive())
    {
        SocketDescriptor any(0, "");
        StartupResult    started = peer->Startup(4, &any, 1);
        if (started != RAKNET_STARTED && started != RAKNET_ALREADY_STARTED)
            return false;
    }
    // Each new connection resets the entry's rules and posting flags, so nothing is posted until
    // SetServerRule or RemoveServerRule changes a rule again.
    m_pOwnEntry->ClearRules();
    m_Posted = false;
    m_PostPending = false;
    m_pOwnEntry->address.SetPortHostOrder(kMasterOwnEntryPort);
    m_pOwnEntry->address.debugPort = kMasterOwnEntryPort;
    // m_Connecting stays true until an accept, failure or loss packet clears it, and it keeps
    // Update from starting a second attempt.
    m_Connecting = peer->Connect(host, m_MasterPort, nullptr, 0, nullptr, 0, 12, 500, 0) == CONNECTION_ATTEMPT_STARTED;
    return m_Connecting;
}

bool CMasterClient::IsConnected() const
{
    return m_pPeer != nullptr && m_pPeer->IsActive() && m_pPeer->NumberOfConnections() > 0;
}

void CMasterClient::ProcessPackets()
{
    // The post goes out before incoming packets are read, and only on a live link. It is the list
    // id followed by the serialized own entry, and it marks the entry as posted so that it is
    // withdrawn later.
    if (m_PostPending && IsConnected())
    {
        BitStream message;
        message.Write(static_cast<uint8_t>(ID_MASTER_SERVER_LIST));
        SerializeServer(*m_pOwnEntry, &message);
        Send(message);
        m_PostPending = false;
        m_Posted = true;
    }
    if (m_pPeer == nullptr || !m_pPeer->IsActive())
        return;
    while (Packet* packet = m_pPeer->Receive())
    {
        HandlePacket(packet);
        // Each packet is released right after its handler, so handlers must not keep the pointer.
        m_pPeer->DeallocatePacket(packet);
    }
}

void CMasterClient::Disconnect(unsigned blockMs)
{
    // The withdrawal is sent before shutdown, since it needs the live link.
    if (IsConnected())
        SendServerRemoval();
    if (m_pPeer != nullptr && m_pPeer->IsActive())
        m_pPeer->Shutdown(blockMs, 0, LOW_PRIORITY);
    m_Connecting = false;
    // Clears the account and the log-in result along with the link.
    m_AccountID = -1;
    m_AccountStatus = 0;
    m_OnlineCount = 0;
    MasterLoginState = 0;
    EndLogin();
}

void CMasterClient::Log(const char* format, ...) const
{
    char    line[kServerLogMessageSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // The text goes through "%s", so any '%' in a formatted line is not read again as a format.
    if (m_LogToServerLog)
        WriteGameServerLog("%s", line);
    else
        g_Console.Printf("%s", line);
}

void CMasterClient::Send(const BitStream& message)
{
    if (m_pPeer != nullptr)
        m_pPeer->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true);
}

bool CMasterClient::IsGameClientsLink() const
{
    // Identity with the game client's own instance tells the client's link from a game server's.
    return this == &g_Client.m_MasterClient;
}

// ---------------------------------------------------------------------------
// Receiving

void CMasterClient::HandlePacket(Packet* packet)
{
    if (packet == nullptr || packet->length == 0)
        return;
    BitStream in(packet->data, packet->length, false);
    // Skips the message id byte that the switch reads from packet->data.
    in.IgnoreBits(8);
    switch (packet->data[0])
    {
    case ID_CONNECTION_REQUEST_ACCEPTED:
        m_Connecting = false;
        Log("Master Server connection accepted...");
        // A log-in asked for before the link existed is started now with an all-zero field, which
        // asks for a challenge.
        if (m_LoginStep == kLoginWaitsForLink)
        {
            const uint8_t ask[kLoginKeyBytes] = {};
            SendLoginField(ask);
            m_LoginStep = kLoginAskedChallenge;
        }
        break;
    case ID_CONNECTION_ATTEMPT_FAILED:
        m_Connecting = false;
        Log("Master Server connection FAILED!");
        // A link that fails during a log-in counts as unreachable, not as a refused password.
        if (m_LoginStep != kNoLogin)
            AbandonLogin("the master server cannot be reached");
        break;
    case ID_NO_FREE_INCOMING_CONNECTIONS:
        m_Connecting = false;
        Log("Master Server full!");
        if (m_LoginStep != kNoLogin)
            AbandonLogin("the master server is full");
        break;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST:
        m_Connecting = false;
        Log("Master Server connection lost!");
        if (m_LoginStep != kNoLogin)
            AbandonLogin("the connection ended");
        break;
    case ID_CONNECTED_PING:
        break;
    case ID_UNCONNECTED_PONG:
        HandlePong(packet, in);
        break;
    case ID_MASTER_LOGIN_ANSWER: HandleLoginAnswer(in); break;
    case ID_MASTER_ONLINE_PLAYERS: HandleOnlinePlayers(in); break;
    case ID_MASTER_CHAT_FROM_MASTER: HandleChatLine(in); break;
    case ID_MASTER_USER_STATISTICS: HandleUserStatistics(in); break;
    case ID_MASTER_STATISTICS: HandleStatistics(in); break;
    case ID_MASTER_MESSAGE_OF_DAY: HandleMessageOfTheDay(in); break;
    case ID_MASTER_SERVER_LIST: HandleServerList(in); break;
    case ID_MASTER_SERVER_UPDATE:
        Log("ERROR! UNHANDLED 'Master Server Update' packet!");
        break;
    default:
        Log("Master Server - unknown packet type (%i)", static_cast<int>(packet->data[0]));
        break;
    }
}

void CMasterClient::HandleLoginAnswer(BitStream& in)
{
    uint8_t result = 0;
    bool    read = in.Read(result);
    // The first byte chooses challenge or acceptance; a missing or unknown byte ends the log-in as
    // refused (255).
    if (read && result == kLoginAnswerChallenge)
        HandleLoginChallenge(in);
    else if (read && result == kLoginAnswerAccepted)
        HandleLoginAcceptance(in);
    else
    {
        EndLogin();
        Log("Login response packet received...INVALID LOGIN");
        MasterLoginState = 255;
    }
}

// An acceptance counts only as the answer to this link's own proof, and only
// with the master's server proof: a master that cannot make it does not hold
// the account's keys, whatever it answers.
void CMasterClient::HandleLoginAcceptance(BitStream& in)
{
    int32_t id = 0;
    int32_t second = 0;
    char    name[kMasterAccountNameLength];
    uint8_t serverProof[kLoginKeyBytes];
    // An acceptance counts only after this link has sent its proof.
    if (m_LoginStep != kLoginProofSent)
    {
        Log("Master Server - log-in acceptance that was not asked for, ignored");
        return;
    }
    // Wire order: account id, second value, fixed-width name, then kLoginKeyBytes of server proof.
    if (!in.Read(id) || !in.Read(second) || !ReadText32(in, name))
        return RefuseLogin("the acceptance is short");
    if (!in.Read(reinterpret_cast<char*>(serverProof), sizeof(serverProof)))
        return RefuseLogin("the master sent no server proof");
    if (!IsServerProofRight(m_ExpectedServerProof, serverProof))
        return RefuseLogin("the master's server proof is wrong");
    EndLogin();
    Log("Login response packet received...VALID LOGIN");
    m_AccountID = id;
    m_SecondLoginValue = second;
    memcpy(m_AccountName, name, sizeof(m_AccountName));
    if (IsGameClientsLink())
        snprintf(g_Client.m_PlayerName, sizeof(g_Client.m_PlayerName), "%.31s", name);
    Log("Client Database ID = %d | Username = '%s'", m_AccountID, m_AccountName);
    m_LoginTime = GetTimerTime();
    MasterLoginState = 1;
}

void CMasterClient::HandleOnlinePlayers(BitStream& in)
{
    int32_t count = 0;
    // A missing or negative count reads as zero. Rows are read until the cap or a short stream,
    // and m_OnlineCount is the number actually read: 500 announced with the stream ending after 3
    // rows gives 3.
    if (!in.Read(count) || count < 0)
        count = 0;
    int32_t announced = count;
    count = std::min(count, static_cast<int32_t>(kMaxOnlinePlayers));
    Log("Received list of online players.");
    int rows = 0;
    while (rows < count)
    {
        OnlinePlayerRow row;
        if (!ReadText32(in, row.name) || !in.Read(row.status))
            break;
        m_OnlinePlayers[rows++] = row;
    }
    m_OnlineCount = rows;
    Log("%d Players Online", m_OnlineCount);
    for (int i = 0; i < rows; ++i)
        Log("%d - %s %d", i + 1, m_OnlinePlayers[i].name, static_cast<int>(m_OnlinePlayers[i].status));
    if (announced > kMaxOnlinePlayers)
        Log("Master Server - online list of %d players cut to %d", announced, kMaxOnlinePlayers);
}

void CMasterClient::HandleChatLine(BitStream& in)
{
    uint8_t length = 0;
    char    text[256] = {};
    uint8_t argb[4] = {};
    int32_t kind = 0;
    // The length byte is at most 255 and the buffer holds 256 zeroed bytes, so the text stays
    // terminated. The colour arrives as a, r, g, b and is reordered for D3DXCOLOR.
    if (!in.Read(length) || !in.Read(text, length) || !in.Read(reinterpret_cast<char*>(argb), 4) || !in.Read(kind))
    {
        Log("Master Server - short chat line dropped");
        return;
    }
    if (!IsGameClientsLink() || g_Client.IsConnected())
        return;   // a game server's players hear the game server only
    g_Client.AddChatLine(text, kind, D3DXCOLOR(argb[1] / 255.0f, argb[2] / 255.0f, argb[3] / 255.0f, argb[0] / 255.0f));
}

void CMasterClient::HandleUserStatistics(BitStream& in)
{
    // A short packet stops at the first missing value; the fields after it keep these defaults
    // (clan -1, others 0).
    int32_t values[4] = { -1, 0, 0, 0 };
    for (int32_t& value : values)
        if (!in.Read(value))
            break;
    m_Clan = values[0];
    m_TotalXPPoints = values[1];
    m_Kills = values[2];
    m_Deaths = values[3];
    Log("Received user's statistics packet [%d Clan] [%d Total XP Points] [%d Kills] [%d Deaths]", m_Clan,
                     m_TotalXPPoints, m_Kills, m_Deaths);
}

void CMasterClient::HandleStatistics(BitStream& in)
{
    int32_t count = 0;
    // Rows are overwritten from index 0. A short row stops reading, and the rows after it keep
    // what RequestStatistics reset them to.
    if (!in.Read(count) || count < 0)
        count = 0;
    if (count > kMasterStatisticsRows)
    {
        Log("Master Server - statistics of %d rows cut to %d", count, kMasterStatisticsRows);
        count = kMasterStatisticsRows;
    }
    Log("Received Statistics Response [%d stats]", count);
    for (int i = 0; i < count; ++i)
    {
        MasterStatisticsRow row = {};
        if (!ReadText32(in, row.name) || !in.Read(row.value))
            break;
        bool whole = true;
        for (int32_t& value : row.values)
            whole = whole && in.Read(value);
        if (!whole)
            break;
        row.valid = 1;
        m_StatisticsRows[i] = row;
    }
}

void CMasterClient::HandleMessageOfTheDay(BitStream& in)
{
    int32_t length = 0;
    if (!in.Read(length) || length < 0)
        length = 0;
    Log("Received message of the day from master server.");
    // The cap leaves room for a terminator. The read takes only the bytes the packet still has,
    // into a buffer zeroed beforehand, so the text always ends in '\0'.
    if (length > kMessageOfTheDayLength - 1)
    {
        Log("Master Server - message of the day of %d bytes cut to %d", length, kMessageOfTheDayLength - 1);
        length = kMessageOfTheDayLength - 1;
    }
    int32_t available = static_cast<int32_t>(in.GetNumberOfUnreadBits() / 8);
    memset(m_MessageOfTheDay, 0, sizeof(m_MessageOfTheDay));
    in.Read(m_MessageOfTheDay, static_cast<unsigned>(std::min(length, available)));
    Log("Received MOTD from Master Server - %s", m_MessageOfTheDay);
}

// ---------------------------------------------------------------------------
// The server list and the pings

void CMasterClient::HandleServerList(BitStream& in)
{
    uint16_t count = 0;
    if (!in.Read(count))
    {
        Log("Master Server - server list without a count dropped");
        return;
    }
    // Each list gets a new mark, skipping 0 when the counter wraps.
    uint32_t mark = ++m_ListMark == 0 ? ++m_ListMark : m_ListMark;
    bool     full = false;
    for (int i = 0; i < count; ++i)
    {
        ReadResult       result = kEntryUnreadable;
        GameServerEntry* entry = DeserializeServer(&in, &result);
        // After an unreadable entry the rest of the stream cannot be aligned, so reading stops.
        if (entry == nullptr)
        {
            Log("Master Server - server list entry %d of %d unreadable; the rest dropped", i + 1,
                             static_cast<int>(count));
            break;
        }
        if (result == kEntryRulesCut)
            Log("Master Server - server entry %d has more than %d rules; the rest dropped", i + 1, kMaxServerRules);
        bool             added = false;
        GameServerEntry* listed = UpdateServerList(entry, &added);
        // A null result means the list is full; that is logged once per list.
        if (listed != nullptr)
            listed->listMark = mark;
        else if (!full)
        {
            full = true;
            Log("Master Server - server list cut at %d servers", kMaxServerListEntries);
        }
    }
    // Servers that this reply did not mark are deleted, so the list follows the latest reply.
    RemoveUnlistedServers(mark);
    LogServerList(GetServerCount());
    PingServers();
}

void CMasterClient::RemoveUnlistedServers(uint32_t mark)
{
    // Compacts in place and keeps the order of the kept entries.
    size_t kept = 0;
    for (GameServerEntry* entry : m_ServerList)
    {
        if (entry->listMark == mark)
            m_ServerList[kept++] = entry;
        else
            delete entry;
    }
    m_ServerList.resize(kept);
}

void CMasterClient::LogServerList(int count)
{
    Log("Active Server List (%d Servers) (Client is using version %d)", count, kNetcodeVersion);
    if (count == 0)
    {
        Log("No Servers found!");
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        bool        flag = true;
        std::string name = GetServerRuleString(i, "Game name", &flag);
        std::string ip = GetServerRuleString(i, "IP", &flag);
        std::string type = GetServerRuleString(i, "Game type", &flag);
        std::string gameplay = GetServerRuleString(i, "Gameplay type", &flag);
        std::string score = GetServerRuleString(i, "ScoreString", &flag);
        Log("%d: %s | %s:%i | Players (%i/%i) | %s | %s | Version %d | %s", i + 1, name.c_str(), ip.c_str(),
                         GetServerRuleInt(i, "GamePort", &flag), GetServerRuleInt(i, "Players", &flag),
                         GetServerRuleInt(i, "MaxPlayers", &flag), type.c_str(), gameplay.c_str(),
                         GetServerRuleInt(i, "Version", &flag), score.c_str());
    }
}

void CMasterClient::PingServers()
{
    // Pinged keys start over with each list. Duplicate ip:port pairs are pinged once, and a
    // missing or out-of-range port becomes 65535.
    m_PingedServers.clear();
    if (m_pPeer == nullptr || !m_pPeer->IsActive())
        return;
    for (int i = 0; i < GetServerCount(); ++i)
    {
        bool        flag = true;
        std::string ip = GetServerRuleString(i, "IP", &flag);
        flag = true;
        int32_t     port = GetServerRuleInt(i, "GamePort", &flag);
        if (!flag || port < 0 || port > 65535)
            port = 65535;
        char key[48];
        snprintf(key, sizeof(key), "%s:%d", ip.c_str(), port);
        if (std::find(m_PingedServers.begin(), m_PingedServers.end(), key) != m_PingedServers.end())
            continue;
        // Only pings that were sent are recorded, so HandlePong ignores pongs from anywhere else.
        if (m_pPeer->Ping(ip.c_str(), static_cast<unsigned short>(port), false))
            m_PingedServers.push_back(key);
    }
}

void CMasterClient::HandlePong(const Packet* packet, BitStream& in)
{
    uint32_t sentAt = 0;
    if (!in.Read(sentAt))
        return;
    char from[48];
    snprintf(from, sizeof(from), "%s:%d", packet->systemAddress.ToString(false), packet->systemAddress.GetPort());
    if (std::find(m_PingedServers.begin(), m_PingedServers.end(), from) == m_PingedServers.end())
    {
        Log("Master Server - pong from %s, which was not pinged, ignored", from);
        return;
    }
    // Signed arithmetic avoids an unsigned wrap: a sentAt later than now gives 0, and anything
    // over 9999 ms gives 9999.
    int64_t elapsed = static_cast<int64_t>(RakNet::GetTimeMS()) - static_cast<int64_t>(sentAt);
    int32_t ping = static_cast<int32_t>(std::clamp<int64_t>(elapsed, 0, kMaxPing));
    // Every listed server with that ip:port gets the ping, and its missed-ping count is reset.
    for (int i = 0; i < GetServerCount(); ++i)
    {
        bool        flag = true;
        std::string ip = GetServerRuleString(i, "IP", &flag);
        flag = true;
        int32_t port = GetServerRuleInt(i, "GamePort", &flag);
        char    key[48];
        snprintf(key, sizeof(key), "%s:%d", ip.c_str(), port);
        if (strcmp(key, from) != 0)
            continue;
        m_ServerList[i]->missedPings = 0;
        m_ServerList[i]->SetRule("Ping", nullptr, ping);
    }
}

// ---------------------------------------------------------------------------
// Requests

void CMasterClient::RequestServerList()
{
    if (!IsConnected())
    {
        Log("Server List Update failed! [NOT CONNECTED TO MASTER SERVER]");
        return;
    }
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_MASTER_LIST_REQUEST));
    // Rewinding the query makes the whole of it be copied on every request. AddQueryRule builds
    // the query and ResetQuery empties it.
    m_Query.ResetReadPointer();
    message.Write(&m_Query);
    Send(message);
}

// Every change since the last post is posted: one unchanged rule does not
// cancel the change of another.
void CMasterClient::SetServerRule(const char* name, const char* text, int32_t value)
{
    // Fixed rules cannot be set. m_PostPending stays set until ProcessPackets posts the entry.
    if (name == nullptr || name[0] == '\0' || IsFixedServerRule(name))
        return;
    bool changed = m_pOwnEntry->SetRule(name, text, value);
    m_PostPending = m_PostPending || changed;
}

void CMasterClient::RemoveServerRule(const char* name)
{
    bool removed = m_pOwnEntry->RemoveRule(name);
    m_PostPending = m_PostPending || removed;
}

void CMasterClient::SendServerRemoval()
{
    // Only a posted entry is withdrawn, by its port.
    if (!m_Posted)
        return;
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_MASTER_WITHDRAW));
    message.Write(m_pOwnEntry->address.GetPort());
    Send(message);
    m_Posted = false;
}

void CMasterClient::AddQueryRule(const char* name)
{
    if (name == nullptr || IsFixedServerRule(name))
        return;
    // Rule names are compressed into m_Query, at most kMaxRuleTextBytes each.
    StringCompressor::Instance()->EncodeString(name, kMaxRuleTextBytes, &m_Query);
}

void CMasterClient::ResetQuery()
{
    m_Query.Reset();
}

void CMasterClient::SendLogin(const char* accountName, const char* password)
{
    // Any earlier log-in is wiped first. The password must fit with its terminator, while a long
    // account name is cut to fit.
    EndLogin();
    if (accountName == nullptr || accountName[0] == '\0' || password == nullptr || password[0] == '\0')
    {
        RefuseLogin("an account name and a password are needed");
        return;
    }
    if (strlen(password) >= sizeof(m_LoginPassword))
    {
        RefuseLogin("the password is too long");
        return;
    }
    strncpy(m_LoginName, accountName, sizeof(m_LoginName) - 1);
    strcpy(m_LoginPassword, password);
    Log("Sending login request for '%s' to master server...", m_LoginName);
    // The step and start time are set before the connection check, so the time-out also covers the
    // wait for the link.
    m_LoginStep = kLoginWaitsForLink;
    m_LoginAskedTime = GetTimerTime();
    if (!IsConnected())
        return;   // asked for when the connection is accepted
    const uint8_t ask[kLoginKeyBytes] = {};
    SendLoginField(ask);
    m_LoginStep = kLoginAskedChallenge;
}

void CMasterClient::SendLoginField(const uint8_t* field)
{
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_MASTER_LOGIN));
    // The name goes out as its full fixed-width field, followed by kLoginKeyBytes of request or
    // proof.
    message.Write(m_LoginName, sizeof(m_LoginName));
    message.Write(reinterpret_cast<const char*>(field), kLoginKeyBytes);
    Send(message);
}

void CMasterClient::HandleLoginChallenge(BitStream& in)
{
    uint8_t  salt[kLoginSaltBytes];
    uint32_t iterations = 0;
    uint8_t  nonce[kLoginNonceBytes];
    if (m_LoginStep != kLoginAskedChallenge)
    {
        Log("Master Server - log-in challenge that was not asked for, ignored");
        return;
    }
    if (!in.Read(reinterpret_cast<char*>(salt), sizeof(salt)) || !in.Read(iterations) ||
        !in.Read(reinterpret_cast<char*>(nonce), sizeof(nonce)))
    {
        RefuseLogin("the challenge is short");
        return;
    }
    uint8_t proof[kLoginKeyBytes];
    // Besides the proof, this fills m_ExpectedServerProof for HandleLoginAcceptance. The password
    // is wiped as soon as the proof exists.
    if (!ComputeLoginProof(m_LoginPassword, salt, iterations, nonce, m_LoginName, proof, m_ExpectedServerProof))
    {
        RefuseLogin("the challenge asks for an unaccepted key derivation");
        return;
    }
    WipeLoginSecret(m_LoginPassword, sizeof(m_LoginPassword));
    SendLoginField(proof);
    m_LoginStep = kLoginProofSent;
}

void CMasterClient::EndLogin()
{
    // Safe to call at any step; it also ends a log-in that was never started.
    WipeLoginSecret(m_LoginPassword, sizeof(m_LoginPassword));
    WipeLoginSecret(m_ExpectedServerProof, sizeof(m_ExpectedServerProof));
    m_LoginStep = kNoLogin;
}

void CMasterClient::RefuseLogin(const char* why)
{
    EndLogin();
    Log("Master Server - log-in failed: %s", why);
    // 255 tells the menus the log-in was refused, unlike AbandonLogin's unreachable state.
    MasterLoginState = 255;
}

// The master was not reached or did not finish: not a refused password, so
// the menus tell the player so and let him try again.
void CMasterClient::AbandonLogin(const char* why)
{
    EndLogin();
    Log("Master Server - log-in failed: %s", why);
    MasterLoginState = kMasterLoginUnreachable;
}

void CMasterClient::SendInformation()
{
    double now = GetTimerTime();
    // Sent at most every 10 s, and only on a live link.
    if (!IsConnected() || now - m_LastInformationSend < kInformationIntervalMs)
        return;
    m_LastInformationSend = now;
    Log("Sending information packet to master server...");
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_MASTER_INFORMATION));
    message.Write(m_AccountID);
    message.Write(m_AccountStatus);
    WriteText32(message, m_AccountName);
    Send(message);
}

void CMasterClient::RequestOnlinePlayers()
{
    double now = GetTimerTime();
    if (!IsConnected() || now - m_LastWhoIsOnlineSend < kWhoIsOnlineIntervalMs)
        return;
    m_LastWhoIsOnlineSend = now;
    Log("Requesting who is online list...");
    // The shown count is cleared until the reply arrives.
    m_OnlineCount = 0;
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_MASTER_WHO_IS_ONLINE));
    Send(message);
}

void CMasterClient::ResetStatisticsRows()
{
    for (MasterStatisticsRow& row : m_StatisticsRows)
    {
        row = MasterStatisticsRow{};
        // Placeholder rows show "?", with -1 as the first value.
        strcpy(row.name, "?");
        row.values[0] = -1;
    }
}

void CMasterClient::RequestStatistics(int32_t first, int32_t second)
{
    // Old rows are cleared first, so rows the reply does not fill show placeholders rather than
    // stale values.
    ResetStatisticsRows();
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_MASTER_STATISTICS_QUERY));
    message.Write(first);
    message.Write(second);
    Send(message);
}

void CMasterClient::SendChatLine(const char* text, const D3DXCOLOR& colour, int32_t value)
{
    // Limited to 255 bytes so the length fits its byte. The colour follows as a, r, g, b, the
    // order HandleChatLine reads.
    size_t  length = text != nullptr ? strnlen(text, 255) : 0;
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_MASTER_CHAT_TO_MASTER));
    message.Write(static_cast<uint8_t>(length));
    message.Write(text, static_cast<unsigned>(length));
    message.Write(ColourByte(colour.a));
    message.Write(ColourByte(colour.r));
    message.Write(ColourByte(colour.g));
    message.Write(ColourByte(colour.b));
    message.Write(value);
    Send(message);
}

void CMasterClient::SendReport(const char* text1, int32_t value1, const char* text2, int32_t value2)
{
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_MASTER_REPORT));
    // Magic value, then two fixed-width text fields, each followed by its value.
    message.Write(kMasterReportMagic);
    WriteText32(message, text1);
    message.Write(value1);
    WriteText32(message, text2);
    message.Write(value2);
    Send(message);
}
