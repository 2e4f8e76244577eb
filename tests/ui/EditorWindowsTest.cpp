// The world editor's tool windows and their actions: each of the windows 66
// to 85 builds its title, size, frame and controls; sliders open at the
// setting's place in its range, held to 0..1; the road numbers are checked
// before they are taken; the pathfinding defaults come back with their
// window's sliders; a binary world name outside the maps folder is refused;
// and a world saved through "File Operations" loads back with its entities
// and triggers, while a save that cannot write its XML keeps the old pair.
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "tests/ui/GUITestSupport.h"

#include "city/RoadSystem.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "physics/NavMesh.h"
#include "terrain/TerrainTables.h"
#include "ui/EditorActions.h"
#include "ui/EditorObjectBrowser.h"
#include "ui/EditorServices.h"
#include "ui/FileDialog.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindowDecl.h"
#include "ui/MenuWindows.h"
#include "ui/ScreenMessages.h"
#include "world/Campaign.h"
#include "world/SavedWorldState.h"
#include "world/WorldTriggers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace
{
    // Returns the window on top of the stack. zOrder lists open window slots, and its last used
    // entry is the top one; for example, with openCount 2 it returns windows[zOrder[1]]. It
    // returns nullptr when no window is open.
    CGUIWindow* TopOf(CGUI& gui) { return gui.openCount > 0 ? &gui.windows[gui.zOrder[gui.openCount - 1]] : nullptr; }

    // Fixture for the editor's menu windows on the GUITest GUI. Its tests change the global
    // pathfinding build settings, so it puts them back after every test.
    class EditorWindows : public GUITest
    {
    protected:
        void TearDown() override
        {
            // Resets the pathfinding settings to a default-constructed value before the base
            // teardown runs. Without this, a tile size pushed out of range or a reset of defaults
            // would carry into the next test.
            g_NavBuildSettings = NavBuildSettings();
            GUITest::TearDown();
        }
        CGUIWindow* Top() { return TopOf(Gui()); }
        // Closes every window first, so the window just opened is the only one and Top returns it.
        // If nothing opened, the result is nullptr, which the callers assert against.
        CGUIWindow* Open(int id)
        {
            Gui().CloseAllWindows();
            Gui().OpenMenuWindow(id, -1.0f, -1.0f);
            return Top();
        }
    };

    // Expected shape of one menu window. The four last-control fields are compared only when
    // controls is above 0.
    struct EditorWindowCase
    {
        int         id;
        const char* title;
        float       width, height;
        int         controls;
        int         lastKind;       // of the last control
        const char* lastText;
        int         lastAction;
    };

    // Nineteen windows, ids 66 to 85 without 76. Windows 79 and 80 have no controls, so only their
    // title, size and frame are checked, and their lastKind of -1 is never read.
    const EditorWindowCase kEditorWindows[] = {
        { 66, "File Operations", 224, 208, 6, 0, "Clear Current World", 129 },
        { 67, "View Elements", 200, 390, 15, 1, "Display Resource Clusters", 0 },
        { 68, "Environment Properties", 250, 370, 12, 1, "Activate Storm", 0 },
        { 69, "Terrain Tool", 250, 304, 9, 0, "Terrain Map Viewer", 142 },
        { 70, "Entity Tool", 450, 468, 12, 1, "Zero Entity On Y-Axis", 0 },
        { 71, "World Graph", 360, 400, 3, 0, "Load Selected Model Set", 0 },
        { 72, "SVG Road System", 200, 250, 9, 0, "Re-Build 3D Road Geometry", 151 },
        { 73, "Map Texture Viewer", 528, 570, 3, 3, "  ", 0 },
        { 74, "Tree & Rock Tool", 200, 376, 10, 0, "Procedural Rock Generator Tool", 153 },
        { 75, "Gameplay Tool", 200, 250, 7, 0, "Clear Current Camera Path", 133 },
        { 77, "Pathfinding Tool", 226, 600, 22, 0, "Navigation & Crowd Tool", 148 },
        { 78, "Create New World", 274, 126, 2, 0, "Create NEW World", 128 },
        { 79, "Load World", 224, 400, 0, -1, nullptr, 0 },
        { 80, "Save Current Camera Path", 240, 240, 0, -1, nullptr, 0 },
        { 81, "View Saved Camera Path", 516, 516, 1, 74, "View_World_Dummy", 0 },
        { 82, "Object Inspector", 256, 256, 5, 3, "Object Functionality", 0 },
        { 83, "Navigation & Crowd Tool", 300, 246, 6, 4, "Obstacle Scale To Spawn", 0 },
        { 84, "Procedural Rock Tool", 250, 420, 14, 0, "Randomize Noise Value", 159 },
        { 85, "Procedural Buildings", 226, 256, 6, 0, "Load Buildings From File", 162 },
    };

    // Kinds 60 to 69 and 74 to 80 count as panels. For example, window 81's last control has kind
    // 74, so the loop below also demands a FindMenuPanel entry for kind 74.
    bool IsPanelKind(int kind) { return (kind >= 60 && kind <= 69) || (kind >= 74 && kind <= 80); }
}

