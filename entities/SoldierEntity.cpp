// The soldier's record and its per-frame update (see SoldierEntity.h).
#include "entities/SoldierEntity.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"
#include "entities/CharacterPose.h"
#include "entities/EntityInventory.h"
#include "entities/SoldierHud.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "entities/Interactions.h"
#include "entities/SoldierAI.h"
#include "entities/SoldierServices.h"
#include "physics/Havok.h"
#include "platform/system/Random.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Runs every soldier's per-frame update, not only the controlled one's, and the punch's area
    // damage. Update branches on the state. A living soldier is placed in its seat or keeps its
    // inventory (magazine joint, reload completion, thrown items, breath, spray). Then, unless it
    // rides a parent or play is online, it lands its punch, takes AI or heading-driven facing, and
    // plays footsteps. A dead soldier plays the dying animation, keeps or removes its ragdoll, and
    // spills blood. Effects are paced by timers the soldier keeps between frames, each compared
    // with the timer time of the call.
    const double kThrowArmMs = 800.0;
    const float  kThrowSpeed = 3000.0f;
    // Breath puffs come at most every 1.1 s, and only within 500 units of the camera.
    const double kBreathIntervalMs = 1100.0;
    const float  kBreathCameraDistance = 500.0f;
    const int    kParticleBreath = 25;
    const double kSprayIntervalMs = 30.0;
    // Spray bursts come every 30 ms, while the last shot is younger than 100 ms; both are scaled
    // by the world speed.
    const double kSprayShotWindowMs = 100.0;
    const int    kSprayKinds[] = { 23, 22, 24 };
    const double kGroundSampleMs = 250.0;
    const double kFootstepGapMs = 100.0;
    // A foot counts as down when its bone's height is below 1.
    const float  kFootDownHeight = 1.0f;
    const int    kLeftFootBone = 19;
    const int    kRightFootBone = 24;
    const int    kHeadBone = 6;
    const int    kWaterMaterial = 4;
    const float  kFootstepCameraDistance = 65.0f;
    const int    kPunchDamage = 25;
    const int    kDeathPunchDamage = 100;
    const float  kPunchForce = 100.0f;
    const float  kDeathPunchForce = 2500.0f;
    const uint8_t kNoHitLocation = 255;
    const float  kRadiansPerDegree = 0.017453292f;

    // The dead soldier.
    const double kDyingMs = 1600.0;
    // A ragdoll may settle only after 3 s. Its root bone is sampled every 100 ms, and it counts as
    // still when it moved less than 0.05 times the world speed between samples.
    const double kRagdollSettleAgeMs = 3000.0;
    const double kRagdollSampleMs = 100.0;
    const float  kRagdollSettleDistance = 0.05f;
    const float  kRagdollKeepDistance = 350.0f;
    const int    kRagdollRootBone = 4;
    // Eleven blood sources on a ragdoll.
    const int    kBloodBones[] = { 4, 2, 6, 9, 10, 13, 14, 16, 17, 21, 22 };
    const int    kParticleBlood = 9;
    const double kBloodBurstWindowMs = 250.0;
    const double kBloodDecalWindowMs = 6000.0;
    const float  kBloodCameraDistance = 1000.0f;
    const float  kBloodDecalHeight = 1523.8f;

    float WorldSpeed()
    {
        return gv_worldspeed > 0.0f ? gv_worldspeed : 1.0f;
    }

    int RandomBelow(int n)
    {
        // n must be positive; the result lies in 0 to n - 1.
        return sys::rand() % n;
    }

    bool IsControlled(const CBaseEntity* e)
    {
        return e == g_pControlledEntity;
    }

    D3DXVECTOR3 Row(const D3DXMATRIX& m, int row)
    {
        return D3DXVECTOR3(m(row, 0), m(row, 1), m(row, 2));
    }

    D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 out;
        D3DXVec3Normalize(&out, &v);
        return out;
    }

    // The blood of one source, with and without a ragdoll and for a body
    // torn by a hard hit.
    struct BloodValues
    {
        double particleMs;
        int    particles;
        double decalMs;
        float  decalSize;
        float  particleSize;
        float  screenDistance;
    };

    BloodValues ChooseBlood(bool ragdoll, bool wrecked, double sinceKill)
    {
        // Without a ragdoll no particles are spawned, but the screen can still be stamped, and a
        // decal of 5 to 11 is laid every 3 s.
        if (!ragdoll)
            return { 75.0, 0, 3000.0, 5.0f + 6.0f * RandomFloat(0.0f, 1.0f), 0.75f, 15.0f };
        // The decal grows with the time since the kill: 1500 ms gives 2 + 8 × 0.5 = 6, reaching 10
        // at 3 s.
        const float grown = 2.0f + 8.0f * static_cast<float>(std::min(1.0, sinceKill / 3000.0));
        // A wrecked body bursts 10 particles at a time and lays a decal every 300 ms; an intact
        // one bursts 0 to 2.
        if (wrecked)
            return { 10.0, 10, 300.0, grown, 0.75f, 20.0f };
        return { 10.0, RandomBelow(3), 1000.0, grown, 1.0f, 15.0f };
    }
}

