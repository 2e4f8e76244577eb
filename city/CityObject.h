// city/CityObject.h
//
// The city object is the world's city data: one static instance (g_City)
// that lives for the whole run. It holds the city's name, the tile map of the
// older tile city (city/CityTileMap.h) with its twelve named points, five
// node and mark lists, two mark counters and 60 city movers.
//
// Nothing fills the five lists in this game: they are kept so that the
// session reset (ResetSessionEffects, menu actions 15, 43 and 45) and the
// world reset (CGameWorld::ClearCityTileMap) have something to empty. The
// session reset only zeroes their counts and keeps their memory; the world
// reset and the end of the run free them.
//
// Every frame the engine's frame runs UpdateCityFrame: the sky dome is put
// around the viewer, the active movers drive on and are shown or hidden by
// their distance to the camera, and the program's random generator is
// advanced g_nRandomAdvance times, which keeps the shared sequence where the
// map scripts expect it.
//
// Lifetime: InitCity at construction, FreeCityBuffers at destruction.
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>
#include <vector>

const int  kCityNameLength          = 128;
const char kDefaultCityName[]       = "Dezu Vudo";
const int  kCityNamedPoints         = 12;
const int  kNamedPointNameLength    = 128;
const char kUnnamedPointName[]      = "Point not named";
const int  kCityMovers              = 60;
const int  kMaxCityMapSize          = 32;                     // tiles a side the map can hold
const int  kCityMapCells            = kMaxCityMapSize * kMaxCityMapSize;
const int  kCityTileNodeLinks       = 4;
const float kCityTileSize           = 25.01220703125f;        // metres a tile side
const int  kCityMoverShownOpenness  = 128;                    // a mover over a tile at or below this is hidden
const float kCityMoverNearDistance  = 50.0f;
const float kCityMoverFarDistance   = 300.0f;

// One tile of the tile map.
struct CityMapCell
{
    uint8_t tileType;                              // a row of the tile set
    float   rotation;                              // degrees: 0, 90, 180 or 270
    uint8_t renderGroup;                           // the render group of the type's model
    uint8_t humanNodeCount;
    uint8_t trafficNodeCount;
    int32_t humanNodeLinks[kCityTileNodeLinks];    // -1 when empty
    int32_t trafficNodeLinks[kCityTileNodeLinks];
    int32_t openness;                              // movers over a tile at or below 128 are hidden
    int8_t  spare[2];                              // -1 when the tile is set
    uint8_t condition;                             // 100 when the tile is set
};

struct CityNamedPoint
{
    uint8_t used;                                  // 1 = used
    char    name[kNamedPointNameLength];
    int8_t  xKey;
    int8_t  yKey;
};

struct CityMover
{
    D3DXVECTOR3 position;
    float       heading;                           // degrees
    int8_t      tileX;
    int8_t      tileZ;
    float       visibility;                        // -1 hidden, 0 near, 1 visible
    uint8_t     active;                            // 1 = active
};

// A list with a count of its own: the count says how much of it is in use.
template <class T>
struct CityList
{
    std::vector<T> items;
    int32_t        count = 0;

    void Free()
    {
        std::vector<T>().swap(items);   // the records are destroyed with their memory
        count = 0;
    }
};

struct CityMark
{
    D3DXVECTOR3 position;
    std::string name;
};

class CCityObject
{
public:
    CCityObject();    // InitCity
    ~CCityObject();   // FreeCityBuffers

    // The name "Dezu Vudo", the lists empty, the named-point count 12.
    void InitCity();
    // Frees the five lists.
    void FreeCityBuffers();
    // Zeroes the five list counts and the two mark counters (keeping the
    // lists' memory), then clears the heat-blur sources and dynamic lights.
    void ResetSessionEffects();

    CityMapCell&   Cell(int x, int y);     // x and y inside the map

    char                  m_Name[kCityNameLength];
    CityList<D3DXVECTOR3> m_TrafficNodes;
    CityList<D3DXVECTOR3> m_SecondNodes;
    CityList<D3DXVECTOR3> m_ThirdNodes;
    CityList<D3DXVECTOR3> m_HumanNodes;
    CityList<CityMark>    m_Marks;
    int32_t               m_MarkCounters[2];
    CityNamedPoint        m_NamedPoints[kCityNamedPoints];
    int32_t               m_NamedPointCount;
    CityMover             m_Movers[kCityMovers];
    CityMapCell           m_TileMap[kCityMapCells];
};

extern CCityObject g_City;

// Rand draws that every city frame adds after the movers; set by the map
// scripts, 0 at start.
extern int32_t g_nRandomAdvance;

// The view position of the last city frame.
extern D3DXVECTOR3 g_CityViewPosition;

// The per-frame city step, from the engine's frame with the view position
// (the negated eye).
void UpdateCityFrame(CCityObject* city, const D3DXVECTOR3& viewPosition);

// One mover's frame: drive, steer, find its tile, and set its visibility
// from its distance to the camera.
void UpdateCityMover(CCityObject* city, CityMover* mover, const D3DXVECTOR3& camera, float frameSeconds);