// Every tool window but 78 to 80 starts with a panel of its own kind and
// width 1; every slider opens inside 0..1; every list's selection is one of
// its items.
TEST_F(EditorWindows, EachToolWindowBuildsItsTitleSizeAndControls)
{
    for (const EditorWindowCase& c : kEditorWindows)
    {
        const CGUIWindow* window = Open(c.id);
        ASSERT_NE(window, nullptr) << c.title;
        EXPECT_STREQ(window->title, c.title);
        EXPECT_EQ(window->width, c.width) << c.title;
        EXPECT_EQ(window->height, c.height) << c.title;
        EXPECT_EQ(window->frameStyle, 1) << c.title;
        // ASSERT rather than EXPECT, so a wrong count stops this test before the indexing below
        // can step past the built controls.
        ASSERT_EQ(window->controlCount, c.controls) << c.title;
        // Windows 79 and 80 have nothing to index, so their control checks are skipped.
        if (c.controls == 0)
            continue;
        const CGUIControl& last = window->controls[c.controls - 1];
        EXPECT_EQ(last.kind, c.lastKind) << c.title;
        EXPECT_STREQ(last.text, c.lastText) << c.title;
        EXPECT_EQ(last.actionId, c.lastAction) << c.title;
        // "Create New World" is exempt from the leading-panel rule. Its first control is the
        // preset choice that the spawn-scenario test sets through controls[0].selection.
        if (c.id != 78)
        {
            EXPECT_TRUE(IsPanelKind(window->controls[0].kind)) << c.title;
            EXPECT_EQ(window->controls[0].width, 1) << c.title;
        }
        for (int i = 0; i < window->controlCount; ++i)
        {
            const CGUIControl& control = window->controls[i];
            // Controls of kind 4 are the ones whose sliderPos is held to 0..1 here. The text is
            // streamed so a failure names the slider.
            if (control.kind == 4)
            {
                EXPECT_GE(control.sliderPos, 0.0f) << c.title << " " << control.text;
                EXPECT_LE(control.sliderPos, 1.0f) << c.title << " " << control.text;
            }
            if (IsPanelKind(control.kind))   // every panel has its input or drawing
                EXPECT_NE(FindMenuPanel(control.kind), nullptr) << c.title << " kind " << control.kind;
        }
    }
}

TEST_F(EditorWindows, SlidersOpenAtTheSettingsPlaceInTheirRange)
{
    struct Case { int window, control; float position; };
    // Each expected position is (value - min) / (max - min). For example, the edge error gives
    // (1.5 - 0.1) / (25 - 0.1) = 1.4 / 24.9 ≈ 0.0562.
    const Case cases[] = {
        { MENU_WINDOW_PATHFINDING_TOOL, 5, 0.5333f },     // tile size 72 of 8..128
        { MENU_WINDOW_PATHFINDING_TOOL, 6, 0.1623f },     // cell size 0.82 of 0.01..5
        { MENU_WINDOW_PATHFINDING_TOOL, 17, 0.0562f },    // edge error 1.5 of 0.1..25
        { MENU_WINDOW_PROCEDURAL_ROCK_TOOL, 8, 0.75f },   // height offset 0.5 of -1..1
        { MENU_WINDOW_ENVIRONMENT_PROPERTIES, 8, 0.8f },  // fog 40000 of 50000
        { MENU_WINDOW_ENTITY_TOOL, 1, 0.5f },
    };
    for (const Case& c : cases)
    {
        const CGUIWindow* window = Open(c.window);
        ASSERT_NE(window, nullptr);
        // The tolerance of 0.0001 matches the four decimals the expected fractions are written
        // with.
        EXPECT_NEAR(window->controls[c.control].sliderPos, c.position, 0.0001f) << window->controls[c.control].text;
    }
    // A tile size of 500 gives a fraction above 1, and the window must show it held at exactly 1.
    g_NavBuildSettings.m_TileSize = 500.0f;   // above its range
    EXPECT_EQ(Open(MENU_WINDOW_PATHFINDING_TOOL)->controls[5].sliderPos, 1.0f);
    // A tile size of -3 lies below the minimum of 8, so the raw fraction is negative and must come
    // back as exactly 0.
    g_NavBuildSettings.m_TileSize = -3.0f;
    EXPECT_EQ(Open(MENU_WINDOW_PATHFINDING_TOOL)->controls[5].sliderPos, 0.0f);
    // A NaN value would fail both bound checks in the first test, so the helper must map it to 0
    // instead of passing it through.
    EXPECT_EQ(EditorSliderPosition(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0.0f);
}

TEST_F(EditorWindows, OrientAndZeroBoxesAlwaysOpenUnchecked)
{
    // Controls 9 and 11 are the orient and zero check boxes. A state of 0 is the unchecked state
    // they must open in, whatever was set before.
    const CGUIWindow* window = Open(MENU_WINDOW_ENTITY_TOOL);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->controls[9].state, 0);
    EXPECT_EQ(window->controls[11].state, 0);
}

