// The offsets and weights the tone-mapping chain sends: the 2x2 luminance
// taps cover a target texel's source block, the 3x3 taps sit one texel
// apart, and the bloom kernel is a mirrored Gaussian whose side taps carry
// the multiplier.
#include "render/HDRSampleOffsets.h"

#include <gtest/gtest.h>

#include <cmath>

// Six taps in two rows of three, with du and dv half a target texel measured in source texels. For
// 8 x 4 to 2 x 2, du is 2 and dv is 1, giving x offsets -0.125, 0.125 and 0.375 and y offsets of
// ±0.125. The slots past six must be zero.
TEST(HDRSampleOffsets, DownScale2x2LumCoversTheSourceBlock)
{
    struct Case { uint32_t sw, sh, dw, dh; };
    const Case kCases[] = { { 64, 64, 81, 81 }, { 640, 480, 81, 81 }, { 8, 4, 2, 2 } };
    for (const Case& c : kCases)
    {
        D3DXVECTOR2 offsets[kHDRSampleSlots];
        ASSERT_EQ(GetSampleOffsets_DownScale2x2_Lum(c.sw, c.sh, c.dw, c.dh, offsets), S_OK);
        float du = static_cast<float>(c.sw) / c.dw * 0.5f, dv = static_cast<float>(c.sh) / c.dh * 0.5f;
        const float kColumns[3] = { -0.5f, 0.5f, 1.5f };
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_FLOAT_EQ(offsets[i * 3 + k].x, kColumns[k] * du / c.sw) << c.sw;
                EXPECT_FLOAT_EQ(offsets[i * 3 + k].y, (i - 0.5f) * dv / c.sh) << c.sh;
            }
        for (int unused = 6; unused < kHDRSampleSlots; ++unused)
            EXPECT_EQ(offsets[unused].x, 0.0f);
    }
}

// Tap row x 3 + column sits at (column - 1, row - 1) texels. Slot 5 is row 1, column 2, giving
// (1/27, 0).
TEST(HDRSampleOffsets, DownScale3x3IsOneTexelApart)
{
    D3DXVECTOR2 offsets[kHDRSampleSlots];
    ASSERT_EQ(GetSampleOffsets_DownScale3x3(27, 9, offsets), S_OK);
    EXPECT_FLOAT_EQ(offsets[0].x, -1.0f / 27);
    EXPECT_FLOAT_EQ(offsets[0].y, -1.0f / 9);
    EXPECT_FLOAT_EQ(offsets[4].x, 0.0f);
    EXPECT_FLOAT_EQ(offsets[4].y, 0.0f);
    EXPECT_FLOAT_EQ(offsets[8].x, 1.0f / 27);
    EXPECT_FLOAT_EQ(offsets[8].y, 1.0f / 9);
    EXPECT_FLOAT_EQ(offsets[5].x, 1.0f / 27);
    EXPECT_FLOAT_EQ(offsets[5].y, 0.0f);
}

TEST(HDRSampleOffsets, BloomIsAMirroredGaussianWithAnUnscaledCentre)
{
    float offsets[kHDRSampleSlots];
    D3DXVECTOR4 weights[kHDRSampleSlots];
    ASSERT_EQ(GetSampleOffsets_Bloom(8, offsets, weights, 3.0f, 1.25f), S_OK);
    const float kPi = 3.14159265358979f;
    // Deviation 3 makes 2σ² equal to 18 and the normaliser sqrt(2π x 9). A texture size of 8
    // spaces the taps 1/8 apart.
    auto g = [&](float x) { return std::exp(-x * x / 18.0f) / std::sqrt(2.0f * kPi * 9.0f); };
    EXPECT_FLOAT_EQ(offsets[0], 0.0f);
    EXPECT_FLOAT_EQ(weights[0].x, g(0.0f));
    EXPECT_FLOAT_EQ(weights[0].w, 1.0f);
    // Taps 8 to 14 mirror 1 to 7 at negative offsets, and only the side taps carry the 1.25
    // multiplier. Slot 15 is left zero.
    for (int i = 1; i <= 7; ++i)
    {
        EXPECT_FLOAT_EQ(offsets[i], i / 8.0f);
        EXPECT_FLOAT_EQ(offsets[i + 7], -i / 8.0f);
        EXPECT_FLOAT_EQ(weights[i].y, 1.25f * g(static_cast<float>(i)));
        EXPECT_FLOAT_EQ(weights[i + 7].z, weights[i].z);
        EXPECT_FLOAT_EQ(weights[i].w, 1.0f);
    }
    EXPECT_EQ(weights[15].x, 0.0f);
}

TEST(HDRSampleOffsets, BadSizesAreRefusedWithZeroedArrays)
{
    D3DXVECTOR2 offsets[kHDRSampleSlots];
    // A nonzero seed means a refused call must be seen to zero the array, not merely leave it
    // alone.
    offsets[0] = D3DXVECTOR2(7.0f, 7.0f);
    EXPECT_EQ(GetSampleOffsets_DownScale2x2_Lum(0, 64, 81, 81, offsets), E_INVALIDARG);
    EXPECT_EQ(offsets[0].x, 0.0f);
    EXPECT_EQ(GetSampleOffsets_DownScale3x3(64, 0, offsets), E_INVALIDARG);
    float taps[kHDRSampleSlots];
    D3DXVECTOR4 weights[kHDRSampleSlots];
    EXPECT_EQ(GetSampleOffsets_Bloom(0, taps, weights, 3.0f, 1.25f), E_INVALIDARG);
    EXPECT_EQ(GetSampleOffsets_Bloom(8, taps, weights, 0.0f, 1.25f), E_INVALIDARG);
    EXPECT_EQ(weights[0].x, 0.0f);
}
