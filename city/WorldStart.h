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
// client) through g_CityWorldServices, which the program fills in at start-up
// (engine/GameHooksWorldStart.cpp). A null entry is skipped with a log line;
// tests replace the table and put the program's back.
//
// Threads: main thread only.
#pragma once

#include "world/SavedWorldState.h"

#include <cstdint>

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
};

extern CityWorldServices       g_CityWorldServices;
extern const CityWorldServices kGameCityWorldServices;   // what the program fills in

// Calls a service of the table, or logs that it is missing.
void CallCityWorldService(void (*service)(), const char* name);

// Releases every world render resource; the device reset's release phase
// and the teardown call it.
void ReleaseWorldRenderResources();
