/*
 * Creates and releases device resources used by lighting and the GUI: seven file textures, the
 * projected-lighting and territory targets, a 4096 x 4096 depth-stencil surface and the three GUI
 * targets. Each creator releases its old objects first, so calling it again replaces them instead
 * of keeping stale ones. HDRRenderNearShadowMap redraws the near shadow map once per frame into a
 * 2048 target made on first use. It redirects the device to that target, and a CSavedRenderTargets
 * scope puts the device's target, depth and viewport back afterwards.
 */
#include "render/ProjectiveTextures.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineLog.h"
#include "engine/GameEngine.h"
#include "engine/TextureHelpers.h"
#include "render/HDRFrameHooks.h"
#include "render/ScreenSpacePasses.h"
#include "render/SkyDome.h"

int32_t            g_ShadowMapFilteringMode = 0;
IDirect3DTexture9* g_pProjectiveTextures[PROJECTIVE_TEXTURE_COUNT] = {};
IDirect3DTexture9* g_pMiniMapRenderTexture = nullptr;
IDirect3DTexture9* g_pGUIRenderTarget = nullptr;
IDirect3DTexture9* g_pEntityScratchRenderTarget = nullptr;

namespace
{
    const uint32_t kProjectedLightingSize = 2049;
    const uint32_t kProjectedDepthSize = 4096;
    const uint32_t kGUI512Size = 512;
    const uint32_t kTerritorySize = 1024;
    const uint32_t kEntityScratchSize = 1024;
    const D3DCOLOR kMagenta = 0xFFFF00FF;

    const char* const kTextureFiles[PROJECTIVE_TEXTURE_COUNT] = {
        "data\\textures\\decals\\spotlight.tga",   "data\\textures\\decals\\DirectionalLightVehicle.tga",
        "data\\textures\\decals\\DirectionalLight.tga", "data\\textures\\decals\\Fire_Color.tga",
        "data\\textures\\decals\\Fire_Noise.tga",  "data\\textures\\GUI\\Vignette.tga",
        "data\\textures\\GUI\\SSAO_Random_Texture.tga",
    };

    // Single-level A8R8G8B8 render target in the default pool. D3D9 default-pool objects must be
    // released before a device reset, which is why these are recreated afterwards.
    HRESULT CreateRenderTexture(IDirect3DDevice9* device, uint32_t width, uint32_t height, IDirect3DTexture9** out)
    {
        return device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, out,
                                     nullptr);
    }
}

void ReleaseGUIRenderTargets()
{
    ReleaseDeviceObject(g_pMiniMapRenderTexture);
    ReleaseDeviceObject(g_pGUIRenderTarget);
    ReleaseDeviceObject(g_pEntityScratchRenderTarget);
}

bool CreateGUIRenderTargets(IDirect3DDevice9* device)
{
    // Releasing first means a second call, for example after a reset, replaces the old targets
    // instead of overwriting live pointers.
    ReleaseGUIRenderTargets();
    const DisplayMode& mode = GetCurrentDisplayMode();
    // Sized to the current display mode. A failure here is only logged and creation goes on to the
    // minimap and scratch targets.
    if (FAILED(CreateRenderTexture(device, static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height),
                                   &g_pGUIRenderTarget)))
        WriteLogLine("CGameEngine::[ERROR: Failed to create GUI render target!]");
    if (FAILED(CreateRenderTexture(device, kGUI512Size, kGUI512Size, &g_pMiniMapRenderTexture)))
    {
        g_Console.Printf("Error - CCity::[FAILED D3DXCreateTexture() in LoadGUI(), InitProjectiveTextures]");
        return false;
    }
    if (FAILED(CreateRenderTexture(device, kEntityScratchSize, kEntityScratchSize, &g_pEntityScratchRenderTarget)))
    {
        g_Console.Printf("Error - [FAILED D3DXCreateTexture() in LoadGUI(), Entity Render Target Scratch Surface]");
        return false;
    }
    // The scratch target starts cleared to 0 instead of holding undefined default-pool contents.
    ClearTextureToColor(g_pEntityScratchRenderTarget, 0);
    return true;
}

