// tests/support/LocalHttpServer.h
//
// A small HTTP/1.0 server for tests of the game's web look-ups and
// downloads. It listens on 127.0.0.1 on a port the system gives (Port()),
// answers each GET with the page the test put at its path (status and
// body; anything else is 404), one connection at a time on a thread of its
// own, and closes the connection after each answer. A page may be set to
// drop: its header promises the whole body, then the connection closes
// after the bytes given, as a transfer cut off part-way.
//
// Requests() counts the requests served. The pages may be changed while it
// runs; the server stops when it goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class CLocalHttpServer
{
public:
    CLocalHttpServer();
    ~CLocalHttpServer();
    CLocalHttpServer(const CLocalHttpServer&) = delete;
    CLocalHttpServer& operator=(const CLocalHttpServer&) = delete;

    bool        Started() const { return m_Socket >= 0; }
    uint16_t    Port() const { return m_Port; }
    std::string Url(const std::string& path) const;   // "http://127.0.0.1:<port><path>"

    // dropAfter >= 0: send that many bytes of the body, then close.
    void SetPage(const std::string& path, int status, const std::string& body, long dropAfter = -1);
    int  Requests() const { return m_Requests.load(); }

private:
    struct Page
    {
        int         status;
        std::string body;
        long        dropAfter;
    };
    void Serve();
    void Answer(int connection);

    int                         m_Socket = -1;
    uint16_t                    m_Port = 0;
    std::atomic<bool>           m_Stop{ false };
    std::atomic<int>            m_Requests{ 0 };
    std::mutex                  m_Lock;
    std::map<std::string, Page> m_Pages;
    std::thread                 m_Thread;
};
