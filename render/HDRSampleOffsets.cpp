/*
 * Fills the fixed 16-slot offset and weight arrays that the tone-mapping chain uploads to its
 * effect. Each builder first zeroes every slot, then refuses empty sizes with E_INVALIDARG and a
 * console line, so even a refused call hands back all-zero arrays. GaussianDistribution supplies
 * the bloom weights.
 */
#include "render/HDRSampleOffsets.h"

#include "engine/Console.h"

#include <algorithm>
#include <cmath>
#include <cstring>

HRESULT GetSampleOffsets_DownScale2x2_Lum(uint32_t srcWidth, uint32_t srcHeight, uint32_t dstWidth,
                                          uint32_t dstHeight, D3DXVECTOR2 offsets[kHDRSampleSlots])
{
    if (!offsets)
        return E_INVALIDARG;
    std::fill_n(offsets, kHDRSampleSlots, D3DXVECTOR2(0.0f, 0.0f));
    if (srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0)
    {
        g_Console.Printf("GetSampleOffsets_DownScale2x2_Lum() - ERROR! Empty source or target");
        return E_INVALIDARG;
    }
    // Half the source-to-target ratio in source texels: a 1024-wide source going down to 256 gives
    // du = 2, so the three columns land at -1/1024, 1/1024 and 3/1024.
    float du = static_cast<float>(srcWidth) / static_cast<float>(dstWidth) * 0.5f;
    float dv = static_cast<float>(srcHeight) / static_cast<float>(dstHeight) * 0.5f;
    int index = 0;
    for (int i = 0; i < 2; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            float column = -0.5f + static_cast<float>(k);
            offsets[index].x = column * du / static_cast<float>(srcWidth);
            // Two rows, at -0.5 and +0.5 times dv texels; slots 6 to 15 stay zero.
            offsets[index].y = (static_cast<float>(i) - 0.5f) * dv / static_cast<float>(srcHeight);
            ++index;
        }
    }
    return S_OK;
}

HRESULT GetSampleOffsets_DownScale3x3(uint32_t width, uint32_t height, D3DXVECTOR2 offsets[kHDRSampleSlots])
{
    if (!offsets)
        return E_INVALIDARG;
    std::fill_n(offsets, kHDRSampleSlots, D3DXVECTOR2(0.0f, 0.0f));
    if (width == 0 || height == 0)
    {
        g_Console.Printf("GetSampleOffsets_DownScale3x3() - ERROR! Empty source");
        return E_INVALIDARG;
    }
    int index = 0;
    // Row-major from (-1,-1) to (1,1), so slot 4 is the centre tap. A 512-wide source gives x
    // offsets of ±1/512, and slots 9 to 15 stay zero.
    for (int i = -1; i <= 1; ++i)
    {
        for (int k = -1; k <= 1; ++k)
        {
            offsets[index].x = static_cast<float>(k) / static_cast<float>(width);
            offsets[index].y = static_cast<float>(i) / static_cast<float>(height);
            ++index;
        }
    }
    return S_OK;
}

float GaussianDistribution(float x, float deviation)
{
    const float kPi = 3.14159265358979f;
    float variance = deviation * deviation;
    // A deviation of 3 at x = 0 gives 1/sqrt(18 pi), about 0.133.
    return std::exp(-(x * x) / (2.0f * variance)) / std::sqrt(2.0f * kPi * variance);
}

HRESULT GetSampleOffsets_Bloom(uint32_t textureSize, float offsets[kHDRSampleSlots],
                               D3DXVECTOR4 weights[kHDRSampleSlots], float deviation, float multiplier)
{
    if (!offsets || !weights)
        return E_INVALIDARG;
    std::memset(offsets, 0, sizeof(float) * kHDRSampleSlots);
    std::fill_n(weights, kHDRSampleSlots, D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    // The negated test also refuses a zero deviation, which would divide by zero in
    // GaussianDistribution, and a NaN one.
    if (textureSize == 0 || !(deviation > 0.0f))
    {
        g_Console.Printf("GetSampleOffsets_Bloom() - ERROR! Texture size %u, deviation %f", textureSize,
                         static_cast<double>(deviation));
        return E_INVALIDARG;
    }
    float centre = GaussianDistribution(0.0f, deviation);
    weights[0] = D3DXVECTOR4(centre, centre, centre, 1.0f);
    // Seven side taps: slots 1 to 7 hold +i texels, slots 8 to 14 hold the same weights at -i, and
    // slot 15 stays zero. With deviation 3, multiplier 1.25 and a 256-texel texture, tap 1 sits at
    // 1/256 with a weight of about 0.157.
    const int kSideTaps = (kBloomTaps - 1) / 2;
    for (int i = 1; i <= kSideTaps; ++i)
    {
        float weight = multiplier * GaussianDistribution(static_cast<float>(i), deviation);
        offsets[i] = static_cast<float>(i) / static_cast<float>(textureSize);
        weights[i] = D3DXVECTOR4(weight, weight, weight, 1.0f);
        offsets[i + kSideTaps] = -offsets[i];
        weights[i + kSideTaps] = weights[i];
    }
    return S_OK;
}
