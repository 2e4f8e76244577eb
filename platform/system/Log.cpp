#include "platform/system/Log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace
{
    sys::LogSink g_Sink = nullptr;
    const int    kLineSize = 2048;   // a line is cut at kLineSize - 1 characters
}

void sys::SetLogSink(LogSink sink)
{
    g_Sink = sink;
}

namespace
{
    // The line and its newline in one write: standard error is unbuffered, so
    // going through stdio would cost a lock and a second formatting pass for
    // every line, and a line written whole never interleaves with another
    // process's output. A write cut short by a signal goes on with the rest.
    void WriteStandardError(const char* text, size_t length)
    {
        while (length > 0)
        {
            ssize_t written = write(STDERR_FILENO, text, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;   // nowhere left to report that standard error is gone
            text += written;
            length -= static_cast<size_t>(written);
        }
    }

    void Emit(const char* format, va_list args)
    {
        char line[kLineSize + 1];   // room for the newline after a cut line
        int length = vsnprintf(line, kLineSize, format, args);
        if (length < 0)
            length = 0;
        if (length >= kLineSize)
            length = kLineSize - 1;
        line[length] = '\0';
        if (g_Sink)
        {
            g_Sink(line);
            return;
        }
        line[length] = '\n';
        WriteStandardError(line, static_cast<size_t>(length) + 1);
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
