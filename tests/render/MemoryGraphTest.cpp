// The memory history and its graph, and the small scene helpers: the
// light-index texel, the hemisphere point files, the terrain-cell bound and
// the side-choice buttons.
#include "render/MemoryGraph.h"

#include "engine/GameEngine.h"
#include "engine/ProcessMemory.h"
#include "render/HemisphereSamples.h"
#include "render/LightIndexTexture.h"
#include "render/TeamSelection.h"
#include "render/TerrainCellTriangles.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(MemoryHistory, KeepsOneOfTwoSamplesFiveMillisecondsApart)
{
    // History zeroed and last sample time 0, so the first push at 1000 ms is kept.
    std::fill(std::begin(g_Engine.m_MemoryHistory), std::end(g_Engine.m_MemoryHistory), 0.0);
    g_LastMemorySampleTime = 0.0;
    PushMemorySampleAt(0.5, &g_Engine, 1000.0);
    // Only 5 ms after the kept sample, so it is dropped and slot 1 stays 0.
    PushMemorySampleAt(0.6, &g_Engine, 1005.0);
    EXPECT_EQ(g_Engine.m_MemoryHistory[0], 0.5);
    EXPECT_EQ(g_Engine.m_MemoryHistory[1], 0.0);
    // 11 ms after the kept sample, so it is stored at the front and the older one moves to slot 1.
    PushMemorySampleAt(0.7, &g_Engine, 1011.0);
    EXPECT_EQ(g_Engine.m_MemoryHistory[0], 0.7) << "newest first";
    EXPECT_EQ(g_Engine.m_MemoryHistory[1], 0.5);
    // kMemoryHistory samples 20 ms apart replace the whole history, so even the last slot holds
    // 1.0.
    for (int i = 0; i < CGameEngine::kMemoryHistory; ++i)
        PushMemorySampleAt(1.0, &g_Engine, 2000.0 + 20.0 * i);
    EXPECT_EQ(g_Engine.m_MemoryHistory[CGameEngine::kMemoryHistory - 1], 1.0) << "the oldest drop out";
}

TEST(MemoryHistory, SamplesTheProcessFromTheKernel)
{
    // A last sample far in the past makes LogProcessMemory sample now; it reads the real process,
    // so only positive values are checked.
    g_LastMemorySampleTime = -1e9;
    LogProcessMemory(&g_Engine);
    EXPECT_GT(g_Engine.m_ProcessMemory, 0);
    EXPECT_GT(g_AvailableMemoryGB, 0.0);
}

TEST(MemoryGraph, PlacesSamplesByAgeAndSize)
{
    // Worked with origin (10, 20): x = 10 + 499 - age and y = 220 - gb / 1.5 x 200, so 0.75 GB
    // gives 220 - 100 = 120.
    struct Case { int age; double gb; float x, y; };
    const Case kCases[] = {
        { 0, 0.75, 509.0f, 120.0f },   // newest at x + 499; 0.75 GB 100 pixels above the bottom (y + 200)
        { 499, 0.0, 10.0f, 220.0f },   // oldest on the left, 0 GB on the bottom line
        { 10, 1.5, 499.0f, 20.0f },    // 1.5 GB fills the height
    };
    for (const Case& c : kCases)
    {
        const D3DXVECTOR2 p = MemoryGraphPoint(c.age, c.gb, 10.0f, 20.0f);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.age;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.gb;
    }
}

TEST(LightIndexTexture, TexelsNameTheFirstTwoLightsWithinReach)
{
    LightIndexList lights;
    lights.count = 4;
    lights.positions[0] = D3DXVECTOR2(-100.0f, -100.0f);
    lights.positions[1] = D3DXVECTOR2(50.0f, 50.0f);
    lights.positions[2] = D3DXVECTOR2(0.0f, 10.0f);
    lights.positions[3] = D3DXVECTOR2(0.0f, 0.0f);
    // Per the rows, a light with index i writes i / 11 + 0.05 and 0.05 alone means none found;
    // blue is always 0.05 and alpha 1.
    struct Case { float u, v; float r, g; };
    const Case kCases[] = {
        { 0.9f, 0.1f, 0.05f, 0.05f },                          // no light within 25
        { 0.7f, 0.7f, 1.0f / 11.0f + 0.05f, 0.05f },           // light 1 alone at (50, 50)
        { 0.5f, 0.5f, 2.0f / 11.0f + 0.05f, 3.0f / 11.0f + 0.05f },   // lights 2 and 3 near the centre
    };
    const D3DXVECTOR2 texel(1.0f / 256.0f, 1.0f / 256.0f);
    for (const Case& c : kCases)
    {
        D3DXVECTOR4 out;
        const D3DXVECTOR2 uv(c.u, c.v);
        LightIndexTexel(&out, &uv, &texel, &lights);
        EXPECT_NEAR(out.x, c.r, 1e-6f) << c.u << "," << c.v;
        EXPECT_NEAR(out.y, c.g, 1e-6f) << c.u << "," << c.v;
        EXPECT_NEAR(out.z, 0.05f, 1e-6f);
        EXPECT_EQ(out.w, 1.0f);
    }
}

