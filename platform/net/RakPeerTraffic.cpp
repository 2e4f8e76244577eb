// The connected side of the peer: sending, the service loop that turns
// transport events into packets, the handshake and the traffic counters.
#include "platform/net/RakPeer.h"

#include "platform/net/BitStream.h"
#include "platform/net/NetDatagram.h"
#include "platform/net/RakPeerWire.h"
#include "platform/system/Log.h"

#include <enet/enet.h>

#include <cstring>

using namespace RakPeerWire;

namespace
{
    // The peer whose host is being serviced on this thread; the transport's
    // datagram hook has no user pointer of its own.
    thread_local RakPeerInterface* t_ServicingPeer = nullptr;

    // Installs a peer as this thread's servicing peer for one scope. On exit it puts back whatever
    // was installed before, so a nested scope restores the outer peer instead of clearing it.
    struct ServicingScope
    {
        explicit ServicingScope(RakPeerInterface* peer) : previous(t_ServicingPeer) { t_ServicingPeer = peer; }
        ~ServicingScope() { t_ServicingPeer = previous; }
        RakPeerInterface* previous;
    };

    // Limits the events handled in one Service call, so a burst of events or repeated transport
    // errors cannot keep the lock forever. Anything left waits for the next call.
    const int kMaxEventsPerService = 1024;
    // The most messages per connection held back while the handshake is still running.
    const size_t kMaxEarlyMessages = 64;

    // UNRELIABLE is sent unsequenced; UNRELIABLE_SEQUENCED is sent unreliable, which ENet
    // sequences within the channel. Every other reliability value is sent reliable.
    enet_uint32 PacketFlags(PacketReliability reliability)
    {
        switch (reliability)
        {
        case UNRELIABLE:           return ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
        case UNRELIABLE_SEQUENCED: return ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
        default:                   return ENET_PACKET_FLAG_RELIABLE;
        }
    }
}

// Null outside a ServicingScope on this thread.
RakPeerInterface* RakPeerWire::CurrentServicingPeer()
{
    return t_ServicingPeer;
}

uint32_t RakPeerInterface::Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
                                char orderingChannel, const AddressOrGUID& target, bool broadcast, uint32_t forceReceiptNumber)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Every refusal returns 0, which Send never hands out as a receipt.
    if (m_pHost == nullptr || data == nullptr || length <= 0 || static_cast<uint32_t>(length) > kMaxMessageBytes ||
        reliability < UNRELIABLE || reliability >= NUMBER_OF_RELIABILITIES || orderingChannel < 0 ||
        orderingChannel >= kNumberOfOrderingChannels)
    {
        sys::LogError("RakPeer::[Send refused: %d bytes, reliability %d, channel %d]", length, static_cast<int>(reliability),
                      static_cast<int>(orderingChannel));
        return 0;
    }
    bool sent = false;
    if (broadcast)
    {
        // For a broadcast, the target names the one system that is skipped; an undefined target
        // skips none.
        int excluded = target.IsUndefined() ? -1 : FindSlot(target);
        for (size_t slot = 0; slot < m_Slots.size(); ++slot)
            if (m_Slots[slot].state == kConnected && static_cast<int>(slot) != excluded)
                sent |= SendTo(static_cast<int>(slot), reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length),
                               reliability, orderingChannel, priority);
    }
    else
    {
        int slot = FindSlot(target);
        if (slot < 0 || m_Slots[slot].state != kConnected)
        {
            sys::LogError("RakPeer::[Send refused: no connection to %s]", target.systemAddress.ToString(true, ':'));
            return 0;
        }
        sent = SendTo(slot, reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length), reliability, orderingChannel, priority);
    }
    // A broadcast counts as sent if at least one connected slot took the message. A broadcast that
    // reached no slot returns 0.
    if (!sent)
        return 0;
    // A forced receipt number is returned as given and does not move the counter. Otherwise the
    // counter skips 0 when it wraps, so a counter at 0xFFFFFFFF returns that value and then
    // becomes 1.
    uint32_t receipt = forceReceiptNumber != 0 ? forceReceiptNumber : m_NextReceipt++;
    if (m_NextReceipt == 0)
        m_NextReceipt = 1;
    return receipt;
}

