// The program's answers to what the engine's services ask of the subsystems
// above them. Each table is constant-initialised, so it holds before any
// code runs; tests replace a table and put the game's back.
#include "engine/GUIServices.h"
#include "engine/ViewServices.h"
#include "engine/XAudio.h"

#include "editor/WorldEditor.h"
#include "engine/GameEngine.h"
#include "entities/EntitySoundSources.h"
#include "entities/PlayerView.h"
#include "render/Camera.h"
#include "render/HDRFrame.h"
#include "render/VisibilityCells.h"
#include "ui/CameraConfinement.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/Weather.h"

namespace
{
    bool      IsMenuScreen()     { return g_Engine.m_GUI.menuScreen != 0; }
    int       OpenWindowCount()  { return g_Engine.m_GUI.openCount; }
    CD3DFont* TitleFont()        { return g_Engine.m_GUI.titleFont; }
    CD3DFont* TextFont()         { return g_Engine.m_GUI.textFont; }
    void      OnKeyDown(unsigned int key) { g_Engine.m_GUI.HandleKeyDown(key); }

    // With chat input open, a character reaches the chat line only while no control is active and
    // is dropped otherwise; with chat closed, it goes to the GUI's text entry, narrowed to char.
    void OnChar(int character)
    {
        if (chatInputOpen)
        {
            if (!activeControl)
                HandleChatInputChar(character);
        }
        else
            g_Engine.m_GUI.HandleTextEntryChar(static_cast<char>(character));
    }
}

// The pointers fill GUIServices' fields by position, so this order must follow the struct's
// declaration order.
constexpr GUIServices kGameGUIServices = { &IsMenuScreen, &OpenWindowCount, &TitleFont, &TextFont, &OnKeyDown,
                                              &OnChar };
constinit GUIServices g_GUIServices = kGameGUIServices;

namespace
{
    // Copies the camera globals into the view record; integer flags become bools by comparison
    // with zero, and followsEntity is true whenever an entity is under control.
    void GetProjectionView(ProjectionView* view)
    {
        view->followsEntity = g_pControlledEntity != nullptr;
        view->firstPerson = g_bFirstPersonCamera != 0;
        view->cinematic = g_bCinematicCamera != 0;
        view->vehiclePitch = g_VehicleCameraPitch;
        view->zoomed = g_ZoomFlag != 0;
    }

    void  SetFirstPersonCamera()   { g_bFirstPersonCamera = 1; }
    bool  IsEditorActive()         { return g_WorldEditorActive != 0; }
    int   ConfinedCameraFlag()     { return g_ConfinedCameraFlag; }
    int   ScenarioCameraFlag()     { return g_ScenarioCameraFlag; }
}

// The same positional rule applies: this order follows ViewServices' fields.
constexpr ViewServices kGameViewServices = { &GetProjectionView, &SetFirstPersonCamera, &IsEditorActive,
                                             &ConfinedCameraFlag, &ScenarioCameraFlag };
constinit ViewServices g_ViewServices = kGameViewServices;

namespace
{
    // Snapshot for the sound code: editor mode, underwater muffling, whether the viewer is in a
    // visibility cell, and the rain intensity as a value, not a flag.
    void GatherSoundWorldView(SoundWorldView* view)
    {
        view->editor = g_WorldEditorActive != 0;
        view->muffled = g_bCameraUnderwater != 0;
        view->insideBuilding = g_ViewerCell >= 0;   // the interiors are the visibility cells
        view->rain = g_WeatherIntensities.m_Rain;
    }
}

// FindLoopSoundSource is stored directly, without a wrapper like the other entries.
constexpr SoundServices kGameSoundServices = { &GatherSoundWorldView, &FindLoopSoundSource };
constinit SoundServices g_SoundServices = kGameSoundServices;
