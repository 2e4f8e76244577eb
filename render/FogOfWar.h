// render/FogOfWar.h
//
// The fog of war. The world's renderers sample the engine's 2049 x 2049
// projected-lighting texture as their projected texture, and its red channel
// holds visibility: 1 lit as usual, lower values dimmed. RenderProjectiveTextures
// redraws it at most every 60 ms: in the strategy view (no entity under the
// player's direct control), outside the world editor and spectator mode and
// on a level that is neither indoor nor arena, the fog is on. Then the red
// channel is cleared to the fogged value 1 - 0.8274509757757187 x daylight,
// the visibility grid to 0, and every revealing unit draws a soft round
// decal (render/ProjectedDecals.h) with the terrain effect's
// "GPUTerrainFogOfWar", lifting the red channel back towards 1 and marking
// its cells visible. With the fog off the red channel is 1 and the whole grid
// 1. Green is cleared to 1 and blue to 0; neither carries anything.
//
// Revealing units: every unit of the local team with health above 0, and
// every unit without team of description index 41 (the reveal markers). A
// unit reveals a square of size 0.015 (a helicopter 0.15), five times that
// for a treaded vehicle or a watercraft and 3.5 times for index 41. Besides
// them, in Gang War until the round ends, the local team's headquarters
// reveals a square of 0.045 around it (nothing without a team or a
// headquarters); in the other modes, and once the round has ended, a square
// of 0.225 around the world's origin is revealed.
//
// The pass reads the game through g_FogOfWarInputs: the program's fill
// (g_pFillFogOfWarInputs) runs once for each update that draws; without one
// the inputs stand as a test set them.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

class CGameEngine;

const double  kProjectiveTexturesIntervalMs = 60.0;
const int32_t kMaxDecalBatchTriangles = 8331;     // a batch is drawn once it holds this many
const int32_t kRevealMarkerType = 41;
const float   kFogDaylightDimming = 0.8274509757757187f;

// One occupied entity slot as the fog and the territory texture read it.
struct ProjectedUnit
{
    D3DXVECTOR3 position;
    int32_t     type;          // entity description index
    int32_t     physicsType;   // 3 treaded vehicle, 5 helicopter, 7 watercraft, ...
    int32_t     health;
    bool        localTeam;     // the unit belongs to the local player's team
    bool        noTeam;
    bool        enabled;       // the enable byte of the police car and van (their siren)
    float       pulse;         // swings between -1 and 1 with every entity update
};

struct FogOfWarInputs
{
    ID3DXEffect*                 terrainEffect = nullptr;
    IDirect3DVertexDeclaration9* projectedDeclaration = nullptr;   // the 28-byte decal vertex
    IDirect3DVertexDeclaration9* standardDeclaration = nullptr;    // set again at the end
    bool  robotEffect = false;         // the shared object effect exists
    bool  strategyView = false;        // no entity under the player's direct control
    bool  editor = false;
    bool  spectating = false;
    bool  indoorLevel = false;
    bool  arenaLevel = false;
    float daylight = 1.0f;             // the world's daylight factor, 0..1
    bool  gangWar = false;
    bool  roundEnded = false;
    bool  headquarters = false;        // the local team has a headquarters building
    D3DXVECTOR3 headquartersPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const ProjectedUnit* units = nullptr;
    int32_t unitCount = 0;
};

extern FogOfWarInputs g_FogOfWarInputs;
extern void (*g_pFillFogOfWarInputs)(FogOfWarInputs* in);
extern double g_LastProjectiveTexturesTime;   // ms, engine timer

// Per frame from the world pass (beginScene false) and from the editor
// (true: the update brackets itself in BeginScene and EndScene).
void RenderProjectiveTextures(CGameEngine* engine, bool beginScene);

// The rules above, for the pass and its tests.
bool     IsFogOfWarOn(const FogOfWarInputs& in);
D3DCOLOR FogOfWarClearColour(const FogOfWarInputs& in);
// The reveal size of a unit; 0 for a unit that reveals nothing.
float    FogOfWarRevealSize(const ProjectedUnit& unit);

// The frame's projective-textures slot (program/GameHooksProjectedTextures.cpp):
// the fog of war, then the territory texture.
void RenderProjectedTexturesPass();
