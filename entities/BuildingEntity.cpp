/*
 * Drives the behaviour of static building entities each frame: field generators spin a part, gun
 * turrets search, track and shoot, and capture points and turrets change team by counting nearby
 * units. Update measures a capped time step and sends turrets through UpdateTurret and
 * UpdateCapture. On a turret, m_AnimValue holds the yaw, m_AnimSpeed the pitch and m_AuxAngle the
 * barrel spin. PoseTurret turns these angles into the barrel and muzzle bone matrices, which
 * line-of-fire tests, firing, shell ejection and GetWeaponRay then read. Projectiles, particles
 * and sounds go out through the service tables.
 */
#include "entities/BuildingEntity.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BuildingServices.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "entities/EntityGrid.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "world/SavedWorldState.h"

#include <algorithm>
#include <cmath>

namespace
{
    const float  kModelScale          = 0.225f;
    const float  kQuarterTurn         = 1.5707964f;
    const float  kFullTurn            = 6.2831855f;
    const double kMaxFrameStepMs      = 150.0;
    const float  kTurningPartRate     = 3.333f;    // radians a second
    const float  kSweepRate           = 2.0f;      // radians a second
    const float  kTrackRate           = 1.5707964f;   // radians a second (90 degrees)
    const float  kSpinDownRate        = 5.0f;      // barrel spin, radians a second
    const float  kNoTarget            = 99999.0f;
    const float  kAlarmCameraDistance = 500.0f;
    const float  kShellCameraDistance = 600.0f;
    const float  kNearShotDistance    = 250.0f;
    const float  kFarShotDistance     = 2050.0f;
    const float  kRoundSpeed          = 2500.0f;
    const int32_t kRoundKind          = 1;       // heavy bullet
    const int32_t kRoundValue         = 50;
    const int32_t kParticleShell      = 13;
    const float  kShellSize           = 3.0f;
    const float  kShellLifeMs         = 1500.0f;
    const int32_t kHumanAimBone       = 4;

    float WorldSpeed()
    {
        // Zero or negative world speed counts as 1 here, so the timers that divide by it never
        // divide by zero.
        return gv_worldspeed > 0.0f ? gv_worldspeed : 1.0f;
    }

    bool IsLive(const CBaseEntity* e)
    {
        return e != nullptr && e->m_State != kStateDead;
    }

    CD3DSkinnedMesh* ModelOf(int32_t type)
    {
        // A type outside the model table yields null, and JointCount then reports 0 joints, so
        // callers that test the joint count first never read through a null mesh.
        if (type < 0 || type >= kMaxEntityModels)
            return nullptr;
        return pEntityModels[type][0];
    }

    int32_t JointCount(const CD3DSkinnedMesh* mesh)
    {
        return mesh != nullptr ? std::min(static_cast<int32_t>(mesh->m_Joints.size()), kMaxBones) : 0;
    }

    D3DXVECTOR3 JointPivot(const SkinnedJoint& joint)
    {
        // The pivot is the translation row of the joint's absolute bind matrix, which is the
        // joint's rest position in model space.
        return D3DXVECTOR3(joint.m_AbsoluteBind(3, 0), joint.m_AbsoluteBind(3, 1), joint.m_AbsoluteBind(3, 2));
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

    float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const D3DXVECTOR3 offset = a - b;
        return D3DXVec3Length(&offset);
    }

    // A spread of up to 1/16 either way on one axis of a turret round.
    float RoundSpread()
    {
        // rand() % 100 - 50 lies in -50..49, so the offset runs from -0.0625 to 0.06125; a roll of
        // 90 gives 40 / 2000 * 2.5 = 0.05.
        return static_cast<float>(sys::rand() % 100 - 50) / 2000.0f * 2.5f;
    }
}

CBuildingEntity::CBuildingEntity()
    : CBaseEntity(),
      m_CaptureTime(0.0)
{
    m_bStaticBody = true;
    m_bAutoControl = 1;
}

void CBuildingEntity::PrintStateToConsole()
{
    PrintEntityState("CBuildingEntity", "Building");
}

