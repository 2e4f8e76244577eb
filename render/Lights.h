// render/Lights.h
//
// The scene's one table of up to 128 point and spot lights. It is rebuilt
// periodically (every gv_light_update_rate milliseconds, or every 16 ms while
// the editor updates lights in real time) from the entities of the world:
// every model joint named "light_source" of a building or environment entity
// becomes a light with its type's radius, cone and shadow settings, and the
// player's flashlight takes the first slot. The entity and character passes
// ask which lights reach an entity, the world pass renders the shadow atlas of
// the shadow-casting lights, and the lens flares and the effects pass read the
// table directly.
//
// GenerateInteriorLights is called every frame (also while the game is
// paused), after the entities of a world are placed, and by the console
// command update_lights with the log flag set.
//
// The interior lights' shadow atlas is a 2048 x 2048 map of its own: the
// first ten shadow-casting lights get a tile, the others cast no shadow. It
// is never the sun's self-shadow map, which is rebuilt far less often and
// would otherwise read light-view depth as sun shadow.
//
// The table lives in render/, below the entities and the city, so what it
// reads of them (the entities' light joints, the flashlight, the building
// boxes, the entity ray tests) and the passes that draw entities for it come
// through g_LightWorldServices, which the program fills at start-up.
//
// Threads: main thread only. The table is a fixed global array; a full table
// ignores further lights.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

const int kMaxLights = 128;
const int kMaxShadowAtlasLights = 10;      // lights from index 10 on get no atlas tile
const int kShadowAtlasSize = 2048;
const int kMaxLightJointsPerEntity = 36;
const int kMaxDynamicLights = 200;
const int kLightEntitySlots = 1024;

struct LightRecord
{
    uint8_t            active;
    uint8_t            priority;            // 1 for the flashlight slot, sorted first
    int32_t            entity;              // slot of the owning entity, -1 none
    D3DXVECTOR3        position;
    D3DXVECTOR3        direction;           // unit
    D3DXMATRIX         matrix;              // identity, or the hand bone's world matrix for the flashlight
    float              radius;              // at least 1
    float              intensity;           // at least 0.1
    float              cameraDistance;      // from the controlled entity, or the eye, when added
    uint8_t            flareFlag;           // may show a lens flare
    D3DXMATRIX         lightViewProjection; // written by the shadow-map pass
    float              cone;                // half-angle, degrees
    float              nearPlane;           // of the shadow projection
    D3DXVECTOR3        boxMin;              // position - radius
    D3DXVECTOR3        boxMax;              // position + radius
    double             lastShadowRenderMs;
    int32_t            kind;                // -1, 1 flashlight, 2 first light of type 16 and type 58
    uint8_t            castsShadow;
    uint8_t            characterLight;
    IDirect3DTexture9* shadowTexture;       // released when the record is reused; never created here
};

// A transient light of the effects (explosions, muzzle fire); the world start
// and the session resets clear them all.
struct DynamicLight
{
    uint8_t     active;
    D3DXVECTOR3 position;
    float       radius;
    D3DXCOLOR   colour;
    double      startMs;
    double      lifeMs;
};

// One "light_source" joint of an entity: the world position of its bone and
// of the bone before it (the light shines from the one away from the other).
struct LightJoint
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 previous;
};

// The controlled soldier's flashlight, when it is on.
struct FlashlightState
{
    int32_t     entity;
    D3DXVECTOR3 muzzle;
    D3DXVECTOR3 direction;
    D3DXMATRIX  hand;
};

// A building of the city as a blocker of lines of sight: its box and grid
// cell, made once per city and kept.
struct LightBlockerBox
{
    D3DXVECTOR3 boxMin;
    D3DXVECTOR3 boxMax;
    int32_t     cellX;
    int32_t     cellZ;
};

struct LightWorldServices
{
    // The light joints of the entity in a slot when it is a building or
    // environment entity (physics type 0); -1 for any other slot. typeId
    // receives its type.
    int32_t (*m_pfnEntityLightJoints)(int32_t slot, int32_t* typeId, LightJoint* joints, int32_t maxJoints);
    bool    (*m_pfnFlashlight)(FlashlightState* out);        // false while no flashlight shines
    bool    (*m_pfnControlledPosition)(D3DXVECTOR3* out);    // false without a controlled entity
    bool    (*m_pfnRealTimeLights)();                        // the editor's "Update Lights In Real-time"
    float   (*m_pfnEntitySize)(int32_t slot);                 // 0 for an empty slot
    // Lines of sight: the physics ray, the city's buildings (boxes made once
    // and kept; the mesh test for one of them) and the live entities.
    bool    (*m_pfnPhysicsRayHits)(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
    int32_t (*m_pfnBuildingBoxes)(LightBlockerBox* out, int32_t max);
    int32_t (*m_pfnBuildingBoxGeneration)();                  // changes whenever the city's buildings change
    bool    (*m_pfnSegmentHitsBuilding)(int32_t index, const D3DXVECTOR3& from, const D3DXVECTOR3& to);
    bool    (*m_pfnSegmentBlockedByEntities)(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t excluded);
    void    (*m_pfnEyeCell)(int32_t* cellX, int32_t* cellZ);
    // Drawing: the entities in their shadow form for light i into the bound
    // atlas tile, and the entities in their interior-lighting form.
    void    (*m_pfnDrawLightShadowCasters)(int32_t light);
    void    (*m_pfnDrawInteriorLitEntities)();
};
extern LightWorldServices g_LightWorldServices;

void GenerateInteriorLights(bool log);   // log: always print the light count
bool UpdateFlashlight();
void ClearLights();
bool AddLight(int32_t entity, float x, float y, float z, float dx, float dy, float dz, float radius,
              float intensity, float cone, float nearPlane, bool castsShadow, uint8_t priority, int32_t kind,
              bool characterLight, const float matrix[16]);
int32_t GetLightingAtPoint(D3DXVECTOR3* nearestPosition, D3DXVECTOR3* secondPosition, int32_t entity, float x,
                           float y, float z, int32_t* nearestIndex, D3DXVECTOR3* fromNearest, float* nearestStrength,
                           int32_t* secondIndex, D3DXVECTOR3* fromSecond, float* secondStrength);
void GetShadowParamSet(int32_t light, D3DXVECTOR4* rectangle);   // x, y, width, height as fractions
// The light's view x projection for its atlas tile: looks along its direction
// (along (0, -1, 0) when it has none), 135 degrees, near plane to radius.
D3DXMATRIX ComputeLightViewProjection(const LightRecord& light);
void GenerateInteriorLightShadowMaps();
void RenderInteriorLighting();
bool IsPointVisibleFromCamera(float x, float y, float z, int32_t excludedEntity, bool usePhysicsRay);
// Forgets the kept building boxes (the next test makes them again).
void ForgetLightBlockerBoxes();

// The interior atlas and its surface (null until the first shadow pass).
IDirect3DTexture9* GetInteriorShadowAtlas();
void               ReleaseInteriorShadowAtlas();

void ClearDynamicLights();

extern LightRecord  g_LightRecords[kMaxLights];
extern int32_t      g_LightCount;
extern DynamicLight g_DynamicLights[kMaxDynamicLights];
extern double       g_LastLightBuildMs;
