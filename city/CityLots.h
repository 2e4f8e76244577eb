// city/CityLots.h
//
// The procedural city's lots: the blocks of land that the roads enclose, cut
// from the road-surface triangles and triangulated, then divided into
// sub-lots along cross streets. A lot's index in g_CityLots identifies it
// everywhere (territories, the team table, debug text). A lot of kind 3 is a
// park; parks are fenced, with a gate in the closing edge. The lot of the
// largest area (LargestLotIndex) is the land outside the road network, which
// the later stages of the generation skip.
//
// Built once per city generation from the seed `gv_procedural_map_seed`;
// every lot owns its lists, and clearing the city frees them. Main thread
// only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

const int32_t kCityLotKindOrdinary = 0;
const int32_t kCityLotKindPark     = 3;
const int     kCityBlockTeamIds    = 1000;   // one team byte per lot index

// A point of a lot outline in the ground plane: world x and world z.
struct CityPoint
{
    float x;
    float z;
};

struct LotTriangle
{
    CityPoint points[3];
};

// A street strip that cuts a lot.
struct CrossStreet
{
    float x1;
    float z1;
    float x2;
    float z2;
    float halfWidth;   // always 30
};

struct CitySubLot
{
    std::vector<CityPoint>   points;     // the outline
    D3DXCOLOR                color;
    float                    minX;
    float                    minZ;
    float                    maxX;
    float                    maxZ;
    float                    centerX;
    float                    centerZ;
    float                    area;
    int32_t                  buildingCount;
    std::vector<LotTriangle> triangles;
    uint8_t                  hasBank;
};

struct CityLot
{
    std::vector<CityPoint>   points;     // the cleaned outline
    D3DXCOLOR                color;
    float                    minX;       // bounds widened by 5 on every side
    float                    minZ;
    float                    maxX;
    float                    maxZ;
    float                    centerX;
    float                    centerZ;
    float                    area;       // square metres
    int32_t                  buildingCount;
    int32_t                  kind;       // kCityLotKindOrdinary or kCityLotKindPark
    std::vector<CrossStreet> crossStreets;
    std::vector<CitySubLot>  subLots;
    std::vector<LotTriangle> triangles;
};

extern std::vector<CityLot> g_CityLots;
extern int32_t              LargestLotIndex;                     // -1 while there is none
extern uint8_t              CityBlockTeamIds[kCityBlockTeamIds];  // 255 = no team
