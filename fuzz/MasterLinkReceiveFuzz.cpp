// Messages from a master server are outside input: any bytes must go through
// the master link's handlers (the server list, the online players, the
// statistics, the message of the day, the chat line, the log-in answer, a
// pong) without reading or writing past a buffer, and leave the list within
// its caps. The first byte chooses the game client's own link (whose chat
// and player name it may touch) or a game server's; the rest is the message.
// No peer is started, so nothing is sent or pinged.
#include "net/Client.h"
#include "net/ClientServices.h"
#include "net/MasterClient.h"
#include "platform/net/RakPeer.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
    void Quiet(const char*) {}

    const ClientServices kQuietServices = {
        [](const char*, double) {}, [](int32_t, int32_t) {}, [](const char*) {}, [](float) {}, [](int32_t) {}, [] {}, [] {},
    };

    CMasterClient& ServerLink()
    {
        static CMasterClient link;
        return link;
    }

    void Prepare()
    {
        static bool done = [] {
            sys::SetLogSink(&Quiet);
            char folder[] = "/tmp/masterfuzzXXXXXX";
            const char* made = mkdtemp(folder);
            sys::SetDataRoot(made ? made : "/tmp");
            g_ClientServices = kQuietServices;
            return true;
        }();
        (void)done;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Prepare();
    CMasterClient&       link = (data[0] & 1) ? g_Client.m_MasterClient : ServerLink();
    std::vector<uint8_t> message(data + 1, data + size);
    Packet               packet{};
    packet.systemAddress = SystemAddress("127.0.0.1", 5390);
    packet.length = uint32_t(message.size());
    packet.bitSize = packet.length * 8;
    packet.data = message.data();
    link.HandlePacket(&packet);
    if (link.GetServerCount() > kMaxServerListEntries || link.m_OnlineCount > kMaxOnlinePlayers ||
        link.m_MessageOfTheDay[kMessageOfTheDayLength - 1] != '\0')
        abort();
    return 0;
}
