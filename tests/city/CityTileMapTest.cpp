// The tile map: which tiles are set and how, the generation with and without
// a tile set, the named points, and the world reset's own work on the map.
#include "city/CityObject.h"
#include "city/CityTileMap.h"
#include "city/CityTileSet.h"
#include "city/WorldStart.h"
#include "engine/GameEngine.h"
#include "models/VX_Model.h"
#include "platform/system/Random.h"
#include "tests/support/WorldHarness.h"
#include "world/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace
{
    const int kLoadedTypes = 50;
}

// A tile set of the test's own: empty models for the types it names, the
// loaded count at 50, a map of the size it asks for and the generator seeded.
class CityTileMapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedLoaded = g_LoadedCityTileTypes;
        m_SavedHeight = g_Engine.m_TerrainHeights[0];
        g_LoadedCityTileTypes = kLoadedTypes;
        memset(g_City.m_TileMap, 0, sizeof(g_City.m_TileMap));
        ResetNamedPoints(&g_City);
        SetCityMapSize(1);
        sys::srand(7);
        ClearConsole();
    }

    void TearDown() override
    {
        for (int type : m_Types)
        {
            g_CityTileSet[type].model = nullptr;
            g_CityTileSet[type].category = 0;
        }
        g_LoadedCityTileTypes = m_SavedLoaded;
        g_Engine.m_TerrainHeights[0] = m_SavedHeight;
        memset(g_City.m_TileMap, 0, sizeof(g_City.m_TileMap));
        ResetNamedPoints(&g_City);
        SetCityMapSize(1);
        sys::srand(1);
    }

    void GiveModel(int type, uint8_t category = 1)
    {
        m_Models.push_back(std::make_unique<CModel>());
        m_Models.back()->Init();
        g_CityTileSet[type].model = m_Models.back().get();
        g_CityTileSet[type].category = category;
        m_Types.push_back(type);
    }

    void MarkCell(int x, int y)
    {
        g_City.Cell(x, y).tileType = 255;
        g_City.Cell(x, y).rotation = -1.0f;
    }

private:
    std::vector<std::unique_ptr<CModel>> m_Models;
    std::vector<int>                     m_Types;
    int32_t                              m_SavedLoaded = 0;
    float                                m_SavedHeight = 0.0f;
};

// Types at or below 0 become 0, types at or above the loaded count become
// the empty building; positions outside the map and types without a model
// change nothing.
TEST_F(CityTileMapTest, SetCityTileClampsTheTypeAndIgnoresWhatItCannotSet)
{
    GiveModel(0);
    GiveModel(7);
    GiveModel(kEmptyBuildingTileType);
    struct Case
    {
        int     type, x, y;
        uint8_t cellType;   // 255: the cell is left as it was
    };
    const Case cases[] = {
        { -5, 0, 0, 0 },
        { 0, 0, 0, 0 },
        { 7, 0, 0, 7 },
        { kLoadedTypes, 0, 0, kEmptyBuildingTileType },
        { 200, 0, 0, kEmptyBuildingTileType },
        { 8, 0, 0, 255 },    // no model
        { 7, 1, 0, 255 },    // outside a map of one tile
        { 7, 0, -1, 255 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.x << ", " << c.y);
        MarkCell(0, 0);
        SetCityTile(&g_City, c.type, c.x, c.y, 90.0f);
        EXPECT_EQ(g_City.Cell(0, 0).tileType, c.cellType);
        EXPECT_EQ(g_City.Cell(0, 0).rotation, c.cellType == 255 ? -1.0f : 90.0f);
    }
}

// A tile that is set starts without nodes or links.
TEST_F(CityTileMapTest, ASetTileStartsWithoutNodes)
{
    GiveModel(7);
    CityMapCell& cell = g_City.Cell(0, 0);
    memset(&cell, 0x55, sizeof(cell));
    SetCityTile(&g_City, 7, 0, 0, 180.0f);
    EXPECT_EQ(cell.humanNodeCount, 0);
    EXPECT_EQ(cell.trafficNodeCount, 0);
    for (int i = 0; i < kCityTileNodeLinks; ++i)
    {
        EXPECT_EQ(cell.humanNodeLinks[i], -1);
        EXPECT_EQ(cell.trafficNodeLinks[i], -1);
    }
    EXPECT_EQ(cell.spare[0], -1);
    EXPECT_EQ(cell.spare[1], -1);
    EXPECT_EQ(cell.condition, 100);
}

// On a map of more than one tile every position has a cell of its own.
TEST_F(CityTileMapTest, EveryTileOfALargerMapHasItsOwnCell)
{
    GiveModel(3);
    GiveModel(4);
    GiveModel(5);
    SetCityMapSize(4);
    SetCityTile(&g_City, 3, 1, 0, 0.0f);
    SetCityTile(&g_City, 4, 0, 1, 0.0f);
    SetCityTile(&g_City, 5, 3, 3, 0.0f);
    EXPECT_EQ(g_City.Cell(1, 0).tileType, 3);
    EXPECT_EQ(g_City.Cell(0, 1).tileType, 4);
    EXPECT_EQ(g_City.Cell(3, 3).tileType, 5);
    EXPECT_EQ(g_City.Cell(0, 0).tileType, 0);
}

// Without a tile set (as in the game) generation ends, lays no border and
// says so.
TEST_F(CityTileMapTest, GenerationWithoutATileSetEndsAndSkipsTheBorder)
{
    EXPECT_EQ(PickRandomBorderTileType(), -1);
    g_GameWorld.GenerateCityTileMap();
    EXPECT_TRUE(ConsoleHas("border skipped"));
    EXPECT_EQ(g_City.Cell(0, 0).tileType, 0);
}

