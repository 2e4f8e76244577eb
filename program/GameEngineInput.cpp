// The engine's input step, once a frame before anything else looks at the
// devices, in the menus too: the engine-level keys (pause, screenshot,
// scoreboard, chat, escape, console), the frame-time factor, the GUI's mouse
// and, while no entity is under direct control, the view. Key repeat is
// limited by the stored times: pause 500 ms, chat 250 ms, escape 1000 ms,
// console 125 ms; the screenshot key takes one picture per press.
#include "editor/EditorInput.h"
#include "editor/WorldEditor.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/PlayerView.h"
#include "models/TextureBank.h"
#include "net/Client.h"
#include "net/MasterClient.h"
#include "platform/system/Random.h"
#include "platform/system/Window.h"
#include "render/ImposterSystem.h"
#include "render/Spectator.h"
#include "render/ViewState.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindows.h"
#include "ui/Scoreboard.h"
#include "ui/ScreenMessages.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/VehicleSeats.h"

#include <cstdio>
#include <cstring>

namespace
{
    const double kPauseRepeatMs = 500.0;
    const double kChatRepeatMs = 250.0;
    const double kEscapeRepeatMs = 1000.0;
    const double kConsoleRepeatMs = 125.0;
    const double kFrameUnitMs = 33.33333206176758;   // the frame-time factor is 1 at 30 frames a second
    const double kBlockedDoorMessageMs = 1200.0;
    const float  kTurntableDegreesPerFrame = 0.25f;
    const float  kFreeLookDegreesPerCount = 0.35f;
    const float  kFreeLookLowestPitch = -40.0f;
    const DWORD  kMenuSleepMs = 190;

    // The input step's own bookkeeping (engine ms).
    struct InputStepState
    {
        double  lastPauseToggle = 0.0;
        double  lastChatOpen = 0.0;
        double  lastInput = 0.0;
        double  frameTimeFactor = 1.0;
        bool    screenshotKeyHeld = false;
        uint8_t teamChat = 0;            // the open chat line goes to the team only
    };

    InputStepState s_Step;

    bool KeyDown(uint8_t code)
    {
        return (g_Engine.m_DirectInput.m_KeyState[code] & 0x80) != 0;
    }

    // One picture per press: holding the key must not fill the disk.
    void TakeScreenshotOnPress()
    {
        bool down = KeyDown(DIK_F5);
        if (down && !s_Step.screenshotKeyHeld)
        {
            // The first unused number: an older picture is never overwritten.
            char name[128];
            if (CDirect3D::NextScreenshotPath("Skarnhold", name, sizeof(name)))
                g_Engine.m_D3D.SaveScreenshot(name);
            else
                g_Console.Printf("ERROR! Every screenshot number is taken!");
        }
        s_Step.screenshotKeyHeld = down;
    }

    void OpenChatLine(uint8_t team, double now)
    {
        chatInputOpen = 1;
        s_Step.teamChat = team;
        memset(chatInput, 0, sizeof(chatInput));
        s_Step.lastChatOpen = now;
    }

    void LeaveVehicleRefused()
    {
        ShowScreenMessage("Unable to exit vehicle, door is blocked!", kBlockedDoorMessageMs);
        g_Engine.m_XAudio.PlayCue("Purchase_Invalid");
    }

    // Escape with an entity under control gives it up: on foot back to the
    // strategy view (or, online, the server's release), in a vehicle out of
    // the door when it is free.
    void ReleaseControlledEntity(CBaseEntity* entity)
    {
        bool inVehicle = entity->m_Seat >= 0;
        bool online = g_Client.IsConnected();
        if (!inVehicle)
        {
            if (online)
                g_Client.SendUnControlEntity();
            else
                EnterRTSMode();
            return;
        }
        if (!CanExitVehicle(entity->m_ID))
        {
            LeaveVehicleRefused();
            return;
        }
        if (online)
            g_Client.SendChangeVehicleRequest(-1);
        else
            ExitVehicle(entity->m_ID);
    }

    const DisplayMode& CurrentMode()
    {
        int index = g_Engine.m_DisplayModeIndex;
        if (index < 0 || index >= kMaxDisplayModes)
            index = 0;
        return g_DisplayModes[index];
    }
}

namespace
{
    // Whichever way the step ends, the pad's cursor follows what it decided.
    struct CursorModeNote
    {
        CGameEngine& engine;
        ~CursorModeNote()
        {
            g_CursorModeFlags[0] = engine.m_bCursorVisible ? 1 : 0;
            g_CursorModeFlags[1] = engine.m_Console.m_Visible ? 1 : 0;
        }
    };
}

