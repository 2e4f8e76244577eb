/*
 * Drives a helicopter entity. Update runs each frame: it measures height over the higher of water
 * and ground and makes rotor wash. For craft other than the controlled one it also turns the
 * rotor, drops troops and follows the path, and then UpdateAltitude lands or tilts the craft.
 * ProcessInput reads keys into HelicopterKeys, moves the craft through ApplyFlightKeys and places
 * the orbit camera. RenderHUD draws health, speed and height text and plays a damage beep. All
 * particles, cues and screens go through the service tables.
 */
#include "entities/HelicopterEntity.h"

#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/CraftControls.h"
#include "entities/CraftMotion.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleHud.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftCamera.h"
#include "entities/WatercraftHud.h"
#include "entities/WatercraftServices.h"
#include "platform/system/Random.h"
#include "render/Camera.h"
#include "world/ControlModes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    const double kMaxInputStepMs   = 100.0;
    const float  kRotorIdle        = 2.6179938f;   // radians a second at rest
    const float  kRotorPerSpeed    = 6.2831855f;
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
    const D3DCOLOR kPanel          = 0xB9191919;
    // A dropped soldier gets one of these six weapons, picked by rand() % 6.
    const int32_t kTroopWeapons[]  = { 1, 2, 3, 5, 6, 7 };

    // The rotor turns with the path speed as at rest.
    const CraftPathFlight kHelicopterPathFlight = {
        .turnRate = 45.0f,
        .throttleRate = 0.115f,
        .minThrottle = -0.6f,
        .maxThrottle = 1.8f,
        .propellerPerSpeed = kRotorPerSpeed,
        .propellerIdle = kRotorIdle,
        .reach = 2.5f,
        .firstAimIndex = 0,
        .unitRightAxis = true,
    };

    enum RotorWashParticle : int32_t
    {
        PARTICLE_WASH_DUST      = 10,
        PARTICLE_WASH_DUST_FINE = 11,
        PARTICLE_WASH_SPRAY_FINE = 14,
        PARTICLE_WASH_SPRAY     = 15,
    };

    // Both ends are included. For example, (10, 44) yields one of 35 whole values. high must not
    // be below low.
    float RandomWhole(int32_t low, int32_t high)
    {
        return static_cast<float>(low + sys::rand() % (high - low + 1));
    }

    // Code 0 never reads as down. DirectInput marks a pressed key with bit 0x80.
    bool KeyDown(uint8_t code)
    {
        return code != 0 && (g_Engine.m_DirectInput.m_KeyState[code] & 0x80) != 0;
    }

    // The value is clamped to 0 to 1 and rounded. For example, 0.5 gives 127.5 + 0.5, which is
    // 128.
    uint8_t Channel(float value)
    {
        if (value < 0.0f)
            return 0;
        if (value >= 1.0f)
            return 255;
        return static_cast<uint8_t>(value * 255.0f + 0.5f);
    }
}

// Beyond 2500 there are no repetitions. Beyond 400 and out of view there are none. From 1000 to
// 2500 in view there are 2, and from 400 to 1000 there are 4. At 400 or closer there are 6, in
// view or not.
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
    // Starting the drop timer here makes the first soldier wait kTroopDropMs after the craft is
    // made.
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

// ---------------------------------------------------------------------------
// The frame.

void CHelicopterEntity::Update(int32_t /*a*/, int32_t /*b*/)
{
    // A dead helicopter skips everything, including the altitude and orientation update.
    if (m_State == kStateDead)
        return;
    const double now = GetTimerTime();
    const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    const float ground = water >= kHelicopterGroundLevel ? water : kHelicopterGroundLevel;
    m_HeightAboveGround = std::fabs(m_vPosition.y - ground);
    MakeRotorWash(now);
    // Only craft other than the controlled one fly their path and drop troops. All live craft make
    // wash and update altitude.
    if (this != g_pControlledEntity)
    {
        const float dt = BeginCraftFrame(*this, now, kCraftMaxStepMs);
        TurnCraftPropeller(*this, kRotorPerSpeed, kRotorIdle, dt);
        DropTroops(now);
        // When FlyCraftPath returns true, the height is pinned to cruise height.
        if (FlyCraftPath(*this, kHelicopterPathFlight, dt, "CHelicopterEntity"))
            m_vPosition.y = kHelicopterCruiseHeight;
    }
    UpdateAltitude();
}

