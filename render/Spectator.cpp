/*
 * Switches the game into and out of free-camera spectating, runs the mode each frame and draws its
 * HUD. Entering and leaving both rebuild the global camera, close windows through g_CameraServices
 * and raise g_bForceViewRefresh. Entering also lifts the camera to the start height. While the
 * mode is on, UpdateSpectator checks the GUI first, then UpdateSpectatorCameras moves the camera
 * and ApplySpectatorView copies it into the view. DrawSpectatorHud draws the border or the banner
 * for its pass, scaled from a 1920-wide design, then the scoreboard's same pass.
 */
#include "render/Spectator.h"

#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/Camera.h"
#include "render/CameraServices.h"
#include "render/ViewState.h"

// Both mode changes set this to 1; nothing in this file lowers it again.
uint8_t g_bForceViewRefresh = 0;

namespace
{
    const float  kSpectatorStartHeight = 1548.5f;
    const double kSpectatingMessageMs = 2500.0;

    // The HUD is laid out for a 1920-pixel-wide screen and scaled to others.
    const float    kHudDesignWidth = 1920.0f;
    const char     kSpectatingBanner[] = "SPECTATING";
    const float    kBannerRise = 125.0f;          // design pixels above the bottom edge
    const D3DCOLOR kBannerShadow = 0xff000000;
    const D3DCOLOR kBannerColour = 0xffffffff;
    const float    kBorderTileWidth = 64.0f;      // the border picture is stretched across the screen
    const float    kBorderHeightScale = 3.0f;
    const D3DCOLOR kBorderColour = 0xd2ffffff;

    void DrawSpectatorBanner(const CGUI& gui, int width, int height, float scale)
    {
        CD3DFont* font = g_CameraServices.m_pfnGetHUDFont ? g_CameraServices.m_pfnGetHUDFont(gui) : nullptr;
        if (!font)
            return;
        int textWidth = 0;
        font->GetTextExtent(kSpectatingBanner, &textWidth, nullptr);
        // Halving each value separately in integers centres the text to within a pixel: a width of
        // 1366 and a text width of 150 give 683 - 75 = 608.
        const float x = static_cast<float>(width / 2 - textWidth / 2);
        // The rise is scaled like the rest of the HUD: on a 1280-wide screen scale is about 0.667,
        // so the banner's top sits about 83 pixels above the bottom.
        const float y = static_cast<float>(height) - kBannerRise * scale;
        // The black copy is drawn first, one pixel down and right, so the white text drawn next
        // lands on top of it.
        font->DrawText(x + 1.0f, y + 1.0f, kBannerShadow, kSpectatingBanner);
        font->DrawText(x, y, kBannerColour, kSpectatingBanner);
    }

    void DrawSpectatorBorder(const CGUI& gui, int width, int height, float scale)
    {
        IDirect3DTexture9* border =
            g_CameraServices.m_pfnGetSpectatorBorder ? g_CameraServices.m_pfnGetSpectatorBorder(gui) : nullptr;
        if (!border)
            return;
        // The border picture is taken as 64 pixels wide, so dividing by it gives the horizontal
        // stretch: a 1920-wide screen gives 30.
        const float across = static_cast<float>(width) / kBorderTileWidth;
        const D3DXVECTOR2 topScale(across, kBorderHeightScale * scale);
        // A negative vertical scale flips the picture upward from the bottom edge, so the bottom
        // strip mirrors the top one and stays on screen.
        const D3DXVECTOR2 bottomScale(across, -kBorderHeightScale * scale);
        const D3DXVECTOR2 top(0.0f, 0.0f);
        const D3DXVECTOR2 bottom(0.0f, static_cast<float>(height));
        g_Engine.DrawSprite(&topScale, border, nullptr, nullptr, 0.0f, &top, kBorderColour);
        g_Engine.DrawSprite(&bottomScale, border, nullptr, nullptr, 0.0f, &bottom, kBorderColour);
    }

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
    // The default camera drops any earlier position and orientation before the start height is
    // set, so entering again starts from the same point.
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
    // Leaving also resets the camera, but it keeps the default position.
    g_GlobalCamera = CCamera();
    g_Console.Printf("Exiting Spectator Mode...");
}

void UpdateSpectator()
{
    CGameEngine& engine = g_Engine;
    // While the GUI is busy, only the cursor is kept visible. No recentring, camera step or view
    // copy runs, so the view keeps its last state.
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
    // With the console open, input and movement are skipped, but UpdateSpectator still applies the
    // unchanged camera to the view.
    if (g_Engine.m_Console.m_Visible)
        return;
    g_GlobalCamera.ProcessInput();
    g_GlobalCamera.Update();
}

void ApplySpectatorView(CGameEngine& engine)
{
    g_GlobalCamera.ApplyToView();
    // The frustum is set up after the camera has written the view, with the engine's yaw offset by
    // 90 degrees: a yaw of 0 sets it up at 90.
    SetupViewFrustum(engine.m_vViewAngles.y + 90.0f);
}

void DrawSpectatorHud(const CGUI& gui, int pass)
{
    // Any pass other than 0 or 1 is logged and draws nothing, the scoreboard included.
    if (pass != 0 && pass != 1)
    {
        g_Console.Printf("DrawSpectatorHud::[No HUD pass %d]", pass);
        return;
    }
    const DisplayMode& mode = GetCurrentDisplayMode();
    // The scale is relative to the design width: a 960-wide display gives 0.5.
    const float scale = static_cast<float>(mode.width) / kHudDesignWidth;
    if (pass == 1)
        DrawSpectatorBanner(gui, mode.width, mode.height, scale);
    else
        DrawSpectatorBorder(gui, mode.width, mode.height, scale);
    // The scoreboard receives the same pass number, narrowed to a byte, and a second argument of
    // 0.
    if (g_CameraServices.m_pfnRenderScoreboard)
        g_CameraServices.m_pfnRenderScoreboard(static_cast<uint8_t>(pass), 0);
}
