// The program's answers to what the world reset and the city's population
// ask of the subsystems around the entity world. The table is constant-
// initialised, so it holds before any code runs; tests replace it and put
// the game's back.
#include "render/DecalPool.h"
#include "entities/WorldPopulation.h"

#include "city/CityMarkers.h"
#include "city/EnvironmentCache.h"
#include "engine/GameEngine.h"
#include "models/TextureBank.h"
#include "physics/Havok.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshSetFile.h"
#include "physics/TileNavMesh.h"
#include "render/Lights.h"
#include "render/VisibilityCells.h"
#include "world/ControlModes.h"
#include "world/GameplayEventTriggers.h"
#include "world/LineLists.h"
#include "world/SavedWorldState.h"
#include "world/StaticGeometryGathering.h"

namespace
{
    void ApplySavedWorld(const SavedWorldState& state) { ApplyWorldState(&g_Engine, state); }
    bool HasPhysicsWorld() { return CHavok::m_pWorld != nullptr; }
    void AddStaticGeometry()
    {
        StaticGeometryInput input;
        GatherStaticGeometry(&input);
        CHavok::AddStaticGeometry(input);
    }
    void ComputeWorldNavMesh() { ComputeNavMesh(&g_Engine, true); }
    bool ImportWorldNavMesh(const char* path)
    {
        ImportNavMesh(path);
        return g_pTileNavMesh != nullptr && g_pTileNavMesh->m_pNavMesh != nullptr;
    }
    void RebuildEventTriggers() { AddGameplayEventTriggers(&g_Engine); }
    void PlaceInteriorLights() { GenerateInteriorLights(false); }
    void SetWeather() { g_Engine.SetWeatherCondition(); }
    void SetTeamSkins() { g_Engine.m_TextureBank.SetTeamSkins(); }
    void LinkEntitiesToCells() { BuildCellEntityLinks(&g_Engine); }
    // Outside the editor this reads the marker cache the data tree ships.
    void GenerateWorldCityMarkers() { GenerateCityMarkers(&g_Engine); }
}

constexpr PopulationServices kGamePopulationServices = {
    &ResetSpawnZoneOutlines,
    &ClearDecalPool,
    &ApplySavedWorld,
    &AddStaticGeometry,
    &HasPhysicsWorld,
    &ImportWorldNavMesh,
    &ComputeWorldNavMesh,
    &RebuildEventTriggers,
    &PlaceInteriorLights,
    &SetWeather,
    &SetTeamSkins,
    &LinkEntitiesToCells,
    &GenerateWorldCityMarkers,
    &::LoadCachedEnvironment,
    &EnterFPSMode,
};
constinit PopulationServices g_PopulationServices = kGamePopulationServices;
