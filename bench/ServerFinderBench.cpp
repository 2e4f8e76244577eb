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

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{
    const uint32_t kScreen = 640;
    const int      kServers = 64;

    struct Rule
    {
        const char* name;
        char        text[48];
        int32_t     value;
        bool        isText;
    };
    Rule s_Rules[kServers][10];

    const Rule* Find(int server, const char* name)
    {
        if (server < 0 || server >= kServers)
            return nullptr;
        for (const Rule& rule : s_Rules[server])
            if (strcmp(rule.name, name) == 0)
                return &rule;
        return nullptr;
    }

    int32_t RuleInt(int server, const char* name, bool* isInt)
    {
        const Rule* rule = Find(server, name);
        *isInt = rule && !rule->isText;
        return *isInt ? rule->value : -1;
    }

    const char* RuleString(int server, const char* name, bool* isString)
    {
        const Rule* rule = Find(server, name);
        *isString = rule && rule->isText;
        return *isString ? rule->text : "ERROR";
    }

    void FillRules()
    {
        for (int n = 0; n < kServers; ++n)
        {
            Rule* r = s_Rules[n];
            r[0] = { "Game name", {}, 0, true };
            std::snprintf(r[0].text, sizeof(r[0].text), "Harbour District Server %d", n);
            r[1] = { "IP", "127.0.0.1", 0, true };
            r[2] = { "GamePort", {}, 5420 + n, false };
            r[3] = { "Ping", {}, 20 + n, false };
            r[4] = { "MaxPlayers", {}, 16, false };
            r[5] = { "Players", {}, n % 16, false };
            r[6] = { "Version", {}, 13, false };
            r[7] = { "Game type", "Harbour", 0, true };
            r[8] = { "Gameplay type", "Open City", 0, true };
            r[9] = { "ScoreString", "12 - 7", 0, true };
        }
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

        FinderScene()
        {
            FillRules();
            OnlineServices services = {};
            services.m_pfnMasterServerCount = [] { return kServers; };
            services.m_Rules = { &RuleInt, &RuleString };
            g_OnlineServices = services;
            if (!bench.Create("ServerFinderBench", kScreen, false))
                return;
            IDirect3DDevice9* device = bench.device;
            D3DXCreateSprite(device, &sprite);
            device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr);
            for (CD3DFont* font : { text, title, console })
                font->InitDeviceObjects(device);
            g_Engine.m_D3D.m_pDevice = device;
            g_Engine.m_D3D.m_pFont = console;
            g_Engine.m_pSprite = sprite;
            g_pReferenceTexture = white;
            g_Engine.m_GUI.textFont = text;
            g_Engine.m_GUI.titleFont = title;
            ready = sprite && white;
        }
    };

    FinderScene& Scene()
    {
        static FinderScene scene;
        return scene;
    }

    void BM_ServerFinderRebuild64(benchmark::State& state)
    {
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
        g_ServerFinder.RebuildFromMasterList(0.0);
        g_ServerFinder.serverListScroll = 115;
        IDirect3DDevice9* device = Scene().bench.device;
        for (auto _ : state)
        {
            device->BeginScene();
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