// A zero jump duration means the first jump is not locked by ReadActions.
CSoldierEntity::CSoldierEntity()
    : CBaseEntity(),
      m_SoldierTimeA(0.0), m_vFacing(0.0f, 0.0f, 0.0f), m_SoldierTimeB(0.0), m_BloodParticleTime(0.0),
      m_BloodDecalTime(0.0), m_BreathTime(0.0), m_bJumpAnimating(false), m_JumpTime(0.0),
      m_JumpDuration(0.0), m_JumpValues{}, m_JumpCounters{}, m_JumpAnimation(0), m_PunchTime(0.0),
      m_bPunchPending(false)
{
}

void CSoldierEntity::PrintStateToConsole()
{
    g_Console.Printf("CSoldierEntity::PrintStateToConsole() - Soldier Entity '%s' - output state ( active = %d, "
                     "dynamic = %d, renderModelID = %d, position = (%f,%f,%f)  }",
                     m_Name, m_bActive ? 1 : 0, m_bDynamic ? 1 : 0, m_Type, m_vPosition.x, m_vPosition.y,
                     m_vPosition.z);
}

int32_t CSoldierEntity::GetPhysicsType()
{
    return kPhysicsHuman;
}

// Gives the identity rotation for every joint.
void CSoldierEntity::GetJointRotation(D3DXQUATERNION* out, int32_t /*joint*/)
{
    if (out)
        *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
}

void CSoldierEntity::UpdateFacing()
{
    // Heading is in degrees. Example: 90 gives row 0 (0, 0, 1) and row 2 (-1, 0, 0), whose world
    // forward is (-1, 0, 0). Only the 3×3 rotation is written; m_vFacing equals row 0.
    const float h = m_Heading * kRadiansPerDegree;
    m_vFacing = Unit(D3DXVECTOR3(cosf(h), 0.0f, sinf(h)));
    const D3DXVECTOR3 rows[3] = { Unit(D3DXVECTOR3(cosf(h), 0.0f, sinf(h))), D3DXVECTOR3(0.0f, 1.0f, 0.0f),
                                  Unit(D3DXVECTOR3(-sinf(h), 0.0f, cosf(h))) };
    for (int r = 0; r < 3; ++r)
    {
        m_matOrientation(r, 0) = rows[r].x;
        m_matOrientation(r, 1) = rows[r].y;
        m_matOrientation(r, 2) = rows[r].z;
    }
}

const WeaponDefinition& CSoldierEntity::CurrentWeapon()
{
    return GetWeaponDefinition(CurrentSlot().m_Weapon);
}

InventorySlot& CSoldierEntity::CurrentSlot()
{
    // The clamped index is written back, so a bad m_CurrentSlot stays corrected for every later
    // use.
    m_CurrentSlot = static_cast<int8_t>(std::clamp<int>(m_CurrentSlot, 0, kInventorySlots - 1));
    return m_Inventory[m_CurrentSlot];
}

