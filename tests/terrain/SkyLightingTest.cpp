// The lighting presets, the ramp entry from the sun's height and the clock,
// the ramp copy's byte order and its clamp to the table, and the
// time-of-day colours with the storm blend, the floors and the fog distance.
#include "terrain/SkyLighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Each channel is compared within 1e-5, and the tag names the case, so a failure inside a loop
    // says which setting or step failed.
    void ExpectColour(const D3DXCOLOR& c, float r, float g, float b, float a, const char* what)
    {
        EXPECT_NEAR(c.r, r, 1e-5) << what;
        EXPECT_NEAR(c.g, g, 1e-5) << what;
        EXPECT_NEAR(c.b, b, 1e-5) << what;
        EXPECT_NEAR(c.a, a, 1e-5) << what;
    }

    // One row of the preset table as the test expects it. Ambient and fog are given as 0 to 255
    // integers and divided by 255 when checked, so the row reads like the source table.
    struct PresetCase
    {
        int32_t     setting;
        const char* skyTexture;
        int         ambient[3];
        int         fog[3];
        float       specularRed;
        float       splashGreen;      // -1: left as it was
        // The fog distance the preset writes straight into the lighting, in world units.
        float       fogDistance;
    };

    // Settings 1 to 5 each have their own row. The cases for 0, 6 and -1 all expect the default
    // row, so a setting out of range on either side falls back to it.
    const PresetCase kPresetCases[] = {
        { 1, "data\\textures\\environment\\sky_Arena.tga", { 155, 105, 95 }, { 138, 71, 44 }, 0.65f, 0.7f, 35000 },
        { 2, "data\\textures\\environment\\sky_Blue.tga", { 145, 160, 170 }, { 210, 210, 210 }, 0.675f, 0.8f, 40000 },
        { 3, "data\\textures\\environment\\sky_Grey.tga", { 125, 125, 125 }, { 104, 104, 85 }, 0.55f, 0.7f, 25000 },
        { 4, "data\\textures\\environment\\sky_Afternoon.tga", { 165, 159, 121 }, { 100, 103, 95 }, 0.675f, 0.8f,
          40000 },
        { 5, "data\\textures\\environment\\sky_Night.tga", { 27, 33, 53 }, { 0, 0, 0 }, 0.33f, -1.0f, 20000 },
        { 0, "data\\textures\\environment\\sky_Default.tga", { 155, 155, 155 }, { 128, 128, 128 }, 0.55f, 0.7f,
          35000 },
        { 6, "data\\textures\\environment\\sky_Default.tga", { 155, 155, 155 }, { 128, 128, 128 }, 0.55f, 0.7f,
          35000 },
        { -1, "data\\textures\\environment\\sky_Default.tga", { 155, 155, 155 }, { 128, 128, 128 }, 0.55f, 0.7f,
          35000 },
    };
}

TEST(SkyLighting, PresetsWriteTheirRowAndNightKeepsTheSplashTint)
{
    for (const PresetCase& c : kPresetCases)
    {
        // A fresh lighting for each case keeps one preset's writes from hiding another preset's
        // missing write.
        SkyLighting lighting = InitialSkyLighting();
        // A splash colour no preset uses, so the night row can show that it left this field
        // exactly as it was.
        lighting.waterSplash = D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f);
        // The cloud is zeroed so that the white cloud checked below must have come from the
        // preset.
        lighting.cloud = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
        const WeatherPreset& preset = GetWeatherPreset(c.setting);
        ApplyWeatherPreset(preset, &lighting);
        const std::string what = "setting " + std::to_string(c.setting);
        EXPECT_STREQ(preset.skyTexture, c.skyTexture) << what;
        ExpectColour(lighting.ambient, c.ambient[0] / 255.0f, c.ambient[1] / 255.0f, c.ambient[2] / 255.0f, 1.0f,
                     what.c_str());
        ExpectColour(lighting.fog, c.fog[0] / 255.0f, c.fog[1] / 255.0f, c.fog[2] / 255.0f, 1.0f, what.c_str());
        ExpectColour(lighting.cloud, 1.0f, 1.0f, 1.0f, 1.0f, what.c_str());
        EXPECT_FLOAT_EQ(lighting.specular.r, c.specularRed) << what;
        EXPECT_FLOAT_EQ(lighting.fogDistance, c.fogDistance) << what;
        // A negative expected green marks the night row. For that row the whole splash colour from
        // above must survive, alpha included.
        if (c.splashGreen < 0.0f)
            ExpectColour(lighting.waterSplash, 0.1f, 0.2f, 0.3f, 0.4f, what.c_str());
        else
            EXPECT_FLOAT_EQ(lighting.waterSplash.g, c.splashGreen) << what;
    }
}