// A map of one tile stamps no block; the border sets its one cell four
// times, each from the shop types that have a model.
TEST_F(CityTileMapTest, AOneTileMapGetsOnlyItsBorder)
{
    GiveModel(2, 2);
    GiveModel(3, 2);
    GiveModel(8, 4);
    GiveModel(kEmptyBuildingTileType, 2);   // the empty building is never a border
    std::set<int> picked;
    for (int i = 0; i < 40; ++i)
        picked.insert(PickRandomBorderTileType());
    EXPECT_EQ(picked, (std::set<int>{ 2, 3 }));

    // Four draws, one a side, and nothing else draws: the cell holds the
    // fourth, and the generator stands four draws on.
    sys::srand(11);
    g_GameWorld.GenerateCityTileMap();
    const uint8_t placed = g_City.Cell(0, 0).tileType;
    const int after = sys::rand();
    sys::srand(11);
    int draws[5];
    for (int& draw : draws)
        draw = sys::rand();
    EXPECT_EQ(placed, draws[3] % 2 == 0 ? 2 : 3);
    EXPECT_EQ(after, draws[4]);
    EXPECT_FALSE(ConsoleHas("border skipped"));
}

// On a larger map the blocks carry their road frame where the border does
// not cover it.
TEST_F(CityTileMapTest, BlocksOfALargerMapCarryTheirRoadFrame)
{
    for (int type : { 1, 8, 25 })
        GiveModel(type, 1);
    GiveModel(2, 2);
    SetCityMapSize(8);
    g_GameWorld.GenerateCityTileMap();
    struct Tile
    {
        int     x, y;
        uint8_t type;
        float   rotation;
    };
    const Tile frame[] = { { 4, 4, 8, 0.0f }, { 5, 4, 1, 0.0f }, { 6, 4, 25, 0.0f },
                           { 4, 5, 1, 90.0f }, { 4, 6, 25, 90.0f } };
    for (const Tile& t : frame)
    {
        EXPECT_EQ(g_City.Cell(t.x, t.y).tileType, t.type) << t.x << ", " << t.y;
        EXPECT_EQ(g_City.Cell(t.x, t.y).rotation, t.rotation) << t.x << ", " << t.y;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g_City.Cell(i, 7).tileType, 2) << i;   // the border's one shop type
}

// The named points: the first free record or the one with the same keys
// takes a name; a thirteenth pair of keys is ignored; clearing keys that no
// record holds changes nothing.
TEST_F(CityTileMapTest, NamedPointsKeepTwelveKeysAndReplaceTheirNames)
{
    for (int i = 0; i < kCityNamedPoints; ++i)
        SetNamedPoint(&g_City, ("Point " + std::to_string(i)).c_str(), static_cast<int8_t>(i), 1);
    SetNamedPoint(&g_City, "Thirteenth", 40, 40);
    SetNamedPoint(&g_City, "Renamed", 3, 1);
    for (int i = 0; i < kCityNamedPoints; ++i)
    {
        EXPECT_EQ(g_City.m_NamedPoints[i].used, 1);
        EXPECT_STRNE(g_City.m_NamedPoints[i].name, "Thirteenth");
    }
    EXPECT_STREQ(g_City.m_NamedPoints[3].name, "Renamed");

    CityNamedPoint before[kCityNamedPoints];
    memcpy(before, g_City.m_NamedPoints, sizeof(before));
    ClearNamedPoint(&g_City, 40, 40);
    EXPECT_EQ(memcmp(before, g_City.m_NamedPoints, sizeof(before)), 0);

    ClearNamedPoint(&g_City, 5, 1);
    EXPECT_EQ(g_City.m_NamedPoints[5].used, 0);
    EXPECT_STREQ(g_City.m_NamedPoints[5].name, kUnnamedPointName);
    SetNamedPoint(&g_City, "Again", 40, 40);   // the freed record takes it
    EXPECT_STREQ(g_City.m_NamedPoints[5].name, "Again");

    const std::string longName(300, 'n');
    SetNamedPoint(&g_City, longName.c_str(), 40, 40);
    EXPECT_EQ(strlen(g_City.m_NamedPoints[5].name), static_cast<size_t>(kNamedPointNameLength - 1));
}

// The world reset frees the named points and the city's lists and zeroes
// the height samples under the map.
TEST_F(CityTileMapTest, TheWorldResetFreesTheMapsPointsAndLists)
{
    SetNamedPoint(&g_City, "Bank", 2, 2);
    g_City.m_TrafficNodes.items.resize(4);
    g_City.m_TrafficNodes.count = 4;
    g_City.m_Marks.items.push_back(CityMark{ D3DXVECTOR3(1.0f, 2.0f, 3.0f), "mark" });
    g_City.m_Marks.count = 1;
    g_City.m_NamedPointCount = 3;
    g_Engine.m_TerrainHeights[0] = 123.0f;
    MarkWorldStarted();

    g_GameWorld.ClearCityTileMap();

    EXPECT_FALSE(IsWorldStarted());
    EXPECT_EQ(g_City.m_NamedPoints[0].used, 0);
    EXPECT_STREQ(g_City.m_NamedPoints[0].name, kUnnamedPointName);
    EXPECT_EQ(g_City.m_NamedPointCount, kCityNamedPoints);
    EXPECT_EQ(g_City.m_TrafficNodes.count, 0);
    EXPECT_TRUE(g_City.m_TrafficNodes.items.empty());
    EXPECT_TRUE(g_City.m_Marks.items.empty());
    EXPECT_EQ(g_Engine.m_TerrainHeights[0], 0.0f);
}
