// The soldier's weapons: UseItem fires the current item, throws a punch or
// launches a rocket; Reload starts a reload (the update completes it);
// GetWeaponRay tells where the muzzle is and where it points.
//
// A server fires for a client with the start point and direction the client
// sent. Those are outside input: a shot whose numbers are not finite is
// refused, the direction is made unit length, and a start point farther
// than kRemoteShotTolerance from the soldier's own muzzle (its hand for a
// punch) is put back there. Whether the client may fire for that soldier at
// all is MayClientUseItem, which the server's message handler asks first.
#include "entities/SoldierEntity.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "entities/PlayerView.h"
#include "entities/SoldierServices.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/system/Random.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    const double kStartGameLockMs = 1000.0;
    const float  kBulletSpeed = 1500.0f;
    const float  kHeavyBulletSpeed = 2500.0f;
    const float  kRocketSpeed = 450.0f;
    const int32_t kRocketType = 106;
    const double kDroppedLifetimeMs = 20000.0;
    const int32_t kAIShotValue = 25;
    const float  kNearShotDistance = 300.0f;
    const float  kDistantShotDistance = 1750.0f;
    const int    kParticleCasingPistol = 20;
    const int    kParticleCasingRifle = 13;
    const int    kParticleSmoke = 4;
    const float  kRecoilScale = 0.008f;
    const float  kCrouchRecoilScale = 0.005f;
    const float  kNotGiven = -1.0f;   // a start or direction whose y is this was not given

    float WorldSpeed()
    {
        return gv_worldspeed > 0.0f ? gv_worldspeed : 1.0f;
    }

    float RandomSpread()
    {
        return static_cast<float>(sys::rand() % 100 - 50) / 2000.0f;
    }

    bool IsFinite(const D3DXVECTOR3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    CD3DSkinnedMesh* MeshOfType(int32_t type)
    {
        if (type < 0 || type >= kMaxEntityModels)
            return nullptr;
        return pEntityModels[type][0];
    }

    bool HasJoint(const CD3DSkinnedMesh* mesh, int32_t joint)
    {
        return mesh != nullptr && joint >= 0 && joint < static_cast<int32_t>(mesh->m_Joints.size());
    }

    D3DXVECTOR3 JointTranslation(const CD3DSkinnedMesh* mesh, int32_t joint)
    {
        const D3DXMATRIX& m = mesh->m_Joints[joint].m_AbsoluteBind;
        return D3DXVECTOR3(m(3, 0), m(3, 1), m(3, 2));
    }

    // The near or distant budget of the weapon type: true when the cue may
    // play; the count grows whenever a sound was due.
    bool SpendShotSound(int32_t itemType, int kind, bool always)
    {
        const int type = std::clamp(itemType, 0, kShotSoundWeaponKinds - 1);
        int32_t& count = g_EntityFrameBudgets.m_ShotSounds[type][kind];
        const bool play = always || count < kMaxShotSoundsPerKind;
        ++count;
        return play;
    }
}

bool MayClientUseItem(const CBaseEntity* soldier, int32_t senderSlot)
{
    if (soldier == nullptr || senderSlot < 0 || soldier->m_ID != senderSlot)
    {
        g_Console.Printf("WARNING! CSoldierEntity::[A client that controls entity %d may not fire for entity %d]",
                         senderSlot, soldier ? soldier->m_ID : -1);
        return false;
    }
    return true;
}

bool CSoldierEntity::GetWeaponJointPoint(int32_t joint, D3DXVECTOR3* out)
{
    const CD3DSkinnedMesh* mesh = MeshOfType(getDisplayableCurrentWeapon());
    if (!HasJoint(mesh, joint))
        return false;
    const D3DXVECTOR3 local = JointTranslation(mesh, joint);
    GetHandBonePoint(out, local.x, local.y, local.z);
    return true;
}

// ---------------------------------------------------------------------------
// UseItem.

