/*
 * Helpers let a test talk to the server's query responder on loopback. FreeUdpPort has the system
 * choose a free UDP port by binding to port 0, QuerySocket connects a UDP socket so that send and
 * recv need no address, and Query resends one request until an answer comes. InformationRequest
 * builds the request without a challenge, and Holds looks for text inside a reply.
 */
#include "tests/net/QueryClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

uint16_t FreeUdpPort()
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Port 0 lets the system choose the port, which getsockname reads back; the socket is closed,
    // so the port is only known to be free at that moment.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

int QuerySocket(uint16_t port)
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    return s;
}

std::vector<uint8_t> Query(int s, const std::vector<uint8_t>& request)
{
    std::vector<uint8_t> reply;
    // Resends up to ten times, each with a one-second wait, so a responder that is still starting
    // gets about ten seconds. A failed recv leaves the reply empty and counts as no answer.
    for (int attempt = 0; attempt < 10 && reply.empty(); ++attempt)
    {
        send(s, request.data(), request.size(), 0);
        pollfd in = { s, POLLIN, 0 };
        if (poll(&in, 1, 1000) == 1)
        {
            reply.resize(4096);
            ssize_t got = recv(s, reply.data(), reply.size(), 0);
            reply.resize(size_t(got > 0 ? got : 0));
        }
    }
    return reply;
}

std::vector<uint8_t> InformationRequest()
{
    std::vector<uint8_t> request = { 0xFF, 0xFF, 0xFF, 0xFF, 'T' };
    const char text[] = "Source Engine Query";
    // sizeof takes in the closing NUL, giving 5 + 20 = 25 bytes.
    request.insert(request.end(), text, text + sizeof(text));
    return request;
}

bool Holds(const std::vector<uint8_t>& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}