TEST_F(EditorWindows, ActionsOpenTheirToolWindows)
{
    struct Case { int action; const char* title; };
    const Case cases[] = {
        { MENU_ACTION_OPEN_CREATE_NEW_WORLD, "Create New World" },
        { MENU_ACTION_OPEN_VIEW_SAVED_CAMERA_PATH, "View Saved Camera Path" },
        { MENU_ACTION_OPEN_SAVE_CURRENT_CAMERA_PATH, "Save Current Camera Path" },
        { MENU_ACTION_OPEN_NAVIGATION_AND_CROWD_TOOL, "Navigation & Crowd Tool" },
        { MENU_ACTION_OPEN_PROCEDURAL_ROCK_TOOL, "Procedural Rock Tool" },
    };
    // Windows are not closed between cases, so each action must bring its own window to the top
    // over the ones opened earlier.
    for (const Case& c : cases)
    {
        Gui().PerformMenuAction(c.action, 0, 0);
        ASSERT_NE(Top(), nullptr) << c.title;
        EXPECT_STREQ(Top()->title, c.title);
    }
}

// Bad texts or a scale of 0 or less keep the old numbers.
TEST_F(EditorWindows, RoadNumbersMustBeFiniteWithAPositiveScale)
{
    // The three texts typed into the road window's X, Z and scale entries, and whether the update
    // must take them.
    struct Case { const char* x; const char* z; const char* scale; bool taken; };
    // Each refused case checks one rule: the text is not a number; the scale is zero or negative;
    // a NaN or infinity is given; "1e39" overflows a float; the text is empty; or "3 " has
    // trailing text, so the whole entry must parse.
    const Case cases[] = {
        { "-10.5", "4", "600", true },
        { "abc", "4", "600", false },
        { "1", "2", "0", false },
        { "1", "2", "-5", false },
        { "1", "nan", "600", false },
        { "1", "2", "inf", false },
        { "1e39", "2", "600", false },
        { "", "2", "600", false },
        { "3 ", "2", "600", false },
    };
    for (const Case& c : cases)
    {
        // Sentinel values 7, 8 and 9, so a refused update shows up as all three staying unchanged.
        g_fRoadPlanOffsetX = 7.0f;
        g_fRoadPlanOffsetY = 8.0f;
        g_fRoadPlanScale = 9.0f;
        CGUIWindow* window = Open(MENU_WINDOW_SVG_ROAD_SYSTEM);
        ASSERT_NE(window, nullptr);
        // Controls 3, 4 and 5 are the X, Z and scale entries. snprintf keeps each copy within
        // kGUITextLength.
        std::snprintf(window->controls[3].text, kGUITextLength, "%s", c.x);
        std::snprintf(window->controls[4].text, kGUITextLength, "%s", c.z);
        std::snprintf(window->controls[5].text, kGUITextLength, "%s", c.scale);
        Gui().PerformMenuAction(MENU_ACTION_UPDATE_ROAD_COORDINATES, 0, 0);
        // When the texts are taken, the expected value is strtof of the same text. For example,
        // "-10.5" gives -10.5f and "600" gives 600.0f; otherwise the sentinel must remain.
        EXPECT_EQ(g_fRoadPlanOffsetX, c.taken ? std::strtof(c.x, nullptr) : 7.0f) << c.x << " " << c.z << " " << c.scale;
        EXPECT_EQ(g_fRoadPlanOffsetY, c.taken ? std::strtof(c.z, nullptr) : 8.0f) << c.z;
        EXPECT_EQ(g_fRoadPlanScale, c.taken ? std::strtof(c.scale, nullptr) : 9.0f) << c.scale;
    }
    // Puts back the same plan numbers that the other road test also restores, so later tests see
    // one fixed plan.
    g_fRoadPlanOffsetX = -16.872f;
    g_fRoadPlanOffsetY = -16.1322f;
    g_fRoadPlanScale = 800.0f;
}

// The road window opens at the plan's numbers, so "Update Road Coordinates"
// pressed without typing leaves them as they are.
TEST_F(EditorWindows, TheRoadWindowOpensAtTheRoadPlansNumbers)
{
    g_fRoadPlanOffsetX = -10.5f;
    g_fRoadPlanOffsetY = 4.25f;
    g_fRoadPlanScale = 600.0f;
    CGUIWindow* window = Open(MENU_WINDOW_SVG_ROAD_SYSTEM);
    ASSERT_NE(window, nullptr);
    // The entries are filled with six-decimal formatting, so -10.5 reads "-10.500000".
    EXPECT_STREQ(window->controls[3].text, "-10.500000");
    EXPECT_STREQ(window->controls[4].text, "4.250000");
    EXPECT_STREQ(window->controls[5].text, "600.000000");
    // These three values are exact in binary, so parsing the shown texts back gives the same
    // floats, and the update leaves the plan unchanged.
    Gui().PerformMenuAction(MENU_ACTION_UPDATE_ROAD_COORDINATES, 0, 0);
    EXPECT_EQ(g_fRoadPlanOffsetX, -10.5f);
    EXPECT_EQ(g_fRoadPlanOffsetY, 4.25f);
    EXPECT_EQ(g_fRoadPlanScale, 600.0f);
    g_fRoadPlanOffsetX = -16.872f;
    g_fRoadPlanOffsetY = -16.1322f;
    g_fRoadPlanScale = 800.0f;
}