void CSoldierEntity::UseItem(int32_t sendToServer, int32_t /*reserved*/, CServer* server, int32_t aiShot,
                             float startX, float startY, float startZ, float dirX, float dirY, float dirZ)
{
    const double now = GetTimerTime();
    if (RefusesUse(now))
        return;
    InventorySlot& slot = m_Inventory[m_CurrentSlot];
    const WeaponDefinition& row = GetWeaponDefinition(slot.m_Weapon);
    const bool controlled = this == g_pControlledEntity;
    const bool connected = g_EntityWorldServices.m_pfnIsConnected();

    if (slot.m_Weapon == SOLDIER_ITEM_ALT_MODE)
        m_bAltWeaponMode = !m_bAltWeaponMode;
    if (controlled && !connected)
        g_SoldierServices.m_pfnCountOfflineShotFired();

    const D3DXVECTOR3 wet = GetBoneWorldPosition(kHandBone) + D3DXVECTOR3(0.0f, 0.5f, 0.0f);
    if (g_SoldierServices.m_pfnIsPointUnderWater(wet) || (row.m_UsesAmmo && slot.m_Clip <= 0))
    {
        DryFire(now);
        return;
    }
    // A shot that cannot leave the weapon (no model, no muzzle joint) takes
    // no round; the punch needs no weapon model.
    if (row.m_FireKind != WEAPON_FIRE_NONE)
    {
        if (!TakeRoundForShot(this))
            return;
    }
    else if (row.m_UsesAmmo)
        --slot.m_Clip;
    m_LastShotTime = now;

    D3DXVECTOR3 start(startX, startY, startZ);
    D3DXVECTOR3 direction(dirX, dirY, dirZ);
    const bool startGiven = startY != kNotGiven;
    const bool directionGiven = dirY != kNotGiven;

    if (row.m_FireKind == WEAPON_FIRE_NONE)
    {
        if (server != nullptr)
        {
            if (!startGiven)
                start = GetBoneWorldPosition(kHandBone);
            if (!directionGiven)
                direction = GetAimDirection();
            if (!CheckRemoteShot(&start, &direction, true))
                return;
            if (!g_SoldierServices.m_pfnIsNearHeadquarters(m_vPosition.x, m_vPosition.y, m_vPosition.z))
                DamageSoldiersNearPoint(this, start.x, start.y, start.z, direction);
            return;
        }
        m_PunchTime = now;
        m_bPunchPending = true;
        if (connected && sendToServer == 1)
        {
            D3DXVECTOR3 forward(m_matOrientation(2, 0), m_matOrientation(2, 1), -m_matOrientation(2, 2));
            g_SoldierServices.m_pfnSendUseItem(m_ID, GetBoneWorldPosition(kHandBone), forward);
        }
        return;
    }

    m_MuzzleFlashAngle = static_cast<float>(sys::rand() % 360);
    m_MuzzleFlashScale = RandomFloat(1.5f, 2.0f);

    D3DXVECTOR3 muzzle, ejection;
    if (!GetWeaponJointPoint(row.m_MuzzleJoint, &muzzle) || !GetWeaponJointPoint(row.m_RearJoint, &ejection))
        return;
    const D3DXVECTOR3 aim = GetAimDirection();
    const float spread = row.m_Spread * (controlled ? 1.0f : 2.0f * m_RandomFactor);
    D3DXVECTOR3 shot = aim + spread * D3DXVECTOR3(RandomSpread(), RandomSpread(), RandomSpread());
    if (startGiven)
        muzzle = start;
    if (directionGiven)
        shot = direction;
    if (server != nullptr && (startGiven || directionGiven))
        if (!CheckRemoteShot(&muzzle, &shot, false))
            return;
    const D3DXVECTOR3 light = directionGiven ? shot : aim;
    const int32_t value = aiShot == 1 ? kAIShotValue : 0;

    switch (row.m_FireKind)
    {
    case WEAPON_FIRE_BULLET:
        g_SoldierServices.m_pfnAddProjectile(muzzle, shot, kBulletSpeed, 0, m_ID, value);
        break;
    case WEAPON_FIRE_HEAVY_BULLET:
        g_SoldierServices.m_pfnAddProjectile(muzzle, shot, kHeavyBulletSpeed, 1, m_ID, value);
        break;
    case WEAPON_FIRE_THROWN:
        // The rocket leaves the tube; a connected client leaves the
        // spawning to the server, which owns the shared slots.
        if (row.m_MagazineJoint >= 0 && row.m_MagazineJoint < kWeaponFlagBytes)
            slot.m_Flags[row.m_MagazineJoint] = 0;
        if (!connected)
        {
            CBaseEntity* rocket = SpawnEntity(-1, kRocketType, muzzle.x, muzzle.y, muzzle.z, true);
            if (rocket != nullptr)
            {
                rocket->m_LifetimeMs = kDroppedLifetimeMs;
                rocket->m_vMoveVelocity = shot * kRocketSpeed;
                rocket->m_Heading = 0.0f;
                rocket->m_AnimSpeed = m_AnimSpeed;
                rocket->m_AnimValue = m_Heading + 180.0f;
            }
        }
        break;
    default:
        break;
    }

    if (controlled && g_PlayerView.m_bAiming && gv_enable_recoil >= 1.0f)
    {
        const float kick = row.m_Recoil * (m_bCrouching ? kCrouchRecoilScale : kRecoilScale);
        g_OrbitCameraYaw += kick;
        g_OrbitCameraPitch -= kick;
    }
    if (connected && sendToServer == 1)
        g_SoldierServices.m_pfnSendUseItem(m_ID, muzzle, shot);
    PlayShotSound(row);
    if (row.m_FireKind == WEAPON_FIRE_BULLET || row.m_FireKind == WEAPON_FIRE_HEAVY_BULLET)
        ShotEffects(row, light);
    if (server != nullptr)
        g_SoldierServices.m_pfnBroadcastShot(server, m_ID, muzzle, shot, slot.m_Clip, slot.m_Reserve);
}

