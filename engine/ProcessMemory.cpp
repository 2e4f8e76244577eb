#include "engine/ProcessMemory.h"
#include "engine/GameEngine.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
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
}
