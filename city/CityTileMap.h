// city/CityTileMap.h
//
// The older tile city, beside the city built from the road plan. It has two
// parts.
//
// The tile map: a square map of g_CityMapSize tiles a side (1 in this game)
// held by the city object (city/CityObject.h), each tile one type of the tile
// set (city/CityTileSet.h) turned by a multiple of 90 degrees. Generation
// stamps 4 x 4 block templates and lays a border of random shop tiles. Tile
// (x, y) is cell x + y x N of the map, so no two tiles share a cell. A tile
// is set only inside the map and only to a type that has a model; with no
// tile set loaded (as in this game) nothing is set, and the border, finding
// no type to draw from, is skipped with a warning rather than searched for
// ever. The map's reset is the world's general reset
// (CGameWorld::ClearCityTileMap, world/GameWorld.h), which also frees the
// city's lists and the twelve named points.
//
// The visibility grid: every frame, while the render groups are reset,
// UpdateCityTileVisibility counts the built cells within kCityTileViewCells
// of the viewer's cell (the viewer position stored by the view update) into
// g_CityTilesInView. g_CityTileFade moves by kCityTileFadeStep a frame
// towards 1 while any is in view and towards 0 while none is; while it lies
// strictly between 0 and 1 the render groups are rebuilt every frame, so
// tiles coming into view or leaving it are drawn at once. The grid holds one
// cell per terrain cell, [x cell][z cell], cell c centred at (c - 1024) x
// 25.012207: the tile type standing there (a row of the tile set, or
// kNoCityTile) and the cell's flag (1 where a tile is built). It is zero, so
// nothing is built and the fade stays 0, until the city fills it.
//
// ResetWorldLists empties the world triggers and the editor's camera lists
// and puts the view at the origin (world start, entering the editor, new and
// loaded worlds).
//
// Main thread only.
#pragma once

#include "city/CityObject.h"

#include <cstdint>

const int     kCityTileGridSize = 2049;   // the terrain grid's cells per side
const uint8_t kNoCityTile       = 100;
const uint8_t kCityTileBuilt    = 1;

struct CityTileCell
{
    uint8_t tile;   // tile set row, kNoCityTile when empty
    uint8_t flag;   // kCityTileBuilt where a tile stands
};

const int   kCityTileViewCells = 16;     // cells around the viewer's cell that count as in view
const float kCityTileFadeStep  = 0.1f;   // fade change a frame

extern float        g_CityTileFade;
extern int32_t      g_CityTilesInView;   // built cells in view at the last update
extern CityTileCell g_CityTileGrid[kCityTileGridSize][kCityTileGridSize];

void UpdateCityTileVisibility(const D3DXVECTOR3& viewerPosition);
// The grid cell (column along x, row along z) of a world coordinate,
// clamped to the grid.
int CityTileCellOf(float coordinate);

// The tile map.
const int   kCityBlockSize       = 4;       // a block template's tiles a side
const int   kBlockTemplateChoices = 21;
const int   kBorderTypeDraws     = 103;     // border types are drawn from 0..102
const int   kBorderTileCategory  = 2;
const int   kGuardedTemplate     = 14;      // stamped at most once a generation
const int   kEmptyBuildingTile   = 100;

// The map's size N, clamped to 1..kMaxCityMapSize; 1 at start.
int32_t GetCityMapSize();
void    SetCityMapSize(int32_t size);

// Uses of the guarded template in the current generation.
extern int32_t g_GuardedTemplateCount;

// Sets tile (x, y): ignored outside the map; the type clamped (0 or less is
// 0, at or above the loaded count 100) and ignored when it has no model.
void SetCityTile(CCityObject* map, int type, int x, int y, float rotation);
// Every tile back to type 0 (as far as type 0 exists) and the height samples
// under the map to 0.
void ResetCityTiles(CCityObject* map);
// The generation after the reset: blocks, then the border, then the log lines.
void GenerateCityTiles(CCityObject* map);
void FillCityBlocks(CCityObject* map, float x0, float y0, float width, float height);
void PickCityBlockTemplate(CCityObject* map, int x, int y);
// A random type of category 2 with a model (not 100); -1 when there is none.
int  PickRandomBorderTileType();

// Named points: SetNamedPoint takes the first record that is free or holds
// the same keys; a thirteenth pair of keys is ignored. ClearNamedPoint frees
// the first used record with the keys.
void SetNamedPoint(CCityObject* map, const char* name, int8_t x, int8_t y);
void ClearNamedPoint(CCityObject* map, int8_t x, int8_t y);
void ResetNamedPoints(CCityObject* map);

void ResetWorldLists();
