#include "tests/support/VirtualDisplay.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    const int kStartTimeoutMs = 20000;
}

VirtualDisplay::VirtualDisplay()
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        return;
    int fds[2];
    if (pipe(fds) != 0)
        return;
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
    if (m_Pid > 0 && poll(&wait, 1, kStartTimeoutMs) == 1 && read(fds[0], text, sizeof(text) - 1) > 0)
        m_Display = ":" + std::string(text, strcspn(text, "\n"));
    close(fds[0]);
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_Pid <= 0)
        return;
    kill(m_Pid, SIGTERM);
    waitpid(m_Pid, nullptr, 0);
}
