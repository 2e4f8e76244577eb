/*
 * Maps a weather type number to its five fixed intensities and to its display name.
 * SetDynamicWeather copies one row of the constant table into g_WeatherIntensities.
 * InitWeatherTables copies the constant names into the writable name array, and GetWeatherTypeName
 * answers from that array, not from the constants.
 */
#include "engine/Console.h"
#include "world/Weather.h"

#include <cstdio>

WeatherIntensities g_WeatherIntensities;
char               g_WeatherTypeNames[kWeatherTypes][kWeatherNameLength];

namespace
{
    // Rain, storm, fog, snow, ground wetness, by type.
    const WeatherIntensities kWeatherTable[kWeatherTypes] = {
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },   // Clear
        { 1.0f, 0.0f, 0.0f, 0.0f, 1.0f },   // Rain
        { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f },   // Snow
        { 1.0f, 1.0f, 0.0f, 0.0f, 1.0f },   // Thunder Storms
        { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f },   // Wet
        { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f },   // Fog
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },   // Random
    };

    const char* const kWeatherNames[kWeatherTypes] = {
        "Clear", "Rain", "Snow", "Thunder Storms", "Wet", "Fog", "Random",
    };
}

void SetDynamicWeather(int32_t type)
{
    if (type < 0 || type >= kWeatherTypes)
    {
        g_Console.Printf("Warning: Unknown dynamic weather type %d", type);
        return;
    }
    // The whole row is copied, so all five intensities change together: type 1 sets rain and
    // ground wetness to 1 and the other three to 0.
    g_WeatherIntensities = kWeatherTable[type];
}

void InitWeatherTables()
{
    for (int type = 0; type < kWeatherTypes; ++type)
        snprintf(g_WeatherTypeNames[type], kWeatherNameLength, "%s", kWeatherNames[type]);
}

const char* GetWeatherTypeName(int32_t type)
{
    if (type < 0 || type >= kWeatherTypes)
        return "Unknown";
    return g_WeatherTypeNames[type];
}
