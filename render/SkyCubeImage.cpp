/*
 * Builds the clear-day sky cube in memory. For each texel centre of each face, FaceDirection gives
 * the view direction, and SkyColour blends a horizon-to-zenith gradient, a ground tint and the
 * sun. MakeSkyCubeImage then packs the colour as four little-endian halves with alpha 1.
 */
#include "render/SkyCubeImage.h"

#include <algorithm>
#include <cmath>

namespace
{
    struct Direction
    {
        float x, y, z;
    };

    // The direction through the centre of texel (u, v) of a face, unnormalised.
    Direction FaceDirection(int face, float u, float v)
    {
        // Texel-centre coordinates in [0, 1] become [-1, 1]. Face 5, and any index past it, takes
        // the default branch.
        float s = 2.0f * u - 1.0f, t = 2.0f * v - 1.0f;
        switch (face)
        {
        case 0: return { 1.0f, -t, -s };
        case 1: return { -1.0f, -t, s };
        case 2: return { s, 1.0f, t };
        case 3: return { s, -1.0f, -t };
        case 4: return { s, -t, 1.0f };
        default: return { -s, -t, -1.0f };
        }
    }

    void SkyColour(Direction d, float* rgb)
    {
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = { d.x / length, d.y / length, d.z / length };
        const float kSunElevation = 35.0f * 3.14159265f / 180.0f, kSunTurn = 30.0f * 3.14159265f / 180.0f;
        // This is a unit vector, about (0.41, 0.57, 0.71).
        Direction sun = { std::cos(kSunElevation) * std::sin(kSunTurn), std::sin(kSunElevation),
                          std::cos(kSunElevation) * std::cos(kSunTurn) };
        float up = std::clamp(d.y, -1.0f, 1.0f);
        // The square root pushes the gradient towards the zenith colour quickly. With up = 0.25
        // the height is 0.5, so blue becomes 1.0 + (0.85 - 1.0) x 0.5 = 0.925 before the 1.5 gain.
        float height = std::pow(std::max(up, 0.0f), 0.5f);
        const float kHorizon[3] = { 0.85f, 0.9f, 1.0f }, kZenith[3] = { 0.15f, 0.35f, 0.85f };
        const float kGround[3] = { 0.25f, 0.22f, 0.2f };
        float cosine = d.x * sun.x + d.y * sun.y + d.z * sun.z;
        float glow = std::pow(std::max(cosine, 0.0f), 64.0f) * 4.0f;
        // Within about 1.8 degrees of the sun, 2000 is added, which still fits in fp16.
        float core = cosine > 0.9995f ? 2000.0f : 0.0f;
        for (int c = 0; c < 3; ++c)
        {
            float sky = kHorizon[c] + (kZenith[c] - kHorizon[c]) * height;
            // At up = 0 the exponential is 1, so the ground blend meets the horizon colour without
            // a seam. At up = -0.25 it is about 0.05, which is almost pure ground.
            float below = kGround[c] + (kHorizon[c] - kGround[c]) * std::exp(up * 12.0f);
            rgb[c] = (up >= 0.0f ? sky : below) * 1.5f + glow + core;
        }
    }
}

bool MakeSkyCubeImage(int edge, d3dx::DdsImage* image)
{
    if (!image || edge < 1 || edge > 1024)
        return false;
    image->format = d3dx::PixelFormat::A16B16G16R16F;
    image->width = image->height = edge;
    image->mipLevels = 1;
    image->isCube = true;
    image->surfaces.assign(d3dx::kCubeFaces, d3dx::DdsSurface());
    for (int face = 0; face < d3dx::kCubeFaces; ++face)
    {
        d3dx::DdsSurface& surface = image->Surface(face, 0);
        surface.width = surface.height = edge;
        surface.data.resize(static_cast<size_t>(edge) * edge * 8);
        for (int y = 0; y < edge; ++y)
        {
            for (int x = 0; x < edge; ++x)
            {
                float rgb[3];
                SkyColour(FaceDirection(face, (x + 0.5f) / edge, (y + 0.5f) / edge), rgb);
                uint16_t halves[4] = { d3dx::FloatToHalf(rgb[0]), d3dx::FloatToHalf(rgb[1]),
                                       d3dx::FloatToHalf(rgb[2]), d3dx::FloatToHalf(1.0f) };
                uint8_t* out = surface.data.data() + (static_cast<size_t>(y) * edge + x) * 8;
                for (int c = 0; c < 4; ++c)
                {
                    out[c * 2] = static_cast<uint8_t>(halves[c] & 0xFF);
                    out[c * 2 + 1] = static_cast<uint8_t>(halves[c] >> 8);
                }
            }
        }
    }
    return true;
}
