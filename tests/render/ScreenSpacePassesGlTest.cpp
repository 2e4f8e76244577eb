// The screen-space passes, the near shadow map and the sun's flare on the gl
// backend, read back. The test draws its own geometry (a floor with two
// walls, a box on flat ground) with a small depth effect of its own, through
// the same seams the game's entities and buildings draw through.
#include "tests/render/HDRTestFrame.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/LensFlares.h"
#include "render/Lights.h"
#include "render/ProjectiveTextures.h"
#include "render/ScreenSpacePasses.h"
#include "render/SkyCubeEncoder.h"
#include "render/SkyDome.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainShadowMap.h"
#include "tools/fixtures/DepthRoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Loaded in SetUp and released by PassResources. The draw callbacks reach it through this
    // namespace static.
    ID3DXEffect*             s_pDepth = nullptr;
    D3DXMATRIX               s_ViewProjection;
    std::vector<D3DXVECTOR3> s_Triangles;

    // Draws s_Triangles with the depth effect under the current s_ViewProjection. It serves as the
    // post-process scene and as the near shadow casters.
    void DrawDepthScene() { fixtures::DrawDepthTriangles(g_pD3DDevice, s_pDepth, s_ViewProjection, s_Triangles); }

    float s_SceneLevel = 0.1f;
    // Fills the frame with one uniform RGBE8 level instead of drawing terrain, so only the passes
    // under test change the picture.
    void DrawFlatScene()
    {
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, EncodeTexelRGBE8(s_SceneLevel, s_SceneLevel, s_SceneLevel),
                            1.0f, 0);
    }

    struct PassResources
    {
        // m_Resources is declared after m_Frame, so it is destroyed first. The post-process
        // resources and the depth effect are therefore released while the frame's device still
        // exists.
        ~PassResources()
        {
            ReleasePostProcessResources();
            if (s_pDepth)
                s_pDepth->Release();
            s_pDepth = nullptr;
        }
    };

    int Green(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }

    // Reinterprets a 32-bit texel as a float, for single-channel float targets read back as
    // D3DCOLOR. memcpy avoids an aliasing cast.
    float FloatAt(const std::vector<D3DCOLOR>& texels, int width, int x, int y)
    {
        float value;
        uint32_t bits = texels[static_cast<size_t>(y) * width + x];
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    class ScreenSpacePassesGl : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a frame
            // that failed to start.
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            m_Saved = { gv_ssao, gv_dof };
            m_SavedScreen = g_ScreenSpaceServices;
            m_SavedShadow = g_NearShadowServices;
            m_SavedLights = g_LightWorldServices;
            m_SavedView = g_Engine.m_vViewPosition;
            m_SavedAhead = g_Engine.m_ViewPlaneAhead;
            // The depth shader is written into the frame's root before CreateAndReset, then loaded
            // through the package by its backslash path.
            m_Frame.Root().WriteFile("data/shaders/TestDepth.shader", fixtures::kDepthEffect);
            ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
            g_Engine.m_Package.LoadEffect("data\\shaders\\TestDepth.shader", &s_pDepth);
            ASSERT_NE(s_pDepth, nullptr);
            s_Triangles.clear();
        }
        void TearDown() override
        {
            // Restores every global the tests change and resets view and projection to identity
            // for the next test.
            gv_ssao = m_Saved[0], gv_dof = m_Saved[1];
            g_ScreenSpaceServices = m_SavedScreen;
            g_NearShadowServices = m_SavedShadow;
            g_LightWorldServices = m_SavedLights;
            g_Engine.m_vViewPosition = m_SavedView;
            g_Engine.m_ViewPlaneAhead = m_SavedAhead;
            D3DXMatrixIdentity(&g_matView);
            D3DXMatrixIdentity(&g_matProjection);
        }

        void LookFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
        {
            D3DXVECTOR3 up(0, 1, 0);
            D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
            // Uses a 90-degree field of view, a square aspect, and near and far planes of 0.5 and
            // 200. The same product feeds s_ViewProjection, so the depth geometry matches the
            // passes' camera.
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.5707963f, 1.0f, 0.5f, 200.0f);
            D3DXMatrixMultiply(&s_ViewProjection, &g_matView, &g_matProjection);
            // The engine's view position is stored negated, as the code sets it. The ahead plane
            // holds the normalised look direction with d = 0.
            g_Engine.m_vViewPosition = -eye;
            D3DXVECTOR3 ahead = at - eye;
            D3DXVec3Normalize(&ahead, &ahead);
            g_Engine.m_ViewPlaneAhead = D3DXPLANE{ ahead.x, ahead.y, ahead.z, 0 };
        }

        D3DXVECTOR3 Screen(const D3DXVECTOR3& world)
        {
            D3DVIEWPORT9 viewport = { 0, 0, CHDRTestFrame::kSize, CHDRTestFrame::kSize, 0, 1 };
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            D3DXVECTOR3 p;
            // Projects with an identity world into a kSize square viewport, giving pixel x, y and
            // depth.
            D3DXVec3Project(&p, &world, &viewport, &g_matProjection, &g_matView, &identity);
            return p;
        }

        CHDRTestFrame       m_Frame{ EGraphicsBackend::kGl };
        PassResources       m_Resources;
        std::vector<float>  m_Saved;
        ScreenSpaceServices m_SavedScreen;
        NearShadowServices  m_SavedShadow;
        LightWorldServices  m_SavedLights;
        D3DXVECTOR3         m_SavedView;
        D3DXPLANE           m_SavedAhead;
    };
}

