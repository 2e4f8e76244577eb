// ui/MenuActions.h
//
// The menu actions of the GUI. Everything that changes what the player sees
// runs one of them through CGUI::PerformMenuAction(action, value, extra):
// opening a window (ui/MenuWindows.h), changing a setting, moving the whole
// game between its modes (main menu, online menus, offline practice,
// multiplayer game, world editor), or an editor or file command. A button
// carries the action its click runs in its actionId (0 = none). Outside the
// windows, the engine runs ENTER_MAIN_MENU when the game is entered and
// LEAVE_ONLINE_MENUS on the menu key while the master-server login shows;
// the client runs ENTER_MAIN_MENU when its connection ends and
// START_MULTIPLAYER_MAP when the server starts a map; the editor's "Exit"
// and Escape run LEAVE_WORLD_EDITOR.
//
// Actions are numbered 1 to 163; a number outside that range does nothing.
// No action reads value or extra. The names follow what each action does;
// where a button shows another caption, the comment gives it.
//
// Numbers without a name: 29 and 38 only ask for window numbers that build
// no window (21 and 24); 11 to 14, 16 to 22, 28, 34, 35, 39, 46, 47, 58,
// 64, 74, 80, 99, 105 to 109, 112, 117, 121 and 126 do nothing and no
// control carries them. The named actions marked "does nothing" are carried
// by buttons but have no effect yet.
#pragma once

#include <cstdint>

enum MenuAction : int32_t
{
    // Game flow, the main menu and the game's own windows.
    MENU_ACTION_EXIT_GAME                      =   1,   // saves "Settings.xml", then engine state EXITING
    MENU_ACTION_ENTER_WORLD_EDITOR             =   2,
    MENU_ACTION_OPEN_OPTIONS                   =   3,
    MENU_ACTION_OPEN_PRACTICE_SCENARIO         =   4,   // window "Offline Practice Scenario"
    MENU_ACTION_OPEN_CREDITS                   =   5,
    MENU_ACTION_START_OFFLINE_PRACTICE         =   6,   // "Start Game"
    MENU_ACTION_OPEN_LOAD_GAME                 =   7,
    MENU_ACTION_OPEN_IN_GAME_MENU              =   8,
    MENU_ACTION_ENTER_MAIN_MENU                =   9,   // also "Main Menu" of the in-game menu
    MENU_ACTION_CLOSE_TOP_WINDOW               =  10,   // "Resume", "Cancel"
    MENU_ACTION_REGENERATE_CITY_TILE_MAP       =  15,
    MENU_ACTION_RECRUIT_PREVIOUS_PAGE          =  23,   // "Prev. Page"; does nothing
    MENU_ACTION_RECRUIT_NEXT_PAGE              =  24,   // "Next Page"; does nothing
    MENU_ACTION_HIRE_GANGSTER                  =  25,   // does nothing
    MENU_ACTION_APPLY_AND_SAVE_SETTINGS        =  26,   // only says that resolution changes are disabled
    MENU_ACTION_GIVE_50000                     =  27,   // "Give $50,000"; does nothing
    MENU_ACTION_REFRESH_SERVER_LIST            =  30,   // "Update Server List"
    MENU_ACTION_JOIN_SELECTED_SERVER           =  31,
    MENU_ACTION_LEAVE_FINISHED_GAME            =  32,   // "Back to Main Menu"
    MENU_ACTION_START_MULTIPLAYER_MAP          =  33,
    MENU_ACTION_LOBBY_NEXT_CITY                =  36,   // ">>"; does nothing
    MENU_ACTION_LOBBY_PREVIOUS_CITY            =  37,   // "<<"; does nothing
    MENU_ACTION_OPEN_DEBUG                     =  40,
    MENU_ACTION_PREVIOUS_RECORD_PAGE           =  41,
    MENU_ACTION_NEXT_RECORD_PAGE               =  42,
    MENU_ACTION_CLEAR_CITY_TILE_MAP            =  43,
    MENU_ACTION_GENERATE_CITY_TILE_MAP         =  44,
    MENU_ACTION_RESET_CITY_TILE_MAP_EFFECTS    =  45,
    MENU_ACTION_NEXT_VEHICLE                   =  48,   // does nothing
    MENU_ACTION_PREVIOUS_VEHICLE               =  49,   // does nothing
    MENU_ACTION_BUY_VEHICLE                    =  50,   // does nothing
    MENU_ACTION_ENTER_SPECTATOR_MODE           =  51,   // "Spectate"
    MENU_ACTION_EXIT_SPECTATOR_MODE            =  52,   // "Join Game"
    MENU_ACTION_OPEN_VIDEO_SETTINGS            =  53,
    MENU_ACTION_OPEN_AUDIO_SETTINGS            =  54,
    MENU_ACTION_OPEN_GAMEPLAY_SETTINGS         =  55,
    MENU_ACTION_OPEN_CONTROL_SETTINGS          =  56,
    MENU_ACTION_OPEN_ONLINE_SETTINGS           =  57,
    MENU_ACTION_LEAVE_WORLD_EDITOR             =  59,   // ends in ENTER_MAIN_MENU
    MENU_ACTION_ADD_COMMAND_POINT              =  60,
    MENU_ACTION_REMOVE_COMMAND_POINT           =  61,
    MENU_ACTION_OPEN_OFFLINE_PRACTICE          =  62,   // also "Vote for City"
    MENU_ACTION_START_HOVERED_SCENARIO         =  63,   // ends in START_OFFLINE_PRACTICE

