// platform/system/Log.h
//
// Where the platform layers report their errors (and the few facts worth a
// line in the log, such as the graphics driver in use). The engine installs its own
// sink at start so these lines land in the game's log; until then, and in
// programs that install none, they go to standard error. Main thread only.
#pragma once

namespace sys
{
    typedef void (*LogSink)(const char* line);

    void SetLogSink(LogSink sink);           // nullptr restores standard error
    void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
