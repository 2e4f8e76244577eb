/*
 * Runs the master server's network loop: Step drains the peer's packets into HandlePacket, which
 * opens or frees a connection slot on connect and disconnect and passes every other message
 * through Admit (size and rate limits) to HandleMessage, which dispatches on the first byte.
 * Connections live in a fixed vector of kMaxConnections slots that are reused by their used flag.
 * Listed entries are owned here and deleted on replacement, withdrawal or destruction. Log-in
 * takes two messages: an all-zero proof asks for a challenge, which stores a nonce in the slot,
 * and a non-zero proof is checked once against that nonce. Until Start succeeds, Step and every
 * send do nothing.
 */
#include "tools/master/MasterServer.h"

#include "net/MasterClient.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "platform/net/StringCompressor.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace
{
    // Sent to every new connection until SetMessageOfTheDay replaces it.
    const char kDefaultMessageOfTheDay[] = "Welcome to the Skarnhold master server.";

    // The entry's "Players" count; -1 when it posts none or a text.
    int PlayersRule(GameServerEntry& entry)
    {
        // The found rule is read through keyIndex only after FindRule returned true; a rule posted
        // as text counts as no count.
        if (!entry.FindRule("Players") || entry.rules[entry.keyIndex]->text != nullptr)
            return -1;
        return entry.rules[entry.keyIndex]->value;
    }
}

CMasterServer::CMasterServer(LogFunction log)
    : m_Log(log), m_pPeer(nullptr), m_MessageOfTheDay(kDefaultMessageOfTheDay), m_Connections(kMaxConnections)
{
    // A failure is only logged; the object is still built.
    if (!FillLoginRandom(m_DecoySecret, sizeof(m_DecoySecret)))
        Log("Master server: no random secret; names without an account are refused at once");
}

CMasterServer::~CMasterServer()
{
    // Stop returns at once when no peer is running, so destroying a server that never started only
    // frees the entries.
    Stop();
    for (Listed& listed : m_Listed)
        delete listed.entry;
}

