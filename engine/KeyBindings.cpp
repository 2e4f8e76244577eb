/*
 * Keeps the global controls record (mouse sensitivity, Y factor and one key code per action) and
 * moves it between memory and "Controls.dat". Loading goes through ReadControlsFile and then
 * DecodeControlsFile, and any refusal or a missing file ends in ResetControlsToDefaults; saving
 * goes through EncodeControls into one 268-byte write. Game code reads a binding with GetBoundKey
 * or IsActionKeyDown, which tests the bound key in the engine's DirectInput keyboard state. To
 * rebind, the caller stores an action in g_PendingRemapAction and calls SetRemappableKey each
 * frame; the call binds the first usable key press and clears the pending action. The text getters
 * return static buffers.
 */
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/DirectInput.h"
#include "engine/EngineCore.h"
#include "engine/KeyBindings.h"
#include "platform/system/Paths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// The file holds exactly these three fields, back to back.
static_assert(sizeof(double) + sizeof(float) + kKeyBindingCount == kControlsFileSize,
              "Controls.dat is 268 bytes");

// This starting value differs from kDefaultMouseSensitivity (0.0015). It lasts only until
// LoadControls runs, because every path there either decodes the file or resets to the defaults.
double  g_MouseSensitivity = 0.0035;
float   g_MouseYFactor = 1.0f;
// Slots are indexed by action, so only 0 to 43 are used. The rest are still saved and loaded, so
// whatever they hold goes round-trip through the file unchanged.
uint8_t g_KeyBindings[kKeyBindingCount] = {};
// Only ResetControlsToDefaults touches this here. Loading a file leaves it as it was.
bool    g_SmoothMouseInput = false;
int32_t g_PendingRemapAction = KEY_ACTION_NONE;

// Scanned linearly from first row to last, both by GetKeyName and by SetRemappableKey, so row
// order decides which name or key wins when several match.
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

// Indexed by KeyAction. Defaults are shared across groups: for example key 17 (W) is the default
// of actions 5, 13, 28 and 36, and nothing stops two actions of one group sharing a key.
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
    // The sensitivity that ResetControlsToDefaults writes.
    const double kDefaultMouseSensitivity = 0.0015;
    // A saved sensitivity above this is damage, not a choice: the settings
    // slider reaches 0.01.
    const double kMaxMouseSensitivity = 0.1;
    const char*  kControlsFileName = "Controls.dat";
    // DirectInput marks a held key by this bit of its state byte; the lower bits are ignored.
    const uint8_t kKeyDown = 0x80;

    // Holds only the latest result: a second GetKeyName call overwrites the text a caller may
    // still hold.
    char s_KeyName[KeyNameEntry::kNameLength];   // GetKeyName's result
    char s_Description[64];                      // getDescriptionFromRemappableControlType's result

    bool IsAction(int action)
    {
        // The one bounds check behind every action lookup. It rejects negatives and
        // KEY_ACTION_NONE (44) before g_KeyBindings or g_RemappableControls is indexed.
        return action >= 0 && action < kRemappableActionCount;
    }

    // Lays the record out byte by byte, low byte first, so the file is little-endian on any host.
    // Bytes 0 to 7 are the double, 8 to 11 the float, and 12 to 267 the 256 binding slots.
    // Example: a Y factor of -1.0f has bits 0xBF800000, so bytes 8 to 11 become 00 00 80 BF.
    void EncodeControls(uint8_t* bytes)
    {
        uint64_t sensitivity;
        uint32_t yFactor;
        // memcpy takes the raw IEEE bit patterns without breaking aliasing rules, so the shifts
        // below see the exact bits.
        memcpy(&sensitivity, &g_MouseSensitivity, sizeof(sensitivity));
        memcpy(&yFactor, &g_MouseYFactor, sizeof(yFactor));
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(sensitivity >> (8 * i));
        for (int i = 0; i < 4; ++i)
            bytes[8 + i] = static_cast<uint8_t>(yFactor >> (8 * i));
        memcpy(bytes + 12, g_KeyBindings, kKeyBindingCount);
    }

    // The whole file when it has the record's size; otherwise the answer says
    // why not and *size holds the file's real size when it could be measured.
    DataFileStatus ReadControlsFile(uint8_t* bytes, uint64_t* size)
    {
        // Bytes land in `bytes` only on DATA_FILE_OK. On any other status the caller's buffer
        // stays untouched.
        std::vector<uint8_t> read;
        DataFileStatus status = ReadDataFile(kControlsFileName, kControlsFileSize, &read, size);
        if (status == DATA_FILE_OK)
        {
            *size = read.size();
            // Skips the copy for an empty file, where the vector's data pointer may be null.
            if (!read.empty())
                memcpy(bytes, read.data(), read.size());
        }
        return status;
    }
}

