// The tile set's loader on models the test writes, and the city object: its
// session reset and the per-frame city step with its movers.
#include "city/CityObject.h"
#include "city/CityTileMap.h"
#include "city/CityTileSet.h"
#include "city/WorldStart.h"
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "models/MS3DWriter.h"
#include "models/VX_Model.h"
#include "platform/system/Random.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // A tile model of three groups, "base", "collision" and "roof", each
    // one box; the roof's top at 2 model units.
    std::string TileModelBytes()
    {
        MS3DFileData file;
        const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
        const int material = CMS3DWriter::AddMaterial(&file, "m", "tile.tga", grey);
        const float a0[3] = { -0.5f, 0.0f, -0.5f }, a1[3] = { 0.5f, 1.0f, 0.5f };
        const float c0[3] = { 0.0f, 0.0f, 0.0f }, c1[3] = { 0.25f, 0.5f, 0.125f };
        const float r0[3] = { -0.5f, 1.0f, -0.5f }, r1[3] = { 0.5f, 2.0f, 0.5f };
        CMS3DWriter::AddBox(&file, "base", a0, a1, material, -1);
        CMS3DWriter::AddBox(&file, "collision", c0, c1, material, -1);
        CMS3DWriter::AddBox(&file, "roof", r0, r1, material, -1);
        std::vector<uint8_t> bytes;
        CMS3DWriter::WriteMemory(file, &bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    std::vector<std::string> g_EffectCalls;
    bool                     g_RoundOver = false;   // what the city is told of the round
}

class CityTileSetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WorldHarnessSettings settings;
        settings.m_bCity = false;
        settings.m_bPhysics = false;
        m_pHarness = std::make_unique<CWorldHarness>(settings);
        ASSERT_TRUE(m_pHarness->Ready());
        m_SavedLoaded = g_LoadedCityTileTypes;
        g_LoadedCityTileTypes = 0;
        m_pHarness->Root().WriteFile("data/models/tiles/tile.ms3d", TileModelBytes());
        ClearConsole();
    }

    void TearDown() override
    {
        for (int type : { 2, 36, 40, kEmptyBuildingTileType })
            ReleaseCityTileType(type);
        g_LoadedCityTileTypes = m_SavedLoaded;
        m_pHarness.reset();
    }

    std::unique_ptr<CWorldHarness> m_pHarness;

private:
    int32_t m_SavedLoaded = 0;
};

// A model that does not load leaves its type missing: no model, no
// collision, not counted, so no tile of it is ever set.
TEST_F(CityTileSetTest, ATypeWhoseModelDoesNotLoadStaysMissing)
{
    EXPECT_FALSE(LoadCityTileMesh(40, "data\\models\\tiles\\absent.ms3d", 0, 1, 3, "Construction Site", -1, 3, 3));
    EXPECT_EQ(g_CityTileSet[40].model, nullptr);
    EXPECT_EQ(g_CityTileSet[40].collisionTriangles, nullptr);
    EXPECT_EQ(g_LoadedCityTileTypes, 0);
    EXPECT_TRUE(ConsoleHas("stays missing"));

    // A shop type collides as type 2; with type 2 missing it gets none.
    ASSERT_TRUE(LoadCityTileMesh(36, "data\\models\\tiles\\tile.ms3d", 0, 1, 2, "Gas Station", 13, 3, 3));
    EXPECT_EQ(g_CityTileSet[36].collisionTriangles, nullptr);
    EXPECT_EQ(g_CityTileSet[36].collisionVertexCount, 0);
    EXPECT_EQ(LoadCityTileMesh(300, "data\\models\\tiles\\tile.ms3d", 0, 1, 2, "Outside", -1, 1, 1), false);
}

