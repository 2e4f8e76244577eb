/*
 * Drives the free-flight camera and the camera types of the controlled entity. Each frame,
 * ProcessInput turns mouse, pad and keys into angles and a smoothed flight velocity. Update then
 * builds the orientation from the angles, moves and clamps the position and refreshes the
 * territory flag, and ApplyToView copies the result into the engine's view. FlightDirection in
 * ProcessInput uses the orientation from the previous Update. The camera-type functions share the
 * global type flags and their time stamps, which limit how often a key can take effect. The
 * cinematic fly-by keeps its eye point in globals between calls. Every query to the game goes
 * through g_CameraServices, and each function pointer is checked for null before it is called.
 */
#include "render/Camera.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "engine/KeyBindings.h"
#include "engine/Oculus.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

uint8_t g_bFirstPersonCamera = 0;
uint8_t g_bCinematicCamera = 0;
uint8_t g_bFollowCamera = 0;
double  g_dCameraTypeCycleMs = 0.0;
double  g_dCinematicToggleMs = 0.0;
// Reset to 7 by UpdateFlyByCamera.
float   g_fOrbitCameraDistance = 7.0f;

D3DXVECTOR3 g_vFlyByEye(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_vFlyByAngles(0.0f, 0.0f, 0.0f);
// Matches kFlyByUnplaced, so the first UpdateFlyByCamera always places an eye.
float       g_fFlyByDistance = 99999.0f;
double      g_dFlyByPlacedMs = 0.0;

namespace
{
    // Caps the seconds a single ProcessInput can apply, so a long stall does not swing the view.
    const double kMaxInputStep = 0.05;          // seconds
    // The same cap for movement in Update.
    const double kMaxUpdateStep = 0.1;          // seconds
    const float  kLookRate = 5.0f;
    const float  kMaxLookStep = 15.0f;          // degrees a frame
    const float  kLowestPitch = -40.0f;
    const float  kHighestPitch = 65.0f;
    const float  kMoveStep = 2.0f;
    const float  kPadLookScale = 15.0f;
    const float  kPadDeadZone = 0.001f;
    const float  kFlyingVelocity = 0.1f;        // the global camera counts as flying above this
    // Update writes this ground height every frame, so the flight speed depends only on the
    // camera's height.
    const float  kCameraGroundHeight = 1523.5f;
    const float  kLowestCamera = 1524.5f;
    const float  kHighestCamera = 7000.0f;
    // Half the edge of the square the camera is kept inside, on both x and z.
    const float  kCameraBound = 7125.0f;
    const float  kMinFlightSpeed = 2.0f;
    const float  kMaxFlightSpeed = 5000.0f;
    const float  kWarRoomFlightSpeed = 25.0f;
    const double kTerritoryCheckMs = 500.0;
    const double kCameraTypeCycleMs = 300.0;
    const double kCinematicToggleMs = 500.0;
    const double kCameraMessageMs = 1000.0;
    const float  kFlyByUnplaced = 99999.0f;
    const float  kFlyByLowestEye = 1525.5f;
    const float  kFlyByAboveWater = 2.0f;
    const float  kDegreesPerRadian = 57.2957795f;
    const float  kRadiansPerDegree = 3.14159265358979f / 180.0f;

    // The values index the message table in CycleCameraType and set the cycling order.
    enum CameraType : int
    {
        CAMERA_TYPE_ORBIT        = 0,
        CAMERA_TYPE_FIRST_PERSON = 1,
        CAMERA_TYPE_CINEMATIC    = 2,
        CAMERA_TYPE_FOLLOW       = 3,
        CAMERA_TYPE_COUNT        = 4,
    };

    bool ControlledEntity(CameraSubject* subject)
    {
        // A null function counts as no controlled entity.
        return g_CameraServices.m_pfnGetControlledEntity && g_CameraServices.m_pfnGetControlledEntity(subject);
    }

    double Step(double now, double last, double limit)
    {
        // Converts a gap in milliseconds to seconds. Example: now 1200, last 1000 gives 0.2, which
        // a limit of 0.05 cuts to 0.05; a clock that went backwards gives 0.
        return std::clamp((now - last) / 1000.0, 0.0, limit);
    }

    bool KeyHeld(uint8_t code)
    {
        // The high bit of a DirectInput key byte means the key is down.
        return (g_Engine.m_DirectInput.m_KeyState[code] & 0x80) != 0;
    }

    // This frame's mouse movement as the free camera takes it.
    void LookDeltas(int* dx, int* dy)
    {
        const CDirectInput& input = g_Engine.m_DirectInput;
        float x = static_cast<float>(input.m_MouseState.lX);
        float y = static_cast<float>(input.m_MouseState.lY);
        CameraSubject subject;
        bool middle = (input.m_MouseState.buttons[2] & 0x80) != 0;
        bool flying = D3DXVec3Length(&g_GlobalCamera.m_vVelocity) > kFlyingVelocity;
        // In the strategy view the mouse belongs to the selection unless the
        // player drags with the middle button or the camera is already flying.
        if (!g_Engine.m_bSpectating && !ControlledEntity(&subject) && !middle && !flying)
            x = y = 0.0f;
        if (input.m_PadConnected)
        {
            x += kPadLookScale * input.m_PadLeftStick[0];
            y -= kPadLookScale * input.m_PadLeftStick[1];
        }
        *dx = static_cast<int>(x);
        *dy = static_cast<int>(y);
    }

    D3DXVECTOR3 FlightDirection(const D3DXQUATERNION& orientation)
    {
        const CDirectInput& input = g_Engine.m_DirectInput;
        D3DXVECTOR3 move(0.0f, 0.0f, 0.0f);
        bool held = false;
        struct Binding { int action; float x, z; };
        // Left adds positive x and right negative x. Update's axis swap maps these onto world z.
        const Binding kBindings[] = {
            { KEY_ACTION_MOVE_CAMERA_FORWARD, 0.0f, kMoveStep },  { KEY_ACTION_MOVE_CAMERA_BACKWARD, 0.0f, -kMoveStep },
            { KEY_ACTION_MOVE_CAMERA_LEFT, kMoveStep, 0.0f },     { KEY_ACTION_MOVE_CAMERA_RIGHT, -kMoveStep, 0.0f },
        };
        for (const Binding& binding : kBindings)
            if (IsActionKeyDown(binding.action))
            {
                move.x += binding.x;
                move.z += binding.z;
                held = true;
            }
        D3DXVECTOR3 pad(0.0f, 0.0f, 0.0f);
        if (input.m_PadConnected)
            pad = D3DXVECTOR3(-input.m_PadRightStick[0], 0.0f,
                              input.m_PadRightStick[1] + input.m_PadTriggers[1] - input.m_PadTriggers[0]);
        // With no key held and the pad inside the dead zone, the target is zero, so the velocity
        // eases to rest.
        if (!held && std::fabs(pad.x) < kPadDeadZone && std::fabs(pad.z) < kPadDeadZone)
            return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        move += pad;
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &orientation);
        D3DXVECTOR4 turned;
        D3DXVec3Transform(&turned, &move, &rotation);
        D3DXVECTOR3 direction(turned.x, turned.y, turned.z);
        if (turned.w != 0.0f)
            direction /= turned.w;
        // Normalising keeps only the direction: a diagonal is as fast as a straight move, and the
        // pad's magnitude is lost.
        return Vec3Helpers::SafeNormalize(direction);
    }

    D3DXQUATERNION OrientationFromAngles(D3DXVECTOR3 angles)
    {
        // In VR the head's orientation is added to the angles before the quaternion is built.
        if (IsVRActive())
        {
            angles.x += g_HeadOrientation[1];
            angles.z -= g_HeadOrientation[2];
            angles.y += g_HeadOrientation[0];
        }
        const D3DXVECTOR3 xAxis(1.0f, 0.0f, 0.0f), yAxis(0.0f, 1.0f, 0.0f), zAxis(0.0f, 0.0f, 1.0f);
        D3DXQUATERNION q, r;
        D3DXQuaternionIdentity(&q);
        D3DXQuaternionRotationAxis(&r, &xAxis, angles.x * kRadiansPerDegree);
        D3DXQuaternionMultiply(&q, &q, &r);
        D3DXQuaternionRotationAxis(&r, &zAxis, angles.z * kRadiansPerDegree);
        D3DXQuaternionMultiply(&q, &q, &r);
        // Yaw is applied last, with an extra 90 degrees.
        D3DXQuaternionRotationAxis(&r, &yAxis, (angles.y + 90.0f) * kRadiansPerDegree);
        D3DXQuaternionMultiply(&q, &q, &r);
        return q;
    }

    void UpdateTerritory(CCamera& camera, double now)
    {
        const D3DXVECTOR2* vertices = nullptr;
        int count = 0;
        // With no service, or no territory tracked, the flag is cleared on every call, not just
        // every 500 ms.
        if (!g_CameraServices.m_pfnGetTrackedTerritory ||
            !g_CameraServices.m_pfnGetTrackedTerritory(&vertices, &count))
        {
            camera.m_bInTerritory = 0;
            return;
        }
        // Once a territory is tracked, the point-in-polygon test reruns at most every 500 ms; the
        // first test waits until the timer reaches 500.
        if (now - camera.m_dLastTerritoryCheckMs < kTerritoryCheckMs)
            return;
        camera.m_dLastTerritoryCheckMs = now;
        camera.m_bInTerritory = IsPointInPolygon(count, vertices, camera.m_vPosition.x, camera.m_vPosition.z) ? 1 : 0;
    }

    void ShowMessage(const char* text)
    {
        if (g_CameraServices.m_pfnShowScreenMessage)
            g_CameraServices.m_pfnShowScreenMessage(text, kCameraMessageMs);
        else
            g_Console.Printf("%s", text);
    }

    float RandomUnit()
    {
        // Gives a value in 0..1.
        return static_cast<float>(sys::rand()) / static_cast<float>(sys::kRandMax);
    }
}

