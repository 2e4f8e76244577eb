/*
 * Places the view for the player's vehicle each frame. TurnDrivingCamera folds the frame's mouse,
 * stick, wheel and zoom input into the shared g_DrivingCamera yaw, pitch and distance.
 * PlaceDrivingCamera then hands off to PlaceDrivingCameraVariant for the cinematic or first-person
 * case, or else builds a follow or orbit eye around a target raised above the vehicle's bone 0.
 * The first-person, follow and orbit paths all finish in SetDrivingView. Zoom and direction easing
 * are timed against m_ZoomTime and m_DirectionTime, so a long gap between calls is clamped rather
 * than applied in full.
 */
#include "entities/VehicleCamera.h"

#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityWorldServices.h"
#include "entities/PlayerView.h"
#include "entities/VehicleControls.h"
#include "entities/VehicleServices.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Camera.h"
#include "render/ViewState.h"

#include <algorithm>
#include <cmath>

DrivingCameraState g_DrivingCamera;

namespace
{
    // Converts model units to world units; it scales the first-person eye, the target lift, the
    // reach and the follow offset.
    const float kModelScale = 0.225f;
    // Radians-to-degrees factor (180/pi), used to turn atan2 results into the degrees
    // SetDrivingView takes.
    const float kDegrees = 57.29577951309679f;

    float Sensitivity()
    {
        return static_cast<float>(g_MouseSensitivity);
    }

    // Only the height changes: the eye rises to the highest of its own y, kOrbitMinHeight and the
    // water height plus kOrbitWaterClearance, and x and z stay as they are.
    D3DXVECTOR3 KeepAboveGround(D3DXVECTOR3 eye)
    {
        const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
        eye.y = std::max({ eye.y, kOrbitMinHeight, water + kOrbitWaterClearance });
        return eye;
    }

    // atan2(across, dy) is the angle from straight down, so subtracting 90 gives the angle from
    // the horizontal. An eye 10 above the target and 10 across gives 45 - 90 = -45 degrees of
    // pitch. For yaw, a target straight along +x from the eye gives 0 - 90 = -90.
    void LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
    {
        const float across = sqrtf((eye.x - target.x) * (eye.x - target.x) + (eye.z - target.z) * (eye.z - target.z));
        const float pitch = atan2f(across, eye.y - target.y) * kDegrees - 90.0f;
        const float yaw = atan2f(target.z - eye.z, target.x - eye.x) * kDegrees - 90.0f;
        SetDrivingView(eye, pitch, yaw);
    }
}

// Roll is always zero and the position is stored negated. The frustum gets yaw + 90, which undoes
// the -90 that LookAt subtracts. Angles and position are written before UpdateViewMatrices so that
// the matrices are built from this frame's values.
void SetDrivingView(const D3DXVECTOR3& eye, float pitchDegrees, float yawDegrees)
{
    g_Engine.m_vViewAngles = D3DXVECTOR3(pitchDegrees, yawDegrees, 0.0f);
    g_Engine.m_vViewPosition = -eye;
    SetupViewFrustum(yawDegrees + 90.0f);
    g_Engine.UpdateViewMatrices();
}

float DrivingCameraZoomStep(const VehicleControlInput& input, double now)
{
    // The clamp keeps a clock that runs backwards from adding zoom, and keeps a long pause from
    // zooming more than 1000 ms worth at once.
    const double elapsed = std::clamp(now - g_DrivingCamera.m_ZoomTime, 0.0, kMaxZoomStepMs);
    // The time is stored even when no zoom key is held, so a later press counts only the time
    // since the previous call. For example, 16 ms with zoomIn held gives -0.02 x 16 = -0.32, and
    // holding both keys cancels out.
    g_DrivingCamera.m_ZoomTime = now;
    float change = 0.0f;
    if (input.zoomIn)
        change -= kZoomPerMs * static_cast<float>(elapsed);
    if (input.zoomOut)
        change += kZoomPerMs * static_cast<float>(elapsed);
    return change;
}

void TurnDrivingCamera(const VehicleControlInput& input, bool aimingTurret, float rate, double now)
{
    DrivingCameraState& camera = g_DrivingCamera;
    // Mouse x always turns the orbit yaw, while mouse y changes pitch only when the turret is not
    // being aimed. The pad's right stick, scaled by rate, acts in both cases.
    camera.m_Yaw -= input.mouseX * Sensitivity();
    if (!aimingTurret)
        camera.m_Pitch += input.mouseY * Sensitivity() * g_MouseYFactor;
    if (input.padConnected)
    {
        camera.m_Yaw -= rate * input.rightStickX * 3.5f;
        camera.m_Pitch -= input.rightStickY * rate * 1.5f;
    }
    // Pitch is held within about -100 to +15 degrees (stored in radians). Distance is held within
    // 1..10 after the wheel (3 x sensitivity per wheel unit, in the opposite direction) and the
    // timed zoom keys have both been added.
    camera.m_Pitch = std::clamp(camera.m_Pitch, kDrivingCameraMinPitch, kDrivingCameraMaxPitch);
    camera.m_Distance -= input.mouseWheel * Sensitivity() * 3.0f;
    camera.m_Distance += DrivingCameraZoomStep(input, now);
    camera.m_Distance = std::clamp(camera.m_Distance, kDrivingCameraMinDistance, kDrivingCameraMaxDistance);
}

