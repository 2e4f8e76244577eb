// The GUI's minimap: on the recording backend, the technique of every render
// type, the log line, the white start and the colour mask, the indoor level
// and the saved picture, the editor's button that draws it anew; on the gl
// backend, the minimap of a small fixture
// map shows its colour map (a road across grass, hills on one side) and
// not the white it starts from.
#include "ui/GUI.h"
#include "ui/MiniMap.h"

#include "engine/GameEngine.h"
#include "platform/system/Paths.h"
#include "terrain/MiniMapTerrain.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainTextures.h"
#include "ui/EditorToolPanels.h"
#include "ui/MenuActions.h"
#include "tests/render/ProjectedTexturesFixture.h"
#include "world/SavedWorldState.h"

#include <gtest/gtest.h>


namespace
{
    // The projected textures' fixture (the terrain effect, the projected depth
    // surface) with the GUI's minimap texture and the game's minimap services.
    class MiniMapFixture : public ProjectedTexturesFixture
    {
    protected:
        explicit MiniMapFixture(EGraphicsBackend backend) : ProjectedTexturesFixture(backend) {}

        void SetUp() override
        {
            ProjectedTexturesFixture::SetUp();
            ASSERT_EQ(m_Device.Device()->CreateTexture(kMiniMapSize, kMiniMapSize, 1, D3DUSAGE_RENDERTARGET,
                                                       D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &g_pMiniMapRenderTexture,
                                                       nullptr), S_OK);
            g_MiniMapServices = kGameMiniMapServices;
            g_SavedWorldState.IsIndoorLevel = false;
        }

        void TearDown() override
        {
            g_SavedWorldState.IsIndoorLevel = false;
            g_MiniMapServices = kGameMiniMapServices;
            g_pMiniMapRenderTexture->Release();
            g_pMiniMapRenderTexture = nullptr;
            ReleaseTerrainTextures();
            ProjectedTexturesFixture::TearDown();
        }
    };

    class MiniMapTest : public MiniMapFixture
    {
    protected:
        MiniMapTest() : MiniMapFixture(EGraphicsBackend::kRecording) {}
        CGraphicsJournal& J() { return *m_Device.Journal(); }
    };
}

TEST_F(MiniMapTest, EachRenderTypeDrawsTheTerrainWithItsTechnique)
{
    const struct { int type; const char* technique; } kCases[] = {
        { 0, "MiniMapColor" },   { 1, "MiniMapNormals" }, { 2, "MiniMapHeights" },
        { 3, "MiniMapLighting" }, { 4, "MiniMapMask" },   { 5, "MiniMapRoad" },
        { 6, "MiniMapRender" },  { 7, "EditorViewportRender" }, { 8, "EditorViewportHeightRender" },
        { 9, "MiniMapRender" },  { -1, "MiniMapRender" },
    };
    for (const auto& c : kCases)
    {
        J().Clear();
        g_Engine.m_GUI.GenerateMiniMapTexture(false, c.type, false);
        const int technique = J().Find((std::string("EffectSetTechnique:") + c.technique).c_str());
        EXPECT_GE(technique, 0) << c.type;
        EXPECT_GE(J().Find("DrawPrimitiveUP", { D3DPT_TRIANGLESTRIP, 2, 12 }, technique), 0) << c.type;
        EXPECT_NE(Log().find("Rendering Minimap - size (512x512) Render type (" + std::to_string(c.type) + ")"),
                  std::string::npos)
            << c.type;
    }
}

TEST_F(MiniMapTest, ThePictureStartsWhiteAndOnlyItsColourIsDrawn)
{
    g_Engine.m_GUI.GenerateMiniMapTexture(false, 0, true);
    const int begin = J().Find("BeginScene");
    const int clear = J().Find("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF });
    const int rgb = J().Find("SetRenderState", { D3DRS_COLORWRITEENABLE, 7 });
    const int draw = J().Find("DrawPrimitiveUP");
    const int all = J().Find("SetRenderState", { D3DRS_COLORWRITEENABLE, 15 }, draw);
    const int end = J().FindLast("EndScene");
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ begin, clear, rgb, draw, all, end })) << J().Dump();
    EXPECT_GE(J().Find("EffectSet:matWorldViewProj"), 0);
    EXPECT_GE(J().Find("EffectSet:terrainYScale"), 0);
    EXPECT_FALSE(sys::FileExists(kCachedMiniMapFile));
}

