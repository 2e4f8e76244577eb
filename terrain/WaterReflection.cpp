// The water's planar reflection: the world mirrored in the water plane,
// drawn into the reflection target before the world pass so that the water
// draw can mix it in.
#include "terrain/Water.h"

#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Sky.h"

#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>

D3DXMATRIX              g_matWaterReflect;
D3DXMATRIX              g_matWaterReflectUnder;
WaterReflectionServices g_WaterReflectionServices = {};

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

    // The clear colour as the HDR chain's RGBE8 with a zero exponent (alpha
    // 128), so the sky reads back as the colour itself.
    D3DCOLOR EncodedClearColour(const D3DXCOLOR& colour)
    {
        auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        return (0x80u << 24) | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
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

    // The mirrored world: the view is the mirror then the eye's view, so
    // every pass that reads the frame's view draws the reflection; the
    // reflection variants cull the other winding to match.
    void DrawMirroredWorld(IDirect3DDevice9* device)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                      EncodedClearColour(WaterReflectionClearColour(g_Sky.m_Lighting.sky, g_Sky.m_World.rainAmount,
                                                                    g_Sky.m_World.snowAmount)),
                      1.0f, 0);
        const D3DXMATRIX view = g_matView;
        g_matView = g_matWaterReflect * view;
        RenderFoliage3D(g_pEngineCore, 0, 0, 0, 1);
        BuildingPass pass;
        pass.reflection = true;
        RenderHighBuildings(pass);
        RenderLowBuildings(pass);
        if (g_WaterReflectionServices.m_pfnDrawEntityReflections != nullptr)
            g_WaterReflectionServices.m_pfnDrawEntityReflections();
        g_matView = view;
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
    if (g_Sky.m_World.windowOpen || device == nullptr || g_WaterTextures[kWaterReflectionTarget] == nullptr ||
        g_WaterTextures[kWaterRefractionTarget] == nullptr)
        return;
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
        device->SetRenderTarget(0, reflection);
        device->SetDepthStencilSurface(g_pWaterDepthSurface);
        DrawMirroredWorld(device);
    }
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    for (IDirect3DSurface9* surface : { savedTarget, savedDepth, reflection, refraction })
        if (surface != nullptr)
            surface->Release();
}
