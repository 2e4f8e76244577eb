// The tool windows' panels and the editor commands that hand their work on:
// each window names its tool; slider positions become values and captions
// (tile size, time of day); a sky chosen while its list is open waits for the
// list to close; the radius keys step at most once per 30 ms; the name typed
// into "File Operations" becomes the world's. The commands refuse what they
// must (equal slope limits, a prefix without files, a connected client) and
// otherwise reach their owners.
#include "tests/ui/GUITestSupport.h"

#include "city/ProceduralCityDebugDraw.h"
#include "city/RoadDebugDraw.h"
#include "editor/WorldEditor.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "physics/NavMesh.h"
#include "ui/EditorActions.h"
#include "ui/EditorServices.h"
#include "ui/EditorToolPanels.h"
#include "ui/MenuActions.h"
#include "ui/MenuFlowServices.h"
#include "ui/MenuWindows.h"
#include "ui/ScreenMessages.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Static recorders that the stubbed hooks write into, so the tests can see what the panels and
    // commands passed on. SetUp resets most of them. `prefix` is written by the import stub before
    // it is read, and `importAnswer` is set by the one test that uses it.
    struct Calls
    {
        // -100 is the "no tool named" mark: the window hook only ever passes the tools the cases
        // expect, so a value still at -100 after a pass means no tool was set.
        static inline int tool = -100;
        static inline int weather = 0;
        static inline int markers = 0;
        static inline int flushes = 0;
        static inline bool connected = false;
        static inline std::string prefix;
        static inline bool importAnswer = false;
        // Keeps the order of the city and camera-path calls, so one comparison checks both which
        // commands ran and in what sequence.
        static inline std::vector<std::string> log;
    };

    class EditorToolPanels : public GUITest
    {
    protected:
        // Every test starts with blank editor and saved-world hooks, so only the hooks filled in
        // here record anything. Tests that need the game's own hooks put `kGameEditorServices`
        // back themselves.
        void SetUp() override
        {
            GUITest::SetUp();
            Calls::tool = -100;
            Calls::weather = Calls::markers = Calls::flushes = 0;
            Calls::connected = false;
            Calls::log.clear();
            // Several tests write into the world settings, so a copy is kept for TearDown to
            // restore.
            m_SavedWorld = g_SavedWorldState;
            g_EditorServices = EditorServices{};
            g_EditorServices.m_pfnSetEditorTool = [](int tool) { Calls::tool = tool; };
            g_EditorServices.m_pfnFlushVirtualTextures = [] { ++Calls::flushes; };
            // Stands in for the terrain import: it records the prefix it was given and reports
            // files found or missing according to `importAnswer`.
            g_EditorServices.m_pfnImportTerrainTextures = [](const char* prefix) {
                Calls::prefix = prefix;
                return Calls::importAnswer;
            };
            g_EditorServices.m_pfnGenerateProceduralCity = [](bool cached) { Calls::log.push_back(cached ? "city 1" : "city 0"); };
            g_EditorServices.m_pfnClearCameraPath = [] { Calls::log.push_back("camera path"); };
            g_SavedWorldApplyServices = SavedWorldApplyServices{};
            g_SavedWorldApplyServices.m_pfnApplyWeather = [](CGameEngine*) { ++Calls::weather; };
            g_SavedWorldApplyServices.m_pfnGenerateCityMarkers = [] { ++Calls::markers; };
            m_SavedFlow = g_MenuFlowServices;
            g_MenuFlowServices.m_pfnIsClientConnected = [] { return Calls::connected; };
            // A key left held by an earlier test would otherwise step sliders during this test's
            // passes.
            std::memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof g_Engine.m_DirectInput.m_KeyState);
        }
        // Restores the game's hooks, the saved flow hooks and world state, and the defaults of the
        // settings that the pathfinding and time-of-day tests change. This keeps later tests from
        // starting in a changed world.
        void TearDown() override
        {
            std::memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof g_Engine.m_DirectInput.m_KeyState);
            g_EditorServices = kGameEditorServices;
            g_SavedWorldApplyServices = kGameSavedWorldApplyServices;
            g_MenuFlowServices = m_SavedFlow;
            g_SavedWorldState = m_SavedWorld;
            g_NavBuildSettings = NavBuildSettings();
            g_NavigationToolSettings = NavigationToolSettings();
            g_DynamicTimeOfDay = 1;
            GUITest::TearDown();
        }

        // Closing every window first makes the new window the topmost, so `TopmostWindow` yields
        // its slot. Callers assert that the slot is not negative.
        int Open(int id)
        {
            Gui().CloseAllWindows();
            Gui().OpenMenuWindow(id, -1.0f, -1.0f);
            return Gui().TopmostWindow();
        }
        // One input pass with the mouse away from every control.
        void Pass(int slot, double advanceMs = 20.0)
        {
            // The clock moves before the pass so that time-limited input sees the frame's length.
            // For example, the radius keys step at most once per 30 ms.
            m_Clock.m_Time += advanceMs;
            // The cursor far outside every window means no control takes a press. Only the values
            // a test wrote into controls directly change anything.
            TestMouse::cursor = POINT{ 5000, 5000 };
            TestMouse::held = false;
            Gui().UpdateWindowControls(slot);
        }
        // Returns a reference into the window's controls, so a test can write a slider position,
        // selection, state or text and read the caption back after a pass.
        CGUIControl& Control(int slot, int index) { return Gui().windows[slot].controls[index]; }

        SavedWorldState  m_SavedWorld;
        MenuFlowServices m_SavedFlow = {};
    };
}

