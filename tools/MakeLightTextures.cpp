// Makes the demo tree's light and screen-effect pictures: the projected
// spotlight cone and the two directional light pools (a vehicle's headlight
// pair and a soft wide beam), the fire's colour ramp and flicker noise, the
// screen vignette, the ambient-occlusion sample rotations, the heat-shimmer
// distortion and the two lens-flare pictures (a ring of light with its halo,
// and the sun's star with rays).
//
// Usage: MakeLightTextures <source root> <game root>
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
    // A texel from its position (0..1 across, 0..1 down, centred on the texel).
    using Shader = std::function<void(float u, float v, float* rgba)>;

    const float kPi = 3.14159265f;

    uint8_t Byte(float value)
    {
        return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    Picture Paint(int size, const Shader& shader)
    {
        Picture p{ size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4) };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                float rgba[4] = { 0, 0, 0, 1 };
                shader((x + 0.5f) / size, (y + 0.5f) / size, rgba);
                uint8_t* out = &p.rgba[(static_cast<size_t>(y) * size + x) * 4];
                for (int c = 0; c < 4; ++c)
                    out[c] = Byte(rgba[c]);
            }
        return p;
    }

    float Smooth(float edge0, float edge1, float x)
    {
        float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }

    // A hash noise in 0..1, the same for the same integer cell.
    float Hash(int x, int y, int seed)
    {
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                     static_cast<uint32_t>(seed) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    }

    float ValueNoise(float u, float v, int cells, int seed)
    {
        float x = u * cells, y = v * cells;
        int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        float fx = x - x0, fy = y - y0;
        auto at = [&](int dx, int dy) { return Hash((x0 + dx) % cells, (y0 + dy) % cells, seed); };
        float top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
        float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
        return top + (bottom - top) * fy;
    }

    // A round pool of warm light, bright in the middle, with a hard rim.
    void Spotlight(float u, float v, float* c)
    {
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        float pool = 1.0f - Smooth(0.75f, 0.95f, r);
        float centre = 0.6f + 0.4f * (1.0f - r * r);
        c[0] = pool * centre, c[1] = pool * centre * 0.95f, c[2] = pool * centre * 0.8f;
    }

    // Two headlight beams side by side, spreading downwards.
    void VehicleLight(float u, float v, float* c)
    {
        float beams = 0.0f;
        for (float cx : { 0.3f, 0.7f })
        {
            float width = 0.08f + 0.14f * v;
            beams = std::max(beams, 1.0f - Smooth(width * 0.6f, width, std::fabs(u - cx)));
        }
        float fade = Smooth(0.0f, 0.15f, v) * (1.0f - Smooth(0.8f, 1.0f, v));
        c[0] = c[1] = beams * fade, c[2] = beams * fade * 0.9f;
    }

    // A wide soft beam, strongest at its near edge.
    void DirectionalLight(float u, float v, float* c)
    {
        float across = 1.0f - Smooth(0.25f, 0.5f, std::fabs(u - 0.5f));
        float along = 1.0f - v * 0.8f;
        c[0] = c[1] = c[2] = across * along;
    }

    // Black through red and orange to yellow-white, left to right.
    void FireColour(float u, float /*v*/, float* c)
    {
        c[0] = Smooth(0.0f, 0.4f, u), c[1] = Smooth(0.3f, 0.8f, u), c[2] = Smooth(0.75f, 1.0f, u);
    }

    // Flicker noise stretched upwards like rising flames.
    void FireNoise(float u, float v, float* c)
    {
        float n = 0.6f * ValueNoise(u, v * 0.5f, 8, 3) + 0.4f * ValueNoise(u, v, 16, 5);
        c[0] = c[1] = c[2] = n;
    }

    // Clear in the middle, darkening towards the corners.
    void Vignette(float u, float v, float* c)
    {
        float r = std::hypot(u - 0.5f, v - 0.5f) * 1.414f;
        float shade = 1.0f - 0.75f * Smooth(0.45f, 1.0f, r);
        c[0] = c[1] = c[2] = shade;
    }

    // A random unit rotation per texel (x, y in red and green).
    void SSAORandom(float u, float v, float* c)
    {
        int x = static_cast<int>(u * 4.0f), y = static_cast<int>(v * 4.0f);
        float a = Hash(x, y, 11) * 2.0f * kPi;
        c[0] = 0.5f + 0.5f * std::cos(a), c[1] = 0.5f + 0.5f * std::sin(a), c[2] = Hash(x, y, 12);
    }

    // Rippling offsets (red and green around the middle grey) for the shimmer.
    void HeatBlur(float u, float v, float* c)
    {
        c[0] = 0.5f + 0.35f * std::sin(2.0f * kPi * (3.0f * v + ValueNoise(u, v, 4, 7)));
        c[1] = 0.5f + 0.35f * std::cos(2.0f * kPi * (3.0f * u + ValueNoise(u, v, 4, 9)));
        c[2] = 0.5f;
    }

    // A bright core, a faint halo and a thin coloured ring.
    void LensFlare(float u, float v, float* c)
    {
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        float core = std::exp(-r * r * 30.0f);
        float halo = 0.35f * std::exp(-r * r * 4.0f);
        float ring = 0.4f * std::exp(-std::pow((r - 0.75f) * 18.0f, 2.0f));
        c[0] = core + halo + ring * 0.6f, c[1] = core + halo + ring * 0.8f, c[2] = core + halo * 0.8f + ring;
        c[3] = std::clamp(core + halo + ring, 0.0f, 1.0f);
    }

    // The sun: a white disc with six rays.
    void SunFlare(float u, float v, float* c)
    {
        float dx = u - 0.5f, dy = v - 0.5f, r = std::hypot(dx, dy) * 2.0f;
        float disc = 1.0f - Smooth(0.12f, 0.18f, r);
        float rays = std::pow(std::fabs(std::cos(3.0f * std::atan2(dy, dx))), 40.0f) * (1.0f - Smooth(0.1f, 0.95f, r));
        float glow = 0.5f * std::exp(-r * r * 6.0f);
        float light = std::min(disc + rays + glow, 1.0f);
        c[0] = light, c[1] = light * 0.95f, c[2] = light * 0.8f, c[3] = light;
    }

    struct Output
    {
        const char* path;
        int         size;
        void (*shader)(float, float, float*);
    };

    const Output kOutputs[] = {
        { "data\\textures\\decals\\spotlight.tga", 128, Spotlight },
        { "data\\textures\\decals\\DirectionalLightVehicle.tga", 128, VehicleLight },
        { "data\\textures\\decals\\DirectionalLight.tga", 128, DirectionalLight },
        { "data\\textures\\decals\\Fire_Color.tga", 64, FireColour },
        { "data\\textures\\decals\\Fire_Noise.tga", 64, FireNoise },
        { "data\\textures\\GUI\\Vignette.tga", 256, Vignette },
        { "data\\textures\\GUI\\SSAO_Random_Texture.tga", 4, SSAORandom },
        { "data\\textures\\lod1\\heatblurtexture.tga", 128, HeatBlur },
        { "data\\textures\\GUI\\LensFlare.tga", 128, LensFlare },
        { "data\\textures\\GUI\\SunFlare.tga", 128, SunFlare },
    };
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeLightTextures <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    bool ok = true;
    for (const Output& output : kOutputs)
        ok &= fixtures::SaveRgbaPicture(output.path, Paint(output.size, output.shader), "MakeLightTextures");
    return ok ? 0 : 1;
}
