// render/SkyCubeEncoder.h
//
// The sky cube is loaded as fp16 (A16B16G16R16F) and kept as RGBE8 in a
// plain A8R8G8B8 cube: red, green and blue share the exponent stored in
// alpha, so a texel decodes as channel / 255 x 2^(alpha - 128). The exponent
// of a texel is the smallest power of two in the exponent table that is not
// below its largest channel (found by binary search), so the largest channel
// keeps its full eight bits.
//
// Texels that are not finite (an fp16 infinity or NaN in the source) are
// clamped before encoding: an infinity becomes the largest fp16 value and a
// NaN or a negative channel becomes 0. Left alone, an infinite texel would
// search past the table and its exponent byte would wrap to 0, turning the
// brightest texel (the sun) almost black.
//
// g_RGBE8ExponentTable holds 2^(i - 128) for i = 0..256; FillRGBE8ExponentTable
// fills it (the HDR frame's start-up defaults call it; the encoder fills it
// on first use too).
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>

const int kRGBE8ExponentCount = 257;
extern double g_RGBE8ExponentTable[kRGBE8ExponentCount];

void     FillRGBE8ExponentTable();
uint32_t EncodeTexelRGBE8(float r, float g, float b);          // 0xAARRGGBB, exponent in alpha
void     DecodeTexelRGBE8(uint32_t texel, float* rgb);         // the inverse, for checks and tools

// Creates *outCube (managed A8R8G8B8, one level, the source's edge length)
// from a lockable A16B16G16R16F cube. Logs and returns the failing code.
HRESULT EncodeCubeTextureRGBE8(IDirect3DCubeTexture9* source, IDirect3DCubeTexture9** outCube);
