// Makes the demo tree's sky images: the colour ramps that the time of day
// reads (sky, ambient and fog, clouds), the day strip that the dome samples
// at the column for the clock, the weather presets' sky images, the cloud
// layers and the sun.
//
// The ramps run along their width: the left half is the morning, from night
// at entry 0 through dawn blue to high sun at 127; the right half the
// evening, from high sun at 128 through dusk orange to night at 255. Every
// row of a ramp is the same, so the row a reader picks does not matter.
// The strip runs with the day fraction (0 at 06:00): dawn, day, dusk at
// 0.5, night around 0.75, dawn again.
//
// Usage: MakeSky <source root> <game root>
#include "platform/system/Paths.h"
#include "tools/fixtures/ImageSave.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
    struct Rgb
    {
        float r, g, b;
    };

    // A colour at a position in 0..1, between the stops around it.
    struct Stop
    {
        float position;
        Rgb   colour;
    };

    using Picture = fixtures::RgbaPicture;

    Rgb Mix(const Rgb& a, const Rgb& b, float t)
    {
        return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
    }

    template <size_t N>
    Rgb Sample(const Stop (&stops)[N], float position)
    {
        if (position <= stops[0].position)
            return stops[0].colour;
        for (size_t i = 1; i < N; ++i)
            if (position <= stops[i].position)
            {
                const float span = stops[i].position - stops[i - 1].position;
                return Mix(stops[i - 1].colour, stops[i].colour, (position - stops[i - 1].position) / span);
            }
        return stops[N - 1].colour;
    }

    const Rgb kNight = { 0.02f, 0.03f, 0.09f };
    const Rgb kDawnBlue = { 0.30f, 0.42f, 0.72f };
    const Rgb kDay = { 0.38f, 0.62f, 0.98f };
    const Rgb kDusk = { 0.98f, 0.52f, 0.18f };

    // The sky colour ramp by entry / 255.
    const Stop kSkyRamp[] = {
        { 0.00f, kNight }, { 0.06f, kDawnBlue }, { 0.25f, { 0.42f, 0.62f, 0.95f } }, { 0.50f, kDay },
        { 0.78f, { 0.55f, 0.65f, 0.85f } }, { 0.92f, kDusk }, { 0.97f, { 0.35f, 0.18f, 0.25f } }, { 1.00f, kNight },
    };
    const Stop kAmbientRamp[] = {
        { 0.00f, { 0.10f, 0.12f, 0.22f } }, { 0.08f, { 0.45f, 0.50f, 0.70f } }, { 0.50f, { 0.92f, 0.90f, 0.84f } },
        { 0.90f, { 0.95f, 0.62f, 0.38f } }, { 1.00f, { 0.10f, 0.10f, 0.20f } },
    };
    const Stop kCloudRamp[] = {
        { 0.00f, { 0.12f, 0.12f, 0.18f } }, { 0.08f, { 0.75f, 0.70f, 0.85f } }, { 0.50f, { 1.00f, 1.00f, 1.00f } },
        { 0.90f, { 1.00f, 0.65f, 0.45f } }, { 1.00f, { 0.12f, 0.12f, 0.18f } },
    };
    // The day strip by day fraction (0 at 06:00, 0.25 noon, 0.5 18:00, 0.75 midnight).
    const Stop kDayStrip[] = {
        { 0.00f, kDawnBlue }, { 0.08f, { 0.45f, 0.65f, 0.95f } }, { 0.25f, kDay }, { 0.42f, { 0.55f, 0.66f, 0.88f } },
        { 0.50f, kDusk }, { 0.56f, { 0.28f, 0.16f, 0.30f } }, { 0.62f, kNight }, { 0.92f, kNight },
        { 0.97f, { 0.14f, 0.16f, 0.32f } }, { 1.00f, kDawnBlue },
    };

    void Put(Picture& picture, int x, int y, const Rgb& c, float a)
    {
        auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        uint8_t* texel = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
        texel[0] = byte(c.r);
        texel[1] = byte(c.g);
        texel[2] = byte(c.b);
        texel[3] = byte(a);
    }

    Picture Blank(int width, int height)
    {
        return { width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4) };
    }

    template <size_t N>
    Picture Ramp(const Stop (&stops)[N], int rows)
    {
        Picture picture = Blank(256, rows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 256; ++x)
                Put(picture, x, y, Sample(stops, x / 255.0f), 1.0f);
        return picture;
    }

    // Columns by the strip's stops, lighter toward the horizon (the middle row).
    Picture DayStrip()
    {
        Picture picture = Blank(256, 64);
        for (int y = 0; y < picture.height; ++y)
        {
            const float horizon = 1.0f - std::fabs(y / 63.0f - 0.5f) * 2.0f;
            for (int x = 0; x < picture.width; ++x)
            {
                const Rgb column = Sample(kDayStrip, (x + 0.5f) / picture.width);
                Put(picture, x, y, Mix(column, { 1.0f, 0.95f, 0.9f }, 0.25f * horizon * horizon), 1.0f);
            }
        }
        return picture;
    }

    // A vertical gradient from a zenith colour to a horizon colour.
    Picture Gradient(const Rgb& zenith, const Rgb& horizon)
    {
        Picture picture = Blank(128, 128);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                Put(picture, x, y, Mix(zenith, horizon, y / 127.0f), 1.0f);
        return picture;
    }

    // Soft cloud puffs with alpha; `brightness` greys them.
    Picture Clouds(float brightness, float seed)
    {
        Picture picture = Blank(128, 128);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                const float u = x / 128.0f * 6.2831853f, v = y / 128.0f * 6.2831853f;
                const float noise = 0.5f + 0.25f * (std::sin(u * 2 + seed) * std::cos(v * 3 - seed) +
                                                    std::sin(u * 5 + v * 4 + seed * 2));
                const float alpha = std::clamp((noise - 0.45f) * 2.5f, 0.0f, 1.0f);
                Put(picture, x, y, { brightness, brightness, brightness * 1.02f }, alpha);
            }
        return picture;
    }

    // A bright disc with a soft glow, white-yellow at its centre.
    Picture Sun()
    {
        Picture picture = Blank(64, 64);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                const float r = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
                const float disc = r < 0.35f ? 1.0f : std::max(0.0f, 1.0f - (r - 0.35f) / 0.65f);
                Put(picture, x, y, { 1.0f, 0.97f, 0.85f }, disc * disc);
            }
        return picture;
    }

    bool Save(const std::string& path, const Picture& picture)
    {
        return fixtures::SaveRgbaPicture(path, picture, "MakeSky");
    }

    struct Named
    {
        const char* path;
        Picture     picture;
    };
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeSky <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    const std::string folder = "data\\textures\\environment\\";
    const Named images[] = {
        { "linear_SkyColor.tga", Ramp(kSkyRamp, 256) },
        { "linear_AmbientColor.tga", Ramp(kAmbientRamp, 16) },
        { "CloudColor.tga", Ramp(kCloudRamp, 16) },
        { "sky.tga", DayStrip() },
        { "sky_Dynamic.tga", Gradient({ 0.30f, 0.50f, 0.90f }, { 0.75f, 0.82f, 0.92f }) },
        { "sky_Default.tga", Gradient({ 0.35f, 0.55f, 0.90f }, { 0.80f, 0.85f, 0.92f }) },
        { "sky_Blue.tga", Gradient({ 0.20f, 0.45f, 0.95f }, { 0.65f, 0.80f, 0.98f }) },
        { "sky_Grey.tga", Gradient({ 0.45f, 0.47f, 0.50f }, { 0.70f, 0.70f, 0.70f }) },
        { "sky_Afternoon.tga", Gradient({ 0.40f, 0.55f, 0.85f }, { 0.95f, 0.80f, 0.60f }) },
        { "sky_Night.tga", Gradient({ 0.01f, 0.02f, 0.06f }, { 0.08f, 0.10f, 0.20f }) },
        { "sky_Indoor.tga", Gradient({ 0.55f, 0.55f, 0.55f }, { 0.65f, 0.65f, 0.65f }) },
        { "Indoor_Clouds.tga", Clouds(0.6f, 2.0f) },
        { "Night_Clouds.tga", Clouds(0.25f, 1.0f) },
        { "clouds.tga", Clouds(1.0f, 0.0f) },
        { "sun.tga", Sun() },
    };
    bool ok = true;
    for (const Named& image : images)
        ok &= Save(folder + image.path, image.picture);
    return ok ? 0 : 1;
}
