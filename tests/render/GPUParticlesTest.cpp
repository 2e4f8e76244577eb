// Rain and snow on the GPU, on the recording device: how many particles the
// weather asks for and how they look, the movement scale, the instance
// texels, the skip flags, the spawn centre after a long pause, and the
// state pair the draw reads.
#include "render/GPUParticles.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "render/ScreenSpacePasses.h"
#include "tests/render/HDRTestFrame.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>


TEST(GPUParticleRules, CountTextureScaleAndSnowFollowTheStrongerWeather)
{
    // Each row gives a rain and a snow amount with the count, texture, quad scale and snow flag
    // expected; rain 0.25 asks for 16384 while 1.0 and 3.0 both ask for 65536, so the count stops
    // there; equal amounts of 0.5 take the snow look yet leave doSnow false, which only snow 0.5
    // over rain 0.2 sets; no weather asks for 0 particles with the snow look.
    struct Case { float rain, snow; int32_t count; int32_t texture; D3DXVECTOR2 scale; bool doSnow; };
    const Case kCases[] = {
        { 0.25f, 0.0f, 16384, GPU_PARTICLE_TEXTURE_RAIN, D3DXVECTOR2(2, 16), false },
        { 0.2f, 0.5f, 32768, GPU_PARTICLE_TEXTURE_SNOW, D3DXVECTOR2(0.5f, 0.5f), true },
        { 0.5f, 0.5f, 32768, GPU_PARTICLE_TEXTURE_SNOW, D3DXVECTOR2(0.5f, 0.5f), false },
        { 1.0f, 0.0f, 65536, GPU_PARTICLE_TEXTURE_RAIN, D3DXVECTOR2(2, 16), false },
        { 3.0f, 0.0f, 65536, GPU_PARTICLE_TEXTURE_RAIN, D3DXVECTOR2(2, 16), false },
        { 0.0f, 0.0f, 0, GPU_PARTICLE_TEXTURE_SNOW, D3DXVECTOR2(0.5f, 0.5f), false },
    };
    for (const Case& c : kCases)
    {
        EXPECT_EQ(GPUParticleCount(c.rain, c.snow), c.count) << c.rain << " " << c.snow;
        const GPUParticleLook look = ChooseGPUParticleLook(c.rain, c.snow);
        EXPECT_EQ(look.texture, c.texture) << c.rain << " " << c.snow;
        EXPECT_EQ(look.scale, c.scale) << c.rain << " " << c.snow;
        EXPECT_EQ(look.doSnow, c.doSnow) << c.rain << " " << c.snow;
    }
}

TEST(GPUParticleRules, TheMovementScaleIsTheStepInSecondsAtTheWorldSpeed)
{
    // gv_worldspeed is global and read by GPUParticleMovementScale, so it is saved here and put
    // back after the loop for the tests that follow.
    const float saved = gv_worldspeed;
    struct Case { double ms; float speed; float scale; };
    // The cases expect milliseconds / 1000 times the world speed, kept between 0.001 and 0.1: 16
    // ms at speed 2 gives 0.032, 250 and 500 ms both give 0.1, and 0.5 ms is raised to 0.001.
    const Case kCases[] = { { 0.5, 1.0f, 0.001f }, { 250.0, 1.0f, 0.1f }, { 500.0, 1.0f, 0.1f },
                            { 16.0, 1.0f, 0.016f }, { 16.0, 2.0f, 0.032f } };
    for (const Case& c : kCases)
    {
        gv_worldspeed = c.speed;
        EXPECT_NEAR(GPUParticleMovementScale(c.ms), c.scale, 1e-6f) << c.ms;
    }
    gv_worldspeed = saved;
}

TEST(GPUParticleRules, InstancesCountTexelsFromTheSecond)
{
    struct Case { int32_t entry; D3DXVECTOR2 texel; };
    // Texels count from entry + 1 on rows 256 wide: entry 254 is texel 255 at (255, 0), entry 255
    // becomes 256 at (0, 1), and 65535 becomes 65536 at (0, 256).
    const Case kCases[] = { { 0, D3DXVECTOR2(1, 0) }, { 254, D3DXVECTOR2(255, 0) }, { 255, D3DXVECTOR2(0, 1) },
                            { 65535, D3DXVECTOR2(0, 256) } };
    for (const Case& c : kCases)
        EXPECT_EQ(GPUParticleInstanceTexel(c.entry), c.texel) << c.entry;
}

namespace
{
    // The scene the particle code reads through g_GPUParticleServices; ReadScene copies all of it,
    // so a test that edits s_Scene changes what the next render sees.
    GPUParticleScene s_Scene;
    void ReadScene(GPUParticleScene* scene) { *scene = s_Scene; }