void CGameEngine::ProcessInput()
{
    CursorModeNote note{ *this };
    // The editor reads the devices and runs the GUI's mouse pass itself.
    if (g_WorldEditorActive)
    {
        HandleEditorInput(*this);
        return;
    }
    m_DirectInput.ReadKeyboard();
    m_DirectInput.ReadMouse();
    m_DirectInput.ReadJoystick();
    m_DirectInput.UpdateCursorAndPads();
    double now = GetTimerTime();
    g_ZoomFlag = 0;   // the controlled entity sets it again while it zooms

    bool menu = m_GUI.menuScreen != 0;
    bool pauseWanted = KeyDown(DIK_PAUSE) || m_DirectInput.IsPadButtonDown(kPadStart);
    if (pauseWanted && !g_Client.IsConnected() && !menu && !g_GameOverFlag &&
        now - s_Step.lastPauseToggle > kPauseRepeatMs)
    {
        s_Step.lastPauseToggle = now;
        m_Paused = !m_Paused;
    }

    TakeScreenshotOnPress();

    g_bShowScoreboard = 0;
    if (!m_Console.m_Visible)
    {
        if (IsActionKeyDown(KEY_ACTION_VIEW_SCOREBOARD) && !menu && !m_RoundOver && !g_GameOverFlag)
            g_bShowScoreboard = 1;

        bool lobbyChat = MasterLoginState == 1 && g_OnlineMenusOpen && !g_LocalNetworkPlay;
        bool chatAllowed = (g_Client.IsConnected() || lobbyChat) && !chatInputOpen && !activeControl &&
                           now - s_Step.lastChatOpen > kChatRepeatMs;
        if (chatAllowed && KeyDown(DIK_Y))
            OpenChatLine(0, now);
        else if (chatAllowed && KeyDown(DIK_U) && g_pControlledEntity && !m_bSpectating)
            OpenChatLine(1, now);

        // g_LastEscapeTime is shared with the console: the press that closed
        // it there is the same press this step sees held, and it does one thing.
        bool escape = KeyDown(DIK_ESCAPE) || m_DirectInput.IsPadButtonDown(kPadBack);
        if (escape && now - g_LastEscapeTime > kEscapeRepeatMs && !g_GameOverFlag)
        {
            g_LastEscapeTime = now;
            chatInputOpen = 0;
            if (m_Console.m_Visible)
            {
                m_Console.m_ToggleTime = now;
                m_Console.m_Visible = false;
            }
            if (g_pControlledEntity)
            {
                ReleaseControlledEntity(g_pControlledEntity);
                return;
            }
            if (!menu && !m_RoundOver && !g_GameOverFlag)
            {
                m_GUI.CloseAllWindows();
                m_GUI.OpenMenuWindow(MENU_WINDOW_IN_GAME_MENU, -1.0f, -1.0f);
                Sleep(kMenuSleepMs);
            }
            if (m_GUI.menuScreen && g_OnlineMenusOpen)
            {
                m_MenuSelection = -1;
                m_GUI.PerformMenuAction(MENU_ACTION_LEAVE_ONLINE_MENUS, 0, 0);
                Sleep(kMenuSleepMs);
            }
        }
    }

    if (KeyDown(DIK_GRAVE) && now - m_Console.m_ToggleTime >= kConsoleRepeatMs && !m_Console.m_Visible)
    {
        m_Console.m_ToggleTime = now;
        m_Console.m_Visible = true;
    }

    s_Step.frameTimeFactor = (now - s_Step.lastInput) / kFrameUnitMs;
    g_FrameStep = s_Step.frameTimeFactor;
    s_Step.lastInput = now;

    if (m_Console.m_Visible)
        m_bCursorVisible = true;
    m_GUI.ProcessMouseInput();

    if (m_RoundOver)
    {
        // The end-of-round turntable.
        m_vViewAngles.x = 0.0f;
        m_vViewAngles.z = 0.0f;
        m_vViewAngles.y += kTurntableDegreesPerFrame * gv_worldspeed;
        SetupViewFrustum(m_vViewAngles.y + 90.0f);
        UpdateViewMatrices();
    }
    else if ((m_GUI.openCount > 0 && !menu) || !(gv_freelook == 1.0f || m_bSpectating))
    {
        bool middleDown = (m_DirectInput.m_MouseState.buttons[2] & 0x80) != 0;
        if (!g_pControlledEntity && !middleDown)
            m_bCursorVisible = true;
        else
            m_bCursorVisible = m_GUI.openCount > 0;
        return;
    }
    else if (!g_GameOverFlag)
    {
        UpdateSpectator();
        return;
    }
    else
    {
        if (!g_DeviceLost && !m_Console.m_Visible)
        {
            const DisplayMode& mode = CurrentMode();
            int divisor = gv_use_oculus_vr >= 1.0f ? 4 : 2;
            SetCursorPos(mode.width / divisor, mode.height / 2);
        }
        m_vViewAngles.y -= m_DirectInput.m_MouseState.lX * kFreeLookDegreesPerCount;
        m_vViewAngles.x -= m_DirectInput.m_MouseState.lY * kFreeLookDegreesPerCount;
        if (m_vViewAngles.x < kFreeLookLowestPitch)
            m_vViewAngles.x = kFreeLookLowestPitch;
        UpdateFreeLookCamera();
    }
    SetupViewFrustum(m_vViewAngles.y + 90.0f);
}
