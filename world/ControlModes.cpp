/*
 * Switches the player between the strategy view and direct control of one entity. A double click
 * is tracked across frames through the first-click globals and the armed flag; it and the menu
 * button end in a server request when connected, or in EnterFPSMode offline. EnterFPSMode clears
 * every selection, stamps the switch time and hands the entity to TakeControl for camera and cues.
 * EnterRTSMode copies the direct view into the strategy camera before dropping the entity.
 */
#include "world/ControlModes.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "render/Camera.h"
#include "ui/GUI.h"
#include "world/GameRules.h"
#include "world/VehicleSeats.h"
#include "world/WorldRulesServices.h"

#include <cmath>

CBaseEntity* g_pControlledEntity;
double       g_LastControlSwitchTime;
// Far in the past, so the first frame's gap exceeds kDoubleClickMs and nothing starts armed;
// g_MenuButtonTime likewise lets the first menu press through.
double       g_FirstClickTime = -1.0e9;
int32_t      g_FirstClickEntity = -1;
uint8_t      g_bDoubleClickArmed;
double       g_MenuButtonTime = -1.0e9;

namespace
{
    const float kPi = 3.14159265358979f;

    CBaseEntity* EntityAt(int32_t slot)
    {
        // A cursor value of -1 or one past the table gives null rather than an out-of-range read.
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    bool IsVehiclePhysics(int32_t physics)
    {
        return physics == kPhysicsTreaded || physics == kPhysicsWheeled || physics == kPhysicsHelicopter;
    }

    // The headset view: a second-generation headset that is open, or a
    // first-generation one that is active.
    bool IsHeadsetViewWanted()
    {
        return (gv_use_oculus_vr_dk2 == 1.0f && IsOculusHmdOpen()) ||
               (gv_use_oculus_vr == 1.0f && IsFirstGenerationHeadsetActive());
    }

    void StartScreenFade()
    {
        g_FadeAlpha = 1.0f;
    }

    void TakeControl(CBaseEntity& entity)
    {
        entity.UpdateCameraDistance();
        StartScreenFade();
        g_fOrbitCameraDistance = kOrbitDistanceInVehicle;
        g_bCinematicCamera = 0;
        g_bFollowCamera = 0;
        g_Engine.m_GUI.CloseAllWindows();
        g_WorldRulesServices.m_pfnPlayCue("Enter_FPS");
        g_bFirstPersonCamera = IsHeadsetViewWanted() ? 1 : 0;
        // Runs after the headset choice, so a traveller always ends in first person, moved to the
        // fixed third coordinate with its first two kept.
        if (entity.m_Type == kTravellerType)
        {
            entity.SetPosition(entity.m_vPosition.x, entity.m_vPosition.y, kTravellerControlZ);
            g_bFirstPersonCamera = 1;
        }
        if (IsVehiclePhysics(entity.GetPhysicsType()))
            g_WorldRulesServices.m_pfnPlayEnterVehicleCue(entity.m_Type, entity.m_vPosition);
        // Yaw from heading: degrees to radians, negated, less a quarter turn; a heading of 0 gives
        // -pi/2, a heading of 90 gives -pi.
        g_Engine.m_vViewAngles = D3DXVECTOR3(0.0f, -entity.m_Heading * kPi / 180.0f - kPi / 2.0f, 0.0f);
    }

    bool IsLeftMouseDown()
    {
        return (g_Engine.m_DirectInput.m_MouseState.buttons[0] & 0x80) != 0;
    }

    bool IsPadClickDown()
    {
        CDirectInput& input = g_Engine.m_DirectInput;
        return input.m_PadConnected && input.IsPadButtonDown(CDirectInput::kPadButtonA);
    }

    // Everything around the cursor unit that must be quiet for a double
    // click to take control.
    bool IsControlSwitchAllowed(double now)
    {
        return now - g_LastControlSwitchTime > kControlSwitchGapMs && !g_Engine.m_Console.m_Visible &&
               g_Engine.m_GUI.openCount == 0 && !g_Engine.m_RoundOver &&
               (g_Engine.m_DirectInput.m_KeyState[DIK_LCONTROL] & 0x80) == 0 && g_pControlledEntity == nullptr;
    }

    bool IsOwnLivingUnit(const CBaseEntity* unit)
    {
        // The unit under the cursor must match the one recorded at the first click, so a second
        // click on another unit takes no control.
        return unit && static_cast<int32_t>(unit->m_Team) == g_LocalTeam && unit->m_ID == g_FirstClickEntity &&
               unit->m_State != kStateDead && g_WorldRulesServices.m_pfnIsAlliedTeam(unit->m_Side);
    }
}

void EnterFPSMode(int32_t slot)
{
    if (slot < 0 || slot >= kMaxEntities)
        return;
    for (CBaseEntity* entity : g_pEntities)
        if (entity)
            entity->m_bSelected = false;
    g_pControlledEntity = g_pEntities[slot];
    if (g_pControlledEntity)
        TakeControl(*g_pControlledEntity);
    g_LastControlSwitchTime = GetTimerTime();
}

void EnterRTSMode()
{
    CBaseEntity* entity = g_pControlledEntity;
    if (!entity)
        return;
    entity->UpdateCameraDistance();
    entity->m_bSelected = false;
    // The engine keeps the view position negated, so the strategy camera starts where the direct
    // view stood.
    g_GlobalCamera.m_vPosition = -g_Engine.m_vViewPosition;
    g_GlobalCamera.m_vAngles = g_Engine.m_vViewAngles;
    g_GlobalCamera.m_iMode = 0;
    StartScreenFade();
    g_bCinematicCamera = 0;
    g_pControlledEntity = nullptr;
    g_WorldRulesServices.m_pfnPlayCue("Enter_RTS");
}

bool RequestEntityControl(int32_t slot)
{
    if (!EntityAt(slot))
    {
        g_Console.Printf("RequestEntityControl::[Slot %d holds no entity]", slot);
        return false;
    }
    if (g_WorldRulesServices.m_pfnIsConnected())
        g_WorldRulesServices.m_pfnSendEntityControlRequest(slot);
    else
        EnterFPSMode(slot);
    return true;
}

void HandleRTSUnitDoubleClick()
{
    const double now = GetTimerTime();
    if (!IsLeftMouseDown() && !IsPadClickDown())
    {
        // Recomputed on every released frame against the last frame of the earlier press. Released
        // at 1000 ms, a press at 1300 ms finds it armed (300 <= 400); a press at 1450 ms does not
        // and becomes a new first click.
        g_bDoubleClickArmed = now - g_FirstClickTime <= kDoubleClickMs ? 1 : 0;
        return;
    }
    const int32_t cursorUnit = g_WorldRulesServices.m_pfnGetCursorUnit();
    const bool selectionQuiet = !g_Engine.m_GUI.selecting;
    // An armed press during a box selection falls through and records a new first click instead.
    if (g_bDoubleClickArmed && selectionQuiet)
    {
        CBaseEntity* unit = EntityAt(cursorUnit);
        if (IsControlSwitchAllowed(now) && IsOwnLivingUnit(unit))
            RequestEntityControl(cursorUnit);
        return;
    }
    if (cursorUnit >= 0)
    {
        g_FirstClickTime = now;
        g_FirstClickEntity = cursorUnit;
    }
}

bool TakeControlOfPlayerCharacter()
{
    const double now = GetTimerTime();
    if (g_pControlledEntity || now - g_MenuButtonTime < kMenuButtonGapMs)
        return false;
    // Stamped before the search, so a press that finds no soldier still blocks presses for the
    // next second.
    g_MenuButtonTime = now;
    g_WorldRulesServices.m_pfnPlayCue("Menu_Button_Click");
    if (g_WorldRulesServices.m_pfnIsConnected())
    {
        const int32_t avatar = g_WorldRulesServices.m_pfnGetLocalAvatarSlot();
        if (EntityAt(avatar))
            g_WorldRulesServices.m_pfnSendEntityControlRequest(avatar);
        return true;
    }
    // Scans downward, so the highest-numbered living soldier is taken; when there is none, true is
    // still returned.
    for (int32_t slot = kMaxEntities - 1; slot >= 0; --slot)
    {
        const CBaseEntity* entity = g_pEntities[slot];
        if (entity && entity->m_Type == kVigilanteType && entity->m_State != kStateDead)
        {
            EnterFPSMode(slot);
            break;
        }
    }
    return true;
}
