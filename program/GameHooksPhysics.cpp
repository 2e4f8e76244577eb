// The program's answers to what the physics and the models ask of the game
// subsystems above them. Each table is constant-initialised (constinit makes
// the compiler check it), so it holds before any code runs; tests replace a
// table and put the game's back.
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
constinit ContactServices g_ContactServices    = kGameContactServices;

constexpr HavokServices kGameHavokServices = { &ClearEntityDecals, &AddTireTrackPoint, &SyncFoliagePhysicsBodies,
                                               &RemoveFoliagePhysicsBodies, &IsInSkidZone };
constinit HavokServices g_HavokServices    = kGameHavokServices;

constexpr BuoyancyServices kGameBuoyancyServices = { &IsPointUnderWater };
constinit BuoyancyServices g_BuoyancyServices    = kGameBuoyancyServices;

constexpr DebugLineServices kGameDebugLineServices = { &AddLineToList, &AddCrossToLineList };
constinit DebugLineServices g_DebugLineServices    = kGameDebugLineServices;

constexpr NavMeshServices kGameNavMeshServices = { &BuildNavInputGeometry };
constinit NavMeshServices g_NavMeshServices    = kGameNavMeshServices;

constexpr NavPathServices kGameNavPathServices = { &NewPath };
constinit NavPathServices g_NavPathServices    = kGameNavPathServices;

constexpr SkinnedMeshServices kGameSkinnedMeshServices = { &MainMenuRobotShadow, &IsMainMenuVisualization };
constinit SkinnedMeshServices g_SkinnedMeshServices    = kGameSkinnedMeshServices;

constexpr CharacterRenderServices kGameCharacterRenderServices = { &IsCellVisible, &PoseHumanForCharacterPass };
constinit CharacterRenderServices g_CharacterRenderServices    = kGameCharacterRenderServices;
