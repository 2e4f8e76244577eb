/*
 * Checks the key-name table, the remappable-action table and the controls code built on them: name
 * and default lookups, reset, saving and loading the controls file, and rebinding from held keys.
 * The ControlsTest fixture clears the console lines, the keyboard state and g_KeyBindings and sets
 * the mouse settings before and after every case, so no case sees another's state. File tests work
 * under a TempRoot, and console output is checked by counting lines that contain a given text.
 */
#include "engine/Console.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
    // The name the table gives a code: its last row wins.
    const char* LastNameOf(uint8_t code)
    {
        // Every row is scanned instead of stopping at the first match, so a code listed twice
        // yields its later name, as GetKeyName is expected to.
        const char* name = nullptr;
        for (const KeyNameEntry& row : g_KeyNameTable)
            if (row.code == code)
                name = row.name;
        return name;
    }
}

TEST(KeyNameTable, EveryRowNamesAKey)
{
    for (int i = 0; i < kKeyNameCount; ++i)
    {
        EXPECT_NE(g_KeyNameTable[i].code, 0) << "row " << i;
        EXPECT_GT(strlen(g_KeyNameTable[i].name), 0u) << "row " << i;
    }
}

TEST(KeyNameTable, LaterRowsNameTheTwiceListedKeys)
{
    struct Case { uint8_t code; const char* name; };
    const Case kCases[] = {
        { 56, "LEFT ALT" }, { 184, "RIGHT ALT" },   // listed before as the menu keys
        { 41, "TILDE" },    { 1, "ESCAPE" },        // the two keys that cancel a rebinding
    };
    for (const Case& c : kCases)
    {
        const char* name = LastNameOf(c.code);
        ASSERT_NE(name, nullptr) << int(c.code);
        EXPECT_STREQ(name, c.name) << int(c.code);
    }
}

TEST(RemappableControls, EveryActionHasADescriptionAndANamedDefaultKey)
{
    for (int i = 0; i < kRemappableActionCount; ++i)
    {
        const RemappableControl& action = g_RemappableControls[i];
        ASSERT_NE(action.description, nullptr) << "action " << i;
        EXPECT_GT(strlen(action.description), 0u) << "action " << i;
        // Only keys of the name table can be bound, so every default must be one.
        EXPECT_NE(LastNameOf(action.defaultKey), nullptr) << "action " << i;
    }
}

// Code names an action by its slot; a name one slot off would read or rebind
// the neighbouring action. The cases are each group's ends and the actions
// whose descriptions stand twice.
TEST(RemappableControls, KeyActionNamesTheirOwnRows)
{
    struct Case { KeyAction action; const char* description; uint8_t defaultKey; };
    const Case kCases[] = {
        { KEY_ACTION_VIEW_SCOREBOARD,      "(HOLD) View Scoreboard",        DIK_TAB },
        { KEY_ACTION_MOVE_CAMERA_FORWARD,  "Move Camera Forward",           DIK_W },
        { KEY_ACTION_ADD_TO_SELECTION,     "(HOLD) Add units to selection", DIK_LCONTROL },
        { KEY_ACTION_MOVE_FORWARDS,        "Move Forwards",                 DIK_W },
        { KEY_ACTION_CYCLE_CAMERA_VIEWS,   "Cycle Camera Views",            DIK_C },
        { KEY_ACTION_DRIVE_ACCELERATE,     "Accelerate",                    DIK_W },
        { KEY_ACTION_DRIVE_CYCLE_CAMERA,   "Cycle Camera Views",            DIK_C },
        { KEY_ACTION_BOAT_ACCELERATE,      "Accelerate",                    DIK_W },
        { KEY_ACTION_BOAT_TURN_RIGHT,      "Turn Right",                    DIK_D },
        { KEY_ACTION_RIGHT_BROADSIDE,      "Right Broadside",               DIK_1 },
        { KEY_ACTION_REAR_BROADSIDE,       "Rear Broadside",                DIK_4 },
    };
    for (const Case& c : kCases)
    {
        EXPECT_STREQ(g_RemappableControls[c.action].description, c.description) << int(c.action);
        EXPECT_EQ(g_RemappableControls[c.action].defaultKey, c.defaultKey) << int(c.action);
    }
    // REAR_BROADSIDE is the last slot; the count is one past it.
    EXPECT_EQ(KEY_ACTION_REAR_BROADSIDE + 1, kRemappableActionCount);
}