void CMasterServer::Log(const char* format, ...) const
{
    // vsnprintf cuts lines past 1023 bytes; with a null log function the line is dropped.
    char    line[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (m_Log != nullptr)
        m_Log(line);
}

bool CMasterServer::Start(const char* address, uint16_t port)
{
    m_pPeer = RakPeerInterface::GetInstance();
    SocketDescriptor where(port, address);
    // On failure the instance is destroyed and m_pPeer reset, so Step, Stop and GetPort see no
    // peer.
    if (m_pPeer->Startup(kMaxConnections, &where, 1) != RAKNET_STARTED)
    {
        Log("Master server: cannot listen on %s:%u", address, static_cast<unsigned>(port));
        RakPeerInterface::DestroyInstance(m_pPeer);
        m_pPeer = nullptr;
        return false;
    }
    // Startup only sizes the peer; incoming connections are accepted only once this limit is set.
    m_pPeer->SetMaximumIncomingConnections(kMaxConnections);
    // The port is read back from the bound address, so the log shows the port actually in use.
    Log("Master server listening on %s:%u", address, static_cast<unsigned>(GetPort()));
    return true;
}

uint16_t CMasterServer::GetPort() const
{
    return m_pPeer != nullptr ? m_pPeer->GetMyBoundAddress().GetPort() : 0;
}

void CMasterServer::SetMessageOfTheDay(const std::string& text)
{
    // Example: a 3000-byte text is kept as its first 2047 bytes.
    m_MessageOfTheDay = text.substr(0, kMessageOfTheDayLength - 1);
}

void CMasterServer::Stop()
{
    if (m_pPeer == nullptr)
        return;
    // Gives the peer 100 ms to tell its connections; slots and listed entries are left as they
    // are.
    m_pPeer->Shutdown(100);
    RakPeerInterface::DestroyInstance(m_pPeer);
    m_pPeer = nullptr;
}

void CMasterServer::Step()
{
    if (m_pPeer == nullptr)
        return;
    // Each packet is freed right after handling, so no handler may keep a pointer into it.
    while (Packet* packet = m_pPeer->Receive())
    {
        HandlePacket(packet);
        m_pPeer->DeallocatePacket(packet);
    }
}

// ---------------------------------------------------------------------------
// Connections and their limits

CMasterServer::Connection* CMasterServer::FindConnection(const SystemAddress& address)
{
    for (Connection& connection : m_Connections)
        if (connection.used && connection.address == address)
            return &connection;
    return nullptr;
}

void CMasterServer::OpenConnection(const SystemAddress& address)
{
    for (Connection& connection : m_Connections)
        if (!connection.used)
        {
            // Resetting the whole slot keeps strikes, nonce and log-in state from passing to the
            // next peer.
            connection = Connection();
            connection.used = true;
            connection.address = address;
            SendMessageOfTheDay(address);
            return;
        }
    // With every slot taken, the peer is closed at once and gets no message of the day.
    Log("Master server: no room for %s; closed", address.ToString(true, ':'));
    m_pPeer->CloseConnection(address, true);
}

void CMasterServer::CloseConnection(const SystemAddress& address)
{
    // Runs even when no slot matches, so a server's entry goes with its connection.
    WithdrawEntry(address);
    if (Connection* connection = FindConnection(address))
        connection->used = false;
}

bool CMasterServer::Admit(Connection& connection, const Packet* packet)
{
    uint64_t now = RakNet::GetTime();
    // GetTime counts milliseconds, so each window lasts a second; with windowStart at 0, the first
    // message opens one. Example: the 21st message within one window is refused.
    if (now - connection.windowStart >= 1000)
    {
        connection.windowStart = now;
        connection.messagesInWindow = 0;
    }
    // An oversized message returns before the counter rises, so it costs a strike but not a place
    // in the window.
    if (packet->length > kMaxMessageBytes)
    {
        Refuse(connection, "a message above the size limit");
        return false;
    }
    if (++connection.messagesInWindow > kMaxMessagesPerSecond)
    {
        Refuse(connection, "a message above the rate limit");
        return false;
    }
    return true;
}

void CMasterServer::Refuse(Connection& connection, const char* what)
{
    // Strikes never decay while the slot is in use; the 16th refusal closes the connection.
    ++connection.strikes;
    Log("Master server: refused %s from %s (%d of %d)", what, connection.address.ToString(true, ':'), connection.strikes,
        kMaxStrikes);
    if (connection.strikes >= kMaxStrikes && m_pPeer != nullptr)
    {
        Log("Master server: closing %s after %d refusals", connection.address.ToString(true, ':'), connection.strikes);
        SystemAddress address = connection.address;
        // The slot is freed and the entry withdrawn here, so any message still queued from this
        // peer finds no slot and is dropped without a strike.
        CloseConnection(address);
        m_pPeer->CloseConnection(address, true);
    }
}

// ---------------------------------------------------------------------------
// Messages

void CMasterServer::HandlePacket(const Packet* packet)
{
    // Empty packets carry no id byte and are ignored.
    if (packet == nullptr || packet->length == 0)
        return;
    switch (packet->data[0])
    {
    case ID_NEW_INCOMING_CONNECTION:
        OpenConnection(packet->systemAddress);
        return;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST:
        CloseConnection(packet->systemAddress);
        return;
    case ID_UNCONNECTED_PING:
    case ID_UNCONNECTED_PING_OPEN_CONNECTIONS:
    case ID_UNCONNECTED_PONG:
    case ID_CONNECTED_PING:
        return;   // the network layer answers pings itself
    default:
        break;
    }
    // Every message past the cases above needs an open slot; one without is dropped without a
    // strike.
    Connection* connection = FindConnection(packet->systemAddress);
    if (connection == nullptr)
    {
        Log("Master server: message %d from %s, which is not connected, dropped", static_cast<int>(packet->data[0]),
            packet->systemAddress.ToString(true, ':'));
        return;
    }
    if (Admit(*connection, packet))
        HandleMessage(*connection, packet);
}

void CMasterServer::HandleMessage(Connection& connection, const Packet* packet)
{
    // Reads the packet's bytes in place without copying; IgnoreBits skips the id byte.
    BitStream in(packet->data, packet->length, false);
    in.IgnoreBits(8);
    switch (packet->data[0])
    {
    case ID_MASTER_SERVER_LIST:
        // PostEntry leaves its reason in m_RefusalReason whenever it returns false.
        if (!PostEntry(connection.address, in))
            Refuse(connection, m_RefusalReason.c_str());
        break;
    case ID_MASTER_WITHDRAW:
        WithdrawEntry(connection.address);
        break;
    case ID_MASTER_LIST_REQUEST:
    {
        BitStream answer;
        // The list goes only to the asker.
        WriteServerList(in, &answer);
        SendToOne(answer, connection.address);
        break;
    }
    case ID_MASTER_LOGIN: HandleLogin(connection, in); break;
    case ID_MASTER_WHO_IS_ONLINE:
        if (RequireLogin(connection, "who is online"))
            SendWhoIsOnline(connection);
        break;
    case ID_MASTER_CHAT_TO_MASTER:
        if (RequireLogin(connection, "a chat line"))
            RelayChat(connection, in);
        break;
    default:
        Log("Master server: message %d from %s dropped", static_cast<int>(packet->data[0]),
            connection.address.ToString(true, ':'));
        break;
    }
}

void CMasterServer::SendMessageOfTheDay(const SystemAddress& to)
{
    BitStream message;
    // Layout: id byte, int32 length, then the bytes with no terminator.
    message.Write(static_cast<uint8_t>(ID_MASTER_MESSAGE_OF_DAY));
    message.Write(static_cast<int32_t>(m_MessageOfTheDay.size()));
    message.Write(m_MessageOfTheDay.data(), static_cast<unsigned>(m_MessageOfTheDay.size()));
    SendToOne(message, to);
}

void CMasterServer::SendToOne(const BitStream& message, const SystemAddress& to)
{
    if (m_pPeer != nullptr)
        m_pPeer->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false);
}