// Each tool window, once it has had one pass, names its editor tool through the hook. The Tree and
// Rock window's mode list picks between two tools.
TEST_F(EditorToolPanels, EachToolWindowNamesItsTool)
{
    struct Case { int window; int tool; };
    const Case cases[] = {
        { MENU_WINDOW_TERRAIN_TOOL, 1 },     { MENU_WINDOW_ENTITY_TOOL, 2 },
        { MENU_WINDOW_TREE_AND_ROCK_TOOL, 4 }, { MENU_WINDOW_GAMEPLAY_TOOL, 6 },
        { MENU_WINDOW_SVG_ROAD_SYSTEM, 7 },  { MENU_WINDOW_PATHFINDING_TOOL, 9 },
        { MENU_WINDOW_NAVIGATION_AND_CROWD_TOOL, 9 }, { MENU_WINDOW_PROCEDURAL_BUILDINGS, 10 },
        { MENU_WINDOW_VIEW_ELEMENTS, -100 }, // names none
    };
    for (const Case& c : cases)
    {
        // Reset before each window, so a window that names no tool leaves the -100 mark rather
        // than the previous window's tool.
        Calls::tool = -100;
        const int slot = Open(c.window);
        ASSERT_GE(slot, 0) << c.window;
        Pass(slot);
        EXPECT_EQ(Calls::tool, c.tool) << Gui().windows[slot].title;
    }
    const int slot = Open(MENU_WINDOW_TREE_AND_ROCK_TOOL);
    // Switching the list to its second entry moves the named tool from 4 to 5.
    Control(slot, 6).selection = 1.0f;   // "Erase Markers"
    Pass(slot);
    EXPECT_EQ(Calls::tool, 5);
}

