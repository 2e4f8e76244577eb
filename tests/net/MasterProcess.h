// tests/net/MasterProcess.h
//
// skarnhold-master as a process of the test's: started on 127.0.0.1 on a
// port the test gives, its standard output collected as it runs, ended with
// SIGTERM (or killed when it will not end) when the object goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

class CMasterProcess
{
public:
    // Opens a pipe and forks; the child writes into it and the parent keeps only its read end. If
    // pipe fails nothing starts, m_Pid stays -1 and Running is false.
    explicit CMasterProcess(uint16_t port, const std::vector<std::string>& extra = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // The arguments are built before the fork, so the child only needs dup2, close and execv.
        std::vector<std::string> args = { SKARNHOLD_MASTER_EXE, "--address", "127.0.0.1", "--port", std::to_string(port) };
        args.insert(args.end(), extra.begin(), extra.end());
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // Standard output and error share the pipe, so Output holds both in the order written.
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(SKARNHOLD_MASTER_EXE, argv.data());
            // Reached only when execv fails; _exit leaves the forked copy of the test without
            // running its exit handlers.
            _exit(127);
        }
        // The parent closes its write end so reads report end of file once the child is gone.
        close(fds[1]);
        // Non-blocking, so Drain returns when no output is waiting instead of stalling.
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        m_Fd = fds[0];
    }
    ~CMasterProcess() { Stop(); }
    CMasterProcess(const CMasterProcess&) = delete;
    CMasterProcess& operator=(const CMasterProcess&) = delete;

    // Appends all output waiting in the pipe, then reaps the child without waiting to note whether
    // it has ended.
    void Drain()
    {
        if (m_Fd < 0)
            return;
        char    buffer[8192];
        ssize_t got;
        while ((got = read(m_Fd, buffer, sizeof(buffer))) > 0)
            m_Output.append(buffer, static_cast<size_t>(got));
        int status = 0;
        if (m_Pid > 0 && !m_Ended && waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            m_Ended = true;
    }
    bool Logged(const std::string& text)
    {
        Drain();
        return m_Output.find(text) != std::string::npos;
    }
    int Count(const std::string& text)
    {
        Drain();
        int count = 0;
        // Searching on from at + 1 counts overlapping matches: "aa" in "aaa" counts 2.
        for (size_t at = m_Output.find(text); at != std::string::npos; at = m_Output.find(text, at + 1))
            ++count;
        return count;
    }
    bool Running()
    {
        Drain();
        return m_Pid > 0 && !m_Ended;
    }
    // Runs step() until the text is logged or the seconds pass.
    bool WaitFor(const std::string& text, double seconds, const std::function<void()>& step = [] {})
    {
        // step runs between checks, at about 2 ms intervals, until the deadline.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!Logged(text))
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            step();
            usleep(2000);
        }
        return true;
    }
    const std::string& Output()
    {
        Drain();
        return m_Output;
    }
    // Sends SIGTERM, polls up to 500 × 10 ms (5 s) for the child to end, then SIGKILL; a second
    // call returns at once since m_Pid is -1.
    void Stop()
    {
        if (m_Pid <= 0)
            return;
        if (!m_Ended)
        {
            kill(m_Pid, SIGTERM);
            for (int i = 0; i < 500 && !m_Ended; ++i)
            {
                usleep(10000);
                Drain();
            }
            if (!m_Ended)
                kill(m_Pid, SIGKILL);
        }
        waitpid(m_Pid, nullptr, 0);
        m_Ended = true;
        m_Pid = -1;
        if (m_Fd >= 0)
            close(m_Fd);
        m_Fd = -1;
    }

private:
    // -1 when no child was started or after Stop; m_Ended is set once the child has been reaped.
    pid_t       m_Pid = -1;
    int         m_Fd = -1;
    bool        m_Ended = false;
    std::string m_Output;
};