// ---------------------------------------------------------------------------
// Log-in, who is online and chat

namespace
{
    void WriteLoginRefusal(BitStream* out)
    {
        out->Write(static_cast<uint8_t>(ID_MASTER_LOGIN_ANSWER));
        out->Write(kLoginAnswerRefused);
    }

    bool IsZero(const uint8_t* bytes, int count)
    {
        // ORs every byte, so the whole proof is examined.
        uint8_t any = 0;
        for (int i = 0; i < count; ++i)
            any |= bytes[i];
        return any == 0;
    }
}

void CMasterServer::HandleLogin(Connection& connection, BitStream& in)
{
    char    nameField[kLoginNameBytes];
    uint8_t proof[kLoginKeyBytes];
    // Both fields are fixed size; a message too short for either costs a strike.
    if (!in.Read(nameField, sizeof(nameField)) || !in.Read(reinterpret_cast<char*>(proof), sizeof(proof)))
    {
        Refuse(connection, "a short log-in");
        return;
    }
    // Forces termination, then zeroes everything after the name, so "bob\0junk" becomes "bob" and
    // zeros; memcmp in AnswerProof and the copy into loginName then see one form of each name.
    nameField[kLoginNameBytes - 1] = '\0';
    memset(nameField + strlen(nameField), 0, sizeof(nameField) - strlen(nameField));
    // An all-zero proof asks for a challenge; any other value is taken as a proof.
    if (IsZero(proof, kLoginKeyBytes))
        SendChallenge(connection, nameField);
    else
        AnswerProof(connection, nameField, proof);
}

