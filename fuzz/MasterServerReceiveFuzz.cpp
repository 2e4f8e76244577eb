// What a connection sends the master server is outside input. Any message
// from a connected peer must be handled (posted, refused, answered or
// dropped) without reading or writing past a buffer; the list stays within
// its caps, and a list request that follows is answered from it. An input
// that starts with 0xFE is a run of messages instead, each a length byte and
// its bytes, so that a log-in's challenge and its proof, who is online and
// chat meet one connection in turn (one account, "alice", exists). The
// server is not started, so nothing is sent.
#include "tools/master/MasterServer.h"

#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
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

namespace
{
    const uint8_t kRunOfMessages = 0xFE;

    const CMasterAccounts& Accounts()
    {
        static CMasterAccounts accounts = [] {
            CMasterAccounts made;
            std::string     why;
            made.Add("alice", "fuzzing-password", &why);
            return made;
        }();
        return accounts;
    }

    void DeliverRun(CMasterServer& master, const uint8_t* data, size_t size, const SystemAddress& from)
    {
        size_t at = 1;
        while (at < size)
        {
            size_t length = std::min<size_t>(data[at], size - at - 1);
            std::vector<uint8_t> message(data + at + 1, data + at + 1 + length);
            at += 1 + length;
            if (!message.empty())
                Deliver(master, message, from);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CMasterServer        master(nullptr);
    master.SetAccounts(Accounts());
    const SystemAddress  from("127.0.0.1", 40003);
    std::vector<uint8_t> connect = { ID_NEW_INCOMING_CONNECTION };
    Deliver(master, connect, from);
    std::vector<uint8_t> message(data, data + size);
    if (data[0] == kRunOfMessages)
        DeliverRun(master, data, size, from);
    else
        Deliver(master, message, from);
    if (master.CountListed() > CMasterServer::kMaxListedServers)
        abort();
    std::vector<uint8_t> query(data, data + size);
    BitStream            in(query.data(), static_cast<unsigned>(query.size()), false);
    BitStream            answer;
    master.WriteServerList(in, &answer);
    return 0;
}
