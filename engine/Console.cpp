#include "engine/Console.h"
#include "platform/system/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CConsole::CConsole() : m_Visible(false), m_Lines()
{
}

void CConsole::Printf(const char* format, ...)
{
    char line[kLineLength];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    memmove(m_Lines[1], m_Lines[0], sizeof(m_Lines[0]) * (kMaxLines - 1));
    memcpy(m_Lines[0], line, sizeof(line));
    sys::LogError("%s", line);
}