void CBuildingEntity::Update(int32_t a, int32_t /*b*/)
{
    const double now = GetTimerTime();
    // The frame gap is clamped to 0..150 ms before scaling, so a 400 ms stall moves parts by only
    // 0.15 s times the world speed.
    const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxFrameStepMs) / 1000.0) *
                     gv_worldspeed;
    m_LastInputTime = now;
    m_State = 0;
    // Once the round is over, buildings neither animate, shoot nor change hands.
    if (g_Engine.m_RoundOver)
        return;
    if (m_Type == ENTITY_TYPE_FIELD_GENERATOR_SMALL || m_Type == ENTITY_TYPE_FIELD_GENERATOR_LARGE)
    {
        // Generators spin their turning part at 3.333 radians a second and hold pitch and barrel
        // spin at zero.
        m_AnimValue += dt * kTurningPartRate;
        m_AnimSpeed = 0.0f;
        m_AuxAngle = 0.0f;
    }
    if (m_Type == ENTITY_TYPE_GUN_TURRET)
        UpdateTurret(a, dt);
    if (m_Type == ENTITY_TYPE_CAPTURE_POINT || m_Type == ENTITY_TYPE_GUN_TURRET)
        UpdateCapture();
}

int32_t CBuildingEntity::GetPhysicsType()
{
    return kPhysicsBuilding;
}

float CBuildingEntity::RangeFactor()
{
    // Indoor and arena levels use the base reach, and other levels scale it by
    // kTurretOutdoorRangeFactor.
    return g_SavedWorldState.IsIndoorLevel || g_SavedWorldState.IsArenaLevel ? 1.0f : kTurretOutdoorRangeFactor;
}

D3DXVECTOR3 CBuildingEntity::AimPoint(CBaseEntity* target)
{
    // Humans are aimed at bone 4 and every other entity at its origin.
    if (target->GetPhysicsType() != kPhysicsHuman)
        return target->m_vPosition;
    D3DXVECTOR3 point;
    target->GetBoneWorldPosition(&point, kHumanAimBone);
    return point;
}

// ---------------------------------------------------------------------------
// The gun turret.

void CBuildingEntity::UpdateTurret(int32_t a, float dt)
{
    const double now = GetTimerTime();
    const float rangeFactor = RangeFactor();
    // The pose is rebuilt from the stored angles so that the muzzle and barrel bones read below
    // match them, and it is rebuilt again at the end so the final pose shows this frame's turning.
    PoseTurret();
    // For kTurretSpinDownMs after an aligned shot the barrel keeps turning at 5 radians a second.
    if (now - AimedShotTime() < kTurretSpinDownMs)
        m_AuxAngle -= dt * kSpinDownRate;
    // A negative aggression setting or a neutral turret (team 255) still poses and spins down, but
    // never looks for or follows targets.
    if (gv_ai_aggression < 0.0f || m_Team == 255)
        return;
    const bool searchDue = now - SearchTime() > kTurretSearchMs / WorldSpeed();
    // New searches run only without a target, after the world-scaled search interval, and while
    // the shared scan counter is below kMaxAITargetScans; SearchTarget raises that counter.
    if (m_pTarget == nullptr && searchDue && g_EntityFrameBudgets.m_TargetScans < kMaxAITargetScans)
        SearchTarget(rangeFactor);
    if (m_pTarget != nullptr)
        TrackTarget(a, dt, rangeFactor);
    if (m_pTarget != nullptr)
        TestTarget(rangeFactor);
    // With no target, either from the start or because TestTarget let go of it, the head sweeps
    // instead.
    if (m_pTarget == nullptr)
        Sweep(dt);
    PoseTurret();
}

// The nearest live enemy within 95 % of the reach that the turret's line of
// fire reaches before any other entity.
void CBuildingEntity::SearchTarget(float rangeFactor)
{
    ++g_EntityFrameBudgets.m_TargetScans;
    SearchTime() = GetTimerTime();
    const float reach = rangeFactor * kTurretReach * kTurretSearchShare;
    float best = kNoTarget;
    CBaseEntity* taken = nullptr;
    for (int slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* other = g_pEntities[slot];
        // Neutral entities, teammates, props and dead entities are never taken.
        if (other == nullptr || other == this || !IsLive(other) || other->m_Team == 255 || other->m_Team == m_Team ||
            other->GetPhysicsType() == kPhysicsProp)
            continue;
        const float distance = Distance(other->m_vPosition, m_vPosition);
        // The comparison with best is strict, so between equally near candidates the one in the
        // lower slot is kept.
        if (distance >= reach || distance >= best || !InLineOfFire(other))
            continue;
        best = distance;
        taken = other;
    }
    if (taken == nullptr)
        return;
    SetTarget(taken, 0);
    // The alarm cue plays only when the camera is within 500 units.
    if (m_CameraDistance < kAlarmCameraDistance)
        g_BuildingServices.m_pfnPlay3DCue("Alarm_Turret_Spotted_Enemy", m_vPosition);
}

