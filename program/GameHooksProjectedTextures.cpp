// The program's side of the projected textures: what the fog of war, the
// territory texture and the minimap read of the game (the entity table, the
// game mode, the city's lots and owners, the terrain's effect), the storage
// the projected decals mark (the world's cell map, the foliage table), and
// the frame's projective-textures slot.
#include "render/FogOfWar.h"
#include "render/ProjectedDecals.h"
#include "render/TerritoryTexture.h"

#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "editor/WorldEditor.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "terrain/MiniMapTerrain.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTables.h"
#include "ui/MiniMap.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"

namespace
{
    // Marks an entity with no team; FillUnits compares each m_Team against it.
    const uint8_t kNoTeam = 255;
    // One buffer shared by the fog-of-war and territory inputs: each fill rewrites it, and both
    // hand out this same pointer.
    ProjectedUnit s_Units[kMaxEntities];

    // Packs occupied entities to the front in slot order, skipping empty slots, so a unit's index
    // is not its entity slot: entities at slots 0 and 2 become units 0 and 1, count 2.
    int32_t FillUnits()
    {
        int32_t count = 0;
        for (CBaseEntity* e : g_pEntities)
        {
            if (e == nullptr)
                continue;
            ProjectedUnit& unit = s_Units[count++];
            unit.position = e->m_vPosition;
            unit.type = e->m_Type;
            unit.physicsType = e->GetPhysicsType();
            unit.health = e->m_Health;
            // With a negative local team no unit is marked local.
            unit.localTeam = g_LocalTeam >= 0 && e->m_Team == g_LocalTeam;
            unit.noTeam = e->m_Team == kNoTeam;
            unit.enabled = e->m_bHorn;
            unit.pulse = e->m_Sway;
        }
        return count;
    }

    bool IsIndoorLevel() { return g_SavedWorldState.IsIndoorLevel; }

    void FillFogOfWarInputs(FogOfWarInputs* in)
    {
        in->terrainEffect = g_Terrain.m_pEffect;
        in->projectedDeclaration = g_Terrain.m_pProjectedDecl;
        in->standardDeclaration = g_Terrain.m_pStandardDecl;
        in->robotEffect = pRobotsEffect != nullptr;
        // The strategy view is taken to be on whenever no entity is controlled.
        in->strategyView = g_pControlledEntity == nullptr;
        in->editor = g_WorldEditorActive != 0;
        in->spectating = g_Engine.m_bSpectating;
        in->indoorLevel = IsIndoorLevel();
        in->arenaLevel = g_SavedWorldState.IsArenaLevel;
        in->daylight = g_DaylightFactor;
        in->gangWar = g_CurrentGameplayMode == kGameModeGangWar;
        in->roundEnded = g_Engine.m_RoundOver;
        const int32_t team = g_LocalTeam;
        // The headquarters counts only for a local team inside kSpecialGangSlots whose index is
        // not -1; otherwise its position is left unwritten, so readers must check the flag first.
        in->headquarters = team >= 0 && team < kSpecialGangSlots && g_SpecialBuildings.gangHqIndex[team] != -1;
        if (in->headquarters)
            in->headquartersPosition = g_SpecialBuildings.gangHqPositions[team];
        in->units = s_Units;
        in->unitCount = FillUnits();
    }

    // The owner table holds the first 1000 lots; every later lot has none.
    uint8_t LotOwner(int32_t lot)
    {
        return IsCityBlockTeamIndex(lot) ? CityBlockTeamIds[lot] : kNoCityBlockTeam;
    }

    // A negative lot fails the first test before the cast to size_t, so it never wraps to a large
    // index.
    bool IsLot(int32_t lot) { return lot >= 0 && static_cast<size_t>(lot) < g_CityLots.size(); }

    int32_t LotTriangleCount(int32_t lot)
    {
        return IsLot(lot) ? static_cast<int32_t>(g_CityLots[lot].triangles.size()) : 0;
    }

    // Writes the triangle as x, z pairs, dropping y: points (1,_,2), (3,_,4), (5,_,6) give {1, 2,
    // 3, 4, 5, 6}. A bad lot or index leaves corners unwritten.
    void GetLotTriangle(int32_t lot, int32_t index, float corners[6])
    {
        if (!IsLot(lot) || index < 0 || static_cast<size_t>(index) >= g_CityLots[lot].triangles.size())
            return;
        const LotTriangle& triangle = g_CityLots[lot].triangles[index];
        for (int i = 0; i < 3; ++i)
        {
            corners[i * 2] = triangle.points[i].x;
            corners[i * 2 + 1] = triangle.points[i].z;
        }
    }

    // The lots are not copied: the territory pass gets their count and three callbacks through
    // which each lot's owner and triangles are read.
    void FillTerritoryInputs(TerritoryInputs* in)
    {
        in->terrainEffect = g_Terrain.m_pEffect;
        in->gangWar = g_CurrentGameplayMode == kGameModeGangWar;
        in->daylight = g_DaylightFactor;
        in->units = s_Units;
        in->unitCount = FillUnits();
        in->lotCount = static_cast<int32_t>(g_CityLots.size());
        in->largestLot = LargestLotIndex;
        in->lotOwner = LotOwner;
        in->lotTriangleCount = LotTriangleCount;
        in->lotTriangle = GetLotTriangle;
    }

    bool HasTerrainEffect() { return g_Terrain.m_pEffect != nullptr; }

    // Runs at this file's dynamic initialisation: the decals get the cell map through the address
    // of its first cell, and the two fill hooks are installed by pointer.
    [[maybe_unused]] const bool s_ProjectedTexturesInstalled =
        (g_ProjectedDecalTargets = { &g_GameWorld.m_CellMap[0][0], g_FoliageTable },
         g_pFillFogOfWarInputs = FillFogOfWarInputs, g_pFillTerritoryInputs = FillTerritoryInputs, true);
}

constexpr MiniMapServices kGameMiniMapServices = { &IsIndoorLevel, &HasTerrainEffect, &RenderMiniMapTerrain };
// A constinit copy: it holds before any initialiser runs and can be replaced at run time.
constinit MiniMapServices g_MiniMapServices = kGameMiniMapServices;

// The projective textures are drawn, with false passed, before the territory texture.
void RenderProjectedTexturesPass()
{
    RenderProjectiveTextures(&g_Engine, false);
    g_Engine.RenderProjectedTerritoryTexture();
}
