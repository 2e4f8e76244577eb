/*
 * Holds the fixed weather-preset rows and the functions that turn them, the ramp images and the
 * time of day into the lighting record. A preset is written whole by ApplyWeatherPreset. On the
 * time-of-day path, CopyRampTexels fills the ramp tables from locked images, then
 * ComputeSkyLightingColors picks one column with SkyRampEntry, reads four ramps, blends toward the
 * sky colour, applies floors and the storm grey, and sets the fog distance. The helpers in the
 * anonymous namespace change single colours in place.
 */
#include "terrain/SkyLighting.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Rows are indexed directly by the EnvironmentPreset values, so their order must match the
    // enum: row 0 default through row 5 night.
    const WeatherPreset kPresets[] = {
        // ENVIRONMENT_DEFAULT
        { "data\\textures\\environment\\sky_Default.tga", { 255, 255, 255 }, { 155, 155, 155 }, { 128, 128, 128 },
          { 255, 255, 255 }, { 0.55f, 0.55f, 0.55f }, true, { 0.8f, 0.7f, 0.6f }, 35000.0f },
        // ENVIRONMENT_ARENA
        { "data\\textures\\environment\\sky_Arena.tga", { 195, 192, 175 }, { 155, 105, 95 }, { 138, 71, 44 },
          { 170, 52, 35 }, { 0.65f, 0.55f, 0.45f }, true, { 0.8f, 0.7f, 0.6f }, 35000.0f },
        // ENVIRONMENT_BLUE
        { "data\\textures\\environment\\sky_Blue.tga", { 200, 215, 235 }, { 145, 160, 170 }, { 210, 210, 210 },
          { 255, 255, 255 }, { 0.675f, 0.6f, 0.55f }, true, { 0.7f, 0.8f, 0.7f }, 40000.0f },
        // ENVIRONMENT_GREY
        { "data\\textures\\environment\\sky_Grey.tga", { 255, 255, 255 }, { 125, 125, 125 }, { 104, 104, 85 },
          { 255, 255, 255 }, { 0.55f, 0.55f, 0.55f }, true, { 0.8f, 0.7f, 0.6f }, 25000.0f },
        // ENVIRONMENT_AFTERNOON
        { "data\\textures\\environment\\sky_Afternoon.tga", { 200, 215, 235 }, { 165, 159, 121 }, { 100, 103, 95 },
          { 255, 255, 255 }, { 0.675f, 0.6f, 0.55f }, true, { 0.7f, 0.8f, 0.7f }, 40000.0f },
        // ENVIRONMENT_NIGHT
        { "data\\textures\\environment\\sky_Night.tga", { 150, 170, 200 }, { 27, 33, 53 }, { 0, 0, 0 },
          { 120, 120, 130 }, { 0.33f, 0.34f, 0.53f }, false, { 0.0f, 0.0f, 0.0f }, 20000.0f },
    };
    const int kPresetCount = sizeof(kPresets) / sizeof(kPresets[0]);

    const WeatherPreset kIndoorPreset = {
        "data\\textures\\environment\\sky_Indoor.tga", { 235, 235, 235 }, { 72, 99, 110 }, { 25, 25, 35 },
        { 170, 170, 170 }, { 0.575f, 0.65f, 0.85f }, true, { 0.7f, 0.7f, 0.7f }, 5000.0f,
    };

    D3DXCOLOR Bytes(const uint8_t rgb[3])
    {
        return D3DXCOLOR(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
    }

    D3DXCOLOR Floats(const float rgb[3])
    {
        return D3DXCOLOR(rgb[0], rgb[1], rgb[2], 1.0f);
    }

    // c + (target - c) x t on all four channels.
    void MoveToward(D3DXCOLOR* c, const D3DXCOLOR& target, float t)
    {
        c->r += (target.r - c->r) * t;
        c->g += (target.g - c->g) * t;
        c->b += (target.b - c->b) * t;
        c->a += (target.a - c->a) * t;
    }

    // The storm's two steps toward a grey with alpha 1.
    void StormToward(D3DXCOLOR* c, float grey, float storm)
    {
        const D3DXCOLOR target(grey, grey, grey, 1.0f);
        D3DXCOLOR step = *c;
        MoveToward(&step, target, storm);
        MoveToward(c, step, storm);
    }

    // Alpha is left as it is.
    void FloorRGB(D3DXCOLOR* c, float floor)
    {
        c->r = std::max(c->r, floor);
        c->g = std::max(c->g, floor);
        c->b = std::max(c->b, floor);
    }
}

SkyLighting InitialSkyLighting()
{
    SkyLighting lighting = {};
    lighting.hudText = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    lighting.waterSplash = D3DXCOLOR(0.7f, 0.8f, 0.7f, 1.0f);
    lighting.fogDistance = 40000.0f;
    return lighting;
}

const WeatherPreset& GetWeatherPreset(int32_t environmentSetting)
{
    // Zero reaches the default row by index anyway; the range check also sends negatives and 6 and
    // above there.
    if (environmentSetting < 1 || environmentSetting >= kPresetCount)
        return kPresets[ENVIRONMENT_DEFAULT];
    return kPresets[environmentSetting];
}

