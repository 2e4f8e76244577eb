// The road pass drawn on the gl backend with the game's terrain effect: a
// flat stretch of road under a sun to the north. Where the sun's shadow map
// holds a caster above the road (a building's shadow) the road is darker
// than where the sun reaches it; in rain the road is darker away from the
// sun's glint and the glint on it brighter than on the dry road.
#include "city/RoadMeshes.h"
#include "city/RoadRendering.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "terrain/LandscapeRenderInputs.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainShadowMap.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/EyeCamera.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ReadBackTarget.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    const int   kSize = 64;
    const float kGround = 1523.5f;
    const float kHalf = 100.0f;   // the road covers x and z from -100 to 100

    RoadVertex Flat(float x, float z)
    {
        return RoadVertex{ { x, kGround, z }, { x / 20.0f, z / 20.0f }, { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 1.0f } };
    }

    float Brightness(D3DCOLOR pixel)
    {
        const rgbe::LinearColour c = rgbe::DecodeRgbe8(pixel);
        return c.r + c.g + c.b;
    }

    class RoadRenderingGl : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, kSize, kSize)) << m_Device.Error();
            IDirect3DDevice9* d = m_Device.Device();
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader" });
            ASSERT_EQ(D3DXCreateEffectFromFile(d, "data\\shaders\\GPUTerrain.shader", nullptr, nullptr, 0, nullptr,
                                               &m_Effect, nullptr),
                      S_OK)
                << Log();
            m_SavedEffect = g_Terrain.m_pEffect;
            g_Terrain.m_pEffect = m_Effect;
            g_Engine.m_D3D.m_pDevice = d;
            ASSERT_EQ(d->CreateVertexDeclaration(kRoadVertexElements, &g_pRoadVertexDeclaration), S_OK);
            // Clockwise from above, as the road builder makes its strips.
            const RoadVertex road[6] = { Flat(-kHalf, -kHalf), Flat(-kHalf, kHalf), Flat(kHalf, kHalf),
                                         Flat(-kHalf, -kHalf), Flat(kHalf, kHalf),  Flat(kHalf, -kHalf) };
            RoadMeshBuffer& b = g_RoadMeshBuffers[ROAD_MESH_3D_ROAD];
            ASSERT_EQ(d->CreateVertexBuffer(sizeof road, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &b.buffer, nullptr),
                      S_OK);
            void* data = nullptr;
            ASSERT_EQ(b.buffer->Lock(0, 0, &data, 0), S_OK);
            memcpy(data, road, sizeof road);
            b.buffer->Unlock();
            b.count = 6;
            g_RoadDrawCalls = { { 0, 2, 1 } };
            g_LandscapeRenderInputs = LandscapeRenderInputs{};
            m_SavedShadowMap = g_pSelfShadowMap;
            m_SavedGlobal = g_GlobalLightViewProjection;
            // The sun stands to the north, 30 degrees up.
            const D3DXVECTOR4 sun(0.0f, 0.5f, 0.8660254f, 0.0f), ambient(0.3f, 0.3f, 0.3f, 1.0f);
            const D3DXVECTOR4 fog(0.1f, 0.1f, 0.1f, 1.0f);
            m_Effect->SetVector("vecLightDir", &sun);
            m_Effect->SetVector("globalAmbient", &ambient);
            m_Effect->SetVector("gFogColor", &fog);
            // The shadow map looks straight down on the road, north up.
            D3DXMATRIX view, projection;
            const D3DXVECTOR3 eye(0.0f, 3000.0f, 0.0f), at(0.0f, kGround, 0.0f), north(0.0f, 0.0f, 1.0f);
            D3DXMatrixLookAtLH(&view, &eye, &at, &north);
            D3DXMatrixOrthoLH(&projection, 2.0f * kHalf, 2.0f * kHalf, 1.0f, 3000.0f);
            g_GlobalLightViewProjection = view * projection;
        }

        void TearDown() override
        {
            RoadMeshBuffer& b = g_RoadMeshBuffers[ROAD_MESH_3D_ROAD];
            if (b.buffer)
                b.buffer->Release();
            b = RoadMeshBuffer{};
            g_RoadDrawCalls.clear();
            g_pRoadVertexDeclaration->Release();
            g_pRoadVertexDeclaration = nullptr;
            if (g_pSelfShadowMap != m_SavedShadowMap && g_pSelfShadowMap != nullptr)
                g_pSelfShadowMap->Release();
            g_pSelfShadowMap = m_SavedShadowMap;
            g_GlobalLightViewProjection = m_SavedGlobal;
            g_Terrain.m_pEffect = m_SavedEffect;
            g_Engine.m_D3D.m_pDevice = nullptr;
            m_Effect->Release();
            g_LandscapeRenderInputs = LandscapeRenderInputs{};
            LoggedRootTest::TearDown();
        }

        // The road drawn from the eye into an RGBE target, read back.
        void Draw(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
        {
            LookFromEyeAt(eye, at);
            const D3DXVECTOR4 camera(eye.x, eye.y, eye.z, 1.0f);
            m_Effect->SetVector("cameraPos", &camera);
            IDirect3DDevice9* d = m_Device.Device();
            CReadBackTarget target(d, kSize, kSize);
            ASSERT_TRUE(target.Made());
            ASSERT_EQ(d->BeginScene(), S_OK);
            d->SetRenderState(D3DRS_ZENABLE, 1);
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            SetRoadShaderParameters(&g_Engine);
            RenderRoads(&g_Engine, 0);
            d->EndScene();
            m_Pixels = m_Device.ReadPixels(target.Surface());
            ASSERT_EQ(m_Pixels.size(), size_t(kSize * kSize));
        }

        D3DCOLOR PixelAt(float x, float z)
        {
            D3DXVECTOR4 clip;
            const D3DXVECTOR3 point(x, kGround, z);
            const D3DXMATRIX viewProjection = g_matView * g_matProjection;
            D3DXVec3Transform(&clip, &point, &viewProjection);
            const int px = std::clamp(int((clip.x / clip.w * 0.5f + 0.5f) * kSize), 0, kSize - 1);
            const int py = std::clamp(int((0.5f - clip.y / clip.w * 0.5f) * kSize), 0, kSize - 1);
            return m_Pixels[size_t(py) * kSize + size_t(px)];
        }

        float Brightest()
        {
            float most = 0.0f;
            for (D3DCOLOR p : m_Pixels)
                most = std::max(most, Brightness(p));
            return most;
        }

        CGraphicsTestDevice   m_Device;
        ID3DXEffect*          m_Effect = nullptr;
        ID3DXEffect*          m_SavedEffect = nullptr;
        IDirect3DTexture9*    m_SavedShadowMap = nullptr;
        D3DXMATRIX            m_SavedGlobal;
        std::vector<D3DCOLOR> m_Pixels;
    };
}