TEST_F(ScreenSpacePassesGl, TheInsideCornerOfTwoWallsIsDarkerWithSSAO)
{
    // A floor, a back wall at z = 10 and a right wall at x = 4, seen from
    // above and in front.
    s_Triangles = fixtures::CornerRoom();
    // Seen from (-2, 6, 0) looking toward (3, 1, 9), both the corner where the walls meet and the
    // open floor are in view.
    LookFrom({ -2, 6, 0 }, { 3, 1, 9 });
    g_HDRFramePasses[HDR_PASS_TERRAIN] = DrawFlatScene;
    g_HDRFramePasses[HDR_PASS_EARLY_Z] = EarlyZPassPostProcessing;
    g_HDRFramePasses[HDR_PASS_SSAO] = RenderSSAO;
    g_ScreenSpaceServices.m_pfnDrawPostProcessScene = DrawDepthScene;
    gv_dof = 0.0f;
    D3DXVECTOR3 corner = Screen({ 4, 0.3f, 10 }), floor = Screen({ -1, 0, 4 });
    // Both sample points must land between pixels 4 and 60 on the axes checked, so the reads stay
    // off the frame's border.
    ASSERT_GT(corner.x, 4);
    ASSERT_LT(corner.x, 60);
    ASSERT_GT(floor.y, 4);
    ASSERT_LT(floor.y, 60);
    auto picture = [&](float ssao) {
        gv_ssao = ssao;
        // Three frames run before the read, each with the luminance timer set 1000 behind
        // GetTimerTime.
        for (int frame = 0; frame < 3; ++frame)
        {
            g_LuminanceTimer = GetTimerTime() - 1000.0;
            m_Frame.RunFrame();
        }
        return std::make_pair(m_Frame.Test().ReadPixel(int(corner.x), int(corner.y)),
                              m_Frame.Test().ReadPixel(int(floor.x), int(floor.y)));
    };
    auto off = picture(0.0f);
    // With SSAO off, the corner and the floor may differ by at most 2 in green.
    EXPECT_LE(std::abs(Green(off.first) - Green(off.second)), 2) << std::hex << off.first << " " << off.second;
    auto on = picture(1.0f);
    // With SSAO on, the corner must be at least 9 darker than the floor.
    EXPECT_LT(Green(on.first), Green(on.second) - 8) << std::hex << on.first << " " << on.second;
    EXPECT_GE(Green(on.second), Green(off.second) - 3) << "the open floor keeps its light";
}