    // The online menus.
    MENU_ACTION_GO_TO_SERVER_BROWSER           =  65,
    MENU_ACTION_CLEAR_LOGIN_RESULT             =  66,   // also asks for window 41, which has none
    MENU_ACTION_OPEN_WEB_SITE                  =  67,
    MENU_ACTION_LEAVE_ONLINE_MENUS             =  68,   // "Exit" of the lobby header, "Cancel"
    MENU_ACTION_OPEN_WHOS_ONLINE               =  69,
    MENU_ACTION_OPEN_SERVER_FINDER             =  70,
    MENU_ACTION_OPEN_GANGS                     =  71,   // "Clans"
    MENU_ACTION_OPEN_NEWS                      =  72,
    MENU_ACTION_GO_TO_LAN_LOBBY                =  73,
    MENU_ACTION_RETRY_MASTER_LOGIN             =  75,   // "Try Again"
    MENU_ACTION_VISIT_WEB_SITE                 =  76,   // as OPEN_WEB_SITE
    MENU_ACTION_UPLOAD_GANG_SYMBOL             =  77,
    MENU_ACTION_CONVERT_GANG_SYMBOL            =  78,
    MENU_ACTION_OPEN_IMAGE_DIALOG              =  79,   // "Import gang symbol"
    MENU_ACTION_REFRESH_WHOS_ONLINE            =  81,   // "Refresh"; does nothing
    MENU_ACTION_OPEN_MY_ACCOUNT                =  82,
    MENU_ACTION_OPEN_STATISTICS_AND_RANKS      =  83,   // "Stats & Ranks"
    MENU_ACTION_OPEN_CITY_BROWSER              =  84,   // "Map Browser"
    MENU_ACTION_OPEN_CITY_DIALOG               =  85,   // "Upload a City"
    MENU_ACTION_STATISTICS_PREVIOUS_PAGE       =  86,   // "<< Last 20"; does nothing
    MENU_ACTION_STATISTICS_NEXT_PAGE           =  87,   // "Next 20 >>"; does nothing

    // The physics editor: 88 to 93 store their own number as its pending request.
    MENU_ACTION_CREATE_RANDOM_BOX              =  88,
    MENU_ACTION_CREATE_RANDOM_SPHERE           =  89,
    MENU_ACTION_CREATE_RANDOM_VEHICLE          =  90,
    MENU_ACTION_CREATE_CONTROLLABLE_CHARACTER  =  91,
    MENU_ACTION_CREATE_RANDOM_RAGDOLL          =  92,
    MENU_ACTION_CREATE_RANDOM_ENTITY           =  93,
    MENU_ACTION_RESET_PHYSICS_SCENE            =  94,   // "RESET SCENE"; does nothing

