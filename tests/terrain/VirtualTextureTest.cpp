// The virtual texture's records and walk without a GPU: the parameter sets,
// the record searches, ageing, the bounded walk, the clear colour, and the
// system made on the recording device (atlas sizes, the log, the tile list).
#include "terrain/VirtualTexture.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Each test starts from a list of 512 default records. TearDown releases the system and puts
    // back every global a test here changes (detail level, tessellation cutoff, device,
    // heightfield size, eye position and sky), so later tests in the same process see their
    // defaults.
    class VirtualTexture : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            g_VirtualTextureTiles.assign(512, VirtualTextureTile{});
        }

        void TearDown() override
        {
            ReleaseVirtualTextureSystem();
            gv_virtual_texture_detail_level = 0.0f;
            gv_virtual_texture_tessellation_cutoff = 100.0f;
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_Terrain.m_HeightfieldDesc = D3DSURFACE_DESC{};
            g_Terrain.m_EyePosition = D3DXVECTOR3(0, 0, 0);
            g_Sky = CSky();
            LoggedRootTest::TearDown();
        }
    };
}

// Only the integer part of the level counts: 2.9 still gives set 2 and 3.5 gives set 3. Levels
// outside 0 to 3, such as 4 and -1, fall back to set 0's 2048 x 1024 with tiles of 64.
TEST_F(VirtualTexture, TheDetailLevelPicksTheParameterSetByItsIntegerPart)
{
    struct Case { float level; int width, height, tile; };
    const Case cases[] = {
        { 0.0f, 2048, 1024, 64 }, { 1.0f, 4096, 2048, 128 }, { 2.9f, 8192, 4096, 256 },
        { 3.5f, 512, 256, 16 },   { 4.0f, 2048, 1024, 64 },  { -1.0f, 2048, 1024, 64 },
    };
    for (const Case& c : cases)
    {
        const VirtualTextureParameters p = ChooseVirtualTextureParameters(c.level);
        EXPECT_EQ(p.width, c.width) << c.level;
        EXPECT_EQ(p.height, c.height) << c.level;
        EXPECT_EQ(p.tileSize, c.tile) << c.level;
    }
}

TEST_F(VirtualTexture, TheSystemOnADeviceLogsItsSizesAndClearsItsRecords)
{
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording)) << device.Error();
    g_Engine.m_D3D.m_pDevice = device.Device();
    // Three marked records go in before the system is made, so the later count of 0 and size of
    // 512 show that initialising rebuilds and clears the list rather than keeping it.
    g_VirtualTextureTiles.assign(3, VirtualTextureTile{ 1, 5.0, 0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 0 });
    InitializeVirtualTextureSystem(&g_Engine);
    ASSERT_EQ(g_VirtualTextureTiles.size(), 512u);
    EXPECT_EQ(CountDirtyVirtualTextureTiles(), 0);
    ASSERT_NE(GetVirtualTextureAtlas(0), nullptr);
    ASSERT_NE(GetVirtualTextureAtlas(1), nullptr);
    D3DSURFACE_DESC desc = {};
    GetVirtualTextureAtlas(1)->GetLevelDesc(0, &desc);
    // With the detail level left at 0 by the fixture, the atlas takes set 0's sizes, and the same
    // numbers appear in the two logged lines.
    EXPECT_EQ(desc.Width, 2048u);
    EXPECT_EQ(desc.Height, 1024u);
    EXPECT_EQ(GetVirtualTextureTileSize(), 64);
    EXPECT_NE(Log().find("Virtual Texture System Texture Dimensions: 2048 x 1024"), std::string::npos);
    EXPECT_NE(Log().find("Virtual Texture System Tile Size: 64 x 64"), std::string::npos);
    // The layers no file gives are one neutral texture, never missing.
    EXPECT_NE(GetVirtualTextureLayer(VT_LAYER_ROCK_WALL, 0), nullptr);
    // One texture serves both layers and both indices.
    EXPECT_EQ(GetVirtualTextureLayer(VT_LAYER_ROCK_WALL, 0), GetVirtualTextureLayer(VT_LAYER_CRACKED_GROUND, 1));
    ReleaseVirtualTextureSystem();
    // Releasing drops the atlas but leaves the record list at its 512 entries.
    EXPECT_EQ(GetVirtualTextureAtlas(0), nullptr);
    EXPECT_EQ(g_VirtualTextureTiles.size(), 512u);
}

