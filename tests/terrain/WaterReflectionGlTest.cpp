// The water on the gl backend: a red box standing over the water, drawn
// into the reflection target where the mirrored view puts it, shows red in
// the water below it, and the same water without the box (or on dry ground,
// where the pass does not run) does not; what the refraction target holds
// shows through shallow water; the environment cube is mirrored where the
// reflection drew nothing; shallow water along the coast foams.
#include "terrain/Water.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainMapFile.h"
#include "terrain/TerrainTables.h"
#include "terrain/TerrainTextures.h"

#include "engine/GameEngine.h"
#include "engine/RenderGroup.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXEffect.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/EyeCamera.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ReadBackTarget.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace
{
    const int   kGroupIndex = 9;
    const int   kSide = 64;
    const float kBoxHalf = 12.0f;

    D3DXVECTOR3 Box() { return D3DXVECTOR3(0.0f, GetWaterShaderHeight() + 30.0f, 200.0f); }

    // The box as the screen rectangle its corners cover in the bound target
    // under the frame's (mirrored) view, filled with red at RGBE exponent 0.
    void DrawRedBox()
    {
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        const D3DXMATRIX viewProjection = g_matView * g_matProjection;
        float left = 1.0f, right = 0.0f, top = 1.0f, bottom = 0.0f;
        for (int corner = 0; corner < 8; ++corner)
        {
            const D3DXVECTOR3 p = Box() + D3DXVECTOR3(corner & 1 ? kBoxHalf : -kBoxHalf,
                                                      corner & 2 ? kBoxHalf : -kBoxHalf,
                                                      corner & 4 ? kBoxHalf : -kBoxHalf);
            D3DXVECTOR4 clip;
            D3DXVec3Transform(&clip, &p, &viewProjection);
            const float x = clip.x / clip.w * 0.5f + 0.5f, y = 0.5f - clip.y / clip.w * 0.5f;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        const D3DRECT rect = { int32_t(left * 512.0f), int32_t(top * 512.0f), int32_t(right * 512.0f), int32_t(bottom * 512.0f) };
        device->Clear(1, &rect, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0);
    }

    // One of the water's targets filled with an RGBE8 colour, as if its
    // pass had drawn it whole.
    void FillWaterTarget(int slot, D3DCOLOR colour)
    {
        IDirect3DDevice9* d = g_Engine.m_D3D.m_pDevice;
        IDirect3DSurface9 *target = nullptr, *depth = nullptr;
        g_WaterTextures[slot]->GetSurfaceLevel(0, &target);
        d->GetDepthStencilSurface(&depth);
        d->SetDepthStencilSurface(g_pWaterDepthSurface);   // a depth surface of the target's size
        d->SetRenderTarget(0, target);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        d->SetDepthStencilSurface(depth);
        target->Release();
        if (depth != nullptr)
            depth->Release();
    }

    class WaterReflectionGlTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, kSide, kSide)) << m_Device.Error();
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "EntityPasses.fxh", "robots.shader" });
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            ASSERT_EQ(D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\robots.shader", nullptr, nullptr, 0,
                                               nullptr, &m_pEffect, nullptr),
                      S_OK)
                << Log();
            m_pSavedEffect = pRobotsEffect;
            pRobotsEffect = m_pEffect;
            m_pEffect->SetFloat("gFogDistanceInMeters", 1.0e7f);
            g_Sky = CSky();
            g_Sky.m_Lighting.sky = D3DXCOLOR(0.2f, 0.3f, 0.6f, 1.0f);
            g_Sky.m_SunPosition = D3DXVECTOR3(0.3f, -0.6f, -0.7f);
            m_SavedServices = g_WaterReflectionServices;
            m_SavedNamed = g_Engine.m_NamedRenderGroups[kGroupWater];
            g_TerrainFrameInputs.cameraUnderwater = false;
            m_SavedDepthScale = WaterDepthScale;
            // The water's clock stands still: the pictures a test compares
            // show the same ripples however long apart they are drawn.
            m_SavedPaused = g_Engine.m_Paused;
            g_Engine.m_Paused = true;
            MakeWaterQuad();
            CreateWaterResources();
            ASSERT_NE(g_WaterTextures[kWaterReflectionTarget], nullptr) << Log();
        }

        void TearDown() override
        {
            if (g_Terrain.m_pHeightMap16 != nullptr)
                g_Terrain.m_pHeightMap16->Release();
            g_Terrain.m_pHeightMap16 = nullptr;
            ReleaseWaterResources();
            RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
            if (group.m_pVertexBuffers[0] != nullptr)
                group.m_pVertexBuffers[0]->Release();
            group = RenderGroup{};
            g_Engine.m_NamedRenderGroups[kGroupWater] = m_SavedNamed;
            WaterDepthScale = m_SavedDepthScale;
            g_Engine.m_Paused = m_SavedPaused;
            g_WaterReflectionServices = m_SavedServices;
            pRobotsEffect = m_pSavedEffect;
            if (m_pEffect != nullptr)
                m_pEffect->Release();
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_Sky = CSky();
            g_TerrainFrameInputs.cameraUnderwater = false;
            LoggedRootTest::TearDown();
        }

        // A square of water `e` each side of the world's origin, stored as
        // the water's buffer holds its points: shifted by `shift` in x and z,
        // with the first texture pair of the sea's quads (0.01625) or of a
        // model's water (0.021).
        void MakeWaterQuad(float e = 2000.0f, float shift = 0.0f, float pair = 0.01625f)
        {
            RenderGroup& group = g_Engine.m_RenderGroups[kGroupIndex];
            if (group.m_pVertexBuffers[0] != nullptr)
                group.m_pVertexBuffers[0]->Release();
            group = RenderGroup{};
            ASSERT_EQ(m_Device.Device()->CreateVertexBuffer(6 * kRenderGroupVertexStride, 0, kRenderGroupFVF,
                                                            D3DPOOL_DEFAULT, &group.m_pVertexBuffers[0], nullptr),
                      S_OK);
            WaterVertex* v = nullptr;
            ASSERT_EQ(group.m_pVertexBuffers[0]->Lock(0, 0, reinterpret_cast<void**>(&v), 0), S_OK);
            const float h = GetWaterShaderHeight(), a = shift - e, b = shift + e;
            const D3DXVECTOR3 corners[6] = { { a, h, a }, { a, h, b }, { b, h, b }, { a, h, a }, { b, h, b }, { b, h, a } };
            for (int i = 0; i < 6; ++i)
                v[i] = WaterVertex{ corners[i], D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0xFFFFFFFF, { { pair, pair } } };
            group.m_pVertexBuffers[0]->Unlock();
            group.m_NumVertices = 6;
            group.m_MaxVertices = 6;
            g_Engine.m_NamedRenderGroups[kGroupWater] = kGroupIndex;
        }

        // The water drawn from `eye` looking at `at` into a fresh target,
        // after the reflection pass and `between`; the decoded colour of
        // the pixel where `probe` lies.
        D3DXCOLOR WaterAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& probe,
                          const std::function<void()>& between = nullptr)
        {
            LookFromEyeAt(eye, at);
            IDirect3DDevice9* d = m_Device.Device();
            CReadBackTarget target(d, kSide, kSide);
            EXPECT_TRUE(target.Made());
            EXPECT_EQ(d->BeginScene(), S_OK);
            GenerateWaterReflectionTexture();
            if (between)
                between();
            d->SetRenderTarget(0, target.Surface());
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            g_Engine.RenderWater(nullptr);
            d->EndScene();
            const std::vector<D3DCOLOR> pixels = m_Device.ReadPixels(target.Surface());
            EXPECT_EQ(pixels.size(), size_t(kSide * kSide));
            if (pixels.size() != size_t(kSide * kSide))
                return D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
            D3DXVECTOR4 clip;
            const D3DXMATRIX viewProjection = g_matView * g_matProjection;
            D3DXVec3Transform(&clip, &probe, &viewProjection);
            const int x = std::clamp(int((clip.x / clip.w * 0.5f + 0.5f) * kSide), 0, kSide - 1);
            const int y = std::clamp(int((0.5f - clip.y / clip.w * 0.5f) * kSide), 0, kSide - 1);
            const auto c = rgbe::DecodeRgbe8(pixels[size_t(y) * kSide + size_t(x)]);
            return D3DXCOLOR(c.r, c.g, c.b, 1.0f);
        }

        // The water from 20 above it looking out towards the box; the
        // decoded red of the pixel where the box's mirror image lies.
        float RedBelowTheBox(bool withBox, float (*wetness)() = [] { return 1.0f; })
        {
            g_WaterReflectionServices = { withBox ? &DrawRedBox : nullptr, nullptr, wetness, nullptr };
            const float h = GetWaterShaderHeight();
            D3DXVECTOR3 mirror = Box();
            mirror.y = 2.0f * h - mirror.y;
            return WaterAt(D3DXVECTOR3(0.0f, h + 20.0f, 0.0f), D3DXVECTOR3(0.0f, h, 200.0f), mirror).r;
        }

        // The ground everywhere `depth` below the water, as the terrain's
        // height map (one value, clamped at the edges).
        void GroundBelowWater(float depth)
        {
            if (g_Terrain.m_pHeightMap16 != nullptr)
                g_Terrain.m_pHeightMap16->Release();
            g_Terrain.m_pHeightMap16 = nullptr;
            Height16Image image;
            image.width = image.height = 4;
            const float sample = (GetWaterShaderHeight() - depth - 1000.0f) / (TerrainMaxElevation * 25.0f);
            image.samples.assign(16, uint16_t(std::clamp(sample, 0.0f, 1.0f) * 65535.0f));
            ASSERT_EQ(CreateHeight16Texture(m_Device.Device(), image, D3DPOOL_MANAGED, &g_Terrain.m_pHeightMap16), S_OK);
        }

        // The water straight below a steep eye (it mirrors little there).
        D3DXCOLOR WaterBelow(const std::function<void()>& between = nullptr)
        {
            const float h = GetWaterShaderHeight();
            return WaterAt(D3DXVECTOR3(0.0f, h + 20.0f, 0.0f), D3DXVECTOR3(0.0f, h, 2.0f), D3DXVECTOR3(0.0f, h, 2.0f),
                           between);
        }

        // From 10 under the water, the surface where `probe` lies, after
        // the pass's through-view was filled red and its mirrored view
        // green (or neither).
        D3DXCOLOR FromBelow(const D3DXVECTOR3& probe, bool filled)
        {
            g_WaterReflectionServices = { nullptr, nullptr, [] { return 1.0f; }, nullptr };
            g_TerrainFrameInputs.cameraUnderwater = true;
            auto fill = [filled] {
                if (!filled)
                    return;
                FillWaterTarget(kWaterRefractionTarget, 0x80FF0000);
                FillWaterTarget(kWaterReflectionTarget, 0x8000FF00);
            };
            const float h = GetWaterShaderHeight();
            return WaterAt(D3DXVECTOR3(0.0f, h - 10.0f, 0.0f), probe, probe, fill);
        }

        CGraphicsTestDevice     m_Device;
        ID3DXEffect*            m_pEffect = nullptr;
        ID3DXEffect*            m_pSavedEffect = nullptr;
        WaterReflectionServices m_SavedServices = {};
        int32_t                 m_SavedNamed = -1;
        float                   m_SavedDepthScale = 0.15f;
        bool                    m_SavedPaused = false;
    };
}

