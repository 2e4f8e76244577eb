/*
 * Runs the screen-space passes and publishes their results to the final pass.
 * EarlyZPassPostProcessing draws the scene into a full-screen 16-bit float target. RenderSSAO
 * reads that target to compute half-resolution occlusion and then blurs it. Targets are created on
 * first need and released when their console variable turns off, and every pass ends with
 * PublishFinalTextures. CSavedRenderTargets saves the device's target, depth and viewport for each
 * pass and restores them. MakeShadowTarget and BindShadowTarget create and bind the shadow map
 * targets that other passes use.
 */
#include "render/ScreenSpacePasses.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/GPUParticles.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/HDRFrameHooks.h"
#include "render/LensFlares.h"
#include "render/Lights.h"
#include "render/ProjectiveTextures.h"

#include <algorithm>
#include <cstdio>

HeatBlurSource      g_HeatBlurSources[kMaxHeatBlurSources];
ScreenSpaceServices g_ScreenSpaceServices = {};
IDirect3DTexture9*  g_pPostProcessingTexture = nullptr;
IDirect3DTexture9*  g_pSSAOTexture = nullptr;
IDirect3DTexture9*  g_pSSAOTextureBlurred = nullptr;

namespace
{
    const char kHeatBlurFile[] = "data\\textures\\lod%d\\heatblurtexture.tga";
    const int  kHeatBlurLevel = 1;
    const D3DCOLOR kMagenta = 0xFFFF00FF;
    const uint32_t kSSAONoiseStage = 7;
    const uint32_t kPostProcessingStage = 4;

    void ScreenSize(uint32_t* w, uint32_t* h)
    {
        // Each dimension is clamped to at least 1, so a zero-sized display mode never requests a
        // zero-sized texture.
        const DisplayMode& mode = GetCurrentDisplayMode();
        *w = static_cast<uint32_t>(std::max(mode.width, 1));
        *h = static_cast<uint32_t>(std::max(mode.height, 1));
    }

    bool MakeTarget(IDirect3DDevice9* device, uint32_t w, uint32_t h, D3DFORMAT format, IDirect3DTexture9** out,
                    const char* failure)
    {
        // An existing target is kept as it is, so creation happens only on the first call after a
        // release.
        if (*out)
            return true;
        if (SUCCEEDED(device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, out, nullptr)))
            return true;
        *out = nullptr;
        g_Console.Printf("%s", failure);
        return false;
    }

    // Binds level 0 of the texture as render target 0; false, logged, when
    // the surface cannot be taken or bound.
    bool BindLevel0(IDirect3DDevice9* device, IDirect3DTexture9* texture, const char* failure)
    {
        IDirect3DSurface9* surface = nullptr;
        // The surface reference is released right after binding; the device keeps its own
        // reference to the bound render target.
        bool bound = SUCCEEDED(texture->GetSurfaceLevel(0, &surface)) &&
                     SUCCEEDED(device->SetRenderTarget(0, surface));
        if (surface)
            surface->Release();
        if (!bound)
            g_Console.Printf("%s", failure);
        return bound;
    }

    void PublishFinalTextures()
    {
        HDRFinalPassTextures& final = g_HDRFinalPassTextures;
        // The depth-of-field target is published only while gv_dof is on, even though it is also
        // kept alive for the occlusion pass.
        final.postProcessing = gv_dof != 0.0f ? g_pPostProcessingTexture : nullptr;
        final.ssaoBlurred = gv_ssao != 0.0f ? g_pSSAOTextureBlurred : nullptr;
        final.heatBlur = g_Engine.m_pHeatBlurTexture;
        final.vignette = g_pProjectiveTextures[PROJECTIVE_TEXTURE_VIGNETTE];
        // The final pass darkens by the occlusion only while it exists.
        if (g_pHDREffect)
            g_pHDREffect->SetBool("doSSAO", final.ssaoBlurred != nullptr && !g_HDRFrameInputs.mainMenu);
    }
}

CSavedRenderTargets::CSavedRenderTargets(IDirect3DDevice9* device) : m_pDevice(device)
{
    // Each Get call adds a reference, and Restore releases it once the original state is back.
    device->GetRenderTarget(0, &m_pTarget);
    device->GetDepthStencilSurface(&m_pDepth);
    device->GetViewport(&m_Viewport);
}

CSavedRenderTargets::~CSavedRenderTargets()
{
    Restore();
}

