// The rain's share of a frame on the gl backend at 1280 x 1024: one HDR
// frame with full rain (65,536 GPU particles stepped, their collision
// texture drawn, and drawn) against the same frame with the particle slots
// emptied. The ratio of the two times is the rain's cost. The scene behind
// the rain is the HDR frame's own sky and a cleared ground, not the city.
#include "bench/BenchHDRFrame.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/GPUParticles.h"
#include "render/HDRFormats.h"
#include "render/HDRFrameHooks.h"
#include "render/ScreenSpacePasses.h"
#include "render/SkyDome.h"

#include <benchmark/benchmark.h>

namespace
{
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

    // The HDR frame with the particles made, looking up into the rain.
    struct RainFrame : BenchHDRFrame
    {
        bool ready = false;

        RainFrame() : BenchHDRFrame("/tmp/skarnhold-rain-bench-XXXXXX", "RainBench", { "gpuparticles.shader" })
        {
            if (!made)
                return;
            g_Engine.LoadScreenSpaceShadows();
            g_GPUParticleServices = { &ReadFullRain, nullptr };
            ready = g_pGPUParticleEffect && CreateGPUParticles(&g_Engine);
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
        }
    };

    void RunRainFrames(benchmark::State& state, bool rain)
    {
        RainFrame frame;
        if (!frame.ready)
            return state.SkipWithError("no gl device, HDR chain or particles");
        gv_ssao = 0.0f;
        gv_dof = 0.0f;
        gv_worldspeed = 1.0f;
        g_HDRFramePasses[HDR_PASS_GPU_PARTICLES] = rain ? DrawRain : nullptr;
        g_HDRFramePasses[HDR_PASS_DEFERRED_PARTICLES] = nullptr;
        RunFrames(state, frame);
    }

    void BM_FrameInRain(benchmark::State& state) { RunRainFrames(state, true); }
    void BM_FrameWithoutParticles(benchmark::State& state) { RunRainFrames(state, false); }
}

BENCHMARK(BM_FrameInRain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutParticles)->Unit(benchmark::kMillisecond);