TEST_F(EditorWindows, PathfindingDefaultsComeBackWithOrWithoutTheirWindow)
{
    g_NavBuildSettings.m_TileSize = 100.0f;
    g_NavBuildSettings.m_CellSize = 3.0f;
    // Only "File Operations" is open, so the reset has no pathfinding window to refresh and must
    // still restore the globals.
    Gui().OpenMenuWindow(MENU_WINDOW_FILE_OPERATIONS, -1.0f, -1.0f);
    Gui().PerformMenuAction(MENU_ACTION_RESET_PATHFINDING_DEFAULTS, 0, 0);
    EXPECT_EQ(g_NavBuildSettings.m_TileSize, 72.0f);
    EXPECT_EQ(g_NavBuildSettings.m_CellSize, 0.82f);
    EXPECT_EQ(Gui().openCount, 1);   // no window was touched or opened

    CGUIWindow* window = Open(MENU_WINDOW_PATHFINDING_TOOL);
    ASSERT_NE(window, nullptr);
    // Sliders are pushed to 0.99, so the checks below prove the reset rewrote them and did not
    // leave them alone.
    for (int control : { 5, 6, 7, 16, 17, 18 })
        window->controls[control].sliderPos = 0.99f;
    Gui().PerformMenuAction(MENU_ACTION_RESET_PATHFINDING_DEFAULTS, 0, 0);
    // 0.5333 is the default tile size of 72 placed in 8..128, the same figure the window opens
    // with.
    EXPECT_NEAR(window->controls[5].sliderPos, 0.5333f, 0.0001f);
    // Control 7 must come back to 0.35 placed in the 0.01..5 range.
    EXPECT_NEAR(window->controls[7].sliderPos, (0.35f - 0.01f) / 4.99f, 0.0001f);
    EXPECT_EQ(window->controls[16].sliderPos, 0.0f);
    EXPECT_NEAR(window->controls[18].sliderPos, 23.0f / 63.0f, 0.0001f);
}

// Takes only a relative name under data\maps, with either slash, naming a file below it. The
// refused cases cover: a missing file part; another folder; any "..", "." or empty step; absolute
// or drive-lettered names; the empty string; a name with no separators; and nullptr.
TEST(EditorBinaryWorldName, OnlyNamesInsideTheMapsFolderAreTaken)
{
    struct Case { const char* name; bool taken; };
    const Case cases[] = {
        { "data\\maps\\City.bin", true },
        { "data/maps/City.bin", true },
        { "data\\maps\\sub\\City.bin", true },
        { "data\\maps\\", false },
        { "data\\maps", false },
        { "data\\cache\\City.bin", false },
        { "data\\maps\\..\\cache\\City.bin", false },
        { "data\\maps\\sub\\..\\..\\x.bin", false },
        { "/etc/passwd", false },
        { "C:\\data\\maps\\City.bin", false },
        { "data\\maps\\C:x.bin", false },
        { "data\\maps\\\\x.bin", false },
        { "data\\maps\\.\\x.bin", false },
        { "", false },
        { "datamapsxCity.bin", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBinaryWorldNameInMapsFolder(c.name), c.taken) << c.name;
    EXPECT_FALSE(IsBinaryWorldNameInMapsFolder(nullptr));
}

namespace
{
    // Where "Center Camera On Object" last sent the views.
    struct Centre
    {
        // The recording lambda installed below captures nothing, so it writes the call count, the
        // x coordinate and the zoom into these statics.
        static inline int calls = 0;
        static inline float x = 0, zoom = 0;
    };

    // The fixture city on the recording device, with a GUI of its own.
    class EditorWorldFiles : public EntityHarnessTest
    {
    protected:
        // The harness must be ready before the description list is made. Windows and triggers
        // start empty, and data/maps is created so every save has a folder to write into.
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            ASSERT_TRUE(m_pHarness->Ready());
            m_pHarness->MakeDescriptionList(kMaxEntityTypes);
            ClearWorldTriggers();
            Gui().CloseAllWindows();
            std::filesystem::create_directories(m_pHarness->Root().Native("data/maps"));
        }
        // Tests type other world names, so the current name goes back to "City" after each one.
        void TearDown() override
        {
            Gui().CloseAllWindows();
            ClearWorldTriggers();
            SetCurrentWorldName("City");
            EntityHarnessTest::TearDown();
        }
        // The engine's own GUI, which the editor actions work on.
        static CGUI& Gui() { return g_Engine.m_GUI; }

        // Opens "File Operations" on top, writes the world name into control 1, then performs the
        // action. An ASSERT failing here leaves only this helper; the test body keeps running.
        void PressInFileOperations(const char* worldName, int action)
        {
            Gui().OpenMenuWindow(MENU_WINDOW_FILE_OPERATIONS, -1.0f, -1.0f);
            CGUIWindow* window = TopOf(Gui());
            ASSERT_NE(window, nullptr);
            ASSERT_STREQ(window->title, "File Operations");
            std::snprintf(window->controls[1].text, kGUITextLength, "%s", worldName);
            Gui().PerformMenuAction(action, 0, 0);
        }

        // Reads a file by its path relative to the harness's temporary root.
        std::string Read(const char* relative) const { return m_pHarness->Root().ReadFile(relative); }
        bool Exists(const char* relative) const
        {
            return std::filesystem::exists(m_pHarness->Root().Native(relative));
        }
    };
}

