// CGUI::PerformMenuAction: the menu actions 1..163. The actions that only
// open a window are a table; the game-flow transitions live in
// ui/MenuTransitions.cpp; the online menus' actions and the world's and the
// editor's commands go to their owners through g_MenuFlowServices.
#include "ui/GUI.h"

#include "engine/Console.h"
#include "engine/EngineState.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GameSettings.h"
#include "engine/KeyBindings.h"
#include "render/Spectator.h"
#include "ui/MenuActions.h"
#include "ui/MenuFlowServices.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuTransitions.h"
#include "ui/MenuWindows.h"
#include "ui/OnlinePanels.h"
#include "ui/ScreenMessages.h"

namespace
{
    // Pairs an action number with the menu window that the action opens.
    struct WindowAction
    {
        int action;
        int window;
    };

    // The actions that only open a window (some ask for numbers without one).
    const WindowAction kWindowActions[] = {
        { MENU_ACTION_OPEN_OPTIONS, MENU_WINDOW_OPTIONS },
        { MENU_ACTION_OPEN_PRACTICE_SCENARIO, MENU_WINDOW_PRACTICE_SCENARIO },
        { MENU_ACTION_OPEN_CREDITS, MENU_WINDOW_CREDITS },
        { MENU_ACTION_OPEN_LOAD_GAME, MENU_WINDOW_LOAD_GAME },
        { MENU_ACTION_OPEN_IN_GAME_MENU, MENU_WINDOW_IN_GAME_MENU },
        { 29, 21 },
        { 38, 24 },
        { MENU_ACTION_OPEN_DEBUG, MENU_WINDOW_DEBUG },
        { MENU_ACTION_OPEN_VIDEO_SETTINGS, MENU_WINDOW_VIDEO_SETTINGS },
        { MENU_ACTION_OPEN_AUDIO_SETTINGS, MENU_WINDOW_AUDIO_SETTINGS },
        { MENU_ACTION_OPEN_GAMEPLAY_SETTINGS, MENU_WINDOW_GAMEPLAY_SETTINGS },
        { MENU_ACTION_OPEN_CONTROL_SETTINGS, MENU_WINDOW_CONTROL_SETTINGS },
        { MENU_ACTION_OPEN_ONLINE_SETTINGS, MENU_WINDOW_ONLINE_SETTINGS },
        { MENU_ACTION_OPEN_COMMERCIAL_THEATRE, MENU_WINDOW_COMMERCIAL_THEATRE },
        { MENU_ACTION_VIEW_GAME_CONTROLS, MENU_WINDOW_GAME_CONTROLS },
        { MENU_ACTION_OPEN_BRIGHTNESS_CONTRAST, MENU_WINDOW_BRIGHTNESS_CONTRAST },
        { MENU_ACTION_VIEW_LEADERBOARDS, 76 },
        { MENU_ACTION_OPEN_GAME_CONTROLS, MENU_WINDOW_GAME_CONTROLS },
        { MENU_ACTION_OPTIONS_GAMEPLAY_SETTINGS, MENU_WINDOW_GAMEPLAY_SETTINGS },
        { MENU_ACTION_OPEN_CREATE_NEW_WORLD, MENU_WINDOW_CREATE_NEW_WORLD },
        { MENU_ACTION_OPEN_VIEW_SAVED_CAMERA_PATH, MENU_WINDOW_VIEW_SAVED_CAMERA_PATH },
        { MENU_ACTION_OPEN_SAVE_CURRENT_CAMERA_PATH, MENU_WINDOW_SAVE_CURRENT_CAMERA_PATH },
        { MENU_ACTION_OPEN_MAP_TEXTURE_VIEWER, MENU_WINDOW_MAP_TEXTURE_VIEWER },
        { MENU_ACTION_OPEN_NAVIGATION_AND_CROWD_TOOL, MENU_WINDOW_NAVIGATION_AND_CROWD_TOOL },
        { MENU_ACTION_OPEN_PROCEDURAL_ROCK_TOOL, MENU_WINDOW_PROCEDURAL_ROCK_TOOL },
    };

