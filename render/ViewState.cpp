/*
 * Keeps the engine's single view state consistent. SetupViewFrustum clamps the pitch, then derives
 * the ground-plane culling triangle and the two heading planes from the view position.
 * UpdateFreeLookCamera moves the view position from the camera keys at an eased speed, then bounds
 * it.
 */
#include "render/ViewState.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "engine/KeyBindings.h"
#include "models/VX_Model.h"
#include "render/CameraServices.h"

#include <algorithm>
#include <cmath>

float g_fFreeLookSpeed = 0.0f;

namespace
{
    const float kCellSize = 25.01220703125f;
    const float kPitchLimit = 65.0f;
    const float kSideSpread = 1.4f;
    const float kNearHeightFactor = 0.03f;
    const float kNearOffset = 3.0f;
    const float kPlaneAhead = 5.0f;
    const float kRadiansPerDegree = 3.14159265358979f / 180.0f;

    const float kFreeLookBase = 50.0f + 0.15f;
    const float kFreeLookFast = 0.0833740234f;
    const float kFreeLookSlow = 0.01429269f;
    const float kFreeLookDecay = 0.5f;
    const float kFreeLookBound = 24320.0f;
    const float kFreeLookLowestEye = 1524.75f;
    const float kViewGroundHeight = 1523.5f;
    const float kMenuLowestEye = 0.1f;

    // Moves along the view with the yaw turned by `turn` degrees and the
    // pitch level, then puts both back.
    void MoveSideways(float turn, float distance)
    {
        // The pitch is zeroed during the move so sideways steps stay level, and yaw and pitch are
        // restored afterwards so the caller's view angles are unchanged.
        D3DXVECTOR3& angles = g_Engine.m_vViewAngles;
        float pitch = angles.x;
        angles.y += turn;
        angles.x = 0.0f;
        MoveCameraAlongView(distance);
        angles.y -= turn;
        angles.x = pitch;
    }
}

void SetupViewFrustum(float headingDegrees)
{
    CGameEngine& engine = g_Engine;
    engine.m_vViewAngles.x = std::clamp(engine.m_vViewAngles.x, -kPitchLimit, kPitchLimit);
    // Example: a view distance of 10 gives a far value of about 250.1, so the far corners sit
    // about 350.2 to each side.
    float far = gv_viewdistance * kCellSize;
    float height = std::fabs(engine.m_vViewPosition.y + engine.m_fViewGroundHeight);
    // The apex lies behind the eye and moves farther back as the eye rises: at height 100, near =
    // -(3 + 3) x 25.012, about -150.1.
    float near = -(height * kNearHeightFactor + kNearOffset) * kCellSize;

    D3DXMATRIX rotation;
    D3DXMatrixIdentity(&rotation);
    SetMatrixRotationXYZ(&rotation, 0.0f, -headingDegrees * kRadiansPerDegree, 0.0f);
    const D3DXVECTOR3 local[3] = { D3DXVECTOR3(near, 0.0f, 0.0f), D3DXVECTOR3(far, 0.0f, kSideSpread * far),
                                   D3DXVECTOR3(far, 0.0f, -kSideSpread * far) };
    for (int i = 0; i < 3; ++i)
    {
        D3DXVECTOR3 corner;
        // The matrix holds only a rotation about the vertical axis, so each corner keeps y = 0 and
        // is stored as (x, z).
        D3DXVec3TransformNormal(&corner, &local[i], &rotation);
        engine.m_vViewCullTriangle[i] = D3DXVECTOR2(corner.x, corner.z);
    }

    float a = headingDegrees * kRadiansPerDegree;
    D3DXVECTOR3 heading(std::cos(a), 0.0f, std::sin(a));
    D3DXPlaneFromPointNormal(&engine.m_ViewPlane, &engine.m_vViewPosition, &heading);
    D3DXVECTOR3 ahead = engine.m_vViewPosition + heading * kPlaneAhead;
    // Both planes use the heading as their normal; the second one sits 5 units farther along it.
    D3DXPlaneFromPointNormal(&engine.m_ViewPlaneAhead, &ahead, &heading);
}

void ResetDefaultView()
{
    g_Engine.m_vViewPosition = D3DXVECTOR3(1000.0f, -1750.0f, 1500.0f);
    g_Engine.m_vViewAngles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_Engine.m_fViewGroundHeight = -1750.0f;
    SetupViewFrustum(90.0f);
}

void UpdateFreeLookCamera()
{
    CGameEngine& engine = g_Engine;
    // The targets are about 4.18 with the fast modifier held and about 0.72 without; each call
    // closes 10% of the gap between the current speed and the target.
    float target = kFreeLookBase * (IsActionKeyDown(KEY_ACTION_CAMERA_FAST_MODIFIER) ? kFreeLookFast : kFreeLookSlow);
    g_fFreeLookSpeed = 0.9f * g_fFreeLookSpeed + 0.1f * target;
    bool forward = IsActionKeyDown(KEY_ACTION_MOVE_CAMERA_FORWARD);
    bool backward = IsActionKeyDown(KEY_ACTION_MOVE_CAMERA_BACKWARD);
    bool left = IsActionKeyDown(KEY_ACTION_MOVE_CAMERA_LEFT);
    bool right = IsActionKeyDown(KEY_ACTION_MOVE_CAMERA_RIGHT);
    if (!forward && !backward && !left && !right)
        g_fFreeLookSpeed = std::max(0.0f, g_fFreeLookSpeed - kFreeLookDecay * static_cast<float>(g_FrameStep));

    float s = static_cast<float>(g_FrameStep) * g_fFreeLookSpeed;
    if (forward)
        MoveCameraAlongView(s);
    if (backward)
        MoveCameraAlongView(-s);
    if (left)
        MoveSideways(-90.0f, -s);
    if (right)
        MoveSideways(90.0f, -s);

    bool menuScene = g_CameraServices.m_pfnIsMainMenuScene && g_CameraServices.m_pfnIsMainMenuScene();
    D3DXVECTOR3& view = engine.m_vViewPosition;
    if (!menuScene)
    {
        engine.m_fViewGroundHeight = kViewGroundHeight;
        // The view position is the negated eye, so capping y at -1524.75 keeps the eye at or above
        // 1524.75.
        view.y = std::min(view.y, -kFreeLookLowestEye);
        view.x = std::clamp(view.x, -kFreeLookBound, kFreeLookBound);
        view.z = std::clamp(view.z, -kFreeLookBound, kFreeLookBound);
    }
    else if (gv_freelook <= 0.0f && view.y >= -kMenuLowestEye)
    {
        // In the menu scene with free look off, the view is held at -0.1 instead.
        view.y = -kMenuLowestEye;
    }
}