TEST_F(EditorWorldFiles, ASavedWorldLoadsBackWithItsEntitiesAndTriggers)
{
    // Slot 5 with type 3, and slot 900 with type 7, which the load is later checked against.
    ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    ASSERT_NE(SpawnEntity(900, 7, -4.0f, 1.0f, 8.0f, true), nullptr);
    AddWorldTrigger(InitWorldTrigger("Gate", WorldTrigger().m_Transform, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));
    // The count is taken after spawning, so any entity the harness already holds is part of the
    // expected total.
    const int entities = CountEntities();

    // A save writes the pair: the XML and the .bin beside it in data/maps.
    PressInFileOperations("Harbour", MENU_ACTION_SAVE_CURRENT_WORLD);
    EXPECT_STREQ(g_szScreenMessage, "Saved map 'Harbour' ...");
    EXPECT_TRUE(Exists("data/maps/Harbour.xml"));
    EXPECT_TRUE(Exists("data/maps/Harbour.bin"));

    // Entities and triggers are cleared first, so whatever exists after the load came from the
    // saved pair.
    RemoveAllEntities();
    ClearWorldTriggers();
    PressInFileOperations("Harbour", MENU_ACTION_LOAD_EXISTING_WORLD);
    EXPECT_STREQ(g_szScreenMessage, "Loaded map 'Harbour' ...");
    EXPECT_EQ(CountEntities(), entities);
    ASSERT_NE(g_pEntities[900], nullptr);
    EXPECT_EQ(g_pEntities[900]->m_Type, 7);
    ASSERT_EQ(GetWorldTriggerCount(), 1);
    EXPECT_EQ(GetWorldTrigger(0)->m_Name, "Gate");
}

// The XML cannot be written (its temporary's name is taken by a folder): the
// error shows and both old files stay as they were.
TEST_F(EditorWorldFiles, AFailedSaveKeepsTheOldPair)
{
    ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    // The first save gives the pair that the failed saves must leave byte for byte.
    PressInFileOperations("Harbour", MENU_ACTION_SAVE_CURRENT_WORLD);
    ASSERT_STREQ(g_szScreenMessage, "Saved map 'Harbour' ...");
    const std::string oldXml = Read("data/maps/Harbour.xml");
    const std::string oldBinary = Read("data/maps/Harbour.bin");

    // A second entity and a raised terrain height change both files, so an overwrite would show in
    // either comparison.
    ASSERT_NE(SpawnEntity(6, 4, 1.0f, 2.0f, 3.0f, true), nullptr);
    const float height = g_TerrainHeights[0];
    g_TerrainHeights[0] = height + 5.0f;   // the new binary file differs from the old
    // A folder takes the temporary XML's name, so the XML cannot be written. The binary must not
    // be replaced either.
    std::filesystem::create_directories(m_pHarness->Root().Native("data/maps/Harbour.xml.tmp"));
    PressInFileOperations("Harbour", MENU_ACTION_SAVE_CURRENT_WORLD);
    EXPECT_STREQ(g_szScreenMessage, "ERROR! Unable to save map 'Harbour' ...");
    EXPECT_EQ(Read("data/maps/Harbour.xml"), oldXml);
    EXPECT_EQ(Read("data/maps/Harbour.bin"), oldBinary);

    // A maps folder without the right to write refuses the save the same way
    // (for a user that rights bind: the superuser writes all the same).
    const std::filesystem::path maps = m_pHarness->Root().Native("data/maps");
    // The blocking folder is removed first, so the next failure comes from the folder rights
    // alone.
    std::filesystem::remove_all(m_pHarness->Root().Native("data/maps/Harbour.xml.tmp"));
    // Read and traverse only, with no write right, so no file can be created in data/maps.
    std::filesystem::permissions(maps, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The effective user 0 ignores these rights, so the check would not fail for it and is
    // skipped.
    if (::geteuid() != 0)
    {
        PressInFileOperations("Harbour", MENU_ACTION_SAVE_CURRENT_WORLD);
        EXPECT_STREQ(g_szScreenMessage, "ERROR! Unable to save map 'Harbour' ...");
        EXPECT_EQ(Read("data/maps/Harbour.xml"), oldXml);
        EXPECT_EQ(Read("data/maps/Harbour.bin"), oldBinary);
    }
    // Full owner rights are given back, so the tree can be changed and removed after the test, and
    // the terrain height is put back.
    std::filesystem::permissions(maps, std::filesystem::perms::owner_all);
    g_TerrainHeights[0] = height;
}

// A world whose XML names a binary file outside the maps folder does not
// load, and the running world stays as it is.
TEST_F(EditorWorldFiles, ABinaryFileOutsideTheMapsFolderIsRefused)
{
    ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    PressInFileOperations("Harbour", MENU_ACTION_SAVE_CURRENT_WORLD);
    ASSERT_STREQ(g_szScreenMessage, "Saved map 'Harbour' ...");
    std::string xml = Read("data/maps/Harbour.xml");
    // The binary's name is stored in the XML with backslashes, and this exact text is what gets
    // replaced.
    const std::string binaryName = "data\\maps\\Harbour.bin";
    const size_t at = xml.find(binaryName);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, binaryName.size(), "data\\cache\\Harbour.bin");
    m_pHarness->Root().WriteFile("data/maps/Harbour.xml", xml);
    // The binary is copied to the new place, so the refusal comes from the name alone and not from
    // a missing file.
    m_pHarness->Root().WriteFile("data/cache/Harbour.bin", Read("data/maps/Harbour.bin"));

    RemoveAllEntities();
    // Slot 77 marks the running world; after the refused load it must still be the only entity.
    ASSERT_NE(SpawnEntity(77, 2, 0.0f, 0.0f, 0.0f, true), nullptr);
    PressInFileOperations("Harbour", MENU_ACTION_LOAD_EXISTING_WORLD);
    EXPECT_STREQ(g_szScreenMessage, "ERROR! Unable to load map 'Harbour' ...");
    EXPECT_EQ(CountEntities(), 1);
    EXPECT_NE(g_pEntities[77], nullptr);
}

