// render/LightIndexTexture.h
//
// The light-index texture: a 256 x 256 picture of the 250 x 250 units around
// the world's centre in which each texel names the first two lights within
// 25 units of its point (in the ground plane): red = first index / 11 + 0.05,
// green = second index / 11 + 0.05, blue 0.05, alpha 1; an absent light
// counts as index 0. The lights are the traffic lights and street lights of
// the city, handed in as ground positions (x, z) in their table's order.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

const int32_t kLightIndexTextureSize = 256;
const int32_t kMaxIndexedLights = 64;

struct LightIndexList
{
    int32_t     count = 0;
    D3DXVECTOR2 positions[kMaxIndexedLights];   // x, z
};

extern LightIndexList     g_LightIndexList;
extern IDirect3DTexture9* g_pLightIndexTexture;

// The texel callback of D3DXFillTexture; data is the LightIndexList.
void LightIndexTexel(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize, void* data);

// Logs "Generating light index texture...", copies the lights into
// g_LightIndexList and fills the texture (created on first use).
bool GenerateLightIndexTexture(IDirect3DDevice9* device, const D3DXVECTOR2* lights, int32_t count);
void ReleaseLightIndexTexture();