    // The online menus' actions, built beside the online panels.
    const int kOnlineActions[] = {
        MENU_ACTION_REFRESH_SERVER_LIST, MENU_ACTION_JOIN_SELECTED_SERVER, MENU_ACTION_GO_TO_SERVER_BROWSER,
        MENU_ACTION_CLEAR_LOGIN_RESULT, MENU_ACTION_OPEN_WEB_SITE, MENU_ACTION_LEAVE_ONLINE_MENUS,
        MENU_ACTION_OPEN_WHOS_ONLINE, MENU_ACTION_OPEN_SERVER_FINDER, MENU_ACTION_OPEN_GANGS,
        MENU_ACTION_OPEN_NEWS, MENU_ACTION_GO_TO_LAN_LOBBY, MENU_ACTION_RETRY_MASTER_LOGIN,
        MENU_ACTION_VISIT_WEB_SITE, MENU_ACTION_UPLOAD_GANG_SYMBOL, MENU_ACTION_CONVERT_GANG_SYMBOL,
        MENU_ACTION_OPEN_IMAGE_DIALOG, MENU_ACTION_OPEN_MY_ACCOUNT, MENU_ACTION_OPEN_STATISTICS_AND_RANKS,
        MENU_ACTION_OPEN_CITY_BROWSER, MENU_ACTION_OPEN_CITY_DIALOG, MENU_ACTION_SEND_MASTER_LOGIN,
    };

    // The world's and the editor's commands, built by their owners.
    const int kWorldActions[] = {
        MENU_ACTION_REGENERATE_CITY_TILE_MAP, MENU_ACTION_CLEAR_CITY_TILE_MAP, MENU_ACTION_GENERATE_CITY_TILE_MAP,
        MENU_ACTION_RESET_CITY_TILE_MAP_EFFECTS, MENU_ACTION_ADD_COMMAND_POINT, MENU_ACTION_REMOVE_COMMAND_POINT,
        MENU_ACTION_OPEN_ENTITY_FILE, MENU_ACTION_SAVE_ENTITY_FILE, MENU_ACTION_LOG_BROADPHASE_NODES,
        MENU_ACTION_AUTO_GENERATE_COVERAGE_MARKERS, MENU_ACTION_NEXT_SPAWN_MODEL, MENU_ACTION_PREVIOUS_SPAWN_MODEL,
        MENU_ACTION_SAVE_CURRENT_WORLD, MENU_ACTION_LOAD_EXISTING_WORLD, MENU_ACTION_LOAD_DEFAULT_TERRAIN,
        MENU_ACTION_CREATE_NEW_WORLD, MENU_ACTION_CLEAR_CURRENT_WORLD, MENU_ACTION_REGENERATE_MAP_TEXTURE,
        MENU_ACTION_CLEAR_CURRENT_CAMERA_PATH, MENU_ACTION_RESET_TERRAIN_TO_DEFAULTS,
        MENU_ACTION_CLEAR_TERRAIN_TEXTURES, MENU_ACTION_LOAD_GAMEPLAY_DESCRIPTION_FILE,
        MENU_ACTION_CENTER_CAMERA_ON_OBJECT, MENU_ACTION_REMOVE_OBJECT_FROM_WORLD,
        MENU_ACTION_LOAD_NEW_TERRAIN_DATA_MAPS, MENU_ACTION_UPDATE_ROAD_COORDINATES,
        MENU_ACTION_BUILD_ALL_PATHFINDING_DATA, MENU_ACTION_DELETE_PATHFINDING_DATA,
        MENU_ACTION_RESET_PATHFINDING_DEFAULTS, MENU_ACTION_EXPORT_NAVMESH, MENU_ACTION_IMPORT_NAVMESH,
        MENU_ACTION_CLEAR_ALL_CROWD_AGENTS, MENU_ACTION_CLEAR_ALL_DYNAMIC_OBSTACLES,
        MENU_ACTION_REBUILD_ROAD_GEOMETRY, MENU_ACTION_INIT_PROCEDURAL_ROCKS, MENU_ACTION_GENERATE_ALL_ROCK_DATA,
        MENU_ACTION_GENERATE_ROCK_RULE_SET_ONLY, MENU_ACTION_GENERATE_ROCK_SKELETON_ONLY,
        MENU_ACTION_GENERATE_RULE_SET_AND_SKELETON, MENU_ACTION_RANDOMIZE_ROCK_NOISE,
        MENU_ACTION_GENERATE_CITY_BUILDINGS, MENU_ACTION_SAVE_BUILDINGS_TO_FILE, MENU_ACTION_LOAD_BUILDINGS_FROM_FILE,
    };

