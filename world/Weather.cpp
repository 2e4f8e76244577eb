#include "engine/Console.h"
#include "world/Weather.h"

#include "engine/CallJournal.h"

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
}

void SetDynamicWeather(int32_t type)
{
    if (type < 0 || type >= kWeatherTypes)
    {
        g_Console.Printf("Warning: Unknown dynamic weather type %d", type);
        return;
    }
    g_WeatherIntensities = kWeatherTable[type];
}

void InitWeatherTables()
{
    RecordCall("InitWeatherTables");
}
