/*
 * Keeps the process-memory reading to once per interval of engine time, remembering whether and
 * when it was last read.
 */
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "engine/EngineCore.h"
#include "engine/ProcessMemory.h"

namespace
{
    bool   g_MemoryEverRead = false;
    double g_MemoryReadAtMs = 0.0;
}

bool ProcessMemoryReadingDue(bool everRead, double lastMs, double nowMs)
{
    // Last read at 500 ms: 1400 is not due, 1500 is, and so is 300, because the clock went back.
    return !everRead || nowMs < lastMs || nowMs - lastMs >= kProcessMemoryIntervalMs;
}

void RefreshProcessMemory()
{
    double now = GetTimerTime();
    if (!ProcessMemoryReadingDue(g_MemoryEverRead, g_MemoryReadAtMs, now))
        return;
    LogProcessMemory(g_pEngineCore);
    g_MemoryEverRead = true;
    g_MemoryReadAtMs = now;
}
