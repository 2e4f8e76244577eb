// tests/support/ConsoleLines.h
//
// The console's lines as the tests read them: whether any line of the
// console's buffer holds a text, how many do, and emptying the buffer so a
// test reads only what it caused.
#pragma once

#include <string>

bool ConsoleHas(const std::string& text);           // any line holds it
int  CountConsoleLines(const std::string& text);    // lines that hold it
void ClearConsole();
