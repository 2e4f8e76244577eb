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
// The actions fall into groups by their descriptions: camera and strategy
// controls (0 to 12), on foot (13 to 27), driving (28 to 35 and 36 to 39)
// and broadside guns (40 to 43). One key may serve in several groups.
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

const int kRemappableActionCount = 44;    // also the "no action" value of g_PendingRemapAction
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
extern int32_t g_PendingRemapAction;                // the action awaiting a key; 44 = none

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
