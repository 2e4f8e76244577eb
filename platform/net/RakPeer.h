// platform/net/RakPeer.h
//
// RakPeerInterface is one network end: a UDP socket that listens for and
// makes connections, sends messages on them and hands out what arrives. The
// game client, the game server and the master-server link each own one,
// made by RakPeerInterface::GetInstance and freed by DestroyInstance.
//
// A connection is made in two steps: the transport connects (with attempts
// and a time-out), then each end sends a short handshake with its GUID and
// the address it sees the other end at. Only then is the connection
// reported (ID_CONNECTION_REQUEST_ACCEPTED to the end that connected,
// ID_NEW_INCOMING_CONNECTION to the one that accepted) and counted; messages
// that overtake the handshake wait for it. A full end refuses with
// ID_NO_FREE_INCOMING_CONNECTIONS; a closed connection is reported as
// ID_DISCONNECTION_NOTIFICATION, one that stopped answering within the
// time-out as ID_CONNECTION_LOST (MessageIdentifiers.h has the whole set).
//
// Every (reliability, ordering channel) pair is a stream of its own, so an
// unreliable stream never waits for a reliable resend (PacketPriority.h).
// Unconnected pings and pongs are raw datagrams on the same socket; pings are
// answered at once, and a pong is accepted only from an address (or, for a
// broadcast, a port) that was pinged in the last few seconds.
//
// Receive services the socket, sends what is queued and fills the queue of
// packets. Call it every frame and release each packet with DeallocatePacket.
// Every datagram is checked before use; bad ones are dropped, counted
// (GetDroppedDatagramCount) and logged at most once a second.
//
// Threads: one thread owns a peer and makes every call on it. Between Startup
// and Shutdown the peer also has a keeper thread of its own, because the game
// holds its loop for seconds while it builds a world (a map loading after a
// join, the server starting its map) and the far ends would otherwise give
// the silent end up as lost. Every 25 ms the keeper looks at the peer; when
// the owner has not called Receive for 100 ms it services the socket in the
// owner's place: it sends what is queued and the acknowledgements, answers
// connection pings and unconnected pings, resends, runs the deadlines, and
// queues whatever arrives, in arrival order, for the owner's next Receive.
// One lock guards the peer's state and every transport call: each public
// call takes it, the keeper holds it while it services, and Shutdown joins
// the keeper without it. The keeper never logs; its lines wait in the peer
// and are written by the owner's next Receive or Shutdown.
#pragma once

#include "platform/net/MessageIdentifiers.h"
#include "platform/net/PacketPriority.h"
#include "platform/net/RakNetGUID.h"
#include "platform/net/RakNetStatistics.h"
#include "platform/net/RakNetTime.h"
#include "platform/net/SystemAddress.h"

#include <sys/socket.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class BitStream;
struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
struct _ENetAddress;

// Where to listen: a port (0 = any free one) and a host address (empty = all).
// Only IPv4 exists on this layer.
struct SocketDescriptor
{
    SocketDescriptor();
    SocketDescriptor(uint16_t port, const char* hostAddress);

    uint16_t port;
    char     hostAddress[32];
    short    socketFamily;     // AF_INET
};

// One received message or event; byte 0 of data is its identifier.
struct Packet
{
    SystemAddress  systemAddress;   // the sender
    RakNetGUID     guid;            // the sender's
    uint32_t       length;          // bytes
    uint32_t       bitSize;
    unsigned char* data;
    bool           wasGeneratedLocally;   // an event of this peer, not a message
};

// A connection named by GUID when one is given, else by address.
struct AddressOrGUID
{
    AddressOrGUID(const SystemAddress& address) : rakNetGuid(), systemAddress(address) {}
    AddressOrGUID(const RakNetGUID& guid) : rakNetGuid(guid), systemAddress(UNASSIGNED_SYSTEM_ADDRESS) {}
    AddressOrGUID(const Packet* packet) : rakNetGuid(packet->guid), systemAddress(packet->systemAddress) {}

    bool IsUndefined() const { return rakNetGuid == UNASSIGNED_RAKNET_GUID && systemAddress == UNASSIGNED_SYSTEM_ADDRESS; }

    RakNetGUID    rakNetGuid;
    SystemAddress systemAddress;
};

enum StartupResult
{
    RAKNET_STARTED,
    RAKNET_ALREADY_STARTED,
    INVALID_SOCKET_DESCRIPTORS,
    INVALID_MAX_CONNECTIONS,
    SOCKET_FAMILY_NOT_SUPPORTED,
    SOCKET_PORT_ALREADY_IN_USE,
    SOCKET_FAILED_TO_BIND,
    STARTUP_OTHER_FAILURE
};

enum ConnectionAttemptResult
{
    CONNECTION_ATTEMPT_STARTED,
    INVALID_PARAMETER,
    CANNOT_RESOLVE_DOMAIN_NAME,
    ALREADY_CONNECTED_TO_ENDPOINT,
    CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS,
    SECURITY_INITIALIZATION_FAILED,
    NO_FREE_CONNECTION_SLOT
};