// The campaign named in "Gameplay Tool" is loaded and kept for the next
// save; the saved world names it, and it loads back with the world's name.
TEST_F(EditorWorldFiles, TheGameplayToolLoadsTheCampaignTheWorldSaves)
{
    m_pHarness->Root().WriteFile("data/heist.xml",
                                 "<?xml version=\"1.0\"?><Campaign Name=\"Heist\"><Mission Name=\"M1\"/></Campaign>");
    Gui().OpenMenuWindow(MENU_WINDOW_GAMEPLAY_TOOL, -1.0f, -1.0f);
    CGUIWindow* window = TopOf(Gui());
    ASSERT_NE(window, nullptr);
    // Control 1 of the Gameplay Tool holds the campaign file's path.
    std::snprintf(window->controls[1].text, kGUITextLength, "%s", "data\\heist.xml");
    Gui().PerformMenuAction(MENU_ACTION_LOAD_GAMEPLAY_DESCRIPTION_FILE, 0, 0);
    EXPECT_STREQ(g_GameplayDescriptionFile, "data\\heist.xml");
    // The campaign written above has one Mission element.
    EXPECT_EQ(g_Campaign.m_Missions.size(), 1u);

    PressInFileOperations("Harbour", MENU_ACTION_SAVE_CURRENT_WORLD);
    ASSERT_STREQ(g_szScreenMessage, "Saved map 'Harbour' ...");
    // The saved XML must contain the campaign path text.
    EXPECT_NE(Read("data/maps/Harbour.xml").find("data\\heist.xml"), std::string::npos);

    // The Gameplay Tool window is still referred to through the same pointer after "File
    // Operations" opened over it.
    std::snprintf(window->controls[1].text, kGUITextLength, "%s", "data\\missing.xml");
    Gui().PerformMenuAction(MENU_ACTION_LOAD_GAMEPLAY_DESCRIPTION_FILE, 0, 0);
    EXPECT_STREQ(g_szScreenMessage, "ERROR! Unable to load gameplay file 'data\\missing.xml' ...");
    // Clears the campaign and its path, so later saves name no campaign.
    ResetCampaign(&g_Campaign);
    g_GameplayDescriptionFile[0] = '\0';
}

// Each preset's spawn scenario; the world is emptied and the windows closed.
TEST_F(EditorWorldFiles, CreateNewWorldStoresThePresetsSpawnScenario)
{
    // The spawn-scenario variable is global and is restored after the loop.
    const float saved = gv_spawn_scenario;
    struct Case { int preset; int scenario; };
    // Preset 0 and preset 1 both map to scenario 2, preset 2 to scenario 1, and preset 3 to
    // scenario 3.
    for (const Case& c : { Case{ 0, 2 }, Case{ 1, 2 }, Case{ 2, 1 }, Case{ 3, 3 } })
    {
        ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
        Gui().OpenMenuWindow(MENU_WINDOW_CREATE_NEW_WORLD, -1.0f, -1.0f);
        CGUIWindow* window = TopOf(Gui());
        ASSERT_NE(window, nullptr);
        // The preset choice is control 0's selection, which is held as a float.
        window->controls[0].selection = static_cast<float>(c.preset);
        Gui().PerformMenuAction(MENU_ACTION_CREATE_NEW_WORLD, 0, 0);
        EXPECT_EQ(gv_spawn_scenario, static_cast<float>(c.scenario)) << c.preset;
        EXPECT_EQ(CountEntities(), 0) << c.preset;
        EXPECT_EQ(Gui().openCount, 0) << c.preset;
    }
    gv_spawn_scenario = saved;
}

