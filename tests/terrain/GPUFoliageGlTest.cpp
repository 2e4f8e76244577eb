// The foliage on the gl backend: a tree of the shadow page, seen from a sun
// straight above, writes its depth into the given shadow target where it
// stands and leaves the rest of the target as it was cleared; a tree of the
// 3D page keeps the share of its light that the fog of war's texture leaves
// where it stands.
#include "terrain/GPUFoliage.h"

#include "terrain/InstancedModelMesh.h"
#include "terrain/TerrainShadowMap.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/EyeCamera.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    const float kGround = 1523.5f;
    const int   kSize = 64;

    // A trunk-and-crown stand-in: a 10 x 40 x 10 box on its foot, every face
    // of two triangles.
    std::vector<InstancedModelVertex> Tree()
    {
        std::vector<InstancedModelVertex> out;
        const float s = 5.0f, h = 40.0f;
        const D3DXVECTOR3 c[8] = { { -s, 0, -s }, { s, 0, -s }, { -s, 0, s }, { s, 0, s },
                                   { -s, h, -s }, { s, h, -s }, { -s, h, s }, { s, h, s } };
        const int faces[6][4] = { { 0, 1, 3, 2 }, { 4, 6, 7, 5 }, { 0, 4, 5, 1 }, { 2, 3, 7, 6 }, { 0, 2, 6, 4 },
                                  { 1, 5, 7, 3 } };
        for (const auto& f : faces)
            for (int i : { f[0], f[1], f[2], f[0], f[2], f[3] })
                out.push_back({ { c[i].x, c[i].y, c[i].z }, { 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 1, 1, 1, 1 } });
        return out;
    }

    float FloatAt(const std::vector<D3DCOLOR>& texels, int x, int y)
    {
        float value;
        const uint32_t bits = texels[static_cast<size_t>(y) * kSize + x];
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    class GPUFoliageGl : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, kSize, kSize)) << m_Device.Error();
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUFoliage.shader" });
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            InitGPUFoliage();   // the declaration; no type has its models here
            if (g_pFoliageEffect == nullptr)   // the test's root has no package: the effect from its file
                ASSERT_EQ(D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\GPUFoliage.shader", nullptr,
                                                   nullptr, 0, nullptr, &g_pFoliageEffect, nullptr),
                          S_OK)
                    << Log();
            ASSERT_NE(g_pFoliageDeclaration, nullptr) << Log();
            m_SavedNear = g_NearLightViewProjection;
        }

        void TearDown() override
        {
            DeleteGPUFoliage();
            g_NearLightViewProjection = m_SavedNear;
            g_Engine.m_D3D.m_pDevice = nullptr;
            LoggedRootTest::TearDown();
        }

        // A page holding one tree of the type at (x, z).
        IDirect3DVertexBuffer9* OneTreePage(int type, float x, float z)
        {
            IDirect3DVertexBuffer9* page = CreateInstancePage(m_Device.Device(), sizeof(FoliageInstance) * 4);
            void* data = nullptr;
            if (page == nullptr || FAILED(page->Lock(0, 0, &data, D3DLOCK_DISCARD)))
                return page;
            const FoliageInstance tree = { x, kGround, z, static_cast<float>(type), 0.0f };
            std::memcpy(data, &tree, sizeof tree);
            page->Unlock();
            return page;
        }

        // One tree of the type in its shadow and 3D pages at (x, z).
        void PlantTree(int type, float x, float z)
        {
            FoliageType& t = g_FoliageTypes[type];
            bool indexFailure = false;
            ASSERT_TRUE(CreateInstancedModelMesh(m_Device.Device(), Tree(), &t.model, &indexFailure));
            t.shadowPage = OneTreePage(type, x, z);
            t.page3D = OneTreePage(type, x, z);
            ASSERT_TRUE(t.shadowPage != nullptr && t.page3D != nullptr);
            t.shadowCount = 1;
            t.count3D = 1;
            const FoliageInstance tree = { x, kGround, z, static_cast<float>(type), 0.0f };
            t.shadowInstances = { tree };
            t.instances3D = { tree };
            t.enabled = 1;
        }

        // The world pass's 3D foliage into an A8R8G8B8 target from the eye.
        std::vector<D3DCOLOR> DrawWorldPass(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
        {
            LookFromEyeAt(eye, at);
            IDirect3DDevice9* d = m_Device.Device();
            IDirect3DTexture9* target = nullptr;
            IDirect3DSurface9 *surface = nullptr, *savedTarget = nullptr;
            EXPECT_EQ(d->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       &target, nullptr), S_OK);
            target->GetSurfaceLevel(0, &surface);
            d->GetRenderTarget(0, &savedTarget);
            d->SetRenderTarget(0, surface);
            d->BeginScene();
            d->SetRenderState(D3DRS_ZENABLE, 1);
            d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            RenderFoliage3D(&g_Engine, 0, 0, 0, 0);
            d->EndScene();
            std::vector<D3DCOLOR> pixels = m_Device.ReadPixels(surface);
            d->SetRenderTarget(0, savedTarget);
            for (IUnknown* taken : { static_cast<IUnknown*>(savedTarget), static_cast<IUnknown*>(surface),
                                     static_cast<IUnknown*>(target) })
                if (taken)
                    taken->Release();
            return pixels;
        }

        // The near shadow pass into an R32F target cleared to 1, read back.
        std::vector<D3DCOLOR> DrawShadowPass()
        {
            IDirect3DDevice9* d = m_Device.Device();
            IDirect3DTexture9* target = nullptr;
            IDirect3DSurface9 *surface = nullptr, *depth = nullptr, *savedTarget = nullptr, *savedDepth = nullptr;
            EXPECT_EQ(d->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &target,
                                       nullptr), S_OK);
            EXPECT_EQ(d->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, &depth,
                                                   nullptr), S_OK);
            target->GetSurfaceLevel(0, &surface);
            d->GetRenderTarget(0, &savedTarget);
            d->GetDepthStencilSurface(&savedDepth);
            d->SetRenderTarget(0, surface);
            d->SetDepthStencilSurface(depth);
            d->BeginScene();
            d->SetRenderState(D3DRS_ZENABLE, 1);
            d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
            RenderFoliage3D(&g_Engine, 1, 0, 0, 0);
            d->EndScene();
            std::vector<D3DCOLOR> texels = m_Device.ReadPixels(surface);
            d->SetRenderTarget(0, savedTarget);
            d->SetDepthStencilSurface(savedDepth);
            for (IUnknown* taken : { static_cast<IUnknown*>(savedTarget), static_cast<IUnknown*>(savedDepth),
                                     static_cast<IUnknown*>(surface), static_cast<IUnknown*>(depth),
                                     static_cast<IUnknown*>(target) })
                if (taken)
                    taken->Release();
            return texels;
        }

        CGraphicsTestDevice m_Device;
        D3DXMATRIX          m_SavedNear;
    };
}