CCamera::CCamera()
    : m_bEnabled(1),
      m_iMode(0),
      m_dLastUpdateMs(0.0),
      m_dLastInputMs(0.0),
      m_fGroundHeight(0.0f),
      m_qOrientation(0.0f, 0.0f, 0.0f, 1.0f),
      m_vPosition(0.0f, 0.0f, 0.0f),
      m_vAngles(0.0f, 0.0f, 0.0f),
      m_vVelocity(0.0f, 0.0f, 0.0f),
      m_bFast(0),
      m_bReserved(1),
      m_fReserved{ 10.0f, 40.0f, -9999.0f },
      m_iReserved(-1),
      m_vReserved{ D3DXVECTOR3(-9999.0f, -9999.0f, -9999.0f), D3DXVECTOR3(-9999.0f, -9999.0f, -9999.0f) },
      m_dReserved{ 1.0, 0.0 },
      m_iReserved2(-1),
      m_szName{},
      m_iReserved3(0),
      m_fReserved2{},
      m_dReserved2(0.0),
      m_fReserved3(99999.0f),
      m_pReserved(nullptr),
      m_dLastTerritoryCheckMs(0.0),
      m_bInTerritory(0)
{
    // The name is written again after the zero initialisation.
    snprintf(m_szName, sizeof(m_szName), "%s", "Camera Name");
}

