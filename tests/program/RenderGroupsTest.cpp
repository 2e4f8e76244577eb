// Render groups: the fixed set with its names, capacities and kinds on the
// recording backend, the lookup by file name, the rebuild decision at its
// thresholds, the per-frame emptying rules and stable indices across a
// release and re-creation.
#include "city/CityTileMap.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/RenderGroup.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // One row per render group, in the order the groups are expected to be created. A row's
    // position in the table is the group index that CreateRenderGroups must assign to it.
    struct ExpectedGroup
    {
        const char* name;
        int         capacity;
        bool        dynamic;
    };

    // Several rows share "Reference.bmp", so rows are matched to groups by position, never by
    // name. The table holds 24 rows, indices 0 to 23. Index 23 is the static group of 100 that
    // kGroupStaticReference100 must name.
    const ExpectedGroup kExpected[] = {
        { "data\\textures\\Reference.tga", 1, true },
        { "data\\textures\\Reference.bmp", 600, true },
        { "sprites.tga", 2000, true },
        { "particles.tga", 2000, true },
        { "data\\textures\\Reference.bmp", 1, true },
        { "enterbuildingtexture.tga", 1000, true },
        { "data\\textures\\environment\\sky.tga", 20000, true },
        { "data\\textures\\environment\\clouds.tga", 5000, true },
        { "data\\textures\\Reference.bmp", 2000, false },
        { "data\\textures\\Reference.bmp", 50000, false },
        { "data\\textures\\Reference.bmp", 1000, false },
        { "data\\textures\\environment\\WorldBorderTexture.tga", 1600, true },
        { "raingroundwater.tga", 3000, true },
        { "data\\textures\\environment\\lightning.tga", 2000, true },
        { "data\\textures\\environment\\rainsheet.tga", 2000, true },
        { "data\\textures\\Reference.bmp", 1000, true },
        { "data\\textures\\environment\\clouds_scrolling_sky.tga", 5200, true },
        { "data\\textures\\environment\\clouds.tga", 5000, true },
        { "data\\textures\\environment\\dustclouds.tga", 1000, true },
        { "data\\textures\\environment\\sky_Arena.tga", 6000, true },
        { "data\\textures\\Reference.bmp", 50, true },
        { "data\\textures\\environment\\Night_Clouds.tga", 2000, true },
        { "data\\textures\\environment\\LensFlares.tga", 1000, true },
        { "data\\textures\\Reference.bmp", 100, false },
    };
    // The count comes from the table itself, so adding a row changes how many groups every test
    // expects.
    const int kExpectedCount = sizeof(kExpected) / sizeof(kExpected[0]);

    // Installs the recording device as the global device before any group is created. It also
    // zeroes the fade, the city-tile group and the forced-rebuild flag, so that ResetRenderGroups
    // starts from a settled state.
    class RenderGroups : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            g_pD3DDevice = m_Device.Device();
            g_CityTileFade = 0.0f;
            g_CityTileRenderGroup = -1;
            g_ForceRenderGroupRebuild = 0;
        }

        void TearDown() override
        {
            // The groups are released while the device is still installed, before the global
            // pointer is cleared.
            g_Engine.ReleaseRenderGroups();
            g_pD3DDevice = nullptr;
            g_CityTileRenderGroup = -1;
            LoggedRootTest::TearDown();
        }

        // Three vertices in every group let a later check tell an emptied group (0) from a kept
        // one (3).
        void FillAll()
        {
            for (int i = 0; i < g_Engine.m_RenderGroupCount; ++i)
                g_Engine.m_RenderGroups[i].m_NumVertices = 3;
        }

        CGraphicsTestDevice m_Device;
    };

    // Each group is checked against its row. m_AsNamed is set from index 6 onward only. The vertex
    // buffer is 52 bytes per vertex, so the 600-vertex group asks for 31200 bytes. The logged
    // triangle limit is the capacity divided by 3, truncated: capacity 1 gives 0, and 50000 gives
    // 16666.
    TEST_F(RenderGroups, FixedSetHasItsNamesCapacitiesKindsAndBuffers)
    {
        g_Engine.CreateRenderGroups();
        ASSERT_EQ(g_Engine.m_RenderGroupCount, kExpectedCount);
        for (int i = 0; i < kExpectedCount; ++i)
        {
            const RenderGroup& group = g_Engine.m_RenderGroups[i];
            SCOPED_TRACE(i);
            EXPECT_STREQ(group.m_Name, kExpected[i].name);
            EXPECT_EQ(group.m_MaxVertices, kExpected[i].capacity);
            EXPECT_EQ(group.m_Dynamic != 0, kExpected[i].dynamic);
            EXPECT_EQ(group.m_AsNamed != 0, i >= 6);
            EXPECT_EQ(group.m_TextureLevel, 1);
            EXPECT_NE(group.m_pVertexBuffers[0], nullptr);
            EXPECT_GE(m_Device.Journal()->Find("CreateVertexBuffer",
                                               { kExpected[i].capacity * 52, D3DUSAGE_WRITEONLY, 0x352,
                                                 D3DPOOL_DEFAULT }),
                      0);
        }
        // At texture level 1 the sprite group's path is placed under the LOD1 folder. Its bare
        // name in the row is not what it loads.
        EXPECT_STREQ(g_Engine.m_RenderGroups[2].m_TexturePath, "data\\textures\\LOD1\\sprites.tga");
        EXPECT_EQ(g_Engine.m_NamedRenderGroups[kGroupEnterBuilding], 5);
        EXPECT_EQ(g_Engine.m_NamedRenderGroups[kGroupSky], 6);
        EXPECT_EQ(g_Engine.m_NamedRenderGroups[kGroupWater], 9);
        EXPECT_EQ(g_Engine.m_NamedRenderGroups[kGroupStaticReference100], 23);
        EXPECT_NE(Log().find("Creating dynamic render group (0) bound to 'data\\textures\\Reference.tga' (0 tri limit)"),
                  std::string::npos);
        EXPECT_NE(Log().find("Creating static render group (9) bound to 'data\\textures\\Reference.bmp' (16666 tri limit)"),
                  std::string::npos);
    }

    // The named indices are copied before release, then compared byte for byte after re-creation.
    TEST_F(RenderGroups, IndicesSurviveReleaseAndRecreation)
    {
        g_Engine.CreateRenderGroups();
        int before[CGameEngine::kNamedRenderGroups];
        memcpy(before, g_Engine.m_NamedRenderGroups, sizeof(before));
        g_Engine.ReleaseRenderGroups();
        EXPECT_EQ(g_Engine.m_RenderGroupCount, 0);
        // After release the count is 0 and the water group's buffer pointer is null. This holds
        // even though the slot itself is still in the array.
        EXPECT_EQ(g_Engine.m_RenderGroups[9].m_pVertexBuffers[0], nullptr);
        g_Engine.CreateRenderGroups();
        EXPECT_EQ(g_Engine.m_RenderGroupCount, kExpectedCount);
        EXPECT_EQ(memcmp(before, g_Engine.m_NamedRenderGroups, sizeof(before)), 0);
    }

    // Lookup compares only the file name, ignoring case and folder. "elsewhere\folder\SKY.TGA"
    // finds group 6 although group 6 lives under "environment". A name with no match returns 0,
    // the first group, rather than a failure value, and logs the miss.
    TEST_F(RenderGroups, FindComparesFileNamesWithoutCase)
    {
        g_Engine.CreateRenderGroups();
        EXPECT_EQ(g_Engine.FindRenderGroup("elsewhere\\folder\\SKY.TGA"), 6);
        EXPECT_EQ(g_Engine.FindRenderGroup("particles.tga"), 3);
        EXPECT_EQ(g_Engine.FindRenderGroup("raingroundwater.TGA"), 12);
        EXPECT_EQ(g_Engine.FindRenderGroup("nothing_like_it.tga"), 0);
        EXPECT_NE(Log().find("no render group bound to 'nothing_like_it.tga'"), std::string::npos);
    }

    // The count is forced to the limit without creating anything. It is put back to 0 afterwards
    // so that TearDown's release sees an empty table.
    TEST_F(RenderGroups, ATableFullOfGroupsRefusesTheNext)
    {
        g_Engine.m_RenderGroupCount = kMaxRenderGroups;
        EXPECT_EQ(g_Engine.CreateRenderGroup("extra.tga", 3, true, false), -1);
        EXPECT_EQ(g_Engine.m_RenderGroupCount, kMaxRenderGroups);
        g_Engine.m_RenderGroupCount = 0;
    }

    // The decision is a pure function of two views and the forced flag, so it is tested without a
    // device. A yaw change of 25 either way triggers a rebuild, and 24.9 does not. An axis move of
    // 62.5 does not trigger, while 62.530517578125 on x or negative y does. A time gap of 1500
    // triggers, and 1499 does not.
    TEST(RenderGroupRebuild, DecisionAtItsThresholds)
    {
        const RenderGroupView last = { D3DXVECTOR3(100.0f, 10.0f, -50.0f), 90.0f, 1000.0 };
        struct Case
        {
            float  dx, dy, dz, dyaw;
            double dt;
            bool   forced;
            bool   expected;
        };
        const Case cases[] = {
            { 0, 0, 0, 0, 0, false, false },
            { 0, 0, 0, 24.9f, 0, false, false },
            { 0, 0, 0, 25.0f, 0, false, true },
            { 0, 0, 0, -25.0f, 0, false, true },
            { 62.5f, 0, 0, 0, 0, false, false },
            { 62.530517578125f, 0, 0, 0, 0, false, true },
            { 0, -62.530517578125f, 0, 0, 0, false, true },
            { 0, 0, 62.6f, 0, 0, false, true },
            { 0, 0, 0, 0, 1499.0, false, false },
            { 0, 0, 0, 0, 1500.0, false, true },
            { 0, 0, 0, 0, 0, true, true },
        };
        for (const Case& c : cases)
        {
            // Each case's view is the last view plus that case's deltas, so only one quantity
            // changes per row unless the row says otherwise.
            const RenderGroupView now = { D3DXVECTOR3(last.position.x + c.dx, last.position.y + c.dy,
                                                      last.position.z + c.dz),
                                          last.yaw + c.dyaw, last.time + c.dt };
            EXPECT_EQ(NeedsRenderGroupRebuild(last, now, c.forced), c.expected)
                << c.dx << " " << c.dy << " " << c.dz << " yaw " << c.dyaw << " dt " << c.dt;
        }
    }

    // Group 15 is a dynamic group, which would otherwise be emptied each frame. Naming it the
    // city-tile group is what keeps its 3 vertices.
    TEST_F(RenderGroups, EmptyingKeepsWaterAndTheCityTilesGroup)
    {
        g_Engine.CreateRenderGroups();
        g_CityTileRenderGroup = 15;

        // A forced rebuild empties the static groups, never the water group.
        FillAll();
        // ResetRenderGroups consumes the flag: it sets m_RebuildRenderGroups and clears
        // g_ForceRenderGroupRebuild back to 0.
        g_ForceRenderGroupRebuild = 1;
        g_Engine.ResetRenderGroups();
        EXPECT_TRUE(g_Engine.m_RebuildRenderGroups);
        EXPECT_EQ(g_Engine.m_RenderGroups[8].m_NumVertices, 0);
        EXPECT_EQ(g_Engine.m_RenderGroups[9].m_NumVertices, 3);
        EXPECT_EQ(g_Engine.m_RenderGroups[2].m_NumVertices, 0);
        EXPECT_EQ(g_Engine.m_RenderGroups[15].m_NumVertices, 3);
        EXPECT_EQ(g_ForceRenderGroupRebuild, 0);

        // Without a rebuild static groups keep their triangles; dynamic ones are emptied.
        FillAll();
        g_Engine.ResetRenderGroups();
        EXPECT_FALSE(g_Engine.m_RebuildRenderGroups);
        EXPECT_EQ(g_Engine.m_RenderGroups[8].m_NumVertices, 3);
        EXPECT_EQ(g_Engine.m_RenderGroups[2].m_NumVertices, 0);

        // A city tile fading in forces the next frame's rebuild; settled values do not.
        const float fades[] = { 0.0f, 0.5f, 1.0f };
        const uint8_t forced[] = { 0, 1, 0 };
        // The flag set by the 0.5 fade is cleared again by the next call at fade 1.0. Each frame's
        // rebuild request therefore lasts one reset only.
        for (int i = 0; i < 3; ++i)
        {
            g_CityTileFade = fades[i];
            g_Engine.ResetRenderGroups();
            EXPECT_EQ(g_ForceRenderGroupRebuild, forced[i]) << fades[i];
        }
    }
}
