/*
 * Runs the boat entity. Each update sinks a dead boat and does nothing else with it. For a boat
 * the player does not drive, the update begins a craft frame, fights when the craft may fight and
 * follows its path. It then puts any boat without a rigid body on the water. The player's boat is
 * moved through ProcessInput instead, which reads the boat keys, turns the aim pitch by the mouse
 * while aiming, applies the keys and then places the orbit camera, in that order. Fight hands the
 * gun joint's height to the shared craft combat and stops the boat while a target is engaged.
 * UseItem only restarts a shot timer.
 */
#include "entities/WatercraftEntity.h"

#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/CraftControls.h"
#include "entities/CraftMotion.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityModels.h"
#include "entities/EntityWorldServices.h"
#include "entities/WatercraftCamera.h"
#include "entities/WatercraftCombat.h"
#include "entities/WatercraftHud.h"
#include "entities/WatercraftServices.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"

#include <algorithm>

namespace
{
    // ApplyBoatKeys compares the shallow-adjusted water height against this level; below it the
    // water counts as too shallow to move on.
    const float  kGroundLevel       = 1523.5f;
    const float  kPropellerPerSpeed = 0.87266463f;
    const float  kPropellerIdle     = 0.08726646f;
    const float  kInputTurnRate     = 20.0f;
    const float  kInputForward      = 0.35f;
    const float  kInputBackward     = -0.25f;
    const float  kInputMinThrottle  = -0.85f;
    const float  kInputMaxThrottle  = 1.4f;
    const float  kShallowFactor     = 1.1f;
    const float  kBounce            = -0.1f;
    const float  kAimPitchScale     = 0.8f;
    const float  kAimPitchPerRange  = 0.05f;
    const int    kAimJoint          = 6;             // the seventh joint of the boat's model
    const float  kCameraRaise       = 0.45f;         // of the boat's size

    // The boat aims at the second path point at the earliest, and takes
    // its right axis as it stands.
    const CraftPathFlight kBoatPathFlight = {
        .turnRate = 64.0f,
        .throttleRate = 0.12f,
        .minThrottle = -0.35f,
        .maxThrottle = 1.25f,
        .propellerPerSpeed = kPropellerPerSpeed,
        .propellerIdle = kPropellerIdle,
        .reach = 1.25f,
        .firstAimIndex = 2,
        .unitRightAxis = false,
    };
}

CWatercraftEntity::CWatercraftEntity()
{
    // The aim pitch starts at the header's start value; AimBy later keeps it between 0 and
    // kWatercraftMaxAimPitch.
    m_AnimSpeed = kWatercraftStartAimPitch;
}

void CWatercraftEntity::PrintStateToConsole()
{
    PrintEntityState("CWatercraftEntity", "Watercraft");
}

int32_t CWatercraftEntity::GetPhysicsType()
{
    return kPhysicsWatercraft;
}

void CWatercraftEntity::GetJointRotation(D3DXQUATERNION* out, int32_t /*joint*/)
{
    // Every joint reports no rotation, whatever the index. A null out is ignored rather than
    // written.
    if (out != nullptr)
        D3DXQuaternionIdentity(out);
}

// ---------------------------------------------------------------------------
// The frame.

void CWatercraftEntity::Update(int32_t a, int32_t /*b*/)
{
    // A dead boat sinks only in the pass where a is 0, so other update passes leave the wreck
    // alone. The return also keeps a sinking boat from being put back on the water below.
    if (m_State == kStateDead)
    {
        // Down by 2.5 units and tipped by a degree a second of the sinking.
        if (a == 0)
            SinkCraft(*this, kWatercraftSinkRate, -kWatercraftTipRate);
        return;
    }
    // A boat under the player's control skips the AI frame entirely; its motion comes from
    // ProcessInput.
    if (this != g_pControlledEntity)
    {
        // The boat's step is not capped.
        const float dt = BeginCraftFrame(*this, GetTimerTime(), kUncappedStep);
        if (CraftMayFight(*this))
            Fight(dt);
        FlyCraftPath(*this, kBoatPathFlight, dt, "CWatercraftEntity");
    }
    // This runs for AI boats and the player's boat alike, so every boat without a rigid body
    // follows the water surface each update.
    if (!m_bUseRigidBody)
        PlaceOnGround(m_Heading, false, true);
}

