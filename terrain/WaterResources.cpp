// The water's textures and its planar reflection and refraction targets:
// made on entering the game and again after a device reset, released before.
#include "terrain/Water.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdio>

// The depth buffer bound while either planar target is drawn, made at the targets' size. It stays
// null when its creation fails or after a release.
IDirect3DSurface9* g_pWaterDepthSurface = nullptr;
// Put back to 1 whenever ClearWaterTexturePointers runs, along with the pointers.
float              g_WaterTextureScales[4] = { 1.0f, 1.0f, 1.0f, 1.0f };

namespace
{
    // Passed as the colour key to every texture load below.
    const D3DCOLOR kWaterColourKey = 0xFFFF00FF;   // opaque magenta
    // The depth surface is made at this size as well, so it is at least as large as either target,
    // as Direct3D 9 requires of a bound depth buffer.
    const uint32_t kWaterTargetSize = 512;

    struct WaterTextureFile
    {
        WaterTextureSlot slot;
        const char*      name;
    };
    // Each listed slot is loaded from the environment textures folder; the two planar target slots
    // are not listed, because CreatePlanarTarget makes them.
    const WaterTextureFile kWaterTextureFiles[] = {
        { kWaterRainNormal, "WaterRainNormal.tga" },
        { kWaterSeaFoam, "SeaFoam.tga" },
        { kWaterRipple, "WaterRipple.tga" },
        { kWaterNoise, "Noise.tga" },
        { kWaterFresnel, "WaterFresnel.tga" },
        { kWaterScreenSpaceReflection, "ScreenSpaceReflection1D.tga" },
        { kWaterRainGround, "RainGround.tga" },
        { kWaterSnowGround, "SnowGround.tga" },
    };

    void LoadWaterTextures()
    {
        for (const WaterTextureFile& file : kWaterTextureFiles)
        {
            char path[128];
            // A name too long for the 128 bytes is cut short by snprintf rather than written past
            // the buffer.
            snprintf(path, sizeof(path), "data\\textures\\environment\\%s", file.name);
            g_pEngineCore->m_Package.LoadTexture(path, &g_WaterTextures[file.slot], D3DX_DEFAULT, D3DPOOL_MANAGED,
                                           kWaterColourKey);
        }
    }

    bool CreatePlanarTarget(IDirect3DDevice9* device, WaterTextureSlot slot)
    {
        // Render targets must live in the default pool, which a device reset loses, so these are
        // made again after each reset. A mip count of 0 with automatic mipmaps gives the full
        // chain, built from level 0, where the reflection pass draws.
        if (SUCCEEDED(device->CreateTexture(kWaterTargetSize, kWaterTargetSize, 0,
                                            D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT, &g_WaterTextures[slot], nullptr)))
            return true;
        // A null slot makes GenerateWaterReflectionTexture return before drawing.
        g_WaterTextures[slot] = nullptr;
        g_Console.Printf("ERROR! - CGameEngine::[FAILED to create planar reflection texture!]");
        return false;
    }
}

void CreateWaterResources()
{
    // Releasing first keeps a second call, after a reset, from holding the earlier textures.
    ReleaseWaterResources();
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    if (device == nullptr)
        return g_Console.Printf("ERROR! - CGameEngine::[FAILED to create planar reflection texture!]");
    LoadWaterTextures();
    // If the reflection target fails, the refraction target and the depth surface are not
    // attempted; the loaded textures are kept.
    if (!CreatePlanarTarget(device, kWaterReflectionTarget) || !CreatePlanarTarget(device, kWaterRefractionTarget))
        return;
    if (FAILED(device->CreateDepthStencilSurface(kWaterTargetSize, kWaterTargetSize, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                                 0, 1, &g_pWaterDepthSurface, nullptr)))
    {
        // The planar targets are kept even without their depth surface.
        g_pWaterDepthSurface = nullptr;
        g_Console.Printf("CGameEngine::[ERROR: Failed to create reflection depth buffer!]");
    }
}

// The pointers are nulled after releasing, so a second call releases nothing.
void ReleaseWaterResources()
{
    for (IDirect3DTexture9* texture : g_WaterTextures)
        if (texture != nullptr)
            texture->Release();
    if (g_pWaterDepthSurface != nullptr)
        g_pWaterDepthSurface->Release();
    ReleaseEnvironmentCube();
    ClearWaterTexturePointers();
}

// Only nulls the pointers, without releasing them. Clearing g_bWaterTargetsDrawn keeps
// SetWaterTextures from binding either target until the pass draws again.
void ClearWaterTexturePointers()
{
    for (IDirect3DTexture9*& texture : g_WaterTextures)
        texture = nullptr;
    g_pWaterDepthSurface = nullptr;
    g_bWaterTargetsDrawn = false;
    for (float& scale : g_WaterTextureScales)
        scale = 1.0f;
}
