// The terrain drawn on the gl backend from small generated height fields:
// the slope facing the sun is brighter than the slope facing away, a box in
// the self-shadow map darkens the ground on its far side from the sun while
// the ground beside its shadow stays lit, and no background shows through
// where blocks of two sizes meet; a hill shades the ground beyond it from a
// low sun, the fog of war dims the ground outside the reveal, and a near
// shadow map takes the terrain's depth as the sun sees it.
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainMapFile.h"
#include "terrain/TerrainShadowMap.h"
#include "terrain/TerrainTables.h"
#include "terrain/TerrainTextures.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ReadBackTarget.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace
{
    const D3DCOLOR kBackground = 0xFFFF00FF;
    const float    kRoadHeight = 1523.5f;
    using Ground = std::function<float(float x, float z)>;   // world height at a world point

    float WorldOf(int sample) { return sample * kTerrainUnitMetres + kTerrainWorldOffset; }

    class TerrainGl : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, 64, 64)) << m_Device.Error();
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader",
                                          "GPUProceduralVirtualTextures.shader" });
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            ASSERT_EQ(g_Terrain.Initialize(m_Device.Device()), S_OK) << Log();
            m_SavedServices = g_TerrainFrameServices;
            g_TerrainFrameServices = {};
            g_Sky = CSky();
            g_Sky.m_DynamicTimeOfDay = false;
            g_Sky.m_Lighting.ambient = D3DXCOLOR(0.2f, 0.2f, 0.2f, 1.0f);
            g_Sky.m_Lighting.fogDistance = 1.0e7f;
            g_TerrainFrameInputs.robotEffect = g_Terrain.m_pEffect;
            g_TerrainFrameInputs.characterEffect = g_Terrain.m_pEffect;
            // The shadow maps' depth surface, as the engine's projective textures give it.
            ASSERT_EQ(m_Device.Device()->CreateDepthStencilSurface(kSelfShadowMapSize, kSelfShadowMapSize, D3DFMT_D24S8,
                                                                   D3DMULTISAMPLE_NONE, 0, true, &m_pShadowDepth,
                                                                   nullptr), S_OK);
            g_TerrainFrameInputs.projectedDepth = m_pShadowDepth;
        }

        void TearDown() override
        {
            g_Terrain.OnDestroyDevice();
            ReleaseTerrainTextures();
            if (g_pSelfShadowMapSurface != nullptr)
                g_pSelfShadowMapSurface->Release();
            if (g_pSelfShadowMap != nullptr)
                g_pSelfShadowMap->Release();
            g_pSelfShadowMapSurface = nullptr;
            g_pSelfShadowMap = nullptr;
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_TerrainFrameServices = m_SavedServices;
            g_TerrainFrameInputs = TerrainFrameInputs();
            if (m_pShadowDepth != nullptr)
                m_pShadowDepth->Release();
            g_Sky = CSky();
            LoggedRootTest::TearDown();
        }

        // The four textures of a width x width height field, as the map file
        // would give them: uniform grey ground, normals from the heights.
        void MakeTerrain(int width, const Ground& ground)
        {
            Height16Image heights;
            heights.width = heights.height = width;
            std::vector<float> world(size_t(width) * width);
            for (int z = 0; z < width; ++z)
                for (int x = 0; x < width; ++x)
                {
                    const float y = ground(WorldOf(x), WorldOf(z));
                    const float sample = std::clamp((y - kTerrainWorldBase) / (kTerrainHeightScale * kTerrainUnitMetres) * 65535.0f, 0.0f, 65535.0f);
                    heights.samples.push_back(uint16_t(sample));
                    world[size_t(z) * width + x] = y;
                }
            auto at = [&](int x, int z) { return world[size_t(std::clamp(z, 0, width - 1)) * width + std::clamp(x, 0, width - 1)]; };
            d3dx::DecodedImage colour, normals, mask;
            for (d3dx::DecodedImage* image : { &colour, &normals, &mask })
            {
                image->levels.resize(1);
                image->levels[0].width = image->levels[0].height = width;
                image->levels[0].texels.assign(size_t(width) * width * 4, 0);
            }
            for (int z = 0; z < width; ++z)
                for (int x = 0; x < width; ++x)
                {
                    D3DXVECTOR3 n(-(at(x + 1, z) - at(x - 1, z)) / 50.0f, 1.0f, -(at(x, z + 1) - at(x, z - 1)) / 50.0f);
                    D3DXVec3Normalize(&n, &n);
                    uint8_t* c = &colour.levels[0].texels[(size_t(z) * width + x) * 4];
                    uint8_t* t = &normals.levels[0].texels[(size_t(z) * width + x) * 4];
                    c[0] = c[1] = c[2] = 160, c[3] = 255;
                    t[0] = uint8_t(lroundf((n.z + 1) * 127.5f)), t[1] = uint8_t(lroundf((n.y + 1) * 127.5f));
                    t[2] = uint8_t(lroundf((n.x + 1) * 127.5f)), t[3] = 255;
                }
            for (d3dx::DecodedImage* image : { &colour, &normals, &mask })
                d3dx::BuildMipChain(&image->levels, d3dx::MipLevelCount(width, width, 0));
            IDirect3DDevice9* d = m_Device.Device();
            ASSERT_EQ(CreateHeight16Texture(d, heights, D3DPOOL_DEFAULT, &g_Terrain.m_pHeightMap16), S_OK);
            ASSERT_EQ(CreateTextureFromLevels(d, colour, D3DPOOL_DEFAULT, &g_Terrain.m_pColorHeightMap), S_OK);
            ASSERT_EQ(CreateTextureFromLevels(d, normals, D3DPOOL_DEFAULT, &g_Terrain.m_pNormalLightingMap), S_OK);
            ASSERT_EQ(CreateTextureFromLevels(d, mask, D3DPOOL_DEFAULT, &g_Terrain.m_pMaskMap), S_OK);
            ASSERT_EQ(g_Terrain.m_pColorHeightMap->GetLevelDesc(0, &g_Terrain.m_HeightfieldDesc), S_OK);
            ASSERT_EQ(g_Terrain.SetBlockSize(), S_OK);
        }

        void LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
        {
            const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
            D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 3.14159265f / 3.0f, 1.0f, 10.0f, 40000.0f);
            g_TerrainFrameInputs.eye = eye;
        }

        // Draws the terrain into an A8R8G8B8 target, so the RGBE8 colour
        // keeps its exponent, and reads it back.
        void DrawFrame()
        {
            IDirect3DDevice9* d = m_Device.Device();
            UpdateGPUTerrain();
            g_Terrain.GenerateTerrainSelfShadowMap();
            CReadBackTarget target(d, 64, 64);
            ASSERT_TRUE(target.Made());
            ASSERT_EQ(d->BeginScene(), S_OK);
            d->SetRenderState(D3DRS_ZENABLE, 1);
            d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
            DrawTerrainBlocks();
            d->EndScene();
            m_Pixels = m_Device.ReadPixels(target.Surface());
            ASSERT_EQ(m_Pixels.size(), 64u * 64u);
        }

        // The brightness of the pixel where a world point lands.
        float BrightnessAt(const D3DXVECTOR3& point)
        {
            D3DXVECTOR4 clip;
            const D3DXMATRIX viewProjection = g_matView * g_matProjection;
            D3DXVec3Transform(&clip, &point, &viewProjection);
            const int x = int((clip.x / clip.w * 0.5f + 0.5f) * 64.0f);
            const int y = int((0.5f - clip.y / clip.w * 0.5f) * 64.0f);
            EXPECT_TRUE(x >= 0 && x < 64 && y >= 0 && y < 64) << point.x << "," << point.z;
            const uint32_t pixel = m_Pixels[size_t(std::clamp(y, 0, 63)) * 64 + std::clamp(x, 0, 63)];
            EXPECT_NE(pixel, kBackground);
            return rgbe::DecodedBrightness(pixel);
        }

        CGraphicsTestDevice   m_Device;
        IDirect3DSurface9*    m_pShadowDepth = nullptr;
        TerrainFrameServices  m_SavedServices = {};
        std::vector<D3DCOLOR> m_Pixels;
    };

    // A ridge along z at x = -24800: rising from the west, falling to the east.
    float Ridge(float x, float) { return kRoadHeight + 400.0f - fabsf(x + 24800.0f) * 0.8f; }

    // The box that the shadow test draws into the self-shadow map, in world
    // metres: 80 x 80 on the ground at the origin, 150 high.
    void DrawBoxCaster()
    {
        ID3DXEffect* effect = g_Terrain.m_pEffect;
        const float lo = -40.0f, hi = 40.0f, y0 = kRoadHeight, y1 = kRoadHeight + 150.0f;
        const D3DXVECTOR3 c[8] = { { lo, y0, lo }, { hi, y0, lo }, { lo, y0, hi }, { hi, y0, hi },
                                   { lo, y1, lo }, { hi, y1, lo }, { lo, y1, hi }, { hi, y1, hi } };
        const int faces[6][4] = { { 0, 1, 3, 2 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 2, 3, 7, 6 }, { 0, 2, 6, 4 }, { 1, 3, 7, 5 } };
        std::vector<D3DXVECTOR3> triangles;
        for (const auto& f : faces)
            for (int i : { f[0], f[1], f[2], f[0], f[2], f[3] })
                triangles.push_back(c[i]);
        IDirect3DDevice9* d = g_Terrain.device;
        d->SetVertexDeclaration(g_Terrain.m_pStandardDecl);
        effect->SetTechnique("GPUTerrainProceduralRocksShadow");
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, uint32_t(triangles.size() / 3), triangles.data(), sizeof(D3DXVECTOR3));
        effect->EndPass();
        effect->End();
    }
}

