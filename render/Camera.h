// render/Camera.h
//
// CCamera is the game's free-flight camera: a plain record of position,
// angles, orientation, a blended velocity of flight and a few times. One
// instance, g_GlobalCamera, is the camera of the spectator and of the strategy
// view; they run ProcessInput and Update once a frame, and ApplyToView copies
// the camera into the engine's view state, from which the frame is rendered.
// Other subsystems read its velocity (whether it is flying) and its territory
// flag, and write its position, angles and mode directly. Entering and
// leaving spectator mode and the start of an offline round construct it anew.
//
// Beside the record live the camera types of the controlled entity (orbit,
// first person, cinematic, follow), cycled by CycleCameraType and toggled by
// ToggleCinematicCamera from the entities' input steps, and the orbit
// distance that the depth of field reads.
//
// Threads: main thread only. Times are milliseconds of the engine timer.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "render/CameraServices.h"

#include <cstdint>

const int kCameraNameLength = 256;

class CCamera
{
public:
    CCamera();   // the defaults below; the name reads "Camera Name"

    void ProcessInput();   // mouse, keys and pad into look and flight direction
    void Update();         // moves the camera and keeps it inside the world
    void ApplyToView();    // writes the engine's view position (negated), angles and ground height

    uint8_t        m_bEnabled;           // 1; nothing tests it
    int32_t        m_iMode;              // 0, free flight, the only mode
    double         m_dLastUpdateMs;
    double         m_dLastInputMs;
    float          m_fGroundHeight;      // Update sets 1523.5
    D3DXQUATERNION m_qOrientation;
    D3DXVECTOR3    m_vPosition;
    D3DXVECTOR3    m_vAngles;            // pitch, yaw, roll in degrees
    D3DXVECTOR3    m_vVelocity;          // blended direction of flight, at most unit length
    uint8_t        m_bFast;              // Left Shift held: double speed

    // Set at construction and used by no operation.
    uint8_t        m_bReserved;
    float          m_fReserved[3];
    int32_t        m_iReserved;
    D3DXVECTOR3    m_vReserved[2];
    double         m_dReserved[2];
    int32_t        m_iReserved2;

    char           m_szName[kCameraNameLength];

    // Set at construction and used by no operation.
    int32_t        m_iReserved3;
    float          m_fReserved2[6];
    double         m_dReserved2;
    float          m_fReserved3;
    void*          m_pReserved;

    double         m_dLastTerritoryCheckMs;
    uint8_t        m_bInTerritory;       // inside the tracked territory polygon
};

extern CCamera g_GlobalCamera;

// Camera types of the controlled entity; none set means the orbit camera.
extern uint8_t g_bFirstPersonCamera;
extern uint8_t g_bCinematicCamera;
extern uint8_t g_bFollowCamera;
extern double  g_dCameraTypeCycleMs;
extern double  g_dCinematicToggleMs;
extern float   g_fOrbitCameraDistance;   // 7; the entity input keeps it within 1..25

void CycleCameraType();        // orbit, first person, cinematic, follow (at most every 300 ms)
void ToggleCinematicCamera();  // at most every 500 ms

// Fly-by state of the cinematic view; the eye is stored negated, like the
// view position.
extern D3DXVECTOR3 g_vFlyByEye;
extern D3DXVECTOR3 g_vFlyByAngles;       // pitch, yaw, roll
extern float       g_fFlyByDistance;     // 99999 asks for a new eye point
extern double      g_dFlyByPlacedMs;

// Flight speed in units a second: five times the height above the ground
// plus 2, 25 in the war-room view, at most 5000, doubled while fast.
float GetCameraFlightSpeed(const CCamera& camera);

// The cinematic view of the controlled entity: an eye point placed ahead of
// it that stays put while the entity passes, and the angles looking from it
// at the entity. Writes the eye (negated) and the angles.
void UpdateFlyByCamera(const CameraSubject& entity, D3DXVECTOR3* eye, D3DXVECTOR3* angles);

// Places the global camera at a world position.
void SetCameraPosition(float x, float y, float z);
