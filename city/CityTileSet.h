// city/CityTileSet.h
//
// The tile set of the older tile city: one CityTileType per tile type, each a
// model of "data\models\tiles\" with a name, a category, a shop index, a block
// size in tiles and collision triangles prepared for the four rotations. The
// tile map draws its tiles from this table by type number.
//
// The table is a global array cleared by the engine's constructor; its
// models and buffers are freed by the engine's destructor. LoadCityTileMesh
// fills one row: the model (from the data tree or the archive), the top
// height and, for every type but 100, collision triangles turned to the four
// rotations. A model that does not load leaves the row missing (no model, no
// collision), so no tile of that type is ever set. The game loads no row, so
// every type counts as missing and the tile map places nothing.
// Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class CModel;

const int kCityTileSetSize       = 256;
const int kCityTileTypeNameLength = 84;
const int kCityTileRotations     = 4;    // 0, 90, 180, 270 degrees
const int kCityTileMarkPoints    = 50;

struct CityTileCollisionVertex        // 16 bytes
{
    float x;
    float y;
    float z;
    float w;
};

struct CityTileCollisionTriangle      // 24 bytes
{
    int32_t vertices[3];              // -1 until filled
    int32_t spare[3];                 // 0
};

struct CityTileBounds
{
    D3DXVECTOR3 minimum;
    D3DXVECTOR3 maximum;
};

struct CityTileVertex                 // 52 bytes made from the model's mesh groups
{
    float values[13];
};

struct CityTileType
{
    uint8_t                     flag1;
    uint8_t                     flag2;
    CModel*                     model;            // null when the type is missing
    uint8_t                     category;         // 0..7
    float                       topHeight;
    char                        name[kCityTileTypeNameLength];
    CityTileCollisionVertex*    collisionVertices[kCityTileRotations];
    CityTileCollisionTriangle*  collisionTriangles;
    int32_t                     collisionTriangleCount;
    int32_t                     collisionVertexCount;
    int8_t                      shopIndex;        // -1 when the type is no shop
    float                       blockWidth;       // in tiles
    float                       blockDepth;
    CityTileBounds              bounds[kCityTileRotations];
    D3DXVECTOR3                 markPoints[kCityTileMarkPoints];
    std::vector<CityTileVertex> vertices;
    int32_t                     vertexCount;
};

extern CityTileType g_CityTileSet[kCityTileSetSize];

const int   kEmptyBuildingTileType = 100;       // loaded, but not counted
const float kCityTileScale         = 25.01220703125f;
const float kCityTileTopMargin     = 0.05f;

// Loaded rows other than type 100; SetCityTile maps every type at or above
// it to type 100.
extern int32_t g_LoadedCityTileTypes;

// Fills row `type`; false, with a log line, when the type is out of the
// table or its model does not load (the row then stays missing).
bool LoadCityTileMesh(int type, const char* modelFile, uint8_t flag1, uint8_t flag2, uint8_t category,
                      const char* name, int8_t shopIndex, float width, float depth);
// Frees a row's model and collision data.
void ReleaseCityTileType(int type);