D3DXVECTOR3 CSoldierEntity::GetAimDirection()
{
    // Example: heading 0 and m_AnimSpeed 0.5 give (0, -0.479, 1), normalized (0, -0.432, 0.902),
    // and after the z flip (0, -0.432, -0.902).
    D3DXVECTOR3 aim = Row(m_matOrientation, 2);
    aim.y = -sinf(m_AnimSpeed);
    aim = Unit(aim);
    aim.z = -aim.z;
    return aim;
}

// ---------------------------------------------------------------------------
// The update.

void CSoldierEntity::Update(int32_t /*a*/, int32_t /*b*/)
{
    const double now = GetTimerTime();
    if (m_State == kStateDead)
        UpdateDead(now);
    else
        UpdateLiving(now);
}

void CSoldierEntity::UpdateLiving(double now)
{
    // A passenger skips the rest of the living update.
    if (UpdateSeat())
        return;
    UpdateEntityInteractions(this);
    // Called only for its clamp of m_CurrentSlot.
    CurrentSlot();
    UpdateMagazineFlag();
    CompleteReload(now);
    UpdateSlotEffects(now);

    // Only the player's soldier, or one placed in the editor, rides another
    // entity; a soldier that still does leaves the rest to its parent.
    if (m_pParent != nullptr && !g_EntityWorldServices.m_pfnIsEditorActive() && !IsControlled(this))
        SetParent(nullptr);
    if (m_pParent != nullptr)
        return;

    // Online the soldier gets only a pose check, plus a heading-driven facing for the player's
    // soldier or the one the player rides; no punch, AI or footsteps run.
    if (g_EntityWorldServices.m_pfnIsConnected())
    {
        SanitizeSoldierNetworkPose(this);
        const bool ours = IsControlled(this) || (g_pControlledEntity && g_pControlledEntity->m_pParent == this);
        if (ours)
            UpdateFacing();
        return;
    }

    LandPunch(now);
    // The controlled soldier, any soldier after the round, or every soldier when the aggression is
    // negative gets no AI; its facing follows its heading unless a rigid body drives it.
    if (IsControlled(this) || g_Engine.m_RoundOver || gv_ai_aggression < 0.0f)
    {
        if (!m_bUseRigidBody)
            UpdateFacing();
    }
    else
    {
        // Only AI soldiers get the fire and reload animation here; the controlled one gets it from
        // AnimateControlled.
        RunSoldierAI(this);
        AnimateFireAndReload(now);
    }
    UpdateFootsteps(now);
    if (m_AnimIdA != ANIM_IDLE && m_AnimIdA != ANIM_IDLE_CHECK_WEAPON && m_AnimIdA != ANIM_IDLE_WATCHING &&
        m_AnimIdA != SOLDIER_ANIM_IDLE_READY)
        m_IdleTimers.m_IdleMs = 0.0;
}

// A soldier in a seat whose vehicle exists is the vehicle's passenger.
bool CSoldierEntity::UpdateSeat()
{
    // An entity with ID -1 is never looked up.
    m_Seat = m_ID == -1 ? -1 : FindSeatByOccupant(m_ID);
    if (m_Seat < 0 || m_Seat >= kMaxSeats)
    {
        m_Seat = -1;
        return false;
    }
    const int32_t vehicle = g_SeatTable[m_Seat].m_Vehicle;
    // A seat whose vehicle is missing returns false but keeps m_Seat set, and the control code's
    // seat checks read it.
    if (vehicle < 0 || vehicle >= kMaxEntities || g_pEntities[vehicle] == nullptr)
        return false;
    PlaceInVehicleSeat(this, vehicle);
    UpdateEntityInteractions(this);
    return true;
}

// The magazine is hidden while it is being changed and when a launcher is
// empty. The slot keeps one flag byte per joint of the weapon model; a
// joint beyond them has no flag.
void CSoldierEntity::UpdateMagazineFlag()
{
    InventorySlot& slot = CurrentSlot();
    const int32_t joint = CurrentWeapon().m_MagazineJoint;
    // A weapon without a magazine joint within the flag bytes is left as it is.
    if (joint < 0 || joint >= kWeaponFlagBytes)
        return;
    const bool hidden = m_bReloading || (slot.m_Weapon == SOLDIER_ITEM_LAUNCHER && slot.m_Clip == 0);
    slot.m_Flags[joint] = hidden ? 0 : 1;
}

