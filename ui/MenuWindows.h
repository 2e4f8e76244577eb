// ui/MenuWindows.h
//
// The window layouts of the GUI. Every window is built in code by
// CGUI::OpenMenuWindow from its number, 0 to 86: a fixed title, size, frame
// style and list of controls; no layout comes from a data file. The names
// below follow the window titles. The menu actions open most of them, the
// world editor's menu bar opens the editor tool windows (66 to 85) and
// "Options", the online panels open the lobby header, "News" and "Login
// Failed!", the object browser opens "Object Inspector", and the engine's
// input step opens "Menu" on the in-game menu key.
//
// The numbers 1, 7, 11, 14, 15, 21, 24 to 27, 35 to 41, 60 and 76 have no
// window: opening one builds nothing (the opening cue still plays). Some
// menu actions ask for them all the same (ui/MenuActions.h): 29 for 21, 38
// for 24, 66 and 75 for 41, 98 for 60 and 119 for 76. Numbers above 86 build
// nothing either.
//
// A window's title is also its identity: a second window of the same title
// is not built; the open one comes to the front instead.
#pragma once

#include <cstdint>

enum MenuWindow : int32_t
{
    MENU_WINDOW_MAIN_MENU                 =  0,   // full screen; sets menuScreen
    MENU_WINDOW_OPTIONS                   =  2,   // buttons to the four settings windows
    MENU_WINDOW_PRACTICE_SCENARIO         =  3,   // "Offline Practice Scenario"
    MENU_WINDOW_CREDITS                   =  4,
    MENU_WINDOW_LOAD_GAME                 =  5,
    MENU_WINDOW_IN_GAME_MENU              =  6,   // "Menu": resume, spectate, options, main menu
    MENU_WINDOW_BUSINESS_OVERVIEW         =  8,
    MENU_WINDOW_WINDOWS                   =  9,   // "Windows"
    MENU_WINDOW_WEAPONS_MARKET            = 10,
    MENU_WINDOW_DEBUG                     = 12,
    MENU_WINDOW_RECRUIT_GANGSTERS         = 13,
    MENU_WINDOW_TIME_ADJUSTMENT           = 16,
    MENU_WINDOW_CAR_DEALERSHIP            = 17,
    MENU_WINDOW_YOU_LOSE                  = 18,
    MENU_WINDOW_YOU_WIN                   = 19,
    MENU_WINDOW_HELP_CONTROLS             = 20,   // "Help/Controls"
    MENU_WINDOW_LOBBY                     = 22,
    MENU_WINDOW_MP3_PLAYER                = 23,
    MENU_WINDOW_VIDEO_SETTINGS            = 28,
    MENU_WINDOW_AUDIO_SETTINGS            = 29,
    MENU_WINDOW_GAMEPLAY_SETTINGS         = 30,
    MENU_WINDOW_CONTROL_SETTINGS          = 31,
    MENU_WINDOW_ONLINE_SETTINGS           = 32,
    MENU_WINDOW_COMMAND_POINTS            = 33,
    MENU_WINDOW_OFFLINE_PRACTICE          = 34,   // "OFFLINE PRACTICE", the map select
    MENU_WINDOW_LOBBY_HEADER              = 42,   // titled as the LAN or the online global lobby
    MENU_WINDOW_WHOS_ONLINE               = 43,
    MENU_WINDOW_SERVER_FINDER             = 44,
    MENU_WINDOW_GANGS                     = 45,
    MENU_WINDOW_NEWS                      = 46,
    MENU_WINDOW_CONNECTION_STATUS         = 47,
    MENU_WINDOW_LOGIN_FAILED              = 48,
    MENU_WINDOW_OPEN_IMAGE                = 49,   // file dialog "Open Image..."
    MENU_WINDOW_OPEN_CITY                 = 50,   // file dialog "Open City..."
    MENU_WINDOW_OPEN_ENTITY_FILE          = 51,   // file dialog "Open Entity File..."
    MENU_WINDOW_SAVE_ENTITY_FILE          = 52,   // file dialog "Save Entity File..."
    MENU_WINDOW_MY_ACCOUNT                = 53,
    MENU_WINDOW_STATISTICS_AND_RANKS      = 54,
    MENU_WINDOW_CITY_BROWSER              = 55,
    MENU_WINDOW_PHYSICS_EDITOR            = 56,
    MENU_WINDOW_COMMERCIAL_THEATRE        = 57,
    MENU_WINDOW_MESSAGE_OF_THE_DAY        = 58,
    MENU_WINDOW_GAME_CONTROLS             = 59,   // the key-binding table
    MENU_WINDOW_MECH_WALK_PARMS           = 61,
    MENU_WINDOW_BRIGHTNESS_CONTRAST       = 62,
    MENU_WINDOW_COMMANDS                  = 63,
    MENU_WINDOW_SYSTEM_RATING             = 64,
    MENU_WINDOW_ARMY_BUILDER_PANEL        = 65,   // titled with four blanks

    // The world editor's tool windows.
    MENU_WINDOW_FILE_OPERATIONS           = 66,
    MENU_WINDOW_VIEW_ELEMENTS             = 67,
    MENU_WINDOW_ENVIRONMENT_PROPERTIES    = 68,
    MENU_WINDOW_TERRAIN_TOOL              = 69,
    MENU_WINDOW_ENTITY_TOOL               = 70,
    MENU_WINDOW_WORLD_GRAPH               = 71,
    MENU_WINDOW_SVG_ROAD_SYSTEM           = 72,
    MENU_WINDOW_MAP_TEXTURE_VIEWER        = 73,
    MENU_WINDOW_TREE_AND_ROCK_TOOL        = 74,
    MENU_WINDOW_GAMEPLAY_TOOL             = 75,
    MENU_WINDOW_PATHFINDING_TOOL          = 77,
    MENU_WINDOW_CREATE_NEW_WORLD          = 78,
    MENU_WINDOW_LOAD_WORLD                = 79,
    MENU_WINDOW_SAVE_CURRENT_CAMERA_PATH  = 80,
    MENU_WINDOW_VIEW_SAVED_CAMERA_PATH    = 81,
    MENU_WINDOW_OBJECT_INSPECTOR          = 82,
    MENU_WINDOW_NAVIGATION_AND_CROWD_TOOL = 83,
    MENU_WINDOW_PROCEDURAL_ROCK_TOOL      = 84,
    MENU_WINDOW_PROCEDURAL_BUILDINGS      = 85,

    MENU_WINDOW_EARLY_ACCESS              = 86,   // the notice the first main menu of a run shows
};
