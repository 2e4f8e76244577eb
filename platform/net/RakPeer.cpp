/*
 * Runs a peer over an ENet host. Startup opens one IPv4 host; Connect and CloseConnection move
 * per-connection slots through their states; the query methods read those slots under m_Lock.
 * m_Slots holds one Connection per transport peer, so a slot index is the transport peer's index,
 * and peer - m_pHost->peers gives it back. A slot counts as open while transport-connecting,
 * handshaking or connected. kClosing slots still match lookups, while kFree and kRefusing slots
 * never do. Shutdown stops the keeper before taking the lock, then CloseHost tears the host down
 * and frees every queued packet.
 */
#include "platform/net/RakPeer.h"

#include "platform/net/RakPeerWire.h"
#include "platform/system/Log.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

using namespace RakPeerWire;

namespace
{
    bool InitializeTransport()
    {
        // call_once runs enet_initialize once per process for all peers. Later calls return the
        // cached result, so a failure is not retried.
        static std::once_flag once;
        static bool ready = false;
        std::call_once(once, [] {
            ready = enet_initialize() == 0;
            if (!ready)
                sys::LogError("RakPeer::[The transport failed to initialise]");
        });
        return ready;
    }

    uint64_t DrawGuid()
    {
        std::random_device device;
        uint64_t value;
        // The first draw is shifted into the high half and XORed with the second. The loop ensures
        // the all-ones value that means no GUID is never handed out.
        do
            value = (static_cast<uint64_t>(device()) << 32) ^ device();
        while (value == UNASSIGNED_RAKNET_GUID.g);
        return value;
    }
}

SocketDescriptor::SocketDescriptor() : port(0), socketFamily(AF_INET)
{
    // An empty host address means bind to any local address.
    hostAddress[0] = 0;
}

SocketDescriptor::SocketDescriptor(uint16_t port_, const char* host) : port(port_), socketFamily(AF_INET)
{
    hostAddress[0] = 0;
    // snprintf cuts an over-long host name to the buffer and always terminates it.
    if (host != nullptr)
        snprintf(hostAddress, sizeof(hostAddress), "%s", host);
}

RakPeerInterface* RakPeerInterface::GetInstance()
{
    // Each instance draws its own GUID; release it with DestroyInstance, whose delete runs the
    // destructor's Shutdown.
    return new RakPeerInterface();
}

void RakPeerInterface::DestroyInstance(RakPeerInterface* peer)
{
    delete peer;
}

RakPeerInterface::RakPeerInterface()
{
    m_Guid = RakNetGUID(DrawGuid());
    memset(m_RecentPings, 0, sizeof(m_RecentPings));
}

RakPeerInterface::~RakPeerInterface()
{
    // A zero blocking time closes every connection at once without waiting for the far ends.
    Shutdown(0);
}

StartupResult RakPeerInterface::Startup(unsigned maxConnections, const SocketDescriptor* descriptors, unsigned descriptorCount, int)
{
    // The checks run in order: already started, connection count from 1 to 4000, descriptors
    // present, IPv4 only, and finally exactly one socket.
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_pHost != nullptr)
        return RAKNET_ALREADY_STARTED;
    if (maxConnections == 0 || maxConnections > 4000)
    {
        sys::LogError("RakPeer::[Startup refused: %u connections]", maxConnections);
        return INVALID_MAX_CONNECTIONS;
    }
    if (descriptors == nullptr || descriptorCount == 0)
        return INVALID_SOCKET_DESCRIPTORS;
    for (unsigned i = 0; i < descriptorCount; ++i)
        if (descriptors[i].socketFamily != AF_INET)
        {
            sys::LogError("RakPeer::[Startup refused: socket family %d is not IPv4]", descriptors[i].socketFamily);
            return SOCKET_FAMILY_NOT_SUPPORTED;
        }
    if (descriptorCount > 1)
    {
        sys::LogError("RakPeer::[Startup refused: %u sockets asked for, one is supported]", descriptorCount);
        return INVALID_SOCKET_DESCRIPTORS;
    }
    if (!InitializeTransport())
        return STARTUP_OTHER_FAILURE;

    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = descriptors[0].port;
    // Only a numeric IPv4 host is accepted here; a name or malformed text fails as a bind failure.
    if (descriptors[0].hostAddress[0] != 0 && enet_address_set_host_ip(&address, descriptors[0].hostAddress) != 0)
    {
        sys::LogError("RakPeer::[Startup refused: '%s' is not an IPv4 address]", descriptors[0].hostAddress);
        return SOCKET_FAILED_TO_BIND;
    }
    // Cleared first so that EADDRINUSE can only come from this enet_host_create call and not from
    // an earlier one.
    errno = 0;
    // The host gets kSparePeers transport peers beyond maxConnections, but Connect still limits
    // open slots to m_MaxConnections.
    m_pHost = enet_host_create(&address, maxConnections + kSparePeers, kChannelCount, 0, 0);
    if (m_pHost == nullptr)
    {
        bool inUse = errno == EADDRINUSE;
        sys::LogError("RakPeer::[Unable to open a socket on port %u: %s]", static_cast<unsigned>(descriptors[0].port),
                      inUse ? "in use" : strerror(errno));
        return inUse ? SOCKET_PORT_ALREADY_IN_USE : SOCKET_FAILED_TO_BIND;
    }
    // Received datagrams are offered to InterceptDatagram before the transport handles them.
    m_pHost->intercept          = &RakPeerInterface::InterceptDatagram;
    m_pHost->maximumPacketSize  = kMaxMessageBytes;
    m_pHost->maximumWaitingData = 4 * kMaxMessageBytes;
    // One slot for every transport peer, spares included, so slot and peer indexes always line up.
    m_Slots.assign(m_pHost->peerCount, Connection());
    m_MaxConnections = maxConnections;
    StartKeeper();
    return RAKNET_STARTED;
}