// Takes no lock of its own: the call it makes does.
uint32_t RakPeerInterface::Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                                char orderingChannel, const AddressOrGUID& target, bool broadcast, uint32_t forceReceiptNumber)
{
    // The byte count is cast to int; the other Send then refuses a count of zero or one past
    // kMaxMessageBytes.
    if (bitStream == nullptr)
        return 0;
    return Send(reinterpret_cast<const char*>(bitStream->GetData()), static_cast<int>(bitStream->GetNumberOfBytesUsed()),
                priority, reliability, orderingChannel, target, broadcast, forceReceiptNumber);
}

// The caller holds the lock and has checked that the slot is connected. A slot's index in m_Slots
// is also its ENet peer's index. Once enet_peer_send succeeds the transport owns the packet, so
// only a failed send destroys it here.
bool RakPeerInterface::SendTo(int slot, const uint8_t* data, size_t length, PacketReliability reliability, int orderingChannel,
                              PacketPriority priority)
{
    ENetPacket* packet = enet_packet_create(data, length, PacketFlags(reliability));
    if (packet == nullptr || enet_peer_send(&m_pHost->peers[slot], ChannelOf(reliability, orderingChannel), packet) != 0)
    {
        if (packet != nullptr)
            enet_packet_destroy(packet);
        sys::LogError("RakPeer::[Send to %s failed in the transport]", m_Slots[slot].address.ToString(true, ':'));
        return false;
    }
    // User bytes count the payload; actual bytes add kMessageOverheadBytes for framing.
    CountTraffic(slot, USER_MESSAGE_BYTES_PUSHED, ACTUAL_BYTES_SENT, length);
    m_Slots[slot].traffic.messagesSent++;
    // Sends at once instead of waiting for the next host service.
    if (priority == IMMEDIATE_PRIORITY)
        enet_host_flush(m_pHost);
    return true;
}

// The transport is serviced only when the queue is empty, so packets already queued come out
// before new datagrams are read. The caller owns the returned packet and must pass it to
// DeallocatePacket.
Packet* RakPeerInterface::Receive()
{
    WriteHeldLines();   // what the keeper found while the owner was away comes first
    std::lock_guard<std::mutex> lock(m_Lock);
    m_LastReceive = RakNet::GetTime();
    if (m_pHost == nullptr)
        return nullptr;
    if (m_Incoming.empty())
        Service();
    if (m_Incoming.empty())
        return nullptr;
    Packet* packet = m_Incoming.front();
    m_Incoming.pop_front();
    return packet;
}

// Frees the data array and the packet, matching how HandleReceive and QueueEvent allocate them.
void RakPeerInterface::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    delete[] packet->data;
    delete packet;
}

// Under the lock, on the owner's thread (Receive) or on the keeper's.
void RakPeerInterface::Service()
{
    // Lets the datagram hook, which runs inside enet_host_service, find this peer.
    ServicingScope scope(this);
    for (int i = 0; i < kMaxEventsPerService && m_pHost != nullptr; ++i)
    {
        ENetEvent event;
        // A timeout of 0 only polls, and a result of 0 means no event is waiting.
        int result = enet_host_service(m_pHost, &event, 0);
        if (result == 0)
            break;
        if (result < 0)
        {
            // An oversized datagram or a socket error; the datagram is gone, go on.
            CountDrop("a datagram the transport could not take", UNASSIGNED_SYSTEM_ADDRESS);
            continue;
        }
        HandleEvent(event);
    }
    // Runs after every service, even one that found no events, so stalled handshakes expire
    // without traffic.
    CheckDeadlines();
}

void RakPeerInterface::HandleEvent(ENetEvent& event)
{
    // The slot is the event peer's offset in the host's peer array.
    int slot = static_cast<int>(event.peer - m_pHost->peers);
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
        HandleConnect(slot, event.data);
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        HandleReceive(slot, event.channelID, event.packet->data, event.packet->dataLength);
        // HandleReceive has copied the bytes, so the transport packet can go right away.
        enet_packet_destroy(event.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        HandleDisconnect(slot, event.data);
        break;
    default:
        break;
    }
}