bool CSoldierEntity::RefusesUse(double now)
{
    if (m_Ragdoll != -1 || m_bGPUAnimated || m_State == kStateDead || g_Engine.m_Paused)
        return true;
    if (m_CurrentSlot < 0 || m_CurrentSlot >= kInventorySlots || m_bReloading)
        return true;
    if (this == g_pControlledEntity && now - g_GameStartTime < kStartGameLockMs)
        return true;
    if (now - m_SeatTime < kSeatFireLockMs)
        return true;
    const WeaponDefinition& row = GetWeaponDefinition(m_Inventory[m_CurrentSlot].m_Weapon);
    return now - m_LastShotTime < row.m_FireInterval / WorldSpeed();
}

// The weapon only clicks, at most once per 400 ms; the player hears it.
bool CSoldierEntity::DryFire(double now)
{
    if (now - m_ReloadTimers[1] < kDryFireGapMs)
        return false;
    m_ReloadTimers[1] = now;
    if (this == g_pControlledEntity)
        g_SoldierServices.m_pfnPlay3DCue("DryFire", m_vPosition);
    return true;
}

// Near shots sound as the weapon's own cue, far ones as the distant cue;
// each weapon type sounds at most twice a frame, but the player's own
// shot always sounds.
void CSoldierEntity::PlayShotSound(const WeaponDefinition& row)
{
    const bool always = this == g_pControlledEntity;
    const bool silent = strstr(row.m_FireCue, "NOSOUND") != nullptr;
    if (m_CameraDistance < kNearShotDistance)
    {
        if (SpendShotSound(row.m_ItemType, 0, always) && !silent)
            g_SoldierServices.m_pfnPlay3DCue(row.m_FireCue, m_vPosition);
        return;
    }
    if (m_CameraDistance < kDistantShotDistance && !g_SoldierServices.m_pfnIsIndoorLevel())
    {
        if (SpendShotSound(row.m_ItemType, 1, always) && !silent)
            g_SoldierServices.m_pfnPlayCue("Small_Arms_Distant");
    }
}

void CSoldierEntity::ShotEffects(const WeaponDefinition& row, const D3DXVECTOR3& light)
{
    SetFlashLight(light.x, light.y, light.z, gv_muzzleflash_timescale * 40.0f / WorldSpeed());
    D3DXVECTOR3 ejection;
    if (!GetWeaponJointPoint(row.m_RearJoint, &ejection))
        return;
    const D3DXVECTOR3 out(-m_matOrientation(0, 0), -m_matOrientation(0, 1), m_matOrientation(0, 2));
    const int casing = row.m_ShellCasing == 1 ? kParticleCasingPistol : kParticleCasingRifle;
    g_EntityWorldServices.m_pfnSpawnParticle(casing, ejection, 1.0f, 1500.0f, out, 0.0f, 0.0f);
    const D3DXVECTOR3 smoke = out * RandomFloat(0.3f, 0.5f) + D3DXVECTOR3(0.0f, RandomFloat(-0.2f, 0.2f), 0.0f);
    g_EntityWorldServices.m_pfnSpawnParticle(kParticleSmoke, ejection, RandomFloat(0.1f, 0.3f),
                                             RandomFloat(200.0f, 250.0f), smoke, 0.0f, 0.0f);
}