TEST_F(TerrainGl, TheSlopeFacingTheSunIsBrighterThanTheSlopeFacingAway)
{
    MakeTerrain(65, Ridge);
    g_Sky.m_SunPosition = D3DXVECTOR3(1.0f, -0.6f, 0.0f);   // the sun stands in the west
    LookAt(D3DXVECTOR3(-24800.0f, 3200.0f, -24750.0f), D3DXVECTOR3(-24800.0f, 1700.0f, -24700.0f));
    DrawFrame();
    const float west = BrightnessAt(D3DXVECTOR3(-25000.0f, Ridge(-25000.0f, 0.0f), -24700.0f));
    const float east = BrightnessAt(D3DXVECTOR3(-24600.0f, Ridge(-24600.0f, 0.0f), -24700.0f));
    EXPECT_GT(west, east * 1.5f) << west << " " << east;
}

TEST_F(TerrainGl, ABoxShadowsTheGroundOnItsFarSideFromTheSun)
{
    // A height field that reaches past the origin, where the sun's shadow map is centred.
    MakeTerrain(1089, [](float, float) { return kRoadHeight; });
    g_Sky.m_SunPosition = D3DXVECTOR3(1.0f, -1.0f, 0.0f);    // the sun in the west, 45 degrees up
    g_Sky.m_DynamicTimeOfDay = true;
    g_Sky.m_World.daySkyFade = 1.0f;
    g_TerrainFrameServices.m_pfnRenderSelfShadowCasters = DrawBoxCaster;
    LookAt(D3DXVECTOR3(0.0f, 2400.0f, -300.0f), D3DXVECTOR3(0.0f, kRoadHeight, 0.0f));
    DrawFrame();
    const float shadowed = BrightnessAt(D3DXVECTOR3(110.0f, kRoadHeight, 0.0f));
    const float sunSide = BrightnessAt(D3DXVECTOR3(-110.0f, kRoadHeight, 0.0f));
    const float beside = BrightnessAt(D3DXVECTOR3(110.0f, kRoadHeight, 250.0f));
    EXPECT_LT(shadowed * 1.5f, sunSide) << shadowed << " " << sunSide;
    EXPECT_LT(shadowed * 1.5f, beside) << shadowed << " " << beside;
    EXPECT_NEAR(beside, sunSide, sunSide * 0.1f);
}

