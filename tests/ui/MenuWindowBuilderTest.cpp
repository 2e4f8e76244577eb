// The window builder and the actions that open and close its windows: each
// window number builds its title, size, frame style and controls in order;
// a number without a window builds nothing; a title already open is not
// built twice; the in-game menu follows the spectator flag; a click on a
// button of a built window runs its action.
#include "tests/ui/GUITestSupport.h"

#include "engine/ConsoleVariables.h"
#include "engine/KeyBindings.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"
#include "ui/OnlinePanels.h"

#include <algorithm>
#include <string>
#include <unistd.h>
#include <cstring>

namespace
{
    // Fixture for the window-builder tests on GUITest's GUI. It adds a way to read the window
    // opened last and puts the engine's spectator flag back after each test, because one test
    // below changes that flag.
    class MenuWindowBuilder : public GUITest
    {
    protected:
        // Restores the spectator flag before GUITest's own teardown runs. The in-game menu test
        // leaves the flag at true; without this restore, later tests would build "Join Game" in
        // place of "Spectate".
        void TearDown() override
        {
            g_Engine.m_bSpectating = m_SavedSpectating;
            GUITest::TearDown();
        }

        // The topmost window, or nullptr with none open.
        static CGUIWindow* Top()
        {
            // zOrder lists the open windows from bottom to top. With openCount open, the last open
            // slot, zOrder[openCount - 1], holds the window number that is drawn on top. For
            // example, with "Menu" and then "Options" opened, openCount is 2 and zOrder[1] indexes
            // "Options".
            CGUI& gui = Gui();
            return gui.openCount > 0 ? &gui.windows[gui.zOrder[gui.openCount - 1]] : nullptr;
        }

        // Captured by the member initializer when the fixture object is constructed, before SetUp
        // and the test body change anything.
        bool m_SavedSpectating = g_Engine.m_bSpectating;
    };

    // The expected state of one built control. index is its position in the window's controls
    // array. kind 0 rows are buttons and carry an action number. state 2 marks a control that is
    // shown disabled. x and y are measured inside the window.
    struct ControlCase
    {
        int         index;
        int         kind;
        const char* text;
        float       x, y;
        int         state;
        int         action;
    };

    // The expected result of opening one window number. Only two controls are checked, first and
    // last, chosen by position. When controls is 0, both are left empty and are never read.
    struct WindowCase
    {
        int         id;
        const char* title;
        float       width, height;
        int         frameStyle;
        int         controls;
        // For a window with a single control, the table repeats that control in both fields, so
        // the same index is checked twice.
        ControlCase first, last;   // two of its controls, by position
    };