// The water's buffer holds its points one terrain cell towards -x and -z
// (its physics list adds the cell back); the drawing puts them back too, so
// a fountain's water lies in its basin and the sea meets the ground.
TEST_F(WaterReflectionGlTest, TheWaterIsDrawnWhereItsPointsLieInTheWorld)
{
    const float cell = 25.01220703125f;
    MakeWaterQuad(20.0f, -cell);
    g_WaterReflectionServices = { nullptr, nullptr, [] { return 0.0f; }, nullptr };
    const float h = GetWaterShaderHeight();
    const D3DXVECTOR3 eye(0.0f, h + 100.0f, 0.0f), at(0.0f, h, 1.0f);
    const D3DXCOLOR inside = WaterAt(eye, at, D3DXVECTOR3(15.0f, h, 15.0f));
    const D3DXCOLOR beside = WaterAt(eye, at, D3DXVECTOR3(-35.0f, h, -35.0f));
    EXPECT_GT(inside.r + inside.g + inside.b, 0.05f) << "no water where its points lie";
    EXPECT_EQ(beside.r + beside.g + beside.b, 0.0f) << "water one cell off its points";
}

TEST_F(WaterReflectionGlTest, ARedBoxOverTheWaterShowsRedInTheWaterBelowIt)
{
    const float without = RedBelowTheBox(false);
    const float with = RedBelowTheBox(true);
    EXPECT_GT(with, without + 0.1f) << "with the box " << with << ", without " << without;
}