    // The reset values of action 100, for controls 1..9 of the topmost window.
    const float kDefaultSliderPositions[] = { 0.5f, 0.15f, 0.1f, 0.1f, 0.5f, 0.5f, 0.96f, 0.4f, 0.4f };
    // Controls whose kind equals 4 are the ones treated as sliders by the reset.
    const int   kSliderKind = 4;
    // The resolution notice stays on screen for 2000 ms.
    const double kResolutionMessageMs = 2000.0;

    // A linear scan of a fixed action list, true on the first match.
    template <size_t N>
    bool Contains(const int (&list)[N], int action)
    {
        for (int entry : list)
            if (entry == action)
                return true;
        return false;
    }

    // Returns the first matching window, or -1 when the action is not in the table. Two different
    // actions both open the game-controls window.
    int WindowOfAction(int action)
    {
        for (const WindowAction& entry : kWindowActions)
            if (entry.action == action)
                return entry.window;
        return -1;
    }

    void CloseTopWindow(CGUI& gui)
    {
        // Closes the window at the top of the z-order, the last of the open entries. Nothing
        // happens when no window is open.
        if (gui.openCount > 0)
            gui.CloseWindow(gui.zOrder[gui.openCount - 1], true);
    }

    // Only the sliders that exist in the topmost window move; with no window
    // open nothing does.
    void ResetTopWindowSliders(CGUI& gui)
    {
        const int top = gui.TopmostWindow();
        if (top < 0)
            return;
        CGUIWindow& window = gui.windows[top];
        // Control index i takes kDefaultSliderPositions[i - 1], so control 7 resets to 0.96. The
        // window's control count bounds the walk, and non-slider controls are left alone.
        for (int index = 1; index <= 9 && index < window.controlCount; ++index)
            if (window.controls[index].kind == kSliderKind)
                window.controls[index].sliderPos = kDefaultSliderPositions[index - 1];
    }

    void ExitGame()
    {
        // Settings are saved to kSettingsFile before the engine is switched to its exiting state.
        SaveGameSettings(&g_Engine.m_GameSettings, &g_Engine, kSettingsFile);
        g_Engine.SetEngineState(ENGINE_STATE_EXITING);
    }

    void EnterArmyBuilder(CGUI& gui)
    {
        // The flag is set and the view moved to the origin before all windows close. Window 60
        // opens last, so it is not among those closed.
        g_bArmyBuilderShown = 1;
        g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        gui.CloseAllWindows();
        gui.OpenMenuWindow(60, -1.0f, -1.0f);
    }

    void LeaveArmyBuilder(CGUI& gui)
    {
        g_bArmyBuilderShown = 0;
        gui.CloseAllWindows();
        // Leaving the army builder clears its flag, closes every window and ends spectating.
        g_Engine.m_bSpectating = false;
    }