TEST_F(TerrainGl, NoBackgroundShowsWhereBlocksOfTwoSizesMeet)
{
    // Rough hills, so that a crack between a coarse and a fine block would open.
    MakeTerrain(129, [](float x, float z) { return kRoadHeight + 300.0f * sinf(x * 0.013f) * cosf(z * 0.011f); });
    g_Sky.m_SunPosition = D3DXVECTOR3(0.3f, -1.0f, 0.2f);
    LookAt(D3DXVECTOR3(-24000.0f, 2600.0f, -24600.0f), D3DXVECTOR3(-24000.0f, 1500.0f, -24000.0f));
    g_Terrain.m_fLODDistance = 300.0f;   // the near quarters split, the far ones stay whole
    DrawFrame();
    // The drawn set's selection again, into memory of the test's own.
    std::vector<TerrainBlockInstance> blocks(kMaxTerrainInstances);
    g_Terrain.m_bFrustumCulling = 1;
    g_Terrain.m_InstanceCount[3][g_Terrain.m_CurrentBuffer] = 0;
    SelectTerrainBlocks(&g_Terrain, 0.0f, 0.0f, 1.0f, 1.0f, g_Terrain.m_QuadtreeDepth, 1.0f, 3, blocks.data());
    ASSERT_EQ(g_Terrain.m_InstanceCount[3][g_Terrain.m_CurrentBuffer],
              g_Terrain.m_InstanceCount[0][g_Terrain.m_CurrentBuffer]);
    std::set<float> sizes;
    for (int32_t i = 0; i < g_Terrain.m_InstanceCount[3][g_Terrain.m_CurrentBuffer]; ++i)
        sizes.insert(blocks[size_t(i)].size);
    ASSERT_GE(sizes.size(), 2u) << "the view should hold blocks of two sizes";
    // The lower half of the view looks down onto the ground only.
    int background = 0;
    for (int y = 32; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            background += m_Pixels[size_t(y) * 64 + x] == kBackground;
    EXPECT_EQ(background, 0);
}

namespace
{
    // A projected-lighting texture whose red is 1 west of x = 0 and
    // `fogged` east of it, over the world's 51200 m as the fog pass lays it.
    IDirect3DTexture9* MakeFogOfWar(IDirect3DDevice9* device, uint8_t fogged)
    {
        const int size = 512;   // 100 m a texel
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
            {
                const uint32_t red = column < size / 2 ? 255u : fogged;
                static_cast<uint32_t*>(locked.pBits)[row * locked.Pitch / 4 + column] = 0xFF00FF00u | red << 16;
            }
        texture->UnlockRect(0);
        return texture;
    }
}

TEST_F(TerrainGl, TheFogOfWarDimsTheGroundOutsideTheReveal)
{
    MakeTerrain(1089, [](float, float) { return kRoadHeight; });
    g_Sky.m_SunPosition = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    LookAt(D3DXVECTOR3(0.0f, 2400.0f, -300.0f), D3DXVECTOR3(0.0f, kRoadHeight, 0.0f));
    const D3DXVECTOR3 revealed(-300.0f, kRoadHeight, 0.0f), fogged(300.0f, kRoadHeight, 0.0f);

    // No texture bound: the ground is not dimmed anywhere.
    DrawFrame();
    const float plainWest = BrightnessAt(revealed), plainEast = BrightnessAt(fogged);
    EXPECT_NEAR(plainEast, plainWest, plainWest * 0.1f);

    g_Engine.m_pProjectedLightingTexture = MakeFogOfWar(m_Device.Device(), 44);
    DrawFrame();
    const float west = BrightnessAt(revealed), east = BrightnessAt(fogged);
    g_Engine.m_pProjectedLightingTexture->Release();
    g_Engine.m_pProjectedLightingTexture = nullptr;
    EXPECT_NEAR(west, plainWest, plainWest * 0.1f);
    EXPECT_NEAR(east, plainEast * 44.0f / 255.0f, plainEast * 0.06f) << east << " " << plainEast;
}

TEST_F(TerrainGl, AHillShadesTheFlatGroundBeyondItFromALowSun)
{
    // A ridge 400 m high along z at x = 0 (where the sun's shadow map is
    // centred), flat ground on both sides; the sun low in the west.
    const Ground ridge = [](float x, float) { return kRoadHeight + std::max(0.0f, 400.0f - fabsf(x) * 2.0f); };
    MakeTerrain(1089, ridge);
    g_Sky.m_SunPosition = D3DXVECTOR3(1.0f, -0.36f, 0.0f);   // about 20 degrees up: a shadow of about 1100 m
    g_Sky.m_DynamicTimeOfDay = true;
    g_Sky.m_World.daySkyFade = 1.0f;
    LookAt(D3DXVECTOR3(0.0f, 3600.0f, -1200.0f), D3DXVECTOR3(0.0f, kRoadHeight, 0.0f));
    DrawFrame();
    const float west = BrightnessAt(D3DXVECTOR3(-600.0f, kRoadHeight, 0.0f));
    const float east = BrightnessAt(D3DXVECTOR3(600.0f, kRoadHeight, 0.0f));
    EXPECT_LT(east * 1.5f, west) << east << " " << west;
}

// The near shadow map takes the terrain's depth as the sun sees it: with the
// sun straight above a ridge, the ridge's top lies nearer the sun than the
// flat ground beside it; where nothing is drawn the target keeps its clear.
TEST_F(TerrainGl, TheTerrainWritesItsDepthIntoANearShadowMap)
{
    const Ground ridge = [](float x, float) { return kRoadHeight + std::max(0.0f, 400.0f - fabsf(x) * 2.0f); };
    MakeTerrain(1089, ridge);
    LookAt(D3DXVECTOR3(0.0f, 3600.0f, -1200.0f), D3DXVECTOR3(0.0f, kRoadHeight, 0.0f));
    UpdateGPUTerrain();
    // The sun's square: 1600 m across round the origin, from 3000 m above.
    const D3DXVECTOR3 sun(0.0f, kRoadHeight + 3000.0f, 0.0f), below(0.0f, kRoadHeight, 0.0f), north(0.0f, 0.0f, 1.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &sun, &below, &north);
    D3DXMatrixOrthoLH(&projection, 1600.0f, 1600.0f, 1.0f, 6000.0f);
    const D3DXMATRIX lightViewProjection = view * projection;

    IDirect3DDevice9* d = m_Device.Device();
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9 *surface = nullptr, *depth = nullptr, *savedTarget = nullptr, *savedDepth = nullptr;
    ASSERT_EQ(d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &target, nullptr), S_OK);
    ASSERT_EQ(d->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, &depth, nullptr), S_OK);
    target->GetSurfaceLevel(0, &surface);
    d->GetRenderTarget(0, &savedTarget);
    d->GetDepthStencilSurface(&savedDepth);
    d->SetRenderTarget(0, surface);
    d->SetDepthStencilSurface(depth);
    ASSERT_EQ(d->BeginScene(), S_OK);
    d->SetRenderState(D3DRS_ZENABLE, 1);
    d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    DrawTerrainBlocksShadow(lightViewProjection);
    d->EndScene();
    const std::vector<D3DCOLOR> texels = m_Device.ReadPixels(surface);
    d->SetRenderTarget(0, savedTarget);
    d->SetDepthStencilSurface(savedDepth);
    for (IUnknown* taken : { static_cast<IUnknown*>(savedTarget), static_cast<IUnknown*>(savedDepth),
                             static_cast<IUnknown*>(surface), static_cast<IUnknown*>(depth),
                             static_cast<IUnknown*>(target) })
        taken->Release();
    ASSERT_EQ(texels.size(), 64u * 64u);
    auto depthAt = [&texels](int x, int y) {
        float value = 0.0f;
        std::memcpy(&value, &texels[size_t(y) * 64 + x], sizeof value);
        return value;
    };
    const float top = depthAt(32, 32), flat = depthAt(4, 32);
    // The flat ground lies 3000 m below the sun, the ridge's top 2600 m.
    EXPECT_NEAR(flat, (3000.0f - 1.0f) / 5999.0f, 0.01f);
    EXPECT_NEAR(top, (2600.0f - 1.0f) / 5999.0f, 0.02f);
}