// The boat stops to fight, aiming from its gun joint.
void CWatercraftEntity::Fight(float dt)
{
    const CraftAim aim = { .aimRaise = AimHeight(), .pitchScale = kAimPitchScale, .pitchPerRange = kAimPitchPerRange };
    // A non-null result means a target is engaged this frame, and a throttle of 0 holds the boat
    // in place while it fights. Without a target the throttle is left to the path code.
    if (EngageCraftTarget(*this, aim, dt) != nullptr)
        m_Throttle = 0.0f;
}

// The height of the boat's gun joint above its position; 0 without a model
// that has one.
float CWatercraftEntity::AimHeight()
{
    // A negative or too large m_Type would index outside the model table, so it gives a height of
    // 0 instead.
    if (m_Type < 0 || m_Type >= kMaxEntityModels)
        return 0.0f;
    const CD3DSkinnedMesh* mesh = pEntityModels[m_Type][0];
    if (mesh == nullptr || static_cast<int>(mesh->m_Joints.size()) <= kAimJoint)
        return 0.0f;
    // The bind matrix's (3,1) entry is the joint's translation along y, which is its height in
    // model units. Scaling by kCraftModelScale turns it into world units.
    return mesh->m_Joints[kAimJoint].m_AbsoluteBind(3, 1) * kCraftModelScale;
}

void CWatercraftEntity::UseItem(int32_t, int32_t, CServer*, int32_t, float, float, float, float, float, float)
{
    // A dead boat or a paused game leaves the timer untouched.
    if (m_State == kStateDead || g_Engine.m_Paused)
        return;
    const double now = GetTimerTime();
    // The timer restarts only once more than kWatercraftUseMs has passed. With the last use at
    // 1000 ms, a call at 2300 ms does nothing and a call at 2500 ms sets the time to 2500.
    if (now - m_LastShotTime > kWatercraftUseMs)
        m_LastShotTime = now;
}

// ---------------------------------------------------------------------------
// The player's boat.

void CWatercraftEntity::ApplyBoatKeys(const BoatKeys& keys, float dt)
{
    const BoatHelm helm = TakeBoatHelm(keys, kInputTurnRate, kWatercraftRudder, kInputForward, kInputBackward);
    m_Speed = helm.rudder;
    m_Heading += dt * helm.turnRate;
    // The throttle integrates the helm's acceleration and is then clamped. An acceleration of 0.35
    // over 0.5 s, starting from 1.3, gives 1.475, which is clamped to 1.4.
    m_Throttle = std::clamp(m_Throttle + helm.acceleration * dt, kInputMinThrottle, kInputMaxThrottle);
    m_vMoveVelocity = CraftFlatForward(*this) * m_Throttle;
    // With a rigid body the move velocity is still set, but the position is left to the body.
    if (m_pRigidBody != nullptr)
        return;
    const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    // The water is too shallow when its height minus 1.1 times the terrain's water offset lies
    // below kGroundLevel. With the default offset of 14, the water must reach at least 1538.9.
    if (water - kShallowFactor * g_WatercraftServices.m_pfnGetWaterOffset() < kGroundLevel)
    {
        // The throttle flips sign and shrinks to a tenth, so 1.0 becomes -0.1 and the boat backs
        // off. This frame's move is skipped.
        m_Throttle *= kBounce;
        return;
    }
    m_vPosition += m_vMoveVelocity * kCraftMoveScale * dt;
}

void CWatercraftEntity::AimBy(float mouseY)
{
    TurnCraftAimPitch(*this, mouseY, 0.0f, kWatercraftMaxAimPitch);
}

void CWatercraftEntity::ProcessInput()
{
    double now = 0.0;
    float dt = 0.0f;
    // The frame is dropped whenever BeginCraftInput declines it; otherwise it supplies the time
    // and the step.
    if (!BeginCraftInput(*this, kCraftMaxStepMs, &now, &dt))
        return;
    const BoatKeys keys = ReadBoatKeys(now);
    // The mouse turns the aim pitch only while BeginCraftAim allows aiming.
    if (BeginCraftAim(*this))
        AimBy(static_cast<float>(g_Engine.m_DirectInput.m_MouseState.lY));
    // The keys move the boat before the camera is placed, so the camera follows this frame's
    // position.
    ApplyBoatKeys(keys, dt);
    PlaceBoatOrbitCamera(*this, kCameraRaise, false);
}

void CWatercraftEntity::RenderHUD(uint8_t show)
{
    RenderCraftHUD(*this, show);
}
