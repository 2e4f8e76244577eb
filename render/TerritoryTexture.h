// render/TerritoryTexture.h
//
// The gang-territory texture: a 1024 x 1024 top-down picture of the middle
// 7200 x 7200 metres of the world, redrawn every frame right after the fog
// of war (CGameEngine::RenderProjectedTerritoryTexture), which the road and
// ground renderer samples as its "MaskRGBA_Map" to tint the territories by
// owner and to mark the police cars and vans. On opaque black it draws, with
// the terrain effect's "GPUTerrainGangTerritory":
//   - for every police car or van (description index 177 or 181) whose
//     enable byte is set, a 128 x 128 metre square around it, blue while its
//     pulse is negative and red otherwise, of intensity
//     trunc(|pulse| x (64 - 32 x daylight)) out of 255;
//   - in Gang War, every owned city lot but the largest (the land outside
//     the roads), its triangles in the owner's tint (GetTerritoryTintColor).
// The vertices (the world's 52-byte line vertex) go into one buffer of
// 23000; a square or triangle that would not fit whole is left out.
//
// The city's lots and their owners live above this folder: the program
// hands them over in g_TerritoryInputs, through its fill
// (g_pFillTerritoryInputs) that each redraw runs first; without one the
// inputs stand as a test set them.
//
// Threads: main thread only.
#pragma once

#include "render/FogOfWar.h"

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct LineVertex;

const int32_t kMaxTerritoryVertices = 23000;
const int32_t kTerritoryOwnerLots = 1000;        // lots 0..999 have an owner byte
const uint8_t kNoTerritoryOwner = 255;
const int32_t kPoliceCarType = 177;
const int32_t kPoliceVanType = 181;

struct TerritoryInputs
{
    ID3DXEffect* terrainEffect = nullptr;
    bool         gangWar = false;
    float        daylight = 1.0f;
    const ProjectedUnit* units = nullptr;
    int32_t      unitCount = 0;
    int32_t      lotCount = 0;
    int32_t      largestLot = -1;                  // never drawn; -1 none
    uint8_t (*lotOwner)(int32_t lot) = nullptr;    // 0..2 a team, 255 none
    int32_t (*lotTriangleCount)(int32_t lot) = nullptr;
    // x, z of the triangle's three corners.
    void    (*lotTriangle)(int32_t lot, int32_t triangle, float corners[6]) = nullptr;
};

extern TerritoryInputs g_TerritoryInputs;
extern void (*g_pFillTerritoryInputs)(TerritoryInputs* in);

// The tint of a lot: team 0 blue, team 1 olive, team 2 green, any other
// owner (and every lot past the owner table) a grey that cycles with the
// engine's animation clock; red, green and blue are then scaled by 0.25.
D3DXCOLOR* GetTerritoryTintColor(int32_t lot, D3DXCOLOR* out);

// The vertices of the last redraw (the markers' squares, then the lots'
// triangles) and their count.
const LineVertex* GetTerritoryVertices(int32_t* count);