TEST_F(MiniMapTest, AnIndoorLevelOrAMissingTerrainEffectLeavesThePictureWhite)
{
    g_SavedWorldState.IsIndoorLevel = true;
    g_Engine.m_GUI.GenerateMiniMapTexture(false, 6, false);
    EXPECT_EQ(J().Count("DrawPrimitiveUP"), 0);
    EXPECT_EQ(J().Count("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF }), 1);

    g_SavedWorldState.IsIndoorLevel = false;
    g_MiniMapServices.m_pfnHasTerrainEffect = [] { return false; };
    g_Engine.m_GUI.GenerateMiniMapTexture(false, 6, false);
    EXPECT_EQ(J().Count("DrawPrimitiveUP"), 0);
    EXPECT_EQ(J().Count("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF }), 2);
}

TEST_F(MiniMapTest, ASavedMinimapIsWrittenToTheCacheAsABitmap)
{
    g_Engine.m_GUI.GenerateMiniMapTexture(true, 0, false);
    ASSERT_TRUE(sys::FileExists(kCachedMiniMapFile)) << Log();
    FILE* file = sys::OpenFile(kCachedMiniMapFile, "rb");
    ASSERT_NE(file, nullptr);
    char magic[2] = {};
    EXPECT_EQ(fread(magic, 1, 2, file), 2u);
    fclose(file);
    EXPECT_EQ(std::string(magic, 2), "BM");
}

TEST_F(MiniMapTest, WithoutItsTextureNothingHappens)
{
    IDirect3DTexture9* texture = g_pMiniMapRenderTexture;
    g_pMiniMapRenderTexture = nullptr;
    g_Engine.m_GUI.GenerateMiniMapTexture(true, 0, true);
    g_pMiniMapRenderTexture = texture;
    EXPECT_EQ(J().Count("BeginScene"), 0);
    EXPECT_EQ(J().Count("Clear"), 0);
    EXPECT_FALSE(sys::FileExists(kCachedMiniMapFile));
}

// The editor's "RE-GENERATE" button draws the map in the map viewer's chosen
// view, inside a scene of its own, and only while the terrain's effect is
// loaded; it keeps the picture out of the cache.
TEST_F(MiniMapTest, TheEditorsRegenerateButtonDrawsTheChosenViewOnlyWithTheTerrainEffect)
{
    const int32_t savedMode = g_MapViewMode;
    for (const bool loaded : { true, false })
    {
        J().Clear();
        g_MapViewMode = 2;
        g_MiniMapServices.m_pfnHasTerrainEffect = loaded ? +[] { return true; } : +[] { return false; };
        g_Engine.m_GUI.PerformMenuAction(MENU_ACTION_REGENERATE_MAP_TEXTURE, 0, 0);
        EXPECT_EQ(J().Find("EffectSetTechnique:MiniMapHeights") >= 0, loaded) << loaded;
        EXPECT_EQ(J().Count("BeginScene"), loaded ? 1 : 0) << loaded;
    }
    g_MapViewMode = savedMode;
    EXPECT_FALSE(sys::FileExists(kCachedMiniMapFile));
}

// ---------------------------------------------------------------- on the gl backend

namespace
{
    const D3DCOLOR kGrass = 0xFF3C8C32;
    const D3DCOLOR kRoad = 0xFF808080;
    const D3DCOLOR kHill = 0xFF966E3C;
    const int      kMapSide = 64;

    class MiniMapGl : public MiniMapFixture
    {
    protected:
        MiniMapGl() : MiniMapFixture(EGraphicsBackend::kGl) {}

        // Grass, a road along z at x = 0.5 (texel columns 30..33), and hills
        // where z passes 0.75 (rows 48 and on).
        void MakeMap()
        {
            d3dx::DecodedImage colour, normals, mask;
            for (d3dx::DecodedImage* image : { &colour, &normals, &mask })
            {
                image->levels.resize(1);
                image->levels[0].width = image->levels[0].height = kMapSide;
                image->levels[0].texels.assign(size_t(kMapSide) * kMapSide * 4, 0);
            }
            for (int z = 0; z < kMapSide; ++z)
                for (int x = 0; x < kMapSide; ++x)
                {
                    const bool road = x >= 30 && x <= 33, hill = !road && z >= 48;
                    const D3DCOLOR c = road ? kRoad : hill ? kHill : kGrass;
                    uint8_t* t = &colour.levels[0].texels[(size_t(z) * kMapSide + x) * 4];
                    t[0] = uint8_t(c), t[1] = uint8_t(c >> 8), t[2] = uint8_t(c >> 16), t[3] = hill ? 200 : 60;
                    uint8_t* n = &normals.levels[0].texels[(size_t(z) * kMapSide + x) * 4];
                    n[0] = 128, n[1] = 255, n[2] = 128, n[3] = 255;
                }
            for (d3dx::DecodedImage* image : { &colour, &normals, &mask })
                d3dx::BuildMipChain(&image->levels, d3dx::MipLevelCount(kMapSide, kMapSide, 0));
            IDirect3DDevice9* d = m_Device.Device();
            ASSERT_EQ(CreateTextureFromLevels(d, colour, D3DPOOL_DEFAULT, &g_Terrain.m_pColorHeightMap), S_OK);
            ASSERT_EQ(CreateTextureFromLevels(d, normals, D3DPOOL_DEFAULT, &g_Terrain.m_pNormalLightingMap), S_OK);
            ASSERT_EQ(CreateTextureFromLevels(d, mask, D3DPOOL_DEFAULT, &g_Terrain.m_pMaskMap), S_OK);
        }

        std::vector<D3DCOLOR> Picture()
        {
            IDirect3DSurface9* surface = nullptr;
            EXPECT_EQ(g_pMiniMapRenderTexture->GetSurfaceLevel(0, &surface), S_OK);
            std::vector<D3DCOLOR> pixels = m_Device.ReadPixels(surface);
            surface->Release();
            return pixels;
        }
    };
}

// The minimap looks straight down with world +x at the top and +z at the
// left: the road along z crosses it from side to side in the middle, and the
// hills (high z) fill its left side.
TEST_F(MiniMapGl, TheMinimapShowsTheColourMapsRoadAndHills)
{
    MakeMap();
    g_Engine.m_GUI.GenerateMiniMapTexture(true, 0, true);
    const std::vector<D3DCOLOR> p = Picture();
    ASSERT_EQ(p.size(), size_t(kMiniMapSize) * kMiniMapSize);
    auto at = [&](int x, int y) { return p[size_t(y) * kMiniMapSize + x]; };
    const struct { int x, y; D3DCOLOR colour; const char* what; } kSpots[] = {
        { 400, 100, kGrass, "grass, top right" }, { 400, 420, kGrass, "grass, bottom right" },
        { 400, 256, kRoad, "road, right" },       { 60, 256, kRoad, "road, left" },
        { 60, 100, kHill, "hill, top left" },     { 60, 420, kHill, "hill, bottom left" },
    };
    for (const auto& s : kSpots)
        EXPECT_TRUE(ColorNear(at(s.x, s.y), s.colour, 6)) << s.what << std::hex << " 0x" << at(s.x, s.y);
    int white = 0;
    for (D3DCOLOR c : p)
        white += (c & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_LT(white, kMiniMapSize * kMiniMapSize / 100);
    EXPECT_TRUE(sys::FileExists(kCachedMiniMapFile));
}

// The lit picture keeps the colour map's hue under the sun and shows water
// blue where the ground lies below the water's height: with the water at
// 1500 m the grass (about 1385 m) is under it and the hills (about 2283 m)
// stand above it.
TEST_F(MiniMapGl, TheRenderedMinimapIsLitAndShowsWater)
{
    MakeMap();
    g_TerrainFrameInputs.waterHeight = 1500.0f;
    g_Engine.m_GUI.GenerateMiniMapTexture(false, 6, false);
    g_TerrainFrameInputs = TerrainFrameInputs();
    const std::vector<D3DCOLOR> p = Picture();
    ASSERT_EQ(p.size(), size_t(kMiniMapSize) * kMiniMapSize);
    auto channels = [&](int x, int y, int* r, int* g, int* b) {
        const D3DCOLOR c = p[size_t(y) * kMiniMapSize + x];
        *r = (c >> 16) & 0xFF, *g = (c >> 8) & 0xFF, *b = c & 0xFF;
    };
    int r, g, b;
    channels(400, 100, &r, &g, &b);   // grass under water
    EXPECT_GT(b, r);
    channels(60, 100, &r, &g, &b);    // a hill in the sun
    EXPECT_GT(r, b);
    EXPECT_GT(r + g + b, 0);
    EXPECT_LT(r + g + b, 3 * 255);
}