// The new magazine replaces the old one: rounds left in it are gone.
void CSoldierEntity::CompleteReload(double now)
{
    if (!m_bReloading)
        return;
    InventorySlot& slot = CurrentSlot();
    const WeaponDefinition& row = CurrentWeapon();
    if (now - m_ReloadStartTime <= row.m_ReloadTime / WorldSpeed())
        return;
    // Example: clip size 30 with 12 in reserve gives a clip of 12 and reserve 0; with 100 in
    // reserve and 5 still in the clip, a clip of 30 and reserve 70.
    const int32_t clip = std::min<int32_t>(row.m_ClipSize, slot.m_Reserve);
    slot.m_Clip = clip;
    slot.m_Reserve -= clip;
    m_bReloading = false;
}

void CSoldierEntity::UpdateSlotEffects(double now)
{
    for (int32_t slot = 0; slot < kInventorySlots; ++slot)
    {
        // UpdateBreath is called once per slot, but its first call renews m_BreathTime, so later
        // slots in the same frame fail its interval check.
        UpdateThrownItem(slot, now);
        UpdateBreath(now);
        UpdateSpray(slot, now);
    }
}

// A thrown item is armed on one frame and leaves the hand on the next.
void CSoldierEntity::UpdateThrownItem(int32_t slot, double now)
{
    InventorySlot& item = m_Inventory[slot];
    const double since = now - m_LastShotTime;
    // The window runs from 800 ms after the shot, scaled by the world speed, to the current
    // weapon's fire interval.
    if (item.m_Weapon != SOLDIER_ITEM_THROWN || since <= kThrowArmMs / WorldSpeed() ||
        since >= CurrentWeapon().m_FireInterval)
        return;
    // The first frame in the window only sets the flag; a slot other than the current one is
    // marked but never thrown.
    if (item.m_Flags[0] != 1 || slot != m_CurrentSlot)
    {
        item.m_Flags[0] = 1;
        return;
    }
    D3DXVECTOR3 v = GetAimDirection();
    for (float* axis : { &v.x, &v.y, &v.z })
        *axis += static_cast<float>(RandomBelow(100) - 50) / 2000.0f * 0.5f;
    v *= kThrowSpeed;
    DropWeapon(this, slot, v.x, v.y, v.z, true);
    item.m_Weapon = kWeaponNone;
    item.m_Clip = 0;
    item.m_Reserve = 0;
    item.m_Flags[0] = 0;
}

// A puff of breath in the cold, for the soldiers that walk the streets.
void CSoldierEntity::UpdateBreath(double now)
{
    if (now - m_BreathTime <= kBreathIntervalMs || m_CameraDistance >= kBreathCameraDistance ||
        g_Engine.m_RoundOver || g_Engine.m_Paused || !m_bFollowsStreetNodes)
        return;
    // The timer is renewed before the snow test, so the cold is checked at most once per interval;
    // with a snow factor below 0.5 no puff appears.
    m_BreathTime = now;
    if (g_SoldierServices.m_pfnGetSnowFactor() < 0.5f)
        return;
    const D3DXVECTOR3 forward = Row(m_matOrientation, 2);
    const D3DXVECTOR3 head = GetBoneWorldPosition(kHeadBone);
    // The puff is placed 0.75 along orientation row 2 from the head and 0.3 higher.
    const D3DXVECTOR3 at = head + forward * 0.75f + D3DXVECTOR3(0.0f, 0.3f, 0.0f);
    g_EntityWorldServices.m_pfnSpawnParticle(kParticleBreath, at, 1.0f, 500.0f / WorldSpeed(), forward * 0.4f,
                                             static_cast<float>(RandomBelow(360)), 0.0f);
}

