// A building drawn on the gl backend with the game's building effect: a grey
// block of one instance, lit by a sun in front and to its right, shows its
// sunny face brighter than the face turned away, and the instance stands
// where its marker puts it; the fog of war's texture dims it by its red.
#include "terrain/GPUBuildings.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainShadowMap.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "render/GPUParticles.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/EyeCamera.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ReadBackTarget.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // Opaque black; the target is cleared to it, so a pixel that still equals it after a draw is
    // one no building reached.
    const D3DCOLOR kBackground = 0xFF000000;
    // The ground height the building code stands every marker at (the refill tests in
    // GPUBuildingsTest read 1523.5 back as each instance's y); the points sampled below are
    // measured up from it.
    const float    kGround = 1523.5f;

    // A 40 x 60 x 40 block on the ground, clockwise seen from outside.
    std::vector<InstancedModelVertex> Block()
    {
        std::vector<InstancedModelVertex> out;
        // Each quad becomes two triangles, a-b-c and a-c-d, sharing the diagonal a-c. Every vertex
        // carries the face's normal, a zero texture coordinate and grey 0.6, so any difference in
        // brightness between faces comes only from lighting.
        auto quad = [&out](D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c, D3DXVECTOR3 d, D3DXVECTOR3 n) {
            for (const D3DXVECTOR3& p : { a, b, c, a, c, d })
                out.push_back({ { p.x, p.y, p.z }, { 0.0f, 0.0f }, { n.x, n.y, n.z }, { 0.6f, 0.6f, 0.6f, 1.0f } });
        };
        // s is the half width, so the block spans -20..20 in x and z and rises 60, which is the
        // roof height the rain collision test expects above kGround.
        const float s = 20.0f, h = 60.0f;
        quad({ -s, 0, -s }, { -s, h, -s }, { s, h, -s }, { s, 0, -s }, { 0, 0, -1 });   // south
        quad({ s, 0, s }, { s, h, s }, { -s, h, s }, { -s, 0, s }, { 0, 0, 1 });        // north
        quad({ -s, 0, s }, { -s, h, s }, { -s, h, -s }, { -s, 0, -s }, { -1, 0, 0 });   // west
        quad({ s, 0, -s }, { s, h, -s }, { s, h, s }, { s, 0, s }, { 1, 0, 0 });        // east
        // No floor quad: the block sits on the ground and its underside is never seen.
        quad({ -s, h, -s }, { -s, h, s }, { s, h, s }, { s, h, -s }, { 0, 1, 0 });      // roof
        return out;
    }

    class GPUBuildingsGl : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            // The 64 x 64 size must match the read-back target in DrawFrom and the 64 used by
            // PixelAt.
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, 64, 64)) << m_Device.Error();
            // The shaders are written into the test's root so that they can be loaded from
            // data\shaders.
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUBuildings.shader" });
            // InitGPUBuildings takes its device from the engine, so the pointer is set first and
            // cleared again in TearDown.
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            InitGPUBuildings();
            // If the effect is still missing after InitGPUBuildings, the test loads it itself so
            // that a compile failure comes with the log.
            if (g_pBuildingEffect == nullptr)
                ASSERT_EQ(D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\GPUBuildings.shader", nullptr,
                                                   nullptr, 0, nullptr, &g_pBuildingEffect, nullptr),
                          S_OK)
                    << Log();
            ASSERT_NE(g_pBuildingDeclaration, nullptr) << Log();
            g_Sky = CSky();
            // Ambient 0.15 keeps the face turned away from the sun above the black background, so
            // the west sample below is still drawn.
            g_Sky.m_Lighting.ambient = D3DXCOLOR(0.15f, 0.15f, 0.15f, 1.0f);
            g_Sky.m_Lighting.fogDistance = 1.0e7f;
            // Zeroed so that no light matrix left by an earlier test reaches the shader.
            memset(&g_GlobalLightViewProjection, 0, sizeof g_GlobalLightViewProjection);
            // Normalised, this is about (0.298, 0.596, -0.745). The south face, normal (0, 0, -1),
            // gets 0.745 of the sun; the west face, normal (-1, 0, 0), gets -0.298, so it has only
            // ambient light.
            D3DXVECTOR3 sun(0.3f, 0.6f, -0.75f);
            D3DXVec3Normalize(&sun, &sun);
            m_SavedLight = g_Terrain.m_LightDir;
            g_Terrain.m_LightDir = D3DXVECTOR4(sun.x, sun.y, sun.z, 0.0f);
            BuildingTypeResources& r = g_BuildingTypes[0];
            bool indexFailure = false;
            ASSERT_TRUE(CreateInstancedModelMesh(m_Device.Device(), Block(), &r.high, &indexFailure));
            // Room for four instances, of which only one is used.
            r.highPage = CreateInstancePage(m_Device.Device(), kBuildingInstanceBytes * 4);
            ASSERT_NE(r.highPage, nullptr);
            g_BuildingMarkerCount = 0;
            // Heading 0 leaves the block unrotated. Forcing the distance to 0 puts it inside the
            // high-detail range, so the refill writes it to the high page and highCount becomes 1.
            AddBuildingMarker(0.0f, 0, 0.0f, 0.0f);   // at the ground height, near: high detail
            g_BuildingMarkers[0].distance = 0.0f;
            FillBuildingInstanceBuffers(0);
            ASSERT_EQ(r.highCount, 1);
        }

        void TearDown() override
        {
            // Releases the meshes and pages this fixture made in g_BuildingTypes[0] together with
            // the rest of the building resources. The globals are then put back for the next test.
            ReleaseGPUBuildings();
            g_BuildingMarkerCount = 0;
            g_Terrain.m_LightDir = m_SavedLight;
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_Sky = CSky();
            LoggedRootTest::TearDown();
        }

        void DrawFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
        {
            // Sets g_matView and g_matProjection, which PixelAt also uses to find the sampled
            // pixels.
            LookFromEyeAt(eye, at);
            IDirect3DDevice9* d = m_Device.Device();
            CReadBackTarget target(d, 64, 64);
            ASSERT_TRUE(target.Made());
            ASSERT_EQ(d->BeginScene(), S_OK);
            // Depth testing is on and the depth is cleared to 1, so nearer faces hide farther ones
            // and each sample shows the face in front.
            d->SetRenderState(D3DRS_ZENABLE, 1);
            d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
            // A default BuildingPass is the ordinary world pass.
            RenderHighBuildings(BuildingPass{});
            d->EndScene();
            m_Pixels = m_Device.ReadPixels(target.Surface());
            ASSERT_EQ(m_Pixels.size(), 64u * 64u);
        }

        uint32_t PixelAt(const D3DXVECTOR3& point)
        {
            D3DXVECTOR4 clip;
            // A world point goes through the same view-projection the draw used. Dividing by w
            // gives coordinates in -1..1; x is mapped to 0..64, and y is flipped because row 0 is
            // the top. For example, the centre (0, 0) lands on pixel (32, 32), and an edge value
            // of 1 gives 64, which is clamped to 63.
            const D3DXMATRIX viewProjection = g_matView * g_matProjection;
            D3DXVec3Transform(&clip, &point, &viewProjection);
            const int x = std::clamp(int((clip.x / clip.w * 0.5f + 0.5f) * 64.0f), 0, 63);
            const int y = std::clamp(int((0.5f - clip.y / clip.w * 0.5f) * 64.0f), 0, 63);
            return m_Pixels[size_t(y) * 64 + size_t(x)];
        }

        CGraphicsTestDevice   m_Device;
        std::vector<D3DCOLOR> m_Pixels;
        D3DXVECTOR4           m_SavedLight;
    };
}

