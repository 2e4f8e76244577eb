#include "platform/system/Clock.h"

#include <ctime>

namespace
{
    sys::CounterSource g_Source = nullptr;

    int64_t ReadMonotonic()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
}

int64_t sys::ReadCounter()
{
    return g_Source ? g_Source() : ReadMonotonic();
}

int64_t sys::CounterFrequency()
{
    return 1000000000;
}

void sys::SetCounterSource(CounterSource source)
{
    g_Source = source;
}
