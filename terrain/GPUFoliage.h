// terrain/GPUFoliage.h
//
// The GPU foliage: trees, bushes, grass, street lights, traffic lights, street
// furniture and props, drawn as instances of 14 foliage types from one flat
// array of up to 65536 markers. Each type has a model at two levels of detail:
// near markers are drawn as instanced 3D models, farther ones as imposter
// cards, and a separate page feeds the shadow maps. Markers near the camera
// get fixed physics bodies so that the player collides with them; the
// physics step keeps them in step, one new body per call.
//
// The markers come from the city markers, the cached environment file and
// the editor's foliage brush. The marker record is written raw to the cached
// environment file, so its layout is fixed (40 bytes). Main thread only.
#pragma once

#include <cstdint>

struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;

const int kMaxFoliageMarkers = 65536;
const int kFoliageTypes      = 14;

struct FoliageMarker
{
    float    x;
    float    y;             // always 1523.5, the ground height
    float    z;
    float    typeValue;     // the type as a float, for the instance data
    uint16_t type;          // 0..13
    uint8_t  reserved1[2];
    float    distance;      // flat distance to the camera
    uint8_t  in3DPage;      // 1 while drawn as a 3D model
    uint8_t  nearCamera;    // within the physics cut-off distance
    uint8_t  removed;       // 1 = never drawn
    uint8_t  reserved2;
    uint16_t reserved3;
    uint32_t bodyHandle;    // physics body, 0 when none
    float    angle;         // facing about the vertical axis, radians
};

struct FoliageType
{
    int32_t                 entityModel;       // low 16 bits: the model number
    float                   nearDistance;      // 3D below it
    float                   farDistance;       // imposters up to it
    uint8_t                 shadow;
    uint8_t                 enabled;
    uint8_t                 cull;
    uint8_t                 disabled;
    float                   imposterScale;
    double                  lastRefreshTime;
    IDirect3DVertexBuffer9* imposterPage;
    IDirect3DVertexBuffer9* page3D;
    IDirect3DVertexBuffer9* shadowPage;
    int32_t                 imposterCount;
    int32_t                 count3D;
    int32_t                 shadowCount;
    IDirect3DVertexBuffer9* modelVertices;
    IDirect3DIndexBuffer9*  modelIndices;
    IDirect3DVertexBuffer9* imposterVertices;
    IDirect3DIndexBuffer9*  imposterIndices;
};

extern FoliageMarker g_FoliageMarkers[kMaxFoliageMarkers];
extern int32_t       g_FoliageMarkerCount;
extern FoliageType   g_FoliageTypes[kFoliageTypes];

// Creates the bodies of near markers and removes those of far ones; first in
// every physics step.
void SyncFoliagePhysicsBodies();

// Removes every foliage body and clears the markers' handles; physics reset
// and shutdown.
void RemoveFoliagePhysicsBodies();
