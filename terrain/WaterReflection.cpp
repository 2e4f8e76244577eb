// The water's planar reflection: the world mirrored in the water plane,
// drawn into the reflection target before the world pass so that the water
// draw can mix it in.
#include "terrain/Water.h"

#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainTables.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>

D3DXMATRIX              g_matWaterReflect;
D3DXMATRIX              g_matWaterReflectUnder;
WaterReflectionServices g_WaterReflectionServices = {};
bool                    g_bWaterTargetsDrawn = false;

namespace
{
    D3DXMATRIX MirrorAbout(float height, float normalY)
    {
        const D3DXVECTOR3 point(0.0f, height, 0.0f), normal(0.0f, normalY, 0.0f);
        D3DXPLANE plane;
        D3DXPlaneFromPointNormal(&plane, &point, &normal);
        D3DXMATRIX mirror;
        D3DXMatrixReflect(&mirror, &plane);
        return mirror;
    }

    // The clear colour as plain 8-bit channels with a zero alpha: an RGBE8
    // texel with a zero exponent is no colour, so the water tells the sky
    // left by the clear from what the pass drew, and reads the environment
    // cube (or this sky colour) there.
    D3DCOLOR SkyClearColour(const D3DXCOLOR& colour)
    {
        auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        return (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
    }

    bool TargetSurfaces(IDirect3DSurface9** reflection, IDirect3DSurface9** refraction)
    {
        if (FAILED(g_WaterTextures[kWaterReflectionTarget]->GetSurfaceLevel(0, reflection)))
        {
            *reflection = nullptr;
            g_Console.Printf("ERROR! - CGameEngine::[FAILED call to Reflection GetSurfaceLevel() in "
                             "GenerateWaterReflectionTexture()!]");
            return false;
        }
        if (FAILED(g_WaterTextures[kWaterRefractionTarget]->GetSurfaceLevel(0, refraction)))
        {
            *refraction = nullptr;
            g_Console.Printf("ERROR! - CGameEngine::[FAILED call to Refraction GetSurfaceLevel() in "
                             "GenerateWaterReflectionTexture()!]");
            return false;
        }
        return true;
    }

    void CallService(void (*service)())
    {
        if (service != nullptr)
            service();
    }

    void SetTerrainClipHeight(float height)
    {
        if (g_Terrain.m_pEffect != nullptr)
            g_Terrain.m_pEffect->SetFloat("fWaterClipHeight", height);
    }

    // The mirrored world: the view is the mirror then the eye's view, so
    // every pass that reads the frame's view draws the reflection; the
    // reflection variants cull the other winding to match. Only the ground
    // above the mirror's plane mirrors: ground below it, turned over, would
    // stand just above the plane and hide what the water mirrors (a basin's
    // water shows the grass it stands on instead of the walls behind it).
    void DrawMirroredWorld(IDirect3DDevice9* device)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                      SkyClearColour(WaterReflectionClearColour(g_Sky.m_Lighting.sky, g_Sky.m_World.rainAmount,
                                                                g_Sky.m_World.snowAmount)),
                      1.0f, 0);
        const D3DXMATRIX view = g_matView;
        g_matView = g_matWaterReflect * view;
        SetTerrainClipHeight(GetWaterShaderHeight());
        DrawTerrainBlocksForWater("GPUTerrainInstancedReflection", g_matView * g_matProjection, 1.0f);
        SetTerrainClipHeight(g_TerrainFrameInputs.waterClipHeight);
        RenderFoliage3D(g_pEngineCore, 0, 0, 0, 1);
        BuildingPass pass;
        pass.reflection = true;
        RenderHighBuildings(pass);
        RenderLowBuildings(pass);
        CallService(g_WaterReflectionServices.m_pfnDrawFenceReflections);
        CallService(g_WaterReflectionServices.m_pfnDrawEntityReflections);
        g_matView = view;
    }

    // What lies beyond the surface, seen from the eye: the ground on the
    // surface's other side (`side` -1 below the water's clip height, 1
    // above it). Where nothing is drawn the target stays clear (alpha 0)
    // and the water shows its own colour there.
    void DrawThroughSurface(IDirect3DDevice9* device, float side)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawTerrainBlocksForWater("GPUTerrainInstancedRefraction", g_matView * g_matProjection, side);
    }

    // From below the surface mirrors the water's depths (beyond Snell's
    // window, where no light leaves the water): the ground under the water,
    // mirrored. The world above it is out of sight there.
    void DrawMirroredDepths(IDirect3DDevice9* device)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        const D3DXMATRIX view = g_matView;
        g_matView = g_matWaterReflectUnder * view;
        DrawTerrainBlocksForWater("GPUTerrainInstancedReflection", g_matView * g_matProjection, -1.0f);
        g_matView = view;
    }

    // Both targets from the eye's side of the surface: above it the world
    // mirrored and the ground below seen through; below it the depths
    // mirrored and the ground above seen through (the water draw swaps the
    // two targets' slots there).
    void DrawWaterTargets(IDirect3DDevice9* device, IDirect3DSurface9* reflection, IDirect3DSurface9* refraction)
    {
        const bool underwater = g_TerrainFrameInputs.cameraUnderwater;
        device->SetDepthStencilSurface(g_pWaterDepthSurface);
        device->SetRenderTarget(0, reflection);
        if (underwater)
            DrawMirroredDepths(device);
        else
            DrawMirroredWorld(device);
        device->SetRenderTarget(0, refraction);
        DrawThroughSurface(device, underwater ? 1.0f : -1.0f);
    }

    // The shared effect's ground inputs the reflection variants read.
    void SetReflectionParameters()
    {
        ID3DXEffect* effect = pRobotsEffect;
        if (effect == nullptr)
            return;
        effect->SetTexture("ambientApetureLightingTexture", nullptr);
        effect->SetTexture("specularMapTexture", nullptr);
        effect->SetTexture("TerrainTexture", g_Terrain.m_pColorHeightMap);
        effect->SetFloat("terrainYScale", TerrainMaxElevation * 25.0f);
        effect->SetFloat("terrainYOffset", 1000.0f);
    }

    bool GroundWet()
    {
        const WaterReflectionServices& s = g_WaterReflectionServices;
        return s.m_pfnGroundWetness != nullptr && s.m_pfnGroundWetness() > 0.0f;
    }
}