const WeatherPreset& GetIndoorPreset()
{
    return kIndoorPreset;
}

void ApplyWeatherPreset(const WeatherPreset& preset, SkyLighting* lighting)
{
    lighting->hudText = Bytes(preset.hudText);
    lighting->ambient = Bytes(preset.ambient);
    lighting->fog = Bytes(preset.fog);
    lighting->sky = Bytes(preset.sky);
    lighting->specular = Floats(preset.specular);
    // Only the night row has this false, so switching to night keeps whatever splash tint the
    // previous row set.
    if (preset.setsWaterSplash)
        lighting->waterSplash = Floats(preset.waterSplash);
    lighting->cloud = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    lighting->fogDistance = preset.fogDistance;
}

int CopyRampTexels(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, D3DXCOLOR* table,
                   int32_t tableRows)
{
    // A pitch smaller than four bytes per texel of width would make rows overlap, so such an
    // image, like a null pointer or an empty size, writes nothing and returns 0.
    if (!bits || !table || width <= 0 || height <= 0 || pitch < width * 4)
        return 0;
    const int rows = std::min(height, tableRows);
    // The table keeps its 256-entry stride whatever the image width; entries past a narrower
    // image's width keep their old values. Example: a 512 x 20 image into a 16-row table writes 16
    // x 256 = 4096 entries.
    const int columns = std::min(width, kSkyRampColumns);
    for (int y = 0; y < rows; ++y)
    {
        const uint8_t* texel = bits + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < columns; ++x, texel += 4)
            table[y * kSkyRampColumns + x] =
                D3DXCOLOR(texel[2] / 255.0f, texel[1] / 255.0f, texel[0] / 255.0f, texel[3] / 255.0f);
    }
    return rows * columns;
}

// The sun's upward share is doubled and capped, so any height above half the radius reads as full
// noon. Example: up 0.25 gives height 0.5, entry 63 at 8:00 and 191 at 18:00; up 0.5 or more gives
// 127 either way. Hour 12 counts as evening, and a zero-length or sub-horizon sun gives entry 0
// before noon and 255 after.
int SkyRampEntry(const D3DXVECTOR3& sunPosition, int hour)
{
    const float length = std::sqrt(sunPosition.x * sunPosition.x + sunPosition.y * sunPosition.y +
                                   sunPosition.z * sunPosition.z);
    const float up = length > 0.0f ? sunPosition.y / length : 0.0f;
    const float height = std::min(2.0f * std::max(up, 0.0f), 1.0f);
    const float position = std::clamp(hour < 12 ? height / 2.0f : 1.0f - height / 2.0f, 0.0f, 1.0f);
    return static_cast<int>(255.0f * position);
}

float StormFogDistance(float stormAmount)
{
    // Linear between the clear and full-storm distances; storm 0.5 gives 10750.
    return (1.0f - stormAmount) * 20000.0f + stormAmount * 1500.0f;
}

void ComputeSkyLightingColors(const SkyColorRamps& ramps, const SkyLightingInputs& inputs, SkyLighting* lighting)
{
    const int entry = SkyRampEntry(inputs.sunPosition, inputs.hour);
    lighting->cloud = ramps.cloud[kLightingRampRow][entry];
    lighting->ambient = ramps.ambient[kLightingRampRow][entry];
    lighting->fog = ramps.fog[kLightingRampRow][entry];
    lighting->sky = ramps.sky[kSkyColorRampRow][entry];
    // Specular starts from this constant on every call, so nothing a preset wrote carries over
    // into it.
    lighting->specular = D3DXCOLOR(0.75f, 0.75f, 0.6f, 1.0f);

    // These blends read the sky colour before its floor below is applied; ambientLerp 0 keeps the
    // ramp colours, 1 replaces them with the sky.
    MoveToward(&lighting->fog, lighting->sky, inputs.ambientLerp);
    MoveToward(&lighting->ambient, lighting->sky, inputs.ambientLerp);
    MoveToward(&lighting->specular, lighting->sky, inputs.ambientLerp);

    // The ambient floor comes before the storm grey, so a storm can still pull ambient below 0.35.
    FloorRGB(&lighting->ambient, 0.35f);
    lighting->fog.r *= 0.7f;
    lighting->fog.g *= 0.7f;
    lighting->fog.b *= 0.6f;

    const float storm = inputs.stormAmount;
    const float fade = inputs.daySkyFade;
    // The grey targets follow the day fade but never drop below a quarter (fog) or half (ambient)
    // of 120/255: at fade 0 the fog target is 0.1176.
    StormToward(&lighting->fog, std::max(fade, 0.25f) * 120.0f / 255.0f, storm);
    StormToward(&lighting->ambient, std::max(fade, 0.5f) * 120.0f / 255.0f, storm);
    StormToward(&lighting->specular, 50.0f / 255.0f, storm);

    FloorRGB(&lighting->fog, 0.01f);
    FloorRGB(&lighting->sky, 0.075f);
    // Fade 1 gives 0, fade 0.8 gives 0.2, and any fade at or below 0.6 gives the cap 0.4.
    lighting->nightTonemapLerp = std::min(1.0f - fade, 0.4f);
    lighting->fogDistance = StormFogDistance(storm);
}