// The slider-to-value mapping reaches the nav build settings, the caption, and `TileSizeOfSlider`
// alike, so all three must agree. The cases cover both ends, the middle, and one point in between.
TEST_F(EditorToolPanels, PathfindingSlidersGiveValuesAndCaptions)
{
    struct Case { float position; int tile; const char* caption; };
    const Case cases[] = { { 0.0f, 8, "Tile Size [ 8 ]" }, { 0.5f, 64, "Tile Size [ 64 ]" },
                           { 1.0f, 128, "Tile Size [ 128 ]" }, { 0.3f, 40, "Tile Size [ 40 ]" } };
    const int slot = Open(MENU_WINDOW_PATHFINDING_TOOL);
    for (const Case& c : cases)
    {
        Control(slot, 5).sliderPos = c.position;
        Pass(slot);
        EXPECT_EQ(g_NavBuildSettings.m_TileSize, static_cast<float>(c.tile)) << c.position;
        EXPECT_STREQ(Control(slot, 5).text, c.caption);
        // The helper is checked against the same table, so the panel and the helper cannot drift
        // apart.
        EXPECT_EQ(TileSizeOfSlider(c.position), c.tile);
    }
    Control(slot, 6).sliderPos = 1.0f;
    Control(slot, 16).sliderPos = 0.0f;   // detail 1 ...
    Control(slot, 1).selection = 4.0f;    // ... but the largest area without optimising needs 2
    Pass(slot);
    EXPECT_STREQ(Control(slot, 6).text, "Rasterization Cell Size [ 5.000 ]");
    // The detail slider at 0 would give 1. With the largest area chosen and optimising off, the
    // step is raised to 2.
    EXPECT_EQ(g_NavBuildSettings.m_TerrainSampleStep, 2.0f);
    EXPECT_EQ(g_NavigationToolSettings.areaSide, 25600.0f);
    // The caption shows the raised detail, not the slider's own value.
    EXPECT_STREQ(Control(slot, 16).text, "Input Terrain Detail [ 2 ]");
}

