#include "engine/ProcessMemory.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

double g_AvailableMemoryGB = 0.0;
double g_LastMemorySampleTime = 0.0;

namespace
{
    const double kMinSampleSpacingMs = 10.0;

    // The machine's available memory in bytes from the kernel's "MemAvailable:
    // N kB" line; 0 when it cannot be read. Like the counts below, a kernel
    // file rather than a game file.
    uint64_t ReadAvailableBytes()
    {
        int file = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return 0;
        char text[4096];
        ssize_t length = read(file, text, sizeof(text) - 1);
        close(file);
        if (length <= 0)
            return 0;
        text[length] = '\0';
        const char* line = strstr(text, "MemAvailable:");
        unsigned long long kilobytes = 0;
        if (!line || sscanf(line, "MemAvailable: %llu", &kilobytes) != 1)
            return 0;
        return static_cast<uint64_t>(kilobytes) * 1024u;
    }

    // The resident set in bytes, from the kernel's "size resident ..." page
    // counts of this process; 0 when they cannot be read. A kernel file, not a
    // game file, so it is read directly rather than through the path resolver.
    uint64_t ReadResidentBytes()
    {
        int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return 0;
        char text[128];
        ssize_t length = read(file, text, sizeof(text) - 1);
        close(file);
        if (length <= 0)
            return 0;
        text[length] = '\0';
        unsigned long long sizePages = 0, residentPages = 0;
        if (sscanf(text, "%llu %llu", &sizePages, &residentPages) != 2)
            return 0;
        long pageSize = sysconf(_SC_PAGESIZE);
        return residentPages * static_cast<uint64_t>(pageSize > 0 ? pageSize : 4096);
    }
}

void LogProcessMemory(CGameEngine* engine)
{
    if (!engine)
        return;
    uint64_t bytes = ReadResidentBytes();
    uint32_t clamped = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
    engine->m_ProcessMemory = static_cast<int32_t>(clamped);
    g_AvailableMemoryGB = static_cast<double>(ReadAvailableBytes() >> 20) / 1024.0;
    PushMemorySample(static_cast<double>(bytes) / static_cast<double>(1ull << 30), engine);
}

void PushMemorySample(double gigabytes, CGameEngine* engine)
{
    PushMemorySampleAt(gigabytes, engine, GetTimerTime());
}

void PushMemorySampleAt(double gigabytes, CGameEngine* engine, double nowMs)
{
    if (!engine || nowMs - g_LastMemorySampleTime <= kMinSampleSpacingMs)
        return;
    g_LastMemorySampleTime = nowMs;
    double* history = engine->m_MemoryHistory;
    for (int i = CGameEngine::kMemoryHistory - 1; i > 0; --i)
        history[i] = history[i - 1];
    history[0] = gigabytes;
}
