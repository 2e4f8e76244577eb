// The editor's commands on the terrain, the coverage markers, the roads,
// the navigation mesh, the procedural rocks and the city: each takes what it
// needs from its window or the world's settings and hands the work to the
// folder that owns it (g_EditorServices, the saved-world services, the
// navigation builder).
#include "ui/EditorActions.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "physics/NavCrowdTool.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshSetFile.h"
#include "physics/NavPathTool.h"
#include "physics/TileNavMesh.h"
#include "ui/EditorObjectBrowser.h"
#include "ui/EditorServices.h"
#include "ui/EditorToolPanels.h"
#include "ui/MenuActions.h"
#include "ui/MenuFlowServices.h"
#include "ui/MiniMap.h"
#include "ui/ScreenMessages.h"
#include "world/SavedWorldState.h"
#include "world/WorldTriggers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
    // How long each refusal from these commands stays on screen, in milliseconds: 3000 is three
    // seconds.
    const double kWorldMessageMs = 3000.0;
    // LoadBuildingsFromFile loads the cached environment from this path, which is relative to the
    // game's working folder.
    const char   kEnvironmentCacheFile[] = "data\\cache\\CachedEnvironment.dat";

    // Calls a service entry only when it has been registered. If a service has not set an entry,
    // the command does nothing rather than calling through null. Arguments are passed on by value.
    template <typename F, typename... A>
    void Call(F* entry, A... arguments)
    {
        if (entry)
            entry(arguments...);
    }

    // False when no connection check is registered. The city and rock-noise commands refuse to run
    // while this is true.
    bool IsConnected()
    {
        return g_MenuFlowServices.m_pfnIsClientConnected && g_MenuFlowServices.m_pfnIsClientConnected();
    }

    // The coverage markers are placed only between a lower and a higher slope limit.
    void AutoGenerateCoverageMarkers()
    {
        // Equal limits are refused too. With min 30 and max 30 the band between them is empty, so
        // the message shows for three seconds, the failure cue plays and nothing is generated.
        if (g_SavedWorldState.CoverageMaxYAngle <= g_SavedWorldState.CoverageMinYAngle)
        {
            ShowScreenMessage("MAX angle must be greater then MIN!", kWorldMessageMs);
            g_Engine.m_XAudio.PlayCue("RTS_Order_Fail");
            // Holds the main thread for a tenth of a second after the cue starts, so that frame
            // stalls for that long.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return;
        }
        // The steps run in this order: markers first, then the projective textures are rendered,
        // then the virtual textures are flushed.
        Call(g_SavedWorldApplyServices.m_pfnGenerateCityMarkers);
        Call(g_EditorServices.m_pfnRenderProjectiveTextures);
        Call(g_EditorServices.m_pfnFlushVirtualTextures);
    }

    // Tears the world down in order: textures, entities, the city table and the physics world. It
    // then applies a settings copy with spawns and environment reset, and rebuilds water, weather
    // and markers on those settings.
    void ClearCurrentWorld(CGUI& gui)
    {
        Call(g_EditorServices.m_pfnFlushVirtualTextures);
        Call(g_EditorServices.m_pfnReleaseTerrainTextures);
        RemoveAllEntities();
        Call(g_MenuFlowServices.m_pfnResetCityTable);
        Call(g_SavedWorldApplyServices.m_pfnResetPhysicsWorld);
        // Works on a copy, so every field not reset below (terrain, coverage limits and the rest)
        // is kept. The global changes only if m_pfnSetWorldSettings is registered.
        SavedWorldState cleared = g_SavedWorldState;
        // Both team spawns are moved to one point far outside the playable area, so no spawn from
        // the old world survives.
        const D3DXVECTOR3 nowhere(-999999.0f, -999999.0f, -999999.0f);
        cleared.BlueTeamSpawn = cleared.RedTeamSpawn = nowhere;
        cleared.EnvironmentSetting = 0;
        cleared.IsArenaLevel = cleared.IsIndoorLevel = false;
        cleared.WaterHeight = 0.0f;
        // The saved camera becomes wherever the view is now, so clearing the world does not move
        // the camera.
        cleared.CameraPosition = g_Engine.m_vViewPosition;
        if (g_SavedWorldApplyServices.m_pfnSetWorldSettings)
            g_SavedWorldApplyServices.m_pfnSetWorldSettings(cleared);
        Call(g_EditorServices.m_pfnClearEditorWorld);
        // Water and weather are rebuilt after the settings are applied, so they see water height 0
        // and environment setting 0.
        Call(g_SavedWorldApplyServices.m_pfnRebuildWater);
        Call(g_SavedWorldApplyServices.m_pfnApplyWeather, &g_Engine);
        Call(g_SavedWorldApplyServices.m_pfnGenerateCityMarkers);
        // Every window is closed here, including the one that issued the command.
        gui.CloseAllWindows();
        SetCurrentWorldName("Map Name");
    }

    void RegenerateMapTexture(CGUI& gui)
    {
        // The map texture is rebuilt only once a terrain effect exists; otherwise the command does
        // nothing. It uses the view chosen in g_MapViewMode.
        if (g_MiniMapServices.m_pfnHasTerrainEffect && g_MiniMapServices.m_pfnHasTerrainEffect())
            gui.GenerateMiniMapTexture(false, g_MapViewMode, true);
    }

    void ResetTerrainToDefaults(CGUI& gui)
    {
        // Windows close first. The skirt offset and maximum elevation are then set back, and
        // physics, water, virtual textures and block size are rebuilt from them, in that order.
        gui.CloseAllWindows();
        g_SavedWorldState.TerrainSkirtYOffset = 0.9f;
        Call(g_EditorServices.m_pfnSetTerrainMaxElevation, 65.44f);
        Call(g_SavedWorldApplyServices.m_pfnResetPhysicsWorld);
        Call(g_SavedWorldApplyServices.m_pfnRebuildWater);
        Call(g_EditorServices.m_pfnFlushVirtualTextures);
        Call(g_EditorServices.m_pfnApplyTerrainBlockSize);
    }

    // The prefix typed into "Terrain Tool" (its control 6).
    void LoadNewTerrainDataMaps(CGUI& gui)
    {
        const int top = gui.TopmostWindow();
        // With no topmost window, or one with fewer than seven controls, the prefix is empty and
        // the import is still attempted.
        const char* prefix = top >= 0 && gui.windows[top].controlCount > 6 ? gui.windows[top].controls[6].text : "";
        // A missing import entry and a failed import show the same message naming the prefix. The
        // flush runs only after a successful import.
        if (!g_EditorServices.m_pfnImportTerrainTextures || !g_EditorServices.m_pfnImportTerrainTextures(prefix))
        {
            char text[kGUITextLength + 64];
            // snprintf cuts the message at the buffer, which holds the longest GUI text plus 64
            // characters for the wording.
            std::snprintf(text, sizeof text, "'%s' is an invalid GPU data prefix! Files Not Found!", prefix);
            ShowScreenMessage(text, kWorldMessageMs);
            return;
        }
        Call(g_EditorServices.m_pfnFlushVirtualTextures);
    }

    // The views centre on a trigger at zoom 1 and on an entity at zoom 0.5;
    // anything else chosen, or nothing, leaves them.
    void CenterCameraOnObject()
    {
        // Copied once, so the range checks and the use below see the same kind and index.
        const EditorObjectSelection s = g_EditorObjectSelection;
        if (s.kind == kSelectedTrigger && s.index >= 0 && s.index < GetWorldTriggerCount())
        {
            const D3DXMATRIX& m = GetWorldTrigger(s.index)->m_Transform;   // the trigger sits at its translation
            // Row 3 of the transform holds the translation, so x, y and z are m[3][0], m[3][1] and
            // m[3][2].
            Call(g_EditorServices.m_pfnCenterViewsOn, m.m[3][0], m.m[3][1], m.m[3][2], 1.0f);
        }
        else if (s.kind == kSelectedEntity && s.index >= 0 && s.index < kMaxEntities && g_pEntities[s.index] &&
                 g_EditorServices.m_pfnEntityPosition)
        {
            // Zeroed, so if the position call leaves p untouched the views centre on the origin.
            float p[3] = { 0.0f, 0.0f, 0.0f };
            g_EditorServices.m_pfnEntityPosition(s.index, p);
            Call(g_EditorServices.m_pfnCenterViewsOn, p[0], p[1], p[2], 0.5f);
        }
    }

    void ClearCrowd()
    {
        // The crowd is reset only when the tiled mesh, its navigation mesh and its crowd tool all
        // exist.
        if (g_pTileNavMesh && g_pTileNavMesh->m_pNavMesh && g_pTileNavMesh->m_pCrowdTool)
            g_pTileNavMesh->m_pCrowdTool->Reset();
    }

    void GenerateCityBuildings()
    {
        // The city is not regenerated while the client is connected.
        if (IsConnected())
            return;
        // Each press stores a new seed from 0 to 32766 in the console variable before the
        // generation call, so successive presses give different cities.
        gv_procedural_map_seed = static_cast<float>(std::rand() % 32767);
        // Generation gets false here, while LoadBuildingsFromFile passes true. Entities are then
        // placed from the current world settings.
        Call(g_EditorServices.m_pfnGenerateProceduralCity, false);
        if (g_EditorServices.m_pfnPlaceCityEntities)
            g_EditorServices.m_pfnPlaceCityEntities(g_SavedWorldState);
    }

    // New noise offsets give the rock's wrapped surface a new grain.
    void RandomizeRockNoise()
    {
        if (IsConnected() || !g_EditorServices.m_pfnSetRockNoiseOffsets)
            return;
        // Each of the three offsets is a whole number from 0 to 9999, drawn independently.
        const float x = static_cast<float>(std::rand() % 10000);
        const float y = static_cast<float>(std::rand() % 10000);
        const float z = static_cast<float>(std::rand() % 10000);
        g_EditorServices.m_pfnSetRockNoiseOffsets(x, y, z);
    }

    void LoadBuildingsFromFile()
    {
        // Generates with true, places the city's entities, then loads the cached environment from
        // kEnvironmentCacheFile, in that order.
        Call(g_EditorServices.m_pfnGenerateProceduralCity, true);
        if (g_EditorServices.m_pfnPlaceCityEntities)
            g_EditorServices.m_pfnPlaceCityEntities(g_SavedWorldState);
        Call(g_EditorServices.m_pfnLoadCachedEnvironment, kEnvironmentCacheFile);
    }

    void GrowRock(bool genes, bool skeleton)
    {
        // The rule set is populated before the skeleton is generated, so a full build grows the
        // skeleton from a fresh gene pool.
        if (genes)
            Call(g_EditorServices.m_pfnPopulateRockGenePool);
        if (skeleton)
            Call(g_EditorServices.m_pfnGenerateProceduralRock);
    }

    bool PerformNavigationAction(int action)
    {
        // Returns true for every action it owns, even when there is no mesh to act on, so the
        // caller stops looking. False passes the action on.
        switch (action)
        {
        case MENU_ACTION_BUILD_ALL_PATHFINDING_DATA: ComputeNavMesh(&g_Engine, false); return true;
        case MENU_ACTION_DELETE_PATHFINDING_DATA: DeleteNavMesh(); return true;
        case MENU_ACTION_EXPORT_NAVMESH:
            // Export needs an existing mesh; import is called either way.
            if (g_pTileNavMesh)
                ExportNavMesh(kNavMeshCacheFile);
            return true;
        case MENU_ACTION_IMPORT_NAVMESH: ImportNavMesh(kNavMeshCacheFile); return true;
        case MENU_ACTION_CLEAR_ALL_CROWD_AGENTS: ClearCrowd(); return true;
        case MENU_ACTION_CLEAR_ALL_DYNAMIC_OBSTACLES:
            if (g_pTileNavMesh)
                g_pTileNavMesh->ClearAllObstacles();
            return true;
        default: return false;
        }
    }

    bool PerformRockAndCityAction(int action)
    {
        switch (action)
        {
        case MENU_ACTION_INIT_PROCEDURAL_ROCKS: Call(g_EditorServices.m_pfnInitProceduralRocks); return true;
        case MENU_ACTION_GENERATE_ALL_ROCK_DATA:
        // Both actions do the same work: rule set, then skeleton.
        case MENU_ACTION_GENERATE_RULE_SET_AND_SKELETON: GrowRock(true, true); return true;
        case MENU_ACTION_GENERATE_ROCK_RULE_SET_ONLY: GrowRock(true, false); return true;
        case MENU_ACTION_GENERATE_ROCK_SKELETON_ONLY: GrowRock(false, true); return true;
        case MENU_ACTION_GENERATE_ROCK_GEOMETRY_ONLY: return true;
        case MENU_ACTION_RANDOMIZE_ROCK_NOISE: RandomizeRockNoise(); return true;
        case MENU_ACTION_GENERATE_CITY_BUILDINGS: GenerateCityBuildings(); return true;
        // The cache is written through a temporary and renamed, so the old
        // file stays until the new one is whole.
        case MENU_ACTION_SAVE_BUILDINGS_TO_FILE: Call(g_EditorServices.m_pfnSaveCachedEnvironment); return true;
        case MENU_ACTION_LOAD_BUILDINGS_FROM_FILE: LoadBuildingsFromFile(); return true;
        default: return false;
        }
    }
}