TEST_F(VirtualTexture, SearchesSkipFlaggedRecordsAndRecordZero)
{
    // A search returns the lowest index whose position and size match and whose flag is 0. Record
    // 0 therefore wins until its flag is set to 2, record 3 is passed over for its flag, and a
    // size of 0.25 matches nothing, giving -1.
    g_VirtualTextureTiles[0] = { 0, 0.0, 0, 0, 0, 0, 0.25f, 0.5f, 0.125f, 0 };
    g_VirtualTextureTiles[3] = { 1, 0.0, 0, 0, 0, 0, 0.25f, 0.5f, 0.125f, 1 };   // flagged
    g_VirtualTextureTiles[7] = { 1, 0.0, 0, 0, 0, 0, 0.25f, 0.5f, 0.125f, 0 };
    EXPECT_EQ(FindVirtualTextureTile(0.25f, 0.5f, 0.125f), 0);
    g_VirtualTextureTiles[0].flag = 2;
    EXPECT_EQ(FindVirtualTextureTile(0.25f, 0.5f, 0.125f), 7);
    EXPECT_EQ(FindVirtualTextureTile(0.25f, 0.5f, 0.25f), -1);

    // With every record busy except record 0, no record can be handed out. Freeing record 200
    // makes it the answer. The dirty count is then 512 minus records 0 and 200, which is 510.
    for (VirtualTextureTile& r : g_VirtualTextureTiles)
        r.state = 1;
    g_VirtualTextureTiles[0].state = 0;
    EXPECT_EQ(FindFreeVirtualTextureTile(), -1);   // record 0 is never handed out
    g_VirtualTextureTiles[200].state = 0;
    EXPECT_EQ(FindFreeVirtualTextureTile(), 200);
    EXPECT_EQ(CountDirtyVirtualTextureTiles(), 510);
    ClearVirtualTextureTile(7);
    EXPECT_EQ(g_VirtualTextureTiles[7].state, 0);
    EXPECT_EQ(g_VirtualTextureTiles[7].tileSize, 0.0f);
}

TEST_F(VirtualTexture, ARequestedRecordIsClearedOnTheSecondAgeingStep)
{
    // On the empty list the first request takes record 1, because record 0 is never handed out.
    // Cell 1 starts one 64-pixel tile across the default 2048-wide atlas.
    const int index = RequestVirtualTextureTile(0.5f, 0.25f, 0.03125f);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(g_VirtualTextureTiles[1].atlasX, 64);   // cell 1 of the default atlas
    EXPECT_EQ(g_VirtualTextureTiles[1].atlasY, 0);
    // One ageing step leaves a requested record alive and the second clears it. A request between
    // steps keeps the same record and cell, and a new position takes the next free record, 2.
    AgeVirtualTextureTiles();
    EXPECT_EQ(g_VirtualTextureTiles[1].state, 1);
    AgeVirtualTextureTiles();
    EXPECT_EQ(g_VirtualTextureTiles[1].state, 0);
    // Asked for again between the steps, it lives on in the same cell.
    ASSERT_EQ(RequestVirtualTextureTile(0.5f, 0.25f, 0.03125f), 1);
    AgeVirtualTextureTiles();
    EXPECT_EQ(RequestVirtualTextureTile(0.5f, 0.25f, 0.03125f), 1);
    AgeVirtualTextureTiles();
    EXPECT_EQ(g_VirtualTextureTiles[1].state, 1);
    EXPECT_EQ(RequestVirtualTextureTile(0.0f, 0.0f, 0.03125f), 2);
}

TEST_F(VirtualTexture, TheWalkStopsWritingAt1024)
{
    // A 2049-wide heightfield with an unreachable cutoff makes every node split. out[0].size of
    // 1/64 shows leaves of side 1/64, 64 x 64 = 4096 of them, far more than the cap.
    g_Terrain.m_HeightfieldDesc.Width = g_Terrain.m_HeightfieldDesc.Height = 2049;
    gv_virtual_texture_tessellation_cutoff = 1.0e9f;   // every node splits down to level 5
    ResetVirtualTextureRequestCounts();
    // The 16 slots past the cap are filled with -1, so out[kMaxVirtualTextureRequests] keeping
    // size -1 shows nothing was written beyond the cap.
    std::vector<VirtualTextureRequest> out(kMaxVirtualTextureRequests + 16, VirtualTextureRequest{ -1, -1, -1 });
    RequestVirtualTextureTiles(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, -1.0f, 3, out.data());   // 4096 leaves at level 5
    EXPECT_EQ(GetVirtualTextureRequestCount(3), kMaxVirtualTextureRequests);
    EXPECT_EQ(out[kMaxVirtualTextureRequests].size, -1.0f);
    EXPECT_EQ(out[0].size, 1.0f / 64.0f);
    // The leaves of another set are not written to this one.
    std::vector<VirtualTextureRequest> other(kMaxVirtualTextureRequests);
    // After this call on set 0, the count of set 0 is still expected to be 0.
    RequestVirtualTextureTiles(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0, other.data());
    EXPECT_EQ(GetVirtualTextureRequestCount(0), 0);
}

TEST_F(VirtualTexture, TheDiffuseClearColourIsTheAmbientWithAFloor)
{
    // Components below the floor, 0.0 and 0.0002, come back as 0.001, while 0.5 is kept. Alpha
    // comes back as 1 whatever is passed in, here 0.25.
    const D3DXCOLOR c = VirtualTextureClearColour(D3DXCOLOR(0.0f, 0.5f, 0.0002f, 0.25f));
    EXPECT_FLOAT_EQ(c.r, 0.001f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.001f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}
