/*
 * Reads the monotonic clock in microseconds. The millisecond forms divide that reading by 1000,
 * and the 32-bit form truncates the 64-bit one.
 */
#include "platform/net/RakNetTime.h"

#include <ctime>

namespace RakNet
{
    TimeUS GetTimeUS()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<TimeUS>(now.tv_sec) * 1000000u + static_cast<TimeUS>(now.tv_nsec) / 1000u;
    }

    Time GetTime()
    {
        return GetTimeUS() / 1000u;
    }

    TimeMS GetTimeMS()
    {
        return static_cast<TimeMS>(GetTime());
    }
}