TEST_F(GPUFoliageGl, TheShadowPassWritesATreesDepthWhereItStands)
{
    // The sun straight above a 100 x 100 square of ground around (200, 300),
    // looking down from 100 above the ground (near plane 1, far 200).
    const D3DXVECTOR3 centre(200.0f, kGround, 300.0f);
    const D3DXVECTOR3 eye = centre + D3DXVECTOR3(0.0f, 100.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &centre, &up);
    D3DXMatrixOrthoLH(&projection, 100.0f, 100.0f, 1.0f, 200.0f);
    g_NearLightViewProjection = view * projection;
    const int type = 0;   // a street light's type: drawn in the shadow pass
    ASSERT_NE(GetFoliage3DTechnique(g_FoliageTypes[type].entityModel & 0xFFFF, true, false, false, false), nullptr);
    PlantTree(type, centre.x, centre.z);

    const std::vector<D3DCOLOR> texels = DrawShadowPass();
    ASSERT_EQ(texels.size(), size_t(kSize) * kSize);
    // The tree's top, 40 above the ground, lies 60 from the sun's eye.
    EXPECT_NEAR(FloatAt(texels, kSize / 2, kSize / 2), (60.0f - 1.0f) / 199.0f, 0.01f) << Log();
    EXPECT_EQ(FloatAt(texels, 4, 4), 1.0f);                 // no tree there: as cleared
    EXPECT_EQ(FloatAt(texels, kSize - 5, kSize / 2), 1.0f);
}