void CGameEngine::InitProjectiveTextures()
{
    g_Console.Printf("CGameEngine::[Initializing Projective Textures...]");
    // Drops anything from an earlier init before recreating it.
    ReleaseProjectiveTextures(this);
    IDirect3DDevice9* device = m_D3D.m_pDevice;
    if (device == nullptr)
        return;
    for (int i = 0; i < PROJECTIVE_TEXTURE_COUNT; ++i)
        m_Package.LoadTexture(kTextureFiles[i], &g_pProjectiveTextures[i], 1, D3DPOOL_MANAGED, kMagenta);
    // Each failure returns at once, so everything after it in this order stays uncreated: lighting
    // texture, depth surface, GUI targets, territory texture.
    if (FAILED(CreateRenderTexture(device, kProjectedLightingSize, kProjectedLightingSize,
                                   &m_pProjectedLightingTexture)))
        return g_Console.Printf(
            "ERROR: CGameEngine::[FAILED D3DXCreateTexture() in InitProjectiveTextures() m_pProjectedLightingTexture]");
    // A 4096 x 4096 D24S8 depth-stencil surface with discard enabled. The near shadow pass binds
    // it as its depth surface.
    if (FAILED(device->CreateDepthStencilSurface(kProjectedDepthSize, kProjectedDepthSize, D3DFMT_D24S8,
                                                 D3DMULTISAMPLE_NONE, 0, true, &m_pProjectedZBuffer, nullptr)))
        return g_Console.Printf("CGameEngine::[ERROR: Failed to create m_pProjectedZBuffer!]");
    if (!CreateGUIRenderTargets(device))
        return;
    if (FAILED(CreateRenderTexture(device, kTerritorySize, kTerritorySize, &m_pTerritoryLightingTexture)))
        return g_Console.Printf(
            "ERROR: CGameEngine::[FAILED D3DXCreateTexture() in InitProjectiveTextures() m_pTerritoryLightingTexture]");
}

void ReleaseProjectiveTextures(CGameEngine* engine)
{
    // Goes through every slot in the set.
    for (IDirect3DTexture9*& texture : g_pProjectiveTextures)
        ReleaseDeviceObject(texture);
    ReleaseDeviceObject(engine->m_pProjectedLightingTexture);
    ReleaseDeviceObject(engine->m_pProjectedZBuffer);
    ReleaseDeviceObject(engine->m_pTerritoryLightingTexture);
    ReleaseGUIRenderTargets();
}

IDirect3DTexture9*   g_pNearShadowMap = nullptr;
bool                 g_bNearShadowMapSkipped = false;
NearShadowServices   g_NearShadowServices = {};

namespace
{
    IDirect3DSurface9* s_pNearShadowSurface = nullptr;
    const uint32_t kNearShadowSize = 2048;
    const float kDayFadeForCasters = 0.5f;

    const ShadowTargetMessages kNearShadowMessages = {
        "ERROR: Failed to create robot self-shadow shadow map in HDRRenderNearShadowMap()",
        "ERROR: Failed to get self-shadow shadow map surface in HDRRenderNearShadowMap()",
        "Error: m_pShadowMapSurf FAILED SetRenderTarget() in HDRRenderNearShadowMap()",
        "Error: m_pProjectedZBuffer FAILED SetDepthStencilSurface() in HDRRenderNearShadowMap()",
    };
}

// By day the casters around the eye are drawn in their shadow form; at night
// the map holds 0 everywhere, so nothing reads as shadowed by a sun that is
// not up. An indoor level has no sun: the map is left as it was.
void HDRRenderNearShadowMap()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    // Returns before touching the device when the frame is marked skipped, the level is indoors,
    // or the target cannot be made. MakeShadowTarget creates the map only on the first call and
    // reuses it after that.
    if (g_bNearShadowMapSkipped || g_HDRFrameInputs.indoorLevel || !device ||
        !MakeShadowTarget(device, kNearShadowSize, &g_pNearShadowMap, &s_pNearShadowSurface, kNearShadowMessages))
        return;
    // Saves target, depth and viewport here, and restores them when the function returns,
    // including the early return on a failed bind below.
    CSavedRenderTargets saved(device);
    if (!BindShadowTarget(device, s_pNearShadowSurface, g_Engine.m_pProjectedZBuffer, kNearShadowMessages))
        return;
    // The bind does not set a viewport, so it is set here to cover all 2048 x 2048 texels.
    D3DVIEWPORT9 viewport = { 0, 0, kNearShadowSize, kNearShadowSize, 0.0f, 1.0f };
    device->SetViewport(&viewport);
    // Casters are drawn once daySkyFade is at least 0.5. Example: 0.6 draws them, 0.4 only clears.
    if (g_SkyDomeInputs.daySkyFade >= kDayFadeForCasters)
    {
        // By day the map starts from white at depth 1, and the casters draw over it.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
        if (g_NearShadowServices.m_pfnDrawNearShadowCasters)
            g_NearShadowServices.m_pfnDrawNearShadowCasters();
    }
    else
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
}

void ReleaseNearShadowMap()
{
    // Once both pointers are cleared, the next frame's MakeShadowTarget creates the pair again.
    ReleaseDeviceObject(s_pNearShadowSurface);
    ReleaseDeviceObject(g_pNearShadowMap);
}
