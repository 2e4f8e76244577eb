// The rain on the gl backend, read back: one simulation step moves every
// particle by its velocity times the movement scale, and in a fixed view the
// rain drawn 100 ms later lies lower on the screen.
#include "render/GPUParticles.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/ScreenSpacePasses.h"
#include "tests/render/HDRTestFrame.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    const float      kEyeHeight = 100.0f;
    const float      kFloor = kEyeHeight + 25.0f - 85.0f;   // below it a drop is placed anew
    GPUParticleScene s_Rain;
    void ReadRain(GPUParticleScene* scene) { *scene = s_Rain; }

    class GPUParticlesGl : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
            m_Frame.Root().WriteFile("data/shaders/gpuparticles.shader", ShippedShader("gpuparticles.shader"));
            g_Engine.LoadScreenSpaceShadows();
            ASSERT_NE(g_pGPUParticleEffect, nullptr);
            ASSERT_TRUE(CreateGPUParticles(&g_Engine));
            m_pDrop = m_Frame.Test().MakeTexture(4, 4, [](int, int) { return D3DCOLOR(0xFFFFFFFF); });
            g_pGPUParticleTextures[GPU_PARTICLE_TEXTURE_RAIN] = m_pDrop;
            m_Saved = g_GPUParticleServices;
            g_GPUParticleServices = { &ReadRain, nullptr };
            s_Rain = GPUParticleScene();
            s_Rain.rain = 1.0f;
            m_SavedSpeed = gv_worldspeed;
            gv_worldspeed = 1.0f;
            m_Clock.m_Now = 50000.0;
            g_LastGPUParticleStepTime = m_Clock.m_Now - 16.0;
            g_GPUParticlePingPong = 1;
            m_SavedView = g_Engine.m_vViewPosition;
            // The eye near the origin, where half floats keep a fine step, and
            // high enough that the particles' first place (the origin) lies
            // below the rain's floor: the first step places them all anew.
            g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, -kEyeHeight, 0.0f);
            const D3DXVECTOR3 eye(0.0f, kEyeHeight, 0.0f), at(0.0f, kEyeHeight + 60.0f, 100.0f), up(0.0f, 1.0f, 0.0f);
            D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.2f, 1.0f, 0.5f, 1000.0f);
        }
        void TearDown() override
        {
            g_pGPUParticleTextures[GPU_PARTICLE_TEXTURE_RAIN] = nullptr;   // the test's own
            if (m_pDrop)
                m_pDrop->Release();
            ReleaseGPUParticles();
            ReleaseScreenSpaceShadows(&g_Engine);
            g_GPUParticleServices = m_Saved;
            g_Engine.m_vViewPosition = m_SavedView;
            gv_worldspeed = m_SavedSpeed;
            D3DXMatrixIdentity(&g_matView);
            D3DXMatrixIdentity(&g_matProjection);
        }
        // One frame `elapsed` ms after the last step.
        void Frame(double elapsed, int skip)
        {
            m_Clock.m_Now = g_LastGPUParticleStepTime + elapsed;
            IDirect3DDevice9* d = m_Frame.Device();
            d->BeginScene();
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            RenderGPUParticles(&g_Engine, skip, 0);
            d->EndScene();
        }
        // The pair the last step wrote, as floats (x, y, z, w per particle).
        std::vector<float> Written(IDirect3DTexture9* const pair[2])
        {
            const int drawn = g_GPUParticlePingPong == 0 ? 0 : 1;
            return ReadHalfTarget(pair[1 - drawn]);
        }
        std::vector<float> ReadHalfTarget(IDirect3DTexture9* texture)
        {
            std::vector<float> out;
            IDirect3DDevice9* d = m_Frame.Device();
            IDirect3DSurface9 *surface = nullptr, *copy = nullptr;
            texture->GetSurfaceLevel(0, &surface);
            if (SUCCEEDED(d->CreateOffscreenPlainSurface(kGPUParticleSide, kGPUParticleSide, D3DFMT_A16B16G16R16F,
                                                         D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
                SUCCEEDED(d->GetRenderTargetData(surface, copy)))
            {
                D3DLOCKED_RECT locked = {};
                if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
                {
                    out.resize(size_t(kMaxGPUParticles) * 4);
                    for (int y = 0; y < kGPUParticleSide; ++y)
                        D3DXFloat16To32Array(&out[size_t(y) * kGPUParticleSide * 4],
                                             reinterpret_cast<const D3DXFLOAT16*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                                  size_t(y) * locked.Pitch),
                                             kGPUParticleSide * 4);
                    copy->UnlockRect();
                }
            }
            if (copy)
                copy->Release();
            surface->Release();
            return out;
        }
        // The height on the screen of the drawn rain: its light's mean row.
        double MeanRow()
        {
            const std::vector<D3DCOLOR> pixels = m_Frame.Test().ReadColours();
            double weight = 0.0, sum = 0.0;
            for (size_t i = 0; i < pixels.size(); ++i)
            {
                const double light = double(pixels[i] & 0xFF);
                weight += light;
                sum += light * double(i / CHDRTestFrame::kSize);
            }
            return weight > 0.0 ? sum / weight : -1.0;
        }

        CHDRTestFrame       m_Frame{ EGraphicsBackend::kGl };
        CHarnessClock       m_Clock;
        IDirect3DTexture9*  m_pDrop = nullptr;
        GPUParticleServices m_Saved = {};
        D3DXVECTOR3         m_SavedView;
        float               m_SavedSpeed = 1.0f;
    };
}

TEST_F(GPUParticlesGl, OneStepMovesEachParticleByItsVelocityTimesTheMovementScale)
{
    Frame(16.0, 0);   // the first step places every particle
    const std::vector<float> positions = Written(g_pGPUParticlePositionTextures);
    const std::vector<float> velocities = Written(g_pGPUParticleVelocityTextures);
    ASSERT_EQ(positions.size(), size_t(kMaxGPUParticles) * 4);
    ASSERT_EQ(velocities.size(), positions.size());
    Frame(100.0, 0);   // a movement scale of 0.1
    const std::vector<float> moved = Written(g_pGPUParticlePositionTextures);
    ASSERT_EQ(moved.size(), positions.size());
    int checked = 0;
    for (size_t p = 0; p < size_t(kMaxGPUParticles); p += 61)
    {
        const float* before = &positions[p * 4];
        const float* velocity = &velocities[p * 4];
        const float* after = &moved[p * 4];
        ASSERT_GT(before[3], 0.0f) << "particle " << p;   // every particle lives after the first step
        ASSERT_LT(velocity[1], -50.0f) << "particle " << p;   // and falls as rain
        if (before[3] <= 0.1f || before[1] + velocity[1] * 0.1f < kFloor)
            continue;   // it dies or leaves in this step and is placed anew
        ++checked;
        const float y = before[1] + velocity[1] * 0.1f;
        EXPECT_NEAR(after[1], y, 0.1f + std::fabs(y) * 0.002f) << "particle " << p;
        EXPECT_NEAR(after[3], before[3] - 0.025f, 0.01f) << "particle " << p;
    }
    EXPECT_GT(checked, 800);
}

TEST_F(GPUParticlesGl, RainDrawnAHundredMillisecondsLaterLiesLower)
{
    // Each frame draws the state the step before it made: 100 ms apart.
    Frame(16.0, 0);
    Frame(100.0, 0);
    const double before = MeanRow();
    ASSERT_GE(before, 0.0) << "no rain drawn";
    Frame(100.0, 0);
    const double after = MeanRow();
    EXPECT_GT(after, before + 1.0) << before << " -> " << after;
}
