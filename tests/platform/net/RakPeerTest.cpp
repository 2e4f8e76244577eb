// Two or three peers on 127.0.0.1, on ports the system picks, driven by a
// bounded pump: every wait gives up after a few seconds.
#include "platform/net/BitStream.h"
#include "platform/net/NetDatagram.h"
#include "platform/net/RakPeer.h"
#include "platform/net/RakPeerWire.h"
#include "platform/system/Log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Log lines captured during the current test. The fixture clears this vector and installs
    // KeepLine in SetUp.
    std::vector<std::string> g_Logged;
    void KeepLine(const char* line) { g_Logged.push_back(line); }

    // A copy of one delivered packet, kept after the packet itself is handed back to the peer.
    struct Received
    {
        std::vector<uint8_t> data;
        SystemAddress        from;
        RakNetGUID           guid;
    };

    // One peer and everything it has handed out so far.
    class Box
    {
    public:
        // Binds to 127.0.0.1. The default port 0 lets the system choose, and Port reads the choice
        // back. The Startup result is stored rather than asserted, so a test can check a refused
        // start. The client boxes in these tests pass 0 incoming connections.
        Box(unsigned maxConnections, unsigned short maxIncoming, uint16_t port = 0)
        {
            m_Peer = RakPeerInterface::GetInstance();
            SocketDescriptor descriptor(port, "127.0.0.1");
            m_Started = m_Peer->Startup(maxConnections, &descriptor, 1);
            m_Peer->SetMaximumIncomingConnections(maxIncoming);
        }
        ~Box() { RakPeerInterface::DestroyInstance(m_Peer); }

        // Copies each packet's bytes, address and guid before DeallocatePacket hands the packet
        // back, so m_Got outlives it. Pump calls this for every box it is given.
        void Drain()
        {
            while (Packet* packet = m_Peer->Receive())
            {
                m_Got.push_back({ std::vector<uint8_t>(packet->data, packet->data + packet->length), packet->systemAddress, packet->guid });
                m_Peer->DeallocatePacket(packet);
            }
        }
        // Returns the first message whose first byte is id, skipping empty messages. The pointer
        // refers into m_Got and becomes invalid once a later Drain makes the vector reallocate, so
        // it must be used before pumping again.
        const Received* Find(uint8_t id) const
        {
            for (const Received& received : m_Got)
                if (!received.data.empty() && received.data[0] == id)
                    return &received;
            return nullptr;
        }
        // Counts every message with first byte id, across all Drains so far.
        int Count(uint8_t id) const
        {
            int count = 0;
            for (const Received& received : m_Got)
                count += !received.data.empty() && received.data[0] == id;
            return count;
        }
        // The port actually bound, as opposed to the 0 that was asked for.
        uint16_t Port() const { return m_Peer->GetMyBoundAddress().GetPort(); }
        SystemAddress Address() const { return SystemAddress("127.0.0.1", Port()); }

        RakPeerInterface*     m_Peer;
        StartupResult         m_Started;
        std::vector<Received> m_Got;
    };

    // Drains the given peers until done() holds or the time is up.
    bool Pump(std::initializer_list<Box*> boxes, const std::function<bool()>& done, int timeoutMs = 3000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            for (Box* box : boxes)
                box->Drain();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Succeeds only once the client holds its acceptance and the server has both reported the
    // connection and counts it, so both sides are ready before a test sends anything.
    bool Connect(Box& client, Box& server)
    {
        if (client.m_Peer->Connect("127.0.0.1", server.Port(), nullptr, 0) != CONNECTION_ATTEMPT_STARTED)
            return false;
        return Pump({ &client, &server }, [&] {
            return client.Find(ID_CONNECTION_REQUEST_ACCEPTED) && server.Count(ID_NEW_INCOMING_CONNECTION) > 0 &&
                   server.m_Peer->NumberOfConnections() > 0;
        });
    }

    // An end that joins as ours do (the transport's connection, then the
    // handshake) and then falls silent, as a killed program does: a running
    // peer of ours never falls silent, its keeper answers for it.
    class SilentEnd
    {
    public:
        // Creates a host with one peer slot, the layer's channel count and no bandwidth limits, on
        // a port the system picks. m_pHost stays null if creation fails, which the destructor and
        // Join check for.
        SilentEnd()
        {
            ENetAddress local;
            enet_address_set_host_ip(&local, "127.0.0.1");
            local.port = 0;
            m_pHost = enet_host_create(&local, 1, RakPeerWire::kChannelCount, 0, 0);
        }
        ~SilentEnd()
        {
            if (m_pHost != nullptr)
                enet_host_destroy(m_pHost);
        }
        // Services the transport until the server has reported the connection.
        bool Join(Box& server)
        {
            // Connects with the connect data kConnectMagic | kLayerVersion, as ours do, then
            // answers the transport's connect event with the handshake. The host is serviced only
            // inside this Pump. Once Join returns, nothing services it any more, so it stops
            // acknowledging and the server has to time it out.
            ENetAddress address;
            enet_address_set_host_ip(&address, "127.0.0.1");
            address.port = server.Port();
            if (m_pHost == nullptr ||
                enet_host_connect(m_pHost, &address, RakPeerWire::kChannelCount, RakPeerWire::kConnectMagic | RakPeerWire::kLayerVersion) == nullptr)
                return false;
            return Pump({ &server }, [&] {
                ENetEvent event;
                // A timeout of 0 keeps the servicing from blocking the pump; any received packets
                // are destroyed unread.
                while (enet_host_service(m_pHost, &event, 0) > 0)
                    if (event.type == ENET_EVENT_TYPE_CONNECT)
                        SendHandshake(event.peer, server.Address());
                    else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                        enet_packet_destroy(event.packet);
                // Matches on this end's own address, because the server may also be reporting
                // other connections.
                for (const Received& received : server.m_Got)
                    if (received.data[0] == ID_NEW_INCOMING_CONNECTION && received.from == Address())
                        return true;
                return false;
            });
        }
        // Reads the port from the bound socket, since the host was created on port 0.
        SystemAddress Address() const
        {
            ENetAddress bound;
            enet_socket_get_address(m_pHost->socket, &bound);
            return SystemAddress("127.0.0.1", bound.port);
        }

    private:
        // Fills in the handshake a peer sends: the layer version, a fixed guid, and the address
        // and port at which this end sees the server. WriteHandshake returns the number of bytes
        // it used in the kHandshakeBytes buffer. The handshake is sent reliably on the internal
        // channel.
        void SendHandshake(ENetPeer* peer, const SystemAddress& seen)
        {
            NetDatagram::Handshake handshake;
            handshake.version     = RakPeerWire::kLayerVersion;
            handshake.guid        = 0x51;
            handshake.seenAddress = seen.GetBinaryAddress();
            handshake.seenPort    = seen.GetPort();
            uint8_t bytes[NetDatagram::kHandshakeBytes];
            size_t length = NetDatagram::WriteHandshake(handshake, bytes);
            enet_peer_send(peer, RakPeerWire::kInternalChannel, enet_packet_create(bytes, length, ENET_PACKET_FLAG_RELIABLE));
        }

        // Null if enet_host_create failed.
        ENetHost* m_pHost;
    };

    // A plain UDP socket for datagrams no peer of ours would send.
    struct RawSocket
    {
        // An unbound UDP socket; sendto picks a local port on the first send.
        RawSocket() { fd = socket(AF_INET, SOCK_DGRAM, 0); }
        ~RawSocket() { close(fd); }
        void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const
        {
            sockaddr_in to = {};
            to.sin_family      = AF_INET;
            to.sin_port        = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        }
        int fd;
    };

    // Routes log output into g_Logged for each test, and unhooks the sink in TearDown so that
    // nothing later writes into the vector.
    class RakPeerTest : public testing::Test
    {
    protected:
        void SetUp() override { g_Logged.clear(); sys::SetLogSink(&KeepLine); }
        void TearDown() override { sys::SetLogSink(nullptr); }
    };
}

