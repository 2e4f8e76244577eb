/*
 * Sets up a controlled world for camera tests and puts the engine back afterwards. The constructor
 * first snapshots the engine's view, input, camera-variable and key-binding state into a
 * heap-allocated Saved block. It then resets that state to fixed starting values and points
 * g_CameraServices at fake services that read and write the living object's m_Record. The
 * destructor copies every saved value back, zeroes the key state, reinstalls the game services and
 * clears g_pCameraTestWorld. The fakes reach the record only through that global, which the latest
 * constructor sets and any destructor clears. The press and mouse helpers write straight into the
 * engine's DirectInput state.
 */
#include "tests/render/CameraTestWorld.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "render/Camera.h"
#include "render/Spectator.h"
#include "render/ViewState.h"

#include <cstring>

CCameraTestWorld* g_pCameraTestWorld = nullptr;

namespace
{
    // Every fake service goes through this and dereferences g_pCameraTestWorld with no check, so
    // the services may only be called while a test world is alive.
    CameraWorldRecord& Record() { return g_pCameraTestWorld->m_Record; }

    // Reports a subject only when the record marks one as controlled; otherwise *subject is left
    // untouched and false is returned.
    bool GetControlled(CameraSubject* subject)
    {
        if (!Record().controlled)
            return false;
        *subject = Record().subject;
        return true;
    }
    // An empty territory means none is tracked, so it returns false with both outputs untouched.
    // Otherwise the pointer aims into the record's vector and stays valid only until the test
    // changes territory.
    bool GetTerritory(const D3DXVECTOR2** vertices, int* count)
    {
        if (Record().territory.empty())
            return false;
        *vertices = Record().territory.data();
        *count = static_cast<int>(Record().territory.size());
        return true;
    }
    float Water()                        { return Record().waterHeight; }
    bool  WarRoom()                      { return Record().warRoom; }
    bool  Aiming()                       { return Record().aiming; }
    // The side-effect services only count their calls, so a test compares each count with what it
    // expects. The message fake keeps the text and drops the double argument.
    void  ClearAim()                     { ++Record().aimAnglesCleared; }
    void  Message(const char* text, double) { Record().messages.push_back(text); }
    bool  MenuScene()                    { return Record().mainMenuScene; }
    bool  GUIBusy()                      { return Record().guiBusy; }
    void  CloseWindows()                 { ++Record().windowsClosed; }
    void  ResetGUI()                     { ++Record().guiResets; }
    CD3DFont*          HUDFont(const CGUI&)         { return Record().hudFont; }
    IDirect3DTexture9* SpectatorBorder(const CGUI&) { return Record().spectatorBorder; }
    // Keeps every scoreboard call in order as a (pass, only) pair widened to int.
    void  Scoreboard(uint8_t pass, uint8_t only) { Record().scoreboardCalls.emplace_back(pass, only); }

    // The entries are positional and must follow the field order of CameraServices.
    const CameraServices kTestServices = { &GetControlled, &GetTerritory,    &Water,      &WarRoom,
                                           &Aiming,        &ClearAim,        &Message,    &MenuScene,
                                           &GUIBusy,       &CloseWindows,    &ResetGUI,   &HUDFont,
                                           &SpectatorBorder, &Scoreboard };
}

// The default member initializers take the snapshot, so each global is read at the moment Saved is
// constructed. It must therefore be built before anything is changed; the bindings array is filled
// separately by memcpy.
struct CCameraTestWorld::Saved
{
    CCamera     camera = g_GlobalCamera;
    D3DXVECTOR3 viewPosition = g_Engine.m_vViewPosition;
    D3DXVECTOR3 viewAngles = g_Engine.m_vViewAngles;
    float       groundHeight = g_Engine.m_fViewGroundHeight;
    bool        spectating = g_Engine.m_bSpectating;
    bool        cursorVisible = g_Engine.m_bCursorVisible;
    bool        consoleVisible = g_Engine.m_Console.m_Visible;
    MouseState  mouse = g_Engine.m_DirectInput.m_MouseState;
    bool        padConnected = g_Engine.m_DirectInput.m_PadConnected;
    double      frameStep = g_FrameStep;
    float       blend = gv_camera_blend_factor;
    float       viewDistance = gv_viewdistance;
    float       freeLook = gv_freelook;
    float       freeLookSpeed = g_fFreeLookSpeed;
    uint8_t     first = g_bFirstPersonCamera, cinematic = g_bCinematicCamera, follow = g_bFollowCamera;
    double      cycleMs = g_dCameraTypeCycleMs, toggleMs = g_dCinematicToggleMs;
    float       orbit = g_fOrbitCameraDistance, flyByDistance = g_fFlyByDistance;
    D3DXVECTOR3 flyByEye = g_vFlyByEye;
    uint8_t     forceRefresh = g_bForceViewRefresh;
    uint8_t     bindings[kKeyBindingCount] = {};
};