    class GPUParticles : public ::testing::Test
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
            // The services are global and shared with other tests, so they are saved here and
            // restored in TearDown.
            m_Saved = g_GPUParticleServices;
            g_GPUParticleServices = { &ReadScene, nullptr };
            s_Scene = GPUParticleScene();
            s_Scene.rain = 0.5f;
            // A fixed clock with the last step 16 ms back, so the first Render steps with an
            // ordinary frame gap; the ping-pong flag starts at 1, which makes the draw read
            // position texture 0.
            m_Clock.m_Now = 50000.0;
            g_LastGPUParticleStepTime = m_Clock.m_Now - 16.0;
            g_GPUParticlePingPong = 1;
            m_SavedView = g_Engine.m_vViewPosition;
            g_Engine.m_vViewPosition = D3DXVECTOR3(-100.0f, -1600.0f, -200.0f);   // the camera at (100, 1600, 200)
        }
        void TearDown() override
        {
            ReleaseGPUParticles();
            ReleaseScreenSpaceShadows(&g_Engine);
            g_GPUParticleServices = m_Saved;
            g_Engine.m_vViewPosition = m_SavedView;
        }
        void Render(int a, int b)
        {
            // Clearing the journal first makes Count, Find and LastTexture see only the calls of
            // this one render.
            m_Frame.Journal()->Clear();
            RenderGPUParticles(&g_Engine, a, b);
        }
        int Count(const char* name) const { return m_Frame.Journal()->Count(name); }
        // The last value the journal saw set for a texture parameter before `before`.
        int64_t LastTexture(const char* parameter, int before) const
        {
            CGraphicsJournal* j = m_Frame.Journal();
            // -1 when the parameter was never set before index `before`.
            int64_t value = -1;
            // Later matches overwrite earlier ones, so the last set before `before` wins; the size
            // bound keeps a `before` past the journal's end harmless.
            for (int i = 0; i < before && i < int(j->Size()); ++i)
                if (j->At(size_t(i)).name == parameter && !j->At(size_t(i)).args.empty())
                    value = j->At(size_t(i)).args[0];
            return value;
        }

        CHDRTestFrame       m_Frame{ EGraphicsBackend::kRecording };
        CHarnessClock       m_Clock;
        GPUParticleServices m_Saved = {};
        D3DXVECTOR3         m_SavedView;
    };
}

TEST_F(GPUParticles, SkipFlagsChooseBetweenStepAndDrawDrawOnlyAndNothing)
{
    struct Case { int a, b; float rain, snow; int steps, draws; };
    // Per the cases, a skip flag of 1 in either place skips both step and draw, 2 in the first
    // place draws without stepping, no weather does nothing, and snow alone is enough to step and
    // draw.
    const Case kCases[] = { { 0, 0, 0.5f, 0.0f, 1, 1 }, { 1, 0, 0.5f, 0.0f, 0, 0 }, { 0, 1, 0.5f, 0.0f, 0, 0 },
                            { 2, 0, 0.5f, 0.0f, 0, 1 }, { 0, 0, 0.0f, 0.0f, 0, 0 }, { 0, 0, 0.0f, 0.3f, 1, 1 } };
    for (const Case& c : kCases)
    {
        s_Scene.rain = c.rain;
        s_Scene.snow = c.snow;
        Render(c.a, c.b);
        EXPECT_EQ(Count("EffectSetTechnique:UpdateGPUAnimatedParticle"), c.steps) << c.a << c.b << c.rain;
        EXPECT_EQ(Count("DrawIndexedPrimitive"), c.draws) << c.a << c.b << c.rain;
    }
    // The pause keeps snow 0.3 from the last case: a paused scene still draws once but takes no
    // step.
    s_Scene.paused = true;
    Render(0, 0);
    EXPECT_EQ(Count("EffectSetTechnique:UpdateGPUAnimatedParticle"), 0);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 1);
}

TEST_F(GPUParticles, AfterALongPauseTheNextStepSpawnsAroundTheOriginOnce)
{
    // True only when the frame set the spawn centre exactly once and that set carried x, y, z with
    // 1 as w.
    auto centre = [&](float x, float y, float z) {
        return Count("EffectSet:gParticleSpawnCenter") == 1 &&
               m_Frame.Journal()->Find("EffectSet:gParticleSpawnCenter",
                                       { JournalFloat(x), JournalFloat(y), JournalFloat(z), JournalFloat(1.0f) }) >= 0;
    };
    // The last step lies 10001 ms back, past the long pause, so this step must spawn around the
    // origin.
    g_LastGPUParticleStepTime = m_Clock.m_Now - 10001.0;
    Render(0, 0);
    EXPECT_TRUE(centre(0.0f, 0.0f, 0.0f)) << m_Frame.Journal()->Dump();
    // The next step 16 ms later spawns around the camera at (100, 1600, 200) raised by 25, hence
    // 1625.
    m_Clock.m_Now += 16.0;
    Render(0, 0);
    EXPECT_TRUE(centre(100.0f, 1625.0f, 200.0f)) << m_Frame.Journal()->Dump();
}

TEST_F(GPUParticles, TheDrawReadsThePairTheLastStepRead)
{
    for (int frame = 0; frame < 3; ++frame)
    {
        const int32_t flag = g_GPUParticlePingPong;
        // With the flag at 1 the draw reads position texture 0, otherwise texture 1.
        const IDirect3DTexture9* read = g_pGPUParticlePositionTextures[flag == 1 ? 0 : 1];
        Render(0, 0);
        const int draw = m_Frame.Journal()->Find("DrawIndexedPrimitive");
        ASSERT_GE(draw, 0);
        EXPECT_EQ(LastTexture("EffectSet:ParticlePositionTexture", draw), JournalObject(read)) << frame;
        // Every render flips the ping-pong flag, so the next frame reads the pair this step wrote.
        EXPECT_NE(g_GPUParticlePingPong, flag);
        // Advancing the clock keeps each iteration an ordinary 16 ms step.
        m_Clock.m_Now += 16.0;
    }
}

TEST_F(GPUParticles, ReleasingTwiceIsHarmless)
{
    ReleaseGPUParticles();
    // The second call finds nothing left to free; afterwards a render must draw nothing since the
    // vertex buffer is gone.
    ReleaseGPUParticles();
    EXPECT_EQ(g_pGPUParticleDataVB, nullptr);
    Render(0, 0);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 0);
}
