#include "entities/ZeppelinEntity.h"

#include "engine/Console.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityPath.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleHud.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftCamera.h"
#include "entities/WatercraftCombat.h"
#include "entities/WatercraftHud.h"
#include "physics/EntityGrid.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"

#include <algorithm>
#include <cmath>

float g_ZeppelinTurnRate = 11.0f;
float g_ZeppelinAcceleration = 0.65f;

namespace
{
    const float  kModelScale        = 0.225f;
    const float  kRadians           = 3.1415927f / 180.0f;
    const double kMaxStepMs         = 40.0;
    const double kUseDelayMs        = 1000.0;
    const float  kThrottleDecay     = 0.98f;
    const float  kPropellerPerSpeed = 6.2831855f;
    const float  kPropellerIdle     = 2.6179938f;
    const float  kInputPropellerIdle = 0.87266463f;
    const float  kPathTurnRate      = 24.0f;
    const float  kPathSteerBand     = 0.02f;
    const float  kPathDistanceBias  = 0.00039960007f;
    const float  kPathThrottleRate  = 0.115f;
    const float  kPathMinThrottle   = -0.6f;
    const float  kPathMaxThrottle   = 1.8f;
    const float  kPathReach         = 1.15f;        // model radii
    const float  kMoveScale         = 100.0f;
    const float  kInputMinThrottle  = -0.75f;
    const float  kInputMaxThrottle  = 2.1f;
    const float  kAimPitchScale     = 2.0f;
    const float  kAimPitchPerRange  = 0.2f;
    const float  kCreepSpeed        = 0.01f;
    const float  kPushSlowdown      = 0.98f;
    const float  kCameraMaxDistance = 30.0f;

    bool ActionDown(KeyAction action)
    {
        const uint8_t code = g_KeyBindings[action];
        return code != 0 && (g_Engine.m_DirectInput.m_KeyState[code] & 0x80) != 0;
    }

    D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 out(0.0f, 0.0f, 0.0f);
        if (D3DXVec3Length(&v) > 0.0f)
            D3DXVec3Normalize(&out, &v);
        return out;
    }

    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        D3DXVECTOR3 out;
        D3DXVec3Cross(&out, &a, &b);
        return out;
    }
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
    if (out != nullptr)
        D3DXQuaternionIdentity(out);
}

void CZeppelinEntity::UseItem(int32_t, int32_t, CServer*, int32_t, float, float, float, float, float, float)
{
}

D3DXVECTOR3 CZeppelinEntity::FlatForward() const
{
    return Unit(D3DXVECTOR3(m_matOrientation(2, 0), 0.0f, m_matOrientation(2, 2)));
}

// ---------------------------------------------------------------------------
// The frame.

void CZeppelinEntity::Update(int32_t a, int32_t /*b*/)
{
    if (m_State == kStateDead)
    {
        if (a == 0)
            Fall();
        return;
    }
    if (this != g_pControlledEntity)
    {
        const double now = GetTimerTime();
        const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxStepMs) / 1000.0);
        m_LastInputTime = now;
        m_State = CRAFT_STATE_IDLE;
        if (m_pPath == nullptr)
            m_Throttle *= kThrottleDecay;
        else
            m_State = CRAFT_STATE_PATH;
        TurnPropellers(dt, kPropellerIdle);
        if (CraftMayFight(*this))
            Fight(dt);
        if (m_pPath != nullptr && (m_State == CRAFT_STATE_PATH || m_State == CRAFT_STATE_ORDERED))
            FlyPath(dt);
    }
    UpdateOrientation();
}

// Down by 60 units and nosed over by 6 degrees a second of the fall. (Only
// the pitch is applied; the airship does not roll.)
void CZeppelinEntity::Fall()
{
    const double now = GetTimerTime();
    const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxStepMs) / 1000.0);
    m_LastInputTime = now;
    m_vPosition.y -= dt * kZeppelinFallRate;
    D3DXMATRIX nose;
    D3DXMatrixRotationX(&nose, kZeppelinNoseRate * dt * kRadians);
    m_matOrientation = m_matOrientation * nose;
}