void RakPeerInterface::Shutdown(unsigned blockDuration, uint8_t, PacketPriority)
{
    // The keeper is stopped outside the lock and before CloseHost, so the host is never destroyed
    // under it. WriteHeldLines runs after the lock is released.
    StopKeeper();
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        CloseHost(blockDuration);
    }
    WriteHeldLines();
}

// Under the lock, the keeper already stopped.
void RakPeerInterface::CloseHost(unsigned blockDuration)
{
    // Runs under the lock with the keeper already stopped, and does nothing when the peer was
    // never started.
    if (m_pHost == nullptr)
        return;
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
    {
        SlotState state = m_Slots[slot].state;
        ENetPeer* peer = &m_pHost->peers[slot];
        if (state == kHandshaking || state == kConnected)
        {
            // With a blocking time the disconnect waits behind the queued messages; otherwise it
            // is sent at once. Attempts still transport-connecting are reset without a
            // notification.
            if (blockDuration > 0)
                enet_peer_disconnect_later(peer, MakeReason(kReasonNotify));
            else
                enet_peer_disconnect_now(peer, MakeReason(kReasonNotify));
            m_Slots[slot].state = kClosing;
        }
        else if (state == kTransportConnecting)
            enet_peer_reset(peer);
    }
    // Give the far ends the blocking time to confirm; nothing is reported.
    RakNet::Time end = RakNet::GetTime() + blockDuration;
    // Services the host in 10 ms steps until the time runs out or no transport peer is left
    // connected. Received data is destroyed without being reported.
    while (blockDuration > 0 && RakNet::GetTime() < end && m_pHost->connectedPeers > 0)
    {
        ENetEvent event;
        if (enet_host_service(m_pHost, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    enet_host_flush(m_pHost);
    enet_host_destroy(m_pHost);
    m_pHost = nullptr;
    // Queued packets are freed before the slots are cleared, because the early queues live inside
    // the slots.
    ReleaseQueues();
    m_Slots.clear();
    m_MaxConnections = 0;
    m_MaxIncoming = 0;
}

void RakPeerInterface::ReleaseQueues()
{
    for (Packet* packet : m_Incoming)
        DeallocatePacket(packet);
    m_Incoming.clear();
    for (Connection& connection : m_Slots)
    {
        for (Packet* packet : connection.early)
            DeallocatePacket(packet);
        connection.early.clear();
    }
}

bool RakPeerInterface::IsActive() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_pHost != nullptr;
}

void RakPeerInterface::SetMaximumIncomingConnections(unsigned short count)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_MaxIncoming = count;
}

unsigned short RakPeerInterface::GetMaximumIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_MaxIncoming;
}

unsigned RakPeerInterface::GetMaximumNumberOfPeers() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_MaxConnections;
}

uint64_t RakPeerInterface::GetDroppedDatagramCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_DroppedDatagrams;
}

