// The dynamic environment cube map: the surroundings of the eye drawn into a
// 128-pixel cube, one face target after another with a depth surface of the
// cube's size, at most every 33 ms, while gv_sphere_reflection_test is above
// 0. At 0 the cube is released. From 2 up a reflection test entity stands at
// the eye's place and the cube is centred on it.
#include "terrain/Water.h"

#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Sky.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXTexture.h"

#include <algorithm>

IDirect3DCubeTexture9* g_pDynamicCubeTexture = nullptr;
IDirect3DSurface9*     g_pCubeDepthSurface = nullptr;
WaterEnvMapServices    g_WaterEnvMapServices = {};
int32_t                g_ReflectionTestEntity = -1;

namespace
{
    const uint32_t kCubeSize = 128;
    const double   kCubeIntervalMs = 33.333;
    const double   kCubeSaveIntervalMs = 1000.0;
    const float    kTestEntityHeight = 1536.0f;
    const char     kCubeSaveFile[] = "data\\cache\\dynamic_cubemap_output.dds";
    double         s_LastCubeRender = -1.0e9;
    double         s_LastCubeSave = -1.0e9;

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
        if (g_WaterEnvMapServices.m_pfnDrawCubeRoads != nullptr)
            g_WaterEnvMapServices.m_pfnDrawCubeRoads();
        RenderFoliage3D(g_pEngineCore, 0, 0, 1, 0);
        BuildingPass pass;
        pass.cubeMap = true;
        RenderHighBuildings(pass);
        RenderLowBuildings(pass);
        if (g_WaterEnvMapServices.m_pfnDrawCubeEntities != nullptr)
            g_WaterEnvMapServices.m_pfnDrawCubeEntities(surface);
        surface->Release();
    }

    // The cube's centre: the test entity while it stands, else the eye.
    D3DXVECTOR3 CubeCentre()
    {
        D3DXVECTOR3 centre = -g_pEngineCore->m_vViewPosition;
        if (g_ReflectionTestEntity >= 0 && g_WaterEnvMapServices.m_pfnEntityPosition != nullptr)
            g_WaterEnvMapServices.m_pfnEntityPosition(g_ReflectionTestEntity, &centre);
        return centre;
    }

    // The cube is drawn after the frame's present, in a scene of its own.
    void DrawCube(IDirect3DDevice9* device)
    {
        if (FAILED(device->BeginScene()))
            return g_Console.Printf("ERROR: Failed to begin cube render in RenderToEnvMap() function!");
        const D3DXMATRIX view = g_matView, projection = g_matProjection;
        D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.57079633f, 1.0f, 0.01f, 40000.0f);
        IDirect3DSurface9 *savedTarget = nullptr, *savedDepth = nullptr;
        device->GetRenderTarget(0, &savedTarget);
        device->GetDepthStencilSurface(&savedDepth);
        device->SetDepthStencilSurface(g_pCubeDepthSurface);
        const D3DXVECTOR3 centre = CubeCentre();
        for (int face = 0; face < 6; ++face)
            DrawCubeFace(device, face, centre);
        device->SetRenderTarget(0, savedTarget);
        device->SetDepthStencilSurface(savedDepth);
        for (IDirect3DSurface9* surface : { savedTarget, savedDepth })
            if (surface != nullptr)
                surface->Release();
        g_matView = view;
        g_matProjection = projection;
        device->EndScene();
    }

    void CreateEnvironmentCube(IDirect3DDevice9* device)
    {
        if (g_pCubeDepthSurface == nullptr &&
            FAILED(device->CreateDepthStencilSurface(kCubeSize, kCubeSize, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 1,
                                                     &g_pCubeDepthSurface, nullptr)))
        {
            g_pCubeDepthSurface = nullptr;
            g_Console.Printf("ERROR: Failed to create ID3DXRenderToEnvMap interface!");
        }
        if (g_pDynamicCubeTexture == nullptr &&
            FAILED(device->CreateCubeTexture(kCubeSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                             &g_pDynamicCubeTexture, nullptr)))
        {
            g_pDynamicCubeTexture = nullptr;
            g_Console.Printf("ERROR: Failed to create dynamic cube texture!");
        }
    }

    // The reflection test entity stands while the variable is 2 or more and
    // the game is offline. It is spawned only while none is remembered, so
    // one entity serves every run of the cube; one whose slot has emptied
    // since is forgotten.
    void KeepReflectionTestEntity()
    {
        const WaterEnvMapServices& s = g_WaterEnvMapServices;
        if (s.m_pfnConnected == nullptr || s.m_pfnConnected())
            return;
        D3DXVECTOR3 at;
        if (g_ReflectionTestEntity >= 0 && (s.m_pfnEntityPosition == nullptr || !s.m_pfnEntityPosition(g_ReflectionTestEntity, &at)))
            g_ReflectionTestEntity = -1;
        if (gv_sphere_reflection_test >= 2.0f)
        {
            if (g_ReflectionTestEntity < 0 && s.m_pfnSpawnTestEntity != nullptr)
            {
                const D3DXVECTOR3 eye = -g_pEngineCore->m_vViewPosition;
                g_ReflectionTestEntity = s.m_pfnSpawnTestEntity(D3DXVECTOR3(eye.x, kTestEntityHeight, eye.z));
            }
            return;
        }
        if (g_ReflectionTestEntity >= 0 && s.m_pfnRemoveTestEntity != nullptr)
            s.m_pfnRemoveTestEntity(g_ReflectionTestEntity);
        g_ReflectionTestEntity = -1;
    }

    void SaveCube(double now)
    {
        if (now - s_LastCubeSave <= kCubeSaveIntervalMs)
            return;
        s_LastCubeSave = now;
        if (SUCCEEDED(D3DXSaveTextureToFile(kCubeSaveFile, D3DXIFF_DDS, g_pDynamicCubeTexture, nullptr)))
            g_Console.Printf("Cubemap save succesful!");
        else
            g_Console.Printf("ERROR! Cubemap save failed!");
    }
}

void ReleaseEnvironmentCube()
{
    if (g_pDynamicCubeTexture != nullptr)
        g_pDynamicCubeTexture->Release();
    g_pDynamicCubeTexture = nullptr;
    if (g_pCubeDepthSurface != nullptr)
        g_pCubeDepthSurface->Release();
    g_pCubeDepthSurface = nullptr;
    // A cube made again is drawn (and may be saved) at once.
    s_LastCubeRender = -1.0e9;
    s_LastCubeSave = -1.0e9;
}

void RenderToEnvMap(bool saveFlag)
{
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    if (gv_sphere_reflection_test == 0.0f || device == nullptr)
        return ReleaseEnvironmentCube();
    CreateEnvironmentCube(device);
    if (gv_sphere_reflection_test < 0.0f)
        return;
    KeepReflectionTestEntity();
    if (g_pDynamicCubeTexture == nullptr || g_pCubeDepthSurface == nullptr)
        return g_Console.Printf("WARNING: m_pRenderToEnvMapInterface == NULL ...or... m_pDynamicCubeTex == NULL");
    const double now = GetTimerTime();
    if (now - s_LastCubeRender < kCubeIntervalMs)
        return;
    s_LastCubeRender = now;
    DrawCube(device);
    if (saveFlag)
        SaveCube(now);
}
