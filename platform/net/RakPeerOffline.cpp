// The unconnected side of the peer: pings and pongs as raw datagrams on the
// peer's own socket, taken out of the transport's stream by its datagram hook.
#include "platform/net/RakPeer.h"

#include "platform/net/NetDatagram.h"
#include "platform/net/RakPeerWire.h"
#include "platform/system/Log.h"

#include <enet/enet.h>

#include <cstring>

namespace
{
    // A pong is accepted only within this many milliseconds of the matching ping being sent;
    // WasPinged applies the window.
    const RakNet::Time kPongWindowMs = 10000;   // a pong later than this answers nothing we sent
    const size_t kShortestTransportDatagram = 4;

    bool IsBroadcast(uint32_t networkOrder)
    {
        return (reinterpret_cast<const uint8_t*>(&networkOrder)[3]) == 255;
    }
}

bool RakPeerInterface::Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections, unsigned connectionSocketIndex)
{
    // The lock keeps the keeper from servicing the socket while this call uses it.
    std::lock_guard<std::mutex> lock(m_Lock);
    ENetAddress address;
    // A dotted address is tried first and a name lookup only after; only socket index 0 exists.
    if (m_pHost == nullptr || host == nullptr || connectionSocketIndex != 0 ||
        (enet_address_set_host_ip(&address, host) != 0 && enet_address_set_host(&address, host) != 0))
    {
        sys::LogError("RakPeer::[Ping refused: the peer is not started or '%s' is not an address]", host != nullptr ? host : "");
        return false;
    }
    address.port = remotePort;
    uint8_t id = onlyReplyOnAcceptingConnections ? ID_UNCONNECTED_PING_OPEN_CONNECTIONS : ID_UNCONNECTED_PING;
    uint8_t bytes[NetDatagram::kPingBytes];
    ENetBuffer buffer;
    buffer.data       = bytes;
    buffer.dataLength = NetDatagram::WritePing(id, RakNet::GetTimeMS(), m_Guid.g, bytes);
    if (enet_socket_send(m_pHost->socket, &address, &buffer, 1) < 0)
    {
        sys::LogError("RakPeer::[Ping to %s:%u could not be sent]", host, static_cast<unsigned>(remotePort));
        return false;
    }
    // The ping is recorded only once it was sent. The 64 entries form a ring, so the 65th ping
    // overwrites the oldest.
    RecentPing& recent = m_RecentPings[m_NextRecentPing];
    m_NextRecentPing   = (m_NextRecentPing + 1) % (sizeof(m_RecentPings) / sizeof(m_RecentPings[0]));
    recent.address = address.host;
    recent.port    = remotePort;
    recent.sentAt  = RakNet::GetTime();
    recent.used    = true;
    return true;
}

void RakPeerInterface::SetOfflinePingResponse(const char* data, unsigned length)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (length > NetDatagram::kMaxPongResponseBytes)
    {
        sys::LogError("RakPeer::[Ping response of %u bytes cut to %u]", length, static_cast<unsigned>(NetDatagram::kMaxPongResponseBytes));
        length = NetDatagram::kMaxPongResponseBytes;
    }
    // A null data pointer leaves an empty response whatever the length.
    m_PingResponse.assign(data, data + (data != nullptr ? length : 0));
}

// The transport's datagram hook: 0 lets the transport parse the datagram itself, 1 consumes it. It
// acts only for the peer servicing this same host.
int RakPeerInterface::InterceptDatagram(ENetHost* host, ENetEvent*)
{
    RakPeerInterface* self = RakPeerWire::CurrentServicingPeer();
    if (self == nullptr || self->m_pHost != host)
        return 0;
    return self->HandleDatagram(host->receivedData, host->receivedDataLength, host->receivedAddress);
}

int RakPeerInterface::HandleDatagram(const uint8_t* data, size_t length, const ENetAddress& fromAddress)
{
    SystemAddress from;
    from.SetBinaryAddress(fromAddress.host);
    from.SetPortHostOrder(fromAddress.port);
    // Datagrams this short are consumed and counted, so the transport never sees them.
    if (length < kShortestTransportDatagram)
    {
        CountDrop("a short datagram", from);
        return 1;
    }
    NetDatagram::OfflineMessage message;
    switch (NetDatagram::ParseOffline(data, length, &message))
    {
    case NetDatagram::ParseResult::kNotOurs:
        return 0;   // the transport checks its own
    case NetDatagram::ParseResult::kMalformed:
        CountDrop("a malformed ping or pong", from);
        return 1;
    case NetDatagram::ParseResult::kValid:
        break;
    }
    // Pongs must match a recent ping; pings from anyone are answered.
    if (message.id == ID_UNCONNECTED_PONG && !WasPinged(from))
    {
        CountDrop("a pong nobody asked for", from);
        return 1;
    }
    // Pings are answered at once, before the game sees them, so the reply does not wait for the
    // owner's next Receive.
    if (message.id != ID_UNCONNECTED_PONG)
        AnswerPing(message.id, message.time, from);

    // Hand it to the game: the identifier, the time, and a pong's response.
    Packet* packet = new Packet();
    packet->systemAddress       = from;
    packet->guid                = RakNetGUID(message.guid);
    packet->length              = static_cast<uint32_t>(5 + message.responseLength);
    packet->bitSize             = packet->length * 8;
    packet->data                = new unsigned char[packet->length];
    packet->wasGeneratedLocally = false;
    packet->data[0] = message.id;
    memcpy(packet->data + 1, data + 1, 4);
    if (message.responseLength > 0)
        memcpy(packet->data + 5, message.response, message.responseLength);
    Queue(packet);
    return 1;
}

void RakPeerInterface::AnswerPing(uint8_t id, uint32_t time, const SystemAddress& to)
{
    // With the default of 0 incoming connections, CountOpenSlots(true) >= 0 always holds, so
    // open-connection pings go unanswered until SetMaximumIncomingConnections raises the limit.
    if (id == ID_UNCONNECTED_PING_OPEN_CONNECTIONS &&
        (CountOpenSlots(true) >= m_MaxIncoming || CountOpenSlots(false) >= static_cast<int>(m_MaxConnections)))
        return;   // asked only of ends that would take a connection
    uint8_t bytes[NetDatagram::kMaxPongBytes];
    ENetBuffer buffer;
    buffer.data       = bytes;
    // The pong echoes the ping's time, so the pinger can work out the round trip, and carries our
    // GUID and the response from SetOfflinePingResponse.
    buffer.dataLength = NetDatagram::WritePong(time, m_Guid.g, m_PingResponse.data(), m_PingResponse.size(), bytes);
    ENetAddress address;
    address.host = to.GetBinaryAddress();
    address.port = to.GetPort();
    if (enet_socket_send(m_pHost->socket, &address, &buffer, 1) < 0)
        ReportError("RakPeer::[Pong to %s could not be sent]", RakPeerWire::AddressText(to).text);
}

// The port must always match. The address must match too, unless the ping went to a broadcast
// address, in which case any sender on that port qualifies.
bool RakPeerInterface::WasPinged(const SystemAddress& from)
{
    RakNet::Time now = RakNet::GetTime();
    for (const RecentPing& recent : m_RecentPings)
        if (recent.used && now - recent.sentAt < kPongWindowMs && recent.port == from.GetPort() &&
            (recent.address == from.GetBinaryAddress() || IsBroadcast(recent.address)))
            return true;
    return false;
}