// A loaded type keeps its row, its top height, and collision from its named
// collision group turned to the four rotations; type 100 loads but is not
// counted.
TEST_F(CityTileSetTest, ALoadedTypeHasItsRowTopHeightAndTurnedCollision)
{
    ASSERT_TRUE(LoadCityTileMesh(36, "data\\models\\tiles\\tile.ms3d", 0, 1, 3, "Gas Station", 13, 3, 3));
    const CityTileType& row = g_CityTileSet[36];
    EXPECT_STREQ(row.name, "Gas Station");
    EXPECT_EQ(row.shopIndex, 13);
    EXPECT_EQ(row.category, 3);
    EXPECT_EQ(row.blockWidth, 3.0f);
    EXPECT_NEAR(row.topHeight, 2.0f * kCityTileScale + kCityTileTopMargin, 1e-3f);
    EXPECT_EQ(g_LoadedCityTileTypes, 1);
    EXPECT_TRUE(ConsoleHas("Tile 36 - Mesh 1 - collision / 12 triangles"));
    EXPECT_TRUE(ConsoleHas("Tile 36 - 12 collision triangles"));
    ASSERT_EQ(row.collisionTriangleCount, 12);
    ASSERT_EQ(row.collisionVertexCount, 36);
    EXPECT_EQ(row.collisionTriangles[5].vertices[0], 15);
    EXPECT_EQ(row.collisionTriangles[5].vertices[2], 17);

    // The collision box spans x 0..0.25 and z 0..0.125 of the model; at 0
    // degrees z is mirrored, at 90 degrees x and z trade places.
    struct Span
    {
        float minX, maxX, minZ, maxZ;
    };
    const float s = kCityTileScale;
    const Span spans[2] = { { 0.0f, 0.25f * s, -0.125f * s, 0.0f }, { 0.0f, 0.125f * s, 0.0f, 0.25f * s } };
    for (int r = 0; r < 2; ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_NEAR(row.bounds[r].minimum.x, spans[r].minX, 1e-3f);
        EXPECT_NEAR(row.bounds[r].maximum.x, spans[r].maxX, 1e-3f);
        EXPECT_NEAR(row.bounds[r].minimum.z, spans[r].minZ, 1e-3f);
        EXPECT_NEAR(row.bounds[r].maximum.z, spans[r].maxZ, 1e-3f);
        EXPECT_NEAR(row.bounds[r].maximum.y, 0.5f * s, 1e-3f);
    }

    ASSERT_TRUE(LoadCityTileMesh(kEmptyBuildingTileType, "data\\models\\tiles\\tile.ms3d", 0, 1, 2, "Empty-Building",
                                 -1, 1, 1));
    EXPECT_NE(g_CityTileSet[kEmptyBuildingTileType].model, nullptr);
    EXPECT_EQ(g_CityTileSet[kEmptyBuildingTileType].collisionTriangles, nullptr);
    EXPECT_EQ(g_LoadedCityTileTypes, 1);
}

// The city object's frame: the view is kept, the movers move and are shown
// by their distance to the camera, and the shared generator moves on by the
// random advance.
class CityObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedFrameStep = g_FrameStep;
        m_SavedPaused = g_Engine.m_Paused;
        m_SavedConsole = g_Console.m_Visible;
        memcpy(m_SavedMovers, g_City.m_Movers, sizeof(m_SavedMovers));
        memset(g_City.m_Movers, 0, sizeof(g_City.m_Movers));
        SetCityMapSize(1);
        g_City.Cell(0, 0).openness = 200;
        g_FrameStep = 1.0;
        g_Engine.m_Paused = false;
        g_Console.m_Visible = false;
        g_RoundOver = false;
        g_CityWorldServices.m_pfnIsGameOver = [] { return g_RoundOver; };
        g_nRandomAdvance = 0;
        sys::srand(5);
    }

    void TearDown() override
    {
        g_FrameStep = m_SavedFrameStep;
        g_Engine.m_Paused = m_SavedPaused;
        g_Console.m_Visible = m_SavedConsole;
        memcpy(g_City.m_Movers, m_SavedMovers, sizeof(m_SavedMovers));
        g_City.Cell(0, 0).openness = 0;
        g_nRandomAdvance = 0;
        g_CityWorldServices = kGameCityWorldServices;
        sys::srand(1);
    }

private:
    double    m_SavedFrameStep = 1.0;
    bool      m_SavedPaused = false;
    bool      m_SavedConsole = false;
    CityMover m_SavedMovers[kCityMovers];
};