// A client's shot as a server takes it: refused when not finite, the
// direction made unit length (the soldier's own aim when it has none), the
// start put back at the soldier's muzzle (or hand) when it lies too far.
bool CSoldierEntity::CheckRemoteShot(D3DXVECTOR3* start, D3DXVECTOR3* direction, bool melee)
{
    if (!IsFinite(*start) || !IsFinite(*direction))
    {
        g_Console.Printf("WARNING! CSoldierEntity::[Refused a shot of entity %d with numbers that are not finite]",
                         m_ID);
        return false;
    }
    const float length = D3DXVec3Length(direction);
    if (length > 1e-6f)
        *direction /= length;
    else
        *direction = GetAimDirection();
    D3DXVECTOR3 own = GetBoneWorldPosition(kHandBone);
    if (!melee)
        GetWeaponJointPoint(CurrentWeapon().m_MuzzleJoint, &own);
    const D3DXVECTOR3 apart = *start - own;
    if (D3DXVec3Length(&apart) > kRemoteShotTolerance)
        *start = own;
    return true;
}

// ---------------------------------------------------------------------------
// Reload.

void CSoldierEntity::Reload()
{
    if (m_bReloading || m_CurrentSlot < 0 || m_CurrentSlot >= kInventorySlots)
        return;
    InventorySlot& slot = m_Inventory[m_CurrentSlot];
    const WeaponDefinition& row = GetWeaponDefinition(slot.m_Weapon);
    if (!row.m_UsesAmmo || slot.m_Clip == row.m_ClipSize || slot.m_Reserve <= 0)
        return;
    m_bReloading = true;
    m_ReloadStartTime = GetTimerTime();
    if (this == g_pControlledEntity)
        g_SoldierServices.m_pfnPlay3DCue(row.m_ReloadCue, m_vPosition);
    if (g_EntityWorldServices.m_pfnIsConnected())
    {
        g_SoldierServices.m_pfnSendReloadItemRequest(m_ID);
        return;
    }
    // The spent magazine falls from where it sat in the weapon.
    const CD3DSkinnedMesh* mesh = MeshOfType(row.m_ViewModel);
    if (row.m_MagazineModel == kNoMagazineModel || !HasJoint(mesh, row.m_MagazineJoint))
        return;
    const D3DXVECTOR3 local = JointTranslation(mesh, row.m_MagazineJoint);
    D3DXVECTOR3 at;
    GetHandBonePoint(&at, local.x, local.y, local.z);
    CBaseEntity* magazine = SpawnEntity(-1, row.m_MagazineModel, at.x, at.y, at.z, true);
    if (magazine == nullptr)
        return;
    magazine->m_LifetimeMs = kDroppedLifetimeMs;
    magazine->SetSpawnImpulse(RandomFloat(-2.0f, 2.0f), RandomFloat(-2.0f, 2.0f), RandomFloat(-2.0f, 2.0f));
}

// ---------------------------------------------------------------------------
// GetWeaponRay.

void CSoldierEntity::GetWeaponRay(D3DXVECTOR3* aimOrigin, D3DXVECTOR3* aimDirection, D3DXVECTOR3* barrelOrigin,
                                  D3DXVECTOR3* barrelDirection)
{
    if (MeshOfType(m_Type) == nullptr)
        return;
    const WeaponDefinition& row = CurrentWeapon();
    const CD3DSkinnedMesh* weapon = MeshOfType(getDisplayableCurrentWeapon());
    if (!HasJoint(weapon, row.m_MuzzleJoint))
        return;
    D3DXVECTOR3 muzzle;
    GetWeaponJointPoint(row.m_MuzzleJoint, &muzzle);
    const D3DXMATRIX& joint = weapon->m_Joints[row.m_MuzzleJoint].m_AbsoluteBind;
    const D3DXVECTOR4 axis(-joint(2, 0), -joint(2, 1), -joint(2, 2), 0.0f);
    D3DXVECTOR4 turned;
    D3DXVec4Transform(&turned, &axis, &m_BoneMatrices[kHandBone]);
    D3DXVECTOR3 barrel(turned.x, turned.y, -turned.z);
    D3DXVec3Normalize(&barrel, &barrel);
    if (aimOrigin)
        *aimOrigin = muzzle;
    if (barrelOrigin)
        *barrelOrigin = muzzle;
    if (aimDirection)
        *aimDirection = GetAimDirection();
    if (barrelDirection)
        *barrelDirection = barrel;
}
