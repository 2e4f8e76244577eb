// platform/system/Clock.h
//
// The high-resolution counter the timers read: CLOCK_MONOTONIC in
// nanoseconds. Tests may put a counter of their own in its place to drive
// timers deterministically.
#pragma once

#include <cstdint>

namespace sys
{
    typedef int64_t (*CounterSource)();

    int64_t ReadCounter();                        // counts since an arbitrary start
    int64_t CounterFrequency();                   // counts per second
    void    SetCounterSource(CounterSource source);  // nullptr restores the real clock
}