// Takes the record from the file's bytes when they make sense; false leaves
// the record as it was.
bool DecodeControlsFile(const uint8_t* bytes, size_t size)
{
    // The size test comes before any byte is read, so a short buffer is never indexed past its
    // end.
    if (size != static_cast<size_t>(kControlsFileSize))
        return false;
    uint64_t sensitivityBits = 0;
    uint32_t yFactorBits = 0;
    // Rebuilds the bit patterns in the same low-byte-first order that EncodeControls wrote them.
    for (int i = 0; i < 8; ++i)
        sensitivityBits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    for (int i = 0; i < 4; ++i)
        yFactorBits |= static_cast<uint32_t>(bytes[8 + i]) << (8 * i);
    double sensitivity;
    float yFactor;
    memcpy(&sensitivity, &sensitivityBits, sizeof(sensitivity));
    memcpy(&yFactor, &yFactorBits, sizeof(yFactor));
    // Rejects NaN, infinities, negatives and anything above 0.1. For example, a damaged file whose
    // first eight bytes decode to 0.5 is refused whole.
    if (!std::isfinite(sensitivity) || sensitivity < 0.0 || sensitivity > kMaxMouseSensitivity)
        return false;
    // The factor must be exactly 1.0 or -1.0. A zero, 0.5 or 2.0 would scale or kill vertical
    // mouse movement, so it is refused.
    if (yFactor != 1.0f && yFactor != -1.0f)
        return false;
    // The globals are written only after every check has passed, so a refused file never leaves a
    // mix of old and new values.
    g_MouseSensitivity = sensitivity;
    g_MouseYFactor = yFactor;
    memcpy(g_KeyBindings, bytes + 12, kKeyBindingCount);
    return true;
}

// A fresh install has no file: the player starts from the default keys
// rather than with every action unbound. A file of the wrong size or with a
// sensitivity or Y factor that makes no sense is refused whole, so no mix of
// old and new values is left.
void LoadControls()
{
    // Filled only when the read succeeds. Every other path below resets to defaults before this
    // buffer is read.
    uint8_t bytes[kControlsFileSize];
    uint64_t size = 0;
    DataFileStatus status = ReadControlsFile(bytes, &size);
    if (status == DATA_FILE_MISSING)
    {
        g_Console.Printf("KeyBindings::[No '%s', using the default controls]", kControlsFileName);
        ResetControlsToDefaults();
        return;
    }
    // Covers read errors and wrong sizes alike. The logged size is 0 when the file could not be
    // measured.
    if (status != DATA_FILE_OK || size != static_cast<uint64_t>(kControlsFileSize))
    {
        g_Console.Printf("KeyBindings::[ERROR '%s' is damaged (%llu bytes, not %d), using the default controls]",
                         kControlsFileName, static_cast<unsigned long long>(size), kControlsFileSize);
        ResetControlsToDefaults();
        return;
    }
    // Reached only with exactly 268 bytes, so a false here means the mouse fields failed
    // DecodeControlsFile's range checks.
    if (!DecodeControlsFile(bytes, static_cast<size_t>(size)))
    {
        g_Console.Printf("KeyBindings::[ERROR '%s' holds an unusable mouse setting, using the default controls]",
                                  kControlsFileName);
        ResetControlsToDefaults();
    }
}

// Writes the full 268-byte record even when only one binding changed; "wb" truncates any older
// file first.
void SaveControls()
{
    uint8_t bytes[kControlsFileSize];
    EncodeControls(bytes);
    FILE* file = sys::OpenFile(kControlsFileName, "wb");
    if (!file)
    {
        g_Console.Printf("KeyBindings::[ERROR Unable to open '%s' for writing]", kControlsFileName);
        return;
    }
    // Both the write count and fclose's result are checked, because a buffered write can fail only
    // when the stream is flushed at close.
    size_t written = fwrite(bytes, 1, sizeof(bytes), file);
    bool closed = fclose(file) == 0;
    if (written != sizeof(bytes) || !closed)
        g_Console.Printf("KeyBindings::[ERROR Unable to write '%s']", kControlsFileName);
}

