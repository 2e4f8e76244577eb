// Imposter updates over 1024 entity slots that each ask for a picture every
// frame (the stagger spreads them over 50 ms): the refresh rules, the cell
// viewports and cameras, and the quad fill, on the recording device. The
// picture itself only counts, so the figure is the system's own work per
// refreshed imposter: items per second / 1000 gives the imposters refreshed
// per millisecond.
#include "engine/EngineCore.h"
#include "engine/GameEngine.h"
#include "engine/WindowsInterface.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/Direct3D9.h"
#include "render/ImposterSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    // Every slot holds a soldier on a ring 3000 units round the eye, each
    // asking for a picture every frame.
    bool GetBenchEntity(int32_t slot, ImposterEntity* out)
    {
        const float angle = static_cast<float>(slot) * (6.2831853f / static_cast<float>(kImposterCount));
        out->position = D3DXVECTOR3(3000.0f * std::sin(angle), 10.0f, 3000.0f * std::cos(angle));
        out->size = 10.0f;
        out->cameraDistance = 3000.0f;
        out->type = 6;
        out->physicsType = 2;
        out->rootInView = true;
        out->refreshEveryFrame = true;
        return true;
    }
    int64_t s_Pictures = 0;
    void CountPicture(int32_t, int32_t, const D3DXVECTOR3&) { ++s_Pictures; }
    bool NotMainMenu() { return false; }

    void ImposterUpdate1024(benchmark::State& state)
    {
        gfx::SetGraphicsBackend(EGraphicsBackend::kRecording);
        g_bWindowed = 1;
        g_pEngineCore->m_D3D.Initialize();
        g_pEngineCore->m_DisplayModeIndex = 0;
        g_pEngineCore->m_D3D.ChangeResolution();
        IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
        if (!device || !g_ImposterRenderTexture[0].Init())
        {
            state.SkipWithError("no recording device or atlas");
            return;
        }
        g_ImposterServices = { &GetBenchEntity, &CountPicture, &NotMainMenu };
        g_ImposterSystem.AllocImposters();
        s_Pictures = 0;
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 eye(0.0f, 10.0f, 0.0f), at(0.0f, 10.0f, 100.0f), up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 4.0f / 3.0f, 1.0f, 10000.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        g_Engine.m_vViewPosition = -eye;
        for (auto _ : state)
        {
            UpdateImposters(&g_ImposterSystem, 0);
            benchmark::DoNotOptimize(g_ImposterSystem.m_iPrimitiveCount);
        }
        state.SetItemsProcessed(s_Pictures);
        g_ImposterSystem.Release();
        g_ImposterRenderTexture[0].Release();
        g_ImposterServices = kGameImposterServices;
        g_pEngineCore->ReleaseDevice();
    }
}

BENCHMARK(ImposterUpdate1024)->Unit(benchmark::kMillisecond);
