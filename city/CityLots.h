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
// only; the road surface is cut on worker threads inside the generation
// (g_RoadSurfaceThreads), which give the same city whatever their number.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

const int32_t kCityLotKindOrdinary = 0;
const int32_t kCityLotKindPark     = 3;
const int     kCityBlockTeamIds    = 1000;   // one team byte per lot index; later lots have none
const uint8_t kNoCityBlockTeam     = 255;
const int     kLotColorCount           = 7;
const float   kLotBoundsMargin     = 5.0f;    // a lot's box is its outline's, widened by this
const float   kMinLotArea          = 100.0f;  // square metres; a smaller or equal path is no lot
const float   kCityClipHalfSide    = 25600.0f;
const float   kCityCleanDistance   = 1.415f;  // Clipper's polygon cleaning, single precision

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
// The threads that cut the road surface tile by tile: 0 for every core. The
// city is the same whatever the number.
extern int                  g_RoadSurfaceThreads;

// The lot colour table: red, magenta, green, blue, yellow, cyan, white.
extern const D3DXCOLOR kLotColorTable[kLotColorCount];

// Cuts the lots from the road-surface triangles (RoadSurfacePoints), then
// fills them with sub-lots, buildings and parks (through the building-marker
// step below) and clears the team table. Seeds the program's generator with
// gv_procedural_map_seed.
void GenerateProceduralCity(bool useCachedEnvironment);

// Empties the lots, the buildings, the street nodes and the traffic-light
// controllers.
void ClearProceduralCity();

// Appends the triangles of the outline (gv_triangulation_algorithm: 1
// monotone pieces, 2 minimum weight, anything else ear clipping); false, with
// a log line and nothing appended, when the triangulation fails.
bool TriangulateLot(const std::vector<CityPoint>& outline, std::vector<LotTriangle>* triangles);

// Bounds and absolute shoelace area of an outline (0 for fewer than 3
// points); the box starts at 99999 / -99999 and is widened by margin.
void  ComputeOutlineBounds(const std::vector<CityPoint>& outline, float margin, float* minX, float* minZ,
                           float* maxX, float* maxZ);
float ComputeOutlineArea(const std::vector<CityPoint>& outline);
// Even-odd test of a ground point (x, z) against an outline.
bool IsInsideOutline(const std::vector<CityPoint>& outline, float x, float z);

// The step that turns the lots into buildings and markers. It runs
// GenerateBuildingMarkersAndNodes (city/ProceduralBuildings.h) unless the GPU
// buildings install their own step, which must run it first.
typedef void (*BuildingMarkersStep)(bool useCachedEnvironment);
extern BuildingMarkersStep g_pGenerateBuildingMarkers;

// The team table, bounded: a lot index outside 0..kCityBlockTeamIds-1 has
// no entry. Reading one gives kNoCityBlockTeam and writing one is refused
// (false), both with a log line.
bool    IsCityBlockTeamIndex(int lotIndex);
uint8_t GetCityBlockTeam(int lotIndex);
bool    SetCityBlockTeam(int lotIndex, uint8_t team);
