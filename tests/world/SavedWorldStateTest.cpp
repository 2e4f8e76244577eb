/*
 * Tests the world state record. Saves and loads round-trip through data\maps\Test.xml in the
 * harness root. A map holding bad, out-of-range or outside-the-tree values loads only what passes
 * its checks. ApplyWorldState calls its service hooks in a fixed order, and CaptureWorldState
 * copies the live entities. The world name is turned into a path name, and file names are held
 * inside the data tree. The fixture empties the apply services so that apply calls no game systems
 * unless a test installs them.
 */
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "terrain/Sky.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/DataTreePaths.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"
#include "world/WorldTriggers.h"

#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    // A harness with 266 prop types named "Type0" to "Type265" and a world
    // named "Test"; the world triggers and the controlled entity are put
    // back afterwards.
    class SavedWorldStateTest : public EntityHarnessTest
    {
    protected:
        // The world name "Test" makes GetWorldStatePath name the file that WriteMap and ReadMap
        // touch. Triggers are cleared so none left by an earlier test are counted.
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            m_pHarness->MakeDescriptionList(kMaxEntityTypes);
            SetCurrentWorldName("Test");
            ClearWorldTriggers();
            // Every apply hook is empty here, so ApplyWorldState only places entities unless a
            // test fills the hooks in.
            g_SavedWorldApplyServices = {};
        }

        void TearDown() override
        {
            // The controlled entity pointer is cleared before the harness tears down the entities
            // it might point to.
            g_pControlledEntity = nullptr;
            g_SavedWorldApplyServices = kGameSavedWorldApplyServices;
            ClearWorldTriggers();
            SetCurrentWorldName("City");
            EntityHarnessTest::TearDown();
        }

        // The forward-slash path names the same file as the loader's backslash path
        // "data\\maps\\Test.xml".
        void WriteMap(const std::string& text) const { m_pHarness->Root().WriteFile("data/maps/Test.xml", text); }
        std::string ReadMap() const { return m_pHarness->Root().ReadFile("data/maps/Test.xml"); }

        // Only the slot, type, team and position are set; every other field keeps its default.
        static WorldStateEntity Entry(int16_t slot, uint16_t type, uint8_t team, const D3DXVECTOR3& position)
        {
            WorldStateEntity entry;
            entry.Slot = slot;
            entry.Type = type;
            entry.Team = team;
            entry.Position = position;
            return entry;
        }
    };

    bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }
}

TEST_F(SavedWorldStateTest, SaveAndLoadKeepTheWorld)
{
    SavedWorldState saved;
    saved.StateName = "Harbour";
    saved.GameplayDefinitionFile.FileName = "data\\campaign.xml";
    saved.EnvironmentSetting = 3;
    saved.HasWaterPlane = true;
    saved.WaterHeight = 12.5f;
    saved.ControlledEntityIndex = 917;
    saved.BlueTeamSpawnSize = 40.0f;
    saved.ViewMatrix.m[0][0] = 2.0f;
    // Team 255 is written as "-1" and read back as 255. The x of 12345.678 is written with six
    // significant digits as "12345.7", which is the value that comes back.
    saved.Entities.push_back(Entry(917, 7, 255, D3DXVECTOR3(12345.678f, 2.0f, -3.0f)));
    // Type 260 checks that types are neither written nor read as a single byte.
    saved.Entities.push_back(Entry(1000, 260, 1, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));   // a type above 255
    AddWorldTrigger(InitWorldTrigger("Gate", WorldTrigger().m_Transform, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));
    ASSERT_TRUE(SaveWorldState(nullptr, &saved));

    const std::string file = ReadMap();
    EXPECT_TRUE(Contains(file, "<Type7 ID=\"917\" Team=\"-1\" PositionX=\"12345.7\"")) << file;
    EXPECT_TRUE(Contains(file, "<Type260 ID=\"1000\" Team=\"1\"")) << file;
    EXPECT_TRUE(Contains(file, "ViewMatrix=\"2.000000 0.000000 ")) << file;
    EXPECT_TRUE(Contains(file, "<!-- WARNING: DO NOT MANUALLY EDIT THIS FILE! -->")) << file;

    // The triggers are cleared first, so the single trigger seen after loading must have come from
    // the file.
    ClearWorldTriggers();
    SavedWorldState loaded;
    ASSERT_TRUE(LoadWorldState(nullptr, &loaded));
    EXPECT_EQ(loaded.StateName, "Harbour");
    EXPECT_EQ(loaded.GameplayDefinitionFile.FileName, "data\\campaign.xml");
    EXPECT_EQ(loaded.EnvironmentSetting, 3);
    EXPECT_TRUE(loaded.HasWaterPlane);
    EXPECT_FLOAT_EQ(loaded.WaterHeight, 12.5f);
    EXPECT_EQ(loaded.ControlledEntityIndex, 917);
    EXPECT_FLOAT_EQ(loaded.ViewMatrix.m[0][0], 0.0f);   // the matrices stay in the file only
    ASSERT_EQ(loaded.Entities.size(), 2u);
    EXPECT_EQ(loaded.Entities[0].Slot, 917);
    EXPECT_EQ(loaded.Entities[0].Team, 255);
    EXPECT_FLOAT_EQ(loaded.Entities[0].Position.x, 12345.7f);
    EXPECT_EQ(loaded.Entities[1].Type, 260);
    EXPECT_EQ(loaded.Entities[1].Slot, 1000);
    ASSERT_EQ(GetWorldTriggerCount(), 1);
    EXPECT_EQ(GetWorldTrigger(0)->m_Name, "Gate");
    EXPECT_FLOAT_EQ(GetWorldTrigger(0)->m_Extents.y, 2.0f);
    EXPECT_TRUE(ConsoleHas("LOADED World State from 'data\\maps\\Test.xml'! ( 2 entities )"));
}

