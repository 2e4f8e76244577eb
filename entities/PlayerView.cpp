/*
 * Holds the player's view globals, resets them, and hands the entity's fly-by camera eye and
 * angles to the engine view.
 */
#include "entities/PlayerView.h"

#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "render/Camera.h"
#include "render/CameraServices.h"
#include "render/ViewState.h"

uint8_t         g_ZoomFlag;
float           g_VehicleCameraPitch;
PlayerViewState g_PlayerView;

void ResetPlayerView()
{
    // Assigning a default PlayerViewState also sets the dead state back to alive and the camera
    // position to the origin. The vehicle camera pitch keeps its value.
    g_PlayerView = PlayerViewState();
    g_ZoomFlag = 0;
}

void ClearDeathView()
{
    g_PlayerView.m_bDead = false;
    g_PlayerView.m_DeadFactor = 1.0f;
}

void PlaceFlyByView(CBaseEntity& entity)
{
    CameraSubject subject;
    subject.physicsType = entity.GetPhysicsType();
    subject.seat = entity.m_Seat;
    subject.transform = entity.m_Box.transform;
    subject.position = entity.m_vPosition;
    subject.vehicleSpeed = entity.m_Speed;
    D3DXVECTOR3 eye, angles;
    UpdateFlyByCamera(subject, &eye, &angles);
    g_Engine.m_vViewAngles = angles;
    g_Engine.m_vViewPosition = eye;   // the fly-by keeps its eye negated, as the view position is
    SetupViewFrustum(angles.y + 90.0f);
    g_Engine.UpdateViewMatrices();
}
