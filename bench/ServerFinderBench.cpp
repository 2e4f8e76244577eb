// The server finder with 64 rows on the gl backend: one pass's rebuild of
// the rows from a master list of 64 servers with ten rules each, and the
// panel's drawing (its frame, 64 row boxes and six column texts a row).
#include "bench/BenchDevice.h"

#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXSprite.h"
#include "ui/GUI.h"
#include "ui/OnlineServices.h"
#include "ui/ServerFinder.h"
#include "tools/fixtures/FakeServerList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
    // Passed to BenchDevice::Create as the screen size, with false as the third argument.
    const uint32_t kScreen = 640;
    // Used both as the count of fake entries FillRules makes and as the master server count the
    // online services report, so the two always agree at 64.
    const int      kServers = 64;

    // Clears the list first so that building the scene again leaves 64 entries, not 128. Each
    // entry has ten rules: text rules carry true and a 0 number, and number rules carry false and
    // empty text. For server 63 that gives port 5483, ping 83 and 15 players of 16.
    void FillRules()
    {
        FakeServerList::servers.clear();
        for (int n = 0; n < kServers; ++n)
            FakeServerList::servers.push_back({ { "Game name", true, "Harbour District Server " + std::to_string(n), 0 },
                                                { "IP", true, "127.0.0.1", 0 },
                                                { "GamePort", false, "", 5420 + n },
                                                { "Ping", false, "", 20 + n },
                                                { "MaxPlayers", false, "", 16 },
                                                { "Players", false, "", n % 16 },
                                                { "Version", false, "", 13 },
                                                { "Game type", true, "Harbour", 0 },
                                                { "Gameplay type", true, "Open City", 0 },
                                                { "ScoreString", true, "12 - 7", 0 } });
    }

    struct FinderScene
    {
        BenchDevice  bench;
        ID3DXSprite* sprite = nullptr;
        IDirect3DTexture9* white = nullptr;
        // The GUI and the device object own their fonts and delete them when they go.
        CD3DFont*    text = new CD3DFont("Verdana", 7, kFontBold);
        CD3DFont*    title = new CD3DFont("Arial", 7, 0);
        CD3DFont*    console = new CD3DFont("Arial", 8, 0);
        bool         ready = false;

        // The rules and online services are installed before the device is made. The rebuild
        // benchmark can therefore still run when Create fails and the constructor returns early.
        FinderScene()
        {
            FillRules();
            OnlineServices services = {};
            services.m_pfnMasterServerCount = [] { return kServers; };
            services.m_Rules = FakeServerList::Rules();
            g_OnlineServices = services;
            if (!bench.Create("ServerFinderBench", kScreen, false))
                return;
            IDirect3DDevice9* device = bench.device;
            D3DXCreateSprite(device, &sprite);
            device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr);
            // The fonts can only get their device objects once the device exists.
            for (CD3DFont* font : { text, title, console })
                font->InitDeviceObjects(device);
            // Publishes the device, sprite, texture and fonts through engine globals, which is how
            // the finder's drawing reaches them.
            g_Engine.m_D3D.m_pDevice = device;
            g_Engine.m_D3D.m_pFont = console;
            g_Engine.m_pSprite = sprite;
            g_pReferenceTexture = white;
            g_Engine.m_GUI.textFont = text;
            g_Engine.m_GUI.titleFont = title;
            // Only the sprite and the white texture decide readiness; font setup is not checked.
            ready = sprite && white;
        }
    };

    // A function-local static is built on first use and shared by both benchmarks, so the device
    // and fonts are made once per run.
    FinderScene& Scene()
    {
        static FinderScene scene;
        return scene;
    }

    void BM_ServerFinderRebuild64(benchmark::State& state)
    {
        // Called only to construct the scene; ready is not checked here.
        Scene();
        g_ServerFinder.internetSearch = 1;
        for (auto _ : state)
        {
            g_ServerFinder.RebuildFromMasterList(0.0);
            benchmark::DoNotOptimize(g_ServerFinder.serverRowCount);
        }
    }

    void BM_ServerFinderDraw64(benchmark::State& state)
    {
        if (!Scene().ready)
        {
            state.SkipWithError("no gl device");
            return;
        }
        g_ServerFinder.internetSearch = 1;
        // The rows are rebuilt once, outside the loop, so only the drawing is timed.
        g_ServerFinder.RebuildFromMasterList(0.0);
        g_ServerFinder.serverListScroll = 115;
        IDirect3DDevice9* device = Scene().bench.device;
        for (auto _ : state)
        {
            device->BeginScene();
            // The sprite batch covers only DrawSprites. The texts are drawn after End, but still
            // inside the same scene.
            Scene().sprite->Begin(0);
            g_ServerFinder.DrawSprites(40.0f, 60.0f, 255);
            Scene().sprite->End();
            g_ServerFinder.DrawTexts(g_Engine.m_GUI, 40.0f, 60.0f, 255);
            device->EndScene();
        }
    }
}

BENCHMARK(BM_ServerFinderRebuild64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerFinderDraw64)->Unit(benchmark::kMicrosecond);
