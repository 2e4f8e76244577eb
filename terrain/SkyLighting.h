// terrain/SkyLighting.h
//
// The lighting state that every renderer reads (sky, cloud, ambient, fog and
// specular colours, the HUD text colour, the water splash tint, the fog
// distance and the night tone-map blend), and the three ways it is set:
//
//   - a weather preset, one row of a fixed table chosen by the environment
//     setting (1 Arena, 2 Blue, 3 Grey, 4 Afternoon, 5 Night, anything else
//     the default), or the indoor row laid over it;
//   - the time of day: the sun's height picks an entry of the colour ramps
//     read from the ramp images, the left half of a ramp being morning and
//     the right half evening, the middle high sun;
//   - the storm amount, which greys the fog, ambient and specular colours and
//     pulls the fog in from 20000 to 1500 metres.
//
// The functions here are pure: they work on the records they are given, so
// the sky object (terrain/Sky.h) keeps the one live state.
//
// The sun's height is the second component of the normalised sun position,
// the world's up axis, while the sky clock puts the zenith angle in the third
// (terrain/SkyClock.h); the ramps therefore follow a horizontal component of
// the sun's direction. This is the day cycle the game has always had.
//
// Ramp images are A8R8G8B8 (bytes B, G, R, A in memory). A ramp table holds
// 256 entries per row; an image wider than 256 or with more rows than its
// table is copied only as far as the table reaches.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// The weather presets, as the world state stores them.
enum EnvironmentPreset : int32_t
{
    ENVIRONMENT_DEFAULT   = 0,   // and any value not listed
    ENVIRONMENT_ARENA     = 1,
    ENVIRONMENT_BLUE      = 2,
    ENVIRONMENT_GREY      = 3,
    ENVIRONMENT_AFTERNOON = 4,
    ENVIRONMENT_NIGHT     = 5,
};

struct SkyLighting
{
    D3DXCOLOR sky;
    D3DXCOLOR cloud;
    D3DXCOLOR ambient;
    D3DXCOLOR fog;
    D3DXCOLOR specular;
    D3DXCOLOR hudText;
    D3DXCOLOR waterSplash;
    float     fogDistance;        // metres
    float     nightTonemapLerp;
};

// The state at start: opaque white HUD text, splash (0.7, 0.8, 0.7, 1), fog
// at 40000 m, every other colour zero.
SkyLighting InitialSkyLighting();

struct WeatherPreset
{
    const char* skyTexture;
    uint8_t     hudText[3];          // n / 255
    uint8_t     ambient[3];
    uint8_t     fog[3];
    uint8_t     sky[3];
    float       specular[3];
    bool        setsWaterSplash;     // the night row leaves the splash tint as it was
    float       waterSplash[3];
    float       fogDistance;
};

const WeatherPreset& GetWeatherPreset(int32_t environmentSetting);
const WeatherPreset& GetIndoorPreset();

// Writes a preset row over the lighting; every row sets the cloud colour to
// white and every alpha to 1.
void ApplyWeatherPreset(const WeatherPreset& preset, SkyLighting* lighting);

// The ramp tables. Each holds 256 columns per row.
const int kSkyRampColumns       = 256;
const int kSkyColorRampRows     = 256;
const int kAmbientColorRampRows = 16;
const int kCloudColorRampRows   = 16;
const int kSkyColorRampRow      = 2;    // the row the sky colour reads
const int kLightingRampRow      = 8;    // the row the ambient, fog and cloud colours read

struct SkyColorRamps
{
    D3DXCOLOR sky[kSkyColorRampRows][kSkyRampColumns];
    D3DXCOLOR ambient[kAmbientColorRampRows][kSkyRampColumns];
    D3DXCOLOR fog[kAmbientColorRampRows][kSkyRampColumns];
    D3DXCOLOR cloud[kCloudColorRampRows][kSkyRampColumns];
};

// Copies a locked A8R8G8B8 image (pitch in bytes) into a table of tableRows
// rows of 256 entries, each channel / 255; texels beyond the table are not
// read. Returns the number of entries written.
int CopyRampTexels(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, D3DXCOLOR* table,
                   int32_t tableRows);

// The ramp entry (0..255) for a sun position and the clock's hour.
int SkyRampEntry(const D3DXVECTOR3& sunPosition, int hour);

// What the time-of-day colours depend on besides the ramps.
struct SkyLightingInputs
{
    D3DXVECTOR3 sunPosition;
    int32_t     hour;             // 0..23
    float       daySkyFade;       // 0 night .. 1 day
    float       stormAmount;      // largest of rain, type-5 and snow amounts, 0..1
    float       ambientLerp;      // gv_skyambient_lerp
};

// The time-of-day colours, the storm blend, the floors, the night tone-map
// blend and the fog distance.
void ComputeSkyLightingColors(const SkyColorRamps& ramps, const SkyLightingInputs& inputs, SkyLighting* lighting);

// The storm's fog distance: 20000 m clear, 1500 m in a full storm.
float StormFogDistance(float stormAmount);
