/*
 * Binds a loopback listener on a port the system picks and, only if that works, starts a thread
 * that polls it and answers one connection at a time. Each answer reads the request head, looks
 * its path up in the page map under the lock, and sends an HTTP/1.0 reply whose Content-Length is
 * always the full body size, even when fewer body bytes follow. The destructor sets the stop flag,
 * joins the thread and closes the listener.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace
{
    const char* StatusText(int status)
    {
        switch (status)
        {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default:  return "Status";
        }
    }

    // Loops because send may take fewer bytes than asked. It gives up silently on an error or a
    // closed peer, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    void SendAll(int connection, const char* data, size_t size)
    {
        while (size > 0)
        {
            ssize_t sent = send(connection, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            data += sent;
            size -= size_t(sent);
        }
    }
}

CLocalHttpServer::CLocalHttpServer()
{
    // On any failure the socket stays -1, no thread starts, and Started() reports false.
    m_Socket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_Socket < 0)
        return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // The zeroed address leaves the port at 0, so the system picks a free one, and getsockname
    // reads back which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Socket, 8) != 0 ||
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(m_Socket);
        m_Socket = -1;
        return;
    }
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Serve(); });
}

CLocalHttpServer::~CLocalHttpServer()
{
    // The thread sees this flag at least every 50 ms, when its poll times out, so the join returns
    // soon after.
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Socket >= 0)
        close(m_Socket);
}

std::string CLocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

void CLocalHttpServer::SetPage(const std::string& path, int status, const std::string& body, long dropAfter)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Pages[path] = Page{ status, body, dropAfter };
}

void CLocalHttpServer::Serve()
{
    while (!m_Stop)
    {
        pollfd in = { m_Socket, POLLIN, 0 };
        if (poll(&in, 1, 50) != 1)
            continue;
        int connection = accept(m_Socket, nullptr, nullptr);
        if (connection < 0)
            continue;
        Answer(connection);
        close(connection);
    }
}

void CLocalHttpServer::Answer(int connection)
{
    // The request line and headers, up to the empty line.
    std::string request;
    char buffer[1024];
    // Reads until the blank line that ends the headers, up to about 64 KiB; any request body is
    // ignored. A peer silent for 2 s, or one that closes early, gets no answer and is not counted.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536)
    {
        pollfd in = { connection, POLLIN, 0 };
        if (poll(&in, 1, 2000) != 1)
            return;
        ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        request.append(buffer, size_t(got));
    }
    ++m_Requests;
    std::string path;
    size_t start = request.find(' ');
    if (start != std::string::npos)
        path = request.substr(start + 1, request.find(' ', start + 1) - start - 1);
    Page page{ 404, "Not Found", -1 };
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto found = m_Pages.find(path);
        if (found != m_Pages.end())
            page = found->second;
    }
    std::string header = "HTTP/1.0 " + std::to_string(page.status) + " " + StatusText(page.status) +
                         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(page.body.size()) +
                         "\r\nConnection: close\r\n\r\n";
    SendAll(connection, header.data(), header.size());
    // A dropAfter of -1, or one not below the body size, sends the whole body. With a 10-byte body
    // and dropAfter 4, only 4 bytes follow a header that promised 10.
    size_t bodyBytes = page.dropAfter >= 0 && size_t(page.dropAfter) < page.body.size() ? size_t(page.dropAfter)
                                                                                       : page.body.size();
    SendAll(connection, page.body.data(), bodyBytes);
}
