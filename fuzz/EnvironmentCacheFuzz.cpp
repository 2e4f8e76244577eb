// An environment cache is a file of the data tree: any bytes must be staged
// whole or refused with a message; a staged body must hold only indices
// inside its own lists, and reading must never touch the city's tables.
#include "city/EnvironmentCache.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t buildings = g_ProceduralBuildings.size();
    EnvironmentCacheBody body;
    size_t consumed = 0;
    const bool read = ReadEnvironmentCache(data, size, "fuzz.dat", &body, &consumed);
    if (g_ProceduralBuildings.size() != buildings || consumed > size)
        __builtin_trap();
    if (!read)
        return 0;
    const int32_t count = static_cast<int32_t>(body.humanNodes.size());
    for (const HumanNode& n : body.humanNodes)
        if (n.forwardNode < -1 || n.forwardNode >= count || n.backwardNode < -1 || n.backwardNode >= count)
            __builtin_trap();
    for (const TrafficLightController& c : body.controllers)
    {
        if (c.lightCount < 0 || c.lightCount > kUsedTrafficLights)
            __builtin_trap();
        for (const TrafficLight& l : c.lights)
            if (l.lampCount < 0 || l.lampCount > kMaxTrafficLamps)
                __builtin_trap();
    }
    for (const ProceduralBuilding& b : body.buildings)
        if (b.typeIndex < 0 || b.typeIndex >= kBuildingTypeCount)
            __builtin_trap();
    if (body.specials.bankIndex >= static_cast<int32_t>(body.buildings.size()))
        __builtin_trap();
    return 0;
}
