// The program's answers to how the city's debug drawings build and draw
// their line lists: the world's line lists (world/LineLists.h) do it. The
// table is constant-initialised, so it holds before any code runs; tests
// replace it and put the game's back.
#include "city/CityDebugLines.h"

#include "world/LineLists.h"

namespace
{
    LineVertex* SharedLines(int32_t* capacity)
    {
        *capacity = kSharedLineCapacity;
        return g_LineVertices;
    }
}

constexpr CityDebugLineServices kGameCityDebugLineServices = {
    &AddLineToList,
    &AddCrossToLineList,
    &FlushLineList,
    &SharedLines,
};
constinit CityDebugLineServices g_CityDebugLineServices = kGameCityDebugLineServices;
