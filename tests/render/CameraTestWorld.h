// tests/render/CameraTestWorld.h
//
// The world of a camera, view or spectator test: a clock the test drives,
// camera services that answer from a record the test sets (and count what
// the cameras asked of the GUI and the screen messages, and keep the
// scoreboard passes the spectator's HUD ran), and the engine's
// view, input and camera state saved on entry and put back when the object
// goes. Keys are pressed by action, through the action's bound key.
#pragma once

#include "render/CameraServices.h"
#include "tests/support/WorldHarness.h"

#include <string>
#include <utility>
#include <vector>

struct CameraWorldRecord
{
    bool                     controlled = false;
    CameraSubject            subject;
    std::vector<D3DXVECTOR2> territory;     // empty: none tracked
    float                    waterHeight = 0.0f;
    bool                     warRoom = false;
    bool                     aiming = false;
    bool                     mainMenuScene = false;
    bool                     guiBusy = false;
    int                      aimAnglesCleared = 0;
    int                      windowsClosed = 0;
    int                      guiResets = 0;
    std::vector<std::string> messages;
    CD3DFont*                hudFont = nullptr;           // the GUI's HUD font as the spectator's HUD gets it
    IDirect3DTexture9*       spectatorBorder = nullptr;
    std::vector<std::pair<int, int>> scoreboardCalls;     // (pass, scoreboardOnly)
};

class CCameraTestWorld
{
public:
    CCameraTestWorld();
    ~CCameraTestWorld();

    void PressAction(int action, bool down);
    void PressKey(uint8_t code, bool down);
    void MoveMouse(int dx, int dy);

    CHarnessClock     m_Clock{ 10000.0 };
    CameraWorldRecord m_Record;

private:
    struct Saved;
    Saved* m_pSaved;
};

extern CCameraTestWorld* g_pCameraTestWorld;   // the living one, for the fake services