enum ConnectionState
{
    IS_PENDING,          // transport connecting
    IS_CONNECTING,       // handshake under way
    IS_CONNECTED,
    IS_DISCONNECTING,
    IS_NOT_CONNECTED
};

class RakPeerInterface
{
public:
    static RakPeerInterface* GetInstance();
    static void              DestroyInstance(RakPeerInterface* peer);
    ~RakPeerInterface();

    // Opens the socket for up to maxConnections connections, incoming and
    // outgoing together. Exactly one IPv4 descriptor.
    StartupResult Startup(unsigned maxConnections, const SocketDescriptor* descriptors, unsigned descriptorCount,
                          int threadPriority = -99999);
    bool          IsActive() const;
    // Closes every connection (with notification) and the socket; with a
    // blocking time, waits up to that long for the far ends to confirm. The
    // keeper is stopped first.
    void          Shutdown(unsigned blockDuration, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);

    void           SetMaximumIncomingConnections(unsigned short count);   // 0 until set
    unsigned short GetMaximumIncomingConnections() const;
    unsigned short NumberOfConnections() const;                          // handshake complete
    unsigned       GetMaximumNumberOfPeers() const;

    // Starts a connection attempt; the outcome arrives later as a packet. No
    // password or public key exists on this layer (either refuses the call).
    ConnectionAttemptResult Connect(const char* host, unsigned short remotePort, const char* passwordData,
                                    int passwordDataLength, void* publicKey = nullptr, unsigned connectionSocketIndex = 0,
                                    unsigned sendConnectionAttemptCount = 12, unsigned timeBetweenSendConnectionAttemptsMS = 500,
                                    uint32_t timeoutTime = 0);
    void CloseConnection(const AddressOrGUID& target, bool sendDisconnectionNotification, uint8_t orderingChannel = 0,
                         PacketPriority priority = LOW_PRIORITY);
    ConnectionState GetConnectionState(const AddressOrGUID& target) const;

    // Sends to one connection, or with broadcast to every connection except
    // the target (the unassigned address excludes nobody). Returns a non-zero
    // receipt number, or 0 when nothing was sent.
    uint32_t Send(const char* data, int length, PacketPriority priority, PacketReliability reliability, char orderingChannel,
                  const AddressOrGUID& target, bool broadcast, uint32_t forceReceiptNumber = 0);
    uint32_t Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability, char orderingChannel,
                  const AddressOrGUID& target, bool broadcast, uint32_t forceReceiptNumber = 0);

    Packet* Receive();                       // null when nothing waits
    void    DeallocatePacket(Packet* packet);   // touches no state of the peer

    // Unconnected ping; the pong carries our send time back.
    bool Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections, unsigned connectionSocketIndex = 0);
    void SetOfflinePingResponse(const char* data, unsigned length);   // at most 400 bytes

    int  GetAveragePing(const AddressOrGUID& target) const;   // ms, -1 when not connected
    int  GetLastPing(const AddressOrGUID& target) const;
    int  GetLowestPing(const AddressOrGUID& target) const;
    void SetTimeoutTime(uint32_t timeMS, const SystemAddress& target);   // unassigned: every connection and the default
    void SetOccasionalPing(bool) {}                  // connections are always pinged
    void SetUnreliableTimeout(uint32_t) {}           // unreliable messages are never held back
    void AllowConnectionResponseIPMigration(bool) {} // answers must come from the address connected to

    // Traffic of one connection; null when there is none. Without rns the
    // record is the peer's own, overwritten by the next call.
    RakNetStatistics* GetStatistics(const SystemAddress& target, RakNetStatistics* rns = nullptr);

    const RakNetGUID& GetMyGUID() const { return m_Guid; }   // drawn at construction, never changed
    SystemAddress     GetMyBoundAddress(int socketIndex = 0) const;
    // Our address as the far end sees it (the unassigned target: the first connection).
    SystemAddress     GetExternalID(const SystemAddress& target) const;
    // The index-th connection, counting connected ones in slot order.
    SystemAddress     GetSystemAddressFromIndex(unsigned index) const;
    RakNetGUID        GetGUIDFromIndex(unsigned index) const;
    SystemAddress     GetSystemAddressFromGuid(const RakNetGUID& guid) const;
    RakNetGUID        GetGuidFromSystemAddress(const SystemAddress& address) const;
    bool              GetConnectionList(SystemAddress* remoteSystems, unsigned short* numberOfSystems) const;

    uint64_t GetDroppedDatagramCount() const;

    static const unsigned kSparePeers          = 4;     // room to refuse connections when full
    static const unsigned kMaxQueuedPackets    = 8192;
    static const uint32_t kDefaultTimeoutMs    = 10000;
    static const uint32_t kHandshakeTimeoutMs  = 5000;
    static const uint32_t kMaxMessageBytes     = 1024 * 1024;
    static const unsigned kKeeperPeriodMs      = 25;    // how often the keeper looks
    static const unsigned kOwnerAwayMs         = 100;   // no Receive for this long: the keeper services

