/*
 * Holds the shared generator's state; each rand call advances it once and returns bits 16 to 30.
 */
#include "platform/system/Random.h"

#include <cstdint>

namespace
{
    uint32_t g_RandomState = 1;
}

void sys::srand(unsigned int seed)
{
    g_RandomState = seed;
}

int sys::rand()
{
    g_RandomState = g_RandomState * 214013u + 2531011u;
    return static_cast<int>((g_RandomState >> 16) & 0x7FFF);
}
