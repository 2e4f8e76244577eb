// The program's answers to what the free camera, the view state and
// spectator mode ask of the game above them. The table is constant-
// initialised, so it holds before any code runs; tests replace it and put
// the game's back.
#include "render/CameraServices.h"

#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/PlayerView.h"
#include "ui/GUI.h"
#include "ui/Scoreboard.h"
#include "ui/ScreenMessages.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/Robot.h"
#include "world/SavedWorldState.h"

namespace
{
    bool GetControlledEntity(CameraSubject* subject)
    {
        CBaseEntity* entity = g_pControlledEntity;
        if (!entity)
            return false;
        subject->physicsType = entity->GetPhysicsType();
        subject->seat = entity->m_Seat;
        subject->transform = entity->m_Box.transform;
        subject->position = entity->m_vPosition;
        subject->vehicleSpeed = entity->m_Speed;
        return true;
    }

    // The world keeps no tracked territory yet: the camera is never inside one.
    bool  GetTrackedTerritory(const D3DXVECTOR2**, int*) { return false; }
    float GetWaterHeight()       { return g_SavedWorldState.WaterHeight; }
    // The war-room view is not available (see the console's toggle_war_room).
    bool  IsWarRoomView()        { return false; }
    bool  IsAiming()             { return g_PlayerView.m_bAiming; }
    // The aim view angles are not kept apart from the view yet: nothing to clear.
    void  ClearAimViewAngles()   {}
    void  ShowMessage(const char* text, double durationMs) { ShowScreenMessage(text, durationMs); }
    bool  IsMainMenuScene()      { return g_MainMenuVisualization != 0 || g_Engine.m_GUI.menuScreen != 0; }
    bool  IsGUIBusy()            { return g_Engine.m_GUI.openCount > 0 || g_GameOverFlag != 0; }
    void  CloseAllWindows()      { g_Engine.m_GUI.CloseAllWindows(); }
    void  ResetGUI()             { g_Engine.m_GUI.Reset(); }
    CD3DFont*          HUDFont(const CGUI& gui)         { return gui.hudFont; }
    IDirect3DTexture9* SpectatorBorder(const CGUI& gui) { return gui.textures[kGUITextureSpectatorBorder]; }
}

constexpr CameraServices kGameCameraServices = {
    &GetControlledEntity, &GetTrackedTerritory, &GetWaterHeight, &IsWarRoomView, &IsAiming, &ClearAimViewAngles,
    &ShowMessage,         &IsMainMenuScene,     &IsGUIBusy,      &CloseAllWindows, &ResetGUI,
    &HUDFont,             &SpectatorBorder,     &RenderScoreboard,
};
constinit CameraServices g_CameraServices = kGameCameraServices;
