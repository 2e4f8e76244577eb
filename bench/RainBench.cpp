// The rain's share of a frame on the gl backend at 1280 x 1024: one HDR
// frame with full rain (65,536 GPU particles stepped, their collision
// texture drawn, and drawn) against the same frame with the particle slots
// emptied. The ratio of the two times is the rain's cost. The scene behind
// the rain is the HDR frame's own sky and a cleared ground, not the city.
#include "bench/BenchDevice.h"
#include "bench/BenchFolder.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/DdsFile.h"
#include "render/GPUParticles.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/HDRFrameHooks.h"
#include "render/ScreenSpacePasses.h"
#include "render/SkyCubeEncoder.h"
#include "render/SkyCubeImage.h"
#include "render/SkyDome.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
    const uint32_t kWidth = 1280, kHeight = 1024;

    void ReadFullRain(GPUParticleScene* scene)
    {
        *scene = GPUParticleScene();
        scene->rain = 1.0f;
    }

    void DrawGround()
    {
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, EncodeTexelRGBE8(0.2f, 0.2f, 0.2f), 1.0f, 0);
    }

    void DrawRain() { RenderGPUParticles(&g_Engine, 0, 0); }

    std::string SourceFile(const char* relative)
    {
        std::ifstream file(std::string(SKARNHOLD_SOURCE_ROOT) + relative, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The data root, device, HDR chain and particles of one benchmark.
    struct RainFrame
    {
        BenchFolder        folder{ "/tmp/skarnhold-rain-bench-XXXXXX" };
        BenchDevice        bench;
        IDirect3DSurface9* depth = nullptr;
        bool               ready = false;

        RainFrame()
        {
            if (!folder.made)
                return;
            for (const char* name : { "HDR.shader", "skybox.shader", "Common.fxh", "gpuparticles.shader" })
                folder.Write((std::string("data/shaders/") + name).c_str(),
                             SourceFile((std::string("data/shaders/") + name).c_str()));
            d3dx::DdsImage image;
            std::vector<uint8_t> bytes;
            if (MakeSkyCubeImage(8, &image) && d3dx::EncodeDds(image, &bytes))
                folder.Write("data/textures/blue_sky_clear.dds", std::string(bytes.begin(), bytes.end()));
            sys::SetDataRoot(folder.path);
            if (!bench.Create("RainBench", kWidth, true))
                return;
            g_pD3DDevice = g_Engine.m_D3D.m_pDevice = bench.device;
            g_Engine.m_DisplayModeIndex = 0;
            g_DisplayModes[0].width = kWidth;
            g_DisplayModes[0].height = kHeight;
            InitWorldRenderDefaults();
            if (FAILED(HDRFormatsOnCreateDevice(bench.device)) || FAILED(HDRFormatsOnResetDevice(bench.device)))
                return;
            bench.device->CreateDepthStencilSurface(2048, 2048, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, &depth,
                                                    nullptr);
            g_Engine.m_pProjectedZBuffer = depth;
            g_Engine.LoadScreenSpaceShadows();
            g_GPUParticleServices = { &ReadFullRain, nullptr };
            ready = depth && g_pGPUParticleEffect && CreateGPUParticles(&g_Engine);
            const D3DXVECTOR3 eye(0, 1600, 0), at(0, 1610, 100), up(0, 1, 0);
            D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.2f, kWidth / float(kHeight), 0.5f, 5000.0f);
            g_Engine.m_vViewPosition = -eye;
            g_SkyDomeInputs.daySkyFade = 1.0f;
            g_HDRFramePasses[HDR_PASS_TERRAIN] = DrawGround;
        }

        ~RainFrame()
        {
            ReleaseGPUParticles();
            ReleaseScreenSpaceShadows(&g_Engine);
            ReleasePostProcessResources();
            g_Engine.m_pProjectedZBuffer = nullptr;
            if (depth)
                depth->Release();
            HDRFormatsOnLostDevice();
            HDRFormatsOnDestroyDevice();
            g_pD3DDevice = g_Engine.m_D3D.m_pDevice = nullptr;
            bench.Release();
        }

        void Frame()
        {
            bench.device->BeginScene();
            UpdateHDRFrameParams();
            RenderHDRFrame(bench.device, -1);
            bench.device->EndScene();
            bench.device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    };

    void RunFrames(benchmark::State& state, bool rain)
    {
        RainFrame frame;
        if (!frame.ready)
            return state.SkipWithError("no gl device, HDR chain or particles");
        gv_ssao = 0.0f;
        gv_dof = 0.0f;
        gv_worldspeed = 1.0f;
        g_HDRFramePasses[HDR_PASS_GPU_PARTICLES] = rain ? DrawRain : nullptr;
        g_HDRFramePasses[HDR_PASS_DEFERRED_PARTICLES] = nullptr;
        frame.Frame();
        for (auto _ : state)
            frame.Frame();
    }

    void BM_FrameInRain(benchmark::State& state) { RunFrames(state, true); }
    void BM_FrameWithoutParticles(benchmark::State& state) { RunFrames(state, false); }
}

BENCHMARK(BM_FrameInRain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutParticles)->Unit(benchmark::kMillisecond);