// Turns the head towards the target at 90 degrees a second, never past it,
// pitches the barrel, and fires when the head is aligned.
void CBuildingEntity::TrackTarget(int32_t a, float dt, float rangeFactor)
{
    const D3DXVECTOR3 aim = AimPoint(m_pTarget);
    // Beyond full reach nothing turns or fires, and TestTarget then drops the target in the same
    // update.
    if (Distance(m_pTarget->m_vPosition, m_vPosition) >= rangeFactor * kTurretReach)
        return;
    const D3DXMATRIX& barrel = m_BoneMatrices[kTurretBarrelJoint];
    D3DXVECTOR3 pivot = m_vPosition + Row(barrel, 3) * kModelScale;
    D3DXVECTOR3 flat = aim - pivot;
    flat.y = 0.0f;
    flat = Unit(flat);
    D3DXMATRIX quarter;
    // The barrel's forward axis turned a quarter turn about Y gives its side axis, whose dot
    // product with the flat direction to the target has a sign that tells which way to yaw.
    D3DXMatrixRotationY(&quarter, -kQuarterTurn);
    D3DXVECTOR3 side;
    const D3DXVECTOR3 forward = Row(barrel, 2);
    D3DXVec3TransformNormal(&side, &forward, &quarter);
    const float dot = D3DXVec3Dot(&side, &flat);
    // The angle still to turn: the dot product is the sine of the flat
    // angle, scaled by the flat length of the side axis.
    const float sideFlat = std::sqrt(side.x * side.x + side.z * side.z);
    const float remaining = sideFlat > 0.0f ? std::asin(std::min(std::fabs(dot) / sideFlat, 1.0f)) : 0.0f;
    // With dot 0.5 and a flat side length of 1, 30 degrees (0.5236 rad) remain; at dt 0.05 the
    // step is min(0.0785, 0.5236) = 0.0785, so the head can never overshoot.
    const float step = std::min(kTrackRate * dt, remaining);
    if (dot > kTurretAlignedDot)
        m_AnimValue -= step;
    else if (dot < -kTurretAlignedDot)
        m_AnimValue += step;

    float pivotHeight = 0.0f;
    CD3DSkinnedMesh* mesh = ModelOf(m_Type);
    if (JointCount(mesh) > kTurretBarrelJoint)
        pivotHeight = JointPivot(mesh->m_Joints[kTurretBarrelJoint]).y * kModelScale;
    pivot = m_vPosition + D3DXVECTOR3(0.0f, pivotHeight, 0.0f);
    // The pitch is minus the vertical part of the unit vector from the barrel's bind height to the
    // aim point, so a level target gives 0 and a target below gives a positive pitch.
    m_AnimSpeed = -Unit(aim - pivot).y;
    if (std::fabs(dot) < kTurretAlignedDot)
    {
        AimedShotTime() = GetTimerTime();
        // Fires only while the side dot product is inside the aligned band; a of 0 asks for a real
        // projectile.
        FireRound(a == 0);
    }
}

// Lets go of a target that died or left the reach, and, every 250 ms of
// world time, of one that is no longer first on the line of fire.
void CBuildingEntity::TestTarget(float rangeFactor)
{
    if (!IsLive(m_pTarget) || Distance(m_pTarget->m_vPosition, m_vPosition) > rangeFactor * kTurretReach)
    {
        m_pTarget = nullptr;
        return;
    }
    const double now = GetTimerTime();
    // The sight test interval shrinks as world speed rises, so at speed 2 the line of fire is
    // checked twice as often in real time.
    if (now - SightTestTime() <= kTurretSightTestMs / WorldSpeed())
        return;
    SightTestTime() = now;
    if (!InLineOfFire(m_pTarget))
        m_pTarget = nullptr;
}

