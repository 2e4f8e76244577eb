#include "engine/KeyBindings.h"
#include "engine/CallJournal.h"

// The file holds exactly these three fields, back to back.
static_assert(sizeof(double) + sizeof(float) + kKeyBindingCount == kControlsFileSize,
              "Controls.dat is 268 bytes");

double  g_MouseSensitivity = 0.0035;
float   g_MouseYFactor = 1.0f;
uint8_t g_KeyBindings[kKeyBindingCount] = {};
bool    g_SmoothMouseInput = false;
int32_t g_PendingRemapAction = kRemappableActionCount;

const KeyNameEntry g_KeyNameTable[kKeyNameCount] = {
    { 11, "0" }, { 2, "1" }, { 3, "2" }, { 4, "3" }, { 5, "4" }, { 6, "5" }, { 7, "6" }, { 8, "7" },
    { 9, "8" }, { 10, "9" }, { 30, "A" }, { 115, "ABNT_C1" }, { 126, "ABNT_C2" }, { 78, "ADD" },
    { 40, "APOSTROPHE" }, { 221, "APPS" }, { 145, "AT" }, { 150, "AX" }, { 48, "B" }, { 14, "BACK" },
    { 43, "BACKSLASH" }, { 46, "C" }, { 161, "CALCULATOR" }, { 58, "CAPITAL" }, { 146, "COLON" },
    { 51, "COMMA" }, { 121, "CONVERT" }, { 32, "D" }, { 83, "DECIMAL" }, { 211, "DELETE" },
    { 181, "DIVIDE" }, { 208, "DOWN ARROW" }, { 18, "E" }, { 207, "END" }, { 13, "EQUALS" },
    { 1, "ESCAPE" }, { 33, "F" }, { 59, "F1" }, { 60, "F2" }, { 61, "F3" }, { 62, "F4" }, { 63, "F5" },
    { 64, "F6" }, { 65, "F7" }, { 66, "F8" }, { 67, "F9" }, { 68, "F10" }, { 87, "F11" },
    { 88, "F12" }, { 100, "F13" }, { 101, "F14" }, { 102, "F15" }, { 34, "G" }, { 41, "TILDE" },
    { 35, "H" }, { 199, "HOME" }, { 23, "I" }, { 210, "INSERT" }, { 36, "J" }, { 37, "K" },
    { 112, "KANA" }, { 148, "KANJI" }, { 38, "L" }, { 26, "LEFT BRACKET" }, { 29, "LEFT CONTROL" },
    { 203, "LEFT ARROW" }, { 56, "LEFT MENU" }, { 42, "LEFT SHIFT" }, { 219, "LEFT WIN" }, { 50, "M" },
    { 236, "MAIL" }, { 237, "MEDIASELECT" }, { 164, "MEDIASTOP" }, { 12, "MINUS" }, { 55, "MULTIPLY" },
    { 160, "MUTE" }, { 235, "MYCOMPUTER" }, { 49, "N" }, { 209, "PAGE DOWN" }, { 153, "NEXTTRACK" },
    { 123, "NOCONVERT" }, { 69, "NUMLOCK" }, { 82, "NUMPAD0" }, { 79, "NUMPAD1" }, { 80, "NUMPAD2" },
    { 81, "NUMPAD3" }, { 75, "NUMPAD4" }, { 76, "NUMPAD5" }, { 77, "NUMPAD6" }, { 71, "NUMPAD7" },
    { 72, "NUMPAD8" }, { 73, "NUMPAD9" }, { 179, "NUMPADCOMMA" }, { 156, "NUMPADENTER" },
    { 141, "NUMPADEQUALS" }, { 24, "O" }, { 86, "OEM_102" }, { 25, "P" }, { 197, "PAUSE" },
    { 52, "PERIOD" }, { 162, "PLAYPAUSE" }, { 222, "POWER" }, { 144, "PREVTRACK" }, { 201, "PAGE UP" },
    { 16, "Q" }, { 19, "R" }, { 27, "RIGHT BRACKET" }, { 157, "RIGHT CONTROL" }, { 28, "RETURN" },
    { 205, "RIGHT ARROW" }, { 184, "RIGHT MENU" }, { 54, "RIGHT SHIFT" }, { 220, "RIGHT WIN" },
    { 31, "S" }, { 70, "SCROLL" }, { 39, "SEMICOLON" }, { 53, "SLASH" }, { 223, "SLEEP" },
    { 57, "SPACEBAR" }, { 149, "STOP" }, { 74, "SUBTRACT" }, { 183, "SYSRQ" }, { 20, "T" },
    { 15, "TAB" }, { 22, "U" }, { 147, "UNDERLINE" }, { 151, "UNLABELED" }, { 200, "UP ARROW" },
    { 47, "V" }, { 174, "VOLUMEDOWN" }, { 176, "VOLUMEUP" }, { 17, "W" }, { 227, "WAKE" },
    { 234, "WEBBACK" }, { 230, "WEBFAVORITES" }, { 233, "WEBFORWARD" }, { 178, "WEBHOME" },
    { 231, "WEBREFRESH" }, { 229, "WEBSEARCH" }, { 232, "WEBSTOP" }, { 45, "X" }, { 21, "Y" },
    { 125, "YEN" }, { 44, "Z" }, { 56, "LEFT ALT" }, { 184, "RIGHT ALT" },
};