void CMasterServer::SendChallenge(Connection& connection, const char* nameField)
{
    const MasterAccount* account = m_Accounts.Find(nameField);
    // An unknown name gets the zeroed verifier with kLoginIterations and a salt derived from
    // m_DecoySecret, so its answer has the same shape as a known name's.
    MasterVerifier       shown = {};
    shown.iterations = kLoginIterations;
    bool ready = FillLoginRandom(connection.nonce, sizeof(connection.nonce));
    if (account != nullptr)
        shown = account->verifier;
    else
        ready = ready && DeriveDecoySalt(m_DecoySecret, nameField, shown.salt);
    // Asking again logs the connection out until a new proof passes.
    connection.loggedIn = false;
    // A proof is accepted later only if both the nonce and, for unknown names, the salt were made.
    connection.challenged = ready;
    memcpy(connection.loginName, nameField, sizeof(connection.loginName));
    BitStream answer;
    if (!ready)
    {
        Log("Master server: no random challenge for %s; log-in refused", connection.address.ToString(true, ':'));
        WriteLoginRefusal(&answer);
        SendToOne(answer, connection.address);
        return;
    }
    answer.Write(static_cast<uint8_t>(ID_MASTER_LOGIN_ANSWER));
    answer.Write(kLoginAnswerChallenge);
    answer.Write(reinterpret_cast<const char*>(shown.salt), sizeof(shown.salt));
    answer.Write(shown.iterations);
    answer.Write(reinterpret_cast<const char*>(connection.nonce), sizeof(connection.nonce));
    SendToOne(answer, connection.address);
}

void CMasterServer::AnswerProof(Connection& connection, const char* nameField, const uint8_t* proof)
{
    const MasterAccount* account = m_Accounts.Find(nameField);
    // The proof counts only for the name the stored nonce was given for; an unknown name fails
    // here because account is null.
    bool asked = connection.challenged && memcmp(connection.loginName, nameField, kLoginNameBytes) == 0;
    bool valid = asked && account != nullptr && CheckLoginProof(account->verifier, connection.nonce, nameField, proof);
    uint8_t serverProof[kLoginKeyBytes];
    // The server proof is computed only when the client's proof was valid, so account is never
    // null here.
    bool    proven = valid && ComputeServerProof(account->verifier, connection.nonce, nameField, serverProof);
    connection.challenged = false;   // a nonce answers once, right or wrong
    // The nonce is wiped whatever the outcome, so the next proof needs a new challenge.
    WipeLoginSecret(connection.nonce, sizeof(connection.nonce));
    BitStream answer;
    if (!proven)
    {
        WriteLoginRefusal(&answer);
        SendToOne(answer, connection.address);
        if (valid)   // the master's own failure: no strike against the peer
            Log("Master server: no server proof could be made for %s; log-in refused",
                connection.address.ToString(true, ':'));
        else
            Refuse(connection, asked ? "a log-in with a wrong proof" : "a log-in proof without its challenge");
        return;
    }
    connection.loggedIn = true;
    // nameField is terminated by HandleLogin, so accountName holds the same name.
    snprintf(connection.accountName, sizeof(connection.accountName), "%s", nameField);
    answer.Write(static_cast<uint8_t>(ID_MASTER_LOGIN_ANSWER));
    answer.Write(kLoginAnswerAccepted);
    // Accepted layout: id, answer code, account id, int32 0, the zero-padded name field, then the
    // server proof.
    answer.Write(account->id);
    answer.Write(static_cast<int32_t>(0));
    answer.Write(nameField, kLoginNameBytes);
    answer.Write(reinterpret_cast<const char*>(serverProof), sizeof(serverProof));
    SendToOne(answer, connection.address);
    Log("Master server: '%s' logged in from %s", connection.accountName, connection.address.ToString(true, ':'));
}

bool CMasterServer::RequireLogin(Connection& connection, const char* what)
{
    if (connection.loggedIn)
        return true;
    Log("Master server: %s from %s, which is not logged in, dropped", what, connection.address.ToString(true, ':'));
    return false;
}

