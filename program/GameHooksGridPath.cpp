// The terrain's walkability tables as the grid search reads them.
#include "physics/GridPathFinder.h"

#include "terrain/TerrainTables.h"

static_assert(kGridCells == kTerrainSampleCount, "the grid search runs on the terrain's grid");

constexpr GridWalkability kGameGridWalkability = { g_WalkableTable, g_WaterTable, g_RoadTable };
[[maybe_unused]] const bool g_GridWalkabilityFilled = (g_GridWalkability = kGameGridWalkability, true);
