// tests/support/ProgramStart.h
//
// What the global objects had done by the time main() began, captured by the
// test programs' main before any test runs (a test may clear the journal).
#pragma once

#include <string>
#include <vector>

struct ProgramStartSnapshot
{
    std::vector<std::string> journal;        // the call journal at the start of main
    bool                     timerPresent;   // the engine timer existed
    double                   timerMs;        // and read this
};

const ProgramStartSnapshot& GetProgramStartSnapshot();
void                        TakeProgramStartSnapshot();
