/*
 * Start stores the one status and body, binds a loopback listener on a port the system picks, and
 * starts a thread that accepts one connection at a time. Stop sets the flag, joins the thread and
 * closes the listener; the destructor runs it too. Every request that reaches the end of its
 * headers gets the same HTTP/1.1 reply, whatever its path.
 */
#include "tests/support/MasterPageServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

bool CMasterPageServer::Start(int status, const std::string& body)
{
    m_Status = status;
    m_Body = body;
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    if (m_Listener < 0)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listener, 8) != 0 ||
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(m_Listener);
        m_Listener = -1;
        return false;
    }
    m_Port = ntohs(address.sin_port);
    // Cleared here so a server that was stopped can be started again.
    m_Stop = false;
    m_Thread = std::thread([this] { Serve(); });
    return true;
}

void CMasterPageServer::Stop()
{
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listener >= 0)
        close(m_Listener);
    m_Listener = -1;
}

std::string CMasterPageServer::GetUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + "/skarnhold/MasterServer.html";
}

void CMasterPageServer::Serve()
{
    while (!m_Stop)
    {
        pollfd waiting = { m_Listener, POLLIN, 0 };
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int connection = accept(m_Listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        Answer(connection);
        close(connection);
    }
}

void CMasterPageServer::Answer(int connection)
{
    std::string request;
    char        buffer[1024];
    // Headers are read until the blank line, up to about 16 KiB. A 2 s silence or a closed peer
    // ends the answer without counting it.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384)
    {
        pollfd waiting = { connection, POLLIN, 0 };
        if (poll(&waiting, 1, 2000) <= 0)
            return;
        ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<size_t>(got));
    }
    ++m_Requests;
    char header[256];
    // Any status other than 200 gets the reason text "Error".
    snprintf(header, sizeof(header), "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n",
             m_Status, m_Status == 200 ? "OK" : "Error", m_Body.size());
    std::string answer = header + m_Body;
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE.
    send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}