TEST_F(RakPeerTest, ConnectsThroughTheHandshake)
{
    // The server takes up to 8 incoming connections. The client takes none, but can still connect
    // outward.
    Box server(8, 8), client(4, 0);
    ASSERT_EQ(server.m_Started, RAKNET_STARTED);
    ASSERT_EQ(client.m_Started, RAKNET_STARTED);
    ASSERT_TRUE(Connect(client, server));

    const Received* accepted = client.Find(ID_CONNECTION_REQUEST_ACCEPTED);
    const Received* incoming = server.Find(ID_NEW_INCOMING_CONNECTION);
    // The acceptance comes from the server, carrying its guid and its loopback address.
    EXPECT_EQ(accepted->guid, server.m_Peer->GetMyGUID());
    EXPECT_EQ(accepted->from, server.Address());
    EXPECT_EQ(incoming->guid, client.m_Peer->GetMyGUID());
    EXPECT_EQ(incoming->from, client.Address());
    EXPECT_NE(client.m_Peer->GetMyGUID(), server.m_Peer->GetMyGUID());

    // Each end knows the address the other sees it at.
    EXPECT_EQ(client.m_Peer->GetExternalID(UNASSIGNED_SYSTEM_ADDRESS), client.Address());
    EXPECT_EQ(server.m_Peer->GetExternalID(client.Address()), server.Address());

    EXPECT_EQ(client.m_Peer->NumberOfConnections(), 1);
    EXPECT_EQ(client.m_Peer->GetSystemAddressFromIndex(0), server.Address());
    // Index 1 lies past the only connection and yields the unassigned address.
    EXPECT_EQ(client.m_Peer->GetSystemAddressFromIndex(1), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(server.m_Peer->GetGuidFromSystemAddress(client.Address()), client.m_Peer->GetMyGUID());
    EXPECT_EQ(server.m_Peer->GetConnectionState(client.Address()), IS_CONNECTED);
    EXPECT_GE(client.m_Peer->GetAveragePing(server.Address()), 0);
    // An address with no connection reports -1 instead of a time.
    EXPECT_EQ(client.m_Peer->GetAveragePing(SystemAddress("127.0.0.1", 1)), -1);

    EXPECT_EQ(client.m_Peer->Connect("127.0.0.1", server.Port(), nullptr, 0), ALREADY_CONNECTED_TO_ENDPOINT);
}

// Every class arrives; the reliable ones complete and in order, the
// sequenced one never goes backwards; large messages arrive whole.
TEST_F(RakPeerTest, ExchangesEveryReliabilityClassInOrder)
{
    Box server(8, 8), client(4, 0);
    ASSERT_TRUE(Connect(client, server));

    // Paired with kChannels by index. Class c is tagged with the id ID_USER_PACKET_ENUM + c, so,
    // for example, RELIABLE travels on channel 4 with id +2.
    const PacketReliability kClasses[] = { UNRELIABLE, UNRELIABLE_SEQUENCED, RELIABLE, RELIABLE_ORDERED, RELIABLE_SEQUENCED };
    const char kChannels[] = { 0, 15, 4, 0, 18 };
    const int kMessages = 40;
    for (int i = 0; i < kMessages; ++i)
        for (int c = 0; c < 5; ++c)
        {
            BitStream message;
            message.Write(static_cast<uint8_t>(ID_USER_PACKET_ENUM + c));
            // Each message is the id byte followed by a 16-bit index i, which the receiver reads
            // back to check the order.
            message.Write(static_cast<uint16_t>(i));
            // The unassigned address with broadcast set to true sends to every connection, which
            // here is only the server. A return of 0 would mean nothing was sent.
            ASSERT_NE(client.m_Peer->Send(&message, HIGH_PRIORITY, kClasses[c], kChannels[c], UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
        }
    // 100000 bytes of a repeating pattern, more than one UDP datagram can carry, so the message
    // has to be split and rebuilt.
    std::vector<char> large(100000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31);
    large[0] = static_cast<char>(ID_USER_PACKET_ENUM + 10);
    // The large message is sent once unreliable sequenced on channel 15 and once reliable ordered
    // on channel 0. Different ids tell the two apart.
    ASSERT_NE(client.m_Peer->Send(large.data(), static_cast<int>(large.size()), HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 15, server.Address(), false), 0u);
    large[0] = static_cast<char>(ID_USER_PACKET_ENUM + 11);
    ASSERT_NE(client.m_Peer->Send(large.data(), static_cast<int>(large.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, server.Address(), false), 0u);

    // Waits until the three reliable classes and the large reliable message are complete. The
    // unreliable classes may lose messages, so they cannot end the wait.
    ASSERT_TRUE(Pump({ &client, &server }, [&] {
        return server.Count(ID_USER_PACKET_ENUM + 2) == kMessages && server.Count(ID_USER_PACKET_ENUM + 3) == kMessages &&
               server.Count(ID_USER_PACKET_ENUM + 4) == kMessages && server.Count(ID_USER_PACKET_ENUM + 11) == 1;
    }));
    Pump({ &client, &server }, [] { return false; }, 100);   // let stragglers of the unreliable classes in

    for (int c = 0; c < 5; ++c)
    {
        SCOPED_TRACE(c);
        std::vector<int> order;
        // Collects the indexes in arrival order and checks that every message carries the client's
        // guid.
        for (const Received& received : server.m_Got)
            if (received.data[0] == ID_USER_PACKET_ENUM + c)
            {
                BitStream in(const_cast<uint8_t*>(received.data.data()), static_cast<unsigned>(received.data.size()), false);
                uint8_t id = 0;
                uint16_t sequence = 0;
                ASSERT_TRUE(in.Read(id) && in.Read(sequence));
                EXPECT_EQ(received.guid, client.m_Peer->GetMyGUID());
                order.push_back(sequence);
            }
        // Even the unreliable classes must deliver at least one message over loopback.
        EXPECT_FALSE(order.empty());
        // Plain UNRELIABLE may arrive in any order, so only its presence is checked.
        if (kClasses[c] == UNRELIABLE)
            continue;
        // Strictly increasing means that no message arrives after a newer one or arrives twice.
        // Sequenced classes may drop messages but must keep this order, and RELIABLE is held to it
        // here as well.
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(order[i - 1], order[i]);
        // Of the order-checked classes, only UNRELIABLE_SEQUENCED may skip messages; the reliable
        // ones must deliver all 40.
        if (kClasses[c] != UNRELIABLE_SEQUENCED)
        {
            EXPECT_EQ(order.size(), static_cast<size_t>(kMessages));
        }
    }
    const Received* whole = server.Find(ID_USER_PACKET_ENUM + 11);
    ASSERT_EQ(whole->data.size(), large.size());
    // Byte 0 is the id that Find already matched; the rest must match the pattern byte for byte.
    EXPECT_EQ(memcmp(whole->data.data() + 1, large.data() + 1, large.size() - 1), 0);

    // Back the other way, by address and by broadcast.
    const char reply[2] = { static_cast<char>(ID_USER_PACKET_ENUM + 20), 7 };
    // One copy is addressed to the client and one is broadcast to all connections, so the client
    // should count two.
    EXPECT_NE(server.m_Peer->Send(reply, 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, client.Address(), false), 0u);
    EXPECT_NE(server.m_Peer->Send(reply, 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
    // A broadcast that excludes the only connection sends nothing.
    EXPECT_EQ(server.m_Peer->Send(reply, 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, client.Address(), true), 0u);
    EXPECT_TRUE(Pump({ &client, &server }, [&] { return client.Count(ID_USER_PACKET_ENUM + 20) == 2; }));
}

TEST_F(RakPeerTest, AFullEndAnswersNoFreeIncomingConnections)
{
    // The server accepts a single incoming connection, which first takes.
    Box server(8, 1), first(4, 0), second(4, 0);
    ASSERT_TRUE(Connect(first, server));
    ASSERT_EQ(second.m_Peer->Connect("127.0.0.1", server.Port(), nullptr, 0), CONNECTION_ATTEMPT_STARTED);
    // The second attempt has to be answered with a refusal rather than left to time out.
    ASSERT_TRUE(Pump({ &first, &second, &server }, [&] { return second.Find(ID_NO_FREE_INCOMING_CONNECTIONS) != nullptr; }));
    EXPECT_EQ(second.m_Peer->NumberOfConnections(), 0);
    EXPECT_EQ(server.m_Peer->NumberOfConnections(), 1);
    // The refused attempt is never reported as a new connection.
    EXPECT_EQ(server.Count(ID_NEW_INCOMING_CONNECTION), 1);

    // A client takes no incoming connections at all.
    ASSERT_EQ(server.m_Peer->Connect("127.0.0.1", second.Port(), nullptr, 0), CONNECTION_ATTEMPT_STARTED);
    // The server connects outward using its spare total slots, but second takes no incoming
    // connections, so now the server hears the refusal.
    ASSERT_TRUE(Pump({ &first, &second, &server }, [&] { return server.Find(ID_NO_FREE_INCOMING_CONNECTIONS) != nullptr; }));
}

TEST_F(RakPeerTest, TellsAGracefulCloseFromALostConnection)
{
    Box server(8, 8), leaving(4, 0);
    SilentEnd silent;
    // A 1000 ms time-out for every connection makes the lost connection appear well inside the
    // 5000 ms pump further down.
    server.m_Peer->SetTimeoutTime(1000, UNASSIGNED_SYSTEM_ADDRESS);
    ASSERT_TRUE(Connect(leaving, server));
    // The silent end joins after the leaving client, which gives the server two connections.
    ASSERT_TRUE(silent.Join(server));
    ASSERT_EQ(server.m_Peer->NumberOfConnections(), 2);

    leaving.m_Peer->CloseConnection(server.Address(), true);
    // The end that closes drops its connection at once, without waiting to hear from the other
    // side.
    EXPECT_EQ(leaving.m_Peer->NumberOfConnections(), 0);
    ASSERT_TRUE(Pump({ &leaving, &server }, [&] { return server.Find(ID_DISCONNECTION_NOTIFICATION) != nullptr; }));
    EXPECT_EQ(server.Find(ID_DISCONNECTION_NOTIFICATION)->from, leaving.Address());
    EXPECT_EQ(server.Find(ID_DISCONNECTION_NOTIFICATION)->guid, leaving.m_Peer->GetMyGUID());
    EXPECT_EQ(leaving.Count(ID_DISCONNECTION_NOTIFICATION), 0);   // the end that closed is not told

    // The silent end stops answering: the server gives up after its time-out.
    ASSERT_TRUE(Pump({ &server, &leaving }, [&] { return server.Find(ID_CONNECTION_LOST) != nullptr; }, 5000));
    EXPECT_EQ(server.Find(ID_CONNECTION_LOST)->from, silent.Address());
    // The silent end's loss arrives as ID_CONNECTION_LOST, not as a second disconnection notice.
    EXPECT_EQ(server.Count(ID_DISCONNECTION_NOTIFICATION), 1);
    EXPECT_EQ(server.m_Peer->NumberOfConnections(), 0);
}

TEST_F(RakPeerTest, TheClientHearsTheServerCloseOrShutDown)
{
    Box server(8, 8), kicked(4, 0), stays(4, 0);
    ASSERT_TRUE(Connect(kicked, server));
    ASSERT_TRUE(Connect(stays, server));

    // A last message sent before the close still arrives, then the notice.
    const char last[1] = { static_cast<char>(ID_USER_PACKET_ENUM + 71) };
    // Sent reliably just before CloseConnection; it must still be delivered exactly once, ahead of
    // the notice.
    ASSERT_NE(server.m_Peer->Send(last, 1, HIGH_PRIORITY, RELIABLE, 0, kicked.Address(), false), 0u);
    server.m_Peer->CloseConnection(kicked.Address(), true);
    ASSERT_TRUE(Pump({ &kicked, &server, &stays }, [&] { return kicked.Find(ID_DISCONNECTION_NOTIFICATION) != nullptr; }));
    EXPECT_EQ(kicked.Count(ID_USER_PACKET_ENUM + 71), 1);

    // Shuts the server down while stays is still connected; the peer reports inactive as soon as
    // the call returns.
    server.m_Peer->Shutdown(100);
    EXPECT_FALSE(server.m_Peer->IsActive());
    // Only stays is pumped, since the server is down; its notice must come from Shutdown.
    ASSERT_TRUE(Pump({ &stays }, [&] { return stays.Find(ID_DISCONNECTION_NOTIFICATION) != nullptr; }));
}

TEST_F(RakPeerTest, AnAttemptToASilentPortFails)
{
    Box client(4, 0);
    // Gets the port of a box destroyed at the end of the block, so nothing is listening there any
    // more.
    uint16_t silent;
    {
        Box gone(4, 0);
        silent = gone.Port();
    }
    ASSERT_EQ(client.m_Peer->Connect("127.0.0.1", silent, nullptr, 0, nullptr, 0, 3, 100), CONNECTION_ATTEMPT_STARTED);
    // The failure must be reported within Pump's default 3000 ms.
    ASSERT_TRUE(Pump({ &client }, [&] { return client.Find(ID_CONNECTION_ATTEMPT_FAILED) != nullptr; }));
    // The failure names the address that was tried.
    EXPECT_EQ(client.Find(ID_CONNECTION_ATTEMPT_FAILED)->from, SystemAddress("127.0.0.1", silent));
    EXPECT_EQ(client.m_Peer->NumberOfConnections(), 0);
}

// A transport connection that does not speak our layer version is refused
// and never reported to the game.
TEST_F(RakPeerTest, RefusesAnotherLayerVersion)
{
    Box server(8, 8);
    // The stranger uses the transport library directly, outside any peer of ours.
    ASSERT_EQ(enet_initialize(), 0);
    // A host without an address, with one peer slot and 2 channels, used only to connect outward.
    ENetHost* stranger = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(stranger, nullptr);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.Port();
    // The connect data is not kConnectMagic | kLayerVersion, so the server should refuse it.
    ASSERT_NE(enet_host_connect(stranger, &address, 2, 0x12345678), nullptr);
    bool refused = false;
    uint32_t reason = 0;
    // Pump's result is ignored; refused is checked after the host has been destroyed.
    Pump({ &server }, [&] {
        ENetEvent event;
        while (enet_host_service(stranger, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            {
                refused = true;
                // The server's reason for the refusal arrives as the data of the disconnect event,
                // whose low byte is pinned below.
                reason = event.data;
            }
        return refused;
    });
    enet_host_destroy(stranger);
    EXPECT_TRUE(refused);
    EXPECT_EQ(reason & 0xFF, 3u);
    EXPECT_EQ(server.Count(ID_NEW_INCOMING_CONNECTION), 0);
}

TEST_F(RakPeerTest, AnswersAnUnconnectedPingWithTheEchoedTime)
{
    Box server(8, 8), client(4, 0);
    // Taken before the ping, so the echoed time must lie between this moment and the moment of the
    // check.
    uint32_t before = RakNet::GetTimeMS();
    ASSERT_TRUE(client.m_Peer->Ping("127.0.0.1", server.Port(), false));
    ASSERT_TRUE(Pump({ &client, &server }, [&] { return client.Find(ID_UNCONNECTED_PONG) && server.Find(ID_UNCONNECTED_PING); }));

    const Received* pong = client.Find(ID_UNCONNECTED_PONG);
    BitStream in(const_cast<uint8_t*>(pong->data.data()), static_cast<unsigned>(pong->data.size()), false);
    uint8_t id = 0;
    uint32_t sent = 0;
    ASSERT_TRUE(in.Read(id) && in.Read(sent));
    // Both sides are measured from before in unsigned arithmetic. For example, with before 1000,
    // sent 1004 and now 1010, 4 ≤ 10 holds. A time earlier than before would wrap around to a huge
    // value and fail.
    EXPECT_LE(sent - before, RakNet::GetTimeMS() - before);
    EXPECT_EQ(pong->guid, server.m_Peer->GetMyGUID());
    EXPECT_EQ(pong->from, server.Address());
    // The server's copy of the ping carries the client's guid.
    EXPECT_EQ(server.Find(ID_UNCONNECTED_PING)->guid, client.m_Peer->GetMyGUID());

    // "Open connections only": a client, which takes none, stays silent.
    Box other(4, 0);
    // True asks only peers with free incoming slots to answer; the client has none.
    ASSERT_TRUE(other.m_Peer->Ping("127.0.0.1", client.Port(), true));
    ASSERT_TRUE(Pump({ &client, &other }, [&] { return client.Find(ID_UNCONNECTED_PING_OPEN_CONNECTIONS) != nullptr; }));
    // Waits another 100 ms for a late pong, whose absence is then checked.
    Pump({ &client, &other }, [] { return false; }, 100);
    EXPECT_EQ(other.Count(ID_UNCONNECTED_PONG), 0);

    // A range of ports, as a local search does it, on loopback only.
    Box searcher(4, 0);
    // An int loop variable, so that server.Port() + 2 cannot wrap around; the bounds keep every
    // port in 1 to 65535.
    for (int port = server.Port() - 2; port <= server.Port() + 2; ++port)
        if (port > 0 && port < 65536)
        {
            ASSERT_TRUE(searcher.m_Peer->Ping("127.0.0.1", static_cast<unsigned short>(port), false));
        }
    ASSERT_TRUE(Pump({ &server, &searcher }, [&] { return searcher.Find(ID_UNCONNECTED_PONG) != nullptr; }));
    // The awaited pong has to come from the server's port.
    EXPECT_EQ(searcher.Find(ID_UNCONNECTED_PONG)->from, server.Address());
}

// Bad datagrams are dropped and counted; the peer goes on working.
TEST_F(RakPeerTest, DropsBadDatagramsAndGoesOn)
{
    Box server(8, 8), client(4, 0);
    RawSocket raw;
    // A pong header built as a reply to a ping this peer never sent.
    uint8_t pong[NetDatagram::kPongHeaderBytes];
    NetDatagram::WritePong(1234, 99, nullptr, 0, pong);
    uint8_t ping[NetDatagram::kPingBytes];
    NetDatagram::WritePing(ID_UNCONNECTED_PING, 1, 2, ping);
    // A valid ping with one extra trailing byte.
    std::vector<uint8_t> longPing(ping, ping + sizeof(ping));
    longPing.push_back(0);

    raw.SendTo(client.Port(), std::vector<uint8_t>(pong, pong + sizeof(pong)));   // nobody pinged it
    raw.SendTo(client.Port(), { 0x01, 0x02 });                                   // short
    raw.SendTo(client.Port(), longPing);                                         // malformed ping
    raw.SendTo(client.Port(), std::vector<uint8_t>(6000, 0x5A));                 // past the transport's limit
    raw.SendTo(client.Port(), std::vector<uint8_t>(300, 0xC3));                  // transport noise
    // Waits until at least 4 of the 5 datagrams have been counted as dropped.
    ASSERT_TRUE(Pump({ &client }, [&] { return client.m_Peer->GetDroppedDatagramCount() >= 4; }));
    // None of them reached the game as a packet.
    EXPECT_TRUE(client.m_Got.empty());
    // At least one drop was logged through the sink.
    EXPECT_FALSE(g_Logged.empty());

    // The peer still connects and answers pings afterwards.
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(client.m_Peer->Ping("127.0.0.1", server.Port(), false));
    EXPECT_TRUE(Pump({ &client, &server }, [&] { return client.Find(ID_UNCONNECTED_PONG) != nullptr; }));
}

TEST_F(RakPeerTest, CountsTrafficPerSecond)
{
    Box server(8, 8), client(4, 0);
    ASSERT_TRUE(Connect(client, server));
    // An address without a connection has no statistics.
    EXPECT_EQ(client.m_Peer->GetStatistics(SystemAddress("127.0.0.1", 1)), nullptr);

    const char message[100] = { static_cast<char>(ID_USER_PACKET_ENUM) };
    // Sends 100-byte messages for 1.3 s, pumping 10 ms between sends, so the traffic spans more
    // than the last-second window.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
    while (std::chrono::steady_clock::now() < end)
    {
        client.m_Peer->Send(message, sizeof(message), HIGH_PRIORITY, RELIABLE_ORDERED, 0, server.Address(), false);
        Pump({ &client, &server }, [] { return false; }, 10);
    }
    RakNetStatistics* sent = client.m_Peer->GetStatistics(server.Address());
    ASSERT_NE(sent, nullptr);
    EXPECT_GT(sent->valueOverLastSecond[ACTUAL_BYTES_SENT], 0u);
    // The running total includes the last second.
    EXPECT_GE(sent->runningTotal[USER_MESSAGE_BYTES_PUSHED], sent->valueOverLastSecond[USER_MESSAGE_BYTES_PUSHED]);
    // The bytes on the wire exceed the bytes the user pushed.
    EXPECT_GT(sent->valueOverLastSecond[ACTUAL_BYTES_SENT], sent->valueOverLastSecond[USER_MESSAGE_BYTES_PUSHED]);

    RakNetStatistics own = {};
    // When a caller-owned struct is passed in, the call fills it and returns that same pointer.
    ASSERT_EQ(server.m_Peer->GetStatistics(client.Address(), &own), &own);
    EXPECT_GT(own.valueOverLastSecond[ACTUAL_BYTES_RECEIVED], 0u);
    EXPECT_GT(own.messagesReceived, 0u);
}

TEST_F(RakPeerTest, RefusesWhatItCannotDo)
{
    Box first(4, 4);
    ASSERT_EQ(first.m_Started, RAKNET_STARTED);
    // Asks for the port that first already holds.
    Box second(4, 4, first.Port());
    EXPECT_EQ(second.m_Started, SOCKET_PORT_ALREADY_IN_USE);
    EXPECT_FALSE(second.m_Peer->IsActive());

    SocketDescriptor both[2] = { SocketDescriptor(0, ""), SocketDescriptor(0, "") };
    // The second descriptor asks for IPv6. With a count of 2 the start is refused; with a count of
    // 1 only the IPv4 descriptor is used.
    both[1].socketFamily = AF_INET6;
    EXPECT_EQ(second.m_Peer->Startup(4, both, 2), SOCKET_FAMILY_NOT_SUPPORTED);
    EXPECT_EQ(second.m_Peer->Startup(4, both, 1), RAKNET_STARTED);
    // A second Startup on a peer that is already started is refused.
    EXPECT_EQ(second.m_Peer->Startup(4, both, 1), RAKNET_ALREADY_STARTED);

    const char message[1] = { static_cast<char>(ID_USER_PACKET_ENUM) };
    // Port 9 has no connection, so nothing is sent.
    EXPECT_EQ(first.m_Peer->Send(message, 1, HIGH_PRIORITY, RELIABLE, 0, SystemAddress("127.0.0.1", 9), false), 0u);
    // A message of zero length sends nothing.
    EXPECT_EQ(first.m_Peer->Send(message, 0, HIGH_PRIORITY, RELIABLE, 0, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
    // Channel 32 is refused, whereas channel 18 was accepted in the exchange test.
    EXPECT_EQ(first.m_Peer->Send(message, 1, HIGH_PRIORITY, RELIABLE, 32, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
    // A password is refused as a parameter, as is port 0 below.
    EXPECT_EQ(first.m_Peer->Connect("127.0.0.1", 9, "secret", 6), INVALID_PARAMETER);
    EXPECT_EQ(first.m_Peer->Connect("127.0.0.1", 0, nullptr, 0), INVALID_PARAMETER);
    // The refusals above were logged.
    EXPECT_FALSE(g_Logged.empty());

    // After Shutdown(0), Receive has nothing to return and Ping fails.
    first.m_Peer->Shutdown(0);
    EXPECT_EQ(first.m_Peer->Receive(), nullptr);
    EXPECT_FALSE(first.m_Peer->Ping("127.0.0.1", 9, false));
}
