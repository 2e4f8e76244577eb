// The program's answers to what the water asks of the world above its layer
// (terrain/Water.h): the saved world's water settings and the "*water"
// groups of every building's model, the frame's test of whether the eye
// is under water, what the environment cube map draws and its reflection
// test entity, and the flagged visibility cells of the occlusion queries.
#include "terrain/Water.h"

#include "city/RoadRendering.h"
#include "entities/BaseEntity.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "net/Client.h"
#include "render/HDRFrameHooks.h"
#include "render/VisibilityCells.h"
#include "ui/GUI.h"
#include "world/SavedWorldState.h"
#include "world/Weather.h"

#include <cstring>

namespace
{
    // The height is cut to a whole number toward zero, so 12.7 becomes 12 and -3.5 becomes -3; the
    // plane and arena flags pass unchanged.
    WaterWorldSettings WorldWaterSettings()
    {
        WaterWorldSettings settings;
        settings.waterHeight = static_cast<int32_t>(g_SavedWorldState.WaterHeight);
        settings.hasWaterPlane = g_SavedWorldState.HasWaterPlane;
        settings.arenaLevel = g_SavedWorldState.IsArenaLevel;
        return settings;
    }

    // Only the type's first model counts; an out-of-range type or an empty first entry gives null,
    // which the gatherer skips.
    CMS3DXModel* BuildingModel(CBaseEntity* entity)
    {
        const int32_t type = entity->m_Type;
        if (type < 0 || type >= kMaxEntityModels || pEntityModels[type][0] == nullptr)
            return nullptr;
        return pEntityModels[type][0]->m_pModel;
    }

    // Corners stay in the model's own space, with the entity's orientation and position carried
    // beside them; each vertex index of each kept triangle adds exactly one corner.
    void AddGroup(CBaseEntity* entity, CMS3DXModel* model, int32_t index, std::vector<ModelWaterGroup>* groups)
    {
        const MS3DXGroup& source = model->m_Groups[index];
        ModelWaterGroup group;
        group.slot = entity->m_ID;
        group.group = index;
        group.orientation = entity->m_matOrientation;
        group.position = entity->m_vPosition;
        for (uint16_t triangle : source.triangleIndices)
        {
            // A triangle index past the triangle list drops that whole triangle, so none of its
            // corners are added.
            if (triangle >= model->m_Triangles.size())
                continue;
            for (uint16_t vertex : model->m_Triangles[triangle].vertexIndices)
            {
                // A vertex index past the vertex list still adds a corner, at the origin, so each
                // kept triangle keeps all its corners.
                const float* p = vertex < model->m_Vertices.size() ? model->m_Vertices[vertex].position : nullptr;
                group.corners.push_back(p != nullptr ? D3DXVECTOR3(p[0], p[1], p[2]) : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            }
        }
        groups->push_back(std::move(group));
    }

    // Walks every entity slot and appends to the caller's list without clearing it; only building
    // entities with a model contribute, one record per group named "*water".
    void GatherModelWaterGroups(std::vector<ModelWaterGroup>* groups)
    {
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* entity = g_pEntities[slot];
            if (entity == nullptr || entity->GetPhysicsType() != kPhysicsBuilding)
                continue;
            CMS3DXModel* model = BuildingModel(entity);
            if (model == nullptr)
                continue;
            for (int32_t index = 0; index < static_cast<int32_t>(model->m_Groups.size()); ++index)
                if (strncmp(model->m_Groups[index].name, "*water", sizeof(model->m_Groups[index].name)) == 0)
                    AddGroup(entity, model, index, groups);
        }
    }

    // IsPointUnderWater also writes a height, which is discarded here; the water layer only gets
    // the yes or no.
    bool IsEyeUnderWater(const D3DXVECTOR3& point)
    {
        float height = 0.0f;
        return IsPointUnderWater(point.x, point.y, point.z, &height);
    }

    void DrawEntityReflections() { RenderEntitiesForFramePass(ENTITY_PASS_WATER_REFLECTION); }
    bool MainMenuShown() { return g_Engine.m_GUI.menuScreen != 0; }
    float GroundWetness() { return g_WeatherIntensities.m_GroundWetness; }