namespace
{
    // Counts lines that contain the text anywhere, so a message logged twice counts twice.
    int CountConsoleLines(const char* text)
    {
        int count = 0;
        for (const char* line : g_Console.m_Lines)
            if (strstr(line, text))
                ++count;
        return count;
    }

    // The controls record and the keyboard state belong to the whole
    // program; each case starts from a known state and leaves it clean.
    class ControlsTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // Clearing the log makes console counts see only this case's lines.
            memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
            memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
            memset(g_KeyBindings, 0, sizeof(g_KeyBindings));
            // These differ from the defaults ExpectDefaults checks, 0.0015 and no smoothing, so a
            // reset or failed load that leaves them untouched shows.
            g_MouseSensitivity = 0.0035;
            g_MouseYFactor = 1.0f;
            g_SmoothMouseInput = true;
            g_PendingRemapAction = KEY_ACTION_NONE;
        }

        // Running SetUp again leaves the globals in a known state for whatever runs next.
        void TearDown() override { SetUp(); }

        // The high bit of a DirectInput key state byte marks the key as down.
        void Hold(uint8_t code) { g_Engine.m_DirectInput.m_KeyState[code] = 0x80; }

        // Anything but the defaults, so that a load that changes nothing shows.
        void Scramble()
        {
            // 255 - i never equals i, so every entry differs from what FileBytes writes.
            for (int i = 0; i < kKeyBindingCount; ++i)
                g_KeyBindings[i] = static_cast<uint8_t>(255 - i);
            g_MouseSensitivity = 0.0077;
            g_MouseYFactor = -1.0f;
            g_SmoothMouseInput = true;
        }

        void ExpectDefaults(const char* context)
        {
            EXPECT_DOUBLE_EQ(g_MouseSensitivity, 0.0015) << context;
            EXPECT_EQ(g_MouseYFactor, 1.0f) << context;
            EXPECT_FALSE(g_SmoothMouseInput) << context;
            for (int i = 0; i < kRemappableActionCount; ++i)
                EXPECT_EQ(g_KeyBindings[i], g_RemappableControls[i].defaultKey) << context << " action " << i;
        }

        // A well-formed file's bytes, written here independently of SaveControls.
        static std::string FileBytes(double sensitivity, float yFactor)
        {
            // Layout: the sensitivity double in 8 bytes, the Y factor float in 4, each least
            // significant byte first, then one byte per binding: 8 + 4 + 256 = 268 bytes.
            uint64_t s;
            uint32_t y;
            memcpy(&s, &sensitivity, 8);
            memcpy(&y, &yFactor, 4);
            std::string bytes;
            for (int i = 0; i < 8; ++i)
                bytes += static_cast<char>(s >> (8 * i));
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>(y >> (8 * i));
            for (int i = 0; i < kKeyBindingCount; ++i)
                bytes += static_cast<char>(i);
            return bytes;
        }
    };
}

