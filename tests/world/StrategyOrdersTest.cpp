/*
 * Checks the radial strategy menu in three parts: which commands OpenRadialMenu offers, what
 * IssueRadialCommand does for the teleport, waypoint and spawn commands, and how UpdateRadialMenu
 * treats clicks. The offered list depends on four things: what was clicked, whether an orderable
 * unit is selected, the walkable and road bytes of the clicked cell, and the connected flag. The
 * fixture saves those two bytes of the clicked cell in SetUp and puts them back in TearDown, since
 * the cases overwrite them. Cues and the connected state go through m_Record, and the clock moves
 * only through m_pWorld->Advance.
 */
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "terrain/TerrainTables.h"
#include "ui/GUI.h"
#include "tests/world/WorldRulesFixture.h"
#include "world/GameRules.h"
#include "world/StrategyOrders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // Every test clicks this point. Its terrain cell is the one whose walk and road bytes the
    // cases change.
    const float kPointX = 100.0f;
    const float kPointZ = -300.0f;

    // Shifts each coordinate by 25600 so points from -25600 on give a non-negative cell, divides
    // by the cell size and truncates. Cells are numbered row-major, x first: cellX *
    // kTerrainSamples + cellZ.
    int32_t CellOf(float x, float z)
    {
        auto cell = [](float v) { return static_cast<int32_t>((v + 25600.0f) / kTerrainCellSize); };
        return cell(x) * kTerrainSamples + cell(z);
    }

    // Copies only the first m_CommandCount entries, so a whole offered list can be compared with
    // one EXPECT_EQ.
    std::vector<int32_t> Offered()
    {
        return std::vector<int32_t>(g_RadialMenu.m_Commands, g_RadialMenu.m_Commands + g_RadialMenu.m_CommandCount);
    }

    class StrategyOrdersTest : public WorldRulesTest
    {
    protected:
        void SetUp() override
        {
            WorldRulesTest::SetUp();
            m_Cell = CellOf(kPointX, kPointZ);
            m_SavedWalk = g_WalkableTable[m_Cell];
            m_SavedRoad = g_RoadTable[m_Cell];
        }

        void TearDown() override
        {
            g_WalkableTable[m_Cell] = m_SavedWalk;
            g_RoadTable[m_Cell] = m_SavedRoad;
            WorldRulesTest::TearDown();
        }

        // Marks the unit selected only when Unit made one. Callers assert the result is not null
        // before using it.
        CBaseEntity* Selected(int32_t type, float x, float z)
        {
            CBaseEntity* unit = Unit(type, x, z, 0);
            if (unit)
                unit->m_bSelected = true;
            return unit;
        }

        int32_t m_Cell = 0;
        uint8_t m_SavedWalk = 0;
        uint8_t m_SavedRoad = 0;
    };
}

TEST(RadialCommandNames, TableAndFallback)
{
    // Indices 12 and -1 both fall back to the generic name, so 0..11 is the range the name table
    // covers.
    EXPECT_STREQ(GetRadialCommandName(0), "Close Menu");
    EXPECT_STREQ(GetRadialCommandName(4), "Move Here Using Roads");
    EXPECT_STREQ(GetRadialCommandName(9), "Destroy (Suicide)");
    EXPECT_STREQ(GetRadialCommandName(11), "Spawn Legion Hummer");
    EXPECT_STREQ(GetRadialCommandName(12), "Radial Command");
    EXPECT_STREQ(GetRadialCommandName(-1), "Radial Command");
}