private:
    enum SlotState { kFree, kTransportConnecting, kHandshaking, kConnected, kClosing, kRefusing };

    struct Traffic
    {
        uint64_t     current[RNS_PER_SECOND_METRICS_COUNT];
        uint64_t     lastSecond[RNS_PER_SECOND_METRICS_COUNT];
        uint64_t     total[RNS_PER_SECOND_METRICS_COUNT];
        RakNet::Time secondStart;
        uint32_t     messagesSent;
        uint32_t     messagesReceived;
    };

    struct Connection
    {
        SlotState            state = kFree;
        bool                 outgoing = false;
        SystemAddress        address;
        RakNetGUID           guid;
        SystemAddress        externalId;        // we, as the far end sees us
        RakNet::Time         deadline = 0;      // for the transport attempt or the handshake
        uint32_t             timeoutMs = kDefaultTimeoutMs;
        RakNet::TimeUS       startTimeUs = 0;
        Traffic              traffic = {};
        std::vector<Packet*> early;             // messages that overtook the handshake
    };

    struct RecentPing
    {
        uint32_t     address;   // network order; x.x.x.255 is a broadcast
        uint16_t     port;
        RakNet::Time sentAt;
        bool         used;
    };

    // Lines the keeper would have logged, kept for the owner to write.
    static const unsigned kMaxHeldLines    = 32;
    static const unsigned kHeldLineBytes   = 256;
    struct HeldLog
    {
        char     lines[kMaxHeldLines][kHeldLineBytes];
        unsigned count = 0;
        unsigned lost  = 0;   // lines past the table
    };

    RakPeerInterface();

    // RakPeer.cpp
    int  FindSlot(const AddressOrGUID& target) const;
    int  FindSlotByAddress(const SystemAddress& address) const;
    int  CountOpenSlots(bool incomingOnly) const;
    void FreeSlot(int slot);
    void ReleaseQueues();
    void CloseHost(unsigned blockDuration);
    SystemAddress BoundAddress() const;

    // RakPeerTraffic.cpp
    void Service();
    void HandleEvent(_ENetEvent& event);
    void HandleConnect(int slot, uint32_t data);
    void HandleReceive(int slot, unsigned channel, const uint8_t* data, size_t length);
    void HandleDisconnect(int slot, uint32_t data);
    void HandleHandshake(int slot, const uint8_t* data, size_t length);
    void SendHandshake(int slot);
    void Refuse(int slot, uint32_t reason);
    void CheckDeadlines();
    void QueueEvent(uint8_t id, int slot, const uint8_t* extra = nullptr, size_t extraLength = 0);
    void Queue(Packet* packet);
    void CountTraffic(int slot, RNSPerSecondMetrics user, RNSPerSecondMetrics actual, size_t bytes);
    void RollTraffic(Traffic& traffic);
    void CountDrop(const char* reason, const SystemAddress& from);
    bool SendTo(int slot, const uint8_t* data, size_t length, PacketReliability reliability, int orderingChannel,
                PacketPriority priority);

    // RakPeerKeeper.cpp
    void StartKeeper();
    void StopKeeper();
    void Keep();
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteHeldLines();

    // RakPeerOffline.cpp
    static int InterceptDatagram(_ENetHost* host, _ENetEvent* event);
    int        HandleDatagram(const uint8_t* data, size_t length, const _ENetAddress& from);
    void       AnswerPing(uint8_t id, uint32_t time, const SystemAddress& to);
    bool       WasPinged(const SystemAddress& from);

    _ENetHost*              m_pHost = nullptr;
    std::vector<Connection> m_Slots;            // one per transport peer
    std::deque<Packet*>     m_Incoming;
    RakNetGUID              m_Guid;
    unsigned                m_MaxConnections = 0;
    unsigned short          m_MaxIncoming = 0;
    uint32_t                m_DefaultTimeoutMs = kDefaultTimeoutMs;
    uint32_t                m_NextReceipt = 1;
    uint64_t                m_DroppedDatagrams = 0;
    RakNet::Time            m_LastDropLog = 0;
    bool                    m_DropLogged = false;
    std::vector<uint8_t>    m_PingResponse;
    RecentPing              m_RecentPings[64];
    unsigned                m_NextRecentPing = 0;
    RakNetStatistics        m_Statistics = {};

    mutable std::mutex      m_Lock;             // every member above, and every transport call
    std::thread             m_Keeper;
    std::condition_variable m_KeeperWake;
    bool                    m_KeeperStop = false;
    RakNet::Time            m_LastReceive = 0;  // the owner's last Receive
    HeldLog                 m_HeldLog;
};