    // On the fixture's 640 x 480 display mode.
    const WindowCase kWindows[] = {
        { MENU_WINDOW_MAIN_MENU, "Main Menu", 640, 480, 3, 1,
          { 0, 56, "0 0 0 0", 0, 0, 0, 0 }, { 0, 56, "0 0 0 0", 0, 0, 0, 0 } },
        { MENU_WINDOW_OPTIONS, "Options", 240, 216, 1, 4,
          { 0, 0, "Video Settings", 10, 33, 0, 53 }, { 3, 0, "Gameplay Settings", 10, 168, 0, 125 } },
        { MENU_WINDOW_PRACTICE_SCENARIO, "Offline Practice Scenario", 524, 542, 1, 2,
          { 0, 0, "Start Game", 8, 322, 0, 6 }, { 1, 15, "-", 15, 20, 0, 0 } },
        { MENU_WINDOW_CREDITS, "Credits", 360, 440, 1, 1,
          { 0, 71, "Credits_dummy", 0, 0, 0, 0 }, { 0, 71, "Credits_dummy", 0, 0, 0, 0 } },
        { MENU_WINDOW_IN_GAME_MENU, "Menu", 270, 140, 1, 6,
          { 0, 0, "Resume", 20, 30, 0, 10 }, { 5, 0, "Main Menu", 150, 100, 0, 9 } },
        { MENU_WINDOW_VIDEO_SETTINGS, "Video Settings", 200, 330, 1, 9,
          { 0, 3, "Screen Resolution", 20, 35, 0, 0 }, { 8, 35, "display settings dummy", 15, 303, 0, 0 } },
        { MENU_WINDOW_AUDIO_SETTINGS, "Audio Settings", 260, 240, 1, 4,
          { 0, 4, "LESS                  Music Volume                 MORE", 17, 120, 0, 0 },
          { 3, 53, "Audio_Dummy", 0, 0, 0, 0 } },
        { MENU_WINDOW_GAMEPLAY_SETTINGS, "Gameplay Settings", 264, 176, 1, 4,
          { 0, 73, "Gameplay_Dummy", 0, 0, 0, 0 },
          { 3, 4, "LESS               Dead Body Timeout               MORE", 17, 150, 0, 0 } },
        { MENU_WINDOW_OFFLINE_PRACTICE, "OFFLINE PRACTICE", 596, 526, 1, 1,
          { 0, 32, "Dummy Map Select", 0, 0, 0, 0 }, { 0, 32, "Dummy Map Select", 0, 0, 0, 0 } },
        { MENU_WINDOW_GAME_CONTROLS, "Game Controls", 350, 506, 1, 6,
          { 1, 0, "Save Current Controls", 18, 355, 0, 124 },
          { 2, 0, "Restore Default Controls", 18, 385, 0, 123 } },
        { MENU_WINDOW_BRIGHTNESS_CONTRAST, "Brightness / Contrast", 200, 230, 1, 6,
          { 0, 55, "BrightnessContrast Dummy", 18, 30, 0, 0 }, { 5, 0, "Reset to Defaults", 18, 190, 2, 102 } },
        { MENU_WINDOW_EARLY_ACCESS, "E a r l y   A c c e s s", 350, 382, 1, 2,
          { 0, 81, "Early_Access_Dummy", 0, 0, 0, 0 }, { 1, 0, "OK! I Understand.", 80, 346, 0, 163 } },
        { MENU_WINDOW_WEAPONS_MARKET, "Weapons Market", 420, 366, 1, 0, {}, {} },
        { MENU_WINDOW_RECRUIT_GANGSTERS, "Recruit Gangsters", 465, 295, 1, 4,
          { 0, 17, "Dummy", 8, 27, 0, 0 }, { 3, 0, "Hire Gangster", 119, 257, 0, 25 } },
        { MENU_WINDOW_TIME_ADJUSTMENT, "Time Adjustment", 150, 70, 1, 2,
          { 0, 4, "1X           Speed            8X", 15, 48, 0, 0 }, { 1, 18, "DummyTimeControl", 15, 48, 0, 0 } },
        { MENU_WINDOW_YOU_WIN, "You Win!", 414, 363, 2, 2,
          { 0, 0, "Back to Main Menu", 6, 330, 0, 32 }, { 1, 20, "Dummy Game over control", 7, 25, 0, 0 } },
        { MENU_WINDOW_LOBBY, "Lobby", 500, 450, 2, 8,
          { 2, 2, "Type chat here", 8, 416, 0, 0 }, { 6, 1, " I'M READY", 195, 275, 0, 0 } },
        { MENU_WINDOW_COMMAND_POINTS, "Command Points", 300, 110, 1, 3,
          { 0, 2, "Command Point Name", 8, 20, 0, 0 }, { 2, 0, "Remove Command Point from tile", 8, 80, 0, 61 } },
        { MENU_WINDOW_SAVE_ENTITY_FILE, "Save Entity File...", 353, 280, 2, 6,
          { 1, 0, "Save", 268, 217, 0, 104 }, { 2, 0, "Cancel", 268, 245, 0, 10 } },
        { MENU_WINDOW_CITY_BROWSER, "City Browser", 400, 400, 1, 7,
          { 3, 0, "Upload a City", 138, 26, 0, 85 }, { 6, 0, "Download City", 262, 296, 0, 0 } },
        { MENU_WINDOW_PHYSICS_EDITOR, "Physics Editor", 200, 375, 1, 13,
          { 7, 4, "Gravity", 18, 220, 0, 0 }, { 12, 0, "RESET SCENE", 8, 340, 0, 94 } },
        { MENU_WINDOW_MESSAGE_OF_THE_DAY, "[ BRIMWOLD SECTOR ] Message Of the Day", 717, 422, 1, 2,
          { 0, 51, "MOTD_Dummy", 0, 0, 0, 0 }, { 1, 0, "View Game Controls", 8, 390, 0, 96 } },
        { MENU_WINDOW_MECH_WALK_PARMS, "Mech Walk Parms", 200, 350, 1, 4,
          { 0, 54, "Mech Parm Dummy", 18, 30, 0, 0 }, { 3, 4, "Period", 18, 150, 0, 0 } },
        { MENU_WINDOW_ARMY_BUILDER_PANEL, "    ", 480, 530, 2, 1,
          { 0, 59, "Army_Builder_Dummy Army Builder", -71, -7, 0, 0 },
          { 0, 59, "Army_Builder_Dummy Army Builder", -71, -7, 0, 0 } },
    };

