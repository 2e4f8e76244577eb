// ui/Credits.h
//
// The credits text: the lines of "Credits.dat" (a plain text file), which the
// Credits window shows. Read once by the engine's initialisation, freed by the
// engine's destructor. A missing file leaves the list empty and the game goes
// on. At most kMaxCreditLines - 1 lines are kept; a line longer than
// kCreditLineLength - 1 characters continues as the next line.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

const int kMaxCreditLines = 512;
const int kCreditLineLength = 512;

void LoadCredits();
void DeleteCredits();

// Owned copies of the lines without their line ends; null beyond the count.
extern char*   g_CreditLines[kMaxCreditLines];
extern int32_t g_CreditLineCount;