TEST_F(ControlsTest, KeyNamesAndActionLookups)
{
    struct Case { uint8_t code; const char* name; };
    const Case kCases[] = {
        { 56, "LEFT ALT" }, { 184, "RIGHT ALT" }, { 17, "W" }, { 41, "TILDE" },
        { 0, "UNKNOWN_KEY" }, { 0x54, "UNKNOWN_KEY" }, { 255, "UNKNOWN_KEY" },
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(GetKeyName(c.code), c.name) << int(c.code);

    EXPECT_STREQ(getDescriptionFromRemappableControlType(KEY_ACTION_VIEW_SCOREBOARD), "(HOLD) View Scoreboard");
    EXPECT_STREQ(getDescriptionFromRemappableControlType(KEY_ACTION_REAR_BROADSIDE), "Rear Broadside");
    EXPECT_EQ(getDefaultKeyFromRemappableControlType(KEY_ACTION_JUMP), 16);
    // Each of these lies outside the action slots; both lookups give their fallback and log an
    // error.
    for (int bad : { -1, 44, 1000 })
    {
        EXPECT_STREQ(getDescriptionFromRemappableControlType(bad), "Default");
        EXPECT_EQ(getDefaultKeyFromRemappableControlType(bad), 0);
    }
    // Index 44 went through both lookups once, so its error appears twice.
    EXPECT_EQ(CountConsoleLines("Error, unknown remappable control type index (44)"), 2);
    EXPECT_EQ(GetBoundKey(-1), 0);
    EXPECT_EQ(GetBoundKey(44), 0);
    SetBoundKey(44, 17);   // no action: nothing to bind
    EXPECT_EQ(g_KeyBindings[44], 0);
}

// After a reset, one key serves every group that uses it.
TEST_F(ControlsTest, ResetBindsTheDefaultsAndKeepsTheSpareBytes)
{
    // Bytes past the actions must survive a reset, which writes only the action slots.
    g_KeyBindings[44] = 99;
    g_KeyBindings[255] = 7;
    ResetControlsToDefaults();
    ExpectDefaults("reset");
    EXPECT_EQ(g_KeyBindings[44], 99);
    EXPECT_EQ(g_KeyBindings[255], 7);

    // W is the default for walking, driving and camera forward, so one held key satisfies all
    // three; rebinding one action moves only that slot.
    Hold(DIK_W);
    EXPECT_TRUE(IsActionKeyDown(KEY_ACTION_MOVE_FORWARDS));
    EXPECT_TRUE(IsActionKeyDown(KEY_ACTION_DRIVE_ACCELERATE));
    EXPECT_TRUE(IsActionKeyDown(KEY_ACTION_MOVE_CAMERA_FORWARD));
    EXPECT_FALSE(IsActionKeyDown(KEY_ACTION_MOVE_BACKWARDS));
    SetBoundKey(KEY_ACTION_MOVE_FORWARDS, DIK_UP);
    EXPECT_FALSE(IsActionKeyDown(KEY_ACTION_MOVE_FORWARDS));
    EXPECT_TRUE(IsActionKeyDown(KEY_ACTION_DRIVE_ACCELERATE));
}

TEST_F(ControlsTest, SaveWritesAll268BytesLittleEndianAndLoadReadsThemBack)
{
    // The controls file is written to and read from this temporary root for the life of the
    // object.
    TempRoot root;
    g_MouseSensitivity = 0.0042;
    g_MouseYFactor = -1.0f;
    for (int i = 0; i < kKeyBindingCount; ++i)
        g_KeyBindings[i] = static_cast<uint8_t>(i);
    SaveControls();
    std::string bytes = root.ReadFile("Controls.dat");
    ASSERT_EQ(bytes.size(), 268u);
    // The expected bytes are built independently of SaveControls, so a layout change in either
    // shows.
    EXPECT_EQ(bytes, FileBytes(0.0042, -1.0f));

    Scramble();
    LoadControls();
    EXPECT_DOUBLE_EQ(g_MouseSensitivity, 0.0042);
    EXPECT_EQ(g_MouseYFactor, -1.0f);
    for (int i = 0; i < kKeyBindingCount; ++i)
        EXPECT_EQ(g_KeyBindings[i], i) << "entry " << i;
    EXPECT_TRUE(g_SmoothMouseInput);   // not in the file: left alone
}

TEST_F(ControlsTest, MissingFileGivesTheDefaults)
{
    TempRoot root;
    LoadControls();
    ExpectDefaults("no file");
}

TEST_F(ControlsTest, DamagedFilesAreRefusedWholeForTheDefaults)
{
    // Any defect refuses the whole file: every setting falls back to its default and exactly one
    // line is logged, rather than keeping the parts that read well. Of the Y factors tried, only 1
    // and -1 load.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    std::string good = FileBytes(0.002, 1.0f);
    struct Case { const char* what; std::string bytes; };
    const Case kCases[] = {
        { "empty", "" },
        { "short", good.substr(0, 267) },
        { "header only", good.substr(0, 12) },
        { "long", good + "x" },
        { "NaN sensitivity", FileBytes(kNaN, 1.0f) },
        { "infinite sensitivity", FileBytes(kInf, 1.0f) },
        { "negative sensitivity", FileBytes(-0.002, 1.0f) },
        { "huge sensitivity", FileBytes(5.0, 1.0f) },
        { "half Y factor", FileBytes(0.002, 0.5f) },
        { "zero Y factor", FileBytes(0.002, 0.0f) },
        { "NaN Y factor", FileBytes(0.002, std::numeric_limits<float>::quiet_NaN()) },
    };
    for (const Case& c : kCases)
    {
        TempRoot root;
        root.WriteFile("Controls.dat", c.bytes);
        // Cleared per case so the count of the fallback line is one per load.
        memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
        Scramble();
        LoadControls();
        ExpectDefaults(c.what);
        EXPECT_EQ(CountConsoleLines("using the default controls"), 1) << c.what;
    }

    // The edges that are still a player's choice load as they are.
    for (double sensitivity : { 0.0, 0.1 })
    {
        TempRoot root;
        root.WriteFile("Controls.dat", FileBytes(sensitivity, 1.0f));
        Scramble();
        LoadControls();
        EXPECT_DOUBLE_EQ(g_MouseSensitivity, sensitivity);
        EXPECT_EQ(g_KeyBindings[200], 200);
    }
}

TEST_F(ControlsTest, SaveIntoAMissingFolderFailsWithALogLine)
{
    TempRoot root;
    std::string missing = root.Native("gone");
    sys::SetDataRoot(missing);   // a root that does not exist: nothing can be created there
    SaveControls();
    // The root is restored before TempRoot goes away, so later cases write into a folder that
    // exists.
    sys::SetDataRoot(root.Path());
    EXPECT_EQ(CountConsoleLines("Unable to open 'Controls.dat' for writing"), 1);
}

// One rebinding step per frame: with several keys held the row that comes
// last in the name table wins; Escape and the console key cancel.
TEST_F(ControlsTest, RebindingTakesTheLastHeldKeyOfTheTable)
{
    // Starts from the defaults, so the rebinding below changes only the camera-forward slot.
    ResetControlsToDefaults();
    struct Case { uint8_t held[3]; uint8_t bound; bool stillPending; };
    // W (code 17) held with A binds W in either order, because the table's row order decides, not
    // the order of the Hold calls.
    const Case kCases[] = {
        { { 0, 0, 0 },                  17, true },    // nothing held: wait for the next frame
        { { DIK_W, DIK_A, 0 },          DIK_W, false },
        { { DIK_A, DIK_W, 0 },          DIK_W, false },
        { { DIK_LMENU, 0, 0 },          DIK_LMENU, false },
        { { DIK_ESCAPE, 0, 0 },         17, false },   // cancelled: the old key stays
        { { DIK_GRAVE, 0, 0 },          17, false },
        { { 0x54, 0, 0 },               17, true },    // a key without a name cannot be bound
    };
    for (const Case& c : kCases)
    {
        memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
        for (uint8_t key : c.held)
            if (key)
                Hold(key);
        // Every case starts with the action bound to 17 and waiting, so each row is one frame of
        // the rebinding step.
        g_KeyBindings[KEY_ACTION_MOVE_CAMERA_FORWARD] = 17;
        g_PendingRemapAction = KEY_ACTION_MOVE_CAMERA_FORWARD;
        SetRemappableKey();
        EXPECT_EQ(g_KeyBindings[KEY_ACTION_MOVE_CAMERA_FORWARD], c.bound) << int(c.held[0]);
        EXPECT_EQ(g_PendingRemapAction, c.stillPending ? KEY_ACTION_MOVE_CAMERA_FORWARD : KEY_ACTION_NONE) << int(c.held[0]);
    }
    // The two W cases each log the mapping once, and LEFT ALT once; A was held in two frames, so
    // at least two lines mention it.
    EXPECT_EQ(CountConsoleLines("SetRemappableKey() - action 'Move Camera Forward' mapped to key 'W'!"), 2);
    EXPECT_EQ(CountConsoleLines("SetRemappableKey() - action 'Move Camera Forward' mapped to key 'LEFT ALT'!"), 1);
    EXPECT_GE(CountConsoleLines("A Pressed"), 2);

    // No action pending: keys do nothing.
    Hold(DIK_Q);
    g_PendingRemapAction = KEY_ACTION_NONE;
    // With nothing pending, a held key binds nothing, not even in the none slot.
    SetRemappableKey();
    EXPECT_EQ(g_KeyBindings[KEY_ACTION_NONE], 0);
}
