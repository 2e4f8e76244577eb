// The HDR chain on the gl backend, read back: once adaptation has settled a
// scene twice as bright looks the same, and a very bright spot of 2 x 2
// pixels blooms into its neighbours, more than into the far corner.
// (The bright pass takes point samples on a coarse grid; a spot of 2 x 2
// pixels at 27..28 lies under one of its taps whichever way the sample on a
// texel edge rounds.)
#include "tests/render/HDRTestFrame.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/SkyCubeEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    float    s_SceneLevel = 0.1f;
    bool     s_BrightPixel = false;
    const int kBright = 27;

    // The world: a flat grey of s_SceneLevel, and optionally one pixel a
    // thousand times brighter, written in the scene's RGBE8 encoding.
    void DrawTestWorld()
    {
        IDirect3DDevice9* device = g_pD3DDevice;
        device->Clear(0, nullptr, D3DCLEAR_TARGET, EncodeTexelRGBE8(s_SceneLevel, s_SceneLevel, s_SceneLevel), 1.0f, 0);
        if (s_BrightPixel)
        {
            D3DRECT pixel = { kBright, kBright, kBright + 2, kBright + 2 };
            device->Clear(1, &pixel, D3DCLEAR_TARGET, EncodeTexelRGBE8(1000.0f, 1000.0f, 1000.0f), 1.0f, 0);
        }
    }

    int Channel(D3DCOLOR colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

    class HDRFrameGl : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            m_SavedDof = gv_dof;
            gv_dof = 0.0f;
            D3DXMatrixIdentity(&g_matView);
            D3DXMatrixIdentity(&g_matProjection);
            ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
            g_HDRFramePasses[HDR_PASS_TERRAIN] = DrawTestWorld;
            s_BrightPixel = false;
        }
        void TearDown() override { gv_dof = m_SavedDof; }

        // Frames until the adapted luminance has settled, each adapting as
        // if half a second had passed.
        void Settle()
        {
            for (int frame = 0; frame < 24; ++frame)
            {
                g_LuminanceTimer = GetTimerTime() - 1000.0;
                m_Frame.RunFrame();
            }
        }

        CHDRTestFrame m_Frame{ EGraphicsBackend::kGl };
        float         m_SavedDof = 0.0f;
    };
}

TEST_F(HDRFrameGl, ASceneTwiceAsBrightLooksTheSameOnceAdapted)
{
    s_SceneLevel = 0.1f;
    Settle();
    D3DCOLOR dim = m_Frame.Test().ReadPixel(20, 20);
    s_SceneLevel = 0.2f;
    g_LuminanceTimer = GetTimerTime() - 1.0;   // the first frame barely adapts: brighter
    m_Frame.RunFrame();
    D3DCOLOR unadapted = m_Frame.Test().ReadPixel(20, 20);
    Settle();
    D3DCOLOR bright = m_Frame.Test().ReadPixel(20, 20);
    EXPECT_GT(Channel(dim, 8), 20);            // exposed, neither black nor white
    EXPECT_LT(Channel(dim, 8), 235);
    EXPECT_GT(Channel(unadapted, 8), Channel(dim, 8) + 10);
    for (int shift : { 16, 8, 0 })
        EXPECT_LE(std::abs(Channel(bright, shift) - Channel(dim, shift)), 2) << std::hex << dim << " " << bright;
}

TEST_F(HDRFrameGl, ABrightSpotBloomsIntoItsNeighbours)
{
    s_SceneLevel = 0.1f;
    Settle();
    D3DCOLOR nearBefore = m_Frame.Test().ReadPixel(kBright + 6, kBright);
    D3DCOLOR farBefore = m_Frame.Test().ReadPixel(2, 2);
    s_BrightPixel = true;
    Settle();
    D3DCOLOR nearAfter = m_Frame.Test().ReadPixel(kBright + 6, kBright);
    D3DCOLOR aboveAfter = m_Frame.Test().ReadPixel(kBright, kBright - 5);
    D3DCOLOR farAfter = m_Frame.Test().ReadPixel(2, 2);
    int nearGain = Channel(nearAfter, 8) - Channel(nearBefore, 8);
    int aboveGain = Channel(aboveAfter, 8) - Channel(nearBefore, 8);
    int farGain = Channel(farAfter, 8) - Channel(farBefore, 8);
    // On a 64-pixel screen the glow reaches the corner too, but fades with
    // the distance from the spot.
    EXPECT_GE(nearGain, 8) << std::hex << nearBefore << " " << nearAfter;
    EXPECT_GE(aboveGain, 8) << std::hex << aboveAfter;
    EXPECT_GT(nearGain, farGain + 4) << std::hex << farBefore << " " << farAfter;
}
