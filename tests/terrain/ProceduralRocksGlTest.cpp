// A rock mesh handed to the renderer on the gl backend: a fixture quad of
// rock vertices, drawn with the terrain effect's rock technique, shows the
// rock's colour map (a red-brown texture) where it stands, and nothing
// beside it.
#include "terrain/ProceduralRocks.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTextures.h"

#include "engine/GameEngine.h"
#include "engine/TextureHelpers.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ReadBackTarget.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>


namespace
{
    // Opaque black. The target is cleared to it, so any other value means the rock was drawn
    // there.
    const D3DCOLOR kBackground = 0xFF000000;

    class ProceduralRocksGl : public LoggedRootTest
    {
    protected:
        // The terrain effect must be initialised before InitProceduralRocks, since the rock is
        // drawn with its technique. Each of the three rock maps is a solid 8 x 8 texture, so any
        // texel sampled gives the same colour.
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kGl, 64, 64)) << m_Device.Error();
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader",
                                          "GPUProceduralVirtualTextures.shader" });
            IDirect3DDevice9* d = m_Device.Device();
            g_Engine.m_D3D.m_pDevice = d;
            ASSERT_EQ(g_Terrain.Initialize(d), S_OK) << Log();
            InitProceduralRocks(&g_Engine);   // the data root has no rock textures: the test gives its own
            ASSERT_NE(g_RockMesh.declaration, nullptr);
            const D3DCOLOR maps[3] = { 0xFFC04020, 0xFF8080FF, 0xFF404040 };
            for (int i = 0; i < 3; ++i)
            {
                ASSERT_EQ(d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_RockMesh.textures[i], nullptr),
                          S_OK);
                ClearTextureToColor(g_RockMesh.textures[i], maps[i]);
            }
            // The ambient lights the rock without a sun term, and the huge fog distance keeps fog
            // from tinting a rock only 60 away.
            g_Sky = CSky();
            g_Sky.m_Lighting.ambient = D3DXCOLOR(0.4f, 0.4f, 0.4f, 1.0f);
            g_Sky.m_Lighting.fogDistance = 1.0e7f;
        }

        void TearDown() override
        {
            // The rock resources are released before the terrain's device objects and textures,
            // and the device pointer is cleared last.
            ReleaseProceduralRocks();
            g_Terrain.OnDestroyDevice();
            ReleaseTerrainTextures();
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_Sky = CSky();
            LoggedRootTest::TearDown();
        }

        // A 20 x 20 upright square at z = 0 facing -z, centred at (0, 1600).
        void MakeMesh()
        {
            const float c = 1600.0f;
            // These are two triangles covering the square. The texture coordinates map -10..10 to
            // 0..1 on each axis.
            const float corners[6][2] = { { -10, -10 }, { -10, 10 }, { 10, 10 }, { -10, -10 }, { 10, 10 }, { 10, -10 } };
            for (const auto& p : corners)
            {
                RockVertex v = {};
                v.position[0] = p[0], v.position[1] = c + p[1], v.position[2] = 0.0f;
                v.texCoord[0] = (p[0] + 10) / 20, v.texCoord[1] = (p[1] + 10) / 20;
                // The normal faces -z, towards the eye at z = -60. The tangent's w of 1 fixes the
                // handedness.
                v.normal[2] = -1.0f;
                v.tangent[0] = v.tangent[3] = 1.0f;
                g_RockMesh.vertices.push_back(v);
            }
            // The counts are set by hand to match the six vertices, which the upload then uses.
            g_RockMesh.vertexCount = 6;
            g_RockMesh.indexCount = 6;
            g_RockMesh.triangleCount = 2;
            ASSERT_TRUE(UploadProceduralRockMesh(m_Device.Device()));
        }

        std::vector<D3DCOLOR> Draw()
        {
            // With a 60 degree field of view at distance 60, the view's half-height is 60 * tan 30
            // ≈ 34.6. The rock's half-width of 10 then covers about 29% of half the 64-pixel
            // target, roughly pixels 23 to 41. Pixel (32, 32) is inside and (2, 2) is outside.
            const D3DXVECTOR3 eye(0.0f, 1600.0f, -60.0f), at(0.0f, 1600.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
            D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 3.14159265f / 3.0f, 1.0f, 1.0f, 5000.0f);
            const D3DXVECTOR4 camera(eye.x, eye.y, eye.z, 1.0f);
            g_Terrain.m_pEffect->SetVector("cameraPos", &camera);
            IDirect3DDevice9* d = m_Device.Device();
            // The pixels are read back while the target is still in scope, before it goes away at
            // return.
            CReadBackTarget target(d, 64, 64);
            EXPECT_TRUE(target.Made());
            d->BeginScene();
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
            RenderProceduralRocks(&g_Engine, false);
            d->EndScene();
            std::vector<D3DCOLOR> pixels = m_Device.ReadPixels(target.Surface());
            return pixels;
        }

        CGraphicsTestDevice m_Device;
    };
}

TEST_F(ProceduralRocksGl, AFixtureMeshDrawsWithTheRockTextureWhereItStands)
{
    EXPECT_EQ(Draw()[32 * 64 + 32], kBackground);   // no mesh: nothing drawn
    MakeMesh();
    const std::vector<D3DCOLOR> pixels = Draw();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    const D3DCOLOR centre = pixels[32 * 64 + 32];
    ASSERT_NE(centre, kBackground) << Log();
    // The target holds RGBE-encoded colour, so the channels are compared after decoding rather
    // than as raw bytes.
    const rgbe::LinearColour c = rgbe::DecodeRgbe8(centre);
    EXPECT_GT(c.r, 1.8f * c.g) << std::hex << centre;   // the red-brown colour map, not a normal map's blue
    EXPECT_GT(c.g, c.b) << std::hex << centre;
    EXPECT_EQ(pixels[2 * 64 + 2], kBackground);         // beside the rock
}