TEST_F(GPUBuildingsGl, TheSunnyFaceIsBrighterThanTheFaceTurnedAway)
{
    // From the south-west: the south face turns to the sun, the west face away.
    DrawFrom(D3DXVECTOR3(-90.0f, kGround + 40.0f, -110.0f), D3DXVECTOR3(0.0f, kGround + 30.0f, 0.0f));
    // This point lies on the south face at z = -20. The west point lies on the face at x = -20,
    // and the third point lies clear of the block; the eye in the south-west sees both faces.
    const uint32_t south = PixelAt(D3DXVECTOR3(5.0f, kGround + 30.0f, -20.0f));
    const uint32_t west = PixelAt(D3DXVECTOR3(-20.0f, kGround + 30.0f, -5.0f));
    const uint32_t beside = PixelAt(D3DXVECTOR3(-60.0f, kGround + 30.0f, 60.0f));
    ASSERT_NE(south, kBackground) << Log();
    ASSERT_NE(west, kBackground);
    EXPECT_EQ(beside, kBackground);   // nothing is drawn where no building stands
    EXPECT_GT(rgbe::DecodedBrightness(south), 1.8f * rgbe::DecodedBrightness(west))
        << std::hex << south << " " << west;
}

// In the strategy view the fog of war's texture holds 44 in its red where
// nothing of the player's reveals the ground: a building there keeps that
// share of its light; where the texture holds 255 it is lit as without one.
TEST_F(GPUBuildingsGl, TheFogOfWarDimsABuildingItHides)
{
    const D3DXVECTOR3 eye(-90.0f, kGround + 40.0f, -110.0f), at(0.0f, kGround + 30.0f, 0.0f);
    const D3DXVECTOR3 face(5.0f, kGround + 30.0f, -20.0f);
    DrawFrom(eye, at);
    // Brightness with no fog texture set, the reference for both fog levels.
    const float plain = rgbe::DecodedBrightness(PixelAt(face));
    ASSERT_GT(plain, 0.0f) << Log();
    for (const uint32_t red : { 255u, 44u })
    {
        IDirect3DTexture9* fog = nullptr;
        ASSERT_EQ(m_Device.Device()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &fog, nullptr),
                  S_OK);
        D3DLOCKED_RECT locked = {};
        fog->LockRect(0, &locked, nullptr, 0);
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < 64; ++column)
                static_cast<uint32_t*>(locked.pBits)[row * locked.Pitch / 4 + column] = 0xFF00FF00u | red << 16;
        fog->UnlockRect(0);
        // Set only for this draw and cleared before the release, so that no later draw can use the
        // freed texture.
        g_Engine.m_pProjectedLightingTexture = fog;
        DrawFrom(eye, at);
        g_Engine.m_pProjectedLightingTexture = nullptr;
        fog->Release();
        const float lit = rgbe::DecodedBrightness(PixelAt(face));
        // The lit brightness should scale by red / 255: 255 leaves it unchanged, and 44 leaves
        // about 0.173 of it. The tolerance is 6% of the plain brightness.
        EXPECT_NEAR(lit, plain * red / 255.0f, plain * 0.06f) << red;
    }
}

