// engine/FloatToInt.h
//
// The one conversion of a number from outside (a file, a packet, a console
// variable, a position read back from a saved world) to a whole number. A
// plain conversion of a value the integer cannot hold - NaN, infinity, 1e30 -
// is undefined; this one is cut toward zero and held to [lowest, highest],
// and a value that is not a number gives `notANumber`.
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t CheckedFloatToInt(double value, int32_t lowest = INT32_MIN, int32_t highest = INT32_MAX,
                                 int32_t notANumber = 0)
{
    if (std::isnan(value))
        return notANumber;
    if (value <= static_cast<double>(lowest))
        return lowest;
    if (value >= static_cast<double>(highest))
        return highest;
    return static_cast<int32_t>(value);
}
