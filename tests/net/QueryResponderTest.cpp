// The server-query responder: which datagrams get a challenge, which the
// information reply (byte for byte), and which nothing; then the same over a
// real socket on 127.0.0.1.
#include "net/QueryResponder.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // kAddress and kPort are stored in network byte order, the form AnswerQueryDatagram is given
    // them in.
    const uint64_t kKey = 0x1234567890ABCDEFull;
    const uint32_t kAddress = htonl(0x7F000001);
    const uint16_t kPort = htons(40000);
    const QueryServerInfo kInfo = { "Test Server", 1, 64 };

    std::vector<uint8_t> Request()
    {
        std::vector<uint8_t> r = { 0xFF, 0xFF, 0xFF, 0xFF, 'T' };
        const char text[] = "Source Engine Query";
        // sizeof keeps the closing NUL, so the request is 25 bytes: four 0xFF bytes, 'T', and 19
        // letters with their NUL.
        r.insert(r.end(), text, text + sizeof(text));
        return r;
    }

    std::vector<uint8_t> WithChallenge(uint32_t challenge)
    {
        std::vector<uint8_t> r = Request();
        // Appends the challenge low byte first, so 0x11223344 becomes 44 33 22 11, giving a
        // 29-byte request.
        for (int i = 0; i < 4; ++i)
            r.push_back(uint8_t(challenge >> (8 * i)));
        return r;
    }

    // Calls the responder's pure answering function directly, with no socket, from a fixed
    // address, a fixed key and kInfo.
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& request, uint16_t port = kPort)
    {
        return AnswerQueryDatagram(request.data(), request.size(), kAddress, port, kKey, kInfo);
    }

    std::vector<uint8_t> ExpectedInformation()
    {
        // Written out field by field from the published layout.
        std::vector<uint8_t> r = { 0xFF, 0xFF, 0xFF, 0xFF, 'I', 2 };
        for (const char* text : { "Test Server", "CurrentMapName", "GameDir", "Skarnhold" })
            r.insert(r.end(), text, text + strlen(text) + 1);
        const uint8_t fields[] = { 0x39, 0x05, 1, 64, 0, 'd', 'l', 0, 0 };
        r.insert(r.end(), fields, fields + sizeof(fields));
        const char version[] = "ALPHA v1.00";
        r.insert(r.end(), version, version + sizeof(version));
        return r;
    }
}

TEST(QueryResponder, OnlyAChallengedFullRequestGetsTheInformation)
{
    // The challenge depends on the address, the port and the key, so the test can compute the one
    // the responder expects. The challenge reply is 9 bytes: four 0xFF bytes, 'A', and the
    // challenge low byte first.
    uint32_t challenge = QueryChallengeFor(kAddress, kPort, kKey);
    std::vector<uint8_t> challengeReply = { 0xFF, 0xFF, 0xFF, 0xFF, 'A', uint8_t(challenge), uint8_t(challenge >> 8),
                                            uint8_t(challenge >> 16), uint8_t(challenge >> 24) };
    std::vector<uint8_t> notT = Request();
    notT[4] = 'U';
    std::vector<uint8_t> otherText = Request();
    // Index 10 lies inside the text, which starts at index 5, so only one letter differs.
    otherText[10] = 'x';
    std::vector<uint8_t> shorter = Request();
    // Together with `longer`, this shows that the length must be exactly 25 bytes without a
    // challenge or 29 bytes with one.
    shorter.pop_back();
    std::vector<uint8_t> longer = WithChallenge(challenge);
    longer.push_back(0);

    struct Row { const char* what; std::vector<uint8_t> request; std::vector<uint8_t> reply; };
    const Row rows[] = {
        { "the full request", Request(), challengeReply },
        { "with its challenge", WithChallenge(challenge), ExpectedInformation() },
        { "with a wrong challenge", WithChallenge(challenge ^ 1), challengeReply },
        { "byte 4 not T", notT, {} },
        { "another text", otherText, {} },
        { "T and nothing more", { 0xFF, 0xFF, 0xFF, 0xFF, 'T' }, {} },
        { "short by one", shorter, {} },
        { "one byte too many", longer, {} },
        { "empty", {}, {} },
    };
    for (const Row& r : rows)
        EXPECT_EQ(Answer(r.request), r.reply) << r.what;
    // Never more than the request from an address that has not answered its challenge.
    EXPECT_LT(challengeReply.size(), Request().size());
    // Another port of the same address has a challenge of its own.
    EXPECT_EQ(Answer(WithChallenge(challenge), htons(40001)).size(), challengeReply.size());
}

TEST(QueryResponder, AnswersOverItsSocket)
{
    TempRoot root;
    A2SResponder responder;
    // Port 0 lets the responder pick a port, which Port() then reports; the listening line lands
    // in GameServerLog.txt inside the TempRoot.
    ASSERT_TRUE(responder.StartA2SServer(0, "127.0.0.1"));
    ASSERT_NE(responder.Port(), 0);
    EXPECT_NE(root.ReadFile("GameServerLog.txt").find("A2S Server listening on 127.0.0.1:" + std::to_string(responder.Port())),
              std::string::npos);

    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(responder.Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto exchange = [&](const std::vector<uint8_t>& request) {
        sendto(s, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        std::vector<uint8_t> reply(4096);
        // The responder answers only when AnswerA2SQuery is called, so each try calls it once and
        // then polls for 10 ms, giving up after 200 tries.
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            responder.AnswerA2SQuery(kInfo);
            pollfd in = { s, POLLIN, 0 };
            if (poll(&in, 1, 10) == 1)
            {
                ssize_t got = recv(s, reply.data(), reply.size(), 0);
                reply.resize(size_t(got > 0 ? got : 0));
                return reply;
            }
        }
        return std::vector<uint8_t>();
    };
    std::vector<uint8_t> challenge = exchange(Request());
    ASSERT_EQ(challenge.size(), 9u);
    EXPECT_EQ(challenge[4], 'A');
    std::vector<uint8_t> request = Request();
    // Bytes 5 to 8 of the reply are the challenge, appended just as WithChallenge would append
    // them.
    request.insert(request.end(), challenge.begin() + 5, challenge.end());
    EXPECT_EQ(exchange(request), ExpectedInformation());

    // A port already bound, and an address that is none, leave it inactive.
    close(s);
    s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in own = {};
    socklen_t length = sizeof(own);
    to.sin_port = 0;
    // Binding to port 0 on loopback holds a port, and getsockname reads it back, so the second
    // responder's bind on that port has to fail.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    getsockname(s, reinterpret_cast<sockaddr*>(&own), &length);
    A2SResponder second;
    EXPECT_FALSE(second.StartA2SServer(ntohs(own.sin_port), "127.0.0.1"));
    // A name that cannot be resolved fails as well, and after both failures the responder reports
    // itself inactive.
    EXPECT_FALSE(second.StartA2SServer(0, "no.such.address"));
    EXPECT_FALSE(second.IsActive());
    std::string log = root.ReadFile("GameServerLog.txt");
    EXPECT_NE(log.find("Could not bind name to socket."), std::string::npos);
    EXPECT_NE(log.find("Could not get A2S Server host name."), std::string::npos);
    close(s);
}
