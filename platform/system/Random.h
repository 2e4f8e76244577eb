// platform/system/Random.h
//
// The one random generator of the program: a 15-bit linear congruential
// sequence (x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF), so that a
// given seed yields the same numbers everywhere, which seeded generation (the
// city, shared by server and client) depends on. Main thread only.
#pragma once

namespace sys
{
    const int kRandMax = 32767;

    void srand(unsigned int seed);
    int  rand();
}
