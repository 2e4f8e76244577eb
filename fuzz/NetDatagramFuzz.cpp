// Datagrams from the network are outside input: any bytes sent to a
// listening peer, and any bytes given to the layer's own parsers and to a
// BitStream over a received message, must be taken apart without reading or
// writing past a buffer. The peer listens on 127.0.0.1 on a port the system
// picks; the datagrams go there over loopback only.
#include "platform/net/BitStream.h"
#include "platform/net/NetDatagram.h"
#include "platform/net/RakPeer.h"
#include "platform/net/StringCompressor.h"
#include "platform/system/Log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace
{
    void Quiet(const char*) {}

    struct Target
    {
        Target()
        {
            sys::SetLogSink(&Quiet);
            peer = RakPeerInterface::GetInstance();
            SocketDescriptor descriptor(0, "127.0.0.1");
            peer->Startup(8, &descriptor, 1);
            peer->SetMaximumIncomingConnections(8);
            sender = socket(AF_INET, SOCK_DGRAM, 0);
            address.sin_family      = AF_INET;
            address.sin_port        = htons(peer->GetMyBoundAddress().GetPort());
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        }

        RakPeerInterface* peer;
        int               sender;
        sockaddr_in       address = {};
    };

    void ParseOnTheSide(const uint8_t* data, size_t size)
    {
        NetDatagram::OfflineMessage message;
        NetDatagram::ParseOffline(data, size, &message);
        NetDatagram::Handshake handshake;
        NetDatagram::ParseHandshake(data, size, &handshake);

        // A received message read the way the game reads its messages.
        BitStream in(const_cast<uint8_t*>(data), static_cast<unsigned>(size), false);
        char text[256];
        uint32_t value = 0;
        bool flag = false;
        while (in.GetNumberOfUnreadBits() > 0)
        {
            if (!StringCompressor::Instance()->DecodeString(text, sizeof(text), &in) && !in.ReadCompressed(value) && !in.Read(flag))
                break;
            in.Read(value);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Target target;
    ParseOnTheSide(data, size);
    if (size > 0)
        sendto(target.sender, data, size, 0, reinterpret_cast<const sockaddr*>(&target.address), sizeof(target.address));
    while (Packet* packet = target.peer->Receive())
        target.peer->DeallocatePacket(packet);
    return 0;
}
