// The CPU cost of one refresh of the GUI texture with the full in-game HUD on
// the gl backend, 1024 x 768: a controlled soldier (its status text, the XP
// line and its help card), the label of a unit under the cursor with the 64
// player rows of the scoreboard held open online, the clock shown, and every
// player's name tag projected into the view.
#include "bench/BenchDevice.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/SoldierEntity.h"
#include "platform/d3d9/D3DXSprite.h"
#include "ui/GUI.h"
#include "ui/GUIFrame.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUDServices.h"
#include "ui/ProjectedMarkers.h"
#include "ui/Scoreboard.h"
#include "world/ControlModes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{
    // The display mode is 1024 x 768, but the render target is made kWidth square, 1024 x 1024.
    const uint32_t kWidth = 1024;
    const uint32_t kHeight = 768;

    // Created by HUDScene and read by the HUD lambda, which cannot capture anything because it
    // converts to a plain function pointer.
    CSoldierEntity* g_pSoldier = nullptr;

    // Starts from the game's services and overrides them so that a client is connected with a live
    // controlled unit. Every slot returns a present row: slot 10, for example, gives kills 10, xp
    // 1000, ping 50 and fps 10. Slots 0, 9, 18 and so on are spectators.
    GameHUDServices FullHUD()
    {
        GameHUDServices s = kGameHUDServices;
        s.m_pfnIsConnected = [] { return true; };
        s.m_pfnIsRoundEnded = [] { return false; };
        s.m_pfnIsGameScreen = [] { return false; };
        s.m_pfnHasControlledUnit = [] { return true; };
        s.m_pfnIsControlledUnitDead = [] { return false; };
        s.m_pfnRenderControlledUnitHUD = [](uint8_t pass) { g_pSoldier->RenderHUD(pass); };
        s.m_pfnGetClock = [](int32_t* hour, int32_t* minute, double* changed) {
            *hour = 13;
            *minute = 7;
            *changed = 1.0e300;   // always just changed
        };
        s.m_pfnGetPlayerRow = [](int32_t slot, ScoreboardRow* out) {
            out->present = 1;
            snprintf(out->name, sizeof(out->name), "Player %d", slot);
            out->kills = static_cast<int16_t>(slot);
            out->xp = slot * 100;
            out->ping = static_cast<int16_t>(slot * 5);
            out->fps = static_cast<uint8_t>(slot);
            out->spectator = slot % 9 == 0;
            return true;
        };
        s.m_pfnServerName = [] { return "Bench Server"; };
        // Tag points sit at x = 15 * slot and y = 300, and the projection returns the point
        // unchanged, so slot 63 lands at x 945, inside the 1024-wide screen.
        s.m_pfnPlayerTagPoint = [](int32_t slot, D3DXVECTOR3* point, int32_t* avatar) {
            *point = D3DXVECTOR3(static_cast<float>(slot * 15), 300.0f, 0.5f);
            *avatar = -1;
            return true;
        };
        s.m_pfnInFrontOfCamera = [](const D3DXVECTOR3&) { return true; };
        s.m_pfnProject = [](const D3DXVECTOR3& world, D3DXVECTOR3* screen) { *screen = world; };
        return s;
    }

    struct HUDScene
    {
        BenchDevice        bench;
        ID3DXSprite*       sprite = nullptr;
        IDirect3DTexture9* white = nullptr;
        IDirect3DTexture9* target = nullptr;
        // Assigned by index to the GUI's six HUD fonts below.
        CD3DFont*          fonts[6] = { new CD3DFont("Arial", 23, kFontBold), new CD3DFont("Century Gothic", 15, kFontBold),
                                        new CD3DFont("Impact", 24, 0), new CD3DFont("Arial", 7, 0),
                                        new CD3DFont("Century Gothic", 16, kFontBold), new CD3DFont("Arial", 9, kFontBold) };
        bool               ready = false;

        HUDScene()
        {
            if (!bench.Create("GameHUDBench", kWidth, true))
                return;
            IDirect3DDevice9* device = bench.device;
            D3DXCreateSprite(device, &sprite);
            device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr);
            device->CreateTexture(kWidth, kWidth, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                  nullptr);
            for (CD3DFont* font : fonts)
                font->InitDeviceObjects(device);
            g_DisplayModes[0] = DisplayMode{ static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight) };
            g_Engine.m_DisplayModeIndex = 0;
            g_Engine.m_D3D.m_pDevice = device;
            g_Engine.m_pSprite = sprite;
            g_pReferenceTexture = white;
            g_pGUIRenderTarget = target;
            CGUI& gui = g_Engine.m_GUI;
            gui.hudFont = fonts[0];
            gui.labelFont = fonts[1];
            gui.impactFont = fonts[2];
            gui.titleFont = fonts[3];
            gui.messageFont = fonts[4];
            gui.smallBoldFont = fonts[5];
            g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = POINT{ 300, 300 }; };
            // Projected markers go through RenderProjectedMarkers, which draws the players' name
            // tags.
            g_GUIFrameServices.m_pfnRenderProjectedMarkers = [] { RenderProjectedMarkers(&g_Engine.m_GUI); };
            g_GUIFrameServices.m_pfnIsWorldEditorActive = [] { return false; };
            g_GUIFrameServices.m_pfnIsGameOver = [] { return false; };
            g_GUIFrameServices.m_pfnIsClientConnected = [] { return false; };
            g_pSoldier = new CSoldierEntity();
            g_pSoldier->m_Health = 100;
            g_GameHUDServices = FullHUD();
            // Holds the scoreboard open so that all 64 rows are laid out on every refresh.
            g_bShowScoreboard = 1;
            gv_freelook = 0.0f;
            // Requires the device objects only; the fonts are not checked.
            ready = target && white && sprite;
        }
    };

    HUDScene& Scene()
    {
        static HUDScene scene;
        return scene;
    }

    // The update rate of 0 and a last render time of -1e12 set before each call force a full
    // refresh on every iteration.
    void BM_FullHUDRefresh(benchmark::State& state)
    {
        if (!Scene().ready)
        {
            state.SkipWithError("no gl device");
            return;
        }
        gv_gui_update_rate = 0.0f;
        IDirect3DDevice9* device = Scene().bench.device;
        for (auto _ : state)
        {
            // The game's frame draws the GUI inside its scene; outside one
            // the device refuses the sprite batches' draws.
            device->BeginScene();
            g_dLastGUIRenderMs = -1.0e12;
            g_Engine.RenderGUI();
            device->EndScene();
        }
    }
}

BENCHMARK(BM_FullHUDRefresh)->Unit(benchmark::kMicrosecond);
