/*
 * Answers server-information queries for the dedicated server on a non-blocking UDP socket. A
 * request must match kRequestBytes exactly. A bare request gets a four-byte challenge, and only a
 * request that repeats that challenge gets the longer information reply, which therefore goes only
 * to a sender that received the challenge at its address. The challenge is a keyed hash of the
 * sender's address and port under a per-object random key, so nothing is stored per client.
 * A2SResponder owns the socket: StartA2SServer opens and binds it, AnswerA2SQuery drains pending
 * datagrams each time it is called, and CloseA2SServer releases it.
 */
#include "net/QueryResponder.h"
#include "engine/ServerLog.h"
#include "net/OnlineSettings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace
{
    const uint8_t kRequestBytes[kQueryRequestSize] = {
        0xFF, 0xFF, 0xFF, 0xFF, 'T', 'S', 'o', 'u', 'r', 'c', 'e', ' ', 'E', 'n', 'g', 'i', 'n', 'e', ' ',
        'Q', 'u', 'e', 'r', 'y', 0,
    };
    const uint16_t kApplicationId = 1337;

    // A fixed 64-bit mixer: equal inputs always give equal outputs, which the challenge check
    // relies on.
    uint64_t Mix(uint64_t x)
    {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

    void PutText(std::vector<uint8_t>& out, const char* text)
    {
        // Copies the text with its terminating zero, since strings in the reply are
        // zero-terminated.
        out.insert(out.end(), text, text + strlen(text) + 1);
    }

    void PutHeader(std::vector<uint8_t>& out, uint8_t kind)
    {
        // assign replaces any earlier content, so every reply starts with four 0xFF bytes followed
        // by the kind byte.
        out.assign(4, 0xFF);
        out.push_back(kind);
    }

    std::vector<uint8_t> Challenge(uint32_t challenge)
    {
        std::vector<uint8_t> out;
        PutHeader(out, 'A');
        // The challenge goes out least significant byte first, the same order AnswerQueryDatagram
        // reads it back.
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(challenge >> (8 * i)));
        return out;
    }

    std::vector<uint8_t> Information(const QueryServerInfo& info)
    {
        std::vector<uint8_t> out;
        PutHeader(out, 'I');
        out.push_back(2);
        // A null name is sent as an empty string, so the reply keeps its layout.
        PutText(out, info.name != nullptr ? info.name : "");
        PutText(out, "CurrentMapName");
        PutText(out, "GameDir");
        PutText(out, "Skarnhold");
        // The 16-bit id goes low byte first.
        out.push_back(uint8_t(kApplicationId & 0xFF));
        out.push_back(uint8_t(kApplicationId >> 8));
        out.push_back(info.players);
        out.push_back(info.maxPlayers);
        out.push_back(0);     // bots
        out.push_back('d');   // dedicated
        out.push_back('l');   // Linux
        out.push_back(0);     // public
        out.push_back(0);     // no anti-cheat
        PutText(out, "ALPHA v1.00");
        return out;
    }

    uint64_t MakeKey()
    {
        uint64_t key = 0;
        // When getrandom cannot fill the key, one is mixed from the time and process id instead,
        // so construction always ends with some key.
        if (getrandom(&key, sizeof(key), 0) != ssize_t(sizeof(key)))
            key = Mix(uint64_t(time(nullptr)) ^ uint64_t(getpid()) << 32);
        return key;
    }
}

uint32_t QueryChallengeFor(uint32_t address, uint16_t port, uint64_t key)
{
    // Address and port are packed into one value before mixing with the key. The same sender
    // therefore gets the same challenge for as long as this object's key lasts.
    return uint32_t(Mix(key ^ Mix((uint64_t(address) << 16) | port)));
}

