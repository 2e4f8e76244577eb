// The menu actions' game-flow transitions on fake subsystems: the key flags
// each leaves (editor, menu screen, start-game screen, LAN mode, spectating,
// pause, the music, the open windows), the early-access notice once per
// run, offline practice from the hovered card, and the slider reset of the
// topmost window.
#include "tests/ui/GUITestSupport.h"

#include "city/CityObject.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "ui/MainMenuPanel.h"
#include "ui/MenuActions.h"
#include "ui/MenuFlowServices.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuSmallPanels.h"
#include "ui/MenuWindows.h"

#include <string>
#include <vector>

namespace
{
    // What the fake subsystems were told.
    struct FakeWorld
    {
        // Each flag changes only through the fake hooks below, so a test reads what the flow last
        // asked for.
        bool             editor = false;
        bool             gameScreen = false;
        bool             lan = false;
        bool             connected = false;
        // -1 means no music was asked for; nextMap and nextMode use -1 the same way for no next
        // game.
        int              music = -1;
        int              nextMap = -1;
        int              nextMode = -1;
        int              offlineStarts = 0;
        // Names of the noted hooks in call order, for Called and for exact sequence checks.
        std::vector<std::string> calls;
    };

    FakeWorld g_Fake;

    void Note(const char* call) { g_Fake.calls.push_back(call); }

    MenuFlowServices FakeServices()
    {
        // Starts from the game's own table, so any hook not replaced here runs the game's code.
        MenuFlowServices s = kGameMenuFlowServices;
        s.m_pfnPlayMusic = [](int entry) { g_Fake.music = entry; };
        s.m_pfnUpdateSound = [] {};
        s.m_pfnShowLoadingScreen = [](const char*, const char*) { Note("loading screen"); };
        s.m_pfnReleaseHighDetailTextures = [] { Note("release textures"); };
        s.m_pfnReleaseRobotPartModels = [] {};
        s.m_pfnReloadRenderGroupTextures = [] {};
        s.m_pfnResetImposters = [] {};
        s.m_pfnRemoveAllEntities = [] { Note("remove entities"); };
        s.m_pfnClearDecalPool = [] { Note("clear decals"); };
        s.m_pfnClearEffectTables = [] {};
        s.m_pfnClearCityTileMap = [] {};
        s.m_pfnResetCityTable = [] {};
        s.m_pfnSpawnWorld = [] { Note("spawn world"); };
        s.m_pfnSpawnMainMenuDisplay = [] { Note("spawn menu display"); };
        s.m_pfnSetNextGame = [](int map, int mode) { g_Fake.nextMap = map; g_Fake.nextMode = mode; };
        s.m_pfnSetWorldEditor = [](bool on) { g_Fake.editor = on; };
        s.m_pfnIsWorldEditor = [] { return g_Fake.editor; };
        s.m_pfnSetGameScreen = [](bool on) { g_Fake.gameScreen = on; };
        s.m_pfnIsGameScreen = [] { return g_Fake.gameScreen; };
        s.m_pfnResetEditorFlags = [] {};
        s.m_pfnLeaveOnlineScene = [] { g_Fake.lan = false; };
        s.m_pfnIsLanMode = [] { return g_Fake.lan; };
        s.m_pfnSetMenuScene = [](bool) {};
        s.m_pfnResetSceneState = [] {};
        s.m_pfnSetLocalPlayer = [](int) {};
        s.m_pfnCurrentGameplay = [] { return 3; };
        s.m_pfnIsClientConnected = [] { return g_Fake.connected; };
        s.m_pfnDisconnectClient = [] { g_Fake.connected = false; Note("disconnect"); };
        s.m_pfnCountOfflineGameStarted = [](int) { ++g_Fake.offlineStarts; };
        s.m_pfnRequestStats = [] {};
        s.m_pfnResetDefaultView = [] {};
        // Both outside hooks only note their call and report success, so routing is all that is
        // tested.
        s.m_pfnRunOnlineAction = [](int, int) { Note("online action"); return true; };
        s.m_pfnRunWorldAction = [](int, int) { Note("world action"); return true; };
        return s;
    }