// What the menu offers by what was clicked, what is selected and what lies
// under the point; the teleport and the spawns only offline.
TEST_F(StrategyOrdersTest, CommandLists)
{
    CBaseEntity* unit = Selected(kRulesHumanOrderable, 0.0f, -530.0f);
    // This selected unit is not of an orderable type. In the "nothing selected" case it is still
    // selected, yet the menu offers the unselected list, so a non-orderable selection counts as
    // none.
    CBaseEntity* plain = Unit(kFixtureSoldierType, 20.0f, -530.0f, 0);   // not an orderable type
    ASSERT_TRUE(unit && plain);
    plain->m_bSelected = true;
    struct Case
    {
        const char*          what;
        bool                 selected;
        int32_t              target;
        uint8_t              walk, road;
        bool                 connected;
        std::vector<int32_t> commands;
    };
    // Nonzero walk or road bytes mark the cell blocked. A blocked cell drops 3, and a blocked road
    // also drops 4. Being connected removes 2 from the selected list and 6, 7, 10 and 11 from the
    // unselected one.
    const Case kCases[] = {
        { "a unit clicked", true, unit->m_ID, 0, 0, false, { 0, 8, 9 } },
        { "open ground and road", true, -1, 0, 0, false, { 0, 1, 2, 3, 4 } },
        { "blocked ground, free road", true, -1, 1, 0, false, { 0, 1, 2, 4 } },
        { "blocked ground and road", true, -1, 1, 1, false, { 0, 1, 2 } },
        { "nothing selected", false, -1, 0, 0, false, { 0, 6, 7, 10, 11 } },
        { "connected with units", true, -1, 0, 0, true, { 0, 1, 3, 4 } },
        { "connected, nothing selected", false, -1, 0, 0, true, { 0 } },
    };
    for (const Case& c : kCases)
    {
        unit->m_bSelected = c.selected;
        g_WalkableTable[m_Cell] = c.walk;
        g_RoadTable[m_Cell] = c.road;
        m_Record.connected = c.connected;
        // Clearing the cues lets the open-cue count check exactly one cue per opening.
        m_Record.cues.clear();
        // A target of -1 means open ground was clicked. A unit's m_ID means that unit was clicked.
        OpenRadialMenu(kPointX, kFixtureGroundHeight, kPointZ, c.target);
        EXPECT_EQ(Offered(), c.commands) << c.what;
        EXPECT_EQ(g_RadialMenu.m_bOpen, 1) << c.what;
        EXPECT_EQ(m_Record.Count("Radial_Menu_Open"), 1) << c.what;
    }
}

// Nine selected units of one type stand in rows of four (trunc(sqrt 9) + 1),
// each spacing added before the unit is placed; the next type begins a
// spacing and 20 units further back.
TEST_F(StrategyOrdersTest, TeleportLaysOutTheSelectionInRows)
{
    std::vector<CBaseEntity*> troopers;
    for (int i = 0; i < 9; ++i)
        troopers.push_back(Selected(kRulesHumanOrderable, 10.0f * i, -530.0f));
    CBaseEntity* tank = Selected(kRulesVehicleOrderable, 0.0f, -600.0f);
    for (CBaseEntity* unit : troopers)
        ASSERT_NE(unit, nullptr);
    ASSERT_NE(tank, nullptr);
    OpenRadialMenu(kPointX, kFixtureGroundHeight, kPointZ, -1);
    IssueRadialCommand(RADIAL_DEBUG_TELEPORT);

    // Worked example: trooper 5 has row 1 and column 1, so it lands at (kPointX + 2s, kPointZ +
    // s). Trooper 0 sits one spacing from the point, not on it, because the spacing is added
    // before placing.
    const float s = 0.405f * troopers[0]->m_Size * 2.0f;
    ASSERT_GT(s, 0.0f);
    for (int i = 0; i < 9; ++i)
    {
        const int row = i / 4, column = i % 4;
        EXPECT_NEAR(troopers[i]->m_vPosition.x, kPointX + s * (column + 1), 1e-3) << i;
        EXPECT_NEAR(troopers[i]->m_vPosition.z, kPointZ + s * row, 1e-3) << i;
        EXPECT_NEAR(troopers[i]->m_vPosition.y, kGroundHeight, 1e-3) << i;
        // Every moved unit is stamped with the current time as its last input.
        EXPECT_EQ(troopers[i]->m_LastInputTime, m_pWorld->Now()) << i;
    }
    // The ninth closed no row: the type's gap comes after two full rows.
    const float tankSpacing = 0.225f * tank->m_Size * 2.0f;
    EXPECT_NEAR(tank->m_vPosition.x, kPointX + tankSpacing, 1e-3);
    EXPECT_NEAR(tank->m_vPosition.z, kPointZ + 2 * s + s + 20.0f, 1e-3);
    // The whole order gets one placement cue, not one per unit.
    EXPECT_EQ(m_Record.Count("RTS_Order_Place"), 1);
    EXPECT_EQ(g_RadialMenu.m_bOpen, 0);
    EXPECT_EQ(g_RadialMenu.m_LastCommandTime, m_pWorld->Now());
}

