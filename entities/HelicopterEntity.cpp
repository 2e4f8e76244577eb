#include "entities/HelicopterEntity.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityPath.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleHud.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftCamera.h"
#include "entities/WatercraftCombat.h"
#include "entities/WatercraftServices.h"
#include "platform/system/Random.h"
#include "render/Camera.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    const float  kModelScale       = 0.225f;
    const float  kRadians          = 3.1415927f / 180.0f;
    const double kMaxStepMs        = 40.0;
    const double kMaxInputStepMs   = 100.0;
    const float  kThrottleDecay    = 0.98f;
    const float  kRotorIdle        = 2.6179938f;   // radians a second at rest
    const float  kRotorPerSpeed    = 6.2831855f;
    const float  kPathTurnRate     = 45.0f;        // degrees a second
    const float  kPathSteerBand    = 0.02f;
    const float  kPathDistanceBias = 0.00039960007f;
    const float  kPathThrottleRate = 0.115f;
    const float  kPathMinThrottle  = -0.6f;
    const float  kPathMaxThrottle  = 1.8f;
    const float  kPathMoveScale    = 100.0f;
    const float  kPathReach        = 2.5f;         // model radii
    const float  kTiltPerSpeed     = 0.33f;
    const float  kInputTurnRate    = 30.0f;
    const float  kInputAcceleration = 11.9f;
    const float  kInputClimbRate   = 70.0f;
    const float  kInputMinThrottle = -100.75f;
    const float  kInputMaxThrottle = 300.0f;
    const float  kInputMoveScale   = 2000.0f;
    const float  kCameraFactor     = 0.0035f;
    const double kHudBeepMs        = 1500.0;
    const float  kSpriteTexture    = 110.0f;
    const D3DCOLOR kBlack          = 0xFF000000;
    const D3DCOLOR kRed            = 0xFFFF0000;
    const D3DCOLOR kPanel          = 0xB9191919;
    const int32_t kTroopWeapons[]  = { 1, 2, 3, 5, 6, 7 };

    enum RotorWashParticle : int32_t
    {
        PARTICLE_WASH_DUST      = 10,
        PARTICLE_WASH_DUST_FINE = 11,
        PARTICLE_WASH_SPRAY_FINE = 14,
        PARTICLE_WASH_SPRAY     = 15,
    };

    float RandomWhole(int32_t low, int32_t high)
    {
        return static_cast<float>(low + sys::rand() % (high - low + 1));
    }

    bool KeyDown(uint8_t code)
    {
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

    uint8_t Channel(float value)
    {
        if (value < 0.0f)
            return 0;
        if (value >= 1.0f)
            return 255;
        return static_cast<uint8_t>(value * 255.0f + 0.5f);
    }
}

int32_t GetRotorWashRepetitions(float cameraDistance, bool inView)
{
    if (cameraDistance > 2500.0f)
        return 0;
    if (cameraDistance > 400.0f && !inView)
        return 0;
    if (cameraDistance > 1000.0f)
        return 2;
    if (cameraDistance > 400.0f)
        return 4;
    return 6;
}

CHelicopterEntity::CHelicopterEntity()
    : CBaseEntity(),
      m_AltitudeOverGround(0.0f), m_YawRate(0.0f), m_ClimbRate(0.0f), m_RotorWashTime(0.0),
      m_TroopsLeft(kDropshipTroops)
{
    m_TroopDropTime = GetTimerTime();
}

void CHelicopterEntity::PrintStateToConsole()
{
    PrintEntityState("CHelicopterEntity", "Helicopter");
}

int32_t CHelicopterEntity::GetPhysicsType()
{
    return kPhysicsHelicopter;
}

D3DXVECTOR3 CHelicopterEntity::FlatForward() const
{
    return Unit(D3DXVECTOR3(m_matOrientation(2, 0), 0.0f, m_matOrientation(2, 2)));
}

// ---------------------------------------------------------------------------
// The frame.

void CHelicopterEntity::Update(int32_t /*a*/, int32_t /*b*/)
{
    if (m_State == kStateDead)
        return;
    const double now = GetTimerTime();
    const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    const float ground = water >= kHelicopterGroundLevel ? water : kHelicopterGroundLevel;
    m_HeightAboveGround = std::fabs(m_vPosition.y - ground);
    MakeRotorWash(now);
    if (this != g_pControlledEntity)
    {
        const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxStepMs) / 1000.0);
        m_LastInputTime = now;
        m_State = CRAFT_STATE_IDLE;
        if (m_pPath == nullptr)
            m_Throttle *= kThrottleDecay;
        else
            m_State = CRAFT_STATE_PATH;
        TurnRotor(dt);
        DropTroops(now);
        if (m_pPath != nullptr && (m_State == CRAFT_STATE_PATH || m_State == CRAFT_STATE_ORDERED))
            FlyPath(dt);
    }
    UpdateAltitude();
}