// The indoor preset is reached through its own getter, not through the setting table. It has its
// own texture, an ambient of 72, 99, 110, a grey splash of 0.7 and a short fog distance of 5000.
TEST(SkyLighting, TheIndoorRowIsItsOwn)
{
    SkyLighting lighting = InitialSkyLighting();
    ApplyWeatherPreset(GetIndoorPreset(), &lighting);
    EXPECT_STREQ(GetIndoorPreset().skyTexture, "data\\textures\\environment\\sky_Indoor.tga");
    ExpectColour(lighting.ambient, 72 / 255.0f, 99 / 255.0f, 110 / 255.0f, 1.0f, "indoor ambient");
    ExpectColour(lighting.waterSplash, 0.7f, 0.7f, 0.7f, 1.0f, "indoor splash");
    EXPECT_FLOAT_EQ(lighting.fogDistance, 5000.0f);
}

// The up axis is y, not z. Before noon the entry climbs from 0 toward 127 as the sun rises. From
// 12:00 on it falls from 255 toward 127. So 127 is the top for both halves, and a quarter up gives
// 63 in the morning and 191 in the evening.
TEST(SkyLighting, TheRampEntryFollowsTheUpAxisAndTheHalfOfTheDay)
{
    struct Case
    {
        D3DXVECTOR3 sun;
        int         hour;
        int         entry;
        const char* what;
    };
    // This makes (side, 0.25, 0) a unit vector, so the quarter cases test a height of exactly 0.25
    // with nothing left for normalisation to change.
    const float side = std::sqrt(1.0f - 0.25f * 0.25f);
    const Case cases[] = {
        { { 0.0f, -1.0f, 0.0f }, 8, 0, "below the horizon before noon" },
        { { 0.0f, -1.0f, 0.0f }, 12, 255, "below the horizon from noon" },
        { { 0.0f, 0.0f, -125.0f }, 23, 255, "on the horizon at night" },
        { { 0.0f, 0.5f, std::sqrt(0.75f) }, 11, 127, "at half height before noon" },
        { { 0.0f, 0.5f, std::sqrt(0.75f) }, 12, 127, "at half height after noon" },
        { { 0.0f, 125.0f, 0.0f }, 3, 127, "straight up, any length" },
        { { side, 0.25f, 0.0f }, 7, 63, "a quarter up in the morning" },
        { { side, 0.25f, 0.0f }, 17, 191, "a quarter up in the evening" },
        { { 0.0f, 0.0f, 1.0f }, 9, 0, "the zenith axis is not the up axis" },
        { { 0.0f, 0.0f, 0.0f }, 14, 255, "no sun position at all" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkyRampEntry(c.sun, c.hour), c.entry) << c.what;
}

// Blue carries x and green carries y, so each table entry shows which texel it came from. Entry
// [r][c] must read green r/255 and blue c/255, with red 200.
TEST(SkyLighting, RampCopyReadsBgraAndStopsAtTheTableEdges)
{
    // An image wider than a row (300) and taller than the table (20 > 16),
    // with padding at the end of each line.
    const int width = 300, height = 20, pitch = width * 4 + 16;
    std::vector<uint8_t> image(static_cast<size_t>(pitch) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* texel = &image[static_cast<size_t>(y) * pitch + x * 4];
            texel[0] = static_cast<uint8_t>(x);        // blue
            texel[1] = static_cast<uint8_t>(y);        // green
            texel[2] = 200;                            // red
            texel[3] = 255;                            // alpha
        }
    // The table holds this many rows of kSkyRampColumns entries. The 20-line image is larger than
    // it, so the copy must stop at the last table row.
    const int rows = kAmbientColorRampRows;
    // Sixty-four sentinel entries of -1 after the table. The loop below fails if the copy wrote
    // even one entry past rows * kSkyRampColumns.
    const int guard = 64;
    std::vector<D3DXCOLOR> table(rows * kSkyRampColumns + guard, D3DXCOLOR(-1, -1, -1, -1));
    // The return value counts the entries written. For an image larger than the table in both
    // directions, that is exactly the table's size.
    EXPECT_EQ(CopyRampTexels(image.data(), pitch, width, height, table.data(), rows), rows * kSkyRampColumns);
    // Texel (0,0) holds bytes 0, 0, 200, 255, and it reads back as red 200/255 with blue 0. This
    // shows the bytes are read in the order blue, green, red, alpha.
    ExpectColour(table[0], 200 / 255.0f, 0.0f, 0.0f, 1.0f, "first entry");
    ExpectColour(table[8 * kSkyRampColumns + 100], 200 / 255.0f, 8 / 255.0f, 100 / 255.0f, 1.0f, "row 8");
    ExpectColour(table[15 * kSkyRampColumns + 255], 200 / 255.0f, 15 / 255.0f, 255 / 255.0f, 1.0f, "last entry");
    for (int i = rows * kSkyRampColumns; i < static_cast<int>(table.size()); ++i)
        ASSERT_EQ(table[i].r, -1.0f) << "written past the table at " << i;

    // A narrow, short image fills only its corner.
    std::vector<D3DXCOLOR> small(rows * kSkyRampColumns, D3DXCOLOR(-1, -1, -1, -1));
    // A 4 x 2 image writes 4 entries in each of rows 0 and 1, 8 in all. The second row starts at
    // kSkyRampColumns, not at entry 4.
    EXPECT_EQ(CopyRampTexels(image.data(), pitch, 4, 2, small.data(), rows), 8);
    // Entry 4 lies past the narrow image's line on row 0 and must keep its sentinel.
    EXPECT_EQ(small[4].r, -1.0f);
    // Row 2 lies below the two image lines and stays untouched.
    EXPECT_EQ(small[2 * kSkyRampColumns].r, -1.0f);

    // Nothing to read, or a pitch shorter than a line, writes nothing.
    EXPECT_EQ(CopyRampTexels(nullptr, pitch, width, height, small.data(), rows), 0);
    // A pitch of 8 bytes is shorter than the 1200-byte line, so the copy refuses and returns 0.
    EXPECT_EQ(CopyRampTexels(image.data(), 8, width, height, small.data(), rows), 0);
}

namespace
{
    // Ramps whose every entry is one colour per table.
    SkyColorRamps* FlatRamps(const D3DXCOLOR& sky, const D3DXCOLOR& ambient, const D3DXCOLOR& fog,
                             const D3DXCOLOR& cloud)
    {
        // The ramps are static so the returned pointer stays valid after the call. Every call
        // rewrites each entry, so a test sees only the colours it passed in.
        static SkyColorRamps ramps;
        for (auto& row : ramps.sky)
            for (D3DXCOLOR& c : row)
                c = sky;
        for (int r = 0; r < kAmbientColorRampRows; ++r)
            for (int i = 0; i < kSkyRampColumns; ++i)
            {
                ramps.ambient[r][i] = ambient;
                ramps.fog[r][i] = fog;
                ramps.cloud[r][i] = cloud;
            }
        return &ramps;
    }
}

// The sky is (0.02, 0.4, 0.8) and the ambient is 0.1. Halfway between them gives (0.06, 0.25,
// 0.45), and the 0.35 floor lifts red and green. The fog is (0.2, 0.6, 0) and goes halfway to the
// unfloored sky, giving (0.11, 0.5, 0.4). The fourth input, the storm amount, is 0 here.
TEST(SkyLighting, ClearWeatherBlendsTowardTheSkyAndKeepsTheFloors)
{
    const SkyColorRamps& ramps = *FlatRamps(D3DXCOLOR(0.02f, 0.4f, 0.8f, 1.0f), D3DXCOLOR(0.1f, 0.1f, 0.1f, 1.0f),
                                            D3DXCOLOR(0.2f, 0.6f, 0.0f, 1.0f), D3DXCOLOR(0.3f, 0.3f, 0.3f, 0.5f));
    SkyLighting lighting = InitialSkyLighting();
    const SkyLightingInputs inputs = { D3DXVECTOR3(0, 1, 0), 10, 0.8f, 0.0f, 0.5f };
    ComputeSkyLightingColors(ramps, inputs, &lighting);
    // The ramp sky red of 0.02 comes out as 0.075, so the sky has a red floor of 0.075 while its
    // other channels pass through.
    ExpectColour(lighting.sky, 0.075f, 0.4f, 0.8f, 1.0f, "sky with its floor");
    ExpectColour(lighting.cloud, 0.3f, 0.3f, 0.3f, 0.5f, "cloud from its ramp");
    // Ambient halfway to the sky, then at least 0.35.
    ExpectColour(lighting.ambient, 0.35f, 0.35f, 0.45f, 1.0f, "ambient");
    // Fog halfway to the sky, then scaled by 0.7, 0.7, 0.6 (and at least 0.01).
    ExpectColour(lighting.fog, 0.11f * 0.7f, 0.5f * 0.7f, 0.4f * 0.6f, 1.0f, "fog");
    ExpectColour(lighting.specular, 0.385f, 0.575f, 0.7f, 1.0f, "specular");
    EXPECT_FLOAT_EQ(lighting.nightTonemapLerp, 0.2f);
    // With no storm, the fog distance is the clear end of StormFogDistance, 20000.
    EXPECT_FLOAT_EQ(lighting.fogDistance, 20000.0f);
}

// With the storm input at 1, fog and ambient become greys of a fraction of 120/255 that depends on
// the third input. At 0 and 0.3 the cases show the ambient held at 0.5 and the fog at least 0.25.
// At 1 both reach the full 120/255.
TEST(SkyLighting, AFullStormGreysTheLightAndPullsInTheFog)
{
    const SkyColorRamps& ramps = *FlatRamps(D3DXCOLOR(0.5f, 0.6f, 0.9f, 1.0f), D3DXCOLOR(0.9f, 0.8f, 0.7f, 1.0f),
                                            D3DXCOLOR(0.7f, 0.7f, 0.7f, 1.0f), D3DXCOLOR(1, 1, 1, 1));
    struct Case
    {
        float fade, fogGrey, ambientGrey, tonemap;
    };
    const Case cases[] = {
        { 0.0f, 0.25f, 0.5f, 0.4f }, { 0.3f, 0.3f, 0.5f, 0.4f }, { 1.0f, 1.0f, 1.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        SkyLighting lighting = InitialSkyLighting();
        const SkyLightingInputs inputs = { D3DXVECTOR3(0, 0.3f, 1), 15, c.fade, 1.0f, 0.5f };
        ComputeSkyLightingColors(ramps, inputs, &lighting);
        const float fog = c.fogGrey * 120.0f / 255.0f, ambient = c.ambientGrey * 120.0f / 255.0f;
        ExpectColour(lighting.fog, fog, fog, fog, 1.0f, "storm fog");
        ExpectColour(lighting.ambient, ambient, ambient, ambient, 1.0f, "storm ambient");
        // In a full storm the specular is a fixed grey of 50/255 whatever the ramps hold.
        ExpectColour(lighting.specular, 50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1.0f, "storm specular");
        EXPECT_FLOAT_EQ(lighting.nightTonemapLerp, c.tonemap);
        EXPECT_FLOAT_EQ(lighting.fogDistance, 1500.0f);
    }
}

// The distance runs in a straight line from 20000 clear to 1500 in a full storm, which is 20000 -
// 18500 * storm. At 0.5 that gives 10750, and at 0.1 it gives 18150.
TEST(SkyLighting, TheFogDistanceRunsFromClearToStorm)
{
    struct Case
    {
        float storm, distance;
    };
    for (const Case& c : { Case{ 0.0f, 20000.0f }, Case{ 1.0f, 1500.0f }, Case{ 0.5f, 10750.0f },
                           Case{ 0.1f, 18150.0f } })
        EXPECT_FLOAT_EQ(StormFogDistance(c.storm), c.distance) << c.storm;
}