    class MenuFlow : public GUITest
    {
    protected:
        void SetUp() override
        {
            GUITest::SetUp();
            // Every test in this fixture and in MenuPanels runs against these fakes.
            g_MenuFlowServices = FakeServices();
            Fresh();
        }

        // A game in progress, paused and spectating, with no window open.
        void Fresh()
        {
            Gui().CloseAllWindows();
            // A new FakeWorld clears the flags and the call list, so each table case starts from
            // nothing.
            g_Fake = FakeWorld();
            g_bEarlyAccessShown = 1;   // the notice is its own case
            g_Engine.m_Paused = true;
            g_Engine.m_bSpectating = true;
            hoveredScenario = -1;
            // Moves the clock a second on, so any time stamped by an earlier case lies well in the
            // past.
            m_Clock.m_Time += 1000.0;
        }

        void TearDown() override
        {
            // Restore the game's hooks and clear the two engine flags Fresh set.
            g_MenuFlowServices = kGameMenuFlowServices;
            g_Engine.m_Paused = false;
            g_Engine.m_bSpectating = false;
            GUITest::TearDown();
        }

        static std::vector<std::string> OpenTitles()
        {
            std::vector<std::string> titles;
            // zOrder lists window indexes bottom first, so the titles read from the lowest open
            // window to the topmost.
            for (int position = 0; position < Gui().openCount; ++position)
                titles.push_back(Gui().windows[Gui().zOrder[position]].title);
            return titles;
        }

        static bool Called(const char* call)
        {
            for (const std::string& made : g_Fake.calls)
                if (made == call)
                    return true;
            return false;
        }
    };

    struct FlowCase
    {
        const char* name;
        int         action;
        bool        connected;
        bool        editor;
        bool        menuScreen;
        bool        gameScreen;
        bool        spectating;
        bool        paused;
        int         music;
        std::vector<std::string> windows;
    };

    // Each row gives the action and whether a client is connected before it, then what must hold
    // after: editor, menu screen, game screen, spectating, paused, music entry and the open window
    // titles from bottom to top.
    const FlowCase kFlowCases[] = {
        { "enter the editor", MENU_ACTION_ENTER_WORLD_EDITOR, false, true, false, false, true, true, -1, {} },
        { "offline practice", MENU_ACTION_START_OFFLINE_PRACTICE, false, false, false, true, false, true, 4, {} },
        { "main menu", MENU_ACTION_ENTER_MAIN_MENU, false, false, true, false, false, false, 0, { "Main Menu" } },
        { "finished game, connected", MENU_ACTION_LEAVE_FINISHED_GAME, true, false, true, false, false, false, 0, {} },
        { "finished game, offline", MENU_ACTION_LEAVE_FINISHED_GAME, false, false, true, false, false, false, 0,
          { "Main Menu" } },
        { "multiplayer map", MENU_ACTION_START_MULTIPLAYER_MAP, true, false, false, true, false, true, 4, {} },
        { "leave the editor", MENU_ACTION_LEAVE_WORLD_EDITOR, false, false, true, false, false, false, 0,
          { "Main Menu" } },
    };

    TEST_F(MenuFlow, EachTransitionLeavesItsKeyFlags)
    {
        for (const FlowCase& c : kFlowCases)
        {
            SCOPED_TRACE(c.name);
            // Each case starts paused and spectating with the LAN flag on and the Options window
            // open, so the row shows which of these the action undoes.
            Fresh();
            g_Fake.connected = c.connected;
            g_Fake.lan = true;
            // Only leaving the editor starts inside it.
            g_Fake.editor = c.action == MENU_ACTION_LEAVE_WORLD_EDITOR;
            Gui().OpenMenuWindow(MENU_WINDOW_OPTIONS, -1.0f, -1.0f);
            Gui().PerformMenuAction(c.action, 0, 0);
            EXPECT_EQ(g_Fake.editor, c.editor);
            EXPECT_EQ(Gui().menuScreen != 0, c.menuScreen);
            EXPECT_EQ(g_Fake.gameScreen, c.gameScreen);
            EXPECT_EQ(g_Engine.m_bSpectating, c.spectating);
            EXPECT_EQ(g_Engine.m_Paused, c.paused);
            EXPECT_EQ(g_Fake.music, c.music);
            EXPECT_EQ(OpenTitles(), c.windows);
            // Only the main menu is expected to drop a connection; every other action keeps
            // whatever the row gave.
            EXPECT_EQ(g_Fake.connected, c.connected && c.action != MENU_ACTION_ENTER_MAIN_MENU);
            // Entering the main menu and leaving the editor must both leave LAN mode; the other
            // rows make no claim about it.
            if (c.action == MENU_ACTION_ENTER_MAIN_MENU || c.action == MENU_ACTION_LEAVE_WORLD_EDITOR)
                EXPECT_FALSE(g_Fake.lan);
        }
    }

