// city/CityTileMap.h
//
// The tile city's visibility around the viewer. Every frame, while the render
// groups are reset, the tiles near the viewer position (stored by the view
// update) are marked visible; a tile fading in or out moves g_CityTileFade,
// and while that value lies strictly between 0 and 1 the render groups are
// rebuilt every frame. Main thread only.
//
// The tile grid holds one cell per terrain cell, [x cell][z cell], cell c
// centred at (c - 1024) x 25.012207: the tile type standing there (a row of
// the tile set, or kNoCityTile) and the cell's flag (1 where a tile is built).
// It is zero, so nothing is built, until the city fills it.
#pragma once

#include <cstdint>

const int     kCityTileGridSize = 2049;   // the terrain grid's cells per side
const uint8_t kNoCityTile       = 100;
const uint8_t kCityTileBuilt    = 1;

struct CityTileCell
{
    uint8_t tile;   // tile set row, kNoCityTile when empty
    uint8_t flag;   // kCityTileBuilt where a tile stands
};

extern float        g_CityTileFade;
extern CityTileCell g_CityTileGrid[kCityTileGridSize][kCityTileGridSize];

void UpdateCityTileVisibility();
