// terrain/TerrainTables.h
//
// The CPU tables of the terrain, one entry per sample of the 2049 x 2049
// world grid, indexed x * 2049 + z. Reading a map file rebuilds them from the
// terrain images: path finding reads the walkable, road and water tables, the
// navigation build and foliage placement the foliage table. The terrain
// height scale TerrainMaxElevation turns a height sample (0 to 65535) into
// world metres: sample / 65535 * TerrainMaxElevation * 25 + 1000.
//
// Global, alive for the whole run. Main thread only.
#pragma once

#include <cstdint>

const int   kTerrainSamples     = 2049;
const int   kTerrainSampleCount = kTerrainSamples * kTerrainSamples;
const float kTerrainCellSize    = 25.01220703125f;

// Foliage table bits.
const uint8_t kFoliageAllowed       = 0x01;
const uint8_t kFoliageAllowedForNav = 0x10;   // set with kFoliageAllowed; the navigation build tests it
const uint8_t kFoliageFogRevealed   = 0x20;   // a fog-of-war decal has revealed the cell

extern float   TerrainMaxElevation;
extern uint8_t g_WalkableTable[kTerrainSampleCount];   // 0 walkable, 1 not
extern uint8_t g_RoadTable[kTerrainSampleCount];       // 0 road, 1 not
extern uint8_t g_WaterTable[kTerrainSampleCount];      // 0 walkable water, 1 not
extern uint8_t g_FoliageTable[kTerrainSampleCount];    // bit flags above

// The height field's samples, a member table of the engine object
// (defined with the physics' height field, physics/HavokStaticGeometry.cpp).
extern float g_TerrainHeights[kTerrainSampleCount];