    // Its table row expects no window left open; here the menu scene is rebuilt through the menu
    // display hook while the disconnect hook stays uncalled.
    TEST_F(MenuFlow, LeavingAFinishedGameWhileConnectedKeepsTheConnectionAndShowsTheMenuScene)
    {
        g_Fake.connected = true;
        Gui().PerformMenuAction(MENU_ACTION_LEAVE_FINISHED_GAME, 0, 0);
        EXPECT_TRUE(g_Fake.connected);
        EXPECT_TRUE(Called("spawn menu display"));
        EXPECT_FALSE(Called("disconnect"));
    }

    TEST_F(MenuFlow, TheEarlyAccessNoticeOpensOnTheFirstMainMenuOnly)
    {
        g_bEarlyAccessShown = 0;
        // With the notice not yet shown, the first entry opens the notice above the Main Menu.
        Gui().PerformMenuAction(MENU_ACTION_ENTER_MAIN_MENU, 0, 0);
        EXPECT_EQ(OpenTitles(), (std::vector<std::string>{ "Main Menu", "E a r l y   A c c e s s" }));
        m_Clock.m_Time += 1000.0;
        // A second entry, a second later, does not open the notice again.
        Gui().PerformMenuAction(MENU_ACTION_ENTER_MAIN_MENU, 0, 0);
        EXPECT_EQ(OpenTitles(), (std::vector<std::string>{ "Main Menu" }));
    }

    TEST_F(MenuFlow, TheNoticeButtonClosesOnlyTheNotice)
    {
        g_bEarlyAccessShown = 0;
        Gui().PerformMenuAction(MENU_ACTION_ENTER_MAIN_MENU, 0, 0);
        Gui().PerformMenuAction(MENU_ACTION_CLOSE_EARLY_ACCESS_NOTICE, 0, 0);
        EXPECT_EQ(OpenTitles(), (std::vector<std::string>{ "Main Menu" }));
        EXPECT_EQ(Gui().menuScreen, 1);
    }

    TEST_F(MenuFlow, TheHoveredCardStartsPracticeOnItsMap)
    {
        Gui().PerformMenuAction(MENU_ACTION_ENTER_MAIN_MENU, 0, 0);
        Gui().PerformMenuAction(MENU_ACTION_OPEN_OFFLINE_PRACTICE, 0, 0);
        ASSERT_EQ(OpenTitles(), (std::vector<std::string>{ "Main Menu", "OFFLINE PRACTICE" }));
        // Opening practice hovers the first card.
        EXPECT_EQ(hoveredScenario, 0);
        // Map and mode come from hoveredScenario and practiceGameMode as they stand when the start
        // action runs: card 2 with mode 2 gives map 2, mode 2.
        hoveredScenario = 2;
        practiceGameMode = 2;
        Gui().PerformMenuAction(MENU_ACTION_START_HOVERED_SCENARIO, 0, 0);
        EXPECT_EQ(g_Fake.nextMap, 2);
        EXPECT_EQ(g_Fake.nextMode, 2);
        EXPECT_EQ(g_Fake.offlineStarts, 1);
        // Starting counts one offline start, spawns the world, closes every window and switches to
        // the game screen with the round not over.
        EXPECT_TRUE(Called("spawn world"));
        EXPECT_TRUE(OpenTitles().empty());
        EXPECT_TRUE(g_Fake.gameScreen);
        EXPECT_FALSE(g_Engine.m_RoundOver);
    }

