// The program's answers to what the world start and the city's resets ask
// of the subsystems beside and above the city, and of the world's triggers
// and game rules. The table is constant-initialised, so it holds before any
// code runs; tests replace it and put the game's back.
#include "city/WorldStart.h"

#include "city/BuildingMarkers.h"
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/StreetNodes.h"

#include "editor/WorldEditor.h"
#include "engine/GameEngine.h"
#include "net/Client.h"
#include "render/DeferredParticles.h"
#include "render/Lights.h"
#include "render/ScreenSpacePasses.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFences.h"
#include "terrain/GPUFoliage.h"
#include "terrain/ProceduralRocks.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "world/GameRules.h"
#include "world/SavedWorldState.h"
#include "world/WorldTriggers.h"

namespace
{
    bool IsClientConnected() { return g_Client.IsConnected(); }

    void StartGPUTerrain(SavedWorldState state) { InitGPUTerrain(&g_Engine, state.BinaryWorldFile.FileName.c_str()); }
    void InitProceduralRocks() { ::InitProceduralRocks(&g_Engine); }
    // The editor's world lights from the sky's sun before the first frame
    // draws the terrain.
    void UpdateSunDirectionFromSettings() { g_Terrain.m_LightDir = TerrainLightDirection(g_Sky.m_SunPosition); }
    void RenderTerrainFrameForWorld()
    {
        FillTerrainFrameInputs();
        RenderTerrainFrame();
    }

    void SetWorldStarted(bool started) { g_bWorldStarted = started ? 1 : 0; }
    bool IsGameOverFlagSet() { return g_GameOverFlag != 0; }

    // The city's building-marker step makes the GPU buildings' markers too.
    [[maybe_unused]] const bool s_BuildingMarkerStepInstalled =
        (g_pGenerateBuildingMarkers = &GenerateBuildingMarkers, true);
}

constexpr CityWorldServices kGameCityWorldServices = {
    &IsClientConnected,
    &::InitGPUBuildings,
    &::InitGPUFoliage,
    &StartGPUTerrain,
    &InitProceduralRocks,
    &UpdateSunDirectionFromSettings,
    &::ClearEditorCameraLists,
    &::ReleaseProceduralRocks,
    &::DeleteGPUFoliage,
    &::ReleaseGPUFences,
    &::ReleaseGPUBuildings,
    &ReleaseDeferredParticles,
    &::ClearHeatBlurSources,
    &::ClearDynamicLights,
    &RenderTerrainFrameForWorld,
    &ClearWorldTriggers,
    &SetWorldStarted,
    &IsGameOverFlagSet,
};
constinit CityWorldServices g_CityWorldServices = kGameCityWorldServices;

// The city generation ends with the street nodes; installed before main runs.
[[maybe_unused]] static const bool s_StreetNodesStepInstalled = (g_pGenerateStreetNodes = &GenerateStreetNodes, true);