D3DXCOLOR WaterReflectionClearColour(const D3DXCOLOR& sky, float rain, float snow)
{
    const float storm = std::clamp(std::max(rain, snow), 0.0f, 1.0f);
    const float grey = 128.0f / 255.0f;
    auto toward = [&](float v) { return std::floor((v + (grey - v) * storm) * 255.0f) / 255.0f; };
    return D3DXCOLOR(toward(sky.r), toward(sky.g), toward(sky.b), 1.0f);
}

void GenerateWaterReflectionTexture()
{
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    if (!GroundWet())
        g_bWaterTargetsDrawn = false;
    if (!GroundWet() || g_Sky.m_World.windowOpen || device == nullptr ||
        g_WaterTextures[kWaterReflectionTarget] == nullptr || g_WaterTextures[kWaterRefractionTarget] == nullptr)
        return;
    SetReflectionParameters();
    const float height = GetWaterShaderHeight();
    g_matWaterReflect = MirrorAbout(height, 1.0f);
    g_matWaterReflectUnder = MirrorAbout(height, -1.0f);
    IDirect3DSurface9 *savedTarget = nullptr, *savedDepth = nullptr, *reflection = nullptr, *refraction = nullptr;
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    const bool menu = g_WaterReflectionServices.m_pfnMainMenuShown != nullptr &&
                      g_WaterReflectionServices.m_pfnMainMenuShown();
    if (TargetSurfaces(&reflection, &refraction) && !menu)
    {
        DrawWaterTargets(device, reflection, refraction);
        g_bWaterTargetsDrawn = true;
    }
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    for (IDirect3DSurface9* surface : { savedTarget, savedDepth, reflection, refraction })
        if (surface != nullptr)
            surface->Release();
}