unsigned short RakPeerInterface::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    unsigned short count = 0;
    // Counts only fully connected slots; attempts in progress and closing slots are left out.
    for (const Connection& connection : m_Slots)
        if (connection.state == kConnected)
            ++count;
    return count;
}

ConnectionAttemptResult RakPeerInterface::Connect(const char* host, unsigned short remotePort, const char* passwordData,
                                                  int passwordDataLength, void* publicKey, unsigned connectionSocketIndex,
                                                  unsigned attempts, unsigned timeBetweenMs, uint32_t timeoutTime)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Only socket index 0 exists, so any other index is refused.
    if (m_pHost == nullptr || host == nullptr || remotePort == 0 || connectionSocketIndex != 0)
    {
        sys::LogError("RakPeer::[Connect refused: the peer is not started or the target is incomplete]");
        return INVALID_PARAMETER;
    }
    if (publicKey != nullptr || (passwordData != nullptr && passwordDataLength > 0))
    {
        sys::LogError("RakPeer::[Connect refused: passwords and keys do not exist on this layer]");
        return publicKey != nullptr ? SECURITY_INITIALIZATION_FAILED : INVALID_PARAMETER;
    }
    ENetAddress address;
    // A numeric address is tried first, then a name lookup.
    if (enet_address_set_host_ip(&address, host) != 0 && enet_address_set_host(&address, host) != 0)
    {
        sys::LogError("RakPeer::[Connect refused: cannot resolve '%s']", host);
        return CANNOT_RESOLVE_DOMAIN_NAME;
    }
    address.port = remotePort;
    SystemAddress target;
    target.SetBinaryAddress(address.host);
    target.SetPortHostOrder(remotePort);
    // A matching slot that is still handshaking or closing reports an attempt in progress, not a
    // connection.
    int existing = FindSlotByAddress(target);
    if (existing >= 0)
        return m_Slots[existing].state == kConnected ? ALREADY_CONNECTED_TO_ENDPOINT : CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
    // Counts open slots in both directions against m_MaxConnections, so incoming connections use
    // up outgoing room too.
    if (CountOpenSlots(false) >= static_cast<int>(m_MaxConnections))
    {
        sys::LogError("RakPeer::[Connect to %s refused: all %u connections in use]", target.ToString(true, ':'), m_MaxConnections);
        return NO_FREE_CONNECTION_SLOT;
    }
    // The connect data carries kConnectMagic combined with the layer version for the far end to
    // check.
    ENetPeer* peer = enet_host_connect(m_pHost, &address, kChannelCount, kConnectMagic | kLayerVersion);
    if (peer == nullptr)
    {
        sys::LogError("RakPeer::[Connect to %s failed: no transport peer free]", target.ToString(true, ':'));
        return NO_FREE_CONNECTION_SLOT;
    }
    // Example: 6 attempts at 500 ms give a 3000 ms window. 0 attempts count as 1, and gaps under
    // 100 ms count as 100, so 0 attempts at 20 ms give 100 ms.
    unsigned window = (attempts == 0 ? 1 : attempts) * (timeBetweenMs < 100 ? 100 : timeBetweenMs);
    enet_peer_timeout(peer, 0, window, window);
    // The slot index is the transport peer's position in the host's peer array.
    int slot = static_cast<int>(peer - m_pHost->peers);
    Connection& connection = m_Slots[slot];
    connection = Connection();
    connection.state     = kTransportConnecting;
    connection.outgoing  = true;
    connection.address   = target;
    connection.address.systemIndex = static_cast<uint16_t>(slot);
    connection.deadline  = RakNet::GetTime() + window;
    // The connection's own timeout is stored for later use; a zero timeoutTime takes the default
    // set by SetTimeoutTime.
    connection.timeoutMs = timeoutTime != 0 ? timeoutTime : m_DefaultTimeoutMs;
    // Flushed so the connect request goes out now rather than at the next service.
    enet_host_flush(m_pHost);
    return CONNECTION_ATTEMPT_STARTED;
}