    TEST_F(MenuFlow, OnlineAndWorldActionsGoToTheirOwners)
    {
        Gui().PerformMenuAction(MENU_ACTION_GO_TO_SERVER_BROWSER, 0, 0);
        Gui().PerformMenuAction(MENU_ACTION_SAVE_CURRENT_WORLD, 0, 0);
        // Each action goes to its own hook once, in call order, and no other noted hook runs.
        EXPECT_EQ(g_Fake.calls, (std::vector<std::string>{ "online action", "world action" }));
    }

    // The game's answer to the city tile map's "reset effects" action
    // empties the city's session lists and mark counters, keeping the map.
    TEST_F(MenuFlow, TheCityEffectsActionEmptiesTheSessionLists)
    {
        // Two marks, three traffic nodes and two nonzero counters give the reset something to
        // empty.
        g_City.m_Marks.items.resize(2);
        g_City.m_Marks.count = 2;
        g_City.m_TrafficNodes.items.resize(3);
        g_City.m_TrafficNodes.count = 3;
        g_City.m_MarkCounters[0] = 4;
        g_City.m_MarkCounters[1] = 5;
        // The game's own table, not the fakes, answers the action and reports it handled.
        EXPECT_TRUE(kGameMenuFlowServices.m_pfnRunWorldAction(MENU_ACTION_RESET_CITY_TILE_MAP_EFFECTS, 0));
        EXPECT_EQ(g_City.m_Marks.count, 0);
        EXPECT_EQ(g_City.m_TrafficNodes.count, 0);
        EXPECT_EQ(g_City.m_MarkCounters[0], 0);
        EXPECT_EQ(g_City.m_MarkCounters[1], 0);
        g_City.FreeCityBuffers();
    }

    TEST_F(MenuFlow, ActionsOutsideTheTableAndTheInertOnesChangeNothing)
    {
        // The list mixes values outside the action table with ones inside it that do nothing; none
        // may call a hook or open a window.
        for (int action : { 0, -3, 164, 500, 11, 34, 157 })
        {
            Gui().PerformMenuAction(action, 0, 0);
            EXPECT_TRUE(g_Fake.calls.empty()) << action;
            EXPECT_EQ(Gui().openCount, 0) << action;
        }
    }

    TEST_F(MenuFlow, PhysicsEditorButtonsOnlyStoreTheirRequest)
    {
        // Every action from the random box to the random entity request is covered, each stored as
        // its own number.
        for (int action = MENU_ACTION_CREATE_RANDOM_BOX; action <= MENU_ACTION_CREATE_RANDOM_ENTITY; ++action)
        {
            Gui().PerformMenuAction(action, 0, 0);
            EXPECT_EQ(g_iPendingPhysicsRequest, action);
        }
        EXPECT_TRUE(g_Fake.calls.empty());
        // Cleared so no later test finds a request pending.
        g_iPendingPhysicsRequest = 0;
    }

    // "Debug" asks for the world's debug overlay on every input pass of its window.
    TEST_F(MenuFlow, TheDebugWindowRequestsTheDebugOverlay)
    {
        g_bDebugOverlayRequested = 0;
        // Opening the window alone requests nothing; the request comes from its input pass below.
        Gui().PerformMenuAction(MENU_ACTION_OPEN_DEBUG, 0, 0);
        ASSERT_GE(Gui().TopmostWindow(), 0);
        EXPECT_EQ(g_bDebugOverlayRequested, 0);
        Gui().UpdateWindowControls(Gui().TopmostWindow());
        EXPECT_EQ(g_bDebugOverlayRequested, 1);
        g_bDebugOverlayRequested = 0;
    }