void RakPeerInterface::HandleConnect(int slot, uint32_t data)
{
    Connection& connection = m_Slots[slot];
    ENetPeer* peer = &m_pHost->peers[slot];
    // A connection started from this side: the transport link is up, and it is reported only after
    // the other side's handshake arrives. ENet's minimum and maximum timeout are both set to the
    // connection's timeoutMs.
    if (connection.state == kTransportConnecting)
    {
        connection.state    = kHandshaking;
        connection.deadline = RakNet::GetTime() + kHandshakeTimeoutMs;
        enet_peer_timeout(peer, 0, connection.timeoutMs, connection.timeoutMs);
        SendHandshake(slot);
        return;
    }
    // An incoming connection.
    connection = Connection();
    connection.outgoing = false;
    connection.address.SetBinaryAddress(peer->address.host);
    connection.address.SetPortHostOrder(peer->address.port);
    connection.address.systemIndex = static_cast<uint16_t>(slot);
    // The connect data must hold kConnectMagic in its upper three bytes and this side's layer
    // version in the low byte.
    if ((data & 0xFFFFFF00u) != kConnectMagic || (data & 0xFFu) != kLayerVersion)
    {
        ReportError("RakPeer::[Refused %s: layer version %u]", AddressText(connection.address).text, data & 0xFFu);
        Refuse(slot, MakeReason(kReasonIncompatible));
        return;
    }
    if (FindSlotByAddress(connection.address) >= 0)
    {
        Refuse(slot, MakeReason(kReasonAlreadyConnected));
        return;
    }
    if (CountOpenSlots(true) >= m_MaxIncoming || CountOpenSlots(false) >= static_cast<int>(m_MaxConnections))
    {
        Refuse(slot, MakeReason(kReasonFull));
        return;
    }
    connection.state     = kHandshaking;
    connection.deadline  = RakNet::GetTime() + kHandshakeTimeoutMs;
    connection.timeoutMs = m_DefaultTimeoutMs;
    enet_peer_timeout(peer, 0, connection.timeoutMs, connection.timeoutMs);
    SendHandshake(slot);
}

// kRefusing makes HandleReceive drop what still arrives, and CheckDeadlines skips the slot. The
// slot is freed when the transport reports the disconnect, and HandleDisconnect queues no event
// for this state.
void RakPeerInterface::Refuse(int slot, uint32_t reason)
{
    m_Slots[slot].state = kRefusing;
    enet_peer_disconnect(&m_pHost->peers[slot], reason);
}

// Tells the other side this layer version, this GUID and the address the other side is seen at. It
// goes reliable on the internal channel, which ChannelOf never gives to user messages because it
// starts at 1. A failed send is only reported.
void RakPeerInterface::SendHandshake(int slot)
{
    NetDatagram::Handshake handshake;
    handshake.version     = kLayerVersion;
    handshake.guid        = m_Guid.g;
    handshake.seenAddress = m_Slots[slot].address.GetBinaryAddress();
    handshake.seenPort    = m_Slots[slot].address.GetPort();
    uint8_t bytes[NetDatagram::kHandshakeBytes];
    size_t length = NetDatagram::WriteHandshake(handshake, bytes);
    ENetPacket* packet = enet_packet_create(bytes, length, ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr || enet_peer_send(&m_pHost->peers[slot], kInternalChannel, packet) != 0)
    {
        if (packet != nullptr)
            enet_packet_destroy(packet);
        ReportError("RakPeer::[Unable to send the handshake to %s]", AddressText(m_Slots[slot].address).text);
    }
}