// Mouse and pad turn the camera; the camera keys and the pad set the
// direction of flight, which the velocity follows smoothly so that the
// camera eases into and out of motion.
void CCamera::ProcessInput()
{
    // The time stamp is not advanced while the console is open; the next frame's step is capped at
    // 0.05 s anyway.
    if (g_Engine.m_Console.m_Visible)
        return;
    double now = GetTimerTime();
    float dt = static_cast<float>(Step(now, m_dLastInputMs, kMaxInputStep));
    m_dLastInputMs = now;

    int dx = 0, dy = 0;
    LookDeltas(&dx, &dy);
    // Example: dx 10 at dt 0.016 turns the yaw by 5 × 10 × 0.016 = 0.8 degrees; any single step is
    // limited to 15 degrees.
    m_vAngles.y -= std::clamp(kLookRate * dx * dt, -kMaxLookStep, kMaxLookStep);
    m_vAngles.x -= std::clamp(kLookRate * dy * dt, -kMaxLookStep, kMaxLookStep);
    m_vAngles.x = std::clamp(m_vAngles.x, kLowestPitch, kHighestPitch);
    m_vAngles.z = 0.0f;

    m_bFast = KeyHeld(DIK_LSHIFT) ? 1 : 0;
    D3DXVECTOR3 target = FlightDirection(m_qOrientation);
    float k = std::clamp(gv_camera_blend_factor * dt, 0.0f, 1.0f);
    // A linear blend toward the target. With a factor of 4 and dt 0.05, k is 0.2, so the velocity
    // covers a fifth of the gap per frame; k reaching 1 snaps it to the target. Blending between
    // vectors of at most unit length keeps the velocity within unit length.
    m_vVelocity += (target - m_vVelocity) * k;
}

