// The console variable and command tables: their sizes, order, defaults and
// lookups, and the named references that code reads in place.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
    // Restores every value a test changed.
    class ConsoleVariables : public testing::Test
    {
    protected:
        // The values are copied in and out around each test, so SetConsoleVariable calls and
        // writes through references do not leak into other tests.
        void SetUp() override { memcpy(m_Saved, g_ConsoleVariableValues, sizeof(m_Saved)); }
        void TearDown() override { memcpy(g_ConsoleVariableValues, m_Saved, sizeof(m_Saved)); }

        float m_Saved[kNumConsoleVariables];
    };

    struct Default
    {
        int         index;
        const char* name;
        float       value;
    };
}

TEST_F(ConsoleVariables, TablesHoldEveryVariableAndCommandOnce)
{
    // The tables hold 234 variables and 71 commands. Each name slot is a 64-byte character array.
    EXPECT_EQ(sizeof(g_ConsoleVariableNames) / sizeof(g_ConsoleVariableNames[0]), 234u);
    EXPECT_EQ(sizeof(g_ConsoleVariableValues) / sizeof(g_ConsoleVariableValues[0]), 234u);
    EXPECT_EQ(sizeof(g_ConsoleVariableNames[0]), 64u);
    EXPECT_EQ(sizeof(g_ConsoleCommandNames) / sizeof(g_ConsoleCommandNames[0]), 71u);
    EXPECT_EQ(sizeof(g_ConsoleCommandNames[0]), 64u);

    // Every row is a name of its own, found at its own place.
    for (int i = 0; i < kNumConsoleVariables; ++i)
    {
        // An rfind starting at position 0 returns 0 only when the name begins with "gv_".
        EXPECT_EQ(std::string(g_ConsoleVariableNames[i]).rfind("gv_", 0), 0u) << i;
        // Each row's own name must look up to its own index.
        EXPECT_EQ(FindConsoleVariable(g_ConsoleVariableNames[i]), i) << g_ConsoleVariableNames[i];
    }
    for (int i = 0; i < kNumConsoleCommands; ++i)
    {
        EXPECT_NE(g_ConsoleCommandNames[i][0], '\0') << i;
        // Every command is compared with every earlier one, so two identical command names fail
        // the test.
        for (int j = 0; j < i; ++j)
            EXPECT_STRNE(g_ConsoleCommandNames[i], g_ConsoleCommandNames[j]);
    }
    EXPECT_STREQ(g_ConsoleCommandNames[0], "clear");
    EXPECT_STREQ(g_ConsoleCommandNames[6], "exec");
    EXPECT_STREQ(g_ConsoleCommandNames[44], "goto_entity");
    EXPECT_STREQ(g_ConsoleCommandNames[65], "test_achievement");
    EXPECT_STREQ(g_ConsoleCommandNames[70], "weather_storm");
}

TEST_F(ConsoleVariables, HoldTheirCompiledInDefaultsInTableOrder)
{
    // This is a sample of rows across the table, each pairing an index, a name and its starting
    // value.
    const Default kDefaults[] = {
        { 0,   "gv_showfps",                                     1.0f },
        { 11,  "gv_musicvolume",                                 0.4f },
        { 36,  "gv_use_logfile",                                 1.0f },
        { 47,  "gv_road_slope_scale_bias",                      -1.0f },
        { 48,  "gv_road_depth_bias",                            -0.00002f },
        { 83,  "gv_animation_compression_ratio",                 0.01f },
        { 103, "gv_screenwidth",                               800.0f },
        { 104, "gv_screenheight",                              600.0f },
        { 144, "gv_allow_alt_tab",                               1.0f },
        { 145, "gv_allow_win_and_sticky_keys",                   0.0f },
        { 148, "gv_controlled_character_rotation_blend_time_ms", 150.0f },
        { 176, "gv_audio_renderer_index",                       -1.0f },
        { 217, "gv_entity_blending_method",                      3.0f },
        { 233, "gv_dev_mode",                                    0.0f },
    };
    for (const Default& d : kDefaults)
    {
        EXPECT_STREQ(g_ConsoleVariableNames[d.index], d.name);
        // EXPECT_FLOAT_EQ allows a few units of float rounding, which values such as 0.4 and
        // -0.00002 need.
        EXPECT_FLOAT_EQ(g_ConsoleVariableValues[d.index], d.value) << d.name;
    }
}

