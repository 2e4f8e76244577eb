#include "platform/system/Log.h"

#include <cstdarg>
#include <cstdio>

namespace
{
    sys::LogSink g_Sink = nullptr;
}

void sys::SetLogSink(LogSink sink)
{
    g_Sink = sink;
}

void sys::LogError(const char* format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (g_Sink)
        g_Sink(line);
    else
        fprintf(stderr, "%s\n", line);
}
