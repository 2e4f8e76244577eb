// The program's answers to what projectiles and explosions ask of the world
// around them (world/ProjectileServices.h): the sound engine plays the
// impacts and the explosion cues, the decal ring keeps the impacts and the
// renderer's ring keeps the explosion marks. And the drawing of what flies:
// the streaks of the world's projectiles and the muzzle flashes of the
// entities, which the deferred particle pass asks for before its particles.
#include "program/GameHooksProjectiles.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "render/DecalPool.h"
#include "render/DeferredParticles.h"
#include "render/ProjectileStreaks.h"
#include "render/WorldSprites.h"
#include "world/GameWorld.h"
#include "world/ProjectileServices.h"
#include "world/WeaponDefinition.h"

#include <algorithm>

namespace
{
    void PlayBulletImpact(int32_t surface, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.PlayBulletImpact(surface, &position);
    }

    void PlayCue(const char* name)
    {
        g_Engine.m_XAudio.PlayCue(name);
    }

    void Play3DCue(const char* name, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.Play3DCue(name, &position);
    }

    void AddWorldDecal(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, int32_t type, float scale,
                       float rotation)
    {
        AddEntityImpactDecal(DecalHit{ position, normal, -1, kDecalNoBone, type, scale, rotation });
    }

    // A bone of -1 (or any other outside 0..254) is no bone.
    void AddEntityDecal(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, int32_t slot, int32_t bone,
                        int32_t type, float size, float rotation)
    {
        const uint8_t boneIndex = bone >= 0 && bone < kDecalNoBone ? static_cast<uint8_t>(bone) : kDecalNoBone;
        AddEntityImpactDecal(DecalHit{ position, normal, slot, boneIndex, type, size, rotation });
    }

    const int32_t kTurretFlashSubset = 16;
    const int32_t kTurretFlashJoint = 3;
    const float   kVehicleFlashScale = 1.5f;

    ProjectileStreakRecord s_StreakRecords[kStreakRecordCount];

    void GatherStreakRecords()
    {
        for (int i = 0; i < kStreakRecordCount && i < kMaxProjectiles; ++i)
        {
            const Projectile& p = g_GameWorld.m_Projectiles[i];
            s_StreakRecords[i] = ProjectileStreakRecord{ p.m_bActive != 0, p.m_Kind, p.m_vPosition, p.m_vDirection,
                                                         p.m_Alpha };
        }
    }

    // The flash of a treaded vehicle or a gun turret inside its window after
    // the shot: the vehicle row's flash joint and subset, or the turret's.
    bool VehicleFlashPose(CBaseEntity& e, int32_t* subset, MuzzleFlashPose* pose)
    {
        int32_t joint = -1;
        if (e.GetPhysicsType() == kPhysicsTreaded)
        {
            const VehicleDefinition& row = g_VehicleDefinitions[e.GetVehicleDefinitionIndex()];
            if (!row.HasWeapon)
                return false;
            joint = row.MuzzleFlashJoint;
            *subset = row.MuzzleFlashParticleIndex;
        }
        else if (e.GetPhysicsType() == kPhysicsBuilding && e.m_Type == ENTITY_TYPE_GUN_TURRET)
        {
            joint = kTurretFlashJoint;
            *subset = kTurretFlashSubset;
        }
        if (joint < 0 || joint >= kMaxBones)
            return false;
        pose->axis = D3DXVECTOR3(-e.m_BoneMatrices[joint].m[0][0], -e.m_BoneMatrices[joint].m[0][1],
                                 -e.m_BoneMatrices[joint].m[0][2]);
        pose->angleDegrees = e.m_MuzzleFlashAngle;
        pose->shapeScale = kVehicleFlashScale;
        pose->carrier = e.m_BoneMatrices[joint];
        pose->worldScale = 0.225f;
        pose->position = e.m_vPosition;
        return true;
    }

    // The flash of a soldier's weapon: the current slot's weapon row gives
    // the muzzle joint and the flash subset, the displayed weapon's model the
    // joint, and the matrix the weapon is drawn with carries it.
    bool SoldierFlashPose(CBaseEntity& e, int32_t subsets, int32_t* subset, MuzzleFlashPose* pose)
    {
        if (e.GetPhysicsType() != kPhysicsHuman)
            return false;
        const int slot = std::clamp<int>(e.m_CurrentSlot, 0, kInventorySlots - 1);
        const WeaponDefinition& row = GetWeaponDefinition(e.m_Inventory[slot].m_Weapon);
        const int32_t model = e.getDisplayableCurrentWeapon();
        const CD3DSkinnedMesh* mesh = model >= 0 && model < kMaxEntityModels ? pEntityModels[model][0] : nullptr;
        const int32_t joints = mesh ? static_cast<int32_t>(mesh->m_Joints.size()) : 0;
        *subset = row.m_MuzzleFlash;
        if (!SoldierMuzzleFlashAllowed(*subset, subsets, mesh != nullptr, row.m_MuzzleJoint, joints))
            return false;
        *pose = SoldierMuzzleFlashPose(mesh->m_Joints[row.m_MuzzleJoint].m_AbsoluteBind, HeldWeaponMatrix(&e),
                                       e.m_MuzzleFlashAngle, e.m_MuzzleFlashScale, e.m_vPosition);
        return true;
    }

    // Soldiers keep no muzzle-flash flag of their own: a soldier's flash
    // shows in the same window after its last shot as a vehicle's.
    int32_t CollectMuzzleFlashes()
    {
        const int32_t subsets = static_cast<int32_t>(g_ParticleMeshShapes.size());
        const double now = GetTimerTime();
        int32_t written = 0;
        for (int slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            if (!e || e->m_State == kStateDead || !e->GetRootFlag())
                continue;
            if (!MuzzleFlashWindowOpen(now, e->m_LastShotTime, gv_muzzleflash_timescale, gv_worldspeed))
                continue;
            int32_t subset = -1;
            MuzzleFlashPose pose;
            const bool posed = e->GetPhysicsType() == kPhysicsHuman ? SoldierFlashPose(*e, subsets, &subset, &pose)
                                                                      : VehicleFlashPose(*e, &subset, &pose);
            if (!posed || !MuzzleFlashSubsetExists(subset, subsets))
                continue;
            const std::vector<ParticleMeshVertex>& shape = g_ParticleMeshShapes[subset];
            written = AppendMuzzleFlash(pose, shape.data(), static_cast<int32_t>(shape.size()), g_SpriteVertices,
                                        written, kMuzzleFlashVertexLimit);
        }
        return written;
    }
}

bool RenderProjectilesAndMuzzleFlashes()
{
    GatherStreakRecords();
    const bool drawn = RenderProjectiles(s_StreakRecords, kStreakRecordCount, -g_Engine.m_vViewPosition,
                                         g_Engine.m_pEngineTextures[kTexTracer]);
    if (!g_ParticleMeshShapes.empty())
        DrawMuzzleFlashes(g_SpriteVertices, CollectMuzzleFlashes(),
                          g_pParticleTextures[PARTICLE_TEXTURE_MUZZLE_FLASH]);
    return drawn;
}

constexpr ProjectileServices kGameProjectileServices = {
    &PlayBulletImpact,
    &PlayCue,
    &Play3DCue,
    &AddWorldDecal,
    &AddEntityDecal,
    &AddExplosionMark,
};
constinit ProjectileServices g_ProjectileServices = kGameProjectileServices;