TEST_F(ConsoleVariables, NamedReferencesAreTheTableSlots)
{
    // Each named variable must be the same object as its table slot, not a copy.
    EXPECT_EQ(&gv_showfps, &g_ConsoleVariableValues[FindConsoleVariable("gv_showfps")]);
    EXPECT_EQ(&gv_use_logfile, &g_ConsoleVariableValues[FindConsoleVariable("gv_use_logfile")]);
    EXPECT_EQ(&gv_allow_alt_tab, &g_ConsoleVariableValues[FindConsoleVariable("gv_allow_alt_tab")]);
    // The reference spelled gv_do_gangAI is found through the all-lowercase name, which works only
    // because lookup ignores case.
    EXPECT_EQ(&gv_do_gangAI, &g_ConsoleVariableValues[FindConsoleVariable("gv_do_gangai")]);
    // gv_dev_mode sits in the last slot, index 233.
    EXPECT_EQ(&gv_dev_mode, &g_ConsoleVariableValues[kNumConsoleVariables - 1]);

    // A write by name is seen through the reference, and the other way round.
    ASSERT_TRUE(SetConsoleVariable("gv_fov", 75.0f));
    EXPECT_FLOAT_EQ(gv_fov, 75.0f);
    gv_fov = 90.0f;
    EXPECT_FLOAT_EQ(GetConsoleVariable("gv_fov"), 90.0f);
}

TEST_F(ConsoleVariables, LookupIgnoresCaseAndReportsUnknownNames)
{
    EXPECT_EQ(FindConsoleVariable("gv_showfps"), 0);
    EXPECT_EQ(FindConsoleVariable("GV_SHOWFPS"), 0);
    EXPECT_EQ(FindConsoleVariable("Gv_ShowFps"), 0);
    EXPECT_EQ(FindConsoleVariable("gv_do_gangai"), FindConsoleVariable("GV_DO_GANGAI"));
    // Only exact names match. A name one character short or one character long returns -1.
    EXPECT_EQ(FindConsoleVariable("gv_showfp"), -1);     // no prefix matches
    EXPECT_EQ(FindConsoleVariable("gv_showfpsx"), -1);
    EXPECT_EQ(FindConsoleVariable(""), -1);
    // An empty name and a null pointer both report -1.
    EXPECT_EQ(FindConsoleVariable(nullptr), -1);

    // An unknown name reads as -99999 and cannot be set.
    EXPECT_FLOAT_EQ(GetConsoleVariable("no_such_variable"), -99999.0f);
    EXPECT_FALSE(SetConsoleVariable("no_such_variable", 1.0f));
    EXPECT_TRUE(SetConsoleVariable("GV_USE_LOGFILE", 0.0f));
    EXPECT_FLOAT_EQ(gv_use_logfile, 0.0f);
}

TEST_F(ConsoleVariables, IndexAccessorsRefuseIndicesOutsideTheTable)
{
    EXPECT_TRUE(SetConsoleVariableByIndex(233, 1.0f));
    EXPECT_FLOAT_EQ(GetConsoleVariableByIndex(233), 1.0f);
    EXPECT_FLOAT_EQ(gv_dev_mode, 1.0f);
    // The out-of-range indices tested are one below the table, one past its end (234) and a value
    // far beyond it. Each is refused and reads as -99999.
    for (int index : { -1, 234, 100000 })
    {
        EXPECT_FALSE(SetConsoleVariableByIndex(index, 1.0f)) << index;
        EXPECT_FLOAT_EQ(GetConsoleVariableByIndex(index), -99999.0f) << index;
    }
}

namespace
{
    // Searches every line of the global console for the text as a substring.
    bool ConsoleShows(const std::string& text)
    {
        for (int i = 0; i < CConsole::kMaxLines; ++i)
            if (std::string(g_Console.m_Lines[i]).find(text) != std::string::npos)
                return true;
        return false;
    }
}

