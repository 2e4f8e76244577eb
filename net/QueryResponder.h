// net/QueryResponder.h
//
// The dedicated server's answer to the published server-query protocol's
// information request, on a UDP socket of its own (QueryPort and
// QueryAddress of "Online.xml"), non-blocking and polled by the server frame.
//
// Only the whole 25-byte request FF FF FF FF 'T' "Source Engine Query\0" is
// answered, and never at once: a sender first gets a challenge (FF FF FF FF
// 'A' and four bytes, smaller than its request), and the information reply
// goes only to a request that carries that challenge after the 25 bytes.
// The challenge is a keyed digest of the sender's address and port, so the
// responder keeps no table, and a request from a forged address never gets
// a reply larger than itself. Anything else, the player and rule requests
// included, gets no answer.
//
// The reply: FF FF FF FF 'I', protocol 2, the server's name, "CurrentMapName",
// "GameDir", "Skarnhold" (texts zero-terminated), application 1337 (16 bits,
// little-endian), players, maximum players, bots 0, type 'd', environment
// 'l', visibility 0, anti-cheat 0, "ALPHA v1.00".
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

const int    kQueryBufferSize       = 4096;
const size_t kQueryRequestSize      = 25;
const size_t kQueryChallengedSize   = 29;

// What the reply says of the server.
struct QueryServerInfo
{
    const char* name;
    uint8_t     players;
    uint8_t     maxPlayers;
};

// The answer to one datagram from the sender (address in network order):
// empty for none, a challenge, or the information reply.
std::vector<uint8_t> AnswerQueryDatagram(const uint8_t* data, size_t size, uint32_t address, uint16_t port,
                                         uint64_t key, const QueryServerInfo& info);

// The challenge a sender must carry (the four bytes after the request).
uint32_t QueryChallengeFor(uint32_t address, uint16_t port, uint64_t key);

class A2SResponder
{
public:
    A2SResponder();
    ~A2SResponder();
    A2SResponder(const A2SResponder&) = delete;
    A2SResponder& operator=(const A2SResponder&) = delete;

    // Binds the port (0: one the system gives) at the address ("" or null:
    // every address); false, logged, when it cannot.
    bool StartA2SServer(int port, const char* bindAddress);
    // Answers every datagram waiting; nothing when inactive.
    void AnswerA2SQuery(const QueryServerInfo& info);
    void CloseA2SServer(bool close);
    void FailA2SServer(const char* message, bool close);

    bool     IsActive() const { return m_Active != 0; }
    uint16_t Port() const { return m_Port; }

private:
    uint8_t  m_Active;
    uint16_t m_Port;
    int      m_Socket;
    uint64_t m_Key;
    uint8_t  m_Buffer[kQueryBufferSize];
};
