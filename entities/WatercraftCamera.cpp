/*
 * Turns the frame's mouse and zoom keys into the orbit camera of craft and controlled monsters.
 * PlaceBoatOrbitCamera fills a CraftOrbit that points at the driving camera's yaw, pitch and
 * distance, with limits and factors from the craft's size. PlaceCraftOrbitCamera changes those
 * shared values in place, clamps them, places the eye on a sphere around a raised look-at point
 * and hands the view angles to SetDrivingView. CraftZoomStep reads the zoom keys separately for
 * the caller.
 */
#include "entities/WatercraftCamera.h"

#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityWorldServices.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleControls.h"
#include "entities/VehicleHud.h"

#include <algorithm>
#include <cmath>

namespace
{
    const float kDegrees = 57.29577951309679f;
    const float kModelScale = 0.225f;
    const float kBoatOrbitMaxDistance = 30.0f;
}

float CraftZoomStep(double now)
{
    const CDirectInput& devices = g_Engine.m_DirectInput;
    VehicleControlInput input;
    // A key counts as held when bit 0x80 of its DirectInput state is set; either the bound key or
    // the numpad key works.
    input.zoomIn = (devices.m_KeyState[g_KeyBindings[KEY_ACTION_ZOOM_CAMERA_OUT]] & 0x80) != 0 ||
                   (devices.m_KeyState[DIK_ADD] & 0x80) != 0;
    input.zoomOut = (devices.m_KeyState[g_KeyBindings[KEY_ACTION_ZOOM_CAMERA_IN]] & 0x80) != 0 ||
                    (devices.m_KeyState[DIK_SUBTRACT] & 0x80) != 0;
    return DrivingCameraZoomStep(input, now);
}

void PlaceCraftOrbitCamera(const D3DXVECTOR3& position, const CraftOrbit& orbit)
{
    // Horizontal motion lowers the yaw, vertical motion raises the pitch scaled by the Y factor,
    // the wheel shortens the distance; the clamps run even without mouse motion, so out-of-range
    // values are pulled back every frame.
    const MouseState& mouse = g_Engine.m_DirectInput.m_MouseState;
    *orbit.yaw -= static_cast<float>(mouse.lX) * orbit.turnFactor;
    if (orbit.turnPitch)
        *orbit.pitch += static_cast<float>(mouse.lY) * orbit.turnFactor * g_MouseYFactor;
    *orbit.pitch = std::clamp(*orbit.pitch, -kOrbitPitchLimit, kOrbitPitchLimit);
    *orbit.distance -= static_cast<float>(mouse.lZ) * orbit.wheelFactor;
    *orbit.distance = std::clamp(*orbit.distance, kOrbitMinDistance, orbit.maxDistance);

    const D3DXVECTOR3 focus = position + D3DXVECTOR3(0.0f, orbit.lookAtRaise, 0.0f);
    const float reach = orbit.reach * *orbit.distance;
    D3DXVECTOR3 eye(focus.x - reach * cosf(*orbit.yaw) * cosf(*orbit.pitch), focus.y + reach * sinf(*orbit.pitch),
                    focus.z - reach * sinf(*orbit.yaw) * cosf(*orbit.pitch));
    // The floor height is applied first, then the water clearance, so with the water limit set the
    // higher of the two wins.
    eye.y = std::max(eye.y, kOrbitMinHeight);
    if (orbit.waterLimit)
        eye.y = std::max(eye.y, static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight()) + kOrbitWaterClearance);
    // Eye level with the focus gives a pitch of 0; an eye straight above gives -90 degrees.
    const float across = sqrtf((eye.x - focus.x) * (eye.x - focus.x) + (eye.z - focus.z) * (eye.z - focus.z));
    SetDrivingView(eye, atan2f(across, eye.y - focus.y) * kDegrees - 90.0f,
                   atan2f(focus.z - eye.z, focus.x - eye.x) * kDegrees - 90.0f);
}

void PlaceBoatOrbitCamera(const CBaseEntity& craft, float raiseFactor, bool waterLimit)
{
    const float sensitivity = static_cast<float>(g_MouseSensitivity);
    CraftOrbit orbit;
    orbit.yaw = &g_DrivingCamera.m_Yaw;
    orbit.pitch = &g_DrivingCamera.m_Pitch;
    orbit.distance = &g_DrivingCamera.m_Distance;
    orbit.turnFactor = sensitivity;
    orbit.wheelFactor = sensitivity;
    orbit.turnPitch = !g_bAimingTurret;
    orbit.maxDistance = kBoatOrbitMaxDistance;
    orbit.lookAtRaise = craft.m_Size * raiseFactor * kModelScale;
    // Reach is 0.09 of the size: a craft of size 100 at orbit distance 10 sets the eye 90 from the
    // look-at point.
    orbit.reach = craft.m_Size * 2.0f * kModelScale / 5.0f;
    orbit.waterLimit = waterLimit;
    PlaceCraftOrbitCamera(craft.m_vPosition, orbit);
}