void CHelicopterEntity::MakeRotorWash(double now)
{
    // f grows from 0 to 1 as the craft nears kRotorWashHeight, stretching the interval from 100 ms
    // to 350 ms. For example, half the height gives 225 ms. At or above that height there is no
    // wash.
    const float f = m_HeightAboveGround > 0.0f ? std::min(m_HeightAboveGround / kRotorWashHeight, 1.0f) : 0.0f;
    if (now - m_RotorWashTime < f * 250.0f + 100.0f || m_HeightAboveGround >= kRotorWashHeight)
        return;
    // The time is stamped before the type check, so other helicopter types use up the interval but
    // spawn nothing.
    m_RotorWashTime = now;
    if (m_Type != HELICOPTER_TYPE_DROPSHIP && m_Type != HELICOPTER_TYPE_GUNSHIP)
        return;
    const float waterHeight = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    // Above kRotorWashLevel, wash sits on the water surface as spray. Otherwise it sits at the
    // fixed level as dust.
    const bool water = waterHeight > kRotorWashLevel;
    const int32_t repetitions = GetRotorWashRepetitions(m_CameraDistance, m_bInView);
    for (int32_t i = 0; i < repetitions; ++i)
    {
        // Each repetition washes around bones 10 and 11. For example, 6 repetitions give 12 wide
        // particles plus about 6 fine ones.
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
    // Each component is (0..99 - 50) × 0.0005, so -0.025 to 0.0245, before CraftUnit.
    const D3DXVECTOR3 direction = CraftUnit(D3DXVECTOR3((RandomWhole(0, 99) - 50.0f) * 0.0005f, 0.0f,
                                                        (RandomWhole(0, 99) - 50.0f) * 0.0005f));
    // The wide particle lands 10 to 44 units out and moves outward at 4 × direction. Spray is size
    // 25 and dust size 5.
    const D3DXVECTOR3 wide = centre + direction * RandomWhole(10, 44);
    g_EntityWorldServices.m_pfnSpawnParticle(water ? PARTICLE_WASH_SPRAY : PARTICLE_WASH_DUST, wide,
                                             water ? 25.0f : 5.0f, 500.0f, direction * 4.0f, 0.0f, 0.0f);
    // Half the time, a fine particle also lands 5 to 24 units out, drifting outward and up by 2.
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
    // Soldiers appear kTroopDropDistance behind the craft's flat forward direction, at ground
    // level.
    const D3DXVECTOR3 at = m_vPosition - CraftFlatForward(*this) * kTroopDropDistance;
    const int16_t type = m_Team == 1 ? kDropshipTroopTypeTeam1 : kDropshipTroopType;
    CBaseEntity* soldier = SpawnEntity(-1, type, at.x, kHelicopterGroundLevel, at.z, true);
    // The timer is already stamped, so a failed spawn costs no troop and is retried after another
    // interval.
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
    // The doors close once the last soldier has dropped.
    if (--m_TroopsLeft <= 0)
        m_bOpen = false;
}

void CHelicopterEntity::UpdateAltitude()
{
    // Altitude is measured from the fixed ground level, unlike m_HeightAboveGround, which uses the
    // water when it is higher.
    m_AltitudeOverGround = std::fabs(kHelicopterGroundLevel - m_vPosition.y);
    // A rigid-body craft gets only the altitude value. Its orientation is left alone.
    if (m_bUseRigidBody)
        return;
    const float landing = kHelicopterGroundLevel +
                          (m_Type == HELICOPTER_TYPE_TALL ? kHelicopterTallLanding : kHelicopterLanding);
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    // Above the landing height, up leans by 0.33 × move velocity plus a small offset driven by
    // m_Clock3. At or below it, the craft is set down at the landing height with up straight.
    if (m_vPosition.y > landing)
    {
        const float s = g_Engine.m_Clock3;
        up = m_vMoveVelocity * kTiltPerSpeed + D3DXVECTOR3(0.05f * s, 1.0f + 0.025f * s, -0.05f * s);
    }
    else
        m_vPosition.y = landing;
    SetCraftOrientation(*this, up);
}

// ---------------------------------------------------------------------------
// The player's flight.

void CHelicopterEntity::ApplyFlightKeys(const HelicopterKeys& keys, float dt)
{
    // The rates start at zero each call. When opposite keys are both held, the later check wins: A
    // with D turns right at -30, and W with S accelerates backward.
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
    // Throttle is acceleration × dt within the clamp. Velocity is the flat forward direction times
    // throttle, and the position moves by velocity × 2000 × dt.
    m_Throttle = std::clamp(acceleration * dt, kInputMinThrottle, kInputMaxThrottle);
    m_vMoveVelocity = CraftFlatForward(*this) * m_Throttle;
    m_vPosition += m_vMoveVelocity * kInputMoveScale * dt;
}

void CHelicopterEntity::ProcessInput()
{
    double now = 0.0;
    float dt = 0.0f;
    // When BeginCraftInput declines, neither the flight nor the camera is updated.
    if (!BeginCraftInput(*this, kMaxInputStepMs, &now, &dt))
        return;
    m_YawRate = 0.0f;
    m_ClimbRate = 0.0f;
    m_Throttle = 0.0f;
    HelicopterKeys keys;
    // While typing or dead, no key is read. The craft still moves through ApplyFlightKeys with the
    // default keys, and the camera is still placed.
    if (!g_VehicleServices.m_pfnIsTextEntryActive() && m_State != kStateDead)
    {
        keys.turnLeft = KeyDown(DIK_A);
        keys.turnRight = KeyDown(DIK_D);
        keys.forward = KeyDown(DIK_W);
        keys.backward = KeyDown(DIK_S);
        keys.climb = KeyDown(DIK_Q);
        keys.descend = KeyDown(DIK_Z);
        // This static is shared by every helicopter. Its far-past start lets the first press cycle
        // the camera at once.
        static double s_CameraCycleTime = -1.0e9;
        if (IsActionKeyDown(KEY_ACTION_DRIVE_CYCLE_CAMERA) && now - s_CameraCycleTime > kHelicopterCameraCycleMs)
        {
            s_CameraCycleTime = now;
            g_bFirstPersonCamera = g_bFirstPersonCamera ? 0 : 1;
        }
        if (KeyDown(DIK_C))
            g_WatercraftServices.m_pfnToggleCinematicCamera();
        // The door toggles only on dropships, at most once per kDoorToggleMs. The same cue plays
        // on opening and on closing.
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
    // The POV hat reports hundredths of a degree, with 0xFFFFFFFF meaning centred. For example,
    // 9000 adds π/2 to the yaw per call.
    if (g_Engine.m_DirectInput.m_JoystickReady && stick.povs[0] != 0xFFFFFFFFu)
        camera.m_Yaw += static_cast<float>(stick.povs[0]) / 36000.0f * 6.2831855f;
    const D3DXVECTOR3 eyeModel(-15.0f, 49.0f, 172.0f);
    // When the variant places the camera, the orbit camera is skipped.
    if (PlaceDrivingCameraVariant(*this, eyeModel, static_cast<float>(g_Engine.m_DirectInput.m_MouseState.lX)))
        return;
    CraftOrbit orbit;
    orbit.yaw = &camera.m_Yaw;
    orbit.pitch = &camera.m_Pitch;
    orbit.distance = &camera.m_Distance;
    orbit.turnFactor = kCameraFactor;
    orbit.wheelFactor = kCameraFactor;
    orbit.turnPitch = true;
    orbit.maxDistance = kOrbitMaxDistance;
    // The look-at point is raised by a third of the scaled size. The reach is two ninths of it.
    orbit.lookAtRaise = m_Size * 0.33f * kCraftModelScale;
    orbit.reach = m_Size * 2.0f * kCraftModelScale / 9.0f;
    orbit.waterLimit = false;
    PlaceCraftOrbitCamera(m_vPosition, orbit);
}

// ---------------------------------------------------------------------------
// HUD.

void CHelicopterEntity::MakeHudText(char* text, int size)
{
    const int32_t full = GetDefaultHealth();
    // Zero full health gives 0 % instead of a division by zero. For example, 30 of 120 gives 25 %.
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
    // The beep needs a live craft at or below the warning fraction, and sounds at most once per
    // 1.5 s on a global timer.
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
    // The text sits h + 25 pixels above the bottom of the screen.
    const float y = static_cast<float>(height - (h + 25));
    if (show != 0)
    {
        if (alive && font != nullptr)
        {
            const D3DXCOLOR c = g_WatercraftServices.m_pfnGetWeatherPresetColour();
            const D3DCOLOR colour = D3DCOLOR_ARGB(Channel(c.a), Channel(c.r), Channel(c.g), Channel(c.b));
            // A black copy is drawn first, then the weather-coloured copy one pixel right and down
            // on top of it.
            font->DrawText(0.0f, y, kBlack, text);
            font->DrawText(1.0f, y + 1.0f, colour, text);
            g_VehicleServices.m_pfnRenderObjectivesHUD(show);
        }
        g_VehicleServices.m_pfnRenderRespawnScreen(show);
        return;
    }
    // With show zero, a panel sprite is drawn in place of the text, and only this path draws the
    // hit flash.
    if (alive)
    {
        g_VehicleServices.m_pfnDrawSprite((w + 4.0f) / kSpriteTexture, h + 4.0f, 2.0f, y - 2.0f, kPanel);
        g_VehicleServices.m_pfnRenderObjectivesHUD(show);
    }
    g_VehicleServices.m_pfnRenderRespawnScreen(show);
    DrawCraftHitFlash(*this, now, width, height);
}
