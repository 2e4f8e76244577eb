// The virtual texture on the gl backend over a small fixture terrain, flat in
// its western half and sloping in its eastern half: after the terrain
// frame's request walk and one update, every drawn record's atlas cell holds
// splatted ground in the diffuse atlas (not the ambient clear colour) and
// the ground's normal in the normal atlas (tilted on the slope, upright on
// the flat), while the cells of free records keep their clear colours.
#include "terrain/VirtualTexture.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTextures.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
    const int      kWidth = 65;
    const D3DCOLOR kClear = 0xFF334C66;   // the ambient (0.2, 0.3, 0.4)

    int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
    int Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }

    class VirtualTextureGl : public LoggedRootTest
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
            ASSERT_NE(g_Terrain.m_pSplattingEffect, nullptr) << Log();
            ASSERT_EQ(g_Terrain.SetBlockSize(), S_OK);
            MakeTerrain();
            g_Sky = CSky();
            g_Sky.m_Lighting.ambient = D3DXCOLOR(0.2f, 0.3f, 0.4f, 1.0f);
            gv_virtual_texture_detail_level = 3.0f;       // 512 x 256, tiles of 16
            gv_virtual_texture_update_limit = 1024.0f;
            InitializeVirtualTextureSystem(&g_Engine);
            ASSERT_NE(GetVirtualTextureAtlas(0), nullptr) << Log();
        }

        void TearDown() override
        {
            ReleaseVirtualTextureSystem();
            g_Terrain.OnDestroyDevice();
            ReleaseTerrainTextures();
            gv_virtual_texture_detail_level = 0.0f;
            gv_virtual_texture_update_limit = 8.0f;
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_Sky = CSky();
            LoggedRootTest::TearDown();
        }

        IDirect3DTexture9* Texture(void (*texel)(int x, uint8_t* bgra))
        {
            IDirect3DTexture9* t = nullptr;
            EXPECT_EQ(m_Device.Device()->CreateTexture(kWidth, kWidth, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t,
                                                       nullptr), S_OK);
            D3DLOCKED_RECT rect = {};
            EXPECT_EQ(t->LockRect(0, &rect, nullptr, 0), S_OK);
            for (int z = 0; z < kWidth; ++z)
                for (int x = 0; x < kWidth; ++x)
                    texel(x, static_cast<uint8_t*>(rect.pBits) + z * rect.Pitch + x * 4);
            t->UnlockRect(0);
            return t;
        }

        // Grey ground at mid height; upright normals west of the middle,
        // normals tilted towards +x (0.6, 0.8, 0) east of it; no roads.
        void MakeTerrain()
        {
            g_Terrain.m_pColorHeightMap = Texture([](int, uint8_t* t) { t[0] = t[1] = t[2] = 150, t[3] = 128; });
            g_Terrain.m_pNormalLightingMap = Texture([](int x, uint8_t* t) {
                const bool slope = x > kWidth / 2;
                t[2] = slope ? 204 : 128, t[1] = slope ? 230 : 255, t[0] = 128, t[3] = 255;
            });
            g_Terrain.m_pMaskMap = Texture([](int, uint8_t* t) { memset(t, 0, 4); });
            g_Terrain.m_HeightfieldDesc.Width = g_Terrain.m_HeightfieldDesc.Height = kWidth;
            g_Terrain.m_EyePosition = D3DXVECTOR3(kWidth * 0.5f * kTerrainUnitMetres + kTerrainWorldOffset, 1600.0f,
                                                  kWidth * 0.5f * kTerrainUnitMetres + kTerrainWorldOffset);
        }

        std::vector<D3DCOLOR> Atlas(int index)
        {
            IDirect3DSurface9* surface = nullptr;
            EXPECT_EQ(GetVirtualTextureAtlas(index)->GetSurfaceLevel(0, &surface), S_OK);
            std::vector<D3DCOLOR> pixels = m_Device.ReadPixels(surface);
            surface->Release();
            return pixels;
        }

        CGraphicsTestDevice m_Device;
    };
}

TEST_F(VirtualTextureGl, RequestedTilesHoldSplattedGroundAndTheSlopesNormals)
{
    RequestFrameVirtualTextureTiles();
    const int requested = CountDirtyVirtualTextureTiles();
    ASSERT_GT(requested, 8);
    ASSERT_EQ(UpdateVirtualTextureSystem(&g_Engine, true), requested) << Log();
    const std::vector<D3DCOLOR> diffuse = Atlas(0), normal = Atlas(1);
    ASSERT_EQ(diffuse.size(), 512u * 256u);
    ASSERT_EQ(normal.size(), 512u * 256u);
    auto at = [](const std::vector<D3DCOLOR>& p, int x, int y) { return p[size_t(y) * 512 + size_t(x)]; };
    int flat = 0, sloped = 0;
    for (const VirtualTextureTile& r : g_VirtualTextureTiles)
    {
        if (r.state != 1)
            continue;
        const int cx = r.atlasX + 8, cy = r.atlasY + 8;
        EXPECT_FALSE(ColorNear(at(diffuse, cx, cy), kClear, 8)) << std::hex << at(diffuse, cx, cy);
        const D3DCOLOR n = at(normal, cx, cy);
        if (r.tileX + r.tileSize < 0.45f)
        {
            ++flat;
            EXPECT_NEAR(Red(n), 128, 10) << std::hex << n;
            EXPECT_GT(Green(n), 240) << std::hex << n;
        }
        else if (r.tileX > 0.55f)
        {
            ++sloped;
            EXPECT_NEAR(Red(n), 204, 12) << std::hex << n;
            EXPECT_LT(Green(n), 240) << std::hex << n;
        }
    }
    EXPECT_GT(flat, 0);
    EXPECT_GT(sloped, 0);
    // Record 0 is never handed out, and the last cells stay free: clear colours.
    EXPECT_TRUE(ColorNear(at(diffuse, 8, 8), kClear, 2)) << std::hex << at(diffuse, 8, 8);
    EXPECT_TRUE(ColorNear(at(normal, 8, 8), 0xFF8080FF, 2)) << std::hex << at(normal, 8, 8);
    EXPECT_TRUE(ColorNear(at(diffuse, 503, 247), kClear, 2));
    // Asked for again by the next frame's walk, drawn tiles wait ten seconds
    // before they are drawn again.
    RequestFrameVirtualTextureTiles();
    EXPECT_EQ(CountDirtyVirtualTextureTiles(), requested);
    EXPECT_EQ(UpdateVirtualTextureSystem(&g_Engine, true), 0);
}