    // The slider reset reaches only the sliders of the topmost window, and
    // nothing with no window open.
    TEST_F(MenuFlow, TheSliderResetTouchesOnlyTheTopmostWindowsSliders)
    {
        Gui().PerformMenuAction(MENU_ACTION_RESET_TOP_WINDOW_SLIDERS, 0, 0);
        Gui().OpenMenuWindow(MENU_WINDOW_GAME_CONTROLS, -1.0f, -1.0f);
        Gui().OpenMenuWindow(MENU_WINDOW_BRIGHTNESS_CONTRAST, -1.0f, -1.0f);
        const int top = Gui().TopmostWindow();
        // Opened first, Game Controls is the bottom window, zOrder[0].
        const int under = Gui().zOrder[0];
        CGUIWindow& bright = Gui().windows[top];
        // Every control starts at 0.9, so a reset control shows a new value and an untouched one
        // keeps 0.9.
        for (int index = 0; index < bright.controlCount; ++index)
            bright.controls[index].sliderPos = 0.9f;
        const float underBefore = Gui().windows[under].controls[3].sliderPos;
        Gui().PerformMenuAction(MENU_ACTION_RESET_TOP_WINDOW_SLIDERS, 0, 0);
        // Controls 1, 2 and 4 get their own defaults (0.5, 0.15, 0.1); the panel and the button
        // keep 0.9, and control 3 is not checked.
        EXPECT_FLOAT_EQ(bright.controls[0].sliderPos, 0.9f);   // the panel
        EXPECT_FLOAT_EQ(bright.controls[1].sliderPos, 0.5f);
        EXPECT_FLOAT_EQ(bright.controls[2].sliderPos, 0.15f);
        EXPECT_FLOAT_EQ(bright.controls[4].sliderPos, 0.1f);
        EXPECT_FLOAT_EQ(bright.controls[5].sliderPos, 0.9f);   // a button
        // Game Controls, below, keeps its control 3 at whatever value it opened with.
        EXPECT_FLOAT_EQ(Gui().windows[under].controls[3].sliderPos, underBefore);
    }
}

// The main menu and the offline-practice cards, driven through the window
// drawing as the GUI's refresh drives them.
namespace
{
    class MenuPanels : public MenuFlow
    {
    protected:
        void SetUp() override
        {
            MenuFlow::SetUp();
            // Saved and cleared so the main menu shows its five entries without the editor.
            m_SavedEditorEntry = gv_enable_map_editor;
            gv_enable_map_editor = 0.0f;
            // Highlight and both timestamps start at zero in each test; the cue checks below
            // compare against these.
            mainMenuHighlight = 0;
            mainMenuKeyTime = mainMenuCueTime = 0.0;
            // Every MenuPanels test starts with the Main Menu open.
            Gui().PerformMenuAction(MENU_ACTION_ENTER_MAIN_MENU, 0, 0);
        }

        void TearDown() override
        {
            // Keys are released so none stays held into the next test.
            ReleaseKeys();
            gv_enable_map_editor = m_SavedEditorEntry;
            MenuFlow::TearDown();
        }

        static void ReleaseKeys()
        {
            for (int key : { DIK_DOWN, DIK_UP, DIK_RETURN, DIK_BACK })
                g_Engine.m_DirectInput.m_KeyState[key] = 0;
        }

        // One refresh of the windows with the mouse at (x, y) and `key` held.
        void Refresh(int x, int y, bool held, int key = -1, double advanceMs = 40.0)
        {
            ReleaseKeys();
            // -1 holds no key; otherwise 0x80, DirectInput's pressed bit, marks just this key, the
            // others having been released above.
            if (key >= 0)
                g_Engine.m_DirectInput.m_KeyState[key] = 0x80;
            // The clock moves before the pass, so time guards inside it see the step.
            m_Clock.m_Time += advanceMs;
            TestMouse::cursor = POINT{ x, y };
            TestMouse::held = held;
            Gui().RenderWindows();
        }

        // The centre of shown entry k on the fixture's 640 x 480 mode.
        static POINT Entry(int k)
        {
            const float e = 640.0f / 1920.0f * 1.333f;
            // e is about 0.4443, so entries sit about 28.4 pixels apart: entry 1 at y 282, entry 2
            // at y 310, entry 3 at y 339, each cut to a whole pixel.
            return POINT{ 320, static_cast<int>(240.0f + k * e * 64.0f + 14.0f) };
        }

        float m_SavedEditorEntry = 0.0f;
    };

    struct StepCase
    {
        int  from;
        bool down;
        int  count;
        int  to;
    };

    TEST(MainMenuEntries, TheHighlightWrapsAtBothEnds)
    {
        // StepMainMenuHighlight(from, down, count): down past the last entry goes to 0 and up from
        // 0 goes to count - 1, with 5 or 6 entries.
        const StepCase cases[] = {
            { 4, true, 5, 0 }, { 0, false, 5, 4 }, { 2, true, 5, 3 }, { 2, false, 5, 1 },
            { 4, true, 6, 5 }, { 5, true, 6, 0 }, { 0, false, 6, 5 },
        };
        for (const StepCase& c : cases)
            EXPECT_EQ(StepMainMenuHighlight(c.from, c.down, c.count), c.to) << c.from << " " << c.down << " " << c.count;
    }