TEST_F(StrategyOrdersTest, OneUnitTeleportsOntoThePoint)
{
    CBaseEntity* unit = Selected(kRulesHumanOrderable, 0.0f, -530.0f);
    ASSERT_NE(unit, nullptr);
    // A lone unit lands exactly on the point, with no leading spacing, unlike the rows above. The
    // height passed here is not checked.
    OpenRadialMenu(kPointX, 1530.0f, kPointZ, -1);
    IssueRadialCommand(RADIAL_DEBUG_TELEPORT);
    EXPECT_NEAR(unit->m_vPosition.x, kPointX, 1e-3);
    EXPECT_NEAR(unit->m_vPosition.z, kPointZ, 1e-3);
    EXPECT_EQ(m_Record.Count("RTS_Order_Place"), 1);
}

// The waypoint moves nobody and so always answers with the failure cue, at
// most every 300 ms.
TEST_F(StrategyOrdersTest, WaypointAnswersWithTheFailureCue)
{
    Selected(kRulesHumanOrderable, 0.0f, -530.0f);
    // The advances add up, so commands go out at 0, 100 and 400 ms. The one at 100 falls inside
    // 300 ms of the cue at 0 and stays silent; the one at 400 sounds, which gives two cues.
    for (double gap : { 0.0, 100.0, 300.0 })
    {
        m_pWorld->Advance(gap);
        OpenRadialMenu(kPointX, kFixtureGroundHeight, kPointZ, -1);
        IssueRadialCommand(RADIAL_SET_WAYPOINT);
    }
    EXPECT_EQ(m_Record.Count("RTS_Order_Fail"), 2);
    EXPECT_EQ(m_Record.Count("RTS_Order_Place"), 0);
}

// Connected, a teleport and a spawn act on nothing: the server owns the
// shared entities.
TEST_F(StrategyOrdersTest, ConnectedTeleportAndSpawnDoNothing)
{
    CBaseEntity* unit = Selected(kRulesHumanOrderable, 0.0f, -530.0f);
    ASSERT_NE(unit, nullptr);
    const D3DXVECTOR3 before = unit->m_vPosition;
    m_Record.connected = true;
    // Counting before and after shows the spawn commands created nothing while connected.
    const int32_t entities = CountEntities();
    for (int32_t command : { RADIAL_DEBUG_TELEPORT, RADIAL_SPAWN_REBEL_HUMMER, RADIAL_SPAWN_LEGION_DROPSHIP })
    {
        OpenRadialMenu(kPointX, kFixtureGroundHeight, kPointZ, -1);
        IssueRadialCommand(command);
    }
    EXPECT_EQ(unit->m_vPosition.x, before.x);
    EXPECT_EQ(unit->m_vPosition.z, before.z);
    EXPECT_EQ(CountEntities(), entities);
}