void CMasterServer::SendWhoIsOnline(const Connection& connection)
{
    // At most kMaxOnlinePlayers names are taken, in slot order; the asker counts among them.
    std::vector<const Connection*> online;
    for (const Connection& other : m_Connections)
        if (other.used && other.loggedIn && static_cast<int>(online.size()) < kMaxOnlinePlayers)
            online.push_back(&other);
    BitStream answer;
    answer.Write(static_cast<uint8_t>(ID_MASTER_ONLINE_PLAYERS));
    answer.Write(static_cast<int32_t>(online.size()));
    for (const Connection* other : online)
    {
        // Each name goes out in a zeroed fixed-size field, followed by an int8 0.
        char field[kLoginNameBytes] = {};
        snprintf(field, sizeof(field), "%s", other->accountName);
        answer.Write(field, sizeof(field));
        answer.Write(static_cast<int8_t>(0));
    }
    SendToOne(answer, connection.address);
}

void CMasterServer::RelayChat(const Connection& connection, BitStream& in)
{
    uint8_t length = 0;
    char    text[256] = {};
    uint8_t argb[4] = {};
    int32_t value = 0;
    // length is at most 255 and text is zero-filled with 256 bytes, so the text is always
    // terminated; the client's value is read but not sent on.
    if (!in.Read(length) || !in.Read(text, length) || !in.Read(reinterpret_cast<char*>(argb), 4) || !in.Read(value))
    {
        Log("Master server: short chat line from %s dropped", connection.address.ToString(true, ':'));
        return;
    }
    // Control characters in the whole buffer become spaces; text after an embedded zero byte is
    // cut off by %s.
    for (char& c : text)
        if (c != '\0' && static_cast<unsigned char>(c) < ' ')
            c = ' ';   // one line stays one line
    char line[256];
    // snprintf returns the untruncated length. Example: a 31-byte name and 255 bytes of text give
    // 289, which is clamped to the 255 bytes actually written.
    int  written = snprintf(line, sizeof(line), "<%s> %s", connection.accountName, text);
    uint8_t lineLength = static_cast<uint8_t>(written < 0 ? 0 : (written > 255 ? 255 : written));
    BitStream relay;
    relay.Write(static_cast<uint8_t>(ID_MASTER_CHAT_FROM_MASTER));
    relay.Write(lineLength);
    relay.Write(line, lineLength);
    relay.Write(reinterpret_cast<const char*>(argb), 4);
    // -1 takes the place of the client's value.
    relay.Write(static_cast<int32_t>(-1));
    // Goes to every logged-in connection, the sender included.
    for (const Connection& other : m_Connections)
        if (other.used && other.loggedIn)
            SendToOne(relay, other.address);
}

// ---------------------------------------------------------------------------
// The list

int CMasterServer::FindListed(const SystemAddress& owner) const
{
    for (size_t i = 0; i < m_Listed.size(); ++i)
        if (m_Listed[i].owner == owner)
            return static_cast<int>(i);
    return -1;
}

