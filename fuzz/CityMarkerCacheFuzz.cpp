// A city-marker cache is a file of the data tree: any bytes must be read
// whole or refused with a message, and after a read every marker's type must
// be one of the foliage types and the count within the array. A refused file
// must leave the markers as they were.
#include "city/CityMarkers.h"
#include "terrain/GPUFoliage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One known marker before each read (set directly: clearing the whole
    // array every run would cost more than the read).
    g_FoliageMarkers[0] = FoliageMarker();
    g_FoliageMarkers[0].x = 1.0f;
    g_FoliageMarkerCount = 1;
    const bool read = ReadCityMarkerCache(data, size, "fuzz.dat");
    if (g_FoliageMarkerCount < 0 || g_FoliageMarkerCount > kMaxFoliageMarkers)
        __builtin_trap();
    if (!read && (g_FoliageMarkerCount != 1 || g_FoliageMarkers[0].x != 1.0f))
        __builtin_trap();
    for (int32_t i = 0; i < g_FoliageMarkerCount; ++i)
        if (g_FoliageMarkers[i].type >= kFoliageTypes || g_FoliageMarkers[i].bodyHandle != 0)
            __builtin_trap();
    return 0;
}
