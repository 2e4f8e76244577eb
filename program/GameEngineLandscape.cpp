/*
 * Fills a shared record of world state (night, pause, whether the world has started, indoor level,
 * rain, snow, ground wetness, world speed) for the landscape passes to read, and puts six small
 * pass functions into the HDR frame's pass table. Each pass is a wrapper that forwards the global
 * engine and fixed arguments to the road, fence, rock, foliage and building renderers. The
 * buildings' refresh gets the eye position and the current timer time.
 */
#include "program/GameEngineLandscape.h"

#include "city/RoadRendering.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "render/HDRFrameHooks.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/LandscapeRenderInputs.h"
#include "terrain/ProceduralRocks.h"
#include "terrain/Sky.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/Weather.h"

namespace
{
    D3DXVECTOR3 Eye()
    {
        // The eye is the negation of m_vViewPosition, so the building refresh gets the viewer's
        // point rather than the stored vector.
        return -g_Engine.m_vViewPosition;
    }

    void UpdateBuildingInstancesPass()
    {
        UpdateGPUBuildings(Eye(), GetTimerTime());
    }

    void RenderRoadsPass()
    {
        CGameEngine* engine = &g_Engine;
        SetRoadShaderParameters(engine);
        RenderRoadAlleys(engine, 0);
        RenderRoadGrass(engine, 0);
        RenderPlazas(engine, 0);
        RenderRoads(engine, 0);
        RenderRoadIntersections(engine, 0);
        RenderRoadCorners(engine, 0);
        RenderRoadExtras(engine, 0);
    }

    void RenderFencesPass()
    {
        RenderFenceWalls(&g_Engine, 0, 0, -1, 0);
    }

    void RenderRocksPass()
    {
        RenderProceduralRocks(&g_Engine, false);
    }

    void RenderFoliagePass()
    {
        RenderFoliageLow(&g_Engine);
        RenderFoliage3D(&g_Engine, 0, 0, 0, 0);
    }

    void RenderBuildingsPass()
    {
        // One default-constructed BuildingPass is shared by the high and the low buildings, so
        // both draw with the same settings.
        const BuildingPass world;
        RenderHighBuildings(world);
        RenderLowBuildings(world);
    }
}

void FillLandscapeRenderInputs(CGameEngine& engine)
{
    LandscapeRenderInputs& in = g_LandscapeRenderInputs;
    // The world's integer flags are turned into bools here, so any nonzero value reads as true.
    in.night = g_GameWorld.m_bNight != 0;
    in.paused = engine.m_Paused;
    in.worldLoaded = g_bWorldStarted != 0;
    in.indoorLevel = g_Sky.m_IsIndoorLevel;
    in.rainAmount = g_Sky.m_World.rainAmount;
    in.snowAmount = g_Sky.m_World.snowAmount;
    in.puddleStrength = g_WeatherIntensities.m_GroundWetness;
    in.worldSpeed = gv_worldspeed;
}

void InstallLandscapeFramePasses()
{
    g_HDRFramePasses[HDR_PASS_GPU_BUILDING_INSTANCES] = UpdateBuildingInstancesPass;
    g_HDRFramePasses[HDR_PASS_ROADS] = RenderRoadsPass;
    g_HDRFramePasses[HDR_PASS_FENCES] = RenderFencesPass;
    g_HDRFramePasses[HDR_PASS_ROCKS] = RenderRocksPass;
    g_HDRFramePasses[HDR_PASS_FOLIAGE] = RenderFoliagePass;
    g_HDRFramePasses[HDR_PASS_BUILDINGS] = RenderBuildingsPass;
}