bool PlaceDrivingCameraVariant(CBaseEntity& vehicle, const D3DXVECTOR3& eyeModel, float mouseX)
{
    // Cinematic takes precedence over first-person. A false return means neither flag is set, and
    // the caller builds the orbit or follow camera itself.
    if (g_bCinematicCamera)
    {
        PlaceFlyByView(vehicle);
        return true;
    }
    if (!g_bFirstPersonCamera)
        return false;
    DrivingCameraState& camera = g_DrivingCamera;
    D3DXVECTOR3 eye;
    // The interior eye is rotated by the vehicle's orientation, then scaled to world units and
    // moved to the vehicle's position.
    D3DXVec3TransformCoord(&eye, &eyeModel, &vehicle.m_matOrientation);
    eye = eye * kModelScale + vehicle.m_vPosition;
    // The look offset builds up over frames at 30 x sensitivity degrees per mouse unit and stays
    // within ±kFirstPersonLookLimit. The pitch comes from the engine's current view angles, so it
    // is whatever the previous view left.
    camera.m_LookOffset = std::clamp(camera.m_LookOffset - mouseX * Sensitivity() * 30.0f, -kFirstPersonLookLimit,
                                     kFirstPersonLookLimit);
    SetDrivingView(eye, g_Engine.m_vViewAngles.x, vehicle.m_Heading + camera.m_LookOffset);
    return true;
}

void PlaceDrivingCamera(CBaseEntity& vehicle, bool aimingTurret, const D3DXVECTOR3& eyeModel, float mouseX,
                        double now)
{
    if (PlaceDrivingCameraVariant(vehicle, eyeModel, mouseX))
        return;
    DrivingCameraState& camera = g_DrivingCamera;
    D3DXVECTOR3 target;
    // The target is bone 0 raised by 0.65 x size in world units. Below the maximum distance it is
    // lowered by (10 - distance) x size x 0.01. With size 10 and distance 4 this is +1.4625 then
    // -0.6.
    vehicle.GetBoneWorldPosition(&target, 0);
    target.y += vehicle.m_Size * 0.65f * kModelScale;
    if (camera.m_Distance < kDrivingCameraMaxDistance)
        target.y -= (kDrivingCameraMaxDistance - camera.m_Distance) * vehicle.m_Size * 0.01f;

    // The ease fraction is the time since the last step over 110 ms, capped at 1. At 55 ms the
    // direction moves halfway toward the yaw's direction. The result is not renormalised.
    const float ease = static_cast<float>(std::clamp((now - camera.m_DirectionTime) / kDrivingCameraEaseMs, 0.0, 1.0));
    camera.m_DirectionTime = now;
    const D3DXVECTOR3 wanted(cosf(camera.m_Yaw), 0.0f, sinf(camera.m_Yaw));
    camera.m_vDirection += (wanted - camera.m_vDirection) * ease;

    const float distance = aimingTurret ? kDrivingCameraAimDistance : camera.m_Distance;
    // With size 10 and distance 7, reach = 10 x 2 x 0.225 / 5 x 7 = 6.3. When the turret is aimed,
    // the fixed distance 2 gives 1.8.
    const float reach = vehicle.m_Size * 2.0f * kModelScale / 5.0f * distance;
    if (g_bFollowCamera)
    {
        // The follow offset is reach up and 4 x reach along model z. After rotation it is mirrored
        // in x and z, scaled by kModelScale and added to the vehicle's position. The pitch aims at
        // the target and the yaw is the vehicle's heading.
        const D3DXVECTOR3 local(0.0f, reach, 4.0f * reach);
        D3DXVECTOR3 turned;
        D3DXVec3TransformCoord(&turned, &local, &vehicle.m_matOrientation);
        const D3DXVECTOR3 eye = KeepAboveGround(vehicle.m_vPosition +
                                                D3DXVECTOR3(-turned.x, turned.y, -turned.z) * kModelScale);
        const float across = sqrtf((eye.x - target.x) * (eye.x - target.x) + (eye.z - target.z) * (eye.z - target.z));
        SetDrivingView(eye, atan2f(across, eye.y - target.y) * kDegrees - 90.0f, vehicle.m_Heading);
        return;
    }
    // The orbit steps back from the target along the eased direction, then rises by reach x
    // sin(pitch), so a negative pitch lowers the eye until KeepAboveGround stops it.
    D3DXVECTOR3 eye = target - camera.m_vDirection * reach;
    eye.y += reach * sinf(camera.m_Pitch);
    LookAt(KeepAboveGround(eye), target);
}