void CBuildingEntity::Sweep(float dt)
{
    // Keeps the yaw in 0..2π; 6.2 plus 0.1 s of sweep gives 6.4, which wraps to about 0.117.
    m_AnimValue = std::fmod(m_AnimValue + dt * kSweepRate, kFullTurn);
    if (m_AnimValue < 0.0f)
        m_AnimValue += kFullTurn;
    m_AnimSpeed = 0.0f;
    m_AuxAngle = 0.0f;
}

// The segment from the muzzle to the target's aim point meets the target
// before any other entity.
bool CBuildingEntity::InLineOfFire(CBaseEntity* target)
{
    D3DXVECTOR3 muzzle;
    GetBoneWorldPosition(&muzzle, kTurretMuzzleJoint);
    const D3DXVECTOR3 aim = AimPoint(target);
    // The turret's own ID and the target's ID are passed so the segment test can tell the shooter
    // and the target apart from entities in the way.
    return FindNearestEntityOnSegment(muzzle.x, muzzle.y, muzzle.z, aim.x, aim.y, aim.z, m_ID, target->m_ID);
}

// The barrel and the muzzle turn about the barrel joint by the pitch, then
// the yaw.
void CBuildingEntity::PoseTurret()
{
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    CD3DSkinnedMesh* mesh = ModelOf(m_Type);
    if (JointCount(mesh) > kTurretBarrelJoint)
        centre = JointPivot(mesh->m_Joints[kTurretBarrelJoint]);
    D3DXMATRIX toPivot, pitch, yaw, back;
    D3DXMatrixTranslation(&toPivot, -centre.x, -centre.y, -centre.z);
    D3DXMatrixRotationX(&pitch, m_AnimSpeed);
    D3DXMatrixRotationY(&yaw, m_AnimValue);
    D3DXMatrixTranslation(&back, centre.x, centre.y, centre.z);
    // D3DX multiplies row vectors from the left, so a point is moved to the joint pivot, pitched
    // about X, yawed about Y, then moved back.
    const D3DXMATRIX pose = toPivot * pitch * yaw * back;
    m_BoneMatrices[kTurretBarrelJoint] = pose;
    // The muzzle takes the same matrix as the barrel, so the flash point and the fire direction
    // follow the barrel's aim.
    m_BoneMatrices[kTurretMuzzleJoint] = pose;
}

// ---------------------------------------------------------------------------
// Capture.

void CBuildingEntity::UpdateCapture()
{
    if (g_SavedWorldState.IsIndoorLevel || g_SavedWorldState.IsArenaLevel)
        return;
    const double now = GetTimerTime();
    // At most one capture step happens per kCaptureStepMs.
    if (now - m_CaptureTime <= kCaptureStepMs)
        return;
    const bool first = m_CaptureTime == 0.0;
    m_CaptureTime = now;
    const float radius = m_Type == ENTITY_TYPE_CAPTURE_POINT ? kCapturePointRadius : kTurretCaptureRadius;
    // The stored value in -1..1 becomes a whole step count; team 0 pushes toward +kCaptureSteps
    // and team 1 toward -kCaptureSteps.
    int steps = static_cast<int>(std::lround(m_BuildingValue * kCaptureSteps));
    // A team the world gave the building holds it fully until the units
    // around it take it away; left at 0, the first step would make it
    // neutral before anyone came near.
    if (first && steps == 0 && (m_Team == 0 || m_Team == 1))
        steps = m_Team == 0 ? kCaptureSteps : -kCaptureSteps;
    for (int slot = 0; slot < kNetworkedEntities; ++slot)
    {
        CBaseEntity* e = g_pEntities[slot];
        if (!IsLive(e) || Distance(e->m_vPosition, m_vPosition) > radius)
            continue;
        // Each live unit inside the radius moves the count by one, clamped at the ends, so at the
        // team 0 end with two team 1 units nearby the count drops by 2 in one step.
        if (e->m_Team == 0)
            steps = std::min(steps + 1, kCaptureSteps);
        else if (e->m_Team == 1)
            steps = std::max(steps - 1, -kCaptureSteps);
    }
    m_BuildingValue = static_cast<float>(steps) / kCaptureSteps;
    // Only a count at either end gives a team, and anything between makes the building neutral,
    // which also stops a turret from targeting.
    m_Team = steps == kCaptureSteps ? 0 : (steps == -kCaptureSteps ? 1 : 255);
}

