/*
 * Builds and checks the layer's own wire records: unconnected pings and pongs, which share one
 * 29-byte header, and the 16-byte handshake. The writers fill a caller buffer big-endian and
 * return the byte count. ParseOffline sorts a raw datagram into not ours, malformed or valid
 * before it copies any field, and it claims only datagrams that carry the magic at offset 5. The
 * handshake copies the IPv4 address exactly as stored and splits the port into two bytes by hand.
 */
#include "platform/net/NetDatagram.h"

#include "platform/net/MessageIdentifiers.h"

#include <cstring>

namespace NetDatagram
{
    namespace
    {
        const uint8_t kMagic[kMagicBytes] = { 'S', 'k', 'a', 'r', 'n', 'h', 'o', 'l', 'd', 'O', 'f', 'f', 'l', 'i', 'n', 'e' };

        // Big-endian whatever the host order is: 0x01020304 becomes the bytes 01 02 03 04.
        void PutU32(uint8_t* out, uint32_t value)
        {
            out[0] = static_cast<uint8_t>(value >> 24);
            out[1] = static_cast<uint8_t>(value >> 16);
            out[2] = static_cast<uint8_t>(value >> 8);
            out[3] = static_cast<uint8_t>(value);
        }

        // The high word goes first, so all eight bytes come out big-endian.
        void PutU64(uint8_t* out, uint64_t value)
        {
            PutU32(out, static_cast<uint32_t>(value >> 32));
            PutU32(out + 4, static_cast<uint32_t>(value));
        }

        uint32_t GetU32(const uint8_t* in)
        {
            return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
                   (static_cast<uint32_t>(in[2]) << 8) | in[3];
        }

        uint64_t GetU64(const uint8_t* in)
        {
            return (static_cast<uint64_t>(GetU32(in)) << 32) | GetU32(in + 4);
        }

        // Layout: id at 0, time at 1..4, magic at 5..20, GUID at 21..28, 29 bytes in all, so out
        // must hold at least that many.
        size_t WriteOffline(uint8_t id, uint32_t time, uint64_t guid, uint8_t* out)
        {
            out[0] = id;
            PutU32(out + 1, time);
            memcpy(out + 5, kMagic, kMagicBytes);
            PutU64(out + 5 + kMagicBytes, guid);
            return kPingBytes;
        }
    }

    ParseResult ParseOffline(const uint8_t* data, size_t length, OfflineMessage* out)
    {
        // A datagram too short to hold the id, time and magic cannot be recognised, so it is left
        // to the transport rather than called malformed.
        if (data == nullptr || length < 5 + kMagicBytes)
            return ParseResult::kNotOurs;
        uint8_t id = data[0];
        if (id != ID_UNCONNECTED_PING && id != ID_UNCONNECTED_PING_OPEN_CONNECTIONS && id != ID_UNCONNECTED_PONG)
            return ParseResult::kNotOurs;
        // A bad length counts as malformed only once the magic has matched: a ping must be exactly
        // 29 bytes, a pong 29 to 429.
        if (memcmp(data + 5, kMagic, kMagicBytes) != 0)
            return ParseResult::kNotOurs;
        bool isPong = id == ID_UNCONNECTED_PONG;
        if (isPong ? (length < kPongHeaderBytes || length > kMaxPongBytes) : length != kPingBytes)
            return ParseResult::kMalformed;
        out->id             = id;
        out->time           = GetU32(data + 1);
        out->guid           = GetU64(data + 5 + kMagicBytes);
        // The response points into the caller's datagram and stays valid only as long as that
        // buffer does.
        out->response       = isPong ? data + kPongHeaderBytes : nullptr;
        out->responseLength = isPong ? length - kPongHeaderBytes : 0;
        return ParseResult::kValid;
    }

    size_t WritePing(uint8_t id, uint32_t time, uint64_t guid, uint8_t* out)
    {
        return WriteOffline(id, time, guid, out);
    }

    size_t WritePong(uint32_t time, uint64_t guid, const uint8_t* response, size_t responseLength, uint8_t* out)
    {
        size_t length = WriteOffline(ID_UNCONNECTED_PONG, time, guid, out);
        // A null or empty response gives the bare 29-byte header. A longer one is cut to 400
        // bytes, so the pong never exceeds kMaxPongBytes.
        if (response != nullptr && responseLength > 0)
        {
            if (responseLength > kMaxPongResponseBytes)
                responseLength = kMaxPongResponseBytes;
            memcpy(out + length, response, responseLength);
            length += responseLength;
        }
        return length;
    }

    size_t WriteHandshake(const Handshake& handshake, uint8_t* out)
    {
        out[0] = kHandshakeId;
        out[1] = handshake.version;
        PutU64(out + 2, handshake.guid);
        // Copied as stored, so an address held in network order stays in network order. The
        // host-order port is written high byte first.
        memcpy(out + 10, &handshake.seenAddress, 4);
        out[14] = static_cast<uint8_t>(handshake.seenPort >> 8);
        out[15] = static_cast<uint8_t>(handshake.seenPort);
        return kHandshakeBytes;
    }

    bool ParseHandshake(const uint8_t* data, size_t length, Handshake* out)
    {
        // Only exactly 16 bytes that start with the handshake id are accepted. Anything else
        // returns false with out untouched.
        if (data == nullptr || length != kHandshakeBytes || data[0] != kHandshakeId)
            return false;
        out->version = data[1];
        out->guid    = GetU64(data + 2);
        memcpy(&out->seenAddress, data + 10, 4);
        out->seenPort = static_cast<uint16_t>((data[14] << 8) | data[15]);
        return true;
    }
}
