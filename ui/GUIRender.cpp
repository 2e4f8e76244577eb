// The engine's GUI pass: the world editor's straight path, or the
// rate-limited refresh of the GUI render texture and its full-screen
// composite, with the server finder's tooltip over it. The developers'
// console is the last thing the texture's refresh or the editor's path draws.
#include "ui/GUIFrame.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/BuyMenu.h"
#include "ui/DebugTextureOverlays.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUD.h"
#include "ui/NewsTicker.h"
#include "ui/Scoreboard.h"
#include "ui/StatusText.h"

namespace
{
    void SetGUIStates(IDirect3DDevice9* device)
    {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetTransform(D3DTS_PROJECTION, &g_GUIProjection);
        device->SetTransform(D3DTS_VIEW, &g_GUIView);
    }

    // The units' health bars, under the windows and the HUD, and none while a
    // menu screen is up. They leave the alpha reference at 136, which would
    // cut the translucent pictures drawn after them, so it goes back to 0.
    void DrawHealthBars(CGUI& gui)
    {
        gui.RenderHealthBars(gui.menuScreen != 0);
        if (IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice)
            device->SetRenderState(D3DRS_ALPHAREF, 0);
    }

    // Between rounds the scoreboard (while its key is held) or the next-game
    // screen; otherwise the health bars, the markers pass, which draws the
    // windows, and the HUD unless a menu screen is up. Each in two passes:
    // pictures, then texts.
    void DrawGameScreens(CGUI& gui)
    {
        if (g_GUIFrameServices.m_pfnIsGameOver() && !gui.menuScreen)
        {
            if (g_bShowScoreboard)
            {
                RenderScoreboard(0, 1);
                RenderScoreboard(1, 1);
            }
            else
            {
                g_GUIFrameServices.m_pfnRenderNextGameScreen(0);
                g_GUIFrameServices.m_pfnRenderNextGameScreen(1);
            }
            return;
        }
        DrawHealthBars(gui);
        g_GUIFrameServices.m_pfnRenderProjectedMarkers();
        if (!gui.menuScreen)
            RenderGameHUD(&gui);
    }

    // The screens of a refresh, in their order.
    void DrawScreens(CGameEngine& engine, const POINT& cursor)
    {
        CGUI& gui = engine.m_GUI;
        const DisplayMode& mode = GetCurrentDisplayMode();
        if (const char* news = g_GUIFrameServices.m_pfnNewsTickerText ? g_GUIFrameServices.m_pfnNewsTickerText() : nullptr)
            DrawNewsTicker(engine, news, GetTimerTime(), mode.width, mode.height);
        engine.m_TextureBank.DrawDebugInfo();
        if (!engine.m_Console.m_Visible)
        {
            DrawGameScreens(gui);
            gui.RenderScreenMessage(0);
            gui.RenderScreenMessage(1);
            if (g_GUIFrameServices.m_pfnIsClientConnected())
                g_GUIFrameServices.m_pfnDrawChatWindow(static_cast<float>(GetCurrentDisplayMode().width - 320),
                                                       16.0f);
        }
        RenderStatusText(engine);
        if (engine.m_bCursorVisible)
        {
            const D3DXVECTOR2 position(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
            engine.DrawSprite(nullptr, gui.textures[kGUITextureCursor], nullptr, nullptr, 0.0f, &position,
                              0xFFFFFFFF);
        }
        RenderDebugTextureOverlays(engine);
        engine.m_Console.Render();   // over everything else
    }

    // Draws the screens into the GUI render texture, putting back the
    // device's target, depth surface and viewport afterwards.
    void RefreshGUITexture(CGameEngine& engine, IDirect3DDevice9* device, const POINT& cursor)
    {
        IDirect3DSurface9* savedTarget = nullptr;
        IDirect3DSurface9* savedDepth = nullptr;
        IDirect3DSurface9* surface = nullptr;
        D3DVIEWPORT9 savedViewport = {};
        device->GetRenderTarget(0, &savedTarget);
        device->GetDepthStencilSurface(&savedDepth);
        device->GetViewport(&savedViewport);
        if (!g_pGUIRenderTarget || FAILED(g_pGUIRenderTarget->GetSurfaceLevel(0, &surface)))
        {
            engine.WriteLogLine("CGameEngine::[ERROR: Failed to get GUI surface!]");
            surface = nullptr;
        }
        if (surface)
        {
            device->SetRenderTarget(0, surface);
            device->SetDepthStencilSurface(savedDepth);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
            DrawScreens(engine, cursor);
        }
        device->SetRenderTarget(0, savedTarget);
        device->SetDepthStencilSurface(savedDepth);
        device->SetViewport(&savedViewport);
        for (IDirect3DSurface9* taken : { savedTarget, savedDepth, surface })
            if (taken)
                taken->Release();
        g_dLastGUIRenderMs = GetTimerTime();
    }

    void CompositeGUITexture(CGameEngine& engine, IDirect3DDevice9* device)
    {
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        if (IsVRActive() || !g_pGUIRenderTarget)
            return;
        const DisplayMode& mode = GetCurrentDisplayMode();
        const RECT source = { 0, 0, mode.width, mode.height };
        const D3DXVECTOR2 origin(0.0f, 0.0f);
        // The texture's colour is already weighted by its alpha (the sprite
        // batch gathers alpha as coverage), so it is laid over the frame
        // with one, not source alpha, or translucent pixels would fade twice.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        engine.DrawSprite(nullptr, g_pGUIRenderTarget, &source, nullptr, 0.0f, &origin, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    }
}

void CGameEngine::RenderGUI()
{
    IDirect3DDevice9* device = m_D3D.m_pDevice;
    if (gv_freelook == 1.0f || !device)
        return;
    POINT cursor = { 0, 0 };
    g_GUIFrameServices.m_pfnGetCursor(&cursor);
    SetGUIStates(device);
    if (g_GUIFrameServices.m_pfnIsWorldEditorActive())
    {
        if (g_GUIFrameServices.m_pfnRenderEditorViewports)
            g_GUIFrameServices.m_pfnRenderEditorViewports();
        g_GUIFrameServices.m_pfnRenderEditorMenuBar();
        m_GUI.RenderWindows();
        m_Console.Render();
        return;
    }
    const double interval = GUIRefreshIntervalMs(gv_gui_update_rate, m_GUI.menuScreen != 0,
                                                 g_bArmyBuilderShown != 0 || g_bBuyMenuOpen != 0);
    if (GetTimerTime() - g_dLastGUIRenderMs >= interval)
        RefreshGUITexture(*this, device, cursor);
    CompositeGUITexture(*this, device);
    ServerTooltipRow row = {};
    if (m_GUI.windowUnderCursor != -1 && g_GUIFrameServices.m_pfnGetHoveredServer &&
        g_GUIFrameServices.m_pfnGetHoveredServer(&row))
        DrawServerTooltip(*this, row, cursor.x, cursor.y);
}