void CSoldierEntity::UpdateSpray(int32_t slot, double now)
{
    if (m_Inventory[slot].m_Weapon != SOLDIER_ITEM_SPRAY || now - m_LastShotTime >= kSprayShotWindowMs / WorldSpeed() ||
        now - m_ClassTimer3 <= kSprayIntervalMs / WorldSpeed())
        return;
    // m_ClassTimer3 is shared by all slots, so at most one burst per interval; each burst spawns
    // two particles of each of the three kinds.
    m_ClassTimer3 = now;
    D3DXVECTOR3 nozzle;
    if (!GetWeaponJointPoint(CurrentWeapon().m_MuzzleJoint, &nozzle))
        nozzle = m_vPosition;
    const D3DXVECTOR3 direction = GetAimDirection() + Unit(m_vMoveVelocity);
    for (int kind : kSprayKinds)
    {
        for (int i = 0; i < 2; ++i)
        {
            // The strength of 10 to 20 scales both the particle's direction vector and its size,
            // which is one tenth of it.
            const float strength = RandomFloat(10.0f, 20.0f);
            const float reach = RandomFloat(600.0f, 700.0f);
            g_EntityWorldServices.m_pfnSpawnParticle(kind, nozzle, strength * 0.1f, reach, direction * strength,
                                                     static_cast<float>(RandomBelow(360)), 0.0f);
        }
    }
}

// A thrown punch lands 200 ms later, never inside a headquarters' zone.
void CSoldierEntity::LandPunch(double now)
{
    if (!m_bPunchPending || now - m_PunchTime <= kPunchLandingMs)
        return;
    // Near a headquarters the punch stays pending and is tried again on every later update.
    if (g_SoldierServices.m_pfnIsNearHeadquarters(m_vPosition.x, m_vPosition.y, m_vPosition.z))
        return;
    m_bPunchPending = false;
    const D3DXVECTOR3 hand = GetBoneWorldPosition(kHandBone);
    // Orientation row 2 with z negated is the soldier's world forward.
    D3DXVECTOR3 direction = Row(m_matOrientation, 2);
    direction.z = -direction.z;
    DamageSoldiersNearPoint(this, hand.x, hand.y, hand.z, direction);
}

void CSoldierEntity::AnimateFireAndReload(double now)
{
    const WeaponDefinition& row = CurrentWeapon();
    const double ws = WorldSpeed();
    const double longest = std::max<double>(row.m_FireAnimTime, row.m_AimHoldTime) / ws;
    const double since = now - m_LastShotTime;
    // The AI version of the fire pose has no aim-hold window and no alt-item exception.
    if (since < longest && row.m_FireAnimTime > 0.0f)
    {
        const double t = std::min(1.0, since / (row.m_FireAnimTime / ws));
        m_AnimIdA = row.m_AnimFire;
        m_AnimTimeA = t >= 1.0 ? row.m_FireAnimEnd : row.m_FireAnimStart + static_cast<float>(t) * row.m_FireAnimSpan;
    }
    if (m_bReloading && row.m_ReloadTime > 0.0f)
    {
        m_AnimIdA = row.m_AnimReload;
        m_AnimTimeA = static_cast<float>(std::min(1.0, (now - m_ReloadStartTime) / (row.m_ReloadTime / ws)));
    }
}

