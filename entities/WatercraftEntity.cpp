#include "entities/WatercraftEntity.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityModels.h"
#include "entities/EntityPath.h"
#include "entities/EntityWorldServices.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleHud.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftCamera.h"
#include "entities/WatercraftCombat.h"
#include "entities/WatercraftHud.h"
#include "entities/WatercraftServices.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"

#include <algorithm>
#include <cmath>

namespace
{
    const float  kGroundLevel       = 1523.5f;
    const float  kModelScale        = 0.225f;
    const float  kRadians           = 3.1415927f / 180.0f;
    const double kMaxStepMs         = 40.0;
    const float  kThrottleDecay     = 0.98f;
    const float  kPathTurnRate      = 64.0f;
    const float  kPathSteerBand     = 0.02f;
    const float  kPathDistanceBias  = 0.00039960007f;
    const float  kPathThrottleRate  = 0.12f;
    const float  kPathMinThrottle   = -0.35f;
    const float  kPathMaxThrottle   = 1.25f;
    const float  kPathReach         = 1.25f;        // model radii
    const float  kPropellerPerSpeed = 0.87266463f;
    const float  kPropellerIdle     = 0.08726646f;
    const float  kMoveScale         = 100.0f;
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
}

CWatercraftEntity::CWatercraftEntity()
{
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
    if (out != nullptr)
        D3DXQuaternionIdentity(out);
}

D3DXVECTOR3 CWatercraftEntity::FlatForward() const
{
    return Unit(D3DXVECTOR3(m_matOrientation(2, 0), 0.0f, m_matOrientation(2, 2)));
}

// ---------------------------------------------------------------------------
// The frame.

void CWatercraftEntity::Update(int32_t a, int32_t /*b*/)
{
    if (m_State == kStateDead)
    {
        if (a == 0)
            Sink();
        return;
    }
    if (this != g_pControlledEntity)
    {
        const double now = GetTimerTime();
        const float dt = static_cast<float>((now - m_LastInputTime) / 1000.0);
        m_LastInputTime = now;
        m_State = CRAFT_STATE_IDLE;
        if (m_pPath == nullptr)
            m_Throttle *= kThrottleDecay;
        else
            m_State = CRAFT_STATE_PATH;
        if (CraftMayFight(*this))
            Fight(dt);
        if (m_pPath != nullptr && (m_State == CRAFT_STATE_PATH || m_State == CRAFT_STATE_ORDERED))
            FollowPath(dt);
    }
    if (!m_bUseRigidBody)
        PlaceOnGround(m_Heading, false, true);
}

// Down by 2.5 units and tipped by a degree a second of the sinking. (Only
// the tip about x is applied; the boat does not roll.)
void CWatercraftEntity::Sink()
{
    const double now = GetTimerTime();
    const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxStepMs) / 1000.0);
    m_LastInputTime = now;
    m_vPosition.y -= dt * kWatercraftSinkRate;
    D3DXMATRIX tip;
    D3DXMatrixRotationX(&tip, -dt * kWatercraftTipRate * kRadians);
    m_matOrientation = m_matOrientation * tip;
}