// Resets only slots 0 to 43. Slots 44 to 255 keep their values, and the next save writes them back
// as they are.
void ResetControlsToDefaults()
{
    g_MouseSensitivity = kDefaultMouseSensitivity;
    g_SmoothMouseInput = false;
    g_MouseYFactor = 1.0f;
    for (int i = 0; i < kRemappableActionCount; ++i)
        g_KeyBindings[i] = g_RemappableControls[i].defaultKey;
}

// The loop has no early exit, so for a code listed twice the later row's name is returned; code 56
// gives "LEFT ALT", not "LEFT MENU". The name is copied into s_KeyName and cut at 29 characters.
const char* GetKeyName(uint8_t keyCode)
{
    const char* name = "UNKNOWN_KEY";
    for (const KeyNameEntry& row : g_KeyNameTable)
        if (row.code == keyCode)
            name = row.name;
    snprintf(s_KeyName, sizeof(s_KeyName), "%s", name);
    return s_KeyName;
}

// An index outside 0..43 is logged, and the text "Default" is returned in place of a description.
const char* getDescriptionFromRemappableControlType(int action)
{
    const char* description = "Default";
    if (IsAction(action))
        description = g_RemappableControls[action].description;
    else
        g_Console.Printf("Error, unknown remappable control type index (%d) in "
                                  "getDescriptionFromRemappableControlType()", action);
    snprintf(s_Description, sizeof(s_Description), "%s", description);
    return s_Description;
}

// Returns 0, the "unbound" key code, for an index outside 0..43, after logging it.
uint8_t getDefaultKeyFromRemappableControlType(int action)
{
    if (IsAction(action))
        return g_RemappableControls[action].defaultKey;
    g_Console.Printf("Error, unknown remappable control type index (%d) in "
                              "getDescriptionFromRemappableControlType()", action);
    return 0;
}

// Out-of-range actions read as 0 (unbound) instead of indexing past the table.
uint8_t GetBoundKey(int action)
{
    return IsAction(action) ? g_KeyBindings[action] : 0;
}

// Out-of-range actions are ignored silently. Passing keyCode 0 unbinds the action.
void SetBoundKey(int action, uint8_t keyCode)
{
    if (IsAction(action))
        g_KeyBindings[action] = keyCode;
}

// An unbound action (key 0) never reports down, even if the state byte at index 0 has its high bit
// set.
bool IsActionKeyDown(int action)
{
    uint8_t key = GetBoundKey(action);
    return key != 0 && (g_pEngineCore->m_DirectInput.m_KeyState[key] & kKeyDown) != 0;
}

// Only keys of the name table can be bound; with several held, the one whose
// row comes last wins. Escape and the console key cancel.
void SetRemappableKey()
{
    // Nothing happens unless a rebinding is pending, so this can be called every frame without
    // effect.
    if (!IsAction(g_PendingRemapAction))
        return;
    const uint8_t* keys = g_pEngineCore->m_DirectInput.m_KeyState;
    // -1 means no listed key is held. Keys that are not in g_KeyNameTable can never be bound.
    int pressed = -1;
    for (int i = 0; i < kKeyNameCount; ++i)
        if (keys[g_KeyNameTable[i].code] & kKeyDown)
        {
            // Every held listed key is logged on every call, not only the one that ends up bound.
            g_Console.Printf("%s Pressed", g_KeyNameTable[i].name);
            pressed = i;
        }
    if (pressed < 0)
        return;
    uint8_t code = g_KeyNameTable[pressed].code;
    // Escape and the grave (console) key end the rebinding without binding anything. No check is
    // made against other actions using the same key, so duplicates are allowed.
    if (code != DIK_ESCAPE && code != DIK_GRAVE)
    {
        g_KeyBindings[g_PendingRemapAction] = code;
        g_Console.Printf("SetRemappableKey() - action '%s' mapped to key '%s'!",
                                  g_RemappableControls[g_PendingRemapAction].description, GetKeyName(code));
    }
    // Cleared as soon as any listed key is seen, so one press ends the rebinding whether it bound
    // a key or cancelled.
    g_PendingRemapAction = KEY_ACTION_NONE;
}