void RakPeerInterface::HandleReceive(int slot, unsigned channel, const uint8_t* data, size_t length)
{
    Connection& connection = m_Slots[slot];
    if (connection.state != kHandshaking && connection.state != kConnected)
        return;   // closing or refused: whatever still arrives is not delivered
    if (channel == kInternalChannel)
    {
        HandleHandshake(slot, data, length);
        return;
    }
    // Empty user messages are never delivered.
    if (length == 0)
    {
        CountDrop("an empty message", connection.address);
        return;
    }
    // Counted as received here even if Queue later drops it. The guid is the connection's guid,
    // which is not yet set while the handshake runs; HandleHandshake fixes it for held messages.
    Packet* packet = new Packet();
    packet->systemAddress       = connection.address;
    packet->guid                = connection.guid;
    packet->length              = static_cast<uint32_t>(length);
    packet->bitSize             = static_cast<uint32_t>(length * 8);
    packet->data                = new unsigned char[length];
    packet->wasGeneratedLocally = false;
    memcpy(packet->data, data, length);
    CountTraffic(slot, USER_MESSAGE_BYTES_RECEIVED_PROCESSED, ACTUAL_BYTES_RECEIVED, length);
    connection.traffic.messagesReceived++;
    if (connection.state == kConnected)
    {
        Queue(packet);
        return;
    }
    // Messages past the limit during the handshake are dropped, not queued.
    if (connection.early.size() >= kMaxEarlyMessages)
    {
        DeallocatePacket(packet);
        CountDrop("a message before the handshake, past the limit", connection.address);
        return;
    }
    connection.early.push_back(packet);
}

void RakPeerInterface::HandleHandshake(int slot, const uint8_t* data, size_t length)
{
    Connection& connection = m_Slots[slot];
    NetDatagram::Handshake handshake;
    // Only the first valid handshake is taken. One arriving later, or while the slot is in any
    // other state, is dropped as repeated.
    if (connection.state != kHandshaking || !NetDatagram::ParseHandshake(data, length, &handshake) ||
        handshake.version != kLayerVersion || handshake.guid == UNASSIGNED_RAKNET_GUID.g)
    {
        CountDrop("a malformed or repeated handshake", connection.address);
        return;
    }
    connection.guid             = RakNetGUID(handshake.guid);
    connection.guid.systemIndex = static_cast<uint16_t>(slot);
    // externalId is this side's address as the other side reports seeing it.
    connection.externalId.SetBinaryAddress(handshake.seenAddress);
    connection.externalId.SetPortHostOrder(handshake.seenPort);
    connection.state              = kConnected;
    connection.startTimeUs        = RakNet::GetTimeUS();
    connection.traffic.secondStart = RakNet::GetTime();
    // The connect event goes first, so the application sees the connection before any early
    // message. Held messages then pass through Queue, where the queue limit still applies.
    QueueEvent(connection.outgoing ? ID_CONNECTION_REQUEST_ACCEPTED : ID_NEW_INCOMING_CONNECTION, slot);
    for (Packet* packet : connection.early)
    {
        packet->guid = connection.guid;
        Queue(packet);
    }
    connection.early.clear();
}

void RakPeerInterface::HandleDisconnect(int slot, uint32_t data)
{
    Connection& connection = m_Slots[slot];
    // The reason is the low byte, and the sender's layer version is the next byte, as MakeReason
    // builds it.
    uint8_t reason = static_cast<uint8_t>(data & 0xFF);
    // Only a connection this side started and that is not yet connected counts as a failed
    // attempt.
    bool attempt = connection.outgoing && (connection.state == kTransportConnecting || connection.state == kHandshaking);
    if (attempt)
    {
        switch (reason)
        {
        case kReasonFull:
            QueueEvent(ID_NO_FREE_INCOMING_CONNECTIONS, slot);
            break;
        case kReasonAlreadyConnected:
            QueueEvent(ID_ALREADY_CONNECTED, slot);
            break;
        case kReasonIncompatible:
        {
            // The first byte is the refuser's version and the second this side's. For example, a
            // refusal carrying 0x203 is reason 3 from a peer at version 2, giving {2, 1}.
            const uint8_t versions[2] = { static_cast<uint8_t>(data >> 8), kLayerVersion };
            QueueEvent(ID_INCOMPATIBLE_PROTOCOL_VERSION, slot, versions, sizeof(versions));
            break;
        }
        default:
            QueueEvent(ID_CONNECTION_ATTEMPT_FAILED, slot);
            break;
        }
    }
    else if (connection.state == kConnected)
        QueueEvent(reason == kReasonTimeout ? ID_CONNECTION_LOST : ID_DISCONNECTION_NOTIFICATION, slot);
    // Freed last, because QueueEvent reads the slot's address and guid.
    FreeSlot(slot);
}