void RakPeerInterface::CloseConnection(const AddressOrGUID& target, bool sendDisconnectionNotification, uint8_t, PacketPriority)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int slot = FindSlot(target);
    // An unknown target, a slot already closing or one being refused is logged and otherwise
    // ignored.
    if (slot < 0 || m_Slots[slot].state == kClosing || m_Slots[slot].state == kRefusing)
    {
        sys::LogError("RakPeer::[CloseConnection: no connection to %s]", target.systemAddress.ToString(true, ':'));
        return;
    }
    Connection& connection = m_Slots[slot];
    if (sendDisconnectionNotification && (connection.state == kHandshaking || connection.state == kConnected))
    {
        // After what is already queued, so a last message (a kick) still arrives.
        enet_peer_disconnect_later(&m_pHost->peers[slot], MakeReason(kReasonNotify));
        connection.state = kClosing;
        for (Packet* packet : connection.early)
            DeallocatePacket(packet);
        connection.early.clear();
        return;
    }
    // Without a notification, or before the handshake starts, the transport peer is reset silently
    // and the slot is freed at once.
    enet_peer_reset(&m_pHost->peers[slot]);
    FreeSlot(slot);
}

ConnectionState RakPeerInterface::GetConnectionState(const AddressOrGUID& target) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int slot = FindSlot(target);
    if (slot < 0)
        return IS_NOT_CONNECTED;
    // kTransportConnecting and kHandshaking map to pending and connecting. kFree, kRefusing and
    // any other state read as not connected.
    switch (m_Slots[slot].state)
    {
    case kTransportConnecting: return IS_PENDING;
    case kHandshaking:         return IS_CONNECTING;
    case kConnected:           return IS_CONNECTED;
    case kClosing:             return IS_DISCONNECTING;
    default:                   return IS_NOT_CONNECTED;
    }
}

int RakPeerInterface::FindSlot(const AddressOrGUID& target) const
{
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
    {
        const Connection& connection = m_Slots[slot];
        if (connection.state == kFree || connection.state == kRefusing)
            continue;
        // An assigned GUID in the target takes precedence and its address is ignored; otherwise
        // the address decides. The lowest matching slot wins.
        if (target.rakNetGuid != UNASSIGNED_RAKNET_GUID ? connection.guid == target.rakNetGuid
                                                        : connection.address == target.systemAddress)
            return static_cast<int>(slot);
    }
    return -1;
}

int RakPeerInterface::FindSlotByAddress(const SystemAddress& address) const
{
    return FindSlot(AddressOrGUID(address));
}

int RakPeerInterface::CountOpenSlots(bool incomingOnly) const
{
    int count = 0;
    for (const Connection& connection : m_Slots)
        if (connection.state == kTransportConnecting || connection.state == kHandshaking || connection.state == kConnected)
            if (!incomingOnly || !connection.outgoing)
                ++count;
    return count;
}

void RakPeerInterface::FreeSlot(int slot)
{
    Connection& connection = m_Slots[slot];
    for (Packet* packet : connection.early)
        DeallocatePacket(packet);
    // The slot's early packets are released before the whole slot is reset to a fresh Connection.
    connection = Connection();
}

int RakPeerInterface::GetAveragePing(const AddressOrGUID& target) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int slot = FindSlot(target);
    if (slot < 0 || m_Slots[slot].state != kConnected)
        return -1;
    // The round-trip figures come from the transport peer: the smoothed value here, the last and
    // lowest in the next two methods. Each returns -1 unless the target is fully connected.
    return static_cast<int>(m_pHost->peers[slot].roundTripTime);
}

int RakPeerInterface::GetLastPing(const AddressOrGUID& target) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int slot = FindSlot(target);
    if (slot < 0 || m_Slots[slot].state != kConnected)
        return -1;
    return static_cast<int>(m_pHost->peers[slot].lastRoundTripTime);
}

int RakPeerInterface::GetLowestPing(const AddressOrGUID& target) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int slot = FindSlot(target);
    if (slot < 0 || m_Slots[slot].state != kConnected)
        return -1;
    return static_cast<int>(m_pHost->peers[slot].lowestRoundTripTime);
}

void RakPeerInterface::SetTimeoutTime(uint32_t timeMS, const SystemAddress& target)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // An unassigned target also becomes the default for later connections and applies to every
    // slot in use.
    if (target == UNASSIGNED_SYSTEM_ADDRESS)
        m_DefaultTimeoutMs = timeMS;
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
    {
        Connection& connection = m_Slots[slot];
        if (connection.state == kFree || (target != UNASSIGNED_SYSTEM_ADDRESS && connection.address != target))
            continue;
        connection.timeoutMs = timeMS;
        // Only handshaking and connected slots get the new timeout on their transport peer; the
        // other slots just record it.
        if (connection.state == kHandshaking || connection.state == kConnected)
            enet_peer_timeout(&m_pHost->peers[slot], 0, timeMS, timeMS);
    }
}