// A variable that sizes, counts or indexes something keeps to its range when
// set, and says so; not a number is refused for every variable (the value
// stays); others take what they are given.
TEST(ConsoleVariableRanges, CountingVariablesAreClampedOnSet)
{
    float saved[kNumConsoleVariables];
    memcpy(saved, g_ConsoleVariableValues, sizeof(saved));
    // Each case gives a value to set, the value expected afterwards, and a substring the console
    // must show. A null substring means no "beyond its range" line may appear.
    struct Case { const char* name; float set; float kept; const char* logged; };
    // The rows run in order and build on each other. For example, the NaN row for the frame-time
    // count keeps the 1000 left by the row before it, and the second gv_showfps row keeps the 1e30
    // the row above stored.
    const Case kCases[] = {
        { "gv_physics_num_frametimes_to_average", 1e30f,  1000.0f, "gv_physics_num_frametimes_to_average: 1e+30 is beyond its range; set to 1000" },
        { "gv_physics_num_frametimes_to_average", 3e9f,   1000.0f, "is beyond its range; set to 1000" },
        { "gv_physics_num_frametimes_to_average", NAN,    1000.0f, "gv_physics_num_frametimes_to_average: not a number; kept at 1000" },
        { "gv_physics_num_frametimes_to_average", -1e30f, -1.0f,   "set to -1" },
        { "gv_physics_num_frametimes_to_average", 10.0f,  10.0f,   nullptr },
        { "gv_audio_renderer_index",              1e20f,  65535.0f, "set to 65535" },
        { "gv_audio_renderer_index",              -5.0f,  -1.0f,   "gv_audio_renderer_index: -5 is beyond its range; set to -1" },
        { "gv_screenwidth",                       INFINITY, 16384.0f, "gv_screenwidth: inf is beyond its range; set to 16384" },
        { "gv_screenheight",                      1280.0f, 1280.0f, nullptr },
        { "gv_texture_lod",                       -3.0f,  0.0f,    "set to 0" },
        { "gv_simulated_render_lag_ms",           1e9f,   1000.0f, "gv_simulated_render_lag_ms: 1e+09 is beyond its range; set to 1000" },
        { "gv_traffic_num_vehicles_requested",    NAN,    30.0f,   "gv_traffic_num_vehicles_requested: not a number; kept at 30" },
        { "gv_traffic_num_vehicles_requested",    1e30f,  1024.0f, "gv_traffic_num_vehicles_requested: 1e+30 is beyond its range; set to 1024" },
        { "gv_worldspeed",                        1e30f,  100.0f,  "gv_worldspeed: 1e+30 is beyond its range; set to 100" },
        { "gv_procedural_map_seed",               1e30f,  2147483520.0f, "gv_procedural_map_seed: 1e+30 is beyond its range" },
        { "gv_procedural_map_seed",               -7.0f,  -7.0f,   nullptr },
        { "gv_traffic_vehicle_population_distance", -1.0f, 0.0f,   "set to 0" },
        { "gv_entity_blending_method",            9.0f,   3.0f,    "gv_entity_blending_method: 9 is beyond its range; set to 3" },
        { "gv_showfps",                           1e30f,  1e30f,   nullptr },   // not a count: as given
        { "gv_showfps",                           NAN,    1e30f,   "gv_showfps: not a number; kept at" },
    };
    // The traffic count is set to 30 first, so the NaN case has a known value to keep and report.
    SetConsoleVariable("gv_traffic_num_vehicles_requested", 30.0f);
    for (const Case& c : kCases)
    {
        // Clearing before each case means ConsoleShows sees only this case's messages.
        g_Console.Clear();
        // SetConsoleVariable returns false exactly when the value is NaN, and true for in-range,
        // clamped and unclamped values alike.
        EXPECT_EQ(SetConsoleVariable(c.name, c.set), !std::isnan(c.set)) << c.name;
        EXPECT_EQ(GetConsoleVariable(c.name), c.kept) << c.name << " " << c.set;
        if (c.logged)
            EXPECT_TRUE(ConsoleShows(c.logged)) << c.name << " " << c.set;
        else
            EXPECT_FALSE(ConsoleShows("beyond its range")) << c.name << " " << c.set;
    }
    memcpy(g_ConsoleVariableValues, saved, sizeof(saved));
}

TEST(ConsoleVariableRanges, WholeNumberReadingIsDefinedForEveryValue)
{
    struct Case { float value; int expected; };
    // Finite values in range truncate toward zero (2.9 gives 2, -2.9 gives -2). NaN gives 0, and
    // anything beyond int saturates to INT_MAX or INT_MIN.
    const Case kCases[] = {
        { 0.0f, 0 }, { 2.9f, 2 }, { -2.9f, -2 }, { NAN, 0 }, { INFINITY, INT_MAX }, { -INFINITY, INT_MIN },
        { 1e30f, INT_MAX }, { -1e30f, INT_MIN }, { 3e9f, INT_MAX }, { 2147483520.0f, 2147483520 },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ConsoleVariableToInt(c.value), c.expected) << c.value;
}