    // Compares all six fields of the control at c.index. Each failure message carries the expected
    // text, so a row in the table can be found from a failure. The caller only checks that the
    // window has controls, so c.index is trusted to lie below controlCount.
    void ExpectControl(const CGUIWindow& window, const ControlCase& c)
    {
        const CGUIControl& control = window.controls[c.index];
        EXPECT_EQ(control.kind, c.kind) << c.text;
        EXPECT_STREQ(control.text, c.text);
        EXPECT_EQ(control.x, c.x) << c.text;
        EXPECT_EQ(control.y, c.y) << c.text;
        EXPECT_EQ(control.state, c.state) << c.text;
        EXPECT_EQ(control.actionId, c.action) << c.text;
    }
}

// Builds every row of kWindows on the fixture's 640 x 480 mode and checks the title, size, frame
// style, control count and two controls of each.
TEST_F(MenuWindowBuilder, EachWindowNumberBuildsItsTitleSizeFrameAndControls)
{
    for (const WindowCase& c : kWindows)
    {
        // Every other window is closed first. A title that is already open is not built twice, and
        // Top() must return the window this row just built.
        Gui().CloseAllWindows();
        // The position -1, -1 is passed for every window here. Windows whose place follows the
        // screen are checked in their own test further down.
        Gui().OpenMenuWindow(c.id, -1.0f, -1.0f);
        const CGUIWindow* window = Top();
        ASSERT_NE(window, nullptr) << c.title;
        EXPECT_STREQ(window->title, c.title);
        EXPECT_EQ(window->width, c.width) << c.title;
        EXPECT_EQ(window->height, c.height) << c.title;
        EXPECT_EQ(window->frameStyle, c.frameStyle) << c.title;
        EXPECT_EQ(window->controlCount, c.controls) << c.title;
        // The "Weapons Market" row has no controls, so indexing controls[0] there would read a
        // control that was never built.
        if (c.controls > 0)
        {
            ExpectControl(*window, c.first);
            ExpectControl(*window, c.last);
        }
        // "Main Menu" is the first row, so every later row also checks that menuScreen returns to
        // 0 once all windows are closed and another window is built.
        EXPECT_EQ(Gui().menuScreen, c.id == MENU_WINDOW_MAIN_MENU ? 1 : 0) << c.title;
    }
}

// "Main Menu" fills whatever the display mode is and puts the view back to x 0.
TEST_F(MenuWindowBuilder, TheMainMenuTakesTheScreenSizeAndClearsTheViewX)
{
    // Only mode 0 is changed. The main menu's expected size of 800 x 600 shows that it reads its
    // size from this entry and not from the fixture's 640 x 480.
    g_DisplayModes[0] = DisplayMode{ 800, 600 };
    // A nonzero view x, so the check below proves that building the main menu wrote 0 to it.
    g_Engine.m_vViewPosition.x = 345.0f;
    Gui().OpenMenuWindow(MENU_WINDOW_MAIN_MENU, -1.0f, -1.0f);
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->width, 800.0f);
    EXPECT_EQ(Top()->height, 600.0f);
    EXPECT_EQ(g_Engine.m_vViewPosition.x, 0.0f);
}

TEST_F(MenuWindowBuilder, ANumberWithoutAWindowBuildsNothing)
{
    // Numbers inside the range that have no window, plus 200 and -1, which lie outside it. Nothing
    // is closed between passes, so a stray build from any id also fails the checks of every later
    // id.
    for (int id : { 1, 7, 11, 21, 24, 41, 60, 76, 87, 200, -1 })
    {
        Gui().OpenMenuWindow(id, -1.0f, -1.0f);
        EXPECT_EQ(Gui().openCount, 0) << id;
        EXPECT_EQ(Gui().menuScreen, 0) << id;
    }
}

// "Options" twice: one window, its four buttons once.
TEST_F(MenuWindowBuilder, AWindowAlreadyOpenIsNotBuiltAgain)
{
    Gui().OpenMenuWindow(MENU_WINDOW_OPTIONS, -1.0f, -1.0f);
    Gui().OpenMenuWindow(MENU_WINDOW_OPTIONS, -1.0f, -1.0f);
    // A second OpenMenuWindow with the same title adds no window.
    EXPECT_EQ(Gui().openCount, 1);
    ASSERT_NE(Top(), nullptr);
    // Four controls and not eight: the repeated call did not append the buttons a second time to
    // the window that was already open.
    EXPECT_EQ(Top()->controlCount, 4);
}