    TEST(MainMenuEntries, TheEditorEntryShowsBetweenOptionsAndCreditsOnlyWhenEnabled)
    {
        const float saved = gv_enable_map_editor;
        int slots[kMainMenuSlots] = {};
        gv_enable_map_editor = 0.0f;
        ASSERT_EQ(MainMenuShownSlots(slots), 5);
        // Slot 2 never shows and slot 4, the editor, shows only when enabled; a hidden slot's
        // action is 0, and slot 7, past the table, gives -1.
        EXPECT_EQ(std::vector<int>(slots, slots + 5), (std::vector<int>{ 0, 1, 3, 5, 6 }));
        EXPECT_EQ(MainMenuSlotAction(4), 0);
        EXPECT_EQ(MainMenuSlotAction(2), 0);
        EXPECT_EQ(MainMenuSlotAction(7), -1);
        gv_enable_map_editor = 1.0f;
        ASSERT_EQ(MainMenuShownSlots(slots), 6);
        EXPECT_EQ(std::vector<int>(slots, slots + 6), (std::vector<int>{ 0, 1, 3, 4, 5, 6 }));
        EXPECT_EQ(MainMenuSlotAction(4), MENU_ACTION_ENTER_WORLD_EDITOR);
        EXPECT_EQ(MainMenuSlotAction(2), 0);
        EXPECT_EQ(MainMenuSlotAction(0), MENU_ACTION_OPEN_OFFLINE_PRACTICE);
        EXPECT_EQ(MainMenuSlotAction(1), MENU_ACTION_GO_TO_SERVER_BROWSER);
        EXPECT_EQ(MainMenuSlotAction(3), MENU_ACTION_OPEN_OPTIONS);
        EXPECT_EQ(MainMenuSlotAction(5), MENU_ACTION_START_CREDITS);
        EXPECT_EQ(MainMenuSlotAction(6), MENU_ACTION_EXIT_GAME);
        gv_enable_map_editor = saved;
    }

    TEST_F(MenuPanels, KeysStepTheHighlightAtMostEveryQuarterSecond)
    {
        // With the key timestamp at 0 and the clock well on, the first press steps at once.
        Refresh(0, 0, false, DIK_DOWN);
        EXPECT_EQ(mainMenuHighlight, 1);
        // 100 ms after a step is too soon; 300 ms after it is enough.
        Refresh(0, 0, false, DIK_DOWN, 100.0);
        EXPECT_EQ(mainMenuHighlight, 1);
        Refresh(0, 0, false, DIK_DOWN, 200.0);
        EXPECT_EQ(mainMenuHighlight, 2);
        // Three Up presses 300 ms apart step 2 to 1, 1 to 0, then wrap from 0 to 4, the last of
        // five entries.
        Refresh(0, 0, false, DIK_UP, 300.0);
        Refresh(0, 0, false, DIK_UP, 300.0);
        Refresh(0, 0, false, DIK_UP, 300.0);
        EXPECT_EQ(mainMenuHighlight, 4);   // wrapped from the first to the last
    }

    TEST_F(MenuPanels, TheCursorHighlightsAndAHeldClickRunsTheEntry)
    {
        // Entry(1) is the second shown entry, at (320, 282).
        const POINT online = Entry(1);
        Refresh(online.x, online.y, false);
        EXPECT_EQ(mainMenuHighlight, 1);
        const POINT options = Entry(2);
        // The cursor alone moves the highlight; 100 ms on, it reaches Options, the third shown
        // entry.
        Refresh(options.x, options.y, false, -1, 100.0);
        EXPECT_EQ(mainMenuHighlight, 2);
        EXPECT_EQ(mainMenuCueTime, m_Clock.m_Time);   // the change cue
        // Holding the button over the highlighted entry runs it and stamps the panel click time.
        Refresh(options.x, options.y, true);
        EXPECT_EQ(OpenTitles(), (std::vector<std::string>{ "Main Menu", "Options" }));
        EXPECT_EQ(lastPanelClickTime, m_Clock.m_Time);
    }