void CHelicopterEntity::TurnRotor(float dt)
{
    m_AuxAngle += (m_Throttle * kRotorPerSpeed + kRotorIdle) * dt;
}

void CHelicopterEntity::MakeRotorWash(double now)
{
    const float f = m_HeightAboveGround > 0.0f ? std::min(m_HeightAboveGround / kRotorWashHeight, 1.0f) : 0.0f;
    if (now - m_RotorWashTime < f * 250.0f + 100.0f || m_HeightAboveGround >= kRotorWashHeight)
        return;
    m_RotorWashTime = now;
    if (m_Type != HELICOPTER_TYPE_DROPSHIP && m_Type != HELICOPTER_TYPE_GUNSHIP)
        return;
    const float waterHeight = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    const bool water = waterHeight > kRotorWashLevel;
    const int32_t repetitions = GetRotorWashRepetitions(m_CameraDistance, m_bInView);
    for (int32_t i = 0; i < repetitions; ++i)
    {
        for (int32_t bone = 10; bone <= 11; ++bone)
        {
            D3DXVECTOR3 centre;
            GetBoneWorldPosition(&centre, bone);
            centre.y = water ? waterHeight : kRotorWashLevel;
            WashAround(centre, water);
        }
    }
}

void CHelicopterEntity::WashAround(const D3DXVECTOR3& centre, bool water)
{
    const D3DXVECTOR3 direction = Unit(D3DXVECTOR3((RandomWhole(0, 99) - 50.0f) * 0.0005f, 0.0f,
                                                   (RandomWhole(0, 99) - 50.0f) * 0.0005f));
    const D3DXVECTOR3 wide = centre + direction * RandomWhole(10, 44);
    g_EntityWorldServices.m_pfnSpawnParticle(water ? PARTICLE_WASH_SPRAY : PARTICLE_WASH_DUST, wide,
                                             water ? 25.0f : 5.0f, 500.0f, direction * 4.0f, 0.0f, 0.0f);
    if (sys::rand() % 2 != 0)
        return;
    const D3DXVECTOR3 near = centre + direction * RandomWhole(5, 24);
    g_EntityWorldServices.m_pfnSpawnParticle(water ? PARTICLE_WASH_SPRAY_FINE : PARTICLE_WASH_DUST_FINE, near, 1.5f,
                                             500.0f, direction * 3.5f + D3DXVECTOR3(0.0f, 2.0f, 0.0f), 0.0f, 0.0f);
}

// One soldier every 500 ms while the doors stand fully open. A connected
// client leaves the drop to the server, whose dropship fills the shared
// slots; a soldier made here would be a second copy of each.
void CHelicopterEntity::DropTroops(double now)
{
    if (m_TroopsLeft <= 0 || !m_bOpen || m_OpenAngle < kDoorOpenAngle || now - m_TroopDropTime < kTroopDropMs)
        return;
    if (g_EntityWorldServices.m_pfnIsConnected())
        return;
    m_TroopDropTime = now;
    const D3DXVECTOR3 at = m_vPosition - FlatForward() * kTroopDropDistance;
    const int16_t type = m_Team == 1 ? kDropshipTroopTypeTeam1 : kDropshipTroopType;
    CBaseEntity* soldier = SpawnEntity(-1, type, at.x, kHelicopterGroundLevel, at.z, true);
    if (soldier == nullptr)
    {
        g_Console.Printf("CHelicopterEntity::[Dropship %d could not drop a soldier]", m_ID);
        return;
    }
    soldier->m_Team = m_Team;
    soldier->GiveWeapon(-1, kTroopWeapons[sys::rand() % 6], false);
    soldier->SetHeading(0.0f);
    soldier->m_AnimValue = 0.0f;
    soldier->m_AnimSpeed = 0.0f;
    if (--m_TroopsLeft <= 0)
        m_bOpen = false;
}

void CHelicopterEntity::FlyPath(float dt)
{
    const EntityPath& path = *m_pPath;
    if (path.count <= 0 || path.points == nullptr)
    {
        g_Console.Printf("CHelicopterEntity::[Path of entity %d has no points; dropped]", m_ID);
        FreePath();
        return;
    }
    const int32_t index = std::min(m_PathIndex + static_cast<int32_t>(m_PathStep), path.count);
    const D3DXVECTOR3 point = path.points[index];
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
    m_vPosition += m_vMoveVelocity * kPathMoveScale * dt;
    m_vPosition.y = kHelicopterCruiseHeight;
    TurnRotor(dt);
    const D3DXVECTOR3 offset(point.x - m_vPosition.x, 0.0f, point.z - m_vPosition.z);
    if (D3DXVec3Length(&offset) > m_Size * kModelScale * kPathReach)
        return;
    m_PathIndex += m_PathStep;
    if (m_PathIndex > path.count)
        FreePath();
}

