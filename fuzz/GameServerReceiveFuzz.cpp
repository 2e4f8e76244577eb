// Messages from game clients are outside input: any bytes, from a joined
// player or from an unknown sender, must go through the server's dispatcher
// and every handler without reading or writing past a buffer. The first
// byte chooses the sender and whether the network layer made the packet;
// the rest is the message. The server listens on
// 127.0.0.1 only; its answers go to loopback addresses that hold no
// connection, so nothing leaves the process.
#include "net/Server.h"
#include "platform/net/RakPeer.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
    void Quiet(const char*) {}

    CServer& Server()
    {
        static std::unique_ptr<CServer> server = [] {
            sys::SetLogSink(&Quiet);
            char folder[] = "/tmp/serverfuzzXXXXXX";
            const char* made = mkdtemp(folder);
            sys::SetDataRoot(made ? made : "/tmp");
            auto made_server = std::make_unique<CServer>();
            made_server->Start(64, 0, 0, "127.0.0.1");
            return made_server;
        }();
        return *server;
    }

    const SystemAddress kJoined("127.0.0.1", 40001);
    const SystemAddress kUnknown("127.0.0.1", 40002);

    // A player in slot 0, as a join leaves it.
    void SeatJoinedPlayer(CServer& server)
    {
        if (server.FindPlayerSlot(kJoined) != -1)
            return;
        int slot = server.FindFreeSlot();
        if (slot < 0)
            return;
        server.m_PlayerInUse[slot] = 1;
        server.m_PlayerAddresses[slot] = kJoined;
        snprintf(server.m_PlayerNames[slot], kPlayerNameLength, "Fuzz");
        ++server.m_PlayerCount;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static int runs = 0;
    if (++runs % 2000 == 0)
        remove(sys::ResolvePath("GameServerLog.txt").c_str());
    CServer& server = Server();
    SeatJoinedPlayer(server);
    std::vector<uint8_t> message(data + 1, data + size);
    Packet packet{};
    packet.systemAddress = (data[0] & 1) ? kJoined : kUnknown;
    packet.length = uint32_t(message.size());
    packet.bitSize = packet.length * 8;
    packet.wasGeneratedLocally = (data[0] & 2) != 0;   // as if the layer had made it
    packet.data = message.empty() ? nullptr : message.data();
    if (packet.data != nullptr)
        server.DispatchPacket(&packet);
    return 0;
}
