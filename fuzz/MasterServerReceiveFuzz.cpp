// What a connection sends the master server is outside input. Any message
// from a connected peer must be handled (posted, refused, answered or
// dropped) without reading or writing past a buffer; the list stays within
// its caps, and a list request that follows is answered from it. The server
// is not started, so nothing is sent.
#include "tools/master/MasterServer.h"

#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
    void Deliver(CMasterServer& master, std::vector<uint8_t>& bytes, const SystemAddress& from)
    {
        Packet packet{};
        packet.systemAddress = from;
        packet.length = uint32_t(bytes.size());
        packet.bitSize = packet.length * 8;
        packet.data = bytes.data();
        master.HandlePacket(&packet);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CMasterServer        master(nullptr);
    const SystemAddress  from("127.0.0.1", 40003);
    std::vector<uint8_t> connect = { ID_NEW_INCOMING_CONNECTION };
    Deliver(master, connect, from);
    std::vector<uint8_t> message(data, data + size);
    Deliver(master, message, from);
    if (master.CountListed() > CMasterServer::kMaxListedServers)
        abort();
    std::vector<uint8_t> query(data, data + size);
    BitStream            in(query.data(), static_cast<unsigned>(query.size()), false);
    BitStream            answer;
    master.WriteServerList(in, &answer);
    return 0;
}