// With "Dynamic Time of Day" off, the hour is held at 8. The slider is pulled back to 8 / 24 =
// 0.333 whatever the test wrote. With it on, the position times 24 gives hours and minutes, for
// example 0.5 × 24 = 12:00.
TEST_F(EditorToolPanels, TimeOfDayStandsAtEightUnlessTheClockMoves)
{
    const int slot = Open(MENU_WINDOW_ENVIRONMENT_PROPERTIES);
    Control(slot, 10).state = 0;   // "Dynamic Time of Day" off
    Control(slot, 9).sliderPos = 0.9f;
    Pass(slot);
    EXPECT_STREQ(Control(slot, 9).text, "Time Of Day [ 8:00 ]");
    EXPECT_NEAR(Control(slot, 9).sliderPos, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(g_GameWorld.m_Hour, 8);

    struct Case { float position; const char* caption; };
    // The half minutes show that 5.5 is shown as 05, not 06, and 45.5 as 45. The 9:05 case also
    // shows that minutes are padded to two digits while hours are not.
    const Case cases[] = { { 0.5f, "Time Of Day [ 12:00 ]" }, { (9.0f + 5.5f / 60.0f) / 24.0f, "Time Of Day [ 9:05 ]" },
                           { (13.0f + 45.5f / 60.0f) / 24.0f, "Time Of Day [ 13:45 ]" } };
    Control(slot, 10).state = 1;
    for (const Case& c : cases)
    {
        Control(slot, 9).sliderPos = c.position;
        Pass(slot);
        EXPECT_STREQ(Control(slot, 9).text, c.caption);
    }
}

// A sky list with `state` 1 is still open. The chosen sky is neither stored nor applied until a
// pass sees the list closed, and then it is applied exactly once.
TEST_F(EditorToolPanels, ASkyChosenWhileItsListIsOpenWaitsForTheListToClose)
{
    g_SavedWorldState.EnvironmentSetting = 0;
    g_SavedWorldState.IsIndoorLevel = g_SavedWorldState.IsArenaLevel = false;
    g_DynamicTimeOfDay = 1;
    const int slot = Open(MENU_WINDOW_ENVIRONMENT_PROPERTIES);
    Control(slot, 10).state = 1;
    Pass(slot);
    // Zeroed after the first pass, so only weather applications caused by the chosen sky are
    // counted.
    Calls::weather = 0;
    CGUIControl& sky = Control(slot, 1);
    sky.selection = 5.0f;   // "Night Sky"
    sky.state = 1;          // the list still open
    Pass(slot);
    EXPECT_EQ(g_SavedWorldState.EnvironmentSetting, 0);
    EXPECT_EQ(Calls::weather, 0);
    sky.state = 0;
    Pass(slot);
    EXPECT_EQ(g_SavedWorldState.EnvironmentSetting, 5);
    EXPECT_EQ(Calls::weather, 1);
}

// Holding "=" for 100 frames of 10 ms is one second, which allows about 1000 / 30 = 33 steps. At
// 0.01 per step, the slider moves between 0.30 and 0.34. Holding "-" for 200 frames of 40 ms steps
// down far enough to reach the floor.
TEST_F(EditorToolPanels, HoldingEqualsRaisesTheRadiusOneStepPer30Ms)
{
    const int slot = Open(MENU_WINDOW_TREE_AND_ROCK_TOOL);
    CGUIControl& radius = Control(slot, 8);
    radius.sliderPos = 0.2f;
    // The high bit 0x80 marks a key as down in a DirectInput key-state array.
    g_Engine.m_DirectInput.m_KeyState[DIK_EQUALS] = 0x80;
    for (int frame = 0; frame < 100; ++frame)   // one second in 10 ms frames
        Pass(slot, 10.0);
    EXPECT_LE(radius.sliderPos, 0.2f + 0.34f + 1e-4f);
    EXPECT_GE(radius.sliderPos, 0.2f + 0.30f);
    g_Engine.m_DirectInput.m_KeyState[DIK_EQUALS] = 0;
    g_Engine.m_DirectInput.m_KeyState[DIK_MINUS] = 0x80;
    for (int frame = 0; frame < 200; ++frame)
        Pass(slot, 40.0);
    EXPECT_NEAR(radius.sliderPos, 0.01f, 1e-4f);   // never below a hundredth
    EXPECT_STREQ(radius.text, "Foliage Radius [ 11]");
}

// Text written into the name field stands for what was typed. One pass copies it to the world
// name, or to the gameplay description file in the Gameplay window. Both are set back afterwards
// so later tests see the usual values.
TEST_F(EditorToolPanels, FileOperationsNamesTheWorldAndGameplayItsCampaign)
{
    int slot = Open(MENU_WINDOW_FILE_OPERATIONS);
    std::snprintf(Control(slot, 1).text, kGUITextLength, "%s", "Seaside");
    Pass(slot);
    EXPECT_EQ(GetCurrentWorldName(), "Seaside");
    SetCurrentWorldName("City");

    slot = Open(MENU_WINDOW_GAMEPLAY_TOOL);
    std::snprintf(Control(slot, 1).text, kGUITextLength, "%s", "data\\heist.xml");
    Pass(slot);
    EXPECT_STREQ(g_GameplayDescriptionFile, "data\\heist.xml");
    g_GameplayDescriptionFile[0] = '\0';
}

// Equal or crossed slope limits are refused; ordered ones place the markers
// and draw the projected textures over them at once.
TEST_F(EditorToolPanels, CoverageMarkersNeedTheMaximumAboveTheMinimum)
{
    // Static so that the capture-free lambda below can reach it.
    static int projected = 0;
    g_EditorServices.m_pfnRenderProjectiveTextures = [] { ++projected; };
    struct Case { float minimum, maximum; bool placed; };
    // Equal limits and crossed limits are both refused. Only 0.5 to 0.9 places the markers.
    for (const Case& c : { Case{ 0.5f, 0.5f, false }, Case{ 0.6f, 0.5f, false }, Case{ 0.5f, 0.9f, true } })
    {
        Calls::markers = 0;
        projected = 0;
        // Cleared so that a refusal message left by an earlier case cannot satisfy this case's
        // check.
        ShowScreenMessage("", 0.0);
        g_SavedWorldState.CoverageMinYAngle = c.minimum;
        g_SavedWorldState.CoverageMaxYAngle = c.maximum;
        Gui().PerformMenuAction(MENU_ACTION_AUTO_GENERATE_COVERAGE_MARKERS, 0, 0);
        EXPECT_EQ(Calls::markers, c.placed ? 1 : 0) << c.minimum << " " << c.maximum;
        EXPECT_EQ(projected, c.placed ? 1 : 0) << c.minimum << " " << c.maximum;
        EXPECT_EQ(std::string(g_szScreenMessage) == "MAX angle must be greater then MIN!", !c.placed);
    }
}

// The prefix is always handed to the import hook. Only when the hook reports files found are the
// virtual textures flushed. Otherwise the refusal names the prefix in quotes.
TEST_F(EditorToolPanels, ATerrainPrefixWithoutItsFilesIsReported)
{
    struct Case { const char* prefix; bool found; };
    for (const Case& c : { Case{ "Harbour", true }, Case{ "Nowhere", false }, Case{ "..\\secret", false } })
    {
        Calls::flushes = 0;
        // Decides the import hook's answer, so "Nowhere" and "..\secret" both take the not-found
        // path here.
        Calls::importAnswer = c.found;
        const int slot = Open(MENU_WINDOW_TERRAIN_TOOL);
        std::snprintf(Control(slot, 6).text, kGUITextLength, "%s", c.prefix);
        ShowScreenMessage("", 0.0);
        Gui().PerformMenuAction(MENU_ACTION_LOAD_NEW_TERRAIN_DATA_MAPS, 0, 0);
        EXPECT_EQ(Calls::prefix, c.prefix);
        EXPECT_EQ(Calls::flushes, c.found ? 1 : 0) << c.prefix;
        const std::string refusal = std::string("'") + c.prefix + "' is an invalid GPU data prefix! Files Not Found!";
        EXPECT_EQ(std::string(g_szScreenMessage) == refusal, !c.found) << c.prefix;
    }
}

// While a client is connected, the command calls nothing. Once disconnected, generating passes
// false and loading from file passes true to the same city hook, and clearing the path reaches its
// own hook.
TEST_F(EditorToolPanels, CityBuildingsAreNotGeneratedWhileConnected)
{
    Calls::connected = true;
    Gui().PerformMenuAction(MENU_ACTION_GENERATE_CITY_BUILDINGS, 0, 0);
    EXPECT_TRUE(Calls::log.empty());
    Calls::connected = false;
    const float seed = gv_procedural_map_seed;
    Gui().PerformMenuAction(MENU_ACTION_GENERATE_CITY_BUILDINGS, 0, 0);
    Gui().PerformMenuAction(MENU_ACTION_LOAD_BUILDINGS_FROM_FILE, 0, 0);
    Gui().PerformMenuAction(MENU_ACTION_CLEAR_CURRENT_CAMERA_PATH, 0, 0);
    EXPECT_EQ(Calls::log, (std::vector<std::string>{ "city 0", "city 1", "camera path" }));
    // Generating also draws a new map seed, which must lie in [0, 32767). The old seed is put back
    // for later tests.
    EXPECT_GE(gv_procedural_map_seed, 0.0f);
    EXPECT_LT(gv_procedural_map_seed, 32767.0f);
    gv_procedural_map_seed = seed;
}

// Clearing the world hands cleared settings to the set-world hook and applies weather and markers
// once each. It also closes every window and resets the world's name.
TEST_F(EditorToolPanels, ClearCurrentWorldResetsTheWorldsSettingsAndName)
{
    g_SavedWorldState.EnvironmentSetting = 4;
    g_SavedWorldState.IsArenaLevel = true;
    g_SavedWorldState.WaterHeight = 300.0f;
    // The stub copies only the four fields the test checks, so those fields show exactly what the
    // command passed as cleared settings.
    g_SavedWorldApplyServices.m_pfnSetWorldSettings = [](const SavedWorldState& s) {
        g_SavedWorldState.EnvironmentSetting = s.EnvironmentSetting;
        g_SavedWorldState.IsArenaLevel = s.IsArenaLevel;
        g_SavedWorldState.WaterHeight = s.WaterHeight;
        g_SavedWorldState.BlueTeamSpawn = s.BlueTeamSpawn;
    };
    Open(MENU_WINDOW_FILE_OPERATIONS);
    Gui().PerformMenuAction(MENU_ACTION_CLEAR_CURRENT_WORLD, 0, 0);
    EXPECT_EQ(g_SavedWorldState.EnvironmentSetting, 0);
    EXPECT_FALSE(g_SavedWorldState.IsArenaLevel);
    EXPECT_EQ(g_SavedWorldState.WaterHeight, 0.0f);
    EXPECT_EQ(g_SavedWorldState.BlueTeamSpawn.x, -999999.0f);
    EXPECT_EQ(Calls::weather, 1);
    EXPECT_EQ(Calls::markers, 1);
    EXPECT_EQ(Gui().openCount, 0);
    EXPECT_EQ(GetCurrentWorldName(), "Map_Name");   // made safe for a file name
    SetCurrentWorldName("City");
}

// Opening "Terrain Tool" gives the elevation back as it was: only a moved
// slider sets a new one, and only then is the physics world reset.
namespace
{
    // Stands in for the terrain's stored maximum elevation and counts physics resets.
    struct Terrain
    {
        static inline float elevation = 65.44f;
        static inline int resets = 0;
    };
}

TEST_F(EditorToolPanels, OnlyAMovedElevationSliderResetsThePhysicsWorld)
{
    Terrain::resets = 0;
    g_EditorServices.m_pfnGetTerrainMaxElevation = [] { return Terrain::elevation; };
    g_EditorServices.m_pfnSetTerrainMaxElevation = [](float e) { Terrain::elevation = e; };
    g_SavedWorldApplyServices.m_pfnResetPhysicsWorld = [] { ++Terrain::resets; };
    const int slot = Open(MENU_WINDOW_TERRAIN_TOOL);
    // Two passes without a moved slider leave the elevation at 65.44 and reset nothing. The
    // caption shows the window opened at the stored value.
    Pass(slot);
    Pass(slot);
    EXPECT_EQ(Terrain::resets, 0);
    EXPECT_FLOAT_EQ(Terrain::elevation, 65.44f);
    EXPECT_STREQ(Control(slot, 3).text, "Max Terrain Elevation [ 65.44 ]");
    // A moved slider sets 100.0, and only then is the physics world reset, once.
    Control(slot, 3).sliderPos = 0.5f;
    Pass(slot);
    Pass(slot);
    EXPECT_EQ(Terrain::resets, 1);
    EXPECT_FLOAT_EQ(Terrain::elevation, 100.0f);
}

// The panel copies its window back every pass, so the window must open at
// the world's settings: opening it changes none of them.
TEST_F(EditorToolPanels, OpeningEnvironmentPropertiesKeepsTheWorldsSettings)
{
    SavedWorldState& world = g_SavedWorldState;
    world.EnvironmentSetting = 3;
    world.IsIndoorLevel = true;
    world.IsArenaLevel = false;
    world.HasWaterPlane = true;
    world.WaterHeight = 600.0f;
    g_DynamicTimeOfDay = 1;
    g_GameWorld.m_Hour = 14;
    g_GameWorld.m_Minute = 30;
    const int slot = Open(MENU_WINDOW_ENVIRONMENT_PROPERTIES);
    // Passes of 200 ms give the panel time-driven updates too. Weather must still not be applied,
    // since nothing was changed.
    Pass(slot, 200.0);
    Pass(slot, 200.0);
    EXPECT_EQ(world.EnvironmentSetting, 3);
    EXPECT_TRUE(world.IsIndoorLevel);
    EXPECT_TRUE(world.HasWaterPlane);
    EXPECT_EQ(world.WaterHeight, 600.0f);
    EXPECT_EQ(g_DynamicTimeOfDay, 1);
    EXPECT_EQ(g_GameWorld.m_Hour, 14);
    EXPECT_EQ(g_GameWorld.m_Minute, 30);
    EXPECT_EQ(Calls::weather, 0);
}

// Every check box of the road, pathfinding, city and view windows keeps its
// switch: the panel sets it while the window is on top, and the window opens
// at it again.
namespace
{
    // Copies the editor and road switches on construction and writes them back in its destructor.
    // Tests that flip the game's real switches therefore leave them as found, even when an
    // `ASSERT` ends the test early.
    struct SwitchesKept
    {
        EditorSwitches  editor = g_EditorSwitches;
        NavBuilderFlags builder = g_NavBuilderFlags;
        bool            roadBoxes = g_bRoadBoxView, splineBoxes = g_bSplineBoxView, detail = g_bRoadToolDetail;
        uint8_t         editorActive = g_WorldEditorActive;
        int32_t         tool = editorTool;
        ~SwitchesKept()
        {
            g_EditorSwitches = editor;
            g_NavBuilderFlags = builder;
            g_bRoadBoxView = roadBoxes;
            g_bSplineBoxView = splineBoxes;
            g_bRoadToolDetail = detail;
            g_WorldEditorActive = editorActive;
            editorTool = tool;
        }
    };
}

TEST_F(EditorToolPanels, EveryToolCheckBoxKeepsItsSwitch)
{
    SwitchesKept kept;
    // This test runs on the game's own hooks instead of SetUp's blank set.
    g_EditorServices = kGameEditorServices;
    struct Case { int window; int control; bool (*on)(); };
    const Case cases[] = {
        { MENU_WINDOW_SVG_ROAD_SYSTEM, 6, [] { return g_bRoadBoxView; } },
        { MENU_WINDOW_SVG_ROAD_SYSTEM, 7, [] { return g_bSplineBoxView; } },
        { MENU_WINDOW_PATHFINDING_TOOL, 8, [] { return g_NavBuilderFlags.terrainInput != 0; } },
        { MENU_WINDOW_PATHFINDING_TOOL, 9, [] { return g_NavBuilderFlags.boundsView != 0; } },
        { MENU_WINDOW_PATHFINDING_TOOL, 10, [] { return g_NavBuilderFlags.inputGeometryView != 0; } },
        { MENU_WINDOW_PATHFINDING_TOOL, 11, [] { return g_NavBuilderFlags.tileCacheView != 0; } },
        { MENU_WINDOW_PATHFINDING_TOOL, 12, [] { return g_NavBuilderFlags.navMeshView != 0; } },
        { MENU_WINDOW_PATHFINDING_TOOL, 13, [] { return g_NavBuilderFlags.roadsInput != 0; } },
        { MENU_WINDOW_PATHFINDING_TOOL, 15, [] { return g_NavBuilderFlags.foliageInput != 0; } },
        { MENU_WINDOW_PATHFINDING_TOOL, 20, [] { return g_NavBuilderFlags.inputOptimisation != 0; } },
        { MENU_WINDOW_PROCEDURAL_BUILDINGS, 2, [] { return g_EditorSwitches.visualizeCityLots != 0; } },
        { MENU_WINDOW_PROCEDURAL_BUILDINGS, 3, [] { return g_EditorSwitches.visualizeBuildingFootprints != 0; } },
        { MENU_WINDOW_VIEW_ELEMENTS, 3, [] { return g_EditorSwitches.displayCollisionNodes != 0; } },
        { MENU_WINDOW_VIEW_ELEMENTS, 5, [] { return g_EditorSwitches.displayCapturePointSpheres != 0; } },
    };
    // For each box, the test checks it opens at its switch, then flips it and runs one pass. The
    // switch must follow, and a reopened window must show the new state.
    for (const Case& c : cases)
    {
        int slot = Open(c.window);
        const char* label = Control(slot, c.control).text;
        const bool before = c.on();
        EXPECT_EQ(Control(slot, c.control).state == 1, before) << label << " opens at its switch";
        Control(slot, c.control).state = before ? 0 : 1;
        Pass(slot);
        EXPECT_EQ(c.on(), !before) << label;
        slot = Open(c.window);
        EXPECT_EQ(Control(slot, c.control).state == 1, !before) << label << " opens at its switch";
    }
    // `kept` was copied before any box changed, so this checks the nav mesh view was on when the
    // test began.
    EXPECT_TRUE(kept.builder.navMeshView) << "the generated mesh is shown from the start";
}

TEST_F(EditorToolPanels, TheRoadStyleChoosesTheDetailAndOptimisingKeepsTheTerrainDetail)
{
    SwitchesKept kept;
    g_EditorServices = kGameEditorServices;
    int slot = Open(MENU_WINDOW_SVG_ROAD_SYSTEM);
    // The road window opens on its second style. Choosing style 0 turns road detail off, and style
    // 1 turns it back on.
    EXPECT_EQ(Control(slot, 2).selection, 1.0f);   // "Spline Curve"
    for (const float style : { 0.0f, 1.0f })
    {
        Control(slot, 2).selection = style;
        Pass(slot);
        EXPECT_EQ(g_bRoadToolDetail, style != 0.0f) << style;
    }
    // The largest area with optimising on takes the slider's detail as it is.
    slot = Open(MENU_WINDOW_PATHFINDING_TOOL);
    Control(slot, 1).selection = 4.0f;
    Control(slot, 16).sliderPos = 0.0f;
    // With optimising on, the largest area keeps the slider's detail of 1. Turning it off raises
    // the step to 2.
    Control(slot, 20).state = 1;
    Pass(slot);
    EXPECT_EQ(g_NavBuildSettings.m_TerrainSampleStep, 1.0f);
    Control(slot, 20).state = 0;
    Pass(slot);
    EXPECT_EQ(g_NavBuildSettings.m_TerrainSampleStep, 2.0f);
}

// The city's debug drawing counts the "Procedural Buildings" window as open
// while it is the editor's window on top, and then reads its two boxes.
TEST_F(EditorToolPanels, TheCityDrawingSeesTheBuildingsWindowOnTop)
{
    SwitchesKept kept;
    g_EditorServices = kGameEditorServices;
    const ProceduralCityDebugServices& city = kGameProceduralCityDebugServices;
    // The city drawing counts the window only while the editor is active and the buildings window
    // is on top. It then reads the window's two boxes.
    g_WorldEditorActive = 1;
    int slot = Open(MENU_WINDOW_PROCEDURAL_BUILDINGS);
    Control(slot, 2).state = 1;
    Control(slot, 3).state = 0;
    Pass(slot);
    EXPECT_TRUE(city.m_pfnIsEditorCityWindowOpen());
    EXPECT_TRUE(city.m_pfnIsVisualizeCityLotsSet());
    EXPECT_FALSE(city.m_pfnIsVisualizeBuildingFootprintsSet());
    slot = Open(MENU_WINDOW_SVG_ROAD_SYSTEM);
    Pass(slot);
    EXPECT_FALSE(city.m_pfnIsEditorCityWindowOpen()) << "another tool window on top";
    g_WorldEditorActive = 0;
    // Choosing the buildings tool alone, outside the editor, does not count as the window being
    // open.
    editorTool = EDITOR_TOOL_BUILDINGS;
    EXPECT_FALSE(city.m_pfnIsEditorCityWindowOpen()) << "outside the editor";
}