TEST_F(MenuWindowBuilder, TheInGameMenuOffersSpectateOrJoinGameByTheSpectatorFlag)
{
    // Each case pairs the spectator flag with the text and action expected on the in-game menu's
    // second control.
    struct Case { bool spectating; const char* text; int action; };
    for (const Case& c : { Case{ false, "Spectate", MENU_ACTION_ENTER_SPECTATOR_MODE },
                           Case{ true, "Join Game", MENU_ACTION_EXIT_SPECTATOR_MODE } })
    {
        // Without this close, the second case would find "Menu" already open, skip the build, and
        // show the first case's button.
        Gui().CloseAllWindows();
        g_Engine.m_bSpectating = c.spectating;
        Gui().OpenMenuWindow(MENU_WINDOW_IN_GAME_MENU, -1.0f, -1.0f);
        ASSERT_NE(Top(), nullptr);
        EXPECT_STREQ(Top()->controls[1].text, c.text);
        EXPECT_EQ(Top()->controls[1].actionId, c.action) << c.text;
        // Whatever the flag, the third control is expected in state 2.
        EXPECT_EQ(Top()->controls[2].state, 2);   // "Votekick" shown disabled
    }
}

TEST_F(MenuWindowBuilder, WindowActionsOpenTheirWindowAndCloseActionsTheTopOne)
{
    struct Case { int action; const char* title; };
    // Each action opens a window over the previous ones. Nine actions give nine distinct titles,
    // so none of them is refused as a duplicate.
    const Case cases[] = {
        { MENU_ACTION_OPEN_OPTIONS, "Options" },
        { MENU_ACTION_OPEN_PRACTICE_SCENARIO, "Offline Practice Scenario" },
        { MENU_ACTION_OPEN_CREDITS, "Credits" },
        { MENU_ACTION_OPEN_LOAD_GAME, "Load Game" },
        { MENU_ACTION_OPEN_IN_GAME_MENU, "Menu" },
        { MENU_ACTION_OPEN_AUDIO_SETTINGS, "Audio Settings" },
        { MENU_ACTION_OPEN_GAMEPLAY_SETTINGS, "Gameplay Settings" },
        { MENU_ACTION_OPEN_CONTROL_SETTINGS, "Control Settings" },
        { MENU_ACTION_OPEN_ONLINE_SETTINGS, "Online Settings" },
    };
    for (const Case& c : cases)
    {
        Gui().PerformMenuAction(c.action, 0, 0);
        ASSERT_NE(Top(), nullptr) << c.title;
        EXPECT_STREQ(Top()->title, c.title);
    }
    // Nine windows are open, so no action in the list closed another window.
    EXPECT_EQ(Gui().openCount, 9);
    // The close action removes only the top window, "Online Settings", and leaves "Control
    // Settings" from the row before it on top.
    Gui().PerformMenuAction(MENU_ACTION_CLOSE_TOP_WINDOW, 0, 0);
    EXPECT_EQ(Gui().openCount, 8);
    EXPECT_STREQ(Top()->title, "Control Settings");

    Gui().CloseAllWindows();
    Gui().OpenMenuWindow(MENU_WINDOW_MAIN_MENU, -1.0f, -1.0f);
    Gui().OpenMenuWindow(MENU_WINDOW_EARLY_ACCESS, -1.0f, -1.0f);
    // With the notice open over the main menu, its close action removes the notice and leaves the
    // main menu as the only open window.
    Gui().PerformMenuAction(MENU_ACTION_CLOSE_EARLY_ACCESS_NOTICE, 0, 0);
    ASSERT_EQ(Gui().openCount, 1);
    EXPECT_STREQ(Top()->title, "Main Menu");
    Gui().CloseAllWindows();
    // With no window open, the close action changes nothing: the count stays at 0 and does not
    // drop below it.
    Gui().PerformMenuAction(MENU_ACTION_CLOSE_TOP_WINDOW, 0, 0);   // nothing open: nothing happens
    EXPECT_EQ(Gui().openCount, 0);
}