// Resets the navigation tools beside the pathfinding defaults.
void ResetNavigationTools()
{
    // With no tiled mesh there are no obstacles, path tool or crowd to reset.
    if (!g_pTileNavMesh)
        return;
    g_pTileNavMesh->ClearAllObstacles();
    if (g_pTileNavMesh->m_pPathTool)
        g_pTileNavMesh->m_pPathTool->Reset();
    ClearCrowd();
}

bool PerformEditorWorldAction(CGUI& gui, int action)
{
    // Navigation actions are tried first, then rock and city actions, then the ones below. An
    // action none of them knows returns false, so the caller can try other handlers.
    if (PerformNavigationAction(action) || PerformRockAndCityAction(action))
        return true;
    switch (action)
    {
    case MENU_ACTION_AUTO_GENERATE_COVERAGE_MARKERS: AutoGenerateCoverageMarkers(); return true;
    case MENU_ACTION_NEXT_SPAWN_MODEL: Call(g_EditorServices.m_pfnSelectNextSpawnModel); return true;
    case MENU_ACTION_PREVIOUS_SPAWN_MODEL: Call(g_EditorServices.m_pfnSelectPreviousSpawnModel); return true;
    case MENU_ACTION_CLEAR_CURRENT_WORLD: ClearCurrentWorld(gui); return true;
    case MENU_ACTION_REGENERATE_MAP_TEXTURE: RegenerateMapTexture(gui); return true;
    case MENU_ACTION_CLEAR_CURRENT_CAMERA_PATH: Call(g_EditorServices.m_pfnClearCameraPath); return true;
    case MENU_ACTION_RESET_TERRAIN_TO_DEFAULTS: ResetTerrainToDefaults(gui); return true;
    case MENU_ACTION_CLEAR_TERRAIN_TEXTURES: Call(g_EditorServices.m_pfnReleaseTerrainTextures); return true;
    case MENU_ACTION_CENTER_CAMERA_ON_OBJECT: CenterCameraOnObject(); return true;
    case MENU_ACTION_LOAD_NEW_TERRAIN_DATA_MAPS: LoadNewTerrainDataMaps(gui); return true;
    case MENU_ACTION_REBUILD_ROAD_GEOMETRY: Call(g_EditorServices.m_pfnRebuildRoadGeometry); return true;
    default: return false;
    }
}