void CSavedRenderTargets::Restore()
{
    // The flag makes Restore run once, so an explicit call followed by the destructor neither sets
    // the state twice nor releases twice.
    if (m_bRestored)
        return;
    m_bRestored = true;
    m_pDevice->SetRenderTarget(0, m_pTarget);
    m_pDevice->SetDepthStencilSurface(m_pDepth);
    m_pDevice->SetViewport(&m_Viewport);
    if (m_pTarget)
        m_pTarget->Release();
    if (m_pDepth)
        m_pDepth->Release();
}

bool MakeShadowTarget(IDirect3DDevice9* device, uint32_t size, IDirect3DTexture9** texture,
                      IDirect3DSurface9** surface, const ShadowTargetMessages& messages)
{
    // If either object already exists, nothing is created; the call succeeds only when both exist.
    if (*texture || *surface)
        return *texture && *surface;
    if (FAILED(device->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, texture,
                                     nullptr)))
    {
        *texture = nullptr;
        g_Console.Printf("%s", messages.textureFailure);
        return false;
    }
    if (FAILED((*texture)->GetSurfaceLevel(0, surface)))
    {
        *surface = nullptr;
        g_Console.Printf("%s", messages.surfaceFailure);
        // Releases the new texture, so a failure leaves both pointers null and the next call
        // retries from scratch.
        ReleaseDeviceObject(*texture);
        return false;
    }
    return true;
}

bool BindShadowTarget(IDirect3DDevice9* device, IDirect3DSurface9* surface, IDirect3DSurface9* depth,
                      const ShadowTargetMessages& messages)
{
    // Only target 0 and the depth surface are set. The caller chooses the viewport.
    if (FAILED(device->SetRenderTarget(0, surface)))
    {
        g_Console.Printf("%s", messages.bindFailure);
        return false;
    }
    if (FAILED(device->SetDepthStencilSurface(depth)))
    {
        g_Console.Printf("%s", messages.depthFailure);
        return false;
    }
    return true;
}

void EarlyZPassPostProcessing()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    // g_bDOFEnabled is set every frame, before any early return.
    g_bDOFEnabled = gv_dof != 0.0f ? 1 : 0;
    // The occlusion pass reads this target, so it stays while either is on.
    if (gv_dof == 0.0f && gv_ssao == 0.0f)
    {
        ReleaseDeviceObject(g_pPostProcessingTexture);
        PublishFinalTextures();
        return;
    }
    uint32_t w, h;
    ScreenSize(&w, &h);
    // If there is no device or no target, only the publish runs, and nothing is drawn this frame.
    if (!device || !MakeTarget(device, w, h, D3DFMT_A16B16G16R16F, &g_pPostProcessingTexture,
                               "EarlyZPassPostProcessing() - ERROR! Failed to create post processing texture!"))
        return PublishFinalTextures();
    CSavedRenderTargets saved(device);
    D3DVIEWPORT9 viewport = { 0, 0, w, h, 0.0f, 1.0f };
    device->SetViewport(&viewport);
    if (BindLevel0(device, g_pPostProcessingTexture,
                   "Error - CGameEngine::[g_pPostProcessingTexture FAILED GetSurfaceLevel() in "
                   "EarlyZPassPostProcessing()]"))
    {
        // Cleared to white with depth 1 before the scene draws.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
        if (g_ScreenSpaceServices.m_pfnDrawPostProcessScene)
            g_ScreenSpaceServices.m_pfnDrawPostProcessScene();
    }
    // Restored before publishing, so the device is already back on its own target when the
    // final-pass textures change.
    saved.Restore();
    PublishFinalTextures();
}

