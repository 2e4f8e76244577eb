#include "tests/support/VirtualDisplay.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    const int kStartTimeoutMs   = 20000;
    const int kServerAttempts   = 3;
    const int kHandshakeTries   = 50;     // 100 ms apart

    // Held while a test's X server starts or stops, across the test
    // processes that run side by side: a server that is going away removes
    // its display's socket after freeing the display's number, so a server
    // started meanwhile on that number loses its socket and its clients fail
    // with "No such file or directory".
    class CServerTurn
    {
    public:
        CServerTurn() : m_Fd(open("/tmp/skarnhold-xvfb-turn.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666))
        {
            if (m_Fd >= 0 && flock(m_Fd, LOCK_EX) != 0)
            {
                close(m_Fd);
                m_Fd = -1;
            }
        }
        ~CServerTurn()
        {
            if (m_Fd >= 0)
                close(m_Fd);
        }
        CServerTurn(const CServerTurn&) = delete;
        CServerTurn& operator=(const CServerTurn&) = delete;

    private:
        int m_Fd;
    };

    // One X connection set-up on the display's local socket: true when the
    // server answers "success" (first reply byte 1). A server that closes
    // the connection (one that is going away) gives false, not SIGPIPE.
    bool ServerAcceptsAClient(const std::string& number)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        snprintf(address.sun_path, sizeof(address.sun_path), "/tmp/.X11-unix/X%s", number.c_str());
        // Little-endian order, protocol 11.0, no authorisation.
        const uint8_t setup[12] = { 'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        uint8_t reply = 0;
        pollfd wait{ fd, POLLIN, 0 };
        const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                              send(fd, setup, sizeof(setup), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(setup)) &&
                              poll(&wait, 1, 2000) == 1 && read(fd, &reply, 1) == 1 && reply == 1;
        close(fd);
        return accepted;
    }
}

VirtualDisplay::VirtualDisplay()
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        return;
    for (int attempt = 0; attempt < kServerAttempts && !StartServer(); ++attempt)
        StopServer();
}

VirtualDisplay::~VirtualDisplay()
{
    StopServer();
}

bool VirtualDisplay::Restart()
{
    StopServer();
    for (int attempt = 0; attempt < kServerAttempts; ++attempt)
    {
        if (StartServer())
            return true;
        StopServer();
    }
    return false;
}

bool VirtualDisplay::StartServer()
{
    CServerTurn turn;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    m_Pid = fork();
    if (m_Pid == 0)
    {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    pollfd wait{ fds[0], POLLIN, 0 };
    char text[16] = {};
    std::string number;
    if (m_Pid > 0 && poll(&wait, 1, kStartTimeoutMs) == 1 && read(fds[0], text, sizeof(text) - 1) > 0)
        number = std::string(text, strcspn(text, "\n"));
    close(fds[0]);
    if (number.empty())
        return false;
    for (int tries = 0; tries < kHandshakeTries; ++tries)
    {
        if (ServerAcceptsAClient(number))
        {
            m_Display = ":" + number;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void VirtualDisplay::StopServer()
{
    m_Display.clear();
    if (m_Pid <= 0)
        return;
    CServerTurn turn;
    kill(m_Pid, SIGTERM);
    waitpid(m_Pid, nullptr, 0);
    m_Pid = -1;
}

bool DisplayRefusedTheWindow(const ProgramResult& result)
{
    return result.output.find("Unable to create the game window") != std::string::npos;
}

ProgramResult RunProgramOnDisplay(VirtualDisplay& display, const std::vector<std::string>& args,
                                  const std::string& folder, std::vector<std::string> environment,
                                  int timeoutSeconds)
{
    environment.push_back("DISPLAY=" + display.Name());
    ProgramResult result = RunProgram(args, folder, environment, timeoutSeconds);
    if (!DisplayRefusedTheWindow(result) || !display.Restart())
        return result;
    environment.back() = "DISPLAY=" + display.Name();
    return RunProgram(args, folder, environment, timeoutSeconds);
}
