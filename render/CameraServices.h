// render/CameraServices.h
//
// What the free camera, the view state and spectator mode ask of the game
// above them: the entity under direct control, the territory the world
// tracks, the water level, the war-room view, the aiming flag, the screen
// messages and the GUI (its windows, and for the spectator's HUD its HUD
// font, its border picture and the scoreboard). The render folder may not include those folders, so
// the program fills g_CameraServices with functions that ask the real owners
// (kGameCameraServices, program/GameHooksView.cpp); a test that wants other
// answers assigns a table of its own and puts kGameCameraServices back when
// it ends.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

class CD3DFont;
class CGUI;
struct IDirect3DTexture9;

// The controlled entity as the cameras see it.
struct CameraSubject
{
    int32_t     physicsType = -1;   // the entity physics types: 2 soldier, 3 treaded vehicle, 5 helicopter, ...
    int32_t     seat = -1;          // its vehicle seat row, -1 on foot
    D3DXMATRIX  transform;          // rows: the local axes, then the position
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float       vehicleSpeed = 0.0f;
};

struct CameraServices
{
    bool  (*m_pfnGetControlledEntity)(CameraSubject* subject);   // false while none is controlled
    // The polygon of the tracked territory; false while the world tracks none.
    bool  (*m_pfnGetTrackedTerritory)(const D3DXVECTOR2** vertices, int* count);
    float (*m_pfnGetWaterHeight)();
    bool  (*m_pfnIsWarRoomView)();
    bool  (*m_pfnIsAiming)();
    void  (*m_pfnClearAimViewAngles)();
    void  (*m_pfnShowScreenMessage)(const char* text, double durationMs);
    bool  (*m_pfnIsMainMenuScene)();     // the robot showcase or a menu screen shows
    bool  (*m_pfnIsGUIBusy)();           // a GUI window is open or the next-game screen is up
    void  (*m_pfnCloseAllWindows)();
    void  (*m_pfnResetGUI)();
    // The spectator's HUD: the GUI's HUD font and "Spectator_Border.tga"
    // (each null until the GUI's resources are loaded), and the scoreboard's
    // pass (0 pictures, 1 texts).
    CD3DFont*          (*m_pfnGetHUDFont)(const CGUI& gui);
    IDirect3DTexture9* (*m_pfnGetSpectatorBorder)(const CGUI& gui);
    void               (*m_pfnRenderScoreboard)(uint8_t pass, uint8_t scoreboardOnly);
};

extern CameraServices       g_CameraServices;
extern const CameraServices kGameCameraServices;