// Every frame draws exactly g_nRandomAdvance numbers when no mover runs.
TEST_F(CityObjectTest, TheFrameDrawsTheRandomAdvance)
{
    for (int advance : { 0, 1, 5 })
    {
        SCOPED_TRACE(advance);
        sys::srand(5);
        g_nRandomAdvance = advance;
        UpdateCityFrame(&g_City, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        const int next = sys::rand();
        sys::srand(5);
        for (int i = 0; i < advance; ++i)
            sys::rand();
        EXPECT_EQ(next, sys::rand());
    }
    EXPECT_EQ(g_CityViewPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

// A mover is visible beyond 50 from the camera, near up to 50, and hidden
// from 300 on or over a tile of openness 128 or less.
TEST_F(CityObjectTest, AMoversVisibilityFollowsItsDistanceAndTile)
{
    struct Case
    {
        float   distance;
        int32_t openness;
        float   visibility;
    };
    const Case cases[] = {
        { 10.0f, 200, 0.0f },  { 50.0f, 200, 0.0f },   { 51.0f, 200, 1.0f },
        { 299.0f, 200, 1.0f }, { 300.0f, 200, -1.0f }, { 100.0f, 128, -1.0f }, { 100.0f, 129, 1.0f },
    };
    const D3DXVECTOR3 camera(10.0f, 1600.0f, -20.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.distance << " from the camera, openness " << c.openness);
        g_City.Cell(0, 0).openness = c.openness;
        CityMover mover = {};
        mover.position = camera + D3DXVECTOR3(0.0f, c.distance, 0.0f);
        mover.active = 1;
        UpdateCityMover(&g_City, &mover, camera, 0.0f);
        EXPECT_EQ(mover.visibility, c.visibility);
        EXPECT_EQ(mover.tileX, 0);
        EXPECT_EQ(mover.tileZ, 0);
    }
}

// Active movers drive along their heading for the frame's time; they stand
// still while the console shows, the game is paused or the round is over,
// and inactive ones never move.
TEST_F(CityObjectTest, ActiveMoversDriveUnlessTheGameStands)
{
    struct Case
    {
        const char* name;
        bool        console, paused, over, active;
        bool        moves;
    };
    const Case cases[] = {
        { "running", false, false, false, true, true },  { "console", true, false, false, true, false },
        { "paused", false, true, false, true, false },   { "round over", false, false, true, true, false },
        { "inactive", false, false, false, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_Console.m_Visible = c.console;
        g_Engine.m_Paused = c.paused;
        g_RoundOver = c.over;
        CityMover& mover = g_City.m_Movers[7];
        mover = {};
        mover.heading = 90.0f;
        mover.active = c.active ? 1 : 0;
        UpdateCityFrame(&g_City, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        if (c.moves)
        {
            EXPECT_NEAR(mover.position.x, 0.0f, 1e-5f);
            EXPECT_NEAR(mover.position.z, 0.033333f, 1e-5f);
            EXPECT_GE(mover.heading, 90.0f);
            EXPECT_LT(mover.heading, 90.0f + 30.0f / 25.0f * 0.034f);
        }
        else
        {
            EXPECT_EQ(mover.position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(mover.heading, 90.0f);
        }
    }
}

// The session reset zeroes the counts and keeps the lists' memory, and
// clears the heat-blur sources and dynamic lights.
TEST_F(CityObjectTest, TheSessionResetZeroesCountsAndKeepsTheLists)
{
    g_EffectCalls.clear();
    g_CityWorldServices.m_pfnClearHeatBlurSources = [] { g_EffectCalls.push_back("heat blur"); };
    g_CityWorldServices.m_pfnClearDynamicLights = [] { g_EffectCalls.push_back("lights"); };
    CCityObject city;
    EXPECT_STREQ(city.m_Name, kDefaultCityName);
    EXPECT_EQ(city.m_NamedPointCount, kCityNamedPoints);
    city.m_HumanNodes.items.resize(8);
    city.m_HumanNodes.count = 8;
    city.m_Marks.items.resize(2);
    city.m_Marks.count = 2;
    city.m_MarkCounters[0] = 4;
    city.m_MarkCounters[1] = 5;
    const D3DXVECTOR3* memory = city.m_HumanNodes.items.data();

    city.ResetSessionEffects();

    EXPECT_EQ(city.m_HumanNodes.count, 0);
    EXPECT_EQ(city.m_Marks.count, 0);
    EXPECT_EQ(city.m_HumanNodes.items.size(), 8u);
    EXPECT_EQ(city.m_HumanNodes.items.data(), memory);
    EXPECT_EQ(city.m_MarkCounters[0], 0);
    EXPECT_EQ(city.m_MarkCounters[1], 0);
    EXPECT_EQ(g_EffectCalls, (std::vector<std::string>{ "heat blur", "lights" }));
}
