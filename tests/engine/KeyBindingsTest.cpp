#include "engine/KeyBindings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // The name the table gives a code: its last row wins.
    const char* LastNameOf(uint8_t code)
    {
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
