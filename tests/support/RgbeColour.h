// tests/support/RgbeColour.h
//
// The HDR scene target holds colour as RGBE8: the red, green and blue bytes
// are a mantissa in 0..1 and the alpha byte a shared power of two biased by
// 128 (alpha 0 is black). A test that reads back a pixel drawn into that
// target decodes it with DecodeRgbe8 before it compares colours; the plain
// bytes of two pixels say nothing about which one is brighter.
#pragma once

#include <cmath>
#include <cstdint>

namespace rgbe
{
    struct LinearColour
    {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
    };

    // A read-back pixel (0xAARRGGBB) as the linear colour it stands for.
    inline LinearColour DecodeRgbe8(uint32_t argb)
    {
        const uint32_t exponent = argb >> 24;
        if (exponent == 0)
            return {};
        const float scale = std::ldexp(1.0f / 255.0f, static_cast<int>(exponent) - 128);
        return { static_cast<float>((argb >> 16) & 0xFF) * scale, static_cast<float>((argb >> 8) & 0xFF) * scale,
                 static_cast<float>(argb & 0xFF) * scale };
    }

    // The sum of the three linear channels, in steps of 1/255 (white at
    // exponent 0 is 765), so thresholds read like those of plain bytes.
    inline float DecodedBrightness(uint32_t argb)
    {
        const LinearColour c = DecodeRgbe8(argb);
        return (c.r + c.g + c.b) * 255.0f;
    }
}
