// city/WorldStart.h
//
// The set-up around the world start. A world is started once, at the start of
// a frame's render step, when one is due (CGameEngine::StartWorld); the
// world-start block records that it was. The world reset
// (CGameWorld::ClearCityTileMap) zeroes the block again, so the next frame
// starts the world anew.
//
// Everything the world draws with is made by the world start and released
// here, on a device reset or when the world is torn down: the rocks, the road
// and ground buffers, the foliage, fences and buildings and the deferred
// particles.
//
// The world start and the city's resets reach subsystems beside and above
// the city (terrain, rocks, foliage, buildings, effects, the editor, the
// client, the world's triggers and the game rules' flags) through
// g_CityWorldServices, which the program fills in at start-up
// (program/GameHooksWorldStart.cpp). A null entry is skipped with a log line;
// tests replace the table and put the program's back.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// The saved world, which the world start hands to the terrain by value; only
// the program, which makes that call, needs the whole record.
struct SavedWorldState;

const int kWorldStartBlockSize = 256;
const int kWorldStartSlots     = 8;
const int kWorldStartSlotFree  = -1;

// The world-start block: its first byte is 1 once a world has been started.
extern uint8_t g_WorldStartBlock[kWorldStartBlockSize];
// Values of the started world; -1 whenever the block is zeroed.
extern int32_t g_WorldStartSlots[kWorldStartSlots];

bool IsWorldStarted();
// Sets the block's first byte and the game rules' world-started flag.
void MarkWorldStarted();
// Zeroes the block, frees the slots and clears the world-started flag: the
// next frame starts the world again.
void ResetWorldStartState();

// The default up vector (0, 1, 0); returns the ground height of the roads.
float InitUpVector(D3DXVECTOR3* up);

struct CityWorldServices
{
    bool (*m_pfnIsConnected)();                              // the client's connection
    void (*m_pfnInitGPUBuildings)();
    void (*m_pfnInitGPUFoliage)();
    void (*m_pfnInitGPUTerrain)(SavedWorldState state);
    void (*m_pfnInitProceduralRocks)();
    void (*m_pfnUpdateSunDirectionFromSettings)();           // the world editor's sun
    void (*m_pfnClearEditorCameraLists)();                   // saved and favourite cameras
    void (*m_pfnReleaseProceduralRocks)();
    void (*m_pfnDeleteGPUFoliage)();
    void (*m_pfnReleaseGPUFences)();
    void (*m_pfnReleaseGPUBuildings)();
    void (*m_pfnReleaseDeferredParticles)();
    void (*m_pfnClearHeatBlurSources)();
    void (*m_pfnClearDynamicLights)();
    void (*m_pfnRenderTerrainFrame)();
    void (*m_pfnClearWorldTriggers)();
    void (*m_pfnSetWorldStarted)(bool started);              // the game rules' world-started flag
    bool (*m_pfnIsGameOver)();                               // a round has ended, its start screen is due
};

extern CityWorldServices       g_CityWorldServices;
extern const CityWorldServices kGameCityWorldServices;   // what the program fills in

// Calls a service of the table, or logs that it is missing.
void CallCityWorldService(void (*service)(), const char* name);
// The game rules' world-started flag, set through the table (logged when the
// entry is missing).
void SetWorldStartedFlag(bool started);
// Whether a round has ended; false, logged, when the entry is missing.
bool IsGameOver();

// Releases every world render resource; the device reset's release phase
// and the teardown call it.
void ReleaseWorldRenderResources();

// What the world pass hands the shared scene effect each frame.
struct TerrainEffectInputs
{
    ID3DXEffect*                 effect = nullptr;          // the shared scene effect; none draws nothing
    IDirect3DVertexDeclaration9* declaration = nullptr;     // the effect's vertex declaration
    IDirect3DCubeTexture9*       cubeMap = nullptr;         // the environment cube map
    IDirect3DTexture9*           dynamicLighting = nullptr;
    D3DXMATRIX                   view;
    D3DXMATRIX                   projection;
    D3DXVECTOR3                  sunDirection;              // the three light-direction values
    D3DXVECTOR4                  ambient{ 1.0f, 1.0f, 1.0f, 1.0f };
    D3DXVECTOR4                  diffuse{ 1.0f, 1.0f, 1.0f, 1.0f };
    D3DXVECTOR4                  specular{ 1.0f, 1.0f, 1.0f, 1.0f };
    float                        spotInnerCone = 1.5707964f;
    float                        spotOuterCone = 2.268928f;
    float                        lightRadius = 150.0f;
    D3DXVECTOR4                  shadowRegion{ 0.0f, 0.0f, 0.0f, 0.0f };   // the GPU particles' (a, b, c, d)
};

// The world pass's effect preparation, once a frame: the shared effect gets
// the world, view and light constants, and the terrain frame is drawn with
// it. Without the effect nothing is set or drawn. The time it took goes to
// g_TerrainEffectTimeMs, which the HUD shows.
void SetTerrainEffectConstants(IDirect3DDevice9* device, const TerrainEffectInputs& in);
extern double g_TerrainEffectTimeMs;

// The shadow epsilon for a light coming from `direction` (the negated sun
// direction, normalised): 0.01 for a light along the ground, 0.004 from
// straight above.
float TerrainShadowEpsilon(const D3DXVECTOR3& lightDirection);
// The projected-shadow constants of a region (a, b, c, d):
// (c / 2 - a, d / 2 - b, 1 / c, -1 / d); zero where c or d is zero.
D3DXVECTOR4 ProjectedShadowLightingConstants(const D3DXVECTOR4& region);
