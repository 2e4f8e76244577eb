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

namespace
{
    void Emit(const char* format, va_list args)
    {
        char line[2048];
        vsnprintf(line, sizeof(line), format, args);
        if (g_Sink)
            g_Sink(line);
        else
            fprintf(stderr, "%s\n", line);
    }
}

void sys::LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(format, args);
    va_end(args);
}

void sys::LogInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(format, args);
    va_end(args);
}

