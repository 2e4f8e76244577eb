// The dynamic environment cube map: the surroundings of the eye drawn into a
// 128-pixel cube, one face target after another, at most every 33 ms, while
// gv_sphere_reflection_test is above 0. At 0 the cube is released.
#include "terrain/Water.h"

#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Sky.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>

IDirect3DCubeTexture9* g_pDynamicCubeTexture = nullptr;

namespace
{
    const uint32_t kCubeSize = 128;
    const double   kCubeIntervalMs = 33.333;
    double         s_LastCubeRender = -1.0e9;

    D3DCOLOR CubeClearColour()
    {
        const int g = std::clamp(static_cast<int>(255.0f * g_Sky.m_World.daySkyFade), 1, 255);
        return (0x33u << 24) | (uint32_t(g) << 16) | (uint32_t(g) << 8) | uint32_t(g);
    }

    void DrawCubeFace(IDirect3DDevice9* device, int face, const D3DXVECTOR3& centre)
    {
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(g_pDynamicCubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface)) ||
            FAILED(device->SetRenderTarget(0, surface)))
        {
            if (surface != nullptr)
                surface->Release();
            return g_Console.Printf("ERROR: Failed to begin cube render in RenderToEnvMap() function!");
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CubeClearColour(), 1.0f, 0);
        g_matView = SetCubeMapFaceView(face, centre.x, centre.y, centre.z);
        RenderFoliage3D(&g_Engine, 0, 0, 1, 0);
        BuildingPass pass;
        pass.cubeMap = true;
        RenderHighBuildings(pass);
        RenderLowBuildings(pass);
        surface->Release();
    }

    void DrawCube(IDirect3DDevice9* device)
    {
        const D3DXMATRIX view = g_matView, projection = g_matProjection;
        D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.57079633f, 1.0f, 0.01f, 40000.0f);
        IDirect3DSurface9* saved = nullptr;
        device->GetRenderTarget(0, &saved);
        const D3DXVECTOR3 centre = -g_Engine.m_vViewPosition;
        for (int face = 0; face < 6; ++face)
            DrawCubeFace(device, face, centre);
        device->SetRenderTarget(0, saved);
        if (saved != nullptr)
            saved->Release();
        g_matView = view;
        g_matProjection = projection;
    }
}

void ReleaseEnvironmentCube()
{
    if (g_pDynamicCubeTexture != nullptr)
        g_pDynamicCubeTexture->Release();
    g_pDynamicCubeTexture = nullptr;
}

void RenderToEnvMap(bool)
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    if (gv_sphere_reflection_test == 0.0f || device == nullptr)
        return ReleaseEnvironmentCube();
    if (g_pDynamicCubeTexture == nullptr &&
        FAILED(device->CreateCubeTexture(kCubeSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &g_pDynamicCubeTexture, nullptr)))
    {
        g_pDynamicCubeTexture = nullptr;
        g_Console.Printf("ERROR: Failed to create dynamic cube texture!");
    }
    if (gv_sphere_reflection_test < 0.0f)
        return;
    if (g_pDynamicCubeTexture == nullptr)
        return g_Console.Printf("WARNING: m_pRenderToEnvMapInterface == NULL ...or... m_pDynamicCubeTex == NULL");
    const double now = GetTimerTime();
    if (now - s_LastCubeRender < kCubeIntervalMs)
        return;
    s_LastCubeRender = now;
    DrawCube(device);
}
