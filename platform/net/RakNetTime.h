// platform/net/RakNetTime.h
//
// The network layer's clock: a monotonic time since an arbitrary start, the
// same for every peer of the process. Ping times, connection times and the
// per-second traffic figures are measured on it. The millisecond form wraps
// after about 49 days, so compare two readings by their difference.
#pragma once

#include <cstdint>

namespace RakNet
{
    typedef uint64_t Time;     // milliseconds
    typedef uint32_t TimeMS;
    typedef uint64_t TimeUS;

    Time   GetTime();          // milliseconds, 64-bit
    TimeMS GetTimeMS();        // milliseconds, 32-bit
    TimeUS GetTimeUS();        // microseconds
}
