/*
 * Formats server messages into a fixed buffer and appends each one as a stamped line to the server
 * log file. Only the loud variant echoes the line to the console, and only after the append
 * worked.
 */
#include "engine/Console.h"
#include "engine/LogFile.h"
#include "engine/ServerLog.h"
#include "platform/system/Paths.h"

#include <cstdarg>
#include <cstdio>

namespace
{
    const char* kServerLogFileName = "GameServerLog.txt";

    // Appends one stamped line; false when the file cannot be opened.
    bool AppendServerLogLine(const char* message)
    {
        // The file is opened and closed for each line, so fclose flushes every line before the
        // next one is written.
        FILE* file = sys::OpenFile(kServerLogFileName, "a+");
        if (!file)
            return false;
        fprintf(file, "[ %0.2f Seconds ] %s\n", GetLogSeconds(), message);
        fclose(file);
        return true;
    }
}

void WriteGameServerLog(const char* format, ...)
{
    char message[kServerLogMessageSize];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer messages to fit the 1024-byte buffer and always terminates them.
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // The echo depends on the append, so a failed open drops the console line as well.
    if (AppendServerLogLine(message))
        g_Console.Printf("[ %0.1f sec ] %s", GetLogSeconds(), message);
}

void WriteGameServerLogQuiet(const char* format, ...)
{
    char message[kServerLogMessageSize];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    AppendServerLogLine(message);
}
