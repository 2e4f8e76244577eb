// Messages from a master server are outside input: any bytes must go through
// the master link's handlers (the server list, the online players, the
// statistics, the message of the day, the chat line, the log-in answer, a
// pong) without reading or writing past a buffer, and leave the list within
// its caps. The first byte's low bit chooses the game client's own link
// (whose chat and player name it may touch) or a game server's; its second
// bit first runs a log-in up to its proof, so that the message meets a link
// waiting for the master's acceptance and its server proof. The rest is the
// message. No peer is started, so nothing is sent or pinged.
#include "net/Client.h"
#include "net/ClientServices.h"
#include "net/MasterClient.h"
#include "net/MasterLogin.h"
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

    void Deliver(CMasterClient& link, std::vector<uint8_t> bytes)
    {
        Packet packet{};
        packet.systemAddress = SystemAddress("127.0.0.1", 5390);
        packet.length = uint32_t(bytes.size());
        packet.bitSize = packet.length * 8;
        packet.data = bytes.data();
        link.HandlePacket(&packet);
    }

    // A log-in that has answered a challenge (the fewest iterations, a
    // fixed salt and nonce) and waits for the acceptance.
    void StartLogIn(CMasterClient& link)
    {
        link.SendLogin("fuzz", "fuzz-words");
        Deliver(link, { ID_CONNECTION_REQUEST_ACCEPTED });
        std::vector<uint8_t> challenge = { ID_MASTER_LOGIN_ANSWER, kLoginAnswerChallenge };
        challenge.insert(challenge.end(), kLoginSaltBytes, 0x5A);
        for (int shift = 24; shift >= 0; shift -= 8)
            challenge.push_back(static_cast<uint8_t>(kMinLoginIterations >> shift));
        challenge.insert(challenge.end(), kLoginNonceBytes, 0xA5);
        Deliver(link, challenge);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Prepare();
    CMasterClient&       link = (data[0] & 1) ? g_Client.m_MasterClient : ServerLink();
    if (data[0] & 2)
        StartLogIn(link);
    Deliver(link, std::vector<uint8_t>(data + 1, data + size));
    if (link.GetServerCount() > kMaxServerListEntries || link.m_OnlineCount > kMaxOnlinePlayers ||
        link.m_MessageOfTheDay[kMessageOfTheDayLength - 1] != '\0')
        abort();
    return 0;
}
