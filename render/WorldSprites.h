// render/WorldSprites.h
//
// The camera-facing marks that the world pass draws after the entities and
// decals: glowing traffic-light lamps, flares over the other players of a
// network game, and the imposter sprites (with the deferred-particle effect);
// and two small stores fed from outside: the explosion-mark ring (filled by
// explosions, kept for scorch marks, read by no pass yet) and the distant
// rain sheet's pass (no step of the frame calls it yet).
//
// Lamps and flares are upright billboards: a quad standing on the vertical
// through its centre and turned about it to face the camera, written into
// the marker vertex array, each pass (and each marker sweep of
// render/UnitMarkers.h) from its start. A quad is added only while fewer than
// 7000 vertices have been written, so a crowded frame drops quads rather than
// overrunning the array. A camera straight above a billboard's centre has no
// side to turn it to; the billboard then faces along z.
//
// The renderer sits below the city, the network client and the engine's
// flags, so the program fills g_WorldSpriteInputs once per frame with what
// these passes read.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/WorldCrosshair.h"

#include <cstdint>

const int32_t kMarkerVertexCapacity = 7010;
const int32_t kMarkerVertexLimit    = 7000;
const int32_t kExplosionMarkCount   = 128;
const float   kExplosionMarkLifeMs  = 8000.0f;
const int32_t kTrafficLampsPerHead  = 4;
const int32_t kMaxTrafficLampHeads  = 512;
const int32_t kSpectatorFlareSlots  = 64;
const float   kLampHalfSize         = 2.75f;
const float   kFlareHalfSize        = 5.0f;
const float   kFlareEnemyRange      = 500.0f;

struct ExplosionMark
{
    float x, z;
    float radius;
    float remaining;   // ms, 8000 at creation
};

// One traffic-light head: its lamp state (0 red, 1 amber, 2 green) and lamps.
struct TrafficLampHead
{
    int32_t     state = -1;
    int32_t     lampCount = 0;
    D3DXVECTOR3 lamps[kTrafficLampsPerHead];
};

// One player slot of the network client, as the flare pass reads it.
struct SpectatorFlarePlayer
{
    bool        active = false;
    bool        local = false;      // the local player
    bool        inEntity = false;   // inside a vehicle or another entity
    int32_t     team = -1;
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);   // extrapolated
};

struct WorldSpriteInputs
{
    D3DXVECTOR3            eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    IDirect3DBaseTexture9* flareTexture = nullptr;     // "SpectatorFlare.tga"
    // Traffic lights.
    int32_t         lampHeadCount = 0;
    TrafficLampHead lampHeads[kMaxTrafficLampHeads];
    // Player flares.
    bool                 connected = false;
    bool                 showAll = false;
    int32_t              localTeam = -1;
    SpectatorFlarePlayer players[kSpectatorFlareSlots];
    // Imposters.
    bool                   impostersOff = false;
    float                  fogCutoffDistance = 40000.0f;
    D3DXMATRIX             shadowView;
    D3DXMATRIX             shadowViewProjection;
    // Distant rain sheet: render group 12's texture and vertices.
    float                   rainAmount = 0.0f;
    IDirect3DBaseTexture9*  rainTexture = nullptr;
    IDirect3DVertexBuffer9* rainVertices = nullptr;
    int32_t                 rainVertexCount = 0;
};

extern WorldSpriteInputs g_WorldSpriteInputs;
extern SpriteVertex      g_MarkerVertices[kMarkerVertexCapacity];
extern ExplosionMark     g_ExplosionMarks[kExplosionMarkCount];
extern int32_t           g_ExplosionMarkWriteIndex;   // 0..127

// The six corners of an upright billboard of half-size `s` about `centre`.
void BuildUprightBillboard(const D3DXVECTOR3& centre, float s, const D3DXVECTOR3& eye, SpriteVertex out[6]);
// Appends one billboard while fewer than 7000 vertices are written; returns
// the new count.
int32_t AppendUprightBillboard(SpriteVertex* out, int32_t written, const D3DXVECTOR3& centre, float s,
                               const D3DXVECTOR3& eye);

// The centre of a lamp's square: red at the stored point, amber 2.5 lower,
// green 5 lower.
D3DXVECTOR3 TrafficLampCentre(const D3DXVECTOR3& lamp, int32_t state);
// The lamps of one state into `out`; returns the vertex count.
int32_t BuildTrafficLampSweep(const TrafficLampHead* heads, int32_t headCount, int32_t state,
                              const D3DXVECTOR3& eye, SpriteVertex* out);
void    RenderTrafficLightsSprites();

// Whether a player's flare shows.
bool    ShowSpectatorFlare(const SpectatorFlarePlayer& player, int32_t localTeam, const D3DXVECTOR3& eye,
                           bool showAll);
int32_t BuildSpectatorFlares(const WorldSpriteInputs& in, SpriteVertex* out);
void    RenderSpectatorFlares();

void AddExplosionMark(float radius, float x, float z);
void ClearExplosionMarks();

// The imposters of imposter system `index` (only 0 exists).
void RenderImposterSprites(int32_t index, bool shadow);
void DrawDistantRainSheet();