bool CMasterServer::PostEntry(const SystemAddress& seen, BitStream& in)
{
    CMasterCommon::ReadResult result = CMasterCommon::kEntryUnreadable;
    // An entry can come back alongside a result other than kEntryRead (too many rules); it is
    // deleted as well.
    GameServerEntry*          entry = CMasterCommon::DeserializeServer(&in, &result);
    if (entry == nullptr || result != CMasterCommon::kEntryRead)
    {
        m_RefusalReason = entry == nullptr ? "an unreadable entry" : "an entry with too many rules";
        delete entry;
        return false;
    }
    int gamePort = -1;
    // GamePort must be a numeric rule within 1..65535; a text rule leaves it at -1 and is refused.
    if (entry->FindRule("GamePort") && entry->rules[entry->keyIndex]->text == nullptr)
        gamePort = entry->rules[entry->keyIndex]->value;
    if (gamePort < 1 || gamePort > 65535)
    {
        m_RefusalReason = "an entry without a valid \"GamePort\"";
        delete entry;
        return false;
    }
    // The address is the one seen, with its port replaced by GamePort, never the address the entry
    // claims.
    entry->address = seen;
    entry->address.SetPortHostOrder(static_cast<uint16_t>(gamePort));
    entry->address.debugPort = static_cast<uint16_t>(gamePort);
    // Two connections cannot list the same address and game port; a connection's own earlier entry
    // is replaced below instead.
    for (size_t i = 0; i < m_Listed.size(); ++i)
        if (m_Listed[i].owner != seen && m_Listed[i].entry->address == entry->address)
        {
            m_RefusalReason = "an entry for a server another connection lists";
            delete entry;
            return false;
        }
    const int index = FindListed(seen);
    // A full list refuses only new owners; replacing an existing entry still passes.
    if (index == -1 && CountListed() >= kMaxListedServers)
    {
        m_RefusalReason = "an entry for a full list";
        delete entry;
        return false;
    }
    const int players = PlayersRule(*entry);
    // The old count is read before the old entry is deleted.
    const int before = index == -1 ? -1 : PlayersRule(*m_Listed[index].entry);
    if (index == -1)
        m_Listed.push_back(Listed{ seen, entry });
    else
    {
        delete m_Listed[index].entry;
        m_Listed[index].entry = entry;
    }
    Log("Server %s:%d posted (%d rules)", entry->address.ToString(false), gamePort, static_cast<int>(entry->rules.size()));
    // Players coming and going show in the log by the count the server posts.
    if (players >= 0 && players != (index == -1 ? 0 : before))
        Log("Server %s:%d has %d players (was %d)", entry->address.ToString(false), gamePort, players, std::max(before, 0));
    return true;
}

bool CMasterServer::WithdrawEntry(const SystemAddress& seen)
{
    int index = FindListed(seen);
    if (index == -1)
        return false;
    GameServerEntry* entry = m_Listed[index].entry;
    // The port shown is the GamePort set by PostEntry.
    Log("Server %s:%d withdrawn", entry->address.ToString(false), static_cast<int>(entry->address.GetPort()));
    delete entry;
    m_Listed.erase(m_Listed.begin() + index);
    return true;
}

void CMasterServer::ReadQuery(BitStream& query, std::vector<std::string>* names)
{
    char name[kMaxRuleTextBytes];
    // Stops at kMaxQueryRules names, at the end of the query or at a string that will not decode;
    // empty names are skipped.
    while (static_cast<int>(names->size()) < kMaxQueryRules && query.GetNumberOfUnreadBits() > 0 &&
           StringCompressor::Instance()->DecodeString(name, kMaxRuleTextBytes, &query))
        if (name[0] != '\0')
            names->push_back(name);
}

void CMasterServer::WriteServerList(BitStream& query, BitStream* out) const
{
    std::vector<std::string> names;
    ReadQuery(query, &names);
    out->Write(static_cast<uint8_t>(ID_MASTER_SERVER_LIST));
    // The count covers every listed entry; each is then written in one of two forms.
    out->Write(static_cast<uint16_t>(m_Listed.size()));
    for (const Listed& listed : m_Listed)
    {
        const GameServerEntry& entry = *listed.entry;
        // An empty query sends every entry whole.
        if (names.empty())
        {
            CMasterCommon::SerializeServer(entry, out);
            continue;
        }
        std::vector<const GameServerRule*> asked;
        // Matching rules keep the entry's order, and each is sent once even when the query names
        // it twice.
        for (const GameServerRule* rule : entry.rules)
            for (const std::string& name : names)
                if (name == rule->name)
                {
                    asked.push_back(rule);
                    break;
                }
        // Short form: IPv4 address, port, rule count, then the matching rules.
        out->Write(entry.address.address.addr4);
        out->Write(entry.address.GetPort());
        out->Write(static_cast<uint16_t>(asked.size()));
        for (const GameServerRule* rule : asked)
            CMasterCommon::SerializeRule(*rule, out);
    }
}
