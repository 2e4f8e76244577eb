/*
 * Starts the game executable as a child process, with its standard output and standard error
 * joined on one pipe and, if asked, a pipe as its standard input. It then collects that output
 * until the child exits or a deadline passes. StartProgram forks and returns at once.
 * SendProgramInput writes to the input pipe, and ProgramEnded checks for an exit without
 * collecting it. FinishProgram drains the output, reaps the child and closes both pipe ends, so
 * every started run should end with one FinishProgram call. RunProgram does both steps in one
 * call.
 */
#include "tests/support/RunProgram.h"
#include "tests/support/GameTree.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    const int kOutputPipeBytes = 1 << 20;   // the system's usual upper limit
}

ProgramRun StartProgram(const std::vector<std::string>& args, const std::string& folder,
                        const std::vector<std::string>& environment, bool withInput)
{
    int pipeFds[2];
    // Starting at -1 makes a run without input report inputFd -1, which SendProgramInput and
    // FinishProgram test before touching it.
    int inputFds[2] = { -1, -1 };
    // A failed pipe gives pid -1, which FinishProgram answers with exit code -1 and empty output,
    // and which ProgramEnded reports as not ended.
    if (pipe(pipeFds) != 0)
        return ProgramRun{ -1, -1 };
    if (withInput && pipe(inputFds) != 0)
    {
        // Both ends of the already made output pipe are closed, so a failed input pipe leaves no
        // descriptor open.
        close(pipeFds[0]);
        close(pipeFds[1]);
        return ProgramRun{ -1, -1 };
    }
    pid_t pid = fork();
    if (pid == 0)
    {
        // Both streams go to the same write end, so the text is interleaved in the order the child
        // writes it.
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (withInput)
        {
            dup2(inputFds[0], 0);
            close(inputFds[0]);
            // The child must not keep the input write end, or its standard input would never see
            // end of file once the parent closes its copy.
            close(inputFds[1]);
        }
        // _exit skips the parent's atexit handlers and copied stdio buffers; 127 then reaches
        // FinishProgram as the exit code of a child that could not start.
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        // putenv adds to the inherited environment, overriding same-named variables; the strings
        // stay alive in the child's copy of the vector until execv replaces the process.
        for (const std::string& variable : environment)
            putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(SKARNHOLD_EXE));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(SKARNHOLD_EXE, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    // Non-blocking, so the read loops in FinishProgram stop when the pipe is empty instead of
    // waiting for more output.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    // A test that waits on the game's log file reads this pipe only at the
    // end; the largest pipe the system allows keeps a talkative game from
    // blocking on a full pipe meanwhile.
    fcntl(pipeFds[0], F_SETPIPE_SZ, kOutputPipeBytes);
    if (withInput)
        close(inputFds[0]);
    return ProgramRun{ pid, pipeFds[0], inputFds[1] };
}

// Fails with no input pipe, and also when write takes less than the whole text in one call.
bool SendProgramInput(const ProgramRun& run, const std::string& text)
{
    return run.inputFd >= 0 && write(run.inputFd, text.data(), text.size()) == ssize_t(text.size());
}

bool ProgramEnded(const ProgramRun& run)
{
    siginfo_t info{};
    // WNOWAIT leaves the exit status for FinishProgram's waitpid. With WNOHANG a running child
    // gives 0 with si_pid 0, hence the pid comparison.
    return run.pid > 0 && waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == run.pid;
}

ProgramResult FinishProgram(const ProgramRun& run, int timeoutSeconds)
{
    ProgramResult result{ -1, "" };
    if (run.pid <= 0)
        return result;
    time_t deadline = time(nullptr) + timeoutSeconds;
    // Zero makes the first pass call KeepBuiltNavigation at once; later calls come about every
    // five seconds.
    time_t nextKeep = 0;
    int status = 0;
    bool ended = false;
    while (!ended)
    {
        if (time(nullptr) >= nextKeep)
        {
            KeepBuiltNavigation();   // the other whole-game tests wait for it
            nextKeep = time(nullptr) + 5;
        }
        pollfd fd{ run.outputFd, POLLIN, 0 };
        // Waits at most 50 ms for output, so the child and deadline checks run about twenty times
        // a second even when the program is silent.
        poll(&fd, 1, 50);
        char buffer[4096];
        ssize_t got;
        while ((got = read(run.outputFd, buffer, sizeof(buffer))) > 0)
            result.output.append(buffer, static_cast<size_t>(got));
        if (waitpid(run.pid, &status, WNOHANG) == run.pid)
            ended = true;
        else if (time(nullptr) > deadline)
        {
            // With timeoutSeconds 60, the kill comes on the first pass after more than 60 whole
            // seconds. The blocking waitpid then reaps the killed child.
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            ended = true;
        }
    }
    // A last drain picks up what the child wrote between the final read in the loop and its exit.
    char buffer[4096];
    ssize_t got;
    while ((got = read(run.outputFd, buffer, sizeof(buffer))) > 0)
        result.output.append(buffer, static_cast<size_t>(got));
    close(run.outputFd);
    if (run.inputFd >= 0)
        close(run.inputFd);
    // A child ended by a signal, including the SIGKILL above, reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& folder,
                         const std::vector<std::string>& environment, int timeoutSeconds)
{
    return FinishProgram(StartProgram(args, folder, environment), timeoutSeconds);
}
