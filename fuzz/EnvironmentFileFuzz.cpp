// A cached environment file is a file of the data tree: any bytes must be
// loaded whole or refused with a message. A refused file must leave the
// city's tables and the markers as they were; a loaded one must hold only
// foliage types, no body handle, and no more markers than the array.
#include "city/EnvironmentCache.h"
#include "terrain/GPUFoliage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One known marker and one known building before each read (set
    // directly: clearing the whole array every run would cost more than the
    // read).
    g_FoliageMarkers[0] = FoliageMarker();
    g_FoliageMarkers[0].x = 1.0f;
    g_FoliageMarkerCount = 1;
    g_ProceduralBuildings.assign(1, ProceduralBuilding{});
    g_ProceduralBuildings[0].x = 7.0f;
    const bool read = ReadCachedEnvironment(data, size, "fuzz.dat");
    if (g_FoliageMarkerCount < 0 || g_FoliageMarkerCount > kMaxFoliageMarkers)
        __builtin_trap();
    if (!read && (g_FoliageMarkerCount != 1 || g_FoliageMarkers[0].x != 1.0f || g_ProceduralBuildings.size() != 1 ||
                  g_ProceduralBuildings[0].x != 7.0f))
        __builtin_trap();
    for (int32_t i = 0; i < g_FoliageMarkerCount; ++i)
        if (g_FoliageMarkers[i].type >= kFoliageTypes || g_FoliageMarkers[i].bodyHandle != 0)
            __builtin_trap();
    return 0;
}
