#include "platform/system/Random.h"

#include <gtest/gtest.h>

// Seeded generation must give the same world on every machine, so the sequence
// is pinned number by number.
TEST(Random, FollowsTheFifteenBitSequence)
{
    const int kFromSeedOne[] = { 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464 };
    sys::srand(1);
    for (int expected : kFromSeedOne)
        EXPECT_EQ(sys::rand(), expected);

    sys::srand(1000);
    int first = sys::rand();
    sys::srand(1000);
    EXPECT_EQ(sys::rand(), first);
}

TEST(Random, StaysWithinItsRange)
{
    sys::srand(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i)
    {
        int value = sys::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, sys::kRandMax);
    }
}