const RemappableControl g_RemappableControls[kRemappableActionCount] = {
    { "(HOLD) View Scoreboard",           15 },   //  0 TAB
    { "Zoom Camera In",                   12 },   //  1 MINUS
    { "Zoom Camera Out",                  13 },   //  2 EQUALS
    { "Previous Help Item",               26 },   //  3 LEFT BRACKET
    { "Next Help Item",                   27 },   //  4 RIGHT BRACKET
    { "Move Camera Forward",              17 },   //  5 W
    { "Move Camera Backward",             31 },   //  6 S
    { "Move Camera Left",                 30 },   //  7 A
    { "Move Camera Right",                32 },   //  8 D
    { "(HOLD) Freelook modifier",         57 },   //  9 SPACEBAR
    { "Opens Army Builder",               48 },   // 10 B
    { "(HOLD) Camera moves 2X faster",    42 },   // 11 LEFT SHIFT
    { "(HOLD) Add units to selection",    29 },   // 12 LEFT CONTROL
    { "Move Forwards",                    17 },   // 13 W
    { "Move Backwards",                   31 },   // 14 S
    { "Strafe Left",                      30 },   // 15 A
    { "Strafe Right",                     32 },   // 16 D
    { "(HOLD) Orbit Cam",                 57 },   // 17 SPACEBAR
    { "(HOLD) Crouch Modifier",           29 },   // 18 LEFT CONTROL
    { "(HOLD) Walk Modifier",             56 },   // 19 LEFT ALT
    { "Interact",                         18 },   // 20 E
    { "Reload",                           19 },   // 21 R
    { "Spawn Menu",                       44 },   // 22 Z
    { "(HOLD) Sprint Modifier",           42 },   // 23 LEFT SHIFT
    { "Jump",                             16 },   // 24 Q
    { "Drop Current Item",                34 },   // 25 G
    { "View Inventory",                   33 },   // 26 F
    { "Cycle Camera Views",               46 },   // 27 C
    { "Accelerate",                       17 },   // 28 W
    { "Brake",                            31 },   // 29 S
    { "Turn Left",                        30 },   // 30 A
    { "Turn Right",                       32 },   // 31 D
    { "Turbo Boost",                      42 },   // 32 LEFT SHIFT
    { "Hand Brake",                       57 },   // 33 SPACEBAR
    { "Open/Close Door",                  16 },   // 34 Q
    { "Cycle Camera Views",               46 },   // 35 C
    { "Accelerate",                       17 },   // 36 W
    { "Slow down",                        31 },   // 37 S
    { "Turn Left",                        30 },   // 38 A
    { "Turn Right",                       32 },   // 39 D
    { "Right Broadside",                   2 },   // 40 1
    { "Left Broadside",                    3 },   // 41 2
    { "Front Broadside",                   4 },   // 42 3
    { "Rear Broadside",                    5 },   // 43 4
};

namespace
{
    char s_KeyName[KeyNameEntry::kNameLength];   // GetKeyName's result
    char s_Description[64];                      // getDescriptionFromRemappableControlType's result
}

void LoadControls()
{
    RecordCall("LoadControls");
}

void SaveControls()
{
}

void ResetControlsToDefaults()
{
}

const char* GetKeyName(uint8_t keyCode)
{
    (void)keyCode;
    return s_KeyName;
}

const char* getDescriptionFromRemappableControlType(int action)
{
    (void)action;
    return s_Description;
}

uint8_t getDefaultKeyFromRemappableControlType(int action)
{
    (void)action;
    return 0;
}

uint8_t GetBoundKey(int action)
{
    (void)action;
    return 0;
}

void SetBoundKey(int action, uint8_t keyCode)
{
    (void)action;
    (void)keyCode;
}

bool IsActionKeyDown(int action)
{
    (void)action;
    return false;
}

void SetRemappableKey()
{
}