// A click on the in-game menu's "Options" button, through the mouse pass,
// opens "Options" over it.
TEST_F(MenuWindowBuilder, AClickOnABuiltButtonRunsItsAction)
{
    Gui().OpenMenuWindow(MENU_WINDOW_IN_GAME_MENU, -1.0f, -1.0f);
    const CGUIWindow* menu = Top();
    ASSERT_NE(menu, nullptr);
    // An offset inside the in-game menu's "Options" button: 150, 65 within the window, plus 10 and
    // 4 so the point lies inside the button's edge, not on it.
    const int x = static_cast<int>(menu->x) + 150 + 10;
    const int y = static_cast<int>(menu->y) + 65 + 4;
    // The clock is moved 1000 forward before the click frames are run.
    m_Clock.m_Time += 1000.0;
    // Two frames with the button held, then two with it released. The check below runs only after
    // the release frames, so it covers a click from press through release.
    Frame(x, y, true);
    Frame(x, y, true);
    Frame(x, y, false);
    Frame(x, y, false);
    // "Options" is opened over the in-game menu, which stays open underneath, giving two windows.
    ASSERT_EQ(Gui().openCount, 2);
    EXPECT_STREQ(Top()->title, "Options");
}

// The settings windows start from the settings of the moment they open; a
// window opened again shows the values of that later moment.
TEST_F(MenuWindowBuilder, SettingsWindowsStartFromTheSettingsRecord)
{
    CGameSettings& settings = g_Engine.m_GameSettings;
    // A copy of the whole settings record, written back at the end so later tests see the old
    // volumes and cursor type.
    const CGameSettings saved = settings;
    settings.m_MusicVolume = 0.25;
    settings.m_SFXVolume = 0.75;
    settings.m_VoiceVolume = 1.0;
    settings.m_CursorType = 3;
    Gui().PerformMenuAction(MENU_ACTION_OPEN_AUDIO_SETTINGS, 0, 0);
    ASSERT_NE(Top(), nullptr);
    // Each volume shows as its slider position unchanged: 0.25 gives 0.25, 0.75 gives 0.75 and 1.0
    // gives 1.0.
    EXPECT_EQ(Top()->controls[0].sliderPos, 0.25f);
    EXPECT_EQ(Top()->controls[1].sliderPos, 0.75f);
    EXPECT_EQ(Top()->controls[2].sliderPos, 1.0f);

    // Opens "Gameplay Settings" over "Audio Settings", so Top() now reads the gameplay window.
    Gui().PerformMenuAction(MENU_ACTION_OPTIONS_GAMEPLAY_SETTINGS, 0, 0);
    const CGUIControl& crosshair = Top()->controls[1];
    EXPECT_EQ(crosshair.kind, 3);
    // The crosshair list (kind 3) selects item 3, the value of m_CursorType. Its value of 4 is the
    // highest index, so it holds five items, from "1 Dot" to "Wide X".
    EXPECT_EQ(crosshair.selection, 3.0f);
    EXPECT_STREQ(crosshair.items[0], "1 Dot");
    EXPECT_STREQ(crosshair.items[4], "Wide X");
    EXPECT_EQ(crosshair.value, 4.0f);   // the highest item
    EXPECT_EQ(Top()->controls[2].sliderPos, 0.5f);

    // After closing and setting a new volume, the reopened window shows 0.5. The slider is
    // therefore filled from the settings at each build, not kept from the first one.
    Gui().CloseAllWindows();
    settings.m_MusicVolume = 0.5;
    Gui().PerformMenuAction(MENU_ACTION_OPEN_AUDIO_SETTINGS, 0, 0);
    EXPECT_EQ(Top()->controls[0].sliderPos, 0.5f);
    settings = saved;
}

// "OFFLINE PRACTICE" and the credits stamp their opening time; the
// scenario window starts with its first card under the cursor.
TEST_F(MenuWindowBuilder, PracticeAndCreditsRecordWhenTheyOpened)
{
    m_Clock.m_Time = 20000.0;
    // Set to -1 first, so the 0 expected afterwards can only come from the window having opened.
    hoveredScenario = -1;
    Gui().PerformMenuAction(MENU_ACTION_OPEN_OFFLINE_PRACTICE, 0, 0);
    ASSERT_NE(Top(), nullptr);
    EXPECT_STREQ(Top()->title, "OFFLINE PRACTICE");
    // The practice window stores the clock's time at its opening, 20000. The credits below store
    // 25000 the same way.
    EXPECT_EQ(practiceWindowTime, 20000.0);
    EXPECT_EQ(hoveredScenario, 0);
    m_Clock.m_Time = 25000.0;
    Gui().PerformMenuAction(MENU_ACTION_START_CREDITS, 0, 0);
    EXPECT_STREQ(Top()->title, "Credits");
    EXPECT_EQ(creditsStartTime, 25000.0);
}

