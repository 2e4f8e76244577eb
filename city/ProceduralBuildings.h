// city/ProceduralBuildings.h
//
// The procedural city's buildings: one ProceduralBuilding per building placed
// in a sub-lot, and the table of the special buildings of the game modes (the
// bank, "Swish Industries", the gas station, the vigilante headquarters and
// the gang headquarters). The GPU buildings, the entity placement, the
// environment cache, the minimap, the game server and the game rules read
// them.
//
// Built once per city generation; the building record is stored byte for
// byte in the environment cache, so its layout is fixed (76 bytes). Main
// thread only.
#pragma once

#include "engine/OrientedBox.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct CityLot;
struct CitySubLot;

const int kSpecialGangSlots   = 7;   // slots 0..2 are filled
const int kSpecialSpareSlots  = 6;
const int kGangHeadquarters   = 3;

// The building type table: per type index, the entity type of its model and
// the side of its square footprint (metres).
const int kBuildingTypeCount = 13;
struct BuildingType
{
    int32_t entityType;
    float   footprint;
};
extern const BuildingType kBuildingTypeTable[kBuildingTypeCount];

const float kCityGroundHeight       = 1523.5f;
const float kCrossStreetSpacing     = 340.0f;
const float kCrossStreetHalfWidth   = 30.0f;
const float kSubLotBoundsMargin     = 1.0f;
const float kMinBuildingSubLotArea  = 42000.0f;  // a sub-lot of this area or less gets no building
const float kSmallBuildingOffset    = 36.25f;    // the four small buildings about a sub-lot's centre
const int   kParkLotIndex           = 17;        // a park whenever the city has kParkLotMinLots lots or more
const int   kParkLotMinLots         = 15;
const int   kSpecialBuildingTries   = 1000;      // per special building, then it is none
const int   kGangHeadquartersTries  = 10000;     // per gang, then it is none (the search had no end)
const int   kVigilanteHqBuilding    = 110;       // used only when the city has that many buildings
const float kNoBuildingDistance     = 99999.0f;

// What a sub-lot's distance from the city centre lets it hold.
const float kCityCoreRadius         = 1000.0f;
const float kOuterRingRadius        = 2500.0f;
const float kLargeBuildingRadius    = 3000.0f;
const float kTowerSpacing           = 500.0f;    // between two buildings of entity type 197
const float kTownhouseSpacing       = 125.0f;    // a type of entity type 193 this near becomes 0 or 1

// Special-building placement (x-z distances from the city centre).
const float kBankRadius             = 750.0f;
const float kSwishInnerRadius       = 800.0f;
const float kSwishOuterRadius       = 2000.0f;
const float kGasStationInnerRadius  = 2000.0f;
const float kGasStationOuterRadius  = 99999.0f;
const float kGangHqRadius           = 3000.0f;   // straight line from the origin, height included
const float kGangHqSpacing          = 1500.0f;
const float kMajorSpecialClearance  = 75.0f;     // bank, Swish, gas station
const float kMinorSpecialClearance  = 40.0f;     // gang and vigilante headquarters

// The record as the environment cache stores it: 76 bytes, little-endian,
// field by field. The sub-lot reference is written as 0 and never read back.
const size_t kProceduralBuildingRecordBytes = 76;

struct ProceduralBuilding
{
    float       x;
    float       y;              // 1523.5, the city ground height
    float       z;
    D3DXVECTOR3 direction;      // (1, 0, 0)
    D3DXVECTOR3 scale;          // the type's footprint, three times
    float       angle;          // degrees: 0, 90, 180 or 270
    int32_t     reservedA;      // -1
    int32_t     reservedB;      // -1
    float       reservedC;      // -1.0
    int32_t     typeIndex;      // into the building type table
    uint8_t     reservedFlag;   // 0
    D3DXVECTOR3 reservedD;      // 0, 0, 0
    CitySubLot* subLot;         // meaningful in memory only
};

// Indices into g_ProceduralBuildings, -1 for none, with the chosen
// buildings' positions and transforms.
struct SpecialBuildings
{
    int32_t     bankIndex = -1;
    int32_t     swishIndex = -1;
    int32_t     gasStationIndex = -1;
    int32_t     gangHqIndex[kSpecialGangSlots] = { -1, -1, -1, -1, -1, -1, -1 };
    int32_t     vigilanteHqIndex = -1;
    int32_t     spareIndex[kSpecialSpareSlots] = { -1, -1, -1, -1, -1, -1 };

    D3DXVECTOR3 bankPosition;
    D3DXVECTOR3 swishPosition;
    D3DXVECTOR3 gasStationPosition;
    D3DXVECTOR3 gangHqPositions[kSpecialGangSlots];
    D3DXVECTOR3 vigilanteHqPosition;

    D3DXMATRIX  bankTransform;
    D3DXMATRIX  swishTransform;
    D3DXMATRIX  gasStationTransform;
    D3DXMATRIX  gangHqTransforms[kGangHeadquarters];
    D3DXMATRIX  vigilanteHqTransform;
};

extern std::vector<ProceduralBuilding> g_ProceduralBuildings;
extern SpecialBuildings                g_SpecialBuildings;

// Cross streets, sub-lots, buildings, parks, special buildings and then the
// street nodes (through the step below), from gv_procedural_map_seed.
void GenerateBuildingMarkersAndNodes();

// The street-node step that ends the generation; none until the street
// nodes install theirs.
typedef void (*StreetNodesStep)();
extern StreetNodesStep g_pGenerateStreetNodes;

// Adds a building of the type at (x, z) in the sub-lot when its footprint
// lies inside; y is not used. Draws the heading (and for some types more).
bool    TryPlaceBuilding(int typeIndex, float x, float y, float z, CitySubLot* subLot);
int     PickBuildingType(int category);
// The smallest x-z distance to a building of the type index (the first on a
// tie, its index in *outIndex), kNoBuildingDistance when there is none.
float   FindNearestBuildingOfType(float x, float y, float z, int typeIndex, int* outIndex);
void    PlaceSpecialBuildings();
bool    IsNearSpecialBuilding(int buildingIndex);   // false for an index outside the list
void    SetBoxFromBuilding(const ProceduralBuilding& building, OrientedBox* box);
bool    BuildingOverlapsAny(const ProceduralBuilding& candidate);
bool    FindSubLotAtPoint(float x, float z);

// The cross streets of a lot from its widened bounds, and the sub-lots cut
// from it along them (appended, with their colours drawn in order).
void    AddCrossStreets(CityLot* lot);
int     CutSubLots(CityLot* lot, int lotIndex);

// The cache record. Write fills exactly kProceduralBuildingRecordBytes;
// Read takes as many and refuses (false, logged) a type index outside the
// table; the sub-lot of a read record is null.
void    WriteProceduralBuildingRecord(const ProceduralBuilding& building, uint8_t* out);
bool    ReadProceduralBuildingRecord(const uint8_t* in, ProceduralBuilding* building);