// The ground is sampled four times a second; a foot that comes down plays
// its step, at most one step per 100 ms for both feet.
void CSoldierEntity::UpdateFootsteps(double now)
{
    const int32_t state = m_CharacterState.m_ControllerState;
    // Footsteps play near the camera or for the controlled soldier, and only in controller states
    // 0 and 5.
    if ((m_CameraDistance >= kFootstepCameraDistance && !IsControlled(this)) || (state != 0 && state != 5))
        return;
    if (now - m_ClassTimer4 > kGroundSampleMs)
    {
        m_ClassTimer4 = now;
        int32_t material = 0;
        float distance = 0.0f;
        // Under water the water material is set; a failed ground sample keeps the previous
        // material and height.
        if (g_SoldierServices.m_pfnIsPointUnderWater(m_vPosition))
        {
            m_Material = kWaterMaterial;
            m_HeightAboveGround = 0.0f;
        }
        else if (g_SoldierServices.m_pfnSampleGround(m_vPosition, &material, &distance))
        {
            m_Material = material;
            m_HeightAboveGround = distance;
        }
    }
    // Row 3 of a D3DX matrix is its translation, so (3, 1) is the bone's height.
    const bool downB = m_BoneMatrices[kLeftFootBone](3, 1) < kFootDownHeight;
    const bool downA = m_BoneMatrices[kRightFootBone](3, 1) < kFootDownHeight;
    const bool landed = (downA && !m_bFootDownA) || (downB && !m_bFootDownB);
    // The foot flags are stored before the gap check, so a landing inside the 100 ms gap is
    // consumed, not played late.
    m_bFootDownA = downA;
    m_bFootDownB = downB;
    if (!landed || now - m_ClassTimer5 <= kFootstepGapMs)
        return;
    m_ClassTimer5 = now;
    g_SoldierServices.m_pfnPlayFootstep(m_Material, m_vPosition, D3DXVec3Length(&m_vMoveVelocity));
}

// ---------------------------------------------------------------------------
// The dead soldier.

void CSoldierEntity::UpdateDead(double now)
{
    // Example: 800 ms after the kill gives 0.5.
    const float t = static_cast<float>(std::clamp((now - m_KillTime) / kDyingMs, 0.0, 1.0));
    m_AnimTimeA = m_AnimTimeB = t;
    m_AnimIdA = m_AnimIdB = SOLDIER_ANIM_DYING;
    if (m_Ragdoll != -1)
        UpdateRagdoll(now);
    SpillBlood(now);
}

// A body that has lain still is frozen in its pose and loses its ragdoll;
// one far from the camera loses it without keeping the pose.
void CSoldierEntity::UpdateRagdoll(double now)
{
    // An index outside the ragdoll slots is dropped.
    if (m_Ragdoll < 0 || m_Ragdoll >= kMaxRagdolls)
    {
        m_Ragdoll = -1;
        return;
    }
    bool settled = false;
    const double age = now - CHavok::m_RagdollSlots[m_Ragdoll].m_SpawnTime;
    // A wrecked body is never sampled, so it never settles and keeps its ragdoll while near the
    // camera; an intact one follows its root bone.
    if (!m_bWrecked)
    {
        if (age > kRagdollSettleAgeMs && now - m_AnimTimers.m_SampleTime > kRagdollSampleMs)
        {
            const D3DXVECTOR3 p = CHavok::GetRagdollBonePosition(m_Ragdoll, kRagdollRootBone);
            const D3DXVECTOR3 moved = p - m_AnimTimers.m_vSamplePosition;
            // The first sample, with time 0, cannot settle; it takes two samples at least 100 ms
            // apart.
            settled = m_AnimTimers.m_SampleTime > 0.0 && D3DXVec3Length(&moved) < kRagdollSettleDistance * WorldSpeed();
            m_AnimTimers.m_SampleTime = now;
            m_AnimTimers.m_vSamplePosition = p;
        }
        m_vPosition = CHavok::GetRagdollBonePosition(m_Ragdoll, kRagdollRootBone);
    }
    // A settled body copies its bone matrices for GPU animation and then loses the ragdoll below;
    // an unsettled one keeps it within 350 units of the camera, otherwise it loses it without the
    // copy.
    if (settled)
    {
        CHavok::GetRagdollBoneMatrices(m_BoneMatricesB, m_Ragdoll, m_ID);
        if (m_ID != -1)
            CHavok::GetRagdollBoneMatricesForEntity(m_BoneMatricesC, m_Ragdoll, m_ID);
        m_bGPUAnimated = true;
    }
    else if (m_CameraDistance <= kRagdollKeepDistance)
        return;
    CHavok::RemoveRagdoll(m_Ragdoll);
    m_Ragdoll = -1;
    m_PrevAnimA.m_Id = SOLDIER_ANIM_DYING;
    m_PrevAnimB.m_Id = SOLDIER_ANIM_DYING;
}

