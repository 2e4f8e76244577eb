/*
 * The airship's frame behaviour. Update lets a wreck sink, lets an airship nobody controls fight
 * and fly its path through the shared craft helpers, and ends every living frame in
 * UpdateOrientation. ProcessInput drives the player's airship: item uses only after a settling
 * delay, then the keys set the heading, throttle and m_vMoveVelocity, MoveAvoidingEntities moves
 * the box, and the orbit camera is placed last. These methods share m_Throttle, m_Heading,
 * m_CruiseHeight and m_vMoveVelocity across the frame.
 */
#include "entities/ZeppelinEntity.h"

#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/CraftControls.h"
#include "entities/CraftMotion.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftCamera.h"
#include "entities/WatercraftCombat.h"
#include "entities/WatercraftHud.h"
#include "entities/EntityGrid.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"

#include <algorithm>
#include <cmath>

float g_ZeppelinTurnRate = 11.0f;
float g_ZeppelinAcceleration = 0.65f;

namespace
{
    // Item uses in ProcessInput wait this long after the last shop purchase and the last control
    // switch, so the click that ended either is not also taken as a use.
    const double kUseDelayMs        = 1000.0;
    const float  kPropellerPerSpeed = 6.2831855f;
    const float  kPropellerIdle     = 2.6179938f;
    const float  kInputPropellerIdle = 0.87266463f;
    const float  kInputMinThrottle  = -0.75f;
    const float  kInputMaxThrottle  = 2.1f;
    const float  kCreepSpeed        = 0.01f;
    const float  kPushSlowdown      = 0.98f;
    const CraftAim kZeppelinAim     = { .aimRaise = 0.0f, .pitchScale = 2.0f, .pitchPerRange = 0.2f };

    // Aimed at every fourth point (the constructor's path step).
    const CraftPathFlight kZeppelinPathFlight = {
        .turnRate = 24.0f,
        .throttleRate = 0.115f,
        .minThrottle = -0.6f,
        .maxThrottle = 1.8f,
        .propellerPerSpeed = kPropellerPerSpeed,
        .propellerIdle = kPropellerIdle,
        .reach = 1.15f,
        .firstAimIndex = 0,
        .unitRightAxis = true,
    };
}

CZeppelinEntity::CZeppelinEntity()
    : CBaseEntity(),
      m_CruiseHeight(kZeppelinMaxCruiseHeight)
{
    m_PathStep = 4;
}

void CZeppelinEntity::PrintStateToConsole()
{
    PrintEntityState("CZeppelinEntity", "Zeppelin");
}

int32_t CZeppelinEntity::GetPhysicsType()
{
    return kPhysicsZeppelin;
}

void CZeppelinEntity::GetJointRotation(D3DXQUATERNION* out, int32_t /*joint*/)
{
    // Every joint gets the identity rotation; a null out is ignored.
    if (out != nullptr)
        D3DXQuaternionIdentity(out);
}

// Empty, so the mouse and broadside keys in ProcessInput have no effect.
void CZeppelinEntity::UseItem(int32_t, int32_t, CServer*, int32_t, float, float, float, float, float, float)
{
}

// ---------------------------------------------------------------------------
// The frame.

void CZeppelinEntity::Update(int32_t a, int32_t /*b*/)
{
    // Only the a == 0 call sinks the wreck. Either way it returns before UpdateOrientation, so the
    // cruise height no longer holds it up.
    if (m_State == kStateDead)
    {
        // Down by 60 units and nosed over by 6 degrees a second of the fall.
        if (a == 0)
            SinkCraft(*this, kZeppelinFallRate, kZeppelinNoseRate);
        return;
    }
    // The controlled airship gets no path or combat here; its movement comes from ProcessInput.
    if (this != g_pControlledEntity)
    {
        const float dt = BeginCraftFrame(*this, GetTimerTime(), kCraftMaxStepMs);
        TurnCraftPropeller(*this, kPropellerPerSpeed, kPropellerIdle, dt);
        if (CraftMayFight(*this))
            Fight(dt);
        FlyCraftPath(*this, kZeppelinPathFlight, dt, "CZeppelinEntity");
    }
    UpdateOrientation();
}

// Another airship is met at a standstill; anything else at a creep.
void CZeppelinEntity::Fight(float dt)
{
    CBaseEntity* target = EngageCraftTarget(*this, kZeppelinAim, dt);
    if (target != nullptr)
        m_Throttle = target->GetPhysicsType() == kPhysicsZeppelin ? 0.0f : kCreepSpeed;
}

