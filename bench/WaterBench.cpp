// The water's cost on the gl backend at 1280 x 1024. A coast: the eye 250
// above a sea that fills the lower half of the picture, a row of towers on
// the shore ahead (plain depth-written triangles), the sea one quad of the
// water render group. One frame with the water (its reflection pass drawing
// the towers mirrored into the reflection target, then the water's draw)
// against the same frame with the reflection pass left out and the water's
// draw skipped; the ratio of the two is the water's share of a frame; and
// the frame on dry ground, where the reflection pass does not run; the
// frame from under the water (its own technique and passes). And one
// update of the environment cube map (six faces, each drawing the towers).
#include "bench/BenchDevice.h"
#include "bench/BenchFolder.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/RenderGroup.h"
#include "engine/VX_Timer.h"
#include "models/D3DSkinnedMesh.h"
#include "terrain/TerrainFrame.h"
#include "terrain/Water.h"
#include "tools/fixtures/DepthRoom.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    const uint32_t kSize = 1280, kHeight = 1024;
    const int      kGroupIndex = 9;

    ID3DXEffect*             s_pDepth = nullptr;
    std::vector<D3DXVECTOR3> s_Towers;

    // The towers under the frame's current view (the mirrored one in the
    // reflection pass, a face's in the cube).
    void DrawTowers()
    {
        const D3DXMATRIX viewProjection = g_matView * g_matProjection;
        fixtures::DrawDepthTriangles(g_Engine.m_D3D.m_pDevice, s_pDepth, viewProjection, s_Towers);
    }

    // The ground's wetness: the reflection pass runs only above 0.
    float s_Wetness = 1.0f;
    float Wetness() { return s_Wetness; }

    // A still clock the benchmark moves a frame at a time.
    class BenchClock : public VX_Timer
    {
    public:
        void   Reset() override { m_Now = 0.0; }
        double GetTime() override { return m_Now; }
        void   Pause() override {}
        void   Resume() override {}
        double m_Now = 1000.0;
    };

    struct Coast
    {
        BenchFolder  folder{ "/tmp/skarnhold-water-bench-XXXXXX" };
        BenchDevice  bench;
        BenchClock   clock;
        VX_Timer*    savedTimer = nullptr;
        ID3DXEffect* robots = nullptr;
        bool         ready = false;

        Coast()
        {
            if (!folder.made)
                return;
            for (const char* name : { "Common.fxh", "FogOfWar.fxh", "EntityPasses.fxh", "robots.shader" })
                folder.CopyFromSource(std::string("data/shaders/") + name);
            folder.Write("data/shaders/BenchDepth.shader", fixtures::kDepthEffect);
            sys::SetDataRoot(folder.path);
            if (!bench.Create("WaterBench", kSize, true))
                return;
            g_pD3DDevice = g_Engine.m_D3D.m_pDevice = bench.device;
            savedTimer = g_Engine.m_pTimer;
            g_Engine.m_pTimer = &clock;
            g_Engine.m_Package.LoadEffect("data\\shaders\\BenchDepth.shader", &s_pDepth);
            g_Engine.m_Package.LoadEffect("data\\shaders\\robots.shader", &robots);
            pRobotsEffect = robots;
            if (robots != nullptr)
                robots->SetFloat("gFogDistanceInMeters", 20000.0f);
            CreateWaterResources();
            ready = s_pDepth != nullptr && robots != nullptr && MakeSea() &&
                    g_WaterTextures[kWaterReflectionTarget] != nullptr;
            BuildCoast();
        }

        ~Coast()
        {
            gv_sphere_reflection_test = 0.0f;
            RenderToEnvMap(false);
            ReleaseWaterResources();
            RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
            if (group.m_pVertexBuffers[0] != nullptr)
                group.m_pVertexBuffers[0]->Release();
            group = RenderGroup{};
            for (ID3DXEffect** effect : { &s_pDepth, &robots })
                if (*effect != nullptr)
                    (*effect)->Release();
            s_pDepth = robots = nullptr;
            pRobotsEffect = nullptr;
            g_Engine.m_pTimer = savedTimer;
            g_pD3DDevice = g_Engine.m_D3D.m_pDevice = nullptr;
            bench.Release();
        }

        bool MakeSea()
        {
            RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
            group = RenderGroup{};
            if (FAILED(bench.device->CreateVertexBuffer(6 * kRenderGroupVertexStride, 0, kRenderGroupFVF,
                                                        D3DPOOL_DEFAULT, &group.m_pVertexBuffers[0], nullptr)))
                return false;
            WaterVertex* v = nullptr;
            if (FAILED(group.m_pVertexBuffers[0]->Lock(0, 0, reinterpret_cast<void**>(&v), 0)))
                return false;
            const float h = GetWaterShaderHeight(), e = 25600.0f;
            const D3DXVECTOR3 corners[6] = { { -e, h, -e }, { -e, h, e }, { e, h, e },
                                             { -e, h, -e }, { e, h, e },  { e, h, -e } };
            for (int i = 0; i < 6; ++i)
                v[i] = WaterVertex{ corners[i], D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0xFFFFFFFF, {} };
            group.m_pVertexBuffers[0]->Unlock();
            group.m_NumVertices = group.m_MaxVertices = 6;
            g_Engine.m_NamedRenderGroups[kGroupWater] = kGroupIndex;
            return true;
        }

        void BuildCoast()
        {
            const float ground = GetWaterShaderHeight();
            s_Towers.clear();
            for (int i = 0; i < 12; ++i)
            {
                const float x = -1200.0f + 200.0f * i, z = 1500.0f + 40.0f * (i % 3), top = ground + 120.0f + 30.0f * (i % 4);
                fixtures::AddQuad(s_Towers, { x, ground, z }, { x, top, z }, { x + 120.0f, top, z },
                                  { x + 120.0f, ground, z });
            }
            const D3DXVECTOR3 eye(0.0f, ground + 250.0f, 0.0f), at(0.0f, ground + 60.0f, 1500.0f), up(0.0f, 1.0f, 0.0f);
            D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.0f, kSize / float(kHeight), 1.0f, 40000.0f);
            g_Engine.m_vViewPosition = -eye;
            g_WaterReflectionServices = { &DrawTowers, nullptr, &Wetness, nullptr };
            g_WaterEnvMapServices = { &DrawTowers, nullptr, nullptr, nullptr, nullptr, nullptr };
        }

        void Frame(bool water)
        {
            IDirect3DDevice9* device = bench.device;
            device->BeginScene();
            if (water)
                GenerateWaterReflectionTexture();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80406080, 1.0f, 0);
            DrawTowers();
            g_bWaterDrawSkipped = !water;
            g_Engine.RenderWater(nullptr);
            g_bWaterDrawSkipped = false;
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    };

    void RunFrames(benchmark::State& state, bool water, float wetness = 1.0f)
    {
        s_Wetness = wetness;
        Coast coast;
        if (!coast.ready)
            return state.SkipWithError("no gl device, effect or water targets");
        coast.Frame(water);
        for (auto _ : state)
            coast.Frame(water);
    }

    void BM_CoastFrameWithWater(benchmark::State& state) { RunFrames(state, true); }
    void BM_CoastFrameWithoutWater(benchmark::State& state) { RunFrames(state, false); }
    // Dry ground: the water is drawn, its reflection pass is not.
    void BM_CoastFrameWithWaterDryGround(benchmark::State& state) { RunFrames(state, true, 0.0f); }

    // From 20 under the surface looking up and out: the under-water
    // technique, with both targets drawn from below.
    void BM_CoastFrameFromUnderWater(benchmark::State& state)
    {
        s_Wetness = 1.0f;
        Coast coast;
        if (!coast.ready)
            return state.SkipWithError("no gl device, effect or water targets");
        const float h = GetWaterShaderHeight();
        const D3DXVECTOR3 eye(0.0f, h - 20.0f, 0.0f), at(0.0f, h + 60.0f, 300.0f), up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
        g_Engine.m_vViewPosition = -eye;
        g_TerrainFrameInputs.cameraUnderwater = true;
        coast.Frame(true);
        for (auto _ : state)
            coast.Frame(true);
        g_TerrainFrameInputs.cameraUnderwater = false;
    }

    void BM_CubeMapUpdate(benchmark::State& state)
    {
        Coast coast;
        if (!coast.ready)
            return state.SkipWithError("no gl device, effect or water targets");
        gv_sphere_reflection_test = 1.0f;
        RenderToEnvMap(false);
        for (auto _ : state)
        {
            coast.clock.m_Now += 40.0;   // past the cube's 33 ms, so every call draws it
            RenderToEnvMap(false);
            coast.bench.device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
}

BENCHMARK(BM_CoastFrameWithWater)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoastFrameWithoutWater)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoastFrameWithWaterDryGround)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoastFrameFromUnderWater)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubeMapUpdate)->Unit(benchmark::kMillisecond);