std::vector<uint8_t> AnswerQueryDatagram(const uint8_t* data, size_t size, uint32_t address, uint16_t port,
                                         uint64_t key, const QueryServerInfo& info)
{
    // Only two sizes are answered: the bare request, or the request followed by four challenge
    // bytes. Anything else gets no reply at all.
    if (size != kQueryRequestSize && size != kQueryChallengedSize)
        return {};
    if (memcmp(data, kRequestBytes, kQueryRequestSize) != 0)
        return {};
    uint32_t expected = QueryChallengeFor(address, port, key);
    if (size == kQueryRequestSize)
        return Challenge(expected);
    // The four bytes after the request are the challenge, little-endian.
    uint32_t given = uint32_t(data[25]) | uint32_t(data[26]) << 8 | uint32_t(data[27]) << 16 | uint32_t(data[28]) << 24;
    // A wrong or stale challenge gets the correct one in reply, not silence, so the sender can
    // retry.
    if (given != expected)
        return Challenge(expected);
    return Information(info);
}

// m_Key is drawn once, here. Every challenge depends on it, so a new responder object stops
// accepting challenges handed out by an earlier one.
A2SResponder::A2SResponder() : m_Active(0), m_Port(uint16_t(kDefaultQueryPort)), m_Socket(-1), m_Key(MakeKey())
{
    memset(m_Buffer, 0, sizeof(m_Buffer));
}

A2SResponder::~A2SResponder()
{
    CloseA2SServer(true);
}

bool A2SResponder::StartA2SServer(int port, const char* bindAddress)
{
    // Any earlier socket is closed first, so starting again rebinds rather than keeping the old
    // descriptor open.
    CloseA2SServer(true);
    m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_Socket < 0)
    {
        WriteGameServerLog("Could not create A2S Server socket.");
        m_Socket = -1;
        return false;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // With no bind address the socket listens on every interface; text that is not dotted IPv4
    // fails the start.
    if (bindAddress != nullptr && bindAddress[0] != '\0' && inet_pton(AF_INET, bindAddress, &address.sin_addr) != 1)
    {
        FailA2SServer("Could not get A2S Server host name.", true);
        return false;
    }
    if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        FailA2SServer("Could not bind name to socket.", true);
        return false;
    }
    // Non-blocking mode lets AnswerA2SQuery's receive loop return when nothing is waiting, instead
    // of stopping there.
    int flags = fcntl(m_Socket, F_GETFL, 0);
    if (flags < 0 || fcntl(m_Socket, F_SETFL, flags | O_NONBLOCK) != 0)
    {
        FailA2SServer("Could not make the A2S Server socket non-blocking.", true);
        return false;
    }
    socklen_t length = sizeof(address);
    // getsockname reports the port actually bound, which differs from the argument when port 0
    // lets the system choose.
    getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    const uint8_t* a = reinterpret_cast<const uint8_t*>(&address.sin_addr.s_addr);
    WriteGameServerLog("A2S Server listening on %u.%u.%u.%u:%d", a[0], a[1], a[2], a[3], int(m_Port));
    m_Active = 1;
    return true;
}

void A2SResponder::AnswerA2SQuery(const QueryServerInfo& info)
{
    if (!m_Active)
        return;
    for (;;)
    {
        sockaddr_in from = {};
        socklen_t length = sizeof(from);
        // The loop handles every waiting datagram in one call and ends at the first failed
        // receive.
        ssize_t got = recvfrom(m_Socket, m_Buffer, sizeof(m_Buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0)
            return;   // nothing waits (or a transient error): try again next frame
        std::vector<uint8_t> reply =
            AnswerQueryDatagram(m_Buffer, size_t(got), from.sin_addr.s_addr, from.sin_port, m_Key, info);
        if (!reply.empty())
            sendto(m_Socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

void A2SResponder::CloseA2SServer(bool close)
{
    // With close false nothing happens, so FailA2SServer can log without closing.
    if (!close)
        return;
    m_Active = 0;
    if (m_Socket >= 0)
        ::close(m_Socket);
    m_Socket = -1;
}

void A2SResponder::FailA2SServer(const char* message, bool close)
{
    WriteGameServerLog("%s", message);
    CloseA2SServer(close);
}
