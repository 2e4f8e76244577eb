// The program's answers to what the water asks of the world above its layer
// (terrain/Water.h): the saved world's water settings and the "*water"
// groups of every building's model, and the frame's test of whether the eye
// is under water.
#include "terrain/Water.h"

#include "entities/BaseEntity.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "render/HDRFrameHooks.h"
#include "ui/GUI.h"
#include "world/SavedWorldState.h"

#include <cstring>

namespace
{
    WaterWorldSettings WorldWaterSettings()
    {
        WaterWorldSettings settings;
        settings.waterHeight = static_cast<int32_t>(g_SavedWorldState.WaterHeight);
        settings.hasWaterPlane = g_SavedWorldState.HasWaterPlane;
        settings.arenaLevel = g_SavedWorldState.IsArenaLevel;
        return settings;
    }

    CMS3DXModel* BuildingModel(CBaseEntity* entity)
    {
        const int32_t type = entity->m_Type;
        if (type < 0 || type >= kMaxEntityModels || pEntityModels[type][0] == nullptr)
            return nullptr;
        return pEntityModels[type][0]->m_pModel;
    }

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
            if (triangle >= model->m_Triangles.size())
                continue;
            for (uint16_t vertex : model->m_Triangles[triangle].vertexIndices)
            {
                const float* p = vertex < model->m_Vertices.size() ? model->m_Vertices[vertex].position : nullptr;
                group.corners.push_back(p != nullptr ? D3DXVECTOR3(p[0], p[1], p[2]) : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            }
        }
        groups->push_back(std::move(group));
    }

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

    bool IsEyeUnderWater(const D3DXVECTOR3& point)
    {
        float height = 0.0f;
        return IsPointUnderWater(point.x, point.y, point.z, &height);
    }

    void DrawEntityReflections() { RenderEntitiesForFramePass(ENTITY_PASS_WATER_REFLECTION); }
    bool MainMenuShown() { return g_Engine.m_GUI.menuScreen != 0; }

    [[maybe_unused]] const bool s_WaterServicesInstalled =
        (g_WaterServices = { &WorldWaterSettings, &GatherModelWaterGroups }, g_pIsPointUnderWater = &IsEyeUnderWater,
         g_WaterReflectionServices = { &DrawEntityReflections, &MainMenuShown }, true);
}