void CCamera::Update()
{
    double now = GetTimerTime();
    float dt = static_cast<float>(Step(now, m_dLastUpdateMs, kMaxUpdateStep));
    m_dLastUpdateMs = now;

    m_qOrientation = OrientationFromAngles(m_vAngles);
    // The orientation turns by a further 90 degrees of yaw, so the flight
    // direction's x drives the world z and its z the world x.
    float s = GetCameraFlightSpeed(*this);
    m_vPosition.x += m_vVelocity.z * dt * s;
    // Vertical velocity is subtracted.
    m_vPosition.y -= m_vVelocity.y * dt * s;
    m_vPosition.z += m_vVelocity.x * dt * s;

    m_fGroundHeight = kCameraGroundHeight;
    // The clamps run after the move, so a position written by SetCameraPosition is pulled inside
    // the world here.
    m_vPosition.y = std::clamp(m_vPosition.y, kLowestCamera, kHighestCamera);
    m_vPosition.x = std::clamp(m_vPosition.x, -kCameraBound, kCameraBound);
    m_vPosition.z = std::clamp(m_vPosition.z, -kCameraBound, kCameraBound);
    UpdateTerritory(*this, now);
}

void CCamera::ApplyToView()
{
    // The view position is stored negated.
    g_Engine.m_vViewPosition = -m_vPosition;
    g_Engine.m_vViewAngles = m_vAngles;
    g_Engine.m_fViewGroundHeight = m_fGroundHeight;
}

float GetCameraFlightSpeed(const CCamera& camera)
{
    // Example: height 1600 over ground 1523.5 gives 76.5 × 5 + 2 = 384.5, or 769 while fast. At
    // 2523.5 it would be 5002, which is cut to 5000.
    float s = std::fabs(camera.m_vPosition.y - camera.m_fGroundHeight) * 5.0f + 2.0f;
    if (g_CameraServices.m_pfnIsWarRoomView && g_CameraServices.m_pfnIsWarRoomView())
        s = kWarRoomFlightSpeed;
    s = std::max(s, kMinFlightSpeed);
    if (s >= kMaxFlightSpeed)
        s = kMaxFlightSpeed;
    return camera.m_bFast ? s * 2.0f : s;
}

void CycleCameraType()
{
    double now = GetTimerTime();
    // Presses within 300 ms of the last accepted one are ignored.
    if (now - g_dCameraTypeCycleMs < kCameraTypeCycleMs)
        return;
    g_dCameraTypeCycleMs = now;
    // When more than one flag is set, follow wins, then cinematic, then first person.
    int current = g_bFollowCamera ? CAMERA_TYPE_FOLLOW
                : g_bCinematicCamera ? CAMERA_TYPE_CINEMATIC
                : g_bFirstPersonCamera ? CAMERA_TYPE_FIRST_PERSON : CAMERA_TYPE_ORBIT;
    int next = (current + 1) % CAMERA_TYPE_COUNT;
    CameraSubject subject;
    // A soldier on foot has nothing to follow.
    if (next == CAMERA_TYPE_FOLLOW && ControlledEntity(&subject) && subject.physicsType == 2 && subject.seat == -1)
        next = CAMERA_TYPE_ORBIT;
    g_bFirstPersonCamera = next == CAMERA_TYPE_FIRST_PERSON ? 1 : 0;
    g_bCinematicCamera = next == CAMERA_TYPE_CINEMATIC ? 1 : 0;
    g_bFollowCamera = next == CAMERA_TYPE_FOLLOW ? 1 : 0;
    const char* const kMessages[CAMERA_TYPE_COUNT] = { "Orbit Camera", "First Person Camera", "Cinematic Camera",
                                                       "Follow Camera" };
    ShowMessage(kMessages[next]);
}

