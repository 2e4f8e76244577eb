// world/Weather.h
//
// The dynamic weather of a game is one of seven weather types (0 "Clear",
// 1 "Rain", 2 "Snow", 3 "Thunder Storms", 4 "Wet", 5 "Fog", 6 "Random"). A
// type is applied by setting five weather intensities, each 0 or 1, which
// the renderer, the sound update and the soldier read and which the world
// update keeps within 0..1 every frame. The lobby's weather selector and the
// server's game-state message apply a type through SetDynamicWeather; the
// console's weather commands write the intensities directly.
//
// Threads: main thread only. Lifetime: the whole run; all intensities start
// at 0.
#pragma once

#include <cstdint>

const int kWeatherTypes = 7;

struct WeatherIntensities
{
    float m_Rain;            // rain particles, rain sound, rain-drop distortion
    float m_Storm;
    float m_Fog;
    float m_Snow;            // snow particles and snow blending
    float m_GroundWetness;   // puddle strength of the ground
};

extern WeatherIntensities g_WeatherIntensities;

// The display names of the weather types, filled by InitWeatherTables.
const int kWeatherNameLength = 32;
extern char g_WeatherTypeNames[kWeatherTypes][kWeatherNameLength];

// Writes the seven names; called when the engine is constructed and when the
// world spawns its objects.
void InitWeatherTables();

// The display name of a weather type; "Unknown" for a type outside the table
// (the type comes from the network and from saved worlds).
const char* GetWeatherTypeName(int32_t type);

// Sets the five intensities of a weather type; a type outside 0 to 6 logs a
// warning and changes nothing. "Random" applies the values of "Clear".
void SetDynamicWeather(int32_t type);
