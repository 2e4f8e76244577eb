/*
 * Checks SetDynamicWeather, which sets the five fields of the global g_WeatherIntensities from a
 * weather type and logs a console warning for a type it does not know. It also checks
 * GetWeatherTypeName, which turns a type into the name shown in the lobby once InitWeatherTables
 * has filled its table.
 */
#include "engine/Console.h"
#include "world/Weather.h"


#include <gtest/gtest.h>

TEST(SetDynamicWeather, EachTypeSetsItsIntensities)
{
    struct Case { int32_t type; float rain, storm, fog, snow, wetness; };
    // Each case gives a type and the rain, storm, fog, snow and wetness it must leave. For
    // example, type 3 sets rain, storm and wetness to 1, while types 0 and 6 leave every field at
    // 0.
    const Case kCases[] = {
        { 1, 1, 0, 0, 0, 1 }, { 0, 0, 0, 0, 0, 0 }, { 2, 0, 0, 0, 1, 1 }, { 3, 1, 1, 0, 0, 1 },
        { 4, 0, 0, 0, 0, 1 }, { 5, 0, 0, 1, 0, 0 }, { 6, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : kCases)
    {
        // Every field starts at 0.5, so a field the call never wrote shows up as 0.5 and cannot
        // happen to match an expected 0.
        g_WeatherIntensities = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
        SetDynamicWeather(c.type);
        EXPECT_EQ(g_WeatherIntensities.m_Rain, c.rain) << c.type;
        EXPECT_EQ(g_WeatherIntensities.m_Storm, c.storm) << c.type;
        EXPECT_EQ(g_WeatherIntensities.m_Fog, c.fog) << c.type;
        EXPECT_EQ(g_WeatherIntensities.m_Snow, c.snow) << c.type;
        EXPECT_EQ(g_WeatherIntensities.m_GroundWetness, c.wetness) << c.type;
    }
}

TEST(SetDynamicWeather, UnknownTypeWarnsAndChangesNothing)
{
    for (int32_t type : { 7, -1 })
    {
        // Type 3 sets storm and wetness to 1. Because they still read 1 after the unknown type,
        // the unknown type did not reset them.
        SetDynamicWeather(3);
        SetDynamicWeather(type);
        EXPECT_EQ(g_WeatherIntensities.m_Storm, 1.0f);
        EXPECT_EQ(g_WeatherIntensities.m_GroundWetness, 1.0f);
        const std::string expected = "Warning: Unknown dynamic weather type " + std::to_string(type);
        // Both rounds read m_Lines[0], so the newest warning is expected at the front of the
        // console.
        EXPECT_EQ(expected, g_Console.m_Lines[0]);
    }
}

// The names the lobby shows; a type outside the table (from the network or a
// saved world) is "Unknown", never a read past the table.
TEST(GetWeatherTypeName, NamesOfTheTableAndUnknownOutside)
{
    // The names come from the table filled here, so it must be filled before any lookup.
    InitWeatherTables();
    const struct { int32_t type; const char* name; } kCases[] = {
        { 0, "Clear" }, { 1, "Rain" }, { 2, "Snow" }, { 3, "Thunder Storms" }, { 4, "Wet" },
        { 5, "Fog" },   { 6, "Random" }, { 7, "Unknown" }, { -1, "Unknown" }, { 1000000, "Unknown" },
    };
    for (const auto& c : kCases)
        EXPECT_STREQ(GetWeatherTypeName(c.type), c.name) << c.type;
}