// In the strategy view the fog of war's texture holds 44 in its red where
// nothing of the player's reveals the ground: a tree there keeps that share
// of its light; where the texture holds 255 it is lit as without one.
TEST_F(GPUFoliageGl, TheFogOfWarDimsATreeItHides)
{
    g_Sky = CSky();
    g_Sky.m_Lighting.ambient = D3DXCOLOR(0.15f, 0.15f, 0.15f, 1.0f);
    g_Sky.m_Lighting.fogDistance = 1.0e7f;
    const D3DXMATRIX savedGlobal = g_GlobalLightViewProjection;
    std::memset(&g_GlobalLightViewProjection, 0, sizeof g_GlobalLightViewProjection);   // no sun shadow
    const D3DXVECTOR4 savedLight = g_Terrain.m_LightDir;
    g_Terrain.m_LightDir = D3DXVECTOR4(0.0f, 0.6f, -0.8f, 0.0f);
    const D3DXVECTOR3 foot(200.0f, kGround, 300.0f);
    PlantTree(0, foot.x, foot.z);
    const D3DXVECTOR3 eye = foot + D3DXVECTOR3(0.0f, 20.0f, -60.0f), at = foot + D3DXVECTOR3(0.0f, 20.0f, 0.0f);
    const size_t middle = size_t(kSize / 2) * kSize + kSize / 2;   // the tree's face towards the eye

    const float plain = rgbe::DecodedBrightness(DrawWorldPass(eye, at)[middle]);
    EXPECT_GT(plain, 0.0f) << Log();
    for (const uint32_t red : { 255u, 44u })
    {
        IDirect3DTexture9* fog = m_Device.MakeTexture(64, 64, [red](int, int) { return 0xFF00FF00u | red << 16; });
        ASSERT_NE(fog, nullptr);
        g_Engine.m_pProjectedLightingTexture = fog;
        const std::vector<D3DCOLOR> pixels = DrawWorldPass(eye, at);
        g_Engine.m_pProjectedLightingTexture = nullptr;
        fog->Release();
        EXPECT_NEAR(rgbe::DecodedBrightness(pixels[middle]), plain * red / 255.0f, plain * 0.06f) << red;
        EXPECT_EQ(pixels[4], 0xFF000000u);   // beside the tree: as cleared
    }
    g_Terrain.m_LightDir = savedLight;
    g_GlobalLightViewProjection = savedGlobal;
    g_Sky = CSky();
}

// A pass sends the device only the trees inside its own frustum: with one
// tree behind the eye listed before one ahead of it, the world pass's page
// begins with the tree ahead, and the near shadow pass, whose sun looks down
// on the tree behind the eye, begins its page with that one.
TEST_F(GPUFoliageGl, EachPassSendsOnlyTheTreesInsideItsFrustum)
{
    const int type = 0;
    PlantTree(type, 0.0f, 0.0f);
    FoliageType& t = g_FoliageTypes[type];
    const FoliageInstance behind = { 0.0f, kGround, -300.0f, float(type), 0.0f };
    const FoliageInstance ahead = { 0.0f, kGround, 300.0f, float(type), 0.0f };
    t.instances3D = t.shadowInstances = { behind, ahead };
    const D3DXVECTOR3 sunEye(0.0f, kGround + 100.0f, -300.0f), below(0.0f, kGround, -300.0f), north(0.0f, 0.0f, 1.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &sunEye, &below, &north);
    D3DXMatrixOrthoLH(&projection, 100.0f, 100.0f, 1.0f, 200.0f);
    g_NearLightViewProjection = view * projection;

    auto firstOf = [](IDirect3DVertexBuffer9* page) {
        FoliageInstance first = {};
        void* data = nullptr;
        if (SUCCEEDED(page->Lock(0, 0, &data, D3DLOCK_READONLY)) && data)
        {
            std::memcpy(&first, data, sizeof first);
            page->Unlock();
        }
        return first.z;
    };
    DrawWorldPass(D3DXVECTOR3(0.0f, kGround + 20.0f, 0.0f), D3DXVECTOR3(0.0f, kGround + 20.0f, 100.0f));
    EXPECT_EQ(firstOf(t.page3D), ahead.z);
    DrawShadowPass();
    EXPECT_EQ(firstOf(t.shadowPage), behind.z);
    t.shadowInstances = { ahead };   // nothing inside the sun's square: the page is left as it was
    DrawShadowPass();
    EXPECT_EQ(firstOf(t.shadowPage), behind.z);
}