// On dry ground the reflection pass does not run: the box makes no
// difference to the water.
TEST_F(WaterReflectionGlTest, OnDryGroundTheBoxIsNotMirrored)
{
    const float withBox = RedBelowTheBox(true, [] { return 0.0f; });
    EXPECT_FALSE(g_bWaterTargetsDrawn);
    const float without = RedBelowTheBox(false, [] { return 0.0f; });
    EXPECT_NEAR(withBox, without, 0.02f);
}

// What the refraction target holds (here all green) shows through shallow
// water; over deep water only the water's own body does.
TEST_F(WaterReflectionGlTest, TheRefractionShowsThroughShallowWater)
{
    g_WaterReflectionServices = { nullptr, nullptr, [] { return 1.0f; }, nullptr };
    auto greenFloor = [] { FillWaterTarget(kWaterRefractionTarget, 0x8000FF00); };
    WaterDepthScale = 0.001f;   // the open sea's
    GroundBelowWater(16.0f);    // below the coast's foam
    const D3DXCOLOR shallow = WaterBelow(greenFloor);
    const D3DXCOLOR plain = WaterBelow();
    GroundBelowWater(400.0f);
    const D3DXCOLOR deep = WaterBelow(greenFloor);
    EXPECT_GT(shallow.g, plain.g + 0.1f) << "with the green floor " << shallow.g << ", without " << plain.g;
    EXPECT_LT(deep.g, shallow.g - 0.1f) << "deep water hides the floor: " << deep.g;
}

