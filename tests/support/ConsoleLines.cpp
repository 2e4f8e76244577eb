/*
 * Searches every line slot of the global console for a substring, and zeroes the whole buffer to
 * empty it.
 */
#include "tests/support/ConsoleLines.h"

#include "engine/Console.h"

#include <cstring>

int CountConsoleLines(const std::string& text)
{
    int count = 0;
    for (const auto& line : g_Console.m_Lines)
        if (strstr(line, text.c_str()))
            ++count;
    return count;
}

bool ConsoleHas(const std::string& text)
{
    return CountConsoleLines(text) > 0;
}

void ClearConsole()
{
    memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
}
