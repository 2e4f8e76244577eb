#include "render/Spectator.h"

#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "render/Camera.h"
#include "render/CameraServices.h"
#include "render/ViewState.h"

uint8_t g_bForceViewRefresh = 0;

namespace
{
    const float  kSpectatorStartHeight = 1548.5f;
    const double kSpectatingMessageMs = 2500.0;

    void CloseAllWindows()
    {
        if (g_CameraServices.m_pfnCloseAllWindows)
            g_CameraServices.m_pfnCloseAllWindows();
    }
}

void EnterSpectatorMode(CGameEngine& engine)
{
    engine.m_bSpectating = true;
    g_bForceViewRefresh = 1;
    CloseAllWindows();
    g_GlobalCamera = CCamera();
    g_GlobalCamera.m_vPosition = D3DXVECTOR3(0.0f, kSpectatorStartHeight, 0.0f);
    g_Console.Printf("Entering Spectator Mode...");
    if (g_CameraServices.m_pfnShowScreenMessage)
        g_CameraServices.m_pfnShowScreenMessage("Now Spectating ...", kSpectatingMessageMs);
}

void ExitSpectatorMode(CGameEngine& engine)
{
    engine.m_bSpectating = false;
    CloseAllWindows();
    if (g_CameraServices.m_pfnResetGUI)
        g_CameraServices.m_pfnResetGUI();
    g_bForceViewRefresh = 1;
    g_GlobalCamera = CCamera();
    g_Console.Printf("Exiting Spectator Mode...");
}

void UpdateSpectator()
{
    CGameEngine& engine = g_Engine;
    if (g_CameraServices.m_pfnIsGUIBusy && g_CameraServices.m_pfnIsGUIBusy())
    {
        engine.m_bCursorVisible = true;
        return;
    }
    engine.RecenterCursor();
    UpdateSpectatorCameras();
    ApplySpectatorView(engine);
}

void UpdateSpectatorCameras()
{
    if (g_Engine.m_Console.m_Visible)
        return;
    g_GlobalCamera.ProcessInput();
    g_GlobalCamera.Update();
}

void ApplySpectatorView(CGameEngine& engine)
{
    g_GlobalCamera.ApplyToView();
    SetupViewFrustum(engine.m_vViewAngles.y + 90.0f);
}