    TEST_F(MenuPanels, EnterRunsTheHighlightedEntry)
    {
        // Highlight 0 is offline practice, so Enter opens its window.
        Refresh(0, 0, false, DIK_RETURN);
        EXPECT_EQ(OpenTitles(), (std::vector<std::string>{ "Main Menu", "OFFLINE PRACTICE" }));
    }

    TEST_F(MenuPanels, WithASecondWindowOpenNoEntryFiresAndNoCuePlays)
    {
        Gui().OpenMenuWindow(MENU_WINDOW_CREDITS, -1.0f, -1.0f);
        m_Clock.m_Time += 1000.0;
        const POINT options = Entry(2);
        // Moved aside so the Credits window cannot be what blocks the entry; the open second
        // window alone must do so.
        Gui().windows[Gui().TopmostWindow()].x = 600.0f;   // the entry is not under the credits
        Refresh(options.x, options.y, true);
        // Enter, 300 ms on, must not fire the highlighted entry either, and the cue time stays at
        // the 0 SetUp gave it.
        Refresh(0, 0, false, DIK_RETURN, 300.0);
        EXPECT_EQ(OpenTitles(), (std::vector<std::string>{ "Main Menu", "Credits" }));
        EXPECT_EQ(mainMenuCueTime, 0.0);
    }

    TEST_F(MenuPanels, BackspaceClosesEveryWindowButTheMainMenu)
    {
        Gui().OpenMenuWindow(MENU_WINDOW_OPTIONS, -1.0f, -1.0f);
        Gui().OpenMenuWindow(MENU_WINDOW_CREDITS, -1.0f, -1.0f);
        // 500 ms on, one Backspace closes Options and Credits together.
        Refresh(0, 0, false, DIK_BACK, 500.0);
        EXPECT_EQ(OpenTitles(), (std::vector<std::string>{ "Main Menu" }));
    }

    TEST_F(MenuPanels, TheEditorEntryEntersTheEditorWhenShown)
    {
        gv_enable_map_editor = 1.0f;
        // With the editor shown, the fourth shown entry, Entry(3), is slot 4, the editor.
        const POINT editor = Entry(3);
        Refresh(editor.x, editor.y, true);
        EXPECT_TRUE(g_Fake.editor);
        EXPECT_EQ(Gui().menuScreen, 0);
    }

    // The cards of "OFFLINE PRACTICE" (596 x 526, centred: its corner at
    // (22, -23) on 640 x 480).
    POINT Card(int card) { return POINT{ 320, -23 + 34 + 140 * card + (card == 3 ? 28 : 66) }; }

    TEST_F(MenuPanels, PracticeCardsAreGuardedAndTheFirstThreeStartTheirMode)
    {
        Gui().PerformMenuAction(MENU_ACTION_OPEN_OFFLINE_PRACTICE, 0, 0);
        const POINT last = Card(3);
        // Card 3 is at y 459 (-23 + 34 + 420 + 28); clicking it hovers the card but starts
        // nothing.
        Refresh(last.x, last.y, true, -1, 600.0);
        EXPECT_EQ(hoveredScenario, 3);
        EXPECT_EQ(g_Fake.offlineStarts, 0);
        // Reopened, with its open time set to now, so the click guard counts from here.
        Gui().PerformMenuAction(MENU_ACTION_OPEN_OFFLINE_PRACTICE, 0, 0);
        practiceWindowTime = m_Clock.m_Time;
        const POINT first = Card(1);
        // Card 1 is at y 217 (-23 + 34 + 140 + 66).
        Refresh(first.x, first.y, true, -1, 100.0);
        EXPECT_EQ(g_Fake.offlineStarts, 0);   // too soon after opening
        // 550 ms after opening, the held click starts card 1's mode on map 1 and closes every
        // window.
        Refresh(first.x, first.y, true, -1, 450.0);
        EXPECT_EQ(g_Fake.offlineStarts, 1);
        EXPECT_EQ(practiceGameMode, 1);
        EXPECT_EQ(g_Fake.nextMap, 1);
        EXPECT_TRUE(g_Fake.gameScreen);
        EXPECT_TRUE(OpenTitles().empty());
    }
}