void ToggleCinematicCamera()
{
    double now = GetTimerTime();
    if (now - g_dCinematicToggleMs < kCinematicToggleMs)
        return;
    g_dCinematicToggleMs = now;
    g_bCinematicCamera = g_bCinematicCamera ? 0 : 1;
    // Resetting the distance makes the next UpdateFlyByCamera place a new eye.
    g_fFlyByDistance = kFlyByUnplaced;
    g_dFlyByPlacedMs = 0.0;
}

namespace
{
    float FlyByScale(const CameraSubject& entity)
    {
        switch (entity.physicsType)
        {
        // A treaded vehicle scales with its speed, with 1 as the floor. Example: speed 150 gives
        // 3, so the eye sits 480 ahead and is replaced once it is more than 600 away.
        case 3:  return std::max(1.0f, std::fabs(entity.vehicleSpeed / 50.0f));
        case 2:  return 0.5f;
        case 5:  return 8.0f;
        default: return 1.0f;
        }
    }

    void PlaceFlyByEye(const CameraSubject& entity, const D3DXVECTOR3& direction, float p)
    {
        D3DXVECTOR3 eye = entity.position + direction * (160.0f * p);
        // The height is 10 above the entity, plus or minus up to 4.
        float height = entity.position.y + 10.0f + 4.0f * (2.0f * RandomUnit() - 1.0f);
        g_vFlyByEye = D3DXVECTOR3(-eye.x, -height, -eye.z);
        g_dFlyByPlacedMs = GetTimerTime();
        if (entity.physicsType == 5)
            g_vFlyByEye.y += static_cast<float>(sys::rand() % 200 - 100);
        float water = g_CameraServices.m_pfnGetWaterHeight ? g_CameraServices.m_pfnGetWaterHeight() : 0.0f;
        // A minimum on the negated height means the eye's world height is at least 1525.5 and at
        // least 2 above the water.
        g_vFlyByEye.y = std::min(g_vFlyByEye.y, -kFlyByLowestEye);
        g_vFlyByEye.y = std::min(g_vFlyByEye.y, -(water + kFlyByAboveWater));
    }
}

void UpdateFlyByCamera(const CameraSubject& entity, D3DXVECTOR3* eye, D3DXVECTOR3* angles)
{
    // The third row of the transform is the entity's local z axis.
    D3DXVECTOR3 direction(entity.transform.m[2][0], entity.transform.m[2][1], entity.transform.m[2][2]);
    direction = Vec3Helpers::SafeNormalize(direction);
    if (entity.physicsType == 2)
        direction.z = -direction.z;
    float p = FlyByScale(entity);
    // A new eye is placed only when the last distance exceeds 200 × p.
    if (200.0f * p < g_fFlyByDistance)
        PlaceFlyByEye(entity, direction, p);

    D3DXVECTOR3 target = entity.position + D3DXVECTOR3(0.0001f, 10.0f, 0.0001f);
    D3DXVECTOR3 eyeWorld = -g_vFlyByEye;
    D3DXVECTOR3 toTarget = target - eyeWorld;
    float distance = D3DXVec3Length(&toTarget);
    // The target stands 10 units above the entity, so the eye meets it only
    // by accident; a zero distance looks level.
    float pitch = distance > 0.0f ? kDegreesPerRadian * (target.y - eyeWorld.y) / distance : 0.0f;
    float yaw = GetHeadingDegrees(-target.x, -target.z, g_vFlyByEye.x, g_vFlyByEye.z);
    g_vFlyByAngles = D3DXVECTOR3(pitch, yaw, 0.0f);
    // Stored so that the next call can decide whether to place a new eye.
    g_fFlyByDistance = distance;
    g_fOrbitCameraDistance = 7.0f;
    g_bFirstPersonCamera = 0;
    bool aiming = g_CameraServices.m_pfnIsAiming && g_CameraServices.m_pfnIsAiming();
    if (!aiming && g_CameraServices.m_pfnClearAimViewAngles)
        g_CameraServices.m_pfnClearAimViewAngles();
    // Either output may be null; the globals are updated regardless.
    if (eye)
        *eye = g_vFlyByEye;
    if (angles)
        *angles = g_vFlyByAngles;
}

void SetCameraPosition(float x, float y, float z)
{
    // No clamping happens here; Update clamps the position on its next run.
    g_GlobalCamera.m_vPosition = D3DXVECTOR3(x, y, z);
}
