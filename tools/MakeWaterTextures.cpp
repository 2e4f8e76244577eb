// Makes the demo tree's water textures: the rain-ring normal map, sea foam,
// the ripple rings, a tiling noise, the reflection's 1-D edge fade, the wet
// and snowy ground blends, and the Fresnel ramp (how much the water mirrors
// by the cosine of the view angle, across the width).
//
// Usage: MakeWaterTextures <source root> <game root>
#include "platform/system/Paths.h"
#include "tools/fixtures/ImageSave.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
    using Picture = fixtures::RgbaPicture;

    struct Texel
    {
        float r, g, b, a;
    };

    Picture Paint(int width, int height, const std::function<Texel(float, float)>& texel)
    {
        Picture picture{ width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4) };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const Texel t = texel((x + 0.5f) / width, (y + 0.5f) / height);
                uint8_t* p = &picture.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                for (float channel : { t.r, t.g, t.b, t.a })
                    *p++ = static_cast<uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        return picture;
    }

    float Hash(int x, int y)
    {
        uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float(h & 0xFFFF) / 65535.0f;
    }

    // Smooth value noise that tiles every `cells` cells across 0..1.
    float TilingNoise(float u, float v, int cells)
    {
        const float x = u * cells, y = v * cells;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float fx = x - x0, fy = y - y0;
        auto at = [&](int i, int j) { return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells); };
        auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
        const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * smooth(fx);
        const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * smooth(fx);
        return top + (bottom - top) * smooth(fy);
    }

    float Fractal(float u, float v)
    {
        return 0.5f * TilingNoise(u, v, 4) + 0.3f * TilingNoise(u, v, 8) + 0.2f * TilingNoise(u, v, 16);
    }

    // Rings spreading from a few drop points, wrapped so the picture tiles:
    // the ring's height at (u, v).
    float RainRings(float u, float v)
    {
        const float drops[][3] = { { 0.22f, 0.30f, 0.11f }, { 0.70f, 0.18f, 0.07f }, { 0.55f, 0.72f, 0.13f },
                                   { 0.12f, 0.80f, 0.06f }, { 0.88f, 0.55f, 0.09f } };
        float height = 0.0f;
        for (const auto& d : drops)
        {
            const float dx = std::remainder(u - d[0], 1.0f), dy = std::remainder(v - d[1], 1.0f);
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r < d[2])
                height += std::sin(r / d[2] * 18.85f) * (1.0f - r / d[2]);
        }
        return height;
    }

    Picture RainNormal()
    {
        const float step = 1.0f / 256.0f;
        return Paint(256, 256, [&](float u, float v) {
            const float dx = (RainRings(u + step, v) - RainRings(u - step, v)) * 0.5f;
            const float dy = (RainRings(u, v + step) - RainRings(u, v - step)) * 0.5f;
            const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
            return Texel{ 0.5f - dx / length * 0.5f, 0.5f - dy / length * 0.5f, 0.5f + 0.5f / length, 1.0f };
        });
    }

    // White foam in streaks and bubbles, its cover in alpha.
    Picture SeaFoam()
    {
        return Paint(256, 256, [](float u, float v) {
            const float cover = std::clamp((Fractal(u, v) - 0.45f) * 4.0f, 0.0f, 1.0f);
            const float bubbles = TilingNoise(u, v, 32) > 0.7f ? 1.0f : 0.8f;
            return Texel{ 0.92f * bubbles, 0.96f * bubbles, 1.0f * bubbles, cover };
        });
    }

    Picture Ripple()
    {
        return Paint(256, 256, [](float u, float v) {
            const float r = std::hypot(u - 0.5f, v - 0.5f);
            const float h = 0.5f + 0.5f * std::cos(r * 75.4f) * std::max(0.0f, 1.0f - r * 2.0f);
            return Texel{ h, h, h, 1.0f };
        });
    }

    Picture Noise()
    {
        return Paint(256, 256, [](float u, float v) {
            const float n = Fractal(u, v);
            return Texel{ n, n, n, 1.0f };
        });
    }

    // Full reflection across the middle, fading to none at both screen edges.
    Picture ReflectionEdgeFade()
    {
        return Paint(256, 1, [](float u, float) {
            const float fade = std::clamp(std::min(u, 1.0f - u) * 10.0f, 0.0f, 1.0f);
            return Texel{ fade, fade, fade, 1.0f };
        });
    }

    // Dark wet ground with puddles (alpha: how wet).
    Picture RainGround()
    {
        return Paint(256, 256, [](float u, float v) {
            const float wet = std::clamp((Fractal(u, v) - 0.35f) * 3.0f, 0.0f, 1.0f);
            const float shade = 0.35f - 0.2f * wet;
            return Texel{ shade, shade * 1.05f, shade * 1.15f, wet };
        });
    }

    // Snow cover with blue shadows in its drifts (alpha: cover).
    Picture SnowGround()
    {
        return Paint(256, 256, [](float u, float v) {
            const float n = Fractal(u, v);
            const float cover = std::clamp((n - 0.25f) * 3.0f, 0.0f, 1.0f);
            const float shade = 0.85f + 0.15f * n;
            return Texel{ shade * 0.93f, shade * 0.96f, shade, cover };
        });
    }

    // How much the water mirrors, by the cosine of the view angle.
    Picture Fresnel()
    {
        return Paint(256, 1, [](float u, float) {
            const float f = 0.02f + 0.98f * std::pow(1.0f - u, 5.0f);
            return Texel{ f, f, f, 1.0f };
        });
    }

    struct Named
    {
        const char* name;
        Picture     picture;
    };
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeWaterTextures <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    const Named images[] = {
        { "WaterRainNormal.tga", RainNormal() }, { "SeaFoam.tga", SeaFoam() },
        { "WaterRipple.tga", Ripple() },         { "Noise.tga", Noise() },
        { "ScreenSpaceReflection1D.tga", ReflectionEdgeFade() },
        { "RainGround.tga", RainGround() },      { "SnowGround.tga", SnowGround() },
        { "WaterFresnel.tga", Fresnel() },
    };
    bool ok = true;
    for (const Named& image : images)
        ok &= fixtures::SaveRgbaPicture(std::string("data\\textures\\environment\\") + image.name, image.picture,
                                        "MakeWaterTextures");
    return ok ? 0 : 1;
}