TEST_F(ScreenSpacePassesGl, ABoxUnderTheSunWritesItsDepthWhereItStands)
{
    // The sun straight above: an orthographic view down onto a 100 x 100
    // piece of ground with a box of 20 x 20, 30 high, in its middle.
    fixtures::AddQuad(s_Triangles, { -50, 0, -50 }, { -50, 0, 50 }, { 50, 0, 50 }, { 50, 0, -50 });
    // The box's top at y = 30 is all the caster needs, because the view looks straight down from y
    // = 100.
    fixtures::AddQuad(s_Triangles, { -10, 30, -10 }, { -10, 30, 10 }, { 10, 30, 10 }, { 10, 30, -10 });
    D3DXMATRIX view, projection;
    D3DXVECTOR3 eye(0, 100, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The view is orthographic, 100 wide and 100 high, with near 1 and far 200. Depth is linear:
    // the ground at distance 100 is expected at (100 - 1)/199 ≈ 0.497, and the box top at distance
    // 70 at (70 - 1)/199 ≈ 0.347.
    D3DXMatrixOrthoLH(&projection, 100, 100, 1, 200);
    D3DXMatrixMultiply(&s_ViewProjection, &view, &projection);
    g_NearShadowServices.m_pfnDrawNearShadowCasters = DrawDepthScene;
    IDirect3DSurface9* depth = nullptr;
    // A 2048 depth surface, sized like the map, is swapped into m_pProjectedZBuffer for the render
    // and swapped back afterwards.
    ASSERT_TRUE(SUCCEEDED(g_pD3DDevice->CreateDepthStencilSurface(2048, 2048, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                                                                  true, &depth, nullptr)));
    IDirect3DSurface9* savedDepth = g_Engine.m_pProjectedZBuffer;
    g_Engine.m_pProjectedZBuffer = depth;
    g_HDRFrameInputs.indoorLevel = false;
    g_SkyDomeInputs.daySkyFade = 1.0f;
    g_pD3DDevice->BeginScene();
    HDRRenderNearShadowMap();
    g_pD3DDevice->EndScene();
    ASSERT_NE(g_pNearShadowMap, nullptr);
    IDirect3DSurface9* surface = nullptr;
    g_pNearShadowMap->GetSurfaceLevel(0, &surface);
    std::vector<D3DCOLOR> texels = m_Frame.Test().ReadPixels(surface);
    surface->Release();
    ASSERT_EQ(texels.size(), 2048u * 2048u);
    // Texel 1024 is the middle, over the box. Texel 200 is 200/2048 x 100 - 50 ≈ -40 m from the
    // centre, which is open ground outside the box's ±10.
    float box = FloatAt(texels, 2048, 1024, 1024), ground = FloatAt(texels, 2048, 200, 200);
    EXPECT_NEAR(ground, (100.0f - 1.0f) / 199.0f, 0.01f);
    EXPECT_NEAR(box, (70.0f - 1.0f) / 199.0f, 0.01f);

    // At night the map holds 0 everywhere.
    g_SkyDomeInputs.daySkyFade = 0.2f;
    HDRRenderNearShadowMap();
    g_Engine.m_pProjectedZBuffer = savedDepth;
    depth->Release();
    g_pNearShadowMap->GetSurfaceLevel(0, &surface);
    texels = m_Frame.Test().ReadPixels(surface);
    surface->Release();
    EXPECT_EQ(FloatAt(texels, 2048, 1024, 1024), 0.0f);
}

namespace
{
    // The box callbacks are captureless lambdas converted to function pointers, so they read this
    // static rather than a captured local.
    bool s_SunBlocked = false;
}

TEST_F(ScreenSpacePassesGl, TheSunInViewFlaresUnlessABoxStandsOnItsRay)
{
    // A white sun picture, and the sun ahead of the eye, a little up.
    std::string tga(18, '\0');
    // Builds an 18-byte header followed by 8 x 8 pixels of four 0xFF bytes each.
    tga[2] = 2, tga[12] = 8, tga[14] = 8, tga[16] = 32, tga[17] = 8;
    tga += std::string(8 * 8 * 4, '\xff');
    m_Frame.Root().WriteFile("data/textures/GUI/SunFlare.tga", tga);
    LookFrom({ 0, 0, 0 }, { 0, 0, 10 });
    // Looking along +z from the origin, the sun at (0, 20, 100) is ahead of the eye and a little
    // up.
    g_HDRFrameInputs.sunPosition = D3DXVECTOR3(0, 20, 100);
    g_SkyDomeInputs.daySkyFade = 1.0f;
    g_HDRFramePasses[HDR_PASS_TERRAIN] = DrawFlatScene;
    g_HDRFramePasses[HDR_PASS_LENS_FLARES] = RenderLensFlares;
    g_LightWorldServices = LightWorldServices{};
    g_LightWorldServices.m_pfnBuildingBoxes = [](LightBlockerBox* out, int32_t) -> int32_t {
        // The ray toward the sun reaches y = 80 at z = 400, which is inside this box. The box
        // counts only while s_SunBlocked is set.
        out[0] = { D3DXVECTOR3(-50, -50, 400), D3DXVECTOR3(50, 500, 420), 0, 0 };
        return s_SunBlocked ? 1 : 0;
    };
    // The generation is 2 while the box is reported and 1 otherwise, so the two states never share
    // a generation.
    g_LightWorldServices.m_pfnBuildingBoxGeneration = [] { return s_SunBlocked ? 2 : 1; };
    auto flare = [&](bool blocked) {
        s_SunBlocked = blocked;
        // g_SunFlareTestTime is set to a very large negative value before each frame.
        g_SunFlareTestTime = -1.0e30;
        m_Frame.RunFrame();
        IDirect3DSurface9* surface = nullptr;
        g_pLensFlareTexture->GetSurfaceLevel(0, &surface);
        // Pixel (8, 7) is the sample taken from the middle of the flare texture.
        D3DCOLOR centre = m_Frame.Test().ReadPixel(8, 7, surface);
        surface->Release();
        return centre;
    };
    D3DCOLOR clear = flare(false);
    EXPECT_GT(Green(clear), 40) << std::hex << clear;
    D3DCOLOR blocked = flare(true);
    EXPECT_LT(Green(blocked), 5) << std::hex << blocked;
    ForgetLightBlockerBoxes();
}

TEST_F(ScreenSpacePassesGl, AnInteriorLightLeavesTheSunsSelfShadowUnchanged)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    ASSERT_TRUE(CreateSelfShadowMap(device));
    IDirect3DSurface9* saved = nullptr;
    device->GetRenderTarget(0, &saved);
    device->SetRenderTarget(0, g_pSelfShadowMapSurface);
    // The self-shadow map is filled with 0xFF808080 and then snapshotted, so any write to it would
    // show.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    device->SetRenderTarget(0, saved);
    saved->Release();
    std::vector<D3DCOLOR> before = m_Frame.Test().ReadPixels(g_pSelfShadowMapSurface);

    g_LightWorldServices = LightWorldServices{};
    g_LightWorldServices.m_pfnDrawLightShadowCasters = [](int32_t) {
        // Every shadow-caster draw clears its target to 0. If the light's rendering reached the
        // self-shadow map, the snapshot would change.
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);   // the light's tile to 0
    };
    ClearLights();
    AddLight(-1, 0, 10, 0, 0, -1, 0, 50, 4, 30, 1, true, 0, -1, true, nullptr);
    GenerateInteriorLightShadowMaps();
    // The self-shadow map must match the snapshot exactly.
    EXPECT_EQ(m_Frame.Test().ReadPixels(g_pSelfShadowMapSurface), before);
    ASSERT_NE(GetInteriorShadowAtlas(), nullptr);
    IDirect3DSurface9* atlas = nullptr;
    GetInteriorShadowAtlas()->GetSurfaceLevel(0, &atlas);
    std::vector<D3DCOLOR> tile = m_Frame.Test().ReadPixels(atlas);
    atlas->Release();
    // The atlas must hold the 0 that the caster callback wrote.
    EXPECT_EQ(FloatAt(tile, 2048, 100, 100), 0.0f);
    // The lights are cleared and both self-shadow objects released, so later tests start without
    // them.
    ClearLights();
    ReleaseDeviceObject(g_pSelfShadowMapSurface);
    ReleaseDeviceObject(g_pSelfShadowMap);
}
