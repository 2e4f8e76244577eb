/*
 * Feeds CheckedFloatToInt a table of doubles, each with its own lower and upper bound and a NaN
 * result, and expects each to come back cut toward zero, held to the bounds, or replaced by the
 * NaN result.
 */
#include "engine/FloatToInt.h"

#include <gtest/gtest.h>

#include <limits>

// Whatever number comes from outside, the conversion is defined: cut toward
// zero, held to its bounds, and NaN gives the caller's choice.
TEST(FloatToInt, EveryValueBecomesAWholeNumberWithinItsBounds)
{
    const double kInf = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The row 1023.9 in 0..1024 gives 1023, so the value is cut, not rounded up to the bound. The
    // row 2147483647.5 lies just above INT32_MAX and is held to it.
    struct Case { double value; int32_t lowest, highest, notANumber, expected; };
    const Case kCases[] = {
        { 2.9,    INT32_MIN, INT32_MAX, 0, 2 },
        { -2.9,   INT32_MIN, INT32_MAX, 0, -2 },
        { 1e30,   INT32_MIN, INT32_MAX, 0, INT32_MAX },
        { -1e30,  INT32_MIN, INT32_MAX, 0, INT32_MIN },
        { kInf,   INT32_MIN, INT32_MAX, 0, INT32_MAX },
        { -kInf,  INT32_MIN, INT32_MAX, 0, INT32_MIN },
        { kNaN,   INT32_MIN, INT32_MAX, 0, 0 },
        { kNaN,   1,         8,         5, 5 },
        { 1e9,    0,         1024,      0, 1024 },
        { -3.0,   0,         1024,      0, 0 },
        { 1023.9, 0,         1024,      0, 1023 },
        { 2147483647.5, INT32_MIN, INT32_MAX, 0, INT32_MAX },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CheckedFloatToInt(c.value, c.lowest, c.highest, c.notANumber), c.expected) << c.value;
}
