// The particle pool's per-frame work with 5000 live particles of every type:
// one motion step, the distance window, a sort, and the 26 draw batches
// refilled into gl instance buffers, as the deferred particle pass does it
// each frame (the sort runs at most four times a second in the game; here
// every frame, the worst case). Items are particles moved and batched.
#include "bench/BenchDevice.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "render/DeferredParticles.h"
#include "render/ParticlePool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    void FillPool()
    {
        ClearParticlePool();
        g_ParticleWriteIndex = 0;
        for (int i = 0; i < kMaxDeferredParticles; ++i)
        {
            // Long lives high above the sea, so that none leaves during the run.
            SpawnParticle(i % kParticleTypeCount, float(i % 100), 1900.0f + float(i % 37), float(i / 100), 0.5f,
                          1000000000, 0.0f, 0.0f, 0.0f);
            if (g_ParticleWriteIndex == 0)
                g_ParticleWriteIndex = kParticleWriteWrap;   // fill the last sixteen too
        }
    }

    void BM_MoveAndBatchPool(benchmark::State& state)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        BenchDevice bench;
        if (!bench.Create("ParticleBench", 64, false))
        {
            state.SkipWithError("no gl device");
            return;
        }
        g_pD3DDevice = bench.device;
        for (ParticleTypeBatch& b : g_ParticleBatches)
            bench.device->CreateVertexBuffer(kMaxDeferredParticles * kParticleInstanceBytes,
                                             D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &b.instances,
                                             nullptr);
        gv_worldspeed = 1.0f;
        FillPool();
        for (auto _ : state)
        {
            UpdateParticlePool();
            ComputeParticleDistances(g_ParticleDistanceWindow, kParticleDistanceWindow);
            g_ParticleDistanceWindow = (g_ParticleDistanceWindow + kParticleDistanceWindow) % kMaxDeferredParticles;
            SortParticlePool();
            for (int type = 0; type < kParticleTypeCount; ++type)
                FillParticleBatch(type);
        }
        state.SetItemsProcessed(state.iterations() * kMaxDeferredParticles);
        for (ParticleTypeBatch& b : g_ParticleBatches)
        {
            if (b.instances)
                b.instances->Release();
            b.instances = nullptr;
        }
        g_pD3DDevice = nullptr;
        bench.Release();
    }
    BENCHMARK(BM_MoveAndBatchPool)->Unit(benchmark::kMicrosecond);
}
