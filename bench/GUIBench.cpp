// The CPU cost of the GUI pass on the gl backend, on a 512 x 512 screen: one
// refresh of the GUI texture with a full-screen window and three windows of
// controls open (frames, buttons, check boxes, text entries, an open
// drop-down list, sliders and their texts, a screen message and the status
// text), and the composite alone, which is what every frame between two
// refreshes costs.
#include "bench/BenchDevice.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXSprite.h"
#include "ui/GUI.h"
#include "ui/GUIFrame.h"
#include "ui/GUIFrameServices.h"
#include "ui/ScreenMessages.h"

#include <benchmark/benchmark.h>

namespace
{
    const uint32_t kScreen = 512;

    // Scene() builds this once, and both benchmarks share it; ready records whether the device and
    // textures were made.
    struct GUIScene
    {
        BenchDevice        bench;
        ID3DXSprite*       sprite = nullptr;
        IDirect3DTexture9* white = nullptr;
        IDirect3DTexture9* atlas = nullptr;
        IDirect3DTexture9* target = nullptr;
        // The GUI and the device object own their fonts and delete them when they go.
        CD3DFont*          text = new CD3DFont("Verdana", 7, kFontBold);
        CD3DFont*          title = new CD3DFont("Arial", 7, 0);
        CD3DFont*          message = new CD3DFont("Century Gothic", 16, kFontBold);
        CD3DFont*          console = new CD3DFont("Arial", 8, 0);
        bool               ready = false;

        GUIScene()
        {
            if (!bench.Create("GUIBench", kScreen, true))
                return;
            IDirect3DDevice9* device = bench.device;
            D3DXCreateSprite(device, &sprite);
            device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr);
            // Given to the GUI as the window-frame texture; its pixels are never written.
            device->CreateTexture(512, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas, nullptr);
            // The square render target the GUI draws into through g_pGUIRenderTarget.
            device->CreateTexture(kScreen, kScreen, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                  &target, nullptr);
            // Fonts get the device before the GUI is handed them.
            for (CD3DFont* font : { text, title, message, console })
                font->InitDeviceObjects(device);
            g_DisplayModes[0] = DisplayMode{ static_cast<int32_t>(kScreen), static_cast<int32_t>(kScreen) };
            g_Engine.m_DisplayModeIndex = 0;
            g_Engine.m_D3D.m_pDevice = device;
            g_Engine.m_D3D.m_pFont = console;
            g_Engine.m_pSprite = sprite;
            g_pReferenceTexture = white;
            g_pGUIRenderTarget = target;
            CGUI& gui = g_Engine.m_GUI;
            gui.textures[kGUITextureWindowFrame] = atlas;
            gui.textFont = text;
            gui.titleFont = title;
            gui.messageFont = message;
            // The cursor is fixed at (100, 100). Projected markers simply redraw the windows, and
            // the editor and client both report inactive.
            g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = POINT{ 100, 100 }; };
            g_GUIFrameServices.m_pfnRenderProjectedMarkers = [] { g_Engine.m_GUI.RenderWindows(); };
            g_GUIFrameServices.m_pfnIsWorldEditorActive = [] { return false; };
            g_GUIFrameServices.m_pfnIsClientConnected = [] { return false; };
            gv_freelook = 0.0f;
            gv_show_network_status = 1.0f;
            OpenWindows(gui);
            ShowScreenMessage("Settings saved.", 1.0e9);
            // Requires all four device objects; the fonts are not checked.
            ready = target && atlas && white && sprite;
        }

        // Opens one full-screen window and three 300 x 260 windows of 8 rows each. kind = row % 5
        // gives kinds 0,1,2,3,4,0,1,2, so only row 3 is kind 3: it gets six list items and the
        // flag 1 that the condition grants only there.
        static void OpenWindows(CGUI& gui)
        {
            gui.SpawnWindow(kScreen, kScreen, "Full Screen", 0);
            const char* titles[3] = { "Options", "Video Settings", "Audio Settings" };
            for (const char* windowTitle : titles)
            {
                const int slot = gui.SpawnWindow(300, 260, windowTitle, 1);
                for (int row = 0; row < 8; ++row)
                {
                    const int kind = row % 5;
                    gui.AddControl(slot, kind == 3 && row == 3 ? 1 : 0, "Control caption", 20.0f,
                                   40.0f + 26.0f * static_cast<float>(row), 180, kind, 0.0f, 0.5f, 0);
                    if (kind == 3)
                        for (int item = 0; item < 6; ++item)
                            gui.AddListItem(slot, item, "A choice");
                }
            }
        }
    };

    GUIScene& Scene()
    {
        static GUIScene scene;
        return scene;
    }

    // The update rate of 0 and a last render time of -1e12 set before each call make every
    // RenderGUI call refresh the texture.
    void BM_GUIRefresh(benchmark::State& state)
    {
        if (!Scene().ready)
        {
            state.SkipWithError("no gl device");
            return;
        }
        gv_gui_update_rate = 0.0f;
        for (auto _ : state)
        {
            g_dLastGUIRenderMs = -1.0e12;
            g_Engine.RenderGUI();
        }
    }

    // A huge update rate and a last render time of 0 leave no refresh due, so RenderGUI only
    // composites.
    void BM_GUIComposite(benchmark::State& state)
    {
        if (!Scene().ready)
        {
            state.SkipWithError("no gl device");
            return;
        }
        gv_gui_update_rate = 1.0e9f;
        g_dLastGUIRenderMs = 0.0;
        for (auto _ : state)
            g_Engine.RenderGUI();
    }
}

BENCHMARK(BM_GUIRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GUIComposite)->Unit(benchmark::kMicrosecond);
