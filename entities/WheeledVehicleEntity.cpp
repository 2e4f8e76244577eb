/*
 * Drives the physics-type-4 vehicle. ProcessInput orbits the driving camera by the zoom keys, the
 * mouse and the wheel. It then reads W, S, A and D, updates the class-wide steering and, when
 * there is a rigid body, places the body directly at the new position with its velocity zeroed.
 * Update only keeps a vehicle without a physics vehicle on the ground, and the HUD draws nothing.
 */
#include "entities/WheeledVehicleEntity.h"

#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleControls.h"
#include "entities/VehicleServices.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/GUI.h"

#include <algorithm>
#include <cmath>

float WheeledVehicleSteering = 0.0f;

namespace
{
    const float kModelScale = 0.225f;

    bool KeyDown(uint8_t code)
    {
        // A code of 0 stands for an unbound key and reads as up. Otherwise the high bit of
        // DirectInput's key state marks the key as down.
        return code != 0 && (g_Engine.m_DirectInput.m_KeyState[code] & 0x80) != 0;
    }
}

float WheeledDriveInput(const WheeledVehicleKeys& keys)
{
    // Backward is checked first, so holding both W and S gives 1.
    if (keys.backward)
        return 1.0f;
    return keys.forward ? -1.0f : 0.0f;
}

void SteerWheeledVehicles(const WheeledVehicleKeys& keys, float frameFactor)
{
    // Left or right steps the shared steering by 0.1 x frameFactor within -1..1, and left wins
    // when both are held. With neither key, the steering decays, so 0.5 becomes 0.475.
    if (keys.left)
        WheeledVehicleSteering = std::min(WheeledVehicleSteering + frameFactor * kWheeledSteeringStep, 1.0f);
    else if (keys.right)
        WheeledVehicleSteering = std::max(WheeledVehicleSteering - frameFactor * kWheeledSteeringStep, -1.0f);
    else
        WheeledVehicleSteering *= kWheeledSteeringDecay;
}

CWheeledVehicleEntity::CWheeledVehicleEntity()
{
}

void CWheeledVehicleEntity::PrintStateToConsole()
{
    PrintEntityState("CWheeledVehicleEntity", "Wheeled Vehicle");
}

void CWheeledVehicleEntity::Update(int32_t /*a*/, int32_t /*b*/)
{
    if (!m_bUseVehicle)
        PlaceOnGround(m_Heading, false, false);
}

void CWheeledVehicleEntity::RenderHUD(uint8_t /*show*/)
{
}

int32_t CWheeledVehicleEntity::GetPhysicsType()
{
    return kPhysicsWheeled;
}

// The pause flag does not stop it; an open window does.
void CWheeledVehicleEntity::ProcessInput()
{
    // Only an open GUI window stops the camera and driving here.
    if (g_Engine.m_GUI.openCount > 0)
        return;
    const double now = GetTimerTime();
    VehicleControlInput input = ReadVehicleControlInput();
    // Only the keys zoom this camera; the pad's shoulders do not.
    input.zoomIn = KeyDown(g_KeyBindings[KEY_ACTION_ZOOM_CAMERA_OUT]) || KeyDown(DIK_ADD);
    input.zoomOut = KeyDown(g_KeyBindings[KEY_ACTION_ZOOM_CAMERA_IN]) || KeyDown(DIK_SUBTRACT);
    DrivingCameraState& camera = g_DrivingCamera;
    // Zoom, mouse and wheel all change the distance before the clamp, so the final value always
    // stays within kOrbitMinDistance..kOrbitMaxDistance.
    camera.m_Distance += DrivingCameraZoomStep(input, now);
    camera.m_Yaw -= input.mouseX * kWheeledCameraFactor;
    camera.m_Pitch = std::clamp(camera.m_Pitch + input.mouseY * kWheeledCameraFactor, -kOrbitPitchLimit,
                                kOrbitPitchLimit);
    camera.m_Distance -= input.mouseWheel * kWheeledCameraFactor;
    camera.m_Distance = std::clamp(camera.m_Distance, kOrbitMinDistance, kOrbitMaxDistance);

    const D3DXVECTOR3 target = m_vPosition + D3DXVECTOR3(0.0f, m_Size * 0.5f * kModelScale, 0.0f);
    // The orbit radius grows with the size and the distance. A size of 10 at distance 5 gives 10 x
    // 2 x 0.225 / 5 x 5 = 4.5.
    const float reach = m_Size * 2.0f * kModelScale / 5.0f * camera.m_Distance;
    D3DXVECTOR3 eye = target - D3DXVECTOR3(cosf(camera.m_Yaw), 0.0f, sinf(camera.m_Yaw)) * reach;
    eye.y += reach * sinf(camera.m_Pitch);
    const float water = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
    // The eye is kept above both kOrbitMinHeight and the water height plus its clearance.
    eye.y = std::max({ eye.y, kOrbitMinHeight, water + kOrbitWaterClearance });
    const float across = sqrtf((eye.x - target.x) * (eye.x - target.x) + (eye.z - target.z) * (eye.z - target.z));
    SetDrivingView(eye, atan2f(across, eye.y - target.y) * 57.29578f - 90.0f,
                   atan2f(target.z - eye.z, target.x - eye.x) * 57.29578f - 90.0f);

    // While text is being entered, the camera still moves but the driving keys are ignored.
    if (input.textEntry)
        return;
    WheeledVehicleKeys keys;
    keys.forward = KeyDown(DIK_W);
    keys.backward = KeyDown(DIK_S);
    keys.left = KeyDown(DIK_A);
    keys.right = KeyDown(DIK_D);
    const float f = static_cast<float>(g_FrameStep);
    const float drive = WheeledDriveInput(keys);
    SteerWheeledVehicles(keys, f);
    // Without a rigid body, the steering still changes but the heading and position do not.
    if (m_pRigidBody == nullptr)
        return;
    m_Heading += WheeledVehicleSteering * f;
    // Forward is the orientation's third row with its y dropped and then normalised, so the move
    // stays level whatever the pitch.
    D3DXVECTOR3 forward(m_matOrientation(2, 0), 0.0f, m_matOrientation(2, 2));
    D3DXVec3Normalize(&forward, &forward);
    const D3DXVECTOR3 to = m_vPosition + forward * drive * f;
    CHavok::SetBodyPosition(m_pRigidBody, to.x, to.y, to.z);
    // Zeroing the linear velocity makes the body hold the placed position instead of carrying on
    // under physics.
    CHavok::SetBodyLinearVelocity(m_pRigidBody, 0.0f, 0.0f, 0.0f);
    CHavok::AddBodyAngularVelocity(m_pRigidBody, 0.0f, 0.0f, 0.0f);
    CHavok::SetBodyRotation(m_matOrientation, m_pRigidBody);
}
