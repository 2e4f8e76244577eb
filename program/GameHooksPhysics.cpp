// The program's answers to what the physics and the models ask of the game
// subsystems above them. The tables are defined by the physics and the models
// and filled here before main runs; tests replace a table and put the game's back.
#include "models/CharacterRenderPass.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/DebugLines.h"
#include "physics/Havok.h"
#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/PhysicsContactListener.h"
#include "physics/PropBuoyancyAction.h"
#include "physics/VehicleReadBack.h"

#include "city/CityLots.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/CharacterPose.h"
#include "entities/EntityPath.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "render/DecalPool.h"
#include "render/VisibilityCells.h"
#include "render/TireTracks.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Water.h"
#include "world/LineLists.h"
#include "world/NavInputGathering.h"
#include "world/Robot.h"

#include <vector>

namespace
{
    bool IsGameConnected()
    {
        return g_Client.IsConnected();
    }

    void PlayGameHitSound(int entityType, const D3DXVECTOR3& position, float strength)
    {
        g_Engine.m_XAudio.PlayHitSound(entityType, &position, strength);
    }

    SelfShadowTarget MainMenuRobotShadow()
    {
        CRobot& robot = FirstPersonGunRobot;
        return { &robot.m_pShadowMap, &robot.m_pShadowMapSurf, &robot.m_bRendered, &robot.m_matLightTexture,
                 &robot.m_matCameraView };
    }

    // Inside any city lot of the skid-zone kind (x and z): a wheel skidding
    // there leaves the entity's skid flag at 0.
    bool IsInSkidZone(float x, float z)
    {
        for (const CityLot& lot : g_CityLots)
        {
            if (lot.kind != kSkidZoneKind || lot.points.size() < 3)
                continue;
            std::vector<D3DXVECTOR2> polygon;
            polygon.reserve(lot.points.size());
            for (const CityPoint& p : lot.points)
                polygon.push_back(D3DXVECTOR2(p.x, p.z));
            if (IsPointInPolygon(static_cast<int>(polygon.size()), polygon.data(), x, z))
                return true;
        }
        return false;
    }

    bool IsMainMenuVisualization()
    {
        return g_MainMenuVisualization != 0;
    }

    // A human in the character pass is posed and placed as every other pass
    // that draws one: its own animation channels, clothing and position.
    bool PoseHumanForCharacterPass(int32_t humanSlot, ID3DXEffect* effect)
    {
        CBaseEntity* human = g_pEntities[humanSlot];
        SetGPUCharacterConstants(human, kHumanBodyModel, 0, kCharacterPassPoseRate);
        return SetCharacterDrawConstants(human, effect, kMaxCharacterJoints);
    }
}

constexpr ContactServices kGameContactServices = { &IsGameConnected, &PlayGameHitSound };
[[maybe_unused]] const bool g_ContactServicesFilled = (g_ContactServices = kGameContactServices, true);

constexpr HavokServices kGameHavokServices = { &ClearEntityDecals, &AddTireTrackPoint, &SyncFoliagePhysicsBodies,
                                               &RemoveFoliagePhysicsBodies, &IsInSkidZone };
[[maybe_unused]] const bool g_HavokServicesFilled = (g_HavokServices = kGameHavokServices, true);

constexpr BuoyancyServices kGameBuoyancyServices = { &IsPointUnderWater };
[[maybe_unused]] const bool g_BuoyancyServicesFilled = (g_BuoyancyServices = kGameBuoyancyServices, true);

constexpr DebugLineServices kGameDebugLineServices = { &AddLineToList, &AddCrossToLineList };
[[maybe_unused]] const bool g_DebugLineServicesFilled = (g_DebugLineServices = kGameDebugLineServices, true);

constexpr NavMeshServices kGameNavMeshServices = { &BuildNavInputGeometry };
[[maybe_unused]] const bool g_NavMeshServicesFilled = (g_NavMeshServices = kGameNavMeshServices, true);

constexpr NavPathServices kGameNavPathServices = { &NewPath };
[[maybe_unused]] const bool g_NavPathServicesFilled = (g_NavPathServices = kGameNavPathServices, true);

constexpr SkinnedMeshServices kGameSkinnedMeshServices = { &MainMenuRobotShadow, &IsMainMenuVisualization };
[[maybe_unused]] const bool g_SkinnedMeshServicesFilled = (g_SkinnedMeshServices = kGameSkinnedMeshServices, true);

constexpr CharacterRenderServices kGameCharacterRenderServices = { &IsCellVisible, &PoseHumanForCharacterPass };
[[maybe_unused]] const bool g_CharacterRenderServicesFilled =
    (g_CharacterRenderServices = kGameCharacterRenderServices, true);
