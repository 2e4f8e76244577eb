// entities/VehicleCamera.h
//
// The driving camera of the one vehicle under the player's control, shared
// by the vehicle classes. It orbits the vehicle (mouse and right stick turn
// it, the wheel, the zoom keys and the shoulder buttons change its distance
// within 1..10), with the flat look direction eased over 110 ms; the follow
// camera sits behind and above the vehicle, the first-person camera at the
// vehicle's interior eye, and the cinematic camera is the fly-by camera's.
// Each variant ends by writing the engine's view (negated eye position,
// angles in degrees) and refreshing the view frustum and matrices.
//
// State: one record for all vehicles (g_DrivingCamera); the camera mode flags
// belong to the camera (render/Camera.h).
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

struct VehicleControlInput;
class CBaseEntity;

struct DrivingCameraState
{
    float       m_Yaw = 0.0f;            // radians
    float       m_Pitch = 0.0f;          // radians
    float       m_Distance = 7.0f;
    D3DXVECTOR3 m_vDirection{ 1.0f, 0.0f, 0.0f };   // eased flat look direction
    double      m_DirectionTime = 0.0;   // ms of the last easing step
    double      m_ZoomTime = 0.0;        // ms of the last zoom step
    float       m_LookOffset = 0.0f;     // first-person look, degrees
};

const float  kDrivingCameraMinDistance = 1.0f;
const float  kDrivingCameraMaxDistance = 10.0f;
const float  kDrivingCameraAimDistance = 2.0f;
const float  kDrivingCameraMinPitch = -1.7453293f;
const float  kDrivingCameraMaxPitch = 0.2617994f;
const double kDrivingCameraEaseMs = 110.0;
const float  kZoomPerMs = 0.02f;
const double kMaxZoomStepMs = 1000.0;
const float  kFirstPersonLookLimit = 80.0f;   // degrees either way

extern DrivingCameraState g_DrivingCamera;

// The zoom step: keys by the time since the last step (at most 1000 ms).
// Returns the distance change (positive lengthens).
float DrivingCameraZoomStep(const VehicleControlInput& input, double now);

// The orbit yaw, pitch and distance after this frame's mouse, stick and zoom.
void TurnDrivingCamera(const VehicleControlInput& input, bool aimingTurret, float rate, double now);

// Places the view for the vehicle: the orbit (or, by the camera flags, the
// follow, first-person or cinematic variant). eyeModel is the interior eye
// in model units.
void PlaceDrivingCamera(CBaseEntity& vehicle, bool aimingTurret, const D3DXVECTOR3& eyeModel, float mouseX,
                        double now);

// The cinematic or first-person variant of the driving camera, when its
// flag is on (the vehicle classes and the helicopter share them); false
// when neither is, and the caller places its orbit.
bool PlaceDrivingCameraVariant(CBaseEntity& vehicle, const D3DXVECTOR3& eyeModel, float mouseX);

// Writes the engine's view from an eye and angles in degrees, and refreshes
// the frustum and the view matrices.
void SetDrivingView(const D3DXVECTOR3& eye, float pitchDegrees, float yawDegrees);
