// render/HDRSampleOffsets.h
//
// The sample offsets and weights the tone-mapping chain sends to its effect.
// Offsets are pairs (u, v) in texture coordinates of the source; the effect
// receives 16 offsets ("g_avSampleOffsets", 128 bytes) and 16 weights
// ("g_avSampleWeights", 256 bytes), so every builder fills whole arrays and
// leaves the entries it does not use at zero.
//
// - 2x2 luminance: six taps that cover each target texel's block of a larger
//   source, so the down-scale sees every source texel.
// - 3x3: nine taps one source texel apart.
// - Bloom: fifteen taps of a Gaussian (centre, seven on one side, the same
//   seven mirrored); the side taps are scaled by the multiplier, the centre
//   is not, so a bright pixel keeps its own value and glows into its
//   neighbours.
//
// A builder refuses sizes below one and a negative deviation: it returns
// E_INVALIDARG and leaves the arrays zeroed.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DXMath.h"

const int kHDRSampleSlots = 16;   // what the effect's arrays hold
const int kBloomTaps = 15;

HRESULT GetSampleOffsets_DownScale2x2_Lum(uint32_t srcWidth, uint32_t srcHeight, uint32_t dstWidth,
                                          uint32_t dstHeight, D3DXVECTOR2 offsets[kHDRSampleSlots]);
HRESULT GetSampleOffsets_DownScale3x3(uint32_t width, uint32_t height, D3DXVECTOR2 offsets[kHDRSampleSlots]);
HRESULT GetSampleOffsets_Bloom(uint32_t textureSize, float offsets[kHDRSampleSlots],
                               D3DXVECTOR4 weights[kHDRSampleSlots], float deviation, float multiplier);

float GaussianDistribution(float x, float deviation);   // exp(-x^2 / 2d^2) / sqrt(2 pi d^2)
