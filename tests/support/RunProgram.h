// tests/support/RunProgram.h
//
// Runs the built game program as a separate process, in a folder of the
// test's choosing, with the test's environment plus any extra variables.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramResult
{
    int         exitCode;    // -1 when it did not end normally
    std::string output;      // standard output and standard error together
};

struct ProgramRun
{
    pid_t pid;
    int   outputFd;
    int   inputFd = -1;   // the program's standard input, when asked for
};

// Starts the program without waiting for it; withInput gives it a pipe as
// its standard input, which SendProgramInput writes.
ProgramRun    StartProgram(const std::vector<std::string>& args, const std::string& folder,
                           const std::vector<std::string>& environment = {}, bool withInput = false);
bool          SendProgramInput(const ProgramRun& run, const std::string& text);
// True once the program has ended; it is left for FinishProgram to collect.
bool          ProgramEnded(const ProgramRun& run);
// Waits for it to end (or kills it after timeoutSeconds) and collects its output.
ProgramResult FinishProgram(const ProgramRun& run, int timeoutSeconds = 60);
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& folder,
                         const std::vector<std::string>& environment = {}, int timeoutSeconds = 60);