// Applies to slots still connecting or handshaking; connected and refusing slots are left to the
// transport timeout.
void RakPeerInterface::CheckDeadlines()
{
    if (m_pHost == nullptr)
        return;
    RakNet::Time now = RakNet::GetTime();
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
    {
        Connection& connection = m_Slots[slot];
        if ((connection.state != kTransportConnecting && connection.state != kHandshaking) || now < connection.deadline)
            continue;
        if (connection.outgoing)
            QueueEvent(ID_CONNECTION_ATTEMPT_FAILED, static_cast<int>(slot));
        else
            ReportError("RakPeer::[%s never completed its handshake]", AddressText(connection.address).text);
        // enet_peer_reset drops the transport peer at once and raises no disconnect event, so the
        // slot is freed here, not in HandleDisconnect.
        enet_peer_reset(&m_pHost->peers[slot]);
        FreeSlot(static_cast<int>(slot));
    }
}

// Builds a packet whose first byte is the event id, followed by any extra bytes. It skips Queue,
// so kMaxQueuedPackets does not apply.
void RakPeerInterface::QueueEvent(uint8_t id, int slot, const uint8_t* extra, size_t extraLength)
{
    Packet* packet = new Packet();
    packet->systemAddress       = m_Slots[slot].address;
    packet->guid                = m_Slots[slot].guid;
    packet->length              = static_cast<uint32_t>(1 + extraLength);
    packet->bitSize             = packet->length * 8;
    packet->data                = new unsigned char[packet->length];
    packet->wasGeneratedLocally = true;
    packet->data[0]             = id;
    if (extraLength > 0)
        memcpy(packet->data + 1, extra, extraLength);
    m_Incoming.push_back(packet);   // events are never dropped
}

// Takes ownership of the packet and frees it when the queue is full.
void RakPeerInterface::Queue(Packet* packet)
{
    if (m_Incoming.size() >= kMaxQueuedPackets)
    {
        CountDrop("a message past the receive queue's limit", packet->systemAddress);
        DeallocatePacket(packet);
        return;
    }
    m_Incoming.push_back(packet);
}

// The window is rolled first, so the bytes land in the second now running.
void RakPeerInterface::CountTraffic(int slot, RNSPerSecondMetrics user, RNSPerSecondMetrics actual, size_t bytes)
{
    Traffic& traffic = m_Slots[slot].traffic;
    RollTraffic(traffic);
    traffic.current[user] += bytes;
    traffic.total[user] += bytes;
    traffic.current[actual] += bytes + kMessageOverheadBytes;
    traffic.total[actual] += bytes + kMessageOverheadBytes;
}

// For example, with secondStart at 5000, a call at 6300 moves current into lastSecond and sets
// secondStart to 6000, keeping whole-second steps. A call at 8300 finds a full second with no
// traffic, so lastSecond becomes 0 and the window restarts at 8300.
void RakPeerInterface::RollTraffic(Traffic& traffic)
{
    RakNet::Time now = RakNet::GetTime();
    RakNet::Time elapsed = now - traffic.secondStart;
    if (elapsed < 1000)
        return;
    for (int metric = 0; metric < RNS_PER_SECOND_METRICS_COUNT; ++metric)
    {
        traffic.lastSecond[metric] = elapsed < 2000 ? traffic.current[metric] : 0;
        traffic.current[metric] = 0;
    }
    traffic.secondStart = elapsed < 2000 ? traffic.secondStart + 1000 : now;
}

// Every drop is counted, but at most one line is logged per second. m_DropLogged lets the first
// drop log whatever m_LastDropLog starts at.
void RakPeerInterface::CountDrop(const char* reason, const SystemAddress& from)
{
    ++m_DroppedDatagrams;
    RakNet::Time now = RakNet::GetTime();
    if (m_DropLogged && now - m_LastDropLog < 1000)
        return;   // a flood must not flood the log as well
    m_DropLogged  = true;
    m_LastDropLog = now;
    ReportError("RakPeer::[Dropped %s from %s (%llu dropped so far)]", reason, AddressText(from).text,
                static_cast<unsigned long long>(m_DroppedDatagrams));
}
