#include "engine/ProcessMemory.h"
#include "engine/EngineTimer.h"
#include "engine/EngineCore.h"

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

    // The start of one of the kernel's own files, as text; false when it
    // cannot be read. Kernel files, not game files, so they are read directly
    // rather than through the path resolver.
    bool ReadKernelText(const char* path, char* text, size_t size)
    {
        int file = open(path, O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return false;
        ssize_t length = read(file, text, size - 1);
        close(file);
        if (length <= 0)
            return false;
        text[length] = '\0';
        return true;
    }

    // The machine's available memory in bytes from the "MemAvailable: N kB"
    // line; 0 when it cannot be read.
    uint64_t ReadAvailableBytes()
    {
        char text[4096];
        unsigned long long kilobytes = 0;
        const char* line = ReadKernelText("/proc/meminfo", text, sizeof(text)) ? strstr(text, "MemAvailable:") : nullptr;
        if (!line || sscanf(line, "MemAvailable: %llu", &kilobytes) != 1)
            return 0;
        return static_cast<uint64_t>(kilobytes) * 1024u;
    }

    // The resident set in bytes, from the "size resident ..." page counts of
    // this process; 0 when they cannot be read.
    uint64_t ReadResidentBytes()
    {
        char text[128];
        unsigned long long sizePages = 0, residentPages = 0;
        if (!ReadKernelText("/proc/self/statm", text, sizeof(text)) ||
            sscanf(text, "%llu %llu", &sizePages, &residentPages) != 2)
            return 0;
        long pageSize = sysconf(_SC_PAGESIZE);
        return residentPages * static_cast<uint64_t>(pageSize > 0 ? pageSize : 4096);
    }
}

void LogProcessMemory(CEngineCore* engine)
{
    if (!engine)
        return;
    uint64_t bytes = ReadResidentBytes();
    uint32_t clamped = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
    engine->m_ProcessMemory = static_cast<int32_t>(clamped);
    g_AvailableMemoryGB = static_cast<double>(ReadAvailableBytes() >> 20) / 1024.0;
    PushMemorySample(static_cast<double>(bytes) / static_cast<double>(1ull << 30), engine);
}

void PushMemorySample(double gigabytes, CEngineCore* engine)
{
    PushMemorySampleAt(gigabytes, engine, GetTimerTime());
}

void PushMemorySampleAt(double gigabytes, CEngineCore* engine, double nowMs)
{
    if (!engine || nowMs - g_LastMemorySampleTime <= kMinSampleSpacingMs)
        return;
    g_LastMemorySampleTime = nowMs;
    double* history = engine->m_MemoryHistory;
    for (int i = CEngineCore::kMemoryHistory - 1; i > 0; --i)
        history[i] = history[i - 1];
    history[0] = gigabytes;
}
