// Messages from a game server are outside input: any bytes must go through
// the client's receive step (its counting and every handler it dispatches
// to) without reading or writing past a buffer. The first byte chooses the
// sender (the server the client joined, or another one) and whether the
// network layer made the packet; the rest is the message. The client's peer is not started, so nothing is sent.
#include "net/Client.h"
#include "net/ClientServices.h"
#include "platform/net/RakPeer.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
    void Quiet(const char*) {}

    const ClientServices kQuietServices = {
        [](const char*, double) {}, [](int32_t, int32_t) {}, [](const char*) {}, [](float) {}, [](int32_t) {}, [] {}, [] {},
    };

    void Prepare()
    {
        static bool done = [] {
            sys::SetLogSink(&Quiet);
            char folder[] = "/tmp/clientfuzzXXXXXX";
            const char* made = mkdtemp(folder);
            sys::SetDataRoot(made ? made : "/tmp");
            g_ClientServices = kQuietServices;
            g_Client.m_ServerAddress = SystemAddress("127.0.0.1", 40001);
            return true;
        }();
        (void)done;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Prepare();
    std::vector<uint8_t> message(data + 1, data + size);
    Packet packet{};
    packet.systemAddress = (data[0] & 1) ? g_Client.m_ServerAddress : SystemAddress("127.0.0.1", 40002);
    packet.length = uint32_t(message.size());
    packet.bitSize = packet.length * 8;
    packet.wasGeneratedLocally = (data[0] & 2) != 0;   // as if the layer had made it
    static uint8_t empty = 0;
    packet.data = message.empty() ? &empty : message.data();
    g_Client.ProcessPacket(&packet);
    return 0;
}