TEST_F(StrategyOrdersTest, SpawnedVehiclesJoinTheirSide)
{
    // Rebel spawns go to team 1 and Legion spawns to team 0. Dropships come out open and hummers
    // closed.
    struct Case { int32_t command; int32_t type; uint8_t team; bool open; };
    const Case kCases[] = {
        { RADIAL_SPAWN_REBEL_DROPSHIP, kDropshipType, 1, true },
        { RADIAL_SPAWN_LEGION_DROPSHIP, kDropshipType, 0, true },
        { RADIAL_SPAWN_REBEL_HUMMER, kHummerType, 1, false },
        { RADIAL_SPAWN_LEGION_HUMMER, kHummerType, 0, false },
    };
    for (const Case& c : kCases)
    {
        // Emptying the table first leaves the spawned vehicle as the only entity, so the last
        // non-null slot found below is that vehicle.
        RemoveAllEntities();
        OpenRadialMenu(kPointX, kFixtureGroundHeight, kPointZ, -1);
        IssueRadialCommand(c.command);
        ASSERT_EQ(CountEntities(), 1) << c.command;
        CBaseEntity* spawned = nullptr;
        for (CBaseEntity* entity : g_pEntities)
            if (entity)
                spawned = entity;
        EXPECT_EQ(spawned->m_Type, c.type) << c.command;
        EXPECT_EQ(spawned->m_Team, c.team) << c.command;
        EXPECT_EQ(spawned->m_bOpen, c.open) << c.command;
        EXPECT_NEAR(spawned->m_vPosition.x, kPointX, 1e-3) << c.command;
        EXPECT_GE(spawned->m_Heading, 0.0f);
        EXPECT_LT(spawned->m_Heading, 360.0f);
        // The heading is in degrees, within [0, 360). The orientation's m[0][0] must equal its
        // cosine, so the matrix agrees with the heading.
        EXPECT_NEAR(spawned->m_matOrientation.m[0][0], std::cos(spawned->m_Heading * 3.14159265f / 180.0f), 1e-4);
    }
}

// With every networked slot taken the factory makes nothing; the spawn
// says so and nothing is written through the missing entity.
TEST_F(StrategyOrdersTest, SpawnWithAFullTableDoesNotCrash)
{
    // Bare entities fill every networked slot, each with an ID equal to its slot.
    for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
        g_pEntities[slot] = new CBaseEntity();
    for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
        g_pEntities[slot]->m_ID = slot;
    OpenRadialMenu(kPointX, kFixtureGroundHeight, kPointZ, -1);
    // With the table full the spawn commands are still offered. Only acting on them finds no room.
    EXPECT_EQ(Offered(), (std::vector<int32_t>{ 0, 6, 7, 10, 11 }));
    IssueRadialCommand(RADIAL_SPAWN_LEGION_HUMMER);
    EXPECT_EQ(CountEntities(), kNetworkedEntities);
    // These entities belong to the test, so it deletes them and nulls the slots before the fixture
    // tears down.
    for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
    {
        delete g_pEntities[slot];
        g_pEntities[slot] = nullptr;
    }
}

// The ring opens over 250 ms: a click then does nothing; afterwards a click
// outside every label closes the menu.
TEST_F(StrategyOrdersTest, ClicksWhileOpeningAreIgnored)
{
    OpenRadialMenu(kPointX, kFixtureGroundHeight, kPointZ, -1);
    g_Engine.m_GUI.lastMouseX = -5000.0f;   // far from every label
    g_Engine.m_GUI.lastMouseY = -5000.0f;
    // Timeline: the menu opens at t, a press at t+100 falls inside the 250 ms opening, and from
    // t+300 on the menu takes clicks.
    UpdateRadialMenu(false);
    m_pWorld->Advance(100.0);
    g_Engine.m_DirectInput.m_MouseState.buttons[0] = 0x80;
    UpdateRadialMenu(false);
    EXPECT_EQ(g_RadialMenu.m_bOpen, 1);
    g_Engine.m_DirectInput.m_MouseState.buttons[0] = 0;
    m_pWorld->Advance(200.0);
    UpdateRadialMenu(false);
    EXPECT_EQ(g_RadialMenu.m_bOpen, 1);
    g_Engine.m_DirectInput.m_MouseState.buttons[0] = 0x80;
    UpdateRadialMenu(true);                  // drawing only takes no click
    EXPECT_EQ(g_RadialMenu.m_bOpen, 1);
    g_Engine.m_DirectInput.m_MouseState.buttons[0] = 0;
    // A release is run through one update before a press that is meant to count.
    UpdateRadialMenu(false);
    g_Engine.m_DirectInput.m_MouseState.buttons[0] = 0x80;
    UpdateRadialMenu(false);
    EXPECT_EQ(g_RadialMenu.m_bOpen, 0);
    EXPECT_EQ(g_RadialMenu.m_LastCommandTime, m_pWorld->Now());
    // Closing moves the stored point's x to -9999.
    EXPECT_EQ(g_RadialMenu.m_vPoint.x, -9999.0f);
}