    // Settings, video, the army builder.
    MENU_ACTION_OPEN_COMMERCIAL_THEATRE        =  95,
    MENU_ACTION_VIEW_GAME_CONTROLS             =  96,
    MENU_ACTION_LEAVE_ARMY_BUILDER             =  97,
    MENU_ACTION_ENTER_ARMY_BUILDER             =  98,
    MENU_ACTION_RESET_TOP_WINDOW_SLIDERS       = 100,
    MENU_ACTION_OPEN_BRIGHTNESS_CONTRAST       = 101,
    MENU_ACTION_RESET_BRIGHTNESS_CONTRAST      = 102,   // "Reset to Defaults"; does nothing
    MENU_ACTION_OPEN_ENTITY_FILE               = 103,   // "Open" of "Open Entity File..."
    MENU_ACTION_SAVE_ENTITY_FILE               = 104,   // "Save" of "Save Entity File..."
    MENU_ACTION_LOG_BROADPHASE_NODES           = 110,   // "Generate Collision Nodes"
    MENU_ACTION_AUTO_GENERATE_COVERAGE_MARKERS = 111,
    MENU_ACTION_NEXT_SPAWN_MODEL               = 113,   // "NEXT"
    MENU_ACTION_PREVIOUS_SPAWN_MODEL           = 114,   // "PREVIOUS"
    MENU_ACTION_SAVE_CURRENT_WORLD             = 115,
    MENU_ACTION_LOAD_EXISTING_WORLD            = 116,
    MENU_ACTION_LOAD_DEFAULT_TERRAIN           = 118,   // only logs
    MENU_ACTION_VIEW_LEADERBOARDS              = 119,   // asks for window 76, which has none
    MENU_ACTION_START_CREDITS                  = 120,   // the main menu's credits: restarts their scroll
    MENU_ACTION_OPEN_GAME_CONTROLS             = 122,   // "Control Settings" of "Options"
    MENU_ACTION_RESET_CONTROLS_TO_DEFAULTS     = 123,   // "Restore Default Controls"
    MENU_ACTION_SAVE_CONTROLS                  = 124,   // "Save Current Controls"
    MENU_ACTION_OPTIONS_GAMEPLAY_SETTINGS      = 125,   // "Gameplay Settings" of "Options"

    // The world editor's worlds, terrain, objects, roads, navigation and rocks.
    MENU_ACTION_OPEN_CREATE_NEW_WORLD          = 127,
    MENU_ACTION_CREATE_NEW_WORLD               = 128,
    MENU_ACTION_CLEAR_CURRENT_WORLD            = 129,
    MENU_ACTION_REGENERATE_MAP_TEXTURE         = 130,   // "RE-GENERATE"
    MENU_ACTION_OPEN_VIEW_SAVED_CAMERA_PATH    = 131,
    MENU_ACTION_OPEN_SAVE_CURRENT_CAMERA_PATH  = 132,
    MENU_ACTION_CLEAR_CURRENT_CAMERA_PATH      = 133,
    MENU_ACTION_RESET_TERRAIN_TO_DEFAULTS      = 134,
    MENU_ACTION_CLEAR_TERRAIN_TEXTURES         = 135,
    MENU_ACTION_LOAD_GAMEPLAY_DESCRIPTION_FILE = 136,
    MENU_ACTION_CENTER_CAMERA_ON_OBJECT        = 137,
    MENU_ACTION_REMOVE_OBJECT_FROM_WORLD       = 138,
    MENU_ACTION_SHOW_START_GAME_SCREEN         = 139,
    MENU_ACTION_LOAD_NEW_TERRAIN_DATA_MAPS     = 140,
    MENU_ACTION_UPDATE_ROAD_COORDINATES        = 141,
    MENU_ACTION_OPEN_MAP_TEXTURE_VIEWER        = 142,   // "Terrain Map Viewer"
    MENU_ACTION_BUILD_ALL_PATHFINDING_DATA     = 143,
    MENU_ACTION_DELETE_PATHFINDING_DATA        = 144,
    MENU_ACTION_RESET_PATHFINDING_DEFAULTS     = 145,
    MENU_ACTION_EXPORT_NAVMESH                 = 146,
    MENU_ACTION_IMPORT_NAVMESH                 = 147,
    MENU_ACTION_OPEN_NAVIGATION_AND_CROWD_TOOL = 148,
    MENU_ACTION_CLEAR_ALL_CROWD_AGENTS         = 149,
    MENU_ACTION_CLEAR_ALL_DYNAMIC_OBSTACLES    = 150,
    MENU_ACTION_REBUILD_ROAD_GEOMETRY          = 151,   // "Re-Build 3D Road Geometry"
    MENU_ACTION_INIT_PROCEDURAL_ROCKS          = 152,
    MENU_ACTION_OPEN_PROCEDURAL_ROCK_TOOL      = 153,
    MENU_ACTION_GENERATE_ALL_ROCK_DATA         = 154,
    MENU_ACTION_GENERATE_ROCK_RULE_SET_ONLY    = 155,
    MENU_ACTION_GENERATE_ROCK_SKELETON_ONLY    = 156,
    MENU_ACTION_GENERATE_ROCK_GEOMETRY_ONLY    = 157,   // does nothing
    MENU_ACTION_GENERATE_RULE_SET_AND_SKELETON = 158,
    MENU_ACTION_RANDOMIZE_ROCK_NOISE           = 159,
    MENU_ACTION_GENERATE_CITY_BUILDINGS        = 160,
    MENU_ACTION_SAVE_BUILDINGS_TO_FILE         = 161,
    MENU_ACTION_LOAD_BUILDINGS_FROM_FILE       = 162,

    MENU_ACTION_CLOSE_EARLY_ACCESS_NOTICE      = 163,   // "OK! I Understand."
};