// SaveWorldState fills in the digest of each named data file in the record it is given. The
// three-byte file gets its hex digest, while the file that does not exist gets an empty one.
TEST_F(SavedWorldStateTest, SaveRecordsTheDigestsOfTheDataFiles)
{
    m_pHarness->Root().WriteFile("data/campaign.xml", "abc");
    SavedWorldState saved;
    saved.GameplayDefinitionFile.FileName = "data\\campaign.xml";
    saved.BinaryWorldFile.FileName = "data\\maps\\missing.bin";
    ASSERT_TRUE(SaveWorldState(nullptr, &saved));
    EXPECT_STREQ(saved.GameplayDefinitionFile.FileMD5, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_STREQ(saved.BinaryWorldFile.FileMD5, "");
}

// The save writes a temporary file and renames it: when the write cannot
// happen the map on disk is the one that was there.
TEST_F(SavedWorldStateTest, FailedSaveKeepsThePreviousMap)
{
    WriteMap("<SavedWorldState/>");
    // The file inside "Test.xml.tmp" makes that name a folder, so the temporary file cannot be
    // opened for writing.
    m_pHarness->Root().WriteFile("data/maps/Test.xml.tmp/blocker", "");   // the temporary name is a folder
    SavedWorldState saved;
    EXPECT_FALSE(SaveWorldState(nullptr, &saved));
    EXPECT_EQ(ReadMap(), "<SavedWorldState/>");
}

// Each hostile value gets its own treatment. The 300-character digest is cut to kMd5TextLength - 1
// characters, and the missing binary digest reads "NOT_FOUND_IN_FILE". Both file names point
// outside the data tree and are emptied. The 1e9 spawn size is clamped to kMaxSpawnZoneSize, and
// -5 is raised to 0. FogDistance "inf" is made finite.
TEST_F(SavedWorldStateTest, HostileMapLoadsWhatIsSound)
{
    const std::string longDigest(300, 'a');
    WriteMap("<?xml version=\"1.0\"?><SavedWorldState>"
             "<Header StateName=\"H\" EntityDescriptionFileMD5=\"" + longDigest + "\""
             " GameplayDefinitionFileName=\"..\\..\\etc\\passwd\" BinaryWorldFileName=\"/etc/shadow\""
             " EnvironmentSetting=\"99\" ControlledEntityIndex=\"5000\" WaterHeight=\"nan\""
             " BlueTeamSpawnSize=\"1e9\" RedTeamSpawnSize=\"-5\" FogDistance=\"inf\"/>"
             "<EntityList>"
             "<Type1 ID=\"5000\"/><Type2 ID=\"-1\"/><Type3 ID=\"4\"/><Type4 ID=\"4\"/>"
             "<NoSuchType ID=\"6\"/><Type5 ID=\"7\" PositionY=\"nan\"/><Type6/>"
             "</EntityList>"
             "<GameplayTriggers><Trigger Name=\"OnlyName\"/><Trigger Name=\"Bad\" ExtentX=\"nan\"/></GameplayTriggers>"
             "</SavedWorldState>");
    SavedWorldState loaded;
    // These preset values show that a rejected EnvironmentSetting of 99 and a WaterHeight of nan
    // leave the earlier values in place. An out-of-range controlled index becomes -1 instead.
    loaded.EnvironmentSetting = 2;
    loaded.WaterHeight = 4.0f;
    ASSERT_TRUE(LoadWorldState(nullptr, &loaded));

    EXPECT_EQ(std::string(loaded.EntityDescriptionFile.FileMD5), std::string(kMd5TextLength - 1, 'a'));
    EXPECT_STREQ(loaded.BinaryWorldFile.FileMD5, "NOT_FOUND_IN_FILE");
    EXPECT_EQ(loaded.GameplayDefinitionFile.FileName, "");
    EXPECT_EQ(loaded.BinaryWorldFile.FileName, "");
    EXPECT_EQ(loaded.EnvironmentSetting, 2);
    EXPECT_EQ(loaded.ControlledEntityIndex, -1);
    EXPECT_FLOAT_EQ(loaded.WaterHeight, 4.0f);
    EXPECT_TRUE(std::isfinite(loaded.FogDistance));
    EXPECT_FLOAT_EQ(loaded.BlueTeamSpawnSize, kMaxSpawnZoneSize);
    EXPECT_FLOAT_EQ(loaded.RedTeamSpawnSize, 0.0f);

    // Kept: Type3 in slot 4, Type5 in slot 7 (its bad height at the default),
    // Type6 in any free slot.
    ASSERT_EQ(loaded.Entities.size(), 3u);
    // The entity list drops IDs 5000 and -1 as outside 0 to 1023, the second ID 4 (Type4) as a
    // repeat, and the unknown NoSuchType. It keeps Type6, which has no ID, with slot -1.
    EXPECT_EQ(loaded.Entities[0].Type, 3);
    EXPECT_EQ(loaded.Entities[0].Slot, 4);
    EXPECT_EQ(loaded.Entities[1].Slot, 7);
    EXPECT_FLOAT_EQ(loaded.Entities[1].Position.y, 0.0f);
    EXPECT_EQ(loaded.Entities[2].Slot, -1);
    EXPECT_TRUE(ConsoleHas("ID 5000 outside 0 to 1023"));
    EXPECT_TRUE(ConsoleHas("ID -1 outside 0 to 1023"));
    EXPECT_TRUE(ConsoleHas("repeats ID 4"));
    EXPECT_TRUE(ConsoleHas("ERROR! Entity 'NoSuchType' cannot be found in current entity decription file!"));

    ASSERT_EQ(GetWorldTriggerCount(), 2);
    const WorldTrigger* only = GetWorldTrigger(0);
    // A trigger with only a name gets an identity transform and zero extents, and a nan extent is
    // also read as 0.
    EXPECT_FLOAT_EQ(only->m_Transform.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(only->m_Transform.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(only->m_Extents.x, 0.0f);
    EXPECT_FLOAT_EQ(GetWorldTrigger(1)->m_Extents.x, 0.0f);

    // Apply puts the slot -1 entry into a free slot, which makes three entities. With index -1, no
    // entity is controlled.
    ApplyWorldState(nullptr, loaded);
    ASSERT_NE(g_pEntities[4], nullptr);
    EXPECT_EQ(g_pEntities[4]->m_Type, 3);
    EXPECT_NE(g_pEntities[7], nullptr);
    EXPECT_EQ(CountEntities(), 3);
    EXPECT_EQ(g_pControlledEntity, nullptr);
}

// An entity placed beyond the terrain's extent (or too far above or below
// it) is skipped with a line naming it and its position; one on the very
// edge is kept.
TEST_F(SavedWorldStateTest, EntitiesBeyondTheWorldAreSkipped)
{
    // The world reaches 25600 units each way. Type2 at -25600.5 lies just outside, while Type4 at
    // exactly +25600 and -25600, at a height of 1500, is kept.
    WriteMap("<?xml version=\"1.0\"?><SavedWorldState><Header StateName=\"B\"/>"
             "<EntityList>"
             "<Type1 ID=\"1\" PositionX=\"1e30\"/>"
             "<Type2 ID=\"2\" PositionZ=\"-25600.5\"/>"
             "<Type3 ID=\"3\" PositionY=\"1e30\"/>"
             "<Type4 ID=\"4\" PositionX=\"25600\" PositionZ=\"-25600\" PositionY=\"1500\"/>"
             "</EntityList></SavedWorldState>");
    SavedWorldState loaded;
    ASSERT_TRUE(LoadWorldState(nullptr, &loaded));
    ASSERT_EQ(loaded.Entities.size(), 1u);
    EXPECT_EQ(loaded.Entities[0].Slot, 4);
    EXPECT_TRUE(ConsoleHas("Entity 'Type1' (ID 1) at (1e+30, 0, 0) lies outside the world (25600 each way); skipped"));
    EXPECT_TRUE(ConsoleHas("Entity 'Type2' (ID 2) at (0, 0, -25600.5) lies outside the world"));
    EXPECT_TRUE(ConsoleHas("Entity 'Type3' (ID 3) at (0, 1e+30, 0) lies outside the world"));
}

TEST_F(SavedWorldStateTest, HeaderWithoutDigestsAndCommentLedListKeepEntities)
{
    // The comment node that opens the entity list means no entities are found. The loader warns of
    // an empty world and leaves the record's list alone, so the preset slot-9 entry survives and
    // Type1 is not read. The map has no GameplayTriggers element, which gives the second warning.
    WriteMap("<SavedWorldState><Header StateName=\"S\"/><EntityList><!-- none --><Type1 ID=\"3\"/></EntityList>"
             "</SavedWorldState>");
    SavedWorldState loaded;
    loaded.Entities.push_back(Entry(9, 2, 255, D3DXVECTOR3()));
    ASSERT_TRUE(LoadWorldState(nullptr, &loaded));
    EXPECT_STREQ(loaded.EntityDescriptionFile.FileMD5, "NOT_FOUND_IN_FILE");
    EXPECT_STREQ(loaded.GameplayDefinitionFile.FileMD5, "NOT_FOUND_IN_FILE");
    ASSERT_EQ(loaded.Entities.size(), 1u);
    EXPECT_EQ(loaded.Entities[0].Slot, 9);
    EXPECT_TRUE(ConsoleHas("WARNING! Unable to find any entities in XML file! (Empty World)"));
    EXPECT_TRUE(ConsoleHas("WARNING! Unable to find any gameplay triggers in XML file!"));
}

TEST_F(SavedWorldStateTest, MissingFileOrRootFailsTheLoad)
{
    SavedWorldState loaded;
    EXPECT_FALSE(LoadWorldState(nullptr, &loaded));
    EXPECT_TRUE(ConsoleHas("ERROR! Unable to LOAD World State XML file 'Test'!"));
    EXPECT_FALSE(LoadWorldState(nullptr, nullptr));
    EXPECT_FALSE(SaveWorldState(nullptr, nullptr));
}

TEST_F(SavedWorldStateTest, ApplyPlacesEntitiesControlsAndCallsTheWorldInOrder)
{
    // The hooks are plain function pointers, so the lambdas cannot capture and must record into a
    // static string.
    static std::string calls;
    calls.clear();
    g_SavedWorldApplyServices.m_pfnSetWorldSettings = [](const SavedWorldState& s) { calls += "settings" + std::to_string(s.EnvironmentSetting) + ","; };
    // At the physics reset the count is 1: the slot-20 entity is already gone and the slot-30 one
    // is already placed.
    g_SavedWorldApplyServices.m_pfnResetPhysicsWorld = [] { calls += std::to_string(CountEntities()) + "physics,"; };
    g_SavedWorldApplyServices.m_pfnRebuildWater = [] { calls += "water,"; };
    g_SavedWorldApplyServices.m_pfnApplyWeather = [](CGameEngine*) { calls += "weather,"; };
    g_SavedWorldApplyServices.m_pfnGenerateCityMarkers = [] { calls += "markers,"; };
    g_SavedWorldApplyServices.m_pfnCloseAllWindows = [] { calls += "close,"; };

    m_pHarness->SpawnPlain(1, 20);
    SavedWorldState state;
    state.EnvironmentSetting = 5;
    state.ControlledEntityIndex = 30;
    state.Entities.push_back(Entry(30, 2, 1, D3DXVECTOR3(5.0f, 6.0f, 7.0f)));
    // A second entry for slot 30 is refused, and the "was not placed" line is logged for it.
    state.Entities.push_back(Entry(30, 3, 1, D3DXVECTOR3()));   // refused by the table: no entity to name
    ApplyWorldState(nullptr, state);

    EXPECT_EQ(g_pEntities[20], nullptr);   // the previous world is gone
    ASSERT_NE(g_pEntities[30], nullptr);
    EXPECT_EQ(g_pEntities[30]->m_Team, 1);
    EXPECT_FLOAT_EQ(g_pEntities[30]->m_vPosition.z, 7.0f);
    EXPECT_EQ(g_pControlledEntity, g_pEntities[30]);
    EXPECT_EQ(calls, "settings5,1physics,water,weather,markers,close,");
    EXPECT_TRUE(ConsoleHas("was not placed"));
}

// The game's own answers: the world around the entities takes the record's
// weather, level flags, camera and spawn squares, and the physics world,
// the water and the weather are made again.
TEST_F(SavedWorldStateTest, GameApplySetsTheWorldAroundTheEntities)
{
    // Every global that the game's services change is saved here and put back at the end. The test
    // uses only EXPECT checks, so the restore always runs.
    const SavedWorldState savedWorld = g_SavedWorldState;
    const CSky savedSky = g_Sky;
    const TeamSpawnSquare savedSquares[2] = { g_TeamSpawnSquares[0], g_TeamSpawnSquares[1] };
    const D3DXVECTOR3 savedView = g_Engine.m_vViewPosition;
    const uint8_t savedDynamic = g_DynamicTimeOfDay;
    const int32_t savedHour = g_GameWorld.m_Hour, savedMinute = g_GameWorld.m_Minute;
    g_SavedWorldApplyServices = kGameSavedWorldApplyServices;

    SavedWorldState state;
    state.EnvironmentSetting = 3;
    state.IsArenaLevel = true;
    state.DynamicTimeOfDay = false;
    state.WaterHeight = 990.0f;
    state.CameraPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    state.BlueTeamSpawn = D3DXVECTOR3(100.0f, 1523.5f, 200.0f);
    // A size of 12.7 becomes 12 whole spawn cells.
    state.BlueTeamSpawnSize = 12.7f;
    state.RedTeamSpawn = D3DXVECTOR3(-100.0f, 1523.5f, -200.0f);
    state.RedTeamSpawnSize = 40.0f;
    state.Entities.push_back(Entry(950, 2, 0, D3DXVECTOR3(5.0f, 1600.0f, 7.0f)));
    ApplyWorldState(nullptr, state);

    EXPECT_NE(g_pEntities[950], nullptr);
    EXPECT_EQ(g_SavedWorldState.EnvironmentSetting, 3);
    EXPECT_TRUE(g_SavedWorldState.IsArenaLevel);
    EXPECT_FLOAT_EQ(g_SavedWorldState.WaterHeight, 990.0f);
    EXPECT_EQ(g_DynamicTimeOfDay, 0);
    EXPECT_EQ(g_Sky.m_EnvironmentSetting, 3);   // the weather was set from the new values
    EXPECT_TRUE(ConsoleHas("SETTING WEATHER CONDITION (3)"));
    EXPECT_EQ(g_Engine.m_vViewPosition, state.CameraPosition);
    EXPECT_EQ(g_TeamSpawnSquares[0].m_vPoint, state.BlueTeamSpawn);
    EXPECT_FLOAT_EQ(g_TeamSpawnSquares[0].m_Cells, 12.0f);   // whole cells
    EXPECT_FLOAT_EQ(g_TeamSpawnSquares[1].m_Cells, 40.0f);
    EXPECT_TRUE(ConsoleHas("CHavok::Resetting physics world!"));
    EXPECT_FALSE(ConsoleHas("step skipped"));
    EXPECT_EQ(g_GUI.openCount, 0);

    g_SavedWorldState = savedWorld;
    g_Sky = savedSky;
    g_TeamSpawnSquares[0] = savedSquares[0];
    g_TeamSpawnSquares[1] = savedSquares[1];
    g_Engine.m_vViewPosition = savedView;
    g_DynamicTimeOfDay = savedDynamic;
    g_GameWorld.m_Hour = savedHour;
    g_GameWorld.m_Minute = savedMinute;
}

TEST_F(SavedWorldStateTest, CaptureTakesEveryEntityWithItsWholeType)
{
    // SpawnPlain takes the type and then the slot. Type 262 checks that capture keeps types above
    // a byte.
    m_pHarness->SpawnPlain(262, 40);
    CBaseEntity* entity = m_pHarness->SpawnPlain(5, 41);
    ASSERT_NE(entity, nullptr);
    entity->m_Team = 2;
    SavedWorldState state;
    CaptureWorldState("My World", "data\\c.xml", &state, 7.0f);
    // The space in "My World" becomes an underscore in the binary world file's name. No entity is
    // controlled, so the index is -1.
    EXPECT_EQ(state.BinaryWorldFile.FileName, "data\\maps\\My_World.bin");
    EXPECT_EQ(state.ControlledEntityIndex, -1);
    EXPECT_FLOAT_EQ(state.Timestamp, 7.0f);
    ASSERT_EQ(state.Entities.size(), 2u);
    EXPECT_EQ(state.Entities[0].Type, 262);
    EXPECT_EQ(state.Entities[1].Team, 2);
}

struct WorldNameCase { const char* given; const char* path; };
// Each path separator, dot, space or colon becomes an underscore. For example, "..\\..\\x" has six
// such characters before the x, giving "______x".
static const WorldNameCase kWorldNames[] = {
    { "City", "data\\maps\\City.xml" },
    { "..\\..\\x", "data\\maps\\______x.xml" },
    { "/etc/passwd", "data\\maps\\_etc_passwd.xml" },
    { "a b:c", "data\\maps\\a_b_c.xml" },
};

TEST_F(SavedWorldStateTest, WorldNameIsMadeSafeForItsPath)
{
    for (const WorldNameCase& c : kWorldNames)
    {
        SetCurrentWorldName(c.given);
        EXPECT_EQ(GetWorldStatePath(), c.path) << c.given;
    }
    SetCurrentWorldName("");
    // The empty name is refused, so the previous name "a b:c" still gives the path. A
    // 500-character name is cut to kMaxWorldName characters.
    EXPECT_EQ(GetWorldStatePath(), "data\\maps\\a_b_c.xml");   // an empty name is refused
    SetCurrentWorldName(std::string(500, 'w').c_str());
    EXPECT_EQ(GetCurrentWorldName().size(), kMaxWorldName);
}

struct DataNameCase { const char* name; bool allowed; };
// "data\\..x.xml" is allowed because ".." there is part of a file name, not a path step. The name
// holding the control character \x01 is refused.
static const DataNameCase kDataNames[] = {
    { "data\\campaign.xml", true },     { "data/maps/City.bin", true },  { "data\\..x.xml", true },
    { "data\\..\\..\\x.xml", false },   { "..", false },                 { "/etc/passwd", false },
    { "\\\\server\\share", false },     { "C:\\x.xml", false },          { "", false },
    { "data\\a\x01.xml", false },
};

TEST(DataTreePaths, FileNamesStayInsideTheDataTree)
{
    for (const DataNameCase& c : kDataNames)
        EXPECT_EQ(IsDataTreeFileName(c.name, "CTest"), c.allowed) << c.name;
    // A name exactly kMaxDataFileName characters long is refused.
    EXPECT_FALSE(IsDataTreeFileName(std::string(kMaxDataFileName, 'a').c_str(), "CTest"));
}