// "Screen Resolution" lists at most 20 modes and its selection stays inside
// what it lists; the quality lists show a single percent sign.
TEST_F(MenuWindowBuilder, TheResolutionListHoldsAtMostTwentyModesAndASelectionInsideThem)
{
    struct Case { int modes; int index; int items; float selection; };
    // Each case gives the number of modes, the engine's current mode index, the expected item
    // count and the expected selection. Three modes with index 1 give three items with item 1
    // selected. Twenty-five modes are cut to 20 items, so index 23 is clamped to item 19 and index
    // -4 is raised to item 0.
    const Case cases[] = {
        { 3, 1, 3, 1.0f },
        { 25, 23, 20, 19.0f },
        { 25, -4, 20, 0.0f },
    };
    // The mode count and the whole mode table are saved, because the loop below rewrites every
    // entry.
    const int savedCount = g_Engine.m_D3D.m_NumDisplayModes;
    DisplayMode savedModes[kMaxDisplayModes];
    std::copy(g_DisplayModes, g_DisplayModes + kMaxDisplayModes, savedModes);
    for (const Case& c : cases)
    {
        Gui().CloseAllWindows();
        // Mode k is 640 + 16k by 480 + 8k, so mode 1 is 656 x 488. That is why every case expects
        // item 1 to read "656 x 488 x 32".
        for (int mode = 0; mode < kMaxDisplayModes; ++mode)
            g_DisplayModes[mode] = DisplayMode{ 640 + 16 * mode, 480 + 8 * mode };
        g_Engine.m_D3D.m_NumDisplayModes = c.modes;
        g_Engine.m_DisplayModeIndex = c.index;
        Gui().PerformMenuAction(MENU_ACTION_OPEN_VIDEO_SETTINGS, 0, 0);
        ASSERT_NE(Top(), nullptr);
        const CGUIControl& list = Top()->controls[0];
        // value is the highest item index: 3 items give 2, and 20 items give 19.
        EXPECT_EQ(list.value, static_cast<float>(c.items - 1)) << c.modes;   // the highest item
        EXPECT_EQ(list.selection, c.selection) << c.modes << " " << c.index;
        EXPECT_STREQ(list.items[1], "656 x 488 x 32");
        // The quality lists are controls 1 and 4, with their percent text as listed items.
        EXPECT_STREQ(Top()->controls[1].items[0], "Low ( 25% )");
        EXPECT_STREQ(Top()->controls[4].items[2], "High ( 100% )");
    }
    g_Engine.m_DisplayModeIndex = 0;
    g_Engine.m_D3D.m_NumDisplayModes = savedCount;
    std::copy(savedModes, savedModes + kMaxDisplayModes, g_DisplayModes);
}

// "Control Settings" of "Options" opens the key table with the mouse as it
// is: 0.0035 shows as 0.35; no action is left waiting for a key.
TEST_F(MenuWindowBuilder, GameControlsStartFromTheMouseSettings)
{
    const double savedSensitivity = g_MouseSensitivity;
    const float savedFactor = g_MouseYFactor;
    const bool savedSmooth = g_SmoothMouseInput;
    struct Case { float factor; bool smooth; int inverted; int smoothBox; };
    for (const Case& c : { Case{ -1.0f, false, 1, 0 }, Case{ 1.0f, true, 0, 1 } })
    {
        Gui().CloseAllWindows();
        // A sensitivity of 0.0035 is expected to show on the slider as 0.35, that is, 100 times
        // the setting.
        g_MouseSensitivity = 0.0035;
        // A y factor of -1 ticks the inverted-mouse box (state 1), and 1 leaves it at 0. The
        // smoothing flag sets its box the same way.
        g_MouseYFactor = c.factor;
        g_SmoothMouseInput = c.smooth;
        // A pending remap is set before opening, so the expected KEY_ACTION_NONE proves that
        // opening the window cleared it.
        g_PendingRemapAction = 7;
        Gui().PerformMenuAction(MENU_ACTION_OPEN_GAME_CONTROLS, 0, 0);
        ASSERT_NE(Top(), nullptr);
        EXPECT_STREQ(Top()->title, "Game Controls");
        EXPECT_NEAR(Top()->controls[3].sliderPos, 0.35f, 1e-6f);
        EXPECT_EQ(Top()->controls[4].state, c.inverted);
        EXPECT_EQ(Top()->controls[5].state, c.smoothBox);
        EXPECT_EQ(g_PendingRemapAction, KEY_ACTION_NONE);
    }
    g_MouseSensitivity = savedSensitivity;
    g_MouseYFactor = savedFactor;
    g_SmoothMouseInput = savedSmooth;
}