// The rain's collision texture, seen from above around the block: its roof
// height where it stands, nothing (0) beside it.
TEST_F(GPUBuildingsGl, TheRainCollisionTextureHoldsTheRoofWhereTheBlockStands)
{
    IDirect3DDevice9* d = m_Device.Device();
    IDirect3DTexture9* const savedCollision = g_pParticleCollisionTexture;
    IDirect3DSurface9* const savedDepth = g_Engine.m_pProjectedZBuffer;
    IDirect3DDevice9* const savedDevice = g_pD3DDevice;
    const int side = kGPUParticleCollisionSide;
    IDirect3DTexture9* collision = nullptr;
    IDirect3DSurface9* depth = nullptr;
    // A single-channel 32-bit float render target, so each texel holds a height rather than a
    // colour.
    ASSERT_EQ(d->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &collision,
                               nullptr), S_OK);
    ASSERT_EQ(d->CreateDepthStencilSurface(side, side, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, &depth, nullptr),
              S_OK);
    g_pParticleCollisionTexture = collision;
    g_Engine.m_pProjectedZBuffer = depth;
    g_pD3DDevice = d;
    ASSERT_EQ(d->BeginScene(), S_OK);
    g_Engine.RenderGPUParticleCollisionTexture(0.0f, 0.0f, 0.0f, 1024.0f, 1024.0f);
    d->EndScene();
    IDirect3DSurface9* surface = nullptr;
    collision->GetSurfaceLevel(0, &surface);
    const std::vector<D3DCOLOR> texels = m_Device.ReadPixels(surface);
    surface->Release();
    // The engine globals are restored and the objects released before any assertion, so a failing
    // check cannot leave the engine pointing at freed objects.
    g_pParticleCollisionTexture = savedCollision;
    g_Engine.m_pProjectedZBuffer = savedDepth;
    g_pD3DDevice = savedDevice;
    depth->Release();
    collision->Release();
    ASSERT_EQ(texels.size(), size_t(side) * side);
    auto heightAt = [&texels](int x, int y) {
        float value;
        // ReadPixels returns 32-bit words; for this R32F target those bits are a float, so they
        // are copied rather than converted.
        std::memcpy(&value, &texels[size_t(y) * side + x], sizeof value);
        return value;
    };
    EXPECT_NEAR(heightAt(side / 2, side / 2), kGround + 60.0f, 0.5f) << Log();
    // The texel 20 to the side of the centre and one near the corner are expected to hold 0, since
    // no block stands there.
    EXPECT_EQ(heightAt(side / 2 + 20, side / 2), 0.0f);
    EXPECT_EQ(heightAt(4, 4), 0.0f);
}