void CZeppelinEntity::UpdateOrientation()
{
    // Clamped before use: a height of 620 becomes 500, giving y = 1523.5 + 500 = 2023.5.
    m_CruiseHeight = std::clamp(m_CruiseHeight, 0.0f, kZeppelinMaxCruiseHeight);
    // With a rigid body, physics owns the height and only the orientation is rebuilt.
    if (!m_bUseRigidBody)
        m_vPosition.y = kZeppelinGroundLevel + m_CruiseHeight;
    SetCraftOrientation(*this, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

// ---------------------------------------------------------------------------
// The player's airship.

void CZeppelinEntity::ApplyFlightKeys(const BoatKeys& keys, float dt)
{
    // The rudder swings the other way round from the boat's.
    const BoatHelm helm =
        TakeBoatHelm(keys, g_ZeppelinTurnRate, -kZeppelinRudder, g_ZeppelinAcceleration, -g_ZeppelinAcceleration);
    m_Speed = helm.rudder;
    m_Heading += dt * helm.turnRate;
    m_CruiseHeight = std::clamp(m_CruiseHeight, 0.0f, kZeppelinMaxCruiseHeight);
    // Example: throttle 2.0 plus 0.65 × 0.2 s gives 2.13, clamped to 2.1. A negative throttle,
    // down to -0.75, moves it backwards along the flat forward.
    m_Throttle = std::clamp(m_Throttle + helm.acceleration * dt, kInputMinThrottle, kInputMaxThrottle);
    TurnCraftPropeller(*this, kPropellerPerSpeed, kInputPropellerIdle, dt);
    m_vMoveVelocity = CraftFlatForward(*this) * m_Throttle;
}

// True when the box moved by the offset overlaps a soldier or a treaded
// vehicle; the push-away direction is written then.
bool CZeppelinEntity::Overlaps(const D3DXVECTOR3& move, D3DXVECTOR3* pushDirection)
{
    MovingBox box;
    box.m_Box = m_Box;
    box.m_Velocity = move;
    int kind = 0;
    int index = -1;
    return TestBoxAgainstEntities(box, m_ID, pushDirection, &kind, &index);
}

void CZeppelinEntity::MoveAvoidingEntities(float dt)
{
    // A rigid body moves the airship itself, so no overlap moves are made here.
    if (m_pRigidBody != nullptr)
        return;
    D3DXVECTOR3 push(0.0f, 0.0f, 0.0f);
    // A zero move tests whether it already overlaps. If so it is pushed 25 × dt along the push
    // direction, and the throttle loses 2% each such frame.
    if (Overlaps(D3DXVECTOR3(0.0f, 0.0f, 0.0f), &push))
    {
        m_vPosition += push * dt * kZeppelinPushRate;
        m_Throttle *= kPushSlowdown;
        return;
    }
    // Example: velocity (2, 0, 1) at dt 0.05 gives (10, 0, 5); then (10, 0, 0) and (0, 0, 5) are
    // tried. The slides drop y, and when all three overlap the position stays.
    const D3DXVECTOR3 move = m_vMoveVelocity * kCraftMoveScale * dt;
    const D3DXVECTOR3 tries[3] = { move, D3DXVECTOR3(move.x, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, move.z) };
    for (const D3DXVECTOR3& step : tries)
    {
        if (!Overlaps(step, &push))
        {
            m_vPosition += step;
            return;
        }
    }
}

void CZeppelinEntity::ProcessInput()
{
    double now = 0.0;
    float dt = 0.0f;
    if (!BeginCraftInput(*this, kCraftMaxStepMs, &now, &dt))
        return;
    const CDirectInput& devices = g_Engine.m_DirectInput;
    const BoatKeys keys = ReadBoatKeys(now);
    const bool settled = now - g_VehicleServices.m_pfnLastShopPurchaseTime() > kUseDelayMs &&
                         now - g_LastControlSwitchTime > kUseDelayMs;
    if (settled)
    {
        // The high bit of a DirectInput button byte means pressed; button 0 is the left button.
        if ((devices.m_MouseState.buttons[0] & 0x80) != 0)
            UseItem(0, -1, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        if (IsActionKeyDown(KEY_ACTION_RIGHT_BROADSIDE))
            UseItem(0, 0, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        if (IsActionKeyDown(KEY_ACTION_LEFT_BROADSIDE))
            UseItem(0, 1, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (BeginCraftAim(*this))
        TurnCraftAimPitch(*this, static_cast<float>(devices.m_MouseState.lY), -kZeppelinMaxAimPitch,
                          kZeppelinMaxAimPitch);
    // ApplyFlightKeys must come first: it sets the m_vMoveVelocity that MoveAvoidingEntities
    // consumes. The camera goes last so it follows the new position.
    ApplyFlightKeys(keys, dt);
    MoveAvoidingEntities(dt);
    PlaceBoatOrbitCamera(*this, 1.0f, true);
}

void CZeppelinEntity::RenderHUD(uint8_t show)
{
    RenderCraftHUD(*this, show);
}
