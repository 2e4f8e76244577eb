// The editor's foliage brush: one marker of the brush's type at a random
// point of its disc, with the ground height and a whole-degree angle; never
// in the water, inside a team's spawn area or outside the map; after 100
// refused points it logs "FAILED TO ADD FOLIAGE!" and adds nothing.
#include "terrain/GPUFoliageBrush.h"
#include "terrain/GPUFoliage.h"

#include "platform/system/Random.h"
#include "tests/support/ConsoleLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    // Dry ground west of x = 0 (1523.5), sea east of it (1000).
    float Coast(float x, float) { return x < 0.0f ? 1523.5f : 1000.0f; }
    float Dry(float, float) { return 1523.5f; }
    float JustAboveTheWater(float, float) { return 1060.0f; }   // not more than 10 above 1050

    class GPUFoliageBrushTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_FoliageMarkerCount = 0;
            sys::srand(1234);
            ClearConsole();
        }
        void TearDown() override
        {
            std::fill(g_FoliageMarkers, g_FoliageMarkers + kMaxFoliageMarkers, FoliageMarker{});
            g_FoliageMarkerCount = 0;
        }
        FoliageBrush Brush(float (*ground)(float, float), int type = 3, float radius = 100.0f)
        {
            FoliageBrush b;
            b.type = type;
            b.radius = radius;
            b.groundHeight = ground;
            return b;
        }
    };
}

TEST_F(GPUFoliageBrushTest, AStrokeAddsOneMarkerOfTheBrushOnTheGroundInsideItsDisc)
{
    const D3DXVECTOR3 centre(-500.0f, 0.0f, 800.0f);
    for (int stroke = 0; stroke < 40; ++stroke)
    {
        ASSERT_TRUE(PaintFoliageMarkers(centre, Brush(&Dry, 5, 60.0f)));
        ASSERT_EQ(g_FoliageMarkerCount, stroke + 1);
        const FoliageMarker& m = g_FoliageMarkers[stroke];
        EXPECT_LE(std::hypot(m.x - centre.x, m.z - centre.z), 60.0f);
        EXPECT_EQ(m.y, 1523.5f);
        EXPECT_EQ(m.type, 5);
        EXPECT_EQ(m.typeValue, 5.0f);
        EXPECT_EQ(m.removed, 0);
        const float degrees = m.angle * 180.0f / 3.14159265f;
        EXPECT_NEAR(degrees, std::round(degrees), 1e-3f);
        EXPECT_TRUE(degrees >= 0.0f && degrees < 360.0f);
    }
    EXPECT_FALSE(ConsoleHas("FAILED TO ADD FOLIAGE!"));
}

TEST_F(GPUFoliageBrushTest, OnACoastOnlyTheDryHalfGetsMarkers)
{
    for (int stroke = 0; stroke < 60; ++stroke)
        PaintFoliageMarkers(D3DXVECTOR3(0.0f, 0.0f, 0.0f), Brush(&Coast));
    EXPECT_EQ(g_FoliageMarkerCount, 60);   // the dry half is always found within 100 tries
    for (int i = 0; i < g_FoliageMarkerCount; ++i)
        EXPECT_LT(g_FoliageMarkers[i].x, 0.0f) << i;
}

TEST_F(GPUFoliageBrushTest, RefusedStrokesLogAndAddNothing)
{
    struct Case
    {
        const char* what;
        D3DXVECTOR3 centre;
        float (*ground)(float, float);
        bool  spawnOverCentre;
        int   type;
        const char* line;
    };
    const Case cases[] = {
        { "all under water", { 400.0f, 0.0f, 0.0f }, &Coast, false, 3, "FAILED TO ADD FOLIAGE!" },
        { "not 10 above the water", { -900.0f, 0.0f, 0.0f }, &JustAboveTheWater, false, 3, "FAILED TO ADD FOLIAGE!" },
        { "beyond the map", { 25700.0f, 0.0f, 0.0f }, &Dry, false, 3, "FAILED TO ADD FOLIAGE!" },
        { "inside a spawn area", { 3000.0f, 0.0f, -2000.0f }, &Dry, true, 3, "FAILED TO ADD FOLIAGE!" },
        { "no such type", { -900.0f, 0.0f, 0.0f }, &Dry, false, 14, "nothing painted" },
        { "no ground", { -900.0f, 0.0f, 0.0f }, nullptr, false, 3, "nothing painted" },
    };
    for (const Case& c : cases)
    {
        ClearConsole();
        FoliageBrush brush = Brush(c.ground, c.type);
        if (c.spawnOverCentre)
        {
            brush.excludedCount = 1;
            brush.excluded[0] = SpawnAreaOf(c.centre, 20.0f);   // 550 m a side around the disc
        }
        EXPECT_FALSE(PaintFoliageMarkers(c.centre, brush)) << c.what;
        EXPECT_EQ(g_FoliageMarkerCount, 0) << c.what;
        EXPECT_TRUE(ConsoleHas(c.line)) << c.what;
    }
}

TEST_F(GPUFoliageBrushTest, AFullTableTakesNoMoreAndSaysSo)
{
    g_FoliageMarkerCount = kMaxFoliageMarkers;
    EXPECT_FALSE(PaintFoliageMarkers(D3DXVECTOR3(-500.0f, 0.0f, 0.0f), Brush(&Dry)));
    EXPECT_EQ(g_FoliageMarkerCount, kMaxFoliageMarkers);
    EXPECT_TRUE(ConsoleHas("The foliage array is full"));
}

TEST(GPUFoliageBrush, ASpawnAreaIsWholeMetresAroundItsSpawn)
{
    // 10 cells: side = floor(250.12207 + 50.0244) = 300, h = 150.
    const FoliageBrushArea a = SpawnAreaOf(D3DXVECTOR3(1000.0f, 0.0f, 2000.0f), 10.0f);
    EXPECT_EQ(a.x0, 850.0f);
    EXPECT_EQ(a.x1, 1150.0f);
    EXPECT_EQ(a.z0, 1850.0f);
    EXPECT_EQ(a.z1, 2150.0f);
    // 3 cells: side = floor(125.06) = 125, h = 62: the area is not centred.
    const FoliageBrushArea b = SpawnAreaOf(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 3.0f);
    EXPECT_EQ(b.x0, -62.0f);
    EXPECT_EQ(b.x1, 63.0f);
}
