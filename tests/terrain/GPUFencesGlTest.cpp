// A fence drawn on the gl backend with the game's fence effect: one panel
// model, one marker given to the high pass, seen from the west. Turned a
// quarter (facing 1) the panel faces the eye and stands where the marker
// is; unturned (facing 0) it lies along the line of sight and covers
// nothing beside its edge.
#include "terrain/GPUFences.h"

#include "terrain/Sky.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/EyeCamera.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ReadBackTarget.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    const D3DCOLOR kBackground = 0xFF000000;
    const D3DXVECTOR3 kMarker(50.0f, kFenceGroundHeight, 0.0f);

    // A 20 x 10 panel along x, seen from both sides.
    std::vector<InstancedModelVertex> Panel()
    {
        std::vector<InstancedModelVertex> out;
        const D3DXVECTOR3 a(-10, 0, 0), b(-10, 10, 0), c(10, 10, 0), d(10, 0, 0);
        for (const D3DXVECTOR3& p : { a, b, c, a, c, d })
            out.push_back({ { p.x, p.y, p.z }, { 0.0f, 0.0f }, { 0, 0, -1 }, { 0.6f, 0.5f, 0.4f, 1.0f } });
        return out;
    }

    class GPUFencesGl : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, 64, 64)) << m_Device.Error();
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUFences.shader" });
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            InitGPUFences();   // no fence models are loaded: the effect and declarations only
            if (g_pFenceEffect == nullptr)
            {
                ID3DXBuffer* errors = nullptr;
                D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\GPUFences.shader", nullptr, nullptr, 0,
                                         nullptr, &g_pFenceEffect, &errors);
                ASSERT_NE(g_pFenceEffect, nullptr)
                    << (errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : Log());
            }
            ASSERT_NE(g_pFenceDeclaration, nullptr) << Log();
            g_Sky = CSky();
            g_Sky.m_Lighting.ambient = D3DXCOLOR(0.3f, 0.3f, 0.3f, 1.0f);
            g_Sky.m_Lighting.fogDistance = 1.0e7f;
            FenceTypeResources& r = g_FenceTypes[0];
            bool indexFailure = false;
            ASSERT_TRUE(CreateInstancedModelMesh(m_Device.Device(), Panel(), &r.high, &indexFailure));
            r.highPage = CreateInstancePage(m_Device.Device(), kMaxHighFenceInstances * kFenceInstanceBytes);
            ASSERT_NE(r.highPage, nullptr);
        }

        void TearDown() override
        {
            ReleaseGPUFences();
            g_Engine.m_D3D.m_pDevice = nullptr;
            memset(g_FenceMarkers, 0, sizeof g_FenceMarkers);
            g_FenceMarkerCount = 16;
            g_Sky = CSky();
            LoggedRootTest::TearDown();
        }

        void DrawMarker(float facing)
        {
            memset(g_FenceMarkers, 0, sizeof g_FenceMarkers);
            FenceMarker& m = g_FenceMarkers[0];
            m.x = kMarker.x, m.y = kMarker.y, m.z = kMarker.z, m.facing = facing, m.distance = 60.0f;
            m.instanceVector[1] = 1.0f;
            g_FenceMarkerCount = 1;
            FillHighFenceInstances(0);
            ASSERT_EQ(g_FenceTypes[0].highCount, 1);
            const D3DXVECTOR3 eye(-30.0f, kFenceGroundHeight + 5.0f, 0.0f), at(kMarker.x, kFenceGroundHeight + 5.0f, 0.0f);
            LookFromEyeAt(eye, at);
            IDirect3DDevice9* d = m_Device.Device();
            CReadBackTarget target(d, 64, 64);
            ASSERT_TRUE(target.Made());
            ASSERT_EQ(d->BeginScene(), S_OK);
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
            RenderHighFences(&g_Engine, false);
            d->EndScene();
            m_Pixels = m_Device.ReadPixels(target.Surface());
            ASSERT_EQ(m_Pixels.size(), 64u * 64u);
        }

        D3DCOLOR PixelAt(const D3DXVECTOR3& point)
        {
            D3DXVECTOR4 clip;
            const D3DXMATRIX viewProjection = g_matView * g_matProjection;
            D3DXVec3Transform(&clip, &point, &viewProjection);
            const int x = std::clamp(int((clip.x / clip.w * 0.5f + 0.5f) * 64.0f), 0, 63);
            const int y = std::clamp(int((0.5f - clip.y / clip.w * 0.5f) * 64.0f), 0, 63);
            return m_Pixels[size_t(y) * 64 + size_t(x)];
        }

        CGraphicsTestDevice   m_Device;
        std::vector<D3DCOLOR> m_Pixels;
    };
}

TEST_F(GPUFencesGl, TheHighPassDrawsTheFenceWhereItsMarkerStands)
{
    DrawMarker(1.0f);
    const D3DXVECTOR3 onPanel = kMarker + D3DXVECTOR3(0.0f, 5.0f, 6.0f);
    EXPECT_NE(PixelAt(onPanel), kBackground) << Log();
    EXPECT_NE(PixelAt(kMarker + D3DXVECTOR3(0.0f, 5.0f, -6.0f)), kBackground);
    EXPECT_EQ(PixelAt(kMarker + D3DXVECTOR3(0.0f, 5.0f, 18.0f)), kBackground);   // beyond the panel's end
    EXPECT_EQ(PixelAt(kMarker + D3DXVECTOR3(0.0f, 14.0f, 0.0f)), kBackground);   // above it

    DrawMarker(0.0f);   // along the line of sight: only its edge
    EXPECT_EQ(PixelAt(onPanel), kBackground);
}

// In the strategy view the fog of war's texture holds 44 in its red where
// nothing of the player's reveals the ground: a fence there keeps that share
// of its light; where the texture holds 255 it is lit as without one.
TEST_F(GPUFencesGl, TheFogOfWarDimsAFenceItHides)
{
    const D3DXVECTOR3 onPanel = kMarker + D3DXVECTOR3(0.0f, 5.0f, 6.0f);
    DrawMarker(1.0f);
    const float plain = rgbe::DecodedBrightness(PixelAt(onPanel));
    ASSERT_GT(plain, 0.0f) << Log();
    for (const uint32_t red : { 255u, 44u })
    {
        IDirect3DTexture9* fog = m_Device.MakeTexture(64, 64, [red](int, int) { return 0xFF00FF00u | red << 16; });
        ASSERT_NE(fog, nullptr);
        g_Engine.m_pProjectedLightingTexture = fog;
        DrawMarker(1.0f);
        g_Engine.m_pProjectedLightingTexture = nullptr;
        fog->Release();
        EXPECT_NEAR(rgbe::DecodedBrightness(PixelAt(onPanel)), plain * red / 255.0f, plain * 0.06f) << red;
    }
}