namespace
{
    void RunSSAOPasses(IDirect3DDevice9* device, uint32_t w, uint32_t h)
    {
        // If the first bind fails, neither pass draws and the blurred target keeps its previous
        // contents.
        if (!BindLevel0(device, g_pSSAOTexture,
                        "Error - CGameEngine::[g_pSSAOTexture FAILED GetSurfaceLevel() in RenderSSAO()]"))
            return;
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        // Pass 1 reads the scene target from stage 4 and the noise texture from stage 7.
        device->SetTexture(kPostProcessingStage, g_pPostProcessingTexture);
        device->SetTexture(kSSAONoiseStage, g_pProjectiveTextures[PROJECTIVE_TEXTURE_SSAO_NOISE]);
        D3DXVECTOR2 offset(0.0f, 0.0f), resolution(static_cast<float>(w), static_cast<float>(h));
        g_pHDREffect->SetValue("g_SSAO_SampleRandomOffset", &offset, sizeof(offset));
        g_pHDREffect->SetValue("g_SSAO_Resolution", &resolution, sizeof(resolution));
        g_pHDREffect->SetTechnique("SSAO");
        DrawTechniqueQuad();
        if (!BindLevel0(device, g_pSSAOTextureBlurred,
                        "Error - CGameEngine::[g_pSSAOTextureBlurred FAILED GetSurfaceLevel() in RenderSSAO()]"))
            return;
        // Pass 2 reads the raw occlusion from stage 7, in place of the noise, and writes the
        // blurred result.
        device->SetTexture(kSSAONoiseStage, g_pSSAOTexture);
        g_pHDREffect->SetTechnique("SSAO_Blur");
        DrawTechniqueQuad();
    }
}

void RenderSSAO()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    g_bSSAOEnabled = gv_ssao != 0.0f ? 1 : 0;
    if (gv_ssao == 0.0f)
    {
        ReleaseDeviceObject(g_pSSAOTexture);
        ReleaseDeviceObject(g_pSSAOTextureBlurred);
        PublishFinalTextures();
        return;
    }
    uint32_t w, h;
    ScreenSize(&w, &h);
    // Occlusion runs at half resolution, each side at least 1. Example: 1920 x 1080 becomes 960 x
    // 540.
    w = std::max(w / 2, 1u), h = std::max(h / 2, 1u);
    if (!device || !g_pHDREffect ||
        !MakeTarget(device, w, h, D3DFMT_G16R16, &g_pSSAOTexture,
                    "RenderSSAO() - ERROR! Failed to create SSAO texture!") ||
        !MakeTarget(device, w, h, D3DFMT_A8R8G8B8, &g_pSSAOTextureBlurred,
                    "RenderSSAO() - ERROR! Failed to create blurred SSAO texture!"))
        return PublishFinalTextures();
    CSavedRenderTargets saved(device);
    D3DVIEWPORT9 viewport = { 0, 0, w, h, 0.0f, 1.0f };
    device->SetViewport(&viewport);
    RunSSAOPasses(device, w, h);
    // Stages 4 and 7 are cleared after the passes, so the post-processing and occlusion textures
    // are no longer bound as inputs.
    device->SetTexture(kPostProcessingStage, nullptr);
    device->SetTexture(kSSAONoiseStage, nullptr);
    saved.Restore();
    PublishFinalTextures();
}

void SetupHeatBlur(CGameEngine* engine)
{
    ReleaseHeatBlur(engine);
    char name[128];
    // The lod directory comes from kHeatBlurLevel: level 1 gives
    // data\textures\lod1\heatblurtexture.tga.
    std::snprintf(name, sizeof name, kHeatBlurFile, kHeatBlurLevel);
    engine->m_Package.LoadTexture(name, &engine->m_pHeatBlurTexture, 1, D3DPOOL_MANAGED, kMagenta);
    PublishFinalTextures();
}

void ReleaseHeatBlur(CGameEngine* engine)
{
    ReleaseDeviceObject(engine->m_pHeatBlurTexture);
    // Cleared here as well, so the final pass does not keep the released texture.
    g_HDRFinalPassTextures.heatBlur = nullptr;
}

void ReleaseScreenSpaceShadows(CGameEngine* /*engine*/)
{
    if (g_pGPUParticleEffect)
        g_pGPUParticleEffect->Release();
    g_pGPUParticleEffect = nullptr;
}

void ReleasePostProcessResources()
{
    ReleaseDeviceObject(g_pPostProcessingTexture);
    ReleaseDeviceObject(g_pSSAOTexture);
    ReleaseDeviceObject(g_pSSAOTextureBlurred);
    // The published pointers are nulled together with the textures, so the final pass does not
    // read released targets before the next publish.
    g_HDRFinalPassTextures.postProcessing = nullptr;
    g_HDRFinalPassTextures.ssaoBlurred = nullptr;
    ReleaseNearShadowMap();
    ReleaseInteriorShadowAtlas();
    ReleaseLensFlareTextures();
}

void ClearHeatBlurSources()
{
    // Every slot is reset to a value-initialised HeatBlurSource.
    for (HeatBlurSource& source : g_HeatBlurSources)
        source = HeatBlurSource{};
}