TEST_F(MenuWindowBuilder, BrightnessSlidersStartFromTheirConsoleVariables)
{
    // The four console variables are saved in order and written back at the end of the test.
    const float saved[] = { gv_brightness, gv_contrast, gv_filmgrain, gv_saturation };
    gv_brightness = 1.2f;
    gv_contrast = 0.8f;
    gv_filmgrain = 0.3f;
    gv_saturation = 1.0f;
    Gui().PerformMenuAction(MENU_ACTION_OPEN_BRIGHTNESS_CONTRAST, 0, 0);
    ASSERT_NE(Top(), nullptr);
    // Brightness, contrast and saturation show at half their value: 1.2 gives 0.6, 0.8 gives 0.4
    // and 1.0 gives 0.5. Film grain is shown as it is, so 0.3 gives 0.3.
    EXPECT_FLOAT_EQ(Top()->controls[1].sliderPos, 0.6f);
    EXPECT_FLOAT_EQ(Top()->controls[2].sliderPos, 0.4f);
    EXPECT_FLOAT_EQ(Top()->controls[3].sliderPos, 0.3f);
    EXPECT_FLOAT_EQ(Top()->controls[4].sliderPos, 0.5f);
    gv_brightness = saved[0];
    gv_contrast = saved[1];
    gv_filmgrain = saved[2];
    gv_saturation = saved[3];
}

// The panel kinds whose windows show only their frame and other controls
// (no behaviour in the control passes), the online panels' kinds and the
// file browser's; every other panel kind below the editor's windows has a
// panel entry.
bool IsPanelKindHandled(int kind)
{
    // Kinds checked first by list. A kind in either list counts as handled, even though no panel
    // entry is looked up for it.
    static const int kInert[] = { 8, 17, 19, 20, 22, 24, 25, 31, 36, 45, 46, 47, 48, 54 };
    static const int kNotBuilt[] = { 15, 42 };   // scenario map, file browser
    for (int inert : kInert)
        if (kind == inert)
            return true;
    for (int missing : kNotBuilt)
        if (kind == missing)
            return true;
    // Any other kind counts as handled only if it is an online panel kind or has an entry in the
    // menu panel table.
    return IsOnlinePanelKind(kind) || FindMenuPanel(kind) != nullptr;
}

// Every window number on an 800 x 600 screen: what is built fits the screen,
// holds at most 32 controls, every button runs an action of the table (0 =
// none, or the master log-in's own), every panel kind has its handling, and
// every list's selection lies within its items. The 68 numbers with a window
// all build one, and so does the master log-in's window past them.
TEST_F(MenuWindowBuilder, EveryWindowBuiltFitsTheScreenWithValidActionsAndSelections)
{
    // An 800 x 600 mode, so the edge checks below compare each window with that screen.
    g_DisplayModes[0] = DisplayMode{ 800, 600 };
    int built = 0;
    // Ids 0 to 90 are tried one by one. An id with no window leaves Top() at nullptr and is
    // skipped without counting.
    for (int id = 0; id <= 90; ++id)
    {
        Gui().CloseAllWindows();
        Gui().OpenMenuWindow(id, -1.0f, -1.0f);
        const CGUIWindow* window = Top();
        if (!window)
            continue;
        ++built;
        EXPECT_LE(window->x + window->width, 800.0f) << id;
        EXPECT_LE(window->y + window->height, 600.0f) << id;
        EXPECT_GE(window->x, 0.0f) << id;
        EXPECT_GE(window->y, 0.0f) << id;
        EXPECT_LE(window->controlCount, kMaxWindowControls) << id;
        for (int i = 0; i < window->controlCount; ++i)
        {
            const CGUIControl& control = window->controls[i];
            // Kind 0 is treated as a button. Its action must lie in 0 to 163, where 0 means none,
            // or be the master log-in action, which lies outside that range.
            if (control.kind == 0)
                EXPECT_TRUE((control.actionId >= 0 && control.actionId <= 163) ||
                            control.actionId == MENU_ACTION_SEND_MASTER_LOGIN)
                    << id << " " << i;
            // A list's selection must lie from 0 up to its highest index, value.
            if (control.kind == 3)
                EXPECT_TRUE(control.selection >= 0.0f && control.selection <= control.value) << id << " " << i;
            // Kinds above 4 are panel kinds, checked only for ids below the file-operation
            // windows.
            if (control.kind > 4 && id < MENU_WINDOW_FILE_OPERATIONS)
                EXPECT_TRUE(IsPanelKindHandled(control.kind)) << id << " kind " << control.kind;
        }
    }
    // 68 window numbers plus the master log-in window.
    EXPECT_EQ(built, 68 + 1);
}