RakNetStatistics* RakPeerInterface::GetStatistics(const SystemAddress& target, RakNetStatistics* rns)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int slot = FindSlotByAddress(target);
    if (slot < 0 || m_Slots[slot].state != kConnected)
        return nullptr;
    Connection& connection = m_Slots[slot];
    // The traffic figures are rolled before they are copied out.
    RollTraffic(connection.traffic);
    // With rns null the result goes to m_Statistics, which the next such call overwrites.
    RakNetStatistics* out = rns != nullptr ? rns : &m_Statistics;
    memset(out, 0, sizeof(*out));
    for (int metric = 0; metric < RNS_PER_SECOND_METRICS_COUNT; ++metric)
    {
        out->valueOverLastSecond[metric] = connection.traffic.lastSecond[metric];
        out->runningTotal[metric]        = connection.traffic.total[metric];
    }
    out->connectionStartTime = connection.startTimeUs;
    out->messagesSent        = connection.traffic.messagesSent;
    out->messagesReceived    = connection.traffic.messagesReceived;
    // The transport's loss is scaled to 0..1: a packetLoss of half ENET_PEER_PACKET_LOSS_SCALE
    // gives 0.5.
    out->packetlossTotal     = static_cast<float>(m_pHost->peers[slot].packetLoss) / static_cast<float>(ENET_PEER_PACKET_LOSS_SCALE);
    return out;
}

SystemAddress RakPeerInterface::GetMyBoundAddress(int socketIndex) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return socketIndex == 0 ? BoundAddress() : UNASSIGNED_SYSTEM_ADDRESS;
}

SystemAddress RakPeerInterface::BoundAddress() const
{
    SystemAddress bound = UNASSIGNED_SYSTEM_ADDRESS;
    ENetAddress address;
    // The address comes from the socket itself, so a start on port 0 reports the port the system
    // chose.
    if (m_pHost == nullptr || enet_socket_get_address(m_pHost->socket, &address) != 0)
        return bound;
    bound.SetBinaryAddress(address.host);
    bound.SetPortHostOrder(address.port);
    return bound;
}

SystemAddress RakPeerInterface::GetExternalID(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // An unassigned target returns the external ID held by the first connected slot.
    for (const Connection& connection : m_Slots)
        if (connection.state == kConnected && (target == UNASSIGNED_SYSTEM_ADDRESS || connection.address == target))
            return connection.externalId;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

SystemAddress RakPeerInterface::GetSystemAddressFromIndex(unsigned index) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Only connected slots count, in slot order: index 2 returns the third connected slot, and the
    // result is unassigned when there are fewer.
    for (const Connection& connection : m_Slots)
        if (connection.state == kConnected && index-- == 0)
            return connection.address;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

RakNetGUID RakPeerInterface::GetGUIDFromIndex(unsigned index) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const Connection& connection : m_Slots)
        if (connection.state == kConnected && index-- == 0)
            return connection.guid;
    return UNASSIGNED_RAKNET_GUID;
}

SystemAddress RakPeerInterface::GetSystemAddressFromGuid(const RakNetGUID& guid) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Asking for our own GUID returns our bound address.
    if (guid == m_Guid)
        return BoundAddress();
    int slot = FindSlot(AddressOrGUID(guid));
    return slot >= 0 ? m_Slots[slot].address : UNASSIGNED_SYSTEM_ADDRESS;
}

RakNetGUID RakPeerInterface::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // An unassigned address is read as asking for our own GUID.
    if (address == UNASSIGNED_SYSTEM_ADDRESS)
        return m_Guid;
    int slot = FindSlotByAddress(address);
    return slot >= 0 ? m_Slots[slot].guid : UNASSIGNED_RAKNET_GUID;
}

bool RakPeerInterface::GetConnectionList(SystemAddress* remoteSystems, unsigned short* numberOfSystems) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (numberOfSystems == nullptr)
        return false;
    // With a null array the method only counts. Otherwise it fills at most *numberOfSystems
    // entries: with room for 4 and 6 connected, 4 are written and 4 is returned.
    unsigned short room = remoteSystems != nullptr ? *numberOfSystems : 0;
    unsigned short count = 0;
    for (const Connection& connection : m_Slots)
        if (connection.state == kConnected)
        {
            if (count < room)
                remoteSystems[count] = connection.address;
            ++count;
        }
    *numberOfSystems = remoteSystems != nullptr && count > room ? room : count;
    return true;
}