    // The fence walls under the mirrored view the reflection pass has set.
    void DrawFenceReflections()
    {
        SetRoadShaderParameters(&g_Engine);
        RenderFenceWalls(&g_Engine, 0, 0, -1, 0);
    }

    // The road layers and fence walls in their cube-map form, in the world
    // pass's order.
    void DrawCubeRoads()
    {
        CGameEngine* engine = &g_Engine;
        SetRoadShaderParameters(engine);
        RenderRoadAlleys(engine, 1);
        RenderRoadGrass(engine, 1);
        RenderPlazas(engine, 1);
        RenderRoads(engine, 1);
        RenderRoadIntersections(engine, 1);
        RenderRoadCorners(engine, 1);
        RenderRoadExtras(engine, 1);
        // Same walls as the reflection pass, differing only in the last argument.
        RenderFenceWalls(engine, 0, 0, -1, 1);
    }

    void DrawCubeEntities(IDirect3DSurface9* face) { RenderEntitiesIntoTarget(ENTITY_PASS_ENVIRONMENT_MAP, face); }
    bool Connected() { return g_Client.IsConnected(); }

    const int32_t kReflectionTestType = 264;
    CBaseEntity*  s_TestEntity = nullptr;   // the entity spawned for the cube's test

    // The slot is found by scanning the table for the returned pointer; if the spawn fails or the
    // entity is not in the table, the record is cleared and -1 returned. A second spawn overwrites
    // the record, so the earlier entity is no longer recognised here.
    int32_t SpawnTestEntity(const D3DXVECTOR3& at)
    {
        s_TestEntity = SpawnTeamEntity(-1, kReflectionTestType, at.x, at.y, at.z, 255, true);
        for (int32_t slot = 0; slot < kMaxEntities && s_TestEntity != nullptr; ++slot)
            if (g_pEntities[slot] == s_TestEntity)
                return slot;
        s_TestEntity = nullptr;
        return -1;
    }

    // Only while the slot still holds the entity spawned for the test.
    bool TestEntityAt(int32_t slot)
    {
        // Comparing the pointer makes the test fail once the slot is emptied or holds a different
        // entity.
        return slot >= 0 && slot < kMaxEntities && s_TestEntity != nullptr && g_pEntities[slot] == s_TestEntity;
    }

    void RemoveTestEntity(int32_t slot)
    {
        if (TestEntityAt(slot))
            RemoveEntity(g_pEntities[slot], false);
        // The record is forgotten even when the slot no longer held the entity, so later calls for
        // any slot find nothing.
        s_TestEntity = nullptr;
    }

    bool TestEntityPosition(int32_t slot, D3DXVECTOR3* position)
    {
        if (!TestEntityAt(slot))
            return false;
        *position = g_pEntities[slot]->m_vPosition;
        return true;
    }

    // Each cell adds 1 when its flag is nonzero, so three flagged cells out of ten give 3.
    int32_t FlaggedCellCount()
    {
        int32_t count = 0;
        for (const VisibilityCell& cell : g_VisibilityCells)
            count += cell.visible != 0;
        return count;
    }

    // The comma expression fills both tables while the statics are initialised; the flag itself is
    // never read.
    [[maybe_unused]] const bool s_EnvMapServicesInstalled =
        (g_WaterEnvMapServices = { &DrawCubeRoads, &DrawCubeEntities, &Connected, &SpawnTestEntity, &RemoveTestEntity,
                                   &TestEntityPosition },
         g_WaterOcclusionServices = { &FlaggedCellCount }, true);

    // Fills the water settings, reflection table and the under-water test pointer the same way,
    // before main runs.
    [[maybe_unused]] const bool s_WaterServicesInstalled =
        (g_WaterServices = { &WorldWaterSettings, &GatherModelWaterGroups }, g_pIsPointUnderWater = &IsEyeUnderWater,
         g_WaterReflectionServices = { &DrawEntityReflections, &MainMenuShown, &GroundWetness, &DrawFenceReflections },
         true);
}