// One placement case: the screen size, the expected rectangle and the frame style.
struct PlacedCase
{
    int   id;
    int   screenWidth, screenHeight;
    float x, y, width, height;
    int   frameStyle;
};

// The windows whose size or place follows the screen.
TEST_F(MenuWindowBuilder, TheDealershipRatingAndCommandsFollowTheScreen)
{
    // The rating window keeps its 528 x 321 size on both screens while its x and y change with the
    // screen, from 256, 240 on 1024 x 768 to 144, 156 on 801 x 601. The commands window is checked
    // once on 1024 x 768.
    const PlacedCase cases[] = {
        { MENU_WINDOW_SYSTEM_RATING, 1024, 768, 256, 240, 528, 321, 1 },
        { MENU_WINDOW_COMMANDS, 1024, 768, 874, 100, 100, 225, 2 },
        { MENU_WINDOW_SYSTEM_RATING, 801, 601, 144, 156, 528, 321, 1 },
    };
    for (const PlacedCase& c : cases)
    {
        Gui().CloseAllWindows();
        g_DisplayModes[0] = DisplayMode{ c.screenWidth, c.screenHeight };
        Gui().OpenMenuWindow(c.id, -1.0f, -1.0f);
        ASSERT_NE(Top(), nullptr) << c.id;
        EXPECT_EQ(Top()->x, c.x) << c.id;
        EXPECT_EQ(Top()->y, c.y) << c.id;
        EXPECT_EQ(Top()->width, c.width) << c.id;
        EXPECT_EQ(Top()->height, c.height) << c.id;
        EXPECT_EQ(Top()->frameStyle, c.frameStyle) << c.id;
    }

    Gui().CloseAllWindows();
    g_DisplayModes[0] = DisplayMode{ 800, 600 };
    Gui().OpenMenuWindow(MENU_WINDOW_CAR_DEALERSHIP, -1.0f, -1.0f);
    const CGUIWindow* shop = Top();
    ASSERT_NE(shop, nullptr);
    // The dealership takes 0.666 of the screen with the fraction dropped: 0.666 x 800 = 532.8
    // gives 532, and 0.666 x 600 = 399.6 gives 399.
    EXPECT_EQ(shop->width, 532.0f);
    EXPECT_EQ(shop->height, 399.0f);
    EXPECT_EQ(shop->frameStyle, 17);
    ASSERT_EQ(shop->controlCount, 5);
    struct Button { int index; const char* text; float x; int action; };
    // Button x positions use the unrounded width 532.8. "Next Vehicle" sits at 532.8 - 108 =
    // 424.8, and "Buy Vehicle" is centred at 266.4 - 75 = 191.4.
    for (const Button& b : { Button{ 1, "Previous Vehicle", 8.0f, 0 }, Button{ 2, "Previous Vehicle", 8.0f, 49 },
                             Button{ 3, "Next Vehicle", 0.666f * 800.0f - 108.0f, 48 },
                             Button{ 4, "Buy Vehicle", 0.5f * 0.666f * 800.0f - 75.0f, 50 } })
    {
        EXPECT_STREQ(shop->controls[b.index].text, b.text);
        // Every button's y is 354.6, which is the unrounded height 399.6 minus 45. That is why a
        // tolerance is used here and not exact equality.
        EXPECT_NEAR(shop->controls[b.index].y, 354.6f, 1e-3f) << b.index;
        EXPECT_NEAR(shop->controls[b.index].x, b.x, 1e-3f) << b.index;
        EXPECT_EQ(shop->controls[b.index].actionId, b.action) << b.index;
    }
}