// ---------------------------------------------------------------------------
// The turret's weapon.

void CBuildingEntity::UseItem(int32_t, int32_t, CServer* server, int32_t, float, float, float, float, float, float)
{
    // A call with no server still runs the shot timer and flash but makes no projectile.
    FireRound(server == nullptr);
}

void CBuildingEntity::FireRound(bool makeProjectile)
{
    if (m_State == kStateDead || g_Engine.m_Paused)
        return;
    const double now = GetTimerTime();
    // The gap between shots is kTurretShotMs divided by world speed, so at speed 2 the turret
    // fires twice as fast in real time.
    if (now - m_LastShotTime <= kTurretShotMs / WorldSpeed())
        return;
    m_MuzzleFlashAngle = static_cast<float>(sys::rand() % 360);
    // The flash gets a random whole-degree angle of 0..359 and a scale between 1.25 and 1.5.
    m_MuzzleFlashScale = 1.25f + 0.25f * static_cast<float>(sys::rand()) / static_cast<float>(sys::kRandMax);
    m_LastShotTime = now;
    D3DXVECTOR3 origin;
    GetBoneWorldPosition(&origin, kTurretMuzzleJoint);
    D3DXVECTOR3 direction = Row(m_BoneMatrices[kTurretMuzzleJoint], 2);
    direction.x += RoundSpread();
    direction.y += RoundSpread();
    direction.z += RoundSpread();
    // Without a projectile, the flash values and shot time are still updated, but no shell, light
    // or sound follows.
    if (!makeProjectile)
        return;
    g_BuildingServices.m_pfnAddProjectile(origin, direction, kRoundSpeed, kRoundKind, m_ID, kRoundValue);
    if (m_CameraDistance < kShellCameraDistance)
        EjectShell();
    SetFlashLight(direction.x, direction.y, direction.z, gv_muzzleflash_timescale * 60.0 / WorldSpeed());
    // Below 250 units the close shot sound plays, from 250 up to 2050 the distant one, and beyond
    // that none.
    if (m_CameraDistance < kNearShotDistance)
        g_BuildingServices.m_pfnPlay3DCue("TurretShoot1", m_vPosition);
    else if (m_CameraDistance < kFarShotDistance)
        g_BuildingServices.m_pfnPlay3DCue("Small_Arms_Distant", m_vPosition);
}

// A spent case thrown out of the barrel's right side with a small upward
// push.
void CBuildingEntity::EjectShell()
{
    D3DXVECTOR3 at;
    GetBoneWorldPosition(&at, kTurretBarrelJoint);
    D3DXVECTOR3 motion = Row(m_BoneMatrices[kTurretBarrelJoint], 0);
    // The barrel's X row gives the sideways throw, and the upward push adds between 1.0 and
    // 1.1575.
    motion.y += 1.0f + 0.0175f * static_cast<float>(sys::rand() % 10);
    g_EntityWorldServices.m_pfnSpawnParticle(kParticleShell, at, kShellSize, kShellLifeMs, motion, 0.0f, 0.0f);
}

void CBuildingEntity::GetWeaponRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, D3DXVECTOR3* aimOrigin,
                                   D3DXVECTOR3* aimDirection)
{
    CD3DSkinnedMesh* mesh = ModelOf(m_Type);
    // If the model lacks a muzzle-flash joint and a barrel joint at the expected indices, every
    // output is left as the caller passed it.
    if (JointCount(mesh) <= kTurretMuzzleJoint || mesh->m_Joints[kTurretMuzzleJoint].m_Kind != kJointKindMuzzleFlash ||
        mesh->m_Joints[kTurretBarrelJoint].m_Kind != kJointKindBarrel)
        return;
    D3DXVECTOR3 from;
    GetBoneWorldPosition(&from, kTurretMuzzleJoint);
    const D3DXVECTOR3 along = Row(m_BoneMatrices[kTurretBarrelJoint], 2);
    // The fire and aim rays are the same: both start at the muzzle and run along the barrel's
    // forward row, and null outputs are skipped.
    for (D3DXVECTOR3* out : { origin, aimOrigin })
        if (out != nullptr)
            *out = from;
    for (D3DXVECTOR3* out : { direction, aimDirection })
        if (out != nullptr)
            *out = along;
}
