// The cost of the screen-space passes, the near shadow map and the lens
// flares on the gl backend at 1280 x 1024: one HDR frame of a room (a floor,
// two walls and a box, drawn into the early target and the near shadow map
// with a small depth effect) with SSAO, the near shadow map and the sun's
// flare on, against the same frame with them off; the ratio of the two
// times is their share of a frame. And one build of the interior lights'
// shadow atlas with ten shadow-casting lights, each drawing the room.
#include "bench/BenchHDRFrame.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/HDRFormats.h"
#include "render/HDRFrameHooks.h"
#include "render/LensFlares.h"
#include "render/Lights.h"
#include "render/ProjectiveTextures.h"
#include "render/ScreenSpacePasses.h"
#include "render/SkyDome.h"
#include "tools/fixtures/DepthRoom.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    ID3DXEffect*             s_pDepth = nullptr;
    D3DXMATRIX               s_ViewProjection;
    std::vector<D3DXVECTOR3> s_Room;
    bool                     s_NearShadow = true;

    void DrawRoom() { fixtures::DrawDepthTriangles(g_pD3DDevice, s_pDepth, s_ViewProjection, s_Room); }

    void DrawScene()
    {
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, EncodeTexelRGBE8(0.2f, 0.2f, 0.2f), 1.0f, 0);
        if (s_NearShadow)
            HDRRenderNearShadowMap();
    }

    // The HDR frame with the room and its depth effect.
    struct Room : BenchHDRFrame
    {
        bool ready = false;

        Room() : BenchHDRFrame("/tmp/skarnhold-ssao-bench-XXXXXX", "ScreenSpacePassesBench")
        {
            if (!made || !folder.Write("data/shaders/BenchDepth.shader", fixtures::kDepthEffect))
                return;
            g_Engine.m_Package.LoadEffect("data\\shaders\\BenchDepth.shader", &s_pDepth);
            BuildRoom();
            ready = s_pDepth != nullptr;
        }

        ~Room()
        {
            if (s_pDepth)
                s_pDepth->Release();
            s_pDepth = nullptr;
        }

        void BuildRoom()
        {
            s_Room = fixtures::CornerRoom();
            fixtures::AddQuad(s_Room, { -4, 3, 2 }, { -4, 3, 5 }, { -1, 3, 5 }, { -1, 3, 2 });   // a box's top
            D3DXVECTOR3 eye(-2, 6, 0), at(3, 1, 9), up(0, 1, 0);
            D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.2f, kWidth / float(kHeight), 0.5f, 200.0f);
            D3DXMatrixMultiply(&s_ViewProjection, &g_matView, &g_matProjection);
            g_Engine.m_vViewPosition = -eye;
            D3DXVECTOR3 ahead = at - eye;
            D3DXVec3Normalize(&ahead, &ahead);
            g_Engine.m_ViewPlaneAhead = D3DXPLANE{ ahead.x, ahead.y, ahead.z, 0 };
            g_HDRFrameInputs.sunPosition = D3DXVECTOR3(-20, 10, -100);
            g_SkyDomeInputs.daySkyFade = 1.0f;
            g_ScreenSpaceServices.m_pfnDrawPostProcessScene = DrawRoom;
            g_NearShadowServices.m_pfnDrawNearShadowCasters = DrawRoom;
            g_LightWorldServices = LightWorldServices{};
            g_LightWorldServices.m_pfnDrawLightShadowCasters = [](int32_t) { DrawRoom(); };
            g_HDRFramePasses[HDR_PASS_TERRAIN] = DrawScene;
            g_HDRFramePasses[HDR_PASS_EARLY_Z] = EarlyZPassPostProcessing;
            g_HDRFramePasses[HDR_PASS_SSAO] = RenderSSAO;
        }
    };

    void RunRoomFrames(benchmark::State& state, bool passes)
    {
        Room room;
        if (!room.ready)
            return state.SkipWithError("no gl device or HDR chain");
        gv_ssao = passes ? 1.0f : 0.0f;
        gv_dof = 0.0f;
        s_NearShadow = passes;
        g_HDRFramePasses[HDR_PASS_LENS_FLARES] = passes ? RenderLensFlares : nullptr;
        RunFrames(state, room);
    }

    void BM_FrameWithPasses(benchmark::State& state) { RunRoomFrames(state, true); }
    void BM_FrameWithoutPasses(benchmark::State& state) { RunRoomFrames(state, false); }

    void BM_InteriorAtlasTenLights(benchmark::State& state)
    {
        Room room;
        if (!room.ready)
            return state.SkipWithError("no gl device or HDR chain");
        ClearLights();
        for (int i = 0; i < 10; ++i)
            AddLight(-1, -10.0f + 2.0f * i, 10, 3, 0, -1, 0.1f, 60, 4, 60, 1, true, 0, -1, true, nullptr);
        for (auto _ : state)
        {
            room.bench.device->BeginScene();
            GenerateInteriorLightShadowMaps();
            room.bench.device->EndScene();
            room.bench.device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        ClearLights();
    }
}

BENCHMARK(BM_FrameWithPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InteriorAtlasTenLights)->Unit(benchmark::kMillisecond);
