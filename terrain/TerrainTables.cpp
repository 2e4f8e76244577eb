/*
 * Defines the terrain height scale and the four per-sample CPU tables.
 */
#include "terrain/TerrainTables.h"

float   TerrainMaxElevation = 41.44f;
uint8_t g_WalkableTable[kTerrainSampleCount];
uint8_t g_RoadTable[kTerrainSampleCount];
uint8_t g_WaterTable[kTerrainSampleCount];
uint8_t g_FoliageTable[kTerrainSampleCount];