// Only an entity in a filled slot of 0..1023 or a trigger of the list is
// removed, and only then does the inspector close.
TEST_F(EditorWorldFiles, RemoveObjectFromWorldNeedsAFilledSlotInRange)
{
    // Each case starts from one entity in slot 5 and one trigger. A removal leaves 1 object and
    // closes the inspector; a refusal leaves 2 and keeps the inspector open.
    struct Case { int kind; int index; bool removes; };
    const Case cases[] = {
        { kSelectedEntity, 5, true },   { kSelectedEntity, 6, false },     // empty slot
        { kSelectedEntity, -1, false }, { kSelectedEntity, 1024, false },
        { kSelectedEntity, 5000, false },
        { kSelectedTrigger, 0, true },  { kSelectedTrigger, 1, false },
        { kSelectedTrigger, -1, false },
    };
    for (const Case& c : cases)
    {
        RemoveAllEntities();
        ClearWorldTriggers();
        ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
        AddWorldTrigger(InitWorldTrigger("Gate", WorldTrigger().m_Transform, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));
        Gui().CloseAllWindows();
        Gui().OpenMenuWindow(MENU_WINDOW_OBJECT_INSPECTOR, -1.0f, -1.0f);
        // The selection is set directly after the inspector opens, and it is the only input the
        // action reads for the removal.
        g_EditorObjectSelection = { c.kind, c.index };
        Gui().PerformMenuAction(MENU_ACTION_REMOVE_OBJECT_FROM_WORLD, 0, 0);
        const int left = CountEntities() + GetWorldTriggerCount();
        EXPECT_EQ(left, c.removes ? 1 : 2) << c.kind << " " << c.index;
        EXPECT_EQ(Gui().openCount, c.removes ? 0 : 1) << c.kind << " " << c.index;
    }
    // Clears the selection, so later tests start with nothing chosen.
    g_EditorObjectSelection = EditorObjectSelection();
}

// "Save Entity File..." writes the list under the name typed into it, in the
// folder it shows, and "Open Entity File..." brings the entities back.
TEST_F(EditorWorldFiles, TheEntityDialogsSaveAndOpenUnderTheTypedName)
{
    m_pHarness->MakeRulesDescriptionList();
    const std::string folder = m_pHarness->Root().Native("data/lists");
    std::filesystem::create_directories(folder);
    // Opens the dialog fresh, overwrites its selected folder item with the temporary folder's
    // path, and types the name.
    auto openDialog = [&](int id, const char* name) {
        Gui().CloseAllWindows();
        Gui().OpenMenuWindow(id, -1.0f, -1.0f);
        CGUIWindow* window = TopOf(Gui());
        ASSERT_NE(window, nullptr);
        CGUIControl& list = window->controls[kFileDialogFolderList];
        std::snprintf(list.items[static_cast<int>(list.selection)], kGUITextLength, "%s", folder.c_str());
        std::snprintf(window->controls[kFileDialogNameEntry].text, kGUITextLength, "%s", name);
    };
    ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    ASSERT_NE(SpawnEntity(40, 7, -4.0f, 1.0f, 8.0f, true), nullptr);

    // The name has a leading space, and the file must appear as "Town Square.ent": the outer space
    // is dropped and the inner one kept.
    openDialog(MENU_WINDOW_SAVE_ENTITY_FILE, " Town Square.ent");
    Gui().PerformMenuAction(MENU_ACTION_SAVE_ENTITY_FILE, 0, 0);
    // A successful save closes the dialog.
    EXPECT_EQ(Gui().openCount, 0);
    ASSERT_TRUE(std::filesystem::exists(folder + "/Town Square.ent"));

    RemoveAllEntities();
    openDialog(MENU_WINDOW_OPEN_ENTITY_FILE, "Town Square.ent");
    Gui().PerformMenuAction(MENU_ACTION_OPEN_ENTITY_FILE, 0, 0);
    EXPECT_EQ(Gui().openCount, 0);
    EXPECT_EQ(CountEntities(), 2);

    // A name made only of spaces is refused, so no file is written.
    openDialog(MENU_WINDOW_SAVE_ENTITY_FILE, "   ");
    Gui().PerformMenuAction(MENU_ACTION_SAVE_ENTITY_FILE, 0, 0);
    EXPECT_EQ(Gui().openCount, 1);   // refused: the dialog stays
}

