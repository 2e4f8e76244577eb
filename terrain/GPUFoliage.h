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
// environment file, so its layout is fixed (40 bytes).
//
// Each type with both models gets three instance pages (imposters: the
// markers between its near and far distance; 3D: at most 1024 markers nearer
// than its near distance; shadow: at most 8192 markers nearer than 5000) and
// a mesh per level of detail (terrain/InstancedModelMesh.h). The imposters
// are drawn as the level-1 model (the demo's models have no cards). The
// frame refreshes 2 % of the marker distances (gv_foliage_percent_update_per_frame)
// and a type's pages every 500 ms (gv_foliage_vb_update_rate_ms). A failed
// buffer creation is logged and leaves the type undrawn. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "terrain/InstancedModelMesh.h"

#include <cstdint>
#include <vector>

struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
struct ID3DXEffect;
class CEngineCore;
class btRigidBody;

const int kMaxFoliageMarkers = 65536;
const int kFoliageTypes      = 14;
const int kMaxFoliage3DInstances     = 1024;
const int kMaxFoliageShadowInstances = 8192;
const float kFoliageShadowDistance   = 5000.0f;
const float kFoliageScale            = 0.225f;
const float kFoliageGroundHeight     = 1523.5f;

struct FoliageInstance             // stream 1 of the instanced draws
{
    float x, y, z, type, angle;
};
static_assert(sizeof(FoliageInstance) == 20, "the foliage instance stride");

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
    InstancedModelMesh      model;       // level 0
    InstancedModelMesh      imposter;    // level 1
    // What the last refill put in each page; a draw rewrites its page with
    // the ones inside its pass's frustum.
    std::vector<FoliageInstance> imposterInstances;
    std::vector<FoliageInstance> instances3D;
    std::vector<FoliageInstance> shadowInstances;
};

extern FoliageMarker g_FoliageMarkers[kMaxFoliageMarkers];
extern int32_t       g_FoliageMarkerCount;
extern FoliageType   g_FoliageTypes[kFoliageTypes];

// The editor's terrain tool sets g_FoliageHeightsChanged after it raised or
// lowered the ground; a type's next page refill at least
// kFoliageHeightResetIntervalMs after the last reset puts every marker back
// at the ground height (ResetFoliageMarkerHeights), which clears the flag and
// stamps g_LastFoliageHeightReset (engine timer ms), so a long stroke resets
// the markers at most once a second.
const double  kFoliageHeightResetIntervalMs = 1000.0;
extern bool   g_FoliageHeightsChanged;
extern double g_LastFoliageHeightReset;

extern ID3DXEffect*                 g_pFoliageEffect;
extern IDirect3DVertexDeclaration9* g_pFoliageDeclaration;

// How a body is made and removed; tests put fakes here.
struct FoliageBodyServices
{
    btRigidBody* (*m_pfnAddBody)(const FoliageMarker& marker, int model);
    void (*m_pfnRemoveBody)(btRigidBody* body);
};
extern FoliageBodyServices       g_FoliageBodyServices;
extern const FoliageBodyServices kPhysicsFoliageBodyServices;
btRigidBody* GetFoliageMarkerBody(int index);

// The type table (models, distances, flags) without the device resources.
void FillFoliageTypeTable();
void InitGPUFoliage();
void DeleteGPUFoliage();
void FillFoliageInstanceBuffer(int type);
void UpdateFoliageMarkerDistances(int count, const D3DXVECTOR3& eye);
// The dedicated server has no camera: a marker's distance is its flat
// distance to the nearest of the given points (the players' soldiers), or
// far beyond any cut-off when there is none, for count markers from the same
// cursor the camera's refresh walks (all of them when count reaches the
// marker count). Without it every marker would keep the
// distance 0 it was made with, count as near, and get a body one a step.
void UpdateFoliageMarkerDistancesFrom(int count, const D3DXVECTOR3* points, int pointCount);
const float kFoliageNoDistance = 1.0e9f;
void UpdateFoliageInstances(int type);
void FillFoliage3DInstances(int type);
void FillFoliageShadowInstances(int type);
void ResetFoliageMarkerHeights();

bool GetFoliageMarkerRemoved(int index);           // false for an index outside the markers
void SetFoliageMarkerRemoved(int index);           // ignored (logged) outside 0..65535
void SetFoliageMarkerRemovedChecked(int index);
void RemoveFoliageMarkerBody(int index);

// The frame's refresh and the imposters (once per world pass), and the 3D
// instances in the world, shadow, early-depth, reflection and cube-map passes.
void RenderFoliageLow(CEngineCore* engine);
void RenderFoliage3D(CEngineCore* engine, uint8_t shadow, uint8_t postProcess, uint8_t cubeMap, uint8_t reflection);
// The technique of a type's 3D draw, or null when the pass leaves it out.
const char* GetFoliage3DTechnique(int model, bool shadow, bool postProcess, bool cubeMap, bool reflection);

// Creates the bodies of near markers and removes those of far ones; first in
// every physics step.
void SyncFoliagePhysicsBodies();

// Removes every foliage body and clears the markers' handles; physics reset
// and shutdown.
void RemoveFoliagePhysicsBodies();