    // The actions with steps of their own; false for an action that has none here.
    bool RunOwnAction(CGUI& gui, int action)
    {
        switch (action)
        {
        case MENU_ACTION_EXIT_GAME: ExitGame(); return true;
        case MENU_ACTION_ENTER_WORLD_EDITOR: EnterWorldEditor(gui); return true;
        case MENU_ACTION_START_OFFLINE_PRACTICE: StartOfflinePractice(gui); return true;
        case MENU_ACTION_ENTER_MAIN_MENU: EnterMainMenu(gui); return true;
        case MENU_ACTION_CLOSE_TOP_WINDOW:
        case MENU_ACTION_CLOSE_EARLY_ACCESS_NOTICE: CloseTopWindow(gui); return true;
        case MENU_ACTION_APPLY_AND_SAVE_SETTINGS:
            // This action only shows the notice for 2 s; nothing is applied or saved here.
            ShowScreenMessage("Resolution changes disabled for first EARLY ACCESS, to reduce debugging client-side "
                              "variations (edit Config.cfg if you must).",
                              kResolutionMessageMs);
            return true;
        case MENU_ACTION_LEAVE_FINISHED_GAME: LeaveFinishedGame(gui); return true;
        case MENU_ACTION_PREVIOUS_RECORD_PAGE:
            // The previous page stops at 0, while the next page has no upper bound here.
            if (g_iRecordPage > 0)
                --g_iRecordPage;
            return true;
        case MENU_ACTION_NEXT_RECORD_PAGE: ++g_iRecordPage; return true;
        case MENU_ACTION_ENTER_SPECTATOR_MODE: EnterSpectatorMode(g_Engine); return true;
        case MENU_ACTION_EXIT_SPECTATOR_MODE: ExitSpectatorMode(g_Engine); return true;
        case MENU_ACTION_LEAVE_WORLD_EDITOR: LeaveWorldEditor(gui); return true;
        case MENU_ACTION_OPEN_OFFLINE_PRACTICE:
            // The opening time is recorded and the hovered scenario reset before the practice
            // window opens.
            practiceWindowTime = GetTimerTime();
            hoveredScenario = 0;
            gui.OpenMenuWindow(MENU_WINDOW_OFFLINE_PRACTICE, -1.0f, -1.0f);
            return true;
        case MENU_ACTION_START_HOVERED_SCENARIO: StartHoveredScenario(gui); return true;
        case MENU_ACTION_LEAVE_ARMY_BUILDER: LeaveArmyBuilder(gui); return true;
        case MENU_ACTION_ENTER_ARMY_BUILDER: EnterArmyBuilder(gui); return true;
        case MENU_ACTION_RESET_TOP_WINDOW_SLIDERS: ResetTopWindowSliders(gui); return true;
        case MENU_ACTION_START_CREDITS:
            // The credits' start time is recorded before their window opens.
            creditsStartTime = GetTimerTime();
            gui.OpenMenuWindow(MENU_WINDOW_CREDITS, -1.0f, -1.0f);
            return true;
        case MENU_ACTION_RESET_CONTROLS_TO_DEFAULTS: ResetControlsToDefaults(); return true;
        case MENU_ACTION_SAVE_CONTROLS: SaveControls(); return true;
        case MENU_ACTION_SHOW_START_GAME_SCREEN: ShowStartGameScreenAgain(gui); return true;
        default: return false;
        }
    }
}

void CGUI::PerformMenuAction(int action, int value, int /*extra*/)
{
    // Actions below 1 or above MENU_ACTION_CLOSE_EARLY_ACCESS_NOTICE are ignored, except
    // MENU_ACTION_SEND_MASTER_LOGIN, which passes this filter.
    if (action < 1 || (action > MENU_ACTION_CLOSE_EARLY_ACCESS_NOTICE && action != MENU_ACTION_SEND_MASTER_LOGIN))
        return;
    // The window table is checked first, so an action listed there only opens its window even if
    // another branch also names it.
    if (const int window = WindowOfAction(action); window >= 0)
    {
        OpenMenuWindow(window, -1.0f, -1.0f);
        return;
    }
    // An action in the random-creation range is only stored as the pending physics request;
    // nothing is created here.
    if (action >= MENU_ACTION_CREATE_RANDOM_BOX && action <= MENU_ACTION_CREATE_RANDOM_ENTITY)
    {
        g_iPendingPhysicsRequest = action;
        return;
    }
    if (action == MENU_ACTION_START_MULTIPLAYER_MAP)
    {
        // Starts the map numbered by value, with the gameplay description read from
        // g_MenuFlowServices.
        StartMultiplayerMap(*this, value, g_MenuFlowServices.m_pfnCurrentGameplay());
        return;
    }
    // Actions with their own steps are handled before the forwarded lists are consulted.
    if (RunOwnAction(*this, action))
        return;
    // Online and world actions are forwarded with value to their owners; an action in none of the
    // lists does nothing.
    if (Contains(kOnlineActions, action))
        g_MenuFlowServices.m_pfnRunOnlineAction(action, value);
    else if (Contains(kWorldActions, action))
        g_MenuFlowServices.m_pfnRunWorldAction(action, value);
}
