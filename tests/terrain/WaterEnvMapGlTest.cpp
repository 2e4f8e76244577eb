// The environment cube map on the gl backend: from an eye 100 above a wide
// brown ground, the cube saved as "data\cache\dynamic_cubemap_output.dds"
// decodes with its six faces, the sky's clear colour above, the ground below
// and the horizon across the four side faces; a second save within a second
// is not written.
#include "terrain/Water.h"

#include "terrain/Sky.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/DdsFile.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    // In ARGB, red 0x80, green 0x40 and blue 0x20. IsGround checks the same bytes in BGRA order.
    const D3DCOLOR kGround = 0xFF804020;
    const float    kEyeHeight = 1600.0f;
    // The saved cube's expected face width and height, in texels.
    const int      kCubeSide = 128;

    // A ground 100 below the eye, 40 km wide, in one colour through the
    // fixed pipeline with the cube face's view.
    void DrawGround()
    {
        struct Vertex
        {
            float    x, y, z;
            D3DCOLOR colour;
        };
        // The quad spans plus and minus 20000 at height 1500, which is kEyeHeight minus 100.
        const float e = 20000.0f, y = kEyeHeight - 100.0f;
        const Vertex ground[6] = { { -e, y, -e, kGround }, { e, y, -e, kGround }, { e, y, e, kGround },
                                   { -e, y, -e, kGround }, { e, y, e, kGround },  { -e, y, e, kGround } };
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        device->SetTransform(D3DTS_WORLD, &world);
        // The quad is drawn with the view and projection held in g_matView and g_matProjection, so
        // it lands wherever each cube face looks.
        device->SetTransform(D3DTS_VIEW, &g_matView);
        device->SetTransform(D3DTS_PROJECTION, &g_matProjection);
        // Lighting is off and stage 0 takes only the vertex colour, so the texels come out as
        // kGround within IsGround's tolerance.
        device->SetRenderState(D3DRS_LIGHTING, 0);
        // Culling is off so the quad is drawn whichever way its winding faces from a cube face.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, ground, sizeof(Vertex));
    }

    class WaterEnvMapGlTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, 64, 64)) << m_Device.Error();
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            m_SavedServices = g_WaterEnvMapServices;
            m_SavedVariable = gv_sphere_reflection_test;
            // Only the first service, the ground drawer, is given; the other five are null.
            g_WaterEnvMapServices = { &DrawGround, nullptr, nullptr, nullptr, nullptr, nullptr };
            g_Sky = CSky();
            g_Sky.m_World.daySkyFade = 1.0f;
            // The eye height goes in with its sign flipped.
            g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, -kEyeHeight, 0.0f);
            // The placeholder file creates data/cache so the cube map's save has a folder to write
            // into.
            m_Root.WriteFile("data/cache/.keep", "");
        }

        void TearDown() override
        {
            // The test variable is cleared before the last render with false, and only then is the
            // saved value put back.
            gv_sphere_reflection_test = 0.0f;
            RenderToEnvMap(false);
            gv_sphere_reflection_test = m_SavedVariable;
            g_WaterEnvMapServices = m_SavedServices;
            g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_Sky = CSky();
            LoggedRootTest::TearDown();
        }

        // Each channel must be within 8 of kGround's bytes, read in BGRA order.
        static bool IsGround(const uint8_t* bgra)
        {
            return std::abs(bgra[2] - 0x80) < 8 && std::abs(bgra[1] - 0x40) < 8 && std::abs(bgra[0] - 0x20) < 8;
        }
        // All three channels above 240, that is near white.
        static bool IsSky(const uint8_t* bgra) { return bgra[0] > 240 && bgra[1] > 240 && bgra[2] > 240; }

        // How many texels of a face's row are ground and sky.
        static void CountRow(const std::vector<uint8_t>& face, int row, int* ground, int* sky)
        {
            *ground = *sky = 0;
            for (int x = 0; x < kCubeSide; ++x)
            {
                // Decoded faces are tightly packed at 4 bytes per texel and 128 texels per row.
                const uint8_t* texel = &face[(size_t(row) * kCubeSide + size_t(x)) * 4];
                *ground += IsGround(texel);
                *sky += IsSky(texel);
            }
        }

        CGraphicsTestDevice m_Device;
        // The save timing is read from this clock, which starts at 5000 and is moved forward by
        // hand.
        CHarnessClock       m_Clock{ 5000.0 };
        WaterEnvMapServices m_SavedServices = {};
        float               m_SavedVariable = 0.0f;
    };
}

TEST_F(WaterEnvMapGlTest, TheSavedCubeHasSixFacesSkyAboveAndGroundBelow)
{
    gv_sphere_reflection_test = 1.0f;
    RenderToEnvMap(true);
    // The match uses the log's own spelling.
    ASSERT_NE(Log().find("Cubemap save succesful!"), std::string::npos) << Log();
    d3dx::DdsImage image;
    ASSERT_EQ(d3dx::LoadDdsFile(m_Root.Native("data/cache/dynamic_cubemap_output.dds").c_str(), &image),
              d3dx::DdsResult::Ok);
    ASSERT_TRUE(image.isCube);
    ASSERT_EQ(image.width, kCubeSide);
    ASSERT_EQ(image.height, kCubeSide);
    std::vector<std::vector<uint8_t>> faces(6);
    // Faces are decoded in Direct3D cube order (+x, -x, +y, -y, +z, -z), so face 2 looks up and
    // face 3 looks down.
    for (int face = 0; face < 6; ++face)
        ASSERT_TRUE(d3dx::DecodeSurfaceToBgra(image.format, image.Surface(face, 0), &faces[face])) << face;
    const int half = kCubeSide / 2;
    int ground = 0, sky = 0;
    // +y: all sky; -y: all ground (their middle rows stand for the face).
    CountRow(faces[2], half, &ground, &sky);
    EXPECT_EQ(sky, kCubeSide) << "the face looking up";
    CountRow(faces[3], half, &ground, &sky);
    EXPECT_EQ(ground, kCubeSide) << "the face looking down";
    // The side faces: sky in their top row, ground in their bottom row.
    for (int face : { 0, 1, 4, 5 })
    {
        CountRow(faces[face], 0, &ground, &sky);
        EXPECT_EQ(sky, kCubeSide) << "top row of face " << face;
        CountRow(faces[face], kCubeSide - 1, &ground, &sky);
        EXPECT_EQ(ground, kCubeSide) << "bottom row of face " << face;
    }
}

TEST_F(WaterEnvMapGlTest, TheCubeIsSavedAtMostOnceASecond)
{
    gv_sphere_reflection_test = 1.0f;
    RenderToEnvMap(true);
    const std::string path = m_Root.Native("data/cache/dynamic_cubemap_output.dds");
    ASSERT_TRUE(std::filesystem::exists(path)) << Log();
    // The file is removed so any later file can only come from a new save.
    std::filesystem::remove(path);
    // 500 after the first save is too soon to save again. Another 600 makes 1100, past the
    // one-second limit, so the file is written again.
    m_Clock.m_Now += 500.0;
    RenderToEnvMap(true);
    EXPECT_FALSE(std::filesystem::exists(path)) << "half a second later";
    m_Clock.m_Now += 600.0;
    RenderToEnvMap(true);
    EXPECT_TRUE(std::filesystem::exists(path)) << "more than a second later";
}