// Where the reflection drew nothing, the environment cube (here all red)
// is mirrored; without the cube the sky is.
TEST_F(WaterReflectionGlTest, TheEnvironmentCubeIsMirroredWhereTheReflectionDrewNothing)
{
    const float without = RedBelowTheBox(false);
    IDirect3DDevice9* d = m_Device.Device();
    ASSERT_EQ(d->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &g_pDynamicCubeTexture, nullptr), S_OK);
    IDirect3DSurface9* back = nullptr;
    d->GetRenderTarget(0, &back);
    for (int face = 0; face < 6; ++face)
    {
        IDirect3DSurface9* surface = nullptr;
        g_pDynamicCubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
        d->SetRenderTarget(0, surface);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0);
        surface->Release();
    }
    d->SetRenderTarget(0, back);
    back->Release();
    const float with = RedBelowTheBox(false);
    EXPECT_GT(with, without + 0.1f) << "with the cube " << with << ", without " << without;
}

// Within the coastline's foam depth the water whitens; far deeper it stays
// the water's blue.
TEST_F(WaterReflectionGlTest, ShallowWaterAlongTheCoastFoams)
{
    g_WaterReflectionServices = { nullptr, nullptr, [] { return 0.0f; }, nullptr };
    g_CoastlineWaterSize = 14.0f;
    GroundBelowWater(1.0f);
    const D3DXCOLOR coast = WaterBelow();
    GroundBelowWater(300.0f);
    const D3DXCOLOR open = WaterBelow();
    EXPECT_GT(coast.r, open.r + 0.1f) << "coast " << coast.r << ", open sea " << open.r;
    EXPECT_GT(coast.r, 0.6f * coast.b) << "foam is white, not blue";
}

// A fountain's or a pool's water (the models' first texture pair) lies still
// over its shallow basin: no foam, so it keeps the water's blue.
TEST_F(WaterReflectionGlTest, ABasinsShallowWaterDoesNotFoam)
{
    g_WaterReflectionServices = { nullptr, nullptr, [] { return 0.0f; }, nullptr };
    g_CoastlineWaterSize = 14.0f;
    GroundBelowWater(1.0f);
    MakeWaterQuad(2000.0f, 0.0f, 0.021f);
    const D3DXCOLOR basin = WaterBelow();
    EXPECT_LT(basin.r, 0.6f * basin.b) << "red " << basin.r << ", blue " << basin.b;
}

