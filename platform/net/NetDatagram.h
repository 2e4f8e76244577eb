// platform/net/NetDatagram.h
//
// The few records the network layer itself puts on the wire, apart from the
// transport's own framing:
//
//   unconnected ping   [1 or 2][send time u32][magic, 16 bytes][sender GUID u64]       29 bytes
//   unconnected pong   [28][echoed time u32][magic][sender GUID u64][response, 0..400]
//   handshake          [0x48][layer version][sender GUID u64][seen IPv4, 4][seen port u16]
//
// Integers are big-endian; the IPv4 address is in network order. Pings and
// pongs travel as raw datagrams on the peer's socket, told apart from
// transport datagrams by the magic; the handshake is the first message on
// the layer's own reliable channel, telling the far end who we are and the
// address we see it at.
//
// Parsing checks every length before reading; a datagram without the magic
// is "not ours" and goes to the transport.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NetDatagram
{
    const size_t  kMagicBytes            = 16;
    const size_t  kPingBytes             = 1 + 4 + kMagicBytes + 8;
    const size_t  kPongHeaderBytes       = kPingBytes;
    const size_t  kMaxPongResponseBytes  = 400;
    const size_t  kMaxPongBytes          = kPongHeaderBytes + kMaxPongResponseBytes;
    const size_t  kHandshakeBytes        = 1 + 1 + 8 + 4 + 2;
    const uint8_t kHandshakeId           = 0x48;

    struct OfflineMessage
    {
        uint8_t        id;               // 1, 2 or 28
        uint32_t       time;             // network clock, milliseconds
        uint64_t       guid;             // the sender's
        const uint8_t* response;         // pong only, into the datagram
        size_t         responseLength;
    };

    enum class ParseResult { kNotOurs, kValid, kMalformed };

    ParseResult ParseOffline(const uint8_t* data, size_t length, OfflineMessage* out);
    size_t      WritePing(uint8_t id, uint32_t time, uint64_t guid, uint8_t* out);   // kPingBytes
    size_t      WritePong(uint32_t time, uint64_t guid, const uint8_t* response, size_t responseLength,
                          uint8_t* out);                                                // out holds kMaxPongBytes

    struct Handshake
    {
        uint8_t  version;
        uint64_t guid;
        uint32_t seenAddress;   // network order
        uint16_t seenPort;      // host order
    };

    size_t WriteHandshake(const Handshake& handshake, uint8_t* out);                   // kHandshakeBytes
    bool   ParseHandshake(const uint8_t* data, size_t length, Handshake* out);
}
