// engine/KeyBindings.h
//
// The player binds each of 44 game actions to a keyboard key. The bindings,
// the mouse sensitivity and the mouse Y inversion form a small global
// controls record, kept in "Controls.dat" beside the program and read once at
// start-up. Game code tests an action by taking its bound DirectInput key
// code from g_KeyBindings and testing that key in the keyboard state of the
// input devices (high bit = down). The control-settings window lists the
// actions with their descriptions and key names, starts a rebinding, and
// saves or resets the record.
//
// The actions (KeyAction below) fall into groups by their descriptions:
// camera and strategy controls (0 to 12), on foot (13 to 27), driving (28 to
// 35), the boat (36 to 39) and broadside guns (40 to 43). One key may serve
// in several groups, as W does for the camera, on foot, driving and the boat.
//
// "Controls.dat", little-endian, exactly 268 bytes, read and written field by
// field: the sensitivity (IEEE double), the Y factor (IEEE float), then the
// 256 binding bytes, action 0 first. Bytes 44 to 255 belong to no action but
// are kept. Without the file the player starts from the default keys; a file
// of another size, or with a sensitivity that is not a finite number from 0
// to 0.1 or a Y factor other than 1 or -1, is refused whole (logged) and the
// defaults are used instead.
//
// Texts come back in buffers that the next call of the same function
// overwrites. Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// The bindable actions, by the slot of g_KeyBindings that holds each one's
// key. The comment gives the description the player sees where the name
// differs from it.
enum KeyAction : int32_t
{
    // Camera and strategy view.
    KEY_ACTION_VIEW_SCOREBOARD        =  0,   // "(HOLD) View Scoreboard"
    KEY_ACTION_ZOOM_CAMERA_IN         =  1,
    KEY_ACTION_ZOOM_CAMERA_OUT        =  2,
    KEY_ACTION_PREVIOUS_HELP_ITEM     =  3,
    KEY_ACTION_NEXT_HELP_ITEM         =  4,
    KEY_ACTION_MOVE_CAMERA_FORWARD    =  5,
    KEY_ACTION_MOVE_CAMERA_BACKWARD   =  6,
    KEY_ACTION_MOVE_CAMERA_LEFT       =  7,
    KEY_ACTION_MOVE_CAMERA_RIGHT      =  8,
    KEY_ACTION_FREELOOK_MODIFIER      =  9,   // "(HOLD) Freelook modifier"
    KEY_ACTION_OPEN_ARMY_BUILDER      = 10,   // "Opens Army Builder"
    KEY_ACTION_CAMERA_FAST_MODIFIER   = 11,   // "(HOLD) Camera moves 2X faster"
    KEY_ACTION_ADD_TO_SELECTION       = 12,   // "(HOLD) Add units to selection"

    // On foot.
    KEY_ACTION_MOVE_FORWARDS          = 13,
    KEY_ACTION_MOVE_BACKWARDS         = 14,
    KEY_ACTION_STRAFE_LEFT            = 15,
    KEY_ACTION_STRAFE_RIGHT           = 16,
    KEY_ACTION_ORBIT_CAM              = 17,   // "(HOLD) Orbit Cam"
    KEY_ACTION_CROUCH_MODIFIER        = 18,   // "(HOLD) Crouch Modifier"
    KEY_ACTION_WALK_MODIFIER          = 19,   // "(HOLD) Walk Modifier"
    KEY_ACTION_INTERACT               = 20,
    KEY_ACTION_RELOAD                 = 21,
    KEY_ACTION_SPAWN_MENU             = 22,
    KEY_ACTION_SPRINT_MODIFIER        = 23,   // "(HOLD) Sprint Modifier"
    KEY_ACTION_JUMP                   = 24,
    KEY_ACTION_DROP_CURRENT_ITEM      = 25,
    KEY_ACTION_VIEW_INVENTORY         = 26,
    KEY_ACTION_CYCLE_CAMERA_VIEWS     = 27,

    // Driving.
    KEY_ACTION_DRIVE_ACCELERATE       = 28,   // "Accelerate"
    KEY_ACTION_DRIVE_BRAKE            = 29,   // "Brake"
    KEY_ACTION_DRIVE_TURN_LEFT        = 30,   // "Turn Left"
    KEY_ACTION_DRIVE_TURN_RIGHT       = 31,   // "Turn Right"
    KEY_ACTION_TURBO_BOOST            = 32,
    KEY_ACTION_HAND_BRAKE             = 33,
    KEY_ACTION_OPEN_CLOSE_DOOR        = 34,   // "Open/Close Door"
    KEY_ACTION_DRIVE_CYCLE_CAMERA     = 35,   // "Cycle Camera Views"

    // The boat.
    KEY_ACTION_BOAT_ACCELERATE        = 36,   // "Accelerate"
    KEY_ACTION_BOAT_SLOW_DOWN         = 37,   // "Slow down"
    KEY_ACTION_BOAT_TURN_LEFT         = 38,   // "Turn Left"
    KEY_ACTION_BOAT_TURN_RIGHT        = 39,   // "Turn Right"

    // Broadside guns.
    KEY_ACTION_RIGHT_BROADSIDE        = 40,
    KEY_ACTION_LEFT_BROADSIDE         = 41,
    KEY_ACTION_FRONT_BROADSIDE        = 42,
    KEY_ACTION_REAR_BROADSIDE         = 43,

    KEY_ACTION_NONE                   = 44,   // g_PendingRemapAction while no action waits for a key
};

const int kRemappableActionCount = KEY_ACTION_NONE;   // actions 0..43
const int kKeyBindingCount = 256;
const int kKeyNameCount = 146;
const int kControlsFileSize = 268;

// One row of the key-name table: a DirectInput key code and the name the
// player sees.
struct KeyNameEntry
{
    static const int kNameLength = 30;

    uint8_t code;
    char    name[kNameLength];
};

// One bindable action: its description and its default key.
struct RemappableControl
{
    const char* description;
    uint8_t     defaultKey;
};

// The controls record.
extern double  g_MouseSensitivity;                  // 0.0035 until a file or the defaults set it
extern float   g_MouseYFactor;                      // 1.0, or -1.0 with the Y axis inverted
extern uint8_t g_KeyBindings[kKeyBindingCount];     // the key code of each action; 0 = none
extern bool    g_SmoothMouseInput;                  // not stored in the file
extern int32_t g_PendingRemapAction;                // the action awaiting a key, or KEY_ACTION_NONE

// The key names in the order rebinding scans them. Codes 56 and 184 stand
// twice; the later row names them.
extern const KeyNameEntry g_KeyNameTable[kKeyNameCount];
// The actions' descriptions and default keys, action 0 first.
extern const RemappableControl g_RemappableControls[kRemappableActionCount];

void        LoadControls();                 // the defaults when the file is missing or refused
void        SaveControls();                 // logs when the file cannot be written
void        ResetControlsToDefaults();
// The record from a whole file's bytes; false (record untouched) when they
// are not a usable "Controls.dat".
bool        DecodeControlsFile(const uint8_t* bytes, size_t size);
const char* GetKeyName(uint8_t keyCode);    // "UNKNOWN_KEY" for a code without a row
const char* getDescriptionFromRemappableControlType(int action);
uint8_t     getDefaultKeyFromRemappableControlType(int action);
uint8_t     GetBoundKey(int action);
void        SetBoundKey(int action, uint8_t keyCode);
bool        IsActionKeyDown(int action);
void        SetRemappableKey();             // one rebinding step, every frame while one is pending