void CSoldierEntity::SpillBlood(double now)
{
    const bool ragdoll = m_Ragdoll != -1;
    const double sinceKill = now - m_KillTime;
    // With a ragdoll blood comes from the eleven bones; without one, from a point 1.5 above the
    // position.
    const int sources = ragdoll ? static_cast<int>(std::size(kBloodBones)) : 1;
    for (int i = 0; i < sources; ++i)
    {
        const D3DXVECTOR3 source = ragdoll ? CHavok::GetRagdollBonePosition(m_Ragdoll, kBloodBones[i])
                                           : m_vPosition + D3DXVECTOR3(0.0f, 1.5f, 0.0f);
        const BloodValues blood = ChooseBlood(ragdoll, m_bWrecked, sinceKill);
        // Bursts come only in the first 250 ms, within 1000 units of the camera, on a coin flip,
        // and never for the controlled soldier. The timer is shared by all sources and renewed on
        // a burst, so at most one source bursts per frame.
        if (sinceKill < kBloodBurstWindowMs && m_CameraDistance < kBloodCameraDistance && (sys::rand() & 1) &&
            now - m_BloodParticleTime > blood.particleMs && !IsControlled(this))
        {
            m_BloodParticleTime = now;
            for (int p = 0; p < blood.particles; ++p)
            {
                const D3DXVECTOR3 at = source + D3DXVECTOR3(RandomFloat(-0.5f, 0.5f), RandomFloat(-0.5f, 0.5f),
                                                            RandomFloat(-0.5f, 0.5f));
                g_EntityWorldServices.m_pfnSpawnParticle(kParticleBlood, at, blood.particleSize, 1000.0f,
                                                         D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
            }
            if (m_CameraDistance < blood.screenDistance)
                g_SoldierServices.m_pfnStampScreenBlood();
        }
        // Decals follow the same shared-timer pacing for 6 s after the kill, for the controlled
        // soldier too.
        if (sinceKill < kBloodDecalWindowMs && (sys::rand() & 1) && now - m_BloodDecalTime > blood.decalMs)
        {
            m_BloodDecalTime = now;
            // The decal sits at a fixed height, up to 2 units from the source across the ground.
            const D3DXVECTOR3 centre(source.x + RandomFloat(-2.0f, 2.0f), kBloodDecalHeight,
                                     source.z + RandomFloat(-2.0f, 2.0f));
            g_SoldierServices.m_pfnAddBloodDecal(centre, blood.decalSize + RandomFloat(0.0f, 2.0f),
                                                 static_cast<float>(RandomBelow(360)));
        }
    }
}

// ---------------------------------------------------------------------------
// The punch's area damage.

void DamageSoldiersNearPoint(CBaseEntity* attacker, float x, float y, float z, const D3DXVECTOR3& direction)
{
    const D3DXVECTOR3 centre(x, y, z);
    const bool offline = !g_EntityWorldServices.m_pfnIsConnected();
    // The deadly punch needs the death punch setting of at least 1 and offline play.
    const bool deadly = gv_death_punch >= 1.0f && offline;
    const int32_t attackerSlot = attacker ? attacker->m_ID : -1;
    for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
    {
        CBaseEntity* victim = g_pEntities[slot];
        // Only living human entities other than the attacker, whose box meets the punch sphere,
        // are hit.
        if (victim == nullptr || victim == attacker || victim->GetPhysicsType() != kPhysicsHuman ||
            victim->m_State == kStateDead || !SphereIntersectsOrientedBox(centre, victim->m_Box, kPunchRadius))
            continue;
        int32_t damage = deadly ? kDeathPunchDamage : kPunchDamage;
        // The fatal punch takes whatever health is left.
        if (gv_death_punch >= 2.0f && deadly)
            damage = std::max(damage, victim->m_Health);
        victim->ApplyDamage(damage, attackerSlot, direction, kNoHitLocation, 0, kPunchForce,
                            deadly ? kDeathPunchForce : kPunchForce);
    }
}

void CSoldierEntity::RenderHUD(uint8_t pass)
{
    RenderSoldierHUD(this, pass);
}