void CZeppelinEntity::TurnPropellers(float dt, float idle)
{
    m_AuxAngle += (m_Throttle * kPropellerPerSpeed + idle) * dt;
}

void CZeppelinEntity::Fight(float dt)
{
    CBaseEntity* target = UpdateCraftTarget(*this);
    if (!IsCraftTargetInRange(*this, target))
        return;
    const float side = TurnCraftBroadside(*this, target, dt);
    const D3DXVECTOR3 offset = target->m_vPosition - m_vPosition;
    m_AnimSpeed = kAimPitchScale * Unit(offset).y + D3DXVec3Length(&offset) / kCraftEngageRange * kAimPitchPerRange;
    m_Throttle = target->GetPhysicsType() == kPhysicsZeppelin ? 0.0f : kCreepSpeed;
    m_State = CRAFT_STATE_ENGAGING;
    if (std::fabs(side) < kCraftBroadsideBand)
        UseItem(0, 0, nullptr, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void CZeppelinEntity::FlyPath(float dt)
{
    const EntityPath& path = *m_pPath;
    if (path.count <= 0 || path.points == nullptr)
    {
        g_Console.Printf("CZeppelinEntity::[Path of entity %d has no points; dropped]", m_ID);
        FreePath();
        return;
    }
    const int32_t index = std::min(m_PathIndex + static_cast<int32_t>(m_PathStep), path.count);
    const D3DXVECTOR3 point = path.points[std::max(index, 0)];
    const float dx = point.x - m_vPosition.x;
    const float dz = point.z - m_vPosition.z;
    const float length = sqrtf(dx * dx + dz * dz + kPathDistanceBias);
    const D3DXVECTOR3 toPoint(dx / length, 0.0f, dz / length);
    const D3DXVECTOR3 right = Unit(D3DXVECTOR3(m_matOrientation(0, 0), m_matOrientation(0, 1), m_matOrientation(0, 2)));
    const float side = D3DXVec3Dot(&toPoint, &right);
    if (side > kPathSteerBand)
        m_Heading -= kPathTurnRate * dt;
    else if (side < -kPathSteerBand)
        m_Heading += kPathTurnRate * dt;
    m_Throttle = std::clamp(m_Throttle + dt * kPathThrottleRate, kPathMinThrottle, kPathMaxThrottle);
    m_vMoveVelocity = FlatForward() * m_Throttle;
    TurnPropellers(dt, kPropellerIdle);
    m_vPosition += m_vMoveVelocity * kMoveScale * dt;
    const D3DXVECTOR3 offset(point.x - m_vPosition.x, 0.0f, point.z - m_vPosition.z);
    if (D3DXVec3Length(&offset) > m_Size * kModelScale * kPathReach)
        return;
    m_PathIndex += m_PathStep;
    if (m_PathIndex > path.count)
        FreePath();
}

void CZeppelinEntity::UpdateOrientation()
{
    m_CruiseHeight = std::clamp(m_CruiseHeight, 0.0f, kZeppelinMaxCruiseHeight);
    if (!m_bUseRigidBody)
        m_vPosition.y = kZeppelinGroundLevel + m_CruiseHeight;
    const float h = m_Heading * kRadians;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 right = Unit(Cross(up, D3DXVECTOR3(cosf(h), 0.0f, sinf(h))));
    const D3DXVECTOR3 forward = Unit(Cross(right, up));
    D3DXMatrixIdentity(&m_matOrientation);
    const D3DXVECTOR3 rows[3] = { right, up, forward };
    for (int r = 0; r < 3; ++r)
    {
        m_matOrientation(r, 0) = rows[r].x;
        m_matOrientation(r, 1) = rows[r].y;
        m_matOrientation(r, 2) = rows[r].z;
    }
}

// ---------------------------------------------------------------------------
// The player's airship.

void CZeppelinEntity::ApplyFlightKeys(const ZeppelinKeys& keys, float dt)
{
    float turn = 0.0f;
    float acceleration = 0.0f;
    m_Speed = 0.0f;
    if (keys.turnLeft)
    {
        turn = g_ZeppelinTurnRate;
        m_Speed = -kZeppelinRudder;
    }
    if (keys.turnRight)
    {
        turn = -g_ZeppelinTurnRate;
        m_Speed = kZeppelinRudder;
    }
    if (keys.slowDown)
        acceleration = -g_ZeppelinAcceleration;
    if (keys.accelerate)
        acceleration = g_ZeppelinAcceleration;
    m_Heading += dt * turn;
    m_CruiseHeight = std::clamp(m_CruiseHeight, 0.0f, kZeppelinMaxCruiseHeight);
    m_Throttle = std::clamp(m_Throttle + acceleration * dt, kInputMinThrottle, kInputMaxThrottle);
    TurnPropellers(dt, kInputPropellerIdle);
    m_vMoveVelocity = FlatForward() * m_Throttle;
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
    if (m_pRigidBody != nullptr)
        return;
    D3DXVECTOR3 push(0.0f, 0.0f, 0.0f);
    if (Overlaps(D3DXVECTOR3(0.0f, 0.0f, 0.0f), &push))
    {
        m_vPosition += push * dt * kZeppelinPushRate;
        m_Throttle *= kPushSlowdown;
        return;
    }
    const D3DXVECTOR3 move = m_vMoveVelocity * kMoveScale * dt;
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
    if (g_GUI.openCount > 0 || g_Engine.m_Paused)
        return;
    const double now = GetTimerTime();
    m_LastUseTime = now;
    const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxStepMs) / 1000.0);
    m_LastInputTime = now;
    g_bAimingTurret = false;
    const CDirectInput& devices = g_Engine.m_DirectInput;
    ZeppelinKeys keys;
    if (!g_VehicleServices.m_pfnIsTextEntryActive())
    {
        keys.turnLeft = ActionDown(KEY_ACTION_BOAT_TURN_LEFT);
        keys.turnRight = ActionDown(KEY_ACTION_BOAT_TURN_RIGHT);
        keys.slowDown = ActionDown(KEY_ACTION_BOAT_SLOW_DOWN);
        keys.accelerate = ActionDown(KEY_ACTION_BOAT_ACCELERATE);
        g_DrivingCamera.m_Distance += CraftZoomStep(now);
    }
    const bool settled = now - g_VehicleServices.m_pfnLastShopPurchaseTime() > kUseDelayMs &&
                         now - g_LastControlSwitchTime > kUseDelayMs;
    if (settled)
    {
        if ((devices.m_MouseState.buttons[0] & 0x80) != 0)
            UseItem(0, -1, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        if (ActionDown(KEY_ACTION_RIGHT_BROADSIDE))
            UseItem(0, 0, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        if (ActionDown(KEY_ACTION_LEFT_BROADSIDE))
            UseItem(0, 1, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (m_State != kStateDead && (devices.m_MouseState.buttons[1] & 0x80) != 0)
    {
        g_bAimingTurret = true;
        m_AnimSpeed = std::clamp(m_AnimSpeed - static_cast<float>(devices.m_MouseState.lY) *
                                                   static_cast<float>(g_MouseSensitivity) * g_MouseYFactor,
                                 -kZeppelinMaxAimPitch, kZeppelinMaxAimPitch);
    }
    ApplyFlightKeys(keys, dt);
    MoveAvoidingEntities(dt);
    PlaceCamera();
}

void CZeppelinEntity::PlaceCamera()
{
    const float sensitivity = static_cast<float>(g_MouseSensitivity);
    CraftOrbit orbit;
    orbit.yaw = &g_DrivingCamera.m_Yaw;
    orbit.pitch = &g_DrivingCamera.m_Pitch;
    orbit.distance = &g_DrivingCamera.m_Distance;
    orbit.turnFactor = sensitivity;
    orbit.wheelFactor = sensitivity;
    orbit.turnPitch = !g_bAimingTurret;
    orbit.maxDistance = kCameraMaxDistance;
    orbit.lookAtRaise = m_Size * kModelScale;
    orbit.reach = m_Size * 2.0f * kModelScale / 5.0f;
    orbit.waterLimit = true;
    PlaceCraftOrbitCamera(m_vPosition, orbit);
}

void CZeppelinEntity::RenderHUD(uint8_t show)
{
    RenderCraftHUD(*this, show);
}