void CHelicopterEntity::UpdateAltitude()
{
    m_AltitudeOverGround = std::fabs(kHelicopterGroundLevel - m_vPosition.y);
    if (m_bUseRigidBody)
        return;
    const float landing = kHelicopterGroundLevel +
                          (m_Type == HELICOPTER_TYPE_TALL ? kHelicopterTallLanding : kHelicopterLanding);
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    if (m_vPosition.y > landing)
    {
        const float s = g_Engine.m_Clock3;
        up = m_vMoveVelocity * kTiltPerSpeed + D3DXVECTOR3(0.05f * s, 1.0f + 0.025f * s, -0.05f * s);
    }
    else
        m_vPosition.y = landing;
    const float h = m_Heading * kRadians;
    up = Unit(up);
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
// The player's flight.

void CHelicopterEntity::ApplyFlightKeys(const HelicopterKeys& keys, float dt)
{
    float acceleration = 0.0f;
    m_YawRate = 0.0f;
    m_ClimbRate = 0.0f;
    if (keys.turnLeft)
        m_YawRate = kInputTurnRate;
    if (keys.turnRight)
        m_YawRate = -kInputTurnRate;
    if (keys.forward)
        acceleration = kInputAcceleration;
    if (keys.backward)
        acceleration = -kInputAcceleration;
    if (keys.climb)
        m_ClimbRate = kInputClimbRate;
    if (keys.descend)
        m_ClimbRate = -kInputClimbRate;
    m_Heading += dt * m_YawRate;
    m_vPosition.y += m_ClimbRate * dt;
    m_Throttle = std::clamp(acceleration * dt, kInputMinThrottle, kInputMaxThrottle);
    m_vMoveVelocity = FlatForward() * m_Throttle;
    m_vPosition += m_vMoveVelocity * kInputMoveScale * dt;
}

void CHelicopterEntity::ProcessInput()
{
    if (g_GUI.openCount > 0 || g_Engine.m_Paused)
        return;
    const double now = GetTimerTime();
    m_LastUseTime = now;
    const float dt = static_cast<float>(std::clamp(now - m_LastInputTime, 0.0, kMaxInputStepMs) / 1000.0);
    m_LastInputTime = now;
    g_bAimingTurret = false;
    m_YawRate = 0.0f;
    m_ClimbRate = 0.0f;
    m_Throttle = 0.0f;
    HelicopterKeys keys;
    if (!g_VehicleServices.m_pfnIsTextEntryActive() && m_State != kStateDead)
    {
        keys.turnLeft = KeyDown(DIK_A);
        keys.turnRight = KeyDown(DIK_D);
        keys.forward = KeyDown(DIK_W);
        keys.backward = KeyDown(DIK_S);
        keys.climb = KeyDown(DIK_Q);
        keys.descend = KeyDown(DIK_Z);
        static double s_CameraCycleTime = -1.0e9;
        if (IsActionKeyDown(KEY_ACTION_DRIVE_CYCLE_CAMERA) && now - s_CameraCycleTime > kHelicopterCameraCycleMs)
        {
            s_CameraCycleTime = now;
            g_bFirstPersonCamera = g_bFirstPersonCamera ? 0 : 1;
        }
        if (KeyDown(DIK_C))
            g_WatercraftServices.m_pfnToggleCinematicCamera();
        if (m_Type == HELICOPTER_TYPE_DROPSHIP && KeyDown(DIK_E) && now - m_OpenTime > kDoorToggleMs)
        {
            m_OpenTime = now;
            m_bOpen = !m_bOpen;
            g_VehicleServices.m_pfnPlay3DCue("Dropship_Door_Open", m_vPosition);
        }
    }
    ApplyFlightKeys(keys, dt);
    PlaceCamera();
}

void CHelicopterEntity::PlaceCamera()
{
    const double now = GetTimerTime();
    DrivingCameraState& camera = g_DrivingCamera;
    camera.m_Distance += CraftZoomStep(now);
    const JoystickState& stick = g_Engine.m_DirectInput.m_JoystickState;
    if (g_Engine.m_DirectInput.m_JoystickReady && stick.povs[0] != 0xFFFFFFFFu)
        camera.m_Yaw += static_cast<float>(stick.povs[0]) / 36000.0f * 6.2831855f;
    if (g_bCinematicCamera)
    {
        g_VehicleServices.m_pfnUpdateFlyByCamera(m_vPosition);
        return;
    }
    if (g_bFirstPersonCamera)
    {
        const D3DXVECTOR3 model(-15.0f, 49.0f, 172.0f);
        D3DXVECTOR3 eye;
        D3DXVec3TransformCoord(&eye, &model, &m_matOrientation);
        eye = eye * kModelScale + m_vPosition;
        const float mouseX = static_cast<float>(g_Engine.m_DirectInput.m_MouseState.lX);
        camera.m_LookOffset = std::clamp(camera.m_LookOffset - mouseX * static_cast<float>(g_MouseSensitivity) * 30.0f,
                                         -kFirstPersonLookLimit, kFirstPersonLookLimit);
        SetDrivingView(eye, g_Engine.m_vViewAngles.x, m_Heading + camera.m_LookOffset);
        return;
    }
    CraftOrbit orbit;
    orbit.yaw = &camera.m_Yaw;
    orbit.pitch = &camera.m_Pitch;
    orbit.distance = &camera.m_Distance;
    orbit.turnFactor = kCameraFactor;
    orbit.wheelFactor = kCameraFactor;
    orbit.turnPitch = true;
    orbit.maxDistance = kOrbitMaxDistance;
    orbit.lookAtRaise = m_Size * 0.33f * kModelScale;
    orbit.reach = m_Size * 2.0f * kModelScale / 9.0f;
    orbit.waterLimit = false;
    PlaceCraftOrbitCamera(m_vPosition, orbit);
}

// ---------------------------------------------------------------------------
// HUD.

void CHelicopterEntity::MakeHudText(char* text, int size)
{
    const int32_t full = GetDefaultHealth();
    const float percent = full > 0 ? static_cast<float>(m_Health) / static_cast<float>(full) * 100.0f : 0.0f;
    snprintf(text, static_cast<size_t>(size),
             "Health: %d [ %0.0f%% ]\nMovement Speed: %0.2f\nHeight off Terrain: %0.2f (%0.1f meters)", m_Health,
             percent, m_Throttle, m_AltitudeOverGround, m_AltitudeOverGround * 0.16666667f);
}

void CHelicopterEntity::RenderHUD(uint8_t show)
{
    const double now = GetTimerTime();
    const int32_t full = GetDefaultHealth();
    const bool alive = m_State != kStateDead;
    if (alive && full > 0 && static_cast<float>(m_Health) / static_cast<float>(full) <= kDamageWarningFraction &&
        now - g_LastDamageWarningTime > kHudBeepMs)
    {
        g_LastDamageWarningTime = now;
        g_VehicleServices.m_pfnPlayCue("VehicleDamageWarningBeep1");
    }
    char text[256];
    MakeHudText(text, sizeof(text));
    CD3DFont* font = g_VehicleServices.m_pfnHUDFont();
    int w = 0;
    int h = 0;
    if (font != nullptr)
        font->GetTextExtent(text, &w, &h);
    int32_t width = 0;
    int32_t height = 0;
    g_VehicleServices.m_pfnScreenSize(&width, &height);
    const float y = static_cast<float>(height - (h + 25));
    if (show != 0)
    {
        if (alive && font != nullptr)
        {
            const D3DXCOLOR c = g_WatercraftServices.m_pfnGetWeatherPresetColour();
            const D3DCOLOR colour = D3DCOLOR_ARGB(Channel(c.a), Channel(c.r), Channel(c.g), Channel(c.b));
            font->DrawText(0.0f, y, kBlack, text);
            font->DrawText(1.0f, y + 1.0f, colour, text);
            g_VehicleServices.m_pfnRenderObjectivesHUD(show);
        }
        g_VehicleServices.m_pfnRenderRespawnScreen(show);
        return;
    }
    if (alive)
    {
        g_VehicleServices.m_pfnDrawSprite((w + 4.0f) / kSpriteTexture, h + 4.0f, 2.0f, y - 2.0f, kPanel);
        g_VehicleServices.m_pfnRenderObjectivesHUD(show);
    }
    g_VehicleServices.m_pfnRenderRespawnScreen(show);
    const float alpha = std::min(static_cast<float>(1.0 - (now - m_LastHitTime) / kHitFlashMs) * 128.0f, 128.0f);
    if (alpha > 0.0f)
        g_VehicleServices.m_pfnDrawSprite(static_cast<float>(width) / kSpriteTexture,
                                          static_cast<float>(height) / kSpriteTexture, 0.0f, 0.0f,
                                          (kRed & 0x00FFFFFF) | (static_cast<uint32_t>(alpha) << 24));
}