// The views centre on a trigger in the list at zoom 1 and on an entity in a
// filled slot of 0..1023 at zoom 0.5; any other choice leaves them.
TEST_F(EditorWorldFiles, CenterCameraOnObjectNeedsAFilledSlotInRange)
{
    // Replaces the view-centring service with a recorder of its arguments.
    g_EditorServices.m_pfnCenterViewsOn = [](float x, float, float, float zoom) {
        ++Centre::calls;
        Centre::x = x;
        Centre::zoom = zoom;
    };
    ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    D3DXMATRIX at = WorldTrigger().m_Transform;
    // In a D3DX matrix, the translation sits in row 3, so m[3][0] places the trigger at x = -7.
    at.m[3][0] = -7.0f;
    AddWorldTrigger(InitWorldTrigger("Gate", at, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));
    struct Case { int kind; int index; bool centres; float zoom; };
    const Case cases[] = {
        { kSelectedEntity, 5, true, 0.5f },  { kSelectedEntity, 6, false, 0 },  { kSelectedEntity, -1, false, 0 },
        { kSelectedEntity, 1024, false, 0 }, { kSelectedTrigger, 0, true, 1.0f }, { kSelectedTrigger, 1, false, 0 },
        { kSelectedTrigger, -3, false, 0 },
    };
    for (const Case& c : cases)
    {
        // The count is reset per case, so a refused case must show zero calls.
        Centre::calls = 0;
        g_EditorObjectSelection = { c.kind, c.index };
        Gui().PerformMenuAction(MENU_ACTION_CENTER_CAMERA_ON_OBJECT, 0, 0);
        EXPECT_EQ(Centre::calls, c.centres ? 1 : 0) << c.kind << " " << c.index;
        if (c.centres)
        {
            EXPECT_EQ(Centre::zoom, c.zoom);
            // A trigger centres on its translation's x; an entity centres on its own position's x.
            EXPECT_EQ(Centre::x, c.kind == kSelectedTrigger ? -7.0f : g_pEntities[5]->m_vPosition.x);
        }
    }
    // Puts back the game's services and clears the selection.
    g_EditorServices = kGameEditorServices;
    g_EditorObjectSelection = EditorObjectSelection();
}

namespace
{
    // The cursor position and button state read by the GUI's frame hooks set below.
    struct FileOperationsMouse
    {
        static inline POINT cursor = { 0, 0 };
        static inline bool  held = false;
    };
}

// From the GUI as a player works it: the name entry clicked and retyped,
// "Save Current World" pressed and released; the world emptied, then "Load
// Existing World" brings the world saved under the new name back.
TEST_F(EditorWorldFiles, AWorldSavedUnderANewTypedNameLoadsBack)
{
    // The GUI reads the cursor and the left button through these hooks, which return the statics
    // above.
    g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = FileOperationsMouse::cursor; };
    g_GUIFrameServices.m_pfnIsLeftButtonHeld = [] { return FileOperationsMouse::held; };
    // The click timers are zeroed, so timestamps left from earlier tests cannot fall inside the
    // click guard.
    lastClickTime = lastListTime = lastPanelClickTime = 0.0;
    ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    ASSERT_NE(SpawnEntity(300, 7, -4.0f, 1.0f, 8.0f, true), nullptr);
    SetCurrentWorldName("City");
    Gui().OpenMenuWindow(MENU_WINDOW_FILE_OPERATIONS, -1.0f, -1.0f);
    // The slot index of the File Operations window; window refers into the array, so each frame
    // reads its current x and y.
    const int slot = Gui().TopmostWindow();
    ASSERT_GE(slot, 0);
    const CGUIWindow& window = Gui().windows[slot];
    // One frame: the harness clock advances by 100, the cursor is placed relative to the window's
    // corner with the given button state, and the window's controls are updated once.
    auto frame = [&](float dx, float dy, bool held) {
        m_pHarness->Advance(100.0);
        FileOperationsMouse::cursor = POINT{ static_cast<int32_t>(window.x + dx), static_cast<int32_t>(window.y + dy) };
        FileOperationsMouse::held = held;
        Gui().UpdateWindowControls(slot);
    };
    // A click is a pressed frame followed by a released frame.
    auto click = [&](float dx, float dy) {
        frame(dx, dy, true);
        frame(dx, dy, false);
    };
    m_pHarness->Advance(1000.0);   // past the GUI's click guard
    click(40, 50);                 // the name entry takes the keys
    for (int i = 0; i < 4; ++i)
        Gui().HandleTextEntryChar(8);
    for (const char c : std::string("Harbour2"))
        Gui().HandleTextEntryChar(c);
    // A frame with the cursor far off the window and the button up. After it, the current world
    // name must read the typed text.
    frame(-500, -500, false);
    EXPECT_EQ(GetCurrentWorldName(), "Harbour2");
    // The offset 40, 148 falls on "Save Current World" in this window's layout.
    click(40, 148);   // "Save Current World"
    EXPECT_STREQ(g_szScreenMessage, "Saved map 'Harbour2' ...");
    EXPECT_TRUE(Exists("data/maps/Harbour2.xml"));
    EXPECT_TRUE(Exists("data/maps/Harbour2.bin"));

    RemoveAllEntities();
    // The offset 40, 117 falls on "Load Existing World" in the same layout.
    click(40, 117);   // "Load Existing World"
    EXPECT_STREQ(g_szScreenMessage, "Loaded map 'Harbour2' ...");
    EXPECT_EQ(CountEntities(), 2);
    EXPECT_NE(g_pEntities[300], nullptr);
    // Restores the game's frame services, so later tests use the real cursor and button again.
    g_GUIFrameServices = kGameGUIFrameServices;
}