TEST(HemisphereSamples, KeepOnlyWhollyValidFiles)
{
    TempRoot root;
    struct Case { const char* name; const char* text; int points; const char* logged; };
    const Case kCases[] = {
        { "valid.txt", "3\n0 1 0\n0.5 0.5 0\n-1 0 0.25\n", 3, "Loaded hemisphere data with 3 points!" },
        { "missing.txt", nullptr, 0, "*ERROR FAILED TO LOAD HEMISPHERE POINT DATA! 'missing.txt'" },
        { "negative.txt", "-5\n0 1 0\n", 0, "point count outside" },
        { "huge.txt", "1000000000\n0 1 0\n", 0, "point count outside" },
        { "short.txt", "4\n0 1 0\n1 0 0\n0 0", 0, "fewer points than its count" },
        { "words.txt", "two\n0 1 0\n", 0, "point count outside" },
    };
    // A valid one-point file loaded before each case, so a failed load must clear the old samples
    // rather than keep them.
    root.WriteFile("before.txt", "1\n1 2 3\n");
    for (const Case& c : kCases)
    {
        ASSERT_TRUE(LoadHemisphereSamples("before.txt"));   // whatever was there goes first
        if (c.text)
            root.WriteFile(c.name, c.text);
        // Cleared so ConsoleHas sees only this load's messages.
        ClearConsole();
        EXPECT_EQ(LoadHemisphereSamples(c.name), c.points > 0) << c.name;
        EXPECT_EQ(g_HemispherePointCount, c.points) << c.name;
        // The pointer is expected to be null exactly when nothing was loaded.
        EXPECT_EQ(g_pHemispherePoints != nullptr, c.points > 0) << c.name;
        EXPECT_TRUE(ConsoleHas(c.logged)) << c.name;
    }
    root.WriteFile("valid.txt", "3\n0 1 0\n0.5 0.5 0\n-1 0 0.25\n");
    ASSERT_TRUE(LoadHemisphereSamples("valid.txt"));
    EXPECT_FLOAT_EQ(g_pHemispherePoints[2].z, 0.25f);
    // Frees the loaded points so later tests start without samples.
    ReleaseHemisphereSamples();
}

TEST(TerrainCellTriangles, RefuseCellsOutsideTheGrid)
{
    // A full kTerrainSampleRow square grid with every sample at the largest 16-bit value.
    std::vector<uint16_t> samples(static_cast<size_t>(kTerrainSampleRow) * kTerrainSampleRow, 65535);
    g_TerrainCellSource = TerrainCellSource{ samples.data(), 2.0f };
    g_TerrainCellPointCount = 0;
    struct Case { int a, b; bool added; };
    // Cells 0 to 2047 are accepted on both axes; 2048 and negative indices are refused.
    const Case kCases[] = { { 0, 0, true }, { 2047, 2047, true }, { 2048, 0, false }, { 0, 2048, false },
                            { -1, 5, false }, { 5, -1, false } };
    for (const Case& c : kCases)
        EXPECT_EQ(AddTerrainCellTriangles(c.a, c.b), c.added) << c.a << "," << c.b;
    // The two accepted cells add twelve points, six each.
    EXPECT_EQ(g_TerrainCellPointCount, 12);
    EXPECT_FLOAT_EQ(g_TerrainCellPoints[0].y, 1050.0f);
    EXPECT_FLOAT_EQ(g_TerrainCellPoints[0].x, -25600.0f);
    // Even with exactly six slots left the add is refused.
    g_TerrainCellPointCount = kTerrainCellPointLimit - 6;
    EXPECT_FALSE(AddTerrainCellTriangles(1, 1)) << "the list stops below 24,000";
    g_TerrainCellPointCount = 0;
    // Resets the source so the global no longer points into the local vector once it is destroyed.
    g_TerrainCellSource = TerrainCellSource();
}

TEST(TeamSelection, ClickInsideAButtonsCornerChoosesItsTeam)
{
    struct Case { float x, y; bool down; uint8_t before, after; };
    // With width 800 the buttons meet at x = 400: the first spans 272 to 400, the second 400 to
    // 528, both 64 pixels down from y = 678.
    const Case kCases[] = {
        { 400.0f - 128.0f + 5.0f, 768.0f - 90.0f + 5.0f, true, 1, 0 },    // first button
        { 400.0f + 5.0f, 768.0f - 90.0f + 5.0f, true, 0, 1 },             // second button
        { 400.0f + 5.0f, 768.0f - 90.0f + 5.0f, false, 0, 0 },            // no click
        { 400.0f + 130.0f, 768.0f - 90.0f + 5.0f, true, 0, 0 },           // beyond the 128 x 64 area
        { 400.0f - 128.0f + 5.0f, 768.0f - 90.0f + 70.0f, true, 1, 1 },   // below it
    };
    for (const Case& c : kCases)
    {
        // A fresh screen per case, so no cursor or button state carries over.
        TeamSelectionScreen screen;
        screen.width = 800, screen.height = 768;
        screen.cursorX = c.x, screen.cursorY = c.y, screen.primaryButtonDown = c.down;
        // When no button is clicked the choice passed in comes back unchanged.
        EXPECT_EQ(ChooseTeamButton(screen, c.before), c.after) << c.x << "," << c.y;
    }
}