// From below, looking up into Snell's window, the world above shows through
// (the through-view, red here), not the mirrored depths (green).
TEST_F(WaterReflectionGlTest, FromBelowTheWorldAboveShowsThroughSnellsWindow)
{
    WaterDepthScale = 0.0001f;   // clear water: the eye sees the surface's own light
    const D3DXVECTOR3 overhead(0.0f, GetWaterShaderHeight(), 1.0f);
    const D3DXCOLOR plain = FromBelow(overhead, false);
    const D3DXCOLOR filled = FromBelow(overhead, true);
    EXPECT_GT(filled.r, plain.r + 0.1f) << "with the world above " << filled.r << ", without " << plain.r;
    EXPECT_GT(filled.r, filled.g + 0.1f) << "the mirrored depths show through the window: " << filled.g;
}

// Beyond the window's edge (48.6 degrees from straight up) no light leaves
// the water: the surface mirrors the depths (green) and none of the world
// above (red).
TEST_F(WaterReflectionGlTest, FromBelowBeyondTheWindowTheSurfaceMirrorsTheDepths)
{
    WaterDepthScale = 0.0001f;
    const D3DXVECTOR3 aslant(0.0f, GetWaterShaderHeight(), 40.0f);   // 76 degrees from straight up
    const D3DXCOLOR plain = FromBelow(aslant, false);
    const D3DXCOLOR filled = FromBelow(aslant, true);
    EXPECT_GT(filled.g, plain.g + 0.1f) << "with the depths mirrored " << filled.g << ", without " << plain.g;
    EXPECT_GT(filled.g, filled.r + 0.1f) << "the world above shows beyond the window: " << filled.r;
}

// Murky water between the eye and the surface hides what comes through it.
TEST_F(WaterReflectionGlTest, FromBelowMurkyWaterHidesTheWorldAbove)
{
    const D3DXVECTOR3 overhead(0.0f, GetWaterShaderHeight(), 1.0f);
    WaterDepthScale = 0.0001f;
    const float clear = FromBelow(overhead, true).r;
    WaterDepthScale = 0.15f;   // a world without open sea
    const float murky = FromBelow(overhead, true).r;
    EXPECT_LT(murky, clear - 0.1f) << "clear " << clear << ", murky " << murky;
}

// In the strategy view the fog of war's texture holds 44 in its red where
// nothing of the player's reveals the sea: the water there keeps that share
// of its light, seen from above and from below; where the texture holds 255
// it is as without one.
TEST_F(WaterReflectionGlTest, TheFogOfWarDimsTheWaterItHides)
{
    struct View { const char* name; std::function<D3DXCOLOR()> look; };
    const View views[] = {
        { "from above", [this] {
             g_WaterReflectionServices = { nullptr, nullptr, [] { return 0.0f; }, nullptr };
             return WaterBelow();
         } },
        { "from below", [this] {
             WaterDepthScale = 0.0001f;
             return FromBelow(D3DXVECTOR3(0.0f, GetWaterShaderHeight(), 1.0f), true);
         } },
    };
    for (const View& view : views)
    {
        const D3DXCOLOR plain = view.look();
        ASSERT_GT(plain.r + plain.g + plain.b, 0.05f) << view.name << Log();
        for (const uint32_t red : { 255u, 44u })
        {
            IDirect3DTexture9* fog = m_Device.MakeTexture(64, 64, [red](int, int) { return 0xFF00FF00u | red << 16; });
            ASSERT_NE(fog, nullptr);
            g_Engine.m_pProjectedLightingTexture = fog;
            const D3DXCOLOR seen = view.look();
            g_Engine.m_pProjectedLightingTexture = nullptr;
            fog->Release();
            const float share = red / 255.0f;
            for (const auto& [channel, was, is] : { std::tuple{ "red", plain.r, seen.r }, std::tuple{ "green", plain.g, seen.g },
                                                    std::tuple{ "blue", plain.b, seen.b } })
                EXPECT_NEAR(is, was * share, was * 0.06f + 0.005f) << view.name << " " << channel << " at " << red;
        }
    }
}
