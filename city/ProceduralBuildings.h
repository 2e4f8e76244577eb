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

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

struct CitySubLot;

const int kSpecialGangSlots   = 7;   // slots 0..2 are filled
const int kSpecialSpareSlots  = 6;
const int kGangHeadquarters   = 3;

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