// m_pSaved is created in the initializer list, so the snapshot precedes every change in the body.
CCameraTestWorld::CCameraTestWorld() : m_pSaved(new Saved)
{
    // Bindings are saved before the camera actions, from MOVE_CAMERA_FORWARD through
    // CAMERA_FAST_MODIFIER inclusive, are rebound to their defaults. Tests therefore press keys
    // against a known layout.
    memcpy(m_pSaved->bindings, g_KeyBindings, sizeof(g_KeyBindings));
    for (int action = KEY_ACTION_MOVE_CAMERA_FORWARD; action <= KEY_ACTION_CAMERA_FAST_MODIFIER; ++action)
        SetBoundKey(action, getDefaultKeyFromRemappableControlType(action));
    // From here on the fake services find the record through this global.
    g_pCameraTestWorld = this;
    g_CameraServices = kTestServices;
    g_GlobalCamera = CCamera();
    g_Engine.m_bSpectating = false;
    g_Engine.m_Console.m_Visible = false;
    g_Engine.m_DirectInput.m_MouseState = MouseState{};
    g_Engine.m_DirectInput.m_PadConnected = false;
    // Key state is not saved; it starts with every key up and is zeroed again on exit.
    memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
    g_FrameStep = 1.0;
    g_bFirstPersonCamera = g_bCinematicCamera = g_bFollowCamera = 0;
    g_dCameraTypeCycleMs = g_dCinematicToggleMs = 0.0;
    g_fFlyByDistance = 99999.0f;
    g_fFreeLookSpeed = 0.0f;
}

CCameraTestWorld::~CCameraTestWorld()
{
    // The destructor reinstalls kGameCameraServices rather than whatever services were installed
    // before construction.
    const Saved& s = *m_pSaved;
    g_GlobalCamera = s.camera;
    g_Engine.m_vViewPosition = s.viewPosition;
    g_Engine.m_vViewAngles = s.viewAngles;
    g_Engine.m_fViewGroundHeight = s.groundHeight;
    g_Engine.m_bSpectating = s.spectating;
    g_Engine.m_bCursorVisible = s.cursorVisible;
    g_Engine.m_Console.m_Visible = s.consoleVisible;
    g_Engine.m_DirectInput.m_MouseState = s.mouse;
    g_Engine.m_DirectInput.m_PadConnected = s.padConnected;
    memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
    g_FrameStep = s.frameStep;
    gv_camera_blend_factor = s.blend;
    gv_viewdistance = s.viewDistance;
    gv_freelook = s.freeLook;
    g_fFreeLookSpeed = s.freeLookSpeed;
    g_bFirstPersonCamera = s.first;
    g_bCinematicCamera = s.cinematic;
    g_bFollowCamera = s.follow;
    g_dCameraTypeCycleMs = s.cycleMs;
    g_dCinematicToggleMs = s.toggleMs;
    g_fOrbitCameraDistance = s.orbit;
    g_fFlyByDistance = s.flyByDistance;
    g_vFlyByEye = s.flyByEye;
    g_bForceViewRefresh = s.forceRefresh;
    memcpy(g_KeyBindings, s.bindings, sizeof(g_KeyBindings));
    g_CameraServices = kGameCameraServices;
    g_pCameraTestWorld = nullptr;
    delete m_pSaved;
}

// Resolves the key through the current binding, which the constructor reset to the default for
// camera actions.
void CCameraTestWorld::PressAction(int action, bool down)
{
    PressKey(GetBoundKey(action), down);
}

void CCameraTestWorld::PressKey(uint8_t code, bool down)
{
    // 0x80 is the high bit DirectInput sets for a pressed key in its keyboard state array; a
    // release writes 0.
    g_Engine.m_DirectInput.m_KeyState[code] = down ? 0x80 : 0x00;
}

void CCameraTestWorld::MoveMouse(int dx, int dy)
{
    // Overwrites the deltas rather than adding to them; they keep their values until the next
    // call.
    g_Engine.m_DirectInput.m_MouseState.lX = dx;
    g_Engine.m_DirectInput.m_MouseState.lY = dy;
}
