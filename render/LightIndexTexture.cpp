/*
 * Builds a texture that gives, for each place in a 250 x 250 unit square centred on the world
 * origin, the indices of up to two nearby lights. GenerateLightIndexTexture copies the light
 * positions, creates the texture once and fills it through LightIndexTexel.
 */
#include "render/LightIndexTexture.h"

#include "engine/Console.h"
#include "platform/d3d9/D3DXTexture.h"

LightIndexList     g_LightIndexList;
IDirect3DTexture9* g_pLightIndexTexture = nullptr;

namespace
{
    const float kLightReach = 25.0f;
    const float kWorldSpan = 250.0f;
}

// Texture coordinates 0..1 map to -125..125 on x and z, and each light's second coordinate is its
// z. The first two lights in list order that lie within 25 units are kept. Each index i is stored
// as i / 11 + 0.05, so light 3 gives about 0.323, and a missing light stores index 0.
void LightIndexTexel(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* /*texelSize*/, void* data)
{
    const LightIndexList& lights = *static_cast<const LightIndexList*>(data);
    const float x = texCoord->x * kWorldSpan - kWorldSpan * 0.5f;
    const float z = texCoord->y * kWorldSpan - kWorldSpan * 0.5f;
    int32_t found[2] = { 0, 0 };
    int32_t hits = 0;
    for (int32_t i = 0; i < lights.count && i < kMaxIndexedLights && hits < 2; ++i)
    {
        const float dx = lights.positions[i].x - x, dz = lights.positions[i].y - z;
        if (dx * dx + dz * dz < kLightReach * kLightReach)
            found[hits++] = i;
    }
    *out = D3DXVECTOR4(static_cast<float>(found[0]) / 11.0f + 0.05f, static_cast<float>(found[1]) / 11.0f + 0.05f,
                       0.05f, 1.0f);
}

// Positions are copied even when there is no device, capped at kMaxIndexedLights. An existing
// texture is refilled rather than recreated.
bool GenerateLightIndexTexture(IDirect3DDevice9* device, const D3DXVECTOR2* lights, int32_t count)
{
    g_Console.Printf("Generating light index texture...");
    g_LightIndexList.count = 0;
    for (int32_t i = 0; lights && i < count && i < kMaxIndexedLights; ++i)
        g_LightIndexList.positions[g_LightIndexList.count++] = lights[i];
    if (!device)
        return false;
    if (!g_pLightIndexTexture &&
        FAILED(device->CreateTexture(kLightIndexTextureSize, kLightIndexTextureSize, 1, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &g_pLightIndexTexture, nullptr)))
    {
        g_pLightIndexTexture = nullptr;
        g_Console.Printf("Could not create the light index texture.");
        return false;
    }
    return SUCCEEDED(D3DXFillTexture(g_pLightIndexTexture, &LightIndexTexel, &g_LightIndexList));
}

void ReleaseLightIndexTexture()
{
    if (g_pLightIndexTexture)
        g_pLightIndexTexture->Release();
    // Nulling the pointer makes the next GenerateLightIndexTexture create the texture again.
    g_pLightIndexTexture = nullptr;
}