void CWatercraftEntity::Fight(float dt)
{
    CBaseEntity* target = UpdateCraftTarget(*this);
    if (!IsCraftTargetInRange(*this, target))
        return;
    const float side = TurnCraftBroadside(*this, target, dt);
    m_State = CRAFT_STATE_ENGAGING;
    const D3DXVECTOR3 aim = m_vPosition + D3DXVECTOR3(0.0f, AimHeight(), 0.0f);
    const D3DXVECTOR3 offset = target->m_vPosition - aim;
    const D3DXVECTOR3 toTarget = target->m_vPosition - m_vPosition;
    m_AnimSpeed = kAimPitchScale * Unit(offset).y + D3DXVec3Length(&toTarget) / kCraftEngageRange * kAimPitchPerRange;
    m_Throttle = 0.0f;
    if (std::fabs(side) < kCraftBroadsideBand)
        UseItem(0, 0, nullptr, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// The height of the boat's gun joint above its position; 0 without a model
// that has one.
float CWatercraftEntity::AimHeight()
{
    if (m_Type < 0 || m_Type >= kMaxEntityModels)
        return 0.0f;
    const CD3DSkinnedMesh* mesh = pEntityModels[m_Type][0];
    if (mesh == nullptr || static_cast<int>(mesh->m_Joints.size()) <= kAimJoint)
        return 0.0f;
    return mesh->m_Joints[kAimJoint].m_AbsoluteBind(3, 1) * kModelScale;
}

void CWatercraftEntity::FollowPath(float dt)
{
    const EntityPath& path = *m_pPath;
    if (path.count <= 0 || path.points == nullptr)
    {
        g_Console.Printf("CWatercraftEntity::[Path of entity %d has no points; dropped]", m_ID);
        FreePath();
        return;
    }
    const int32_t index = std::min(std::max(m_PathIndex + static_cast<int32_t>(m_PathStep), 2), path.count);
    const D3DXVECTOR3 point = path.points[index];
    const float dx = point.x - m_vPosition.x;
    const float dz = point.z - m_vPosition.z;
    const float length = sqrtf(dx * dx + dz * dz + kPathDistanceBias);
    const D3DXVECTOR3 toPoint(dx / length, 0.0f, dz / length);
    const D3DXVECTOR3 right(m_matOrientation(0, 0), m_matOrientation(0, 1), m_matOrientation(0, 2));
    const float side = D3DXVec3Dot(&toPoint, &right);
    if (side > kPathSteerBand)
        m_Heading -= kPathTurnRate * dt;
    else if (side < -kPathSteerBand)
        m_Heading += kPathTurnRate * dt;
    m_Throttle = std::clamp(m_Throttle + dt * kPathThrottleRate, kPathMinThrottle, kPathMaxThrottle);
    m_vMoveVelocity = FlatForward() * m_Throttle;
    m_AuxAngle += (m_Throttle * kPropellerPerSpeed + kPropellerIdle) * dt;
    m_vPosition += m_vMoveVelocity * kMoveScale * dt;
    const D3DXVECTOR3 offset(point.x - m_vPosition.x, 0.0f, point.z - m_vPosition.z);
    if (D3DXVec3Length(&offset) > m_Size * kModelScale * kPathReach)
        return;
    m_PathIndex += m_PathStep;
    if (m_PathIndex > path.count)
        FreePath();
}

void CWatercraftEntity::UseItem(int32_t, int32_t, CServer*, int32_t, float, float, float, float, float, float)
{
    if (m_State == kStateDead || g_Engine.m_Paused)
        return;
    const double now = GetTimerTime();
    if (now - m_LastShotTime > kWatercraftUseMs)
        m_LastShotTime = now;
}

// ---------------------------------------------------------------------------
// The player's boat.

void CWatercraftEntity::ApplyBoatKeys(const WatercraftKeys& keys, float dt)
{
    float turn = 0.0f;
    float acceleration = 0.0f;
    m_Speed = 0.0f;
    if (keys.turnLeft)
    {
        turn = kInputTurnRate;
        m_Speed = kWatercraftRudder;
    }
    if (keys.turnRight)
    {
        turn = -kInputTurnRate;
        m_Speed = -kWatercraftRudder;
    }
    if (keys.slowDown)
        acceleration = kInputBackward;
    if (keys.accelerate)
        acceleration = kInputForward;
    m_Heading += dt * turn;
    m_Throttle = std::clamp(m_Throttle + acceleration * dt, kInputMinThrottle, kInputMaxThrottle);
    m_vMoveVelocity = FlatForward() * m_Throttle;
    if (m_pRigidBody != nullptr)
        return;
    const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    if (water - kShallowFactor * g_WatercraftServices.m_pfnGetWaterOffset() < kGroundLevel)
    {
        m_Throttle *= kBounce;
        return;
    }
    m_vPosition += m_vMoveVelocity * kMoveScale * dt;
}

void CWatercraftEntity::AimBy(float mouseY)
{
    m_AnimSpeed = std::clamp(m_AnimSpeed - mouseY * static_cast<float>(g_MouseSensitivity) * g_MouseYFactor, 0.0f,
                             kWatercraftMaxAimPitch);
}

void CWatercraftEntity::ProcessInput()
{
    if (g_GUI.openCount > 0 || g_Engine.m_Paused)
        return;
    const double now = GetTimerTime();
    m_LastUseTime = now;
    const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxStepMs) / 1000.0);
    m_LastInputTime = now;
    g_bAimingTurret = false;
    WatercraftKeys keys;
    if (!g_VehicleServices.m_pfnIsTextEntryActive())
    {
        keys.turnLeft = ActionDown(KEY_ACTION_BOAT_TURN_LEFT);
        keys.turnRight = ActionDown(KEY_ACTION_BOAT_TURN_RIGHT);
        keys.slowDown = ActionDown(KEY_ACTION_BOAT_SLOW_DOWN);
        keys.accelerate = ActionDown(KEY_ACTION_BOAT_ACCELERATE);
        g_DrivingCamera.m_Distance += CraftZoomStep(now);
    }
    if (m_State != kStateDead && (g_Engine.m_DirectInput.m_MouseState.buttons[1] & 0x80) != 0)
    {
        g_bAimingTurret = true;
        AimBy(static_cast<float>(g_Engine.m_DirectInput.m_MouseState.lY));
    }
    ApplyBoatKeys(keys, dt);
    PlaceCamera();
}

void CWatercraftEntity::PlaceCamera()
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
    orbit.lookAtRaise = m_Size * 0.45f * kModelScale;
    orbit.reach = m_Size * 2.0f * kModelScale / 5.0f;
    orbit.waterLimit = false;
    PlaceCraftOrbitCamera(m_vPosition, orbit);
}

void CWatercraftEntity::RenderHUD(uint8_t show)
{
    RenderCraftHUD(*this, show);
}
