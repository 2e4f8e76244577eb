// The particle pool's and the decal pool's view of the game: whether this
// program makes particles at all (the dedicated server does not), what the
// decal pool reads of an entity a decal sticks to, and the scene the
// deferred particles are drawn in.
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "models/D3DSkinnedMesh.h"
#include "models/TextureBank.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "net/Server.h"
#include "physics/Havok.h"
#include "render/DecalPool.h"
#include "render/DeferredParticles.h"
#include "render/GPUParticles.h"
#include "render/HDRFrameHooks.h"
#include "render/ProjectiveTextures.h"
#include "terrain/GPUBuildings.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "world/GameRules.h"
#include "world/Weather.h"
#include "world/WorldPicking.h"
#include "render/ParticlePool.h"
#include "program/GameHooksProjectiles.h"

#include <algorithm>

namespace
{
    D3DXMATRIX IdentityMatrix()
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }

    bool IsDedicatedServer() { return g_bDedicatedServer != 0; }

    // The height of the last translation key of the first joint of the
    // type's model (0 without one).
    float RestingHeight(int type)
    {
        const CD3DSkinnedMesh* model = type >= 0 && type < kMaxEntityModels ? pEntityModels[type][0] : nullptr;
        if (!model || model->m_Joints.empty())
            return 0.0f;
        const SkinnedJoint& joint = model->m_Joints[0];
        if (!joint.m_pPositionKeys || joint.m_NumPositionKeys <= 0)
            return 0.0f;
        return joint.m_pPositionKeys[joint.m_NumPositionKeys - 1].m_Position.y;
    }

    bool ReadDecalEntity(int32_t slot, DecalEntityFrame* frame)
    {
        if (slot < 0 || slot >= kMaxEntities || !g_pEntities[slot])
            return false;
        CBaseEntity& e = *g_pEntities[slot];
        frame->position = e.m_vPosition;
        frame->drawn = e.GetRootFlag();
        frame->soldier = e.GetPhysicsType() == kPhysicsHuman;
        frame->modelScale = e.GetModelScale();
        frame->ragdoll = e.m_Ragdoll >= 0;
        frame->storedPose = e.m_bGPUAnimated;
        frame->boneRaise = TreadedVehicleHitRaise(e.GetPhysicsType() == kPhysicsTreaded, g_Client.IsConnected(),
                                                  e.m_pVehicle != nullptr, RestingHeight(e.m_Type));
        std::copy(std::begin(e.m_BoneMatrices), std::end(e.m_BoneMatrices), frame->bones);
        if (frame->ragdoll || frame->storedPose)
        {
            std::fill(std::begin(frame->ragdollBones), std::end(frame->ragdollBones), IdentityMatrix());
            CHavok::GetRagdollBoneMatricesForEntity(frame->ragdollBones, e.m_Ragdoll, slot);
        }
        return true;
    }

    bool IsTerrainBuilt() { return g_Terrain.m_pBlockVertices[0] != nullptr; }

    void ReadParticleScene(DeferredParticleScene* scene)
    {
        const SkyLighting& light = g_Sky.m_Lighting;
        scene->fogColour = D3DXVECTOR3(light.fog.r, light.fog.g, light.fog.b);
        scene->ambient = D3DXVECTOR3(light.ambient.r, light.ambient.g, light.ambient.b);
        scene->sunDirection = g_HDRFrameInputs.sunPosition;   // the sun lies against it
        scene->terrainHeightScale = 1.0f;
        scene->heightTexture = g_Terrain.m_pHeightMap16;
        scene->projectedLighting = g_Engine.m_pProjectedLightingTexture;
        scene->fireColour = g_pProjectiveTextures[PROJECTIVE_TEXTURE_FIRE_COLOR];
        scene->fireNoise = g_pProjectiveTextures[PROJECTIVE_TEXTURE_FIRE_NOISE];
        scene->snowParticle = g_pGPUParticleTextures[GPU_PARTICLE_TEXTURE_SNOW];
        scene->defaultTexture = g_Engine.m_TextureBank.m_pDefaultTexture;
        scene->paused = g_Engine.m_Paused;
    }

    // The sky's colour stands for the light falling on the rain and snow.
    void ReadRainScene(GPUParticleScene* scene)
    {
        const SkyLighting& light = g_Sky.m_Lighting;
        scene->rain = g_WeatherIntensities.m_Rain;
        scene->snow = g_WeatherIntensities.m_Snow;
        scene->paused = g_Engine.m_Paused;
        scene->gameOver = g_GameOverFlag != 0;
        scene->cursorPoint = g_CursorPick.m_vPoint;
        scene->noise = g_WaterTextures[kWaterNoise];
        scene->diffuse = D3DXVECTOR3(std::max(light.sky.r, 0.2f), std::max(light.sky.g, 0.2f), std::max(light.sky.b, 0.2f));
        scene->ambient = D3DXVECTOR3(light.ambient.r, light.ambient.g, light.ambient.b);
        scene->timeOfDayJustChanged = false;
    }

    // The rain and snow land on the roofs: the buildings' heights go into
    // the collision target the particle pass has bound.
    void RenderBuildingHeights()
    {
        BuildingPass pass;
        pass.heightTexture = true;
        RenderHighBuildings(pass);
        RenderLowBuildings(pass);
    }

    [[maybe_unused]] const bool s_ParticleServicesInstalled =
        (g_pfnParticlesAreOff = &IsDedicatedServer, g_DecalServices = { &ReadDecalEntity },
         g_DeferredParticleServices = { &IsTerrainBuilt, &ReadParticleScene, &RenderProjectilesAndMuzzleFlashes },
         g_GPUParticleServices = { &ReadRainScene, &RenderBuildingHeights }, true);
}
