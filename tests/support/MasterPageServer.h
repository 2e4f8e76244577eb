// tests/support/MasterPageServer.h
//
// A web server for tests on 127.0.0.1 (a port of the system's choosing) that
// answers every request with one fixed status and body, on a thread of its
// own, until it is stopped or destroyed. Enough for the master address page.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class CMasterPageServer
{
public:
    CMasterPageServer() = default;
    ~CMasterPageServer() { Stop(); }
    CMasterPageServer(const CMasterPageServer&) = delete;
    CMasterPageServer& operator=(const CMasterPageServer&) = delete;

    bool        Start(int status, const std::string& body);   // false when it cannot listen
    void        Stop();
    uint16_t    GetPort() const { return m_Port; }
    std::string GetUrl() const;            // http://127.0.0.1:<port>/skarnhold/MasterServer.html
    int         GetRequestCount() const { return m_Requests.load(); }

private:
    void Serve();
    void Answer(int connection);

    int               m_Listener = -1;
    uint16_t          m_Port = 0;
    int               m_Status = 200;
    std::string       m_Body;
    std::thread       m_Thread;
    std::atomic<bool> m_Stop{ false };
    std::atomic<int>  m_Requests{ 0 };
};