TEST_F(RoadRenderingGl, TheRoadInAShadowIsDarkerThanTheRoadInTheSun)
{
    // A caster's depth (0, nearer the sun than the road) over the western
    // half of the road; nothing over the eastern half.
    g_pSelfShadowMap = m_Device.MakeTexture(kSize, kSize, [](int x, int) -> D3DCOLOR {
        return x < kSize / 2 ? 0xFF000000 : 0xFFFFFFFF;
    });
    ASSERT_NE(g_pSelfShadowMap, nullptr);
    Draw(D3DXVECTOR3(0.0f, kGround + 150.0f, -150.0f), D3DXVECTOR3(0.0f, kGround, 0.0f));
    const float shaded = Brightness(PixelAt(-50.0f, 0.0f)), lit = Brightness(PixelAt(50.0f, 0.0f));
    EXPECT_GT(shaded, 0.0f);
    EXPECT_LT(shaded, 0.8f * lit) << "shaded " << shaded << ", lit " << lit;
}

TEST_F(RoadRenderingGl, InRainTheRoadIsDarkerAndGlossierThanDry)
{
    // Looking north along the road at the sun's glint: the eye 40 up and the
    // sun 30 degrees high meet at the mirror point about 69 ahead.
    const D3DXVECTOR3 eye(0.0f, kGround + 40.0f, -100.0f), at(0.0f, kGround, 0.0f);
    Draw(eye, at);
    const float dryAside = Brightness(PixelAt(-90.0f, 90.0f)), dryGlint = Brightest();
    g_LandscapeRenderInputs.rainAmount = 1.0f;
    g_LandscapeRenderInputs.puddleStrength = 1.0f;
    Draw(eye, at);
    const float wetAside = Brightness(PixelAt(-90.0f, 90.0f)), wetGlint = Brightest();
    EXPECT_GT(wetAside, 0.0f);
    EXPECT_LT(wetAside, 0.9f * dryAside) << "wet " << wetAside << ", dry " << dryAside;
    EXPECT_GT(wetGlint, 1.5f * dryGlint) << "wet " << wetGlint << ", dry " << dryGlint;
}
