// entities/PlayerView.h
//
// The player's view as the controlled entity's input step leaves it for the
// camera, the projection, the HUD and the drawing passes:
//
//   - the zoom flag (the scope): set while the player looks through a scope
//     with a soldier or zooms with a treaded vehicle; the engine's input step
//     clears it at the start of every frame;
//   - the vehicle camera pitch, written by the vehicles' input handling and
//     when direct control starts;
//   - g_PlayerView: the aiming and crouch flags of this frame (the soldier's
//     input clears and sets them again every frame), the firing zoom in
//     degrees that the projection takes off the field of view while the
//     player holds fire aiming, the camera position the soldier's input
//     placed last, and the item view's flag and scroll value.
//
// The camera's yaw and pitch are the orbit camera's (entities/
// EntityCommonUpdate.h) and its distance g_fOrbitCameraDistance (render/
// Camera.h), so that a change of the controlled entity keeps the view.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

extern uint8_t g_ZoomFlag;
extern float   g_VehicleCameraPitch;   // radians

const float kMaxFiringZoom = 15.0f;    // degrees

struct PlayerViewState
{
    bool        m_bAiming = false;
    bool        m_bCrouching = false;
    float       m_FiringZoom = 0.0f;          // degrees, 0 to kMaxFiringZoom
    D3DXVECTOR3 m_vCameraPosition{ 0.0f, 0.0f, 0.0f };
    bool        m_bInventoryView = false;     // the item view; no control opens it
    float       m_InventoryScroll = 0.0f;
    // The view's dead state: a flag and a factor; a respawn of the
    // controlled entity clears them (ClearDeathView).
    bool        m_bDead = false;
    float       m_DeadFactor = 1.0f;
};

extern PlayerViewState g_PlayerView;

// Back to the start of a run: no aim, no crouch, no zoom, no scope.
void ResetPlayerView();

// The view's dead state back to alive (flag 0, factor 1).
void ClearDeathView();

// The cinematic view of the entity (the soldier's and the vehicles'): the
// fly-by camera's eye and angles become the engine's view, and the frustum
// and view matrices follow.
void PlaceFlyByView(CBaseEntity& entity);
