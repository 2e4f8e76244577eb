/*
 * Owns the HDR renderer's device resources: the HDR effect and its per-mode technique handles, the
 * full-screen and reduced render targets, optional multisample surfaces, the tone-map chain, bloom
 * and adapted-luminance targets, and an RGBE8-encoded sky cube. The calls follow the device's
 * life. OnCreateDevice loads the effect, fills the technique table, probes R16F/R32F and builds
 * the sky cube. OnResetDevice sizes every target to the display mode and clears it to black.
 * OnLostDevice releases all targets, and OnDestroyDevice drops the effect and the handle table.
 * Every capability probe goes through the replaceable g_HDRCapsQueries table.
 */
#include "render/HDRFormats.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/TextureHelpers.h"
#include "platform/d3d9/D3DXTexture.h"
#include "render/SkyCubeEncoder.h"
#include "render/SkyDome.h"

#include <cstdio>

ID3DXEffect*       g_pHDREffect = nullptr;
// Scene, projectile, overlay and GPU-particle targets are full display size in the scene format.
// The lens-flare target is a quarter and the bright-pass target an eighth of each side.
IDirect3DTexture9* g_pSceneTexture = nullptr;
IDirect3DTexture9* g_pProjectileTexture = nullptr;
IDirect3DTexture9* g_pOverlayTexture = nullptr;
IDirect3DTexture9* g_pGPUParticleTexture = nullptr;
IDirect3DTexture9* g_pLensFlareTexture = nullptr;
IDirect3DTexture9* g_pBrightPassTexture = nullptr;
// Square tone-map targets of 1, 3, 9, 27 and 81 texels, in HDRToneMapFormat of the current mode.
IDirect3DTexture9* g_apToneMapTextures[kToneMapCount] = {};
IDirect3DTexture9* g_pBloomTexture = nullptr;
IDirect3DTexture9* g_pBloomTempTexture = nullptr;
// Two 1x1 A16B16G16R16F targets.
IDirect3DTexture9* g_pAdaptedLumCur = nullptr;
IDirect3DTexture9* g_pAdaptedLumLast = nullptr;
// Created only when multisampling is enabled and every surface succeeds; otherwise all three stay
// null.
IDirect3DSurface9* g_pSceneMSAASurface = nullptr;
IDirect3DSurface9* g_pSceneMSAADepthSurface = nullptr;
IDirect3DSurface9* g_pProjectileMSAASurface = nullptr;

// Rows are encoding modes and columns are technique words; a null entry means the effect has no
// technique of that name.
D3DXHANDLE  g_aHDRTechniques[HDR_MODE_COUNT][HDR_TECHNIQUE_COUNT] = {};
// Starts on the RGBE8 row, so g_pCurrentTechnique[word] picks that mode's technique.
D3DXHANDLE* g_pCurrentTechnique = g_aHDRTechniques[HDR_MODE_RGBE8];
int         g_HDREncodingMode = HDR_MODE_RGBE8;

uint8_t g_bSupportsR16F = 0, g_bSupportsR32F = 0;
uint8_t g_bSupportsD16 = 0, g_bSupportsD32 = 0, g_bSupportsD24X8 = 0;
uint8_t g_bUseMultiSample = 0;
D3DMULTISAMPLE_TYPE g_MultiSampleType = D3DMULTISAMPLE_NONE;
uint32_t            g_MultiSampleQuality = 0;
D3DFORMAT           g_HDRDepthFormat = D3DFMT_UNKNOWN;
double              g_LuminanceTimer = 0.0;

namespace
{
    // Modes 0 and 1 share the "FP16" names, so they use the same techniques and differ only in
    // tone-map format (R16F against R32F).
    const char* const kModeNames[HDR_MODE_COUNT] = { "FP16", "FP16", "RGB16", "RGBE8" };
    const char* const kTechniqueWords[HDR_TECHNIQUE_COUNT] = {
        "Scene", "DownScale2x2_Lum", "DownScale3x3", "DownScale3x3_BrightPass", "FinalPass",
    };
    // Each size is three times the one before, and index 0 is the 1x1 end of the chain.
    const uint32_t kToneMapSizes[kToneMapCount] = { 1, 3, 9, 27, 81 };

    // Technique handles are kept as names the effect itself owns, so they
    // stay valid while the effect lives.
    void FillTechniqueTable()
    {
        // Builds "<word>_<mode>" names, e.g. word 1 with mode 3 gives "DownScale2x2_Lum_RGBE8".
        // GetTechniqueByName returns null when the effect lacks that name.
        for (int mode = 0; mode < HDR_MODE_COUNT; ++mode)
        {
            for (int word = 0; word < HDR_TECHNIQUE_COUNT; ++word)
            {
                char name[64];
                snprintf(name, sizeof(name), "%s_%s", kTechniqueWords[word], kModeNames[mode]);
                g_aHDRTechniques[mode][word] = g_pHDREffect->GetTechniqueByName(name);
            }
        }
    }

    // Queries the IDirect3D9 that made the device, on adapter 0 with the HAL and an X8R8G8B8
    // adapter format. The reference GetDirect3D adds is released before returning.
    HRESULT DeviceCheckFormat(IDirect3DDevice9* device, uint32_t usage, D3DRESOURCETYPE type, D3DFORMAT format)
    {
        IDirect3D9* d3d = nullptr;
        if (FAILED(device->GetDirect3D(&d3d)) || !d3d)
            return E_FAIL;
        HRESULT hr = d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, format);
        d3d->Release();
        return hr;
    }

    HRESULT DeviceCheckDepthMatch(IDirect3DDevice9* device, D3DFORMAT targetFormat, D3DFORMAT depthFormat)
    {
        IDirect3D9* d3d = nullptr;
        if (FAILED(device->GetDirect3D(&d3d)) || !d3d)
            return E_FAIL;
        HRESULT hr = d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, targetFormat, depthFormat);
        d3d->Release();
        return hr;
    }

    // Same pattern for multisampling. qualityLevels receives the number of quality levels the
    // format supports at that type.
    HRESULT DeviceCheckMultiSample(IDirect3DDevice9* device, D3DFORMAT format, BOOL windowed, D3DMULTISAMPLE_TYPE type,
                                   uint32_t* qualityLevels)
    {
        IDirect3D9* d3d = nullptr;
        if (FAILED(device->GetDirect3D(&d3d)) || !d3d)
            return E_FAIL;
        HRESULT hr = d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, windowed, type, qualityLevels);
        d3d->Release();
        return hr;
    }

    // Nulls the pointer after releasing, so a repeated release, or a release of something never
    // made, is a no-op.
    template <typename T>
    void ReleaseObject(T*& object)
    {
        if (object)
        {
            object->Release();
            object = nullptr;
        }
    }

    // Falls back to windowed (1) when the swap chain or its present parameters cannot be read.
    BOOL IsWindowed(IDirect3DDevice9* device)
    {
        IDirect3DSwapChain9* chain = nullptr;
        D3DPRESENT_PARAMETERS params = {};
        if (FAILED(device->GetSwapChain(0, &chain)) || !chain)
            return 1;
        HRESULT hr = chain->GetPresentParameters(&params);
        chain->Release();
        return SUCCEEDED(hr) ? params.Windowed : 1;
    }

    HRESULT CreateTarget(IDirect3DDevice9* device, uint32_t width, uint32_t height, D3DFORMAT format,
                         IDirect3DTexture9** texture)
    {
        // A zero size becomes 1, so reduced targets on tiny displays still exist; a width of 6
        // gives 6 / 8 = 0 and then 1.
        if (width == 0)
            width = 1;
        if (height == 0)
            height = 1;
        return device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, texture,
                                     nullptr);
    }

    HRESULT CreateFullSetTargets(IDirect3DDevice9* device, uint32_t w, uint32_t h)
    {
        D3DFORMAT scene = HDRSceneFormat(g_HDREncodingMode);
        HRESULT hr;
        // Stops at the first failure. Targets made before it stay in their globals for
        // HDRFormatsOnLostDevice to release.
        if (FAILED(hr = CreateTarget(device, w, h, scene, &g_pSceneTexture)) ||
            FAILED(hr = CreateTarget(device, w, h, scene, &g_pProjectileTexture)) ||
            FAILED(hr = CreateTarget(device, w, h, scene, &g_pOverlayTexture)) ||
            FAILED(hr = CreateTarget(device, w, h, scene, &g_pGPUParticleTexture)) ||
            FAILED(hr = CreateTarget(device, w / 4, h / 4, scene, &g_pLensFlareTexture)) ||
            FAILED(hr = CreateTarget(device, w / 8, h / 8, D3DFMT_A8R8G8B8, &g_pBrightPassTexture)))
        {
            g_Console.Printf("HDRFormatsOnResetDevice() - ERROR! Failed to create a render target texture");
            return hr;
        }
        return S_OK;
    }

    void CheckDepthFormats(IDirect3DDevice9* device)
    {
        D3DFORMAT scene = HDRSceneFormat(g_HDREncodingMode);
        const D3DFORMAT kFormats[3] = { D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8 };
        uint8_t* const kFlags[3] = { &g_bSupportsD16, &g_bSupportsD32, &g_bSupportsD24X8 };
        // A depth format counts only if it is usable as a depth-stencil surface and also matches
        // the scene format.
        for (int i = 0; i < 3; ++i)
        {
            *kFlags[i] =
                SUCCEEDED(g_HDRCapsQueries.checkDeviceFormat(device, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                                             kFormats[i])) &&
                SUCCEEDED(g_HDRCapsQueries.checkDepthStencilMatch(device, scene, kFormats[i]));
        }
        // D16 is preferred, then D32, then D24X8. UNKNOWN means no match, which disables
        // multisampling.
        g_HDRDepthFormat = ChooseHDRDepthFormat(g_bSupportsD16, g_bSupportsD32, g_bSupportsD24X8);
    }

    void ChooseMultiSampleType(IDirect3DDevice9* device)
    {
        D3DFORMAT scene = HDRSceneFormat(g_HDREncodingMode);
        BOOL windowed = IsWindowed(device);
        // The loop does not break, so the last supported type wins. If 2 and 4 samples are
        // supported, 4 is chosen. The 2..4 casts line up with the sample-count enum values.
        for (uint32_t samples = 2; samples <= 4; ++samples)
        {
            uint32_t levels = 0;
            D3DMULTISAMPLE_TYPE type = static_cast<D3DMULTISAMPLE_TYPE>(samples);
            if (FAILED(g_HDRCapsQueries.checkMultiSampleType(device, scene, windowed, type, &levels)))
                continue;
            g_Console.Printf("CheckDeviceMultiSampleType == true");
            g_bUseMultiSample = 1;
            g_MultiSampleType = type;
            // Quality indices run from 0 to levels - 1, so this picks the highest one.
            g_MultiSampleQuality = levels > 0 ? levels - 1 : 0;
        }
    }

    void CreateMultiSampleSurfaces(IDirect3DDevice9* device, uint32_t w, uint32_t h)
    {
        D3DFORMAT scene = HDRSceneFormat(g_HDREncodingMode);
        g_Console.Printf("Create the Multi-Sample floating point render target");
        g_bUseMultiSample = 1;
        // The colour surface, depth surface and projectile surface are made in that order. Any
        // failure turns multisampling off and releases what was already made.
        if (FAILED(device->CreateRenderTarget(w, h, scene, g_MultiSampleType, g_MultiSampleQuality, 0,
                                              &g_pSceneMSAASurface, nullptr)))
        {
            g_Console.Printf("ERROR! CreateRenderTarget() Failed");
            g_bUseMultiSample = 0;
            return;
        }
        if (FAILED(device->CreateDepthStencilSurface(w, h, g_HDRDepthFormat, g_MultiSampleType, g_MultiSampleQuality,
                                                     1, &g_pSceneMSAADepthSurface, nullptr)))
        {
            g_Console.Printf("ERROR! CreateDepthStencilSurface() Failed");
            g_bUseMultiSample = 0;
            ReleaseObject(g_pSceneMSAASurface);
            return;
        }
        g_Console.Printf("Create the Particle Multi-Sample floating point render target");
        if (FAILED(device->CreateRenderTarget(w, h, scene, g_MultiSampleType, g_MultiSampleQuality, 0,
                                              &g_pProjectileMSAASurface, nullptr)))
        {
            g_Console.Printf("ERROR! CreateRenderTarget() Failed");
            g_bUseMultiSample = 0;
            ReleaseObject(g_pSceneMSAASurface);
            ReleaseObject(g_pSceneMSAADepthSurface);
        }
    }

    void SetUpMultiSampling(IDirect3DDevice9* device, uint32_t w, uint32_t h)
    {
        // Clears the previous reset's choice first, so a device that lost multisample support does
        // not keep stale flags.
        g_bUseMultiSample = 0;
        g_MultiSampleType = D3DMULTISAMPLE_NONE;
        g_MultiSampleQuality = 0;
        CheckDepthFormats(device);
        if (g_HDRDepthFormat == D3DFMT_UNKNOWN)
            return;
        ChooseMultiSampleType(device);
        // Only an exact zero in gv_msaa_amount turns multisampling off when the hardware supports
        // it.
        if (gv_msaa_amount == 0.0f || !g_bUseMultiSample)
        {
            g_bUseMultiSample = 0;
            return;
        }
        CreateMultiSampleSurfaces(device, w, h);
    }

    HRESULT CreateChainTargets(IDirect3DDevice9* device, uint32_t w, uint32_t h)
    {
        HRESULT hr;
        for (int i = 0; i < kToneMapCount; ++i)
        {
            // The tone-map chain uses the mode's own format, e.g. R32F for mode 1, not the scene
            // format.
            if (FAILED(hr = CreateTarget(device, kToneMapSizes[i], kToneMapSizes[i], HDRToneMapFormat(g_HDREncodingMode),
                                         &g_apToneMapTextures[i])))
            {
                g_Console.Printf("ERROR! Tonemap CreateTexture() Failed");
                return hr;
            }
        }
        // Bloom targets are one eighth of each side, so 1920x1080 gives 240x135.
        uint32_t bw = static_cast<uint32_t>(w * 0.125), bh = static_cast<uint32_t>(h * 0.125);
        if (FAILED(hr = CreateTarget(device, bw, bh, D3DFMT_A8R8G8B8, &g_pBloomTexture)) ||
            FAILED(hr = CreateTarget(device, bw, bh, D3DFMT_A8R8G8B8, &g_pBloomTempTexture)))
        {
            g_Console.Printf("ERROR! Bloom CreateTexture() Failed");
            return hr;
        }
        if (FAILED(hr = CreateTarget(device, 1, 1, D3DFMT_A16B16G16R16F, &g_pAdaptedLumCur)))
        {
            g_Console.Printf("HDRFormatsOnCreateDevice() - ERROR! Failed to create adapted luminance texture 1!");
            return hr;
        }
        if (FAILED(hr = CreateTarget(device, 1, 1, D3DFMT_A16B16G16R16F, &g_pAdaptedLumLast)))
        {
            g_Console.Printf("HDRFormatsOnCreateDevice() - ERROR! Failed to create adapted luminance texture 2");
            return hr;
        }
        return S_OK;
    }

    void FillLevelBlack(IDirect3DDevice9* device, IDirect3DTexture9* texture)
    {
        IDirect3DSurface9* surface = nullptr;
        // Null textures and failed surface lookups are skipped silently.
        if (!texture || FAILED(texture->GetSurfaceLevel(0, &surface)))
            return;
        // Opaque black: alpha 0xFF, colour 0.
        device->ColorFill(surface, nullptr, 0xFF000000);
        surface->Release();
    }

    void ClearTargetsToBlack(IDirect3DDevice9* device)
    {
        // The full set and the tone-map chain use ClearTextureToBlack. Bloom and luminance targets
        // are filled directly on level 0.
        IDirect3DTexture9* const kFullSet[] = { g_pSceneTexture, g_pProjectileTexture, g_pOverlayTexture,
                                                g_pGPUParticleTexture, g_pLensFlareTexture, g_pBrightPassTexture };
        for (IDirect3DTexture9* texture : kFullSet)
            ClearTextureToBlack(texture);
        for (IDirect3DTexture9* texture : g_apToneMapTextures)
            ClearTextureToBlack(texture);
        IDirect3DTexture9* const kFilled[] = { g_pBloomTexture, g_pBloomTempTexture, g_pAdaptedLumCur,
                                               g_pAdaptedLumLast };
        for (IDirect3DTexture9* texture : kFilled)
            FillLevelBlack(device, texture);
    }

    void LogCapabilities()
    {
        g_Console.Printf("HDRFormatsOnResetDevice() - SUCCESS!");
        g_Console.Printf("HDRFormatsOnResetDevice() -\tg_bSupportsR16F (%d)", g_bSupportsR16F);
        g_Console.Printf("HDRFormatsOnResetDevice() -\tg_bSupportsR32F (%d)", g_bSupportsR32F);
        g_Console.Printf("HDRFormatsOnResetDevice() -\tg_bSupportsD16 (%d)", g_bSupportsD16);
        g_Console.Printf("HDRFormatsOnResetDevice() -\tg_bSupportsD32 (%d)", g_bSupportsD32);
        g_Console.Printf("HDRFormatsOnResetDevice() -\tg_bSupportsD24X8 (%d)", g_bSupportsD24X8);
        g_Console.Printf("HDRFormatsOnResetDevice() -\tg_bUseMultiSample (%d)", g_bUseMultiSample);
    }

    HRESULT BuildSkyCube(IDirect3DDevice9* device)
    {
        IDirect3DCubeTexture9* loaded = nullptr;
        // Loads one mip level, unfiltered, as A16B16G16R16F into the scratch pool, for the
        // CPU-side RGBE8 encoding.
        HRESULT hr = D3DXCreateCubeTextureFromFileExA(device, "data\\textures\\blue_sky_clear.dds", D3DX_DEFAULT, 1, 0,
                                                      D3DFMT_A16B16G16R16F, D3DPOOL_SCRATCH, D3DX_FILTER_NONE,
                                                      D3DX_FILTER_NONE, 0, nullptr, nullptr, &loaded);
        if (FAILED(hr))
        {
            g_Console.Printf("HDRFormatsOnCreateDevice() - ERROR! Unable to load the sky cube 'data\\textures\\blue_sky_clear.dds'");
            return hr;
        }
        IDirect3DCubeTexture9* encoded = nullptr;
        hr = EncodeCubeTextureRGBE8(loaded, &encoded);
        // The loaded cube is released whether or not encoding succeeds.
        loaded->Release();
        if (FAILED(hr))
            return hr;
        // Only the RGBE8 sky record receives the cube.
        InitSkyRecord(&g_SkyRecords[HDR_MODE_RGBE8], encoded, device);
        return S_OK;
    }
}

// The default probes ask the real device. Assigning another table to g_HDRCapsQueries redirects
// every format, depth and multisample check here.
const HDRCapsQueries kDeviceHDRCapsQueries = { DeviceCheckFormat, DeviceCheckDepthMatch, DeviceCheckMultiSample };
HDRCapsQueries       g_HDRCapsQueries = kDeviceHDRCapsQueries;

void ResetHDRTechniqueTable()
{
    // Handles name techniques inside the effect, so they are cleared together with it, and the
    // mode returns to RGBE8.
    for (auto& row : g_aHDRTechniques)
        for (D3DXHANDLE& handle : row)
            handle = nullptr;
    g_HDREncodingMode = HDR_MODE_RGBE8;
    g_pCurrentTechnique = g_aHDRTechniques[HDR_MODE_RGBE8];
}

D3DFORMAT HDRSceneFormat(int mode)
{
    // Modes 0 and 1 use half-float RGBA, mode 2 16-bit integer RGBA and mode 3 A8R8G8B8.
    // Out-of-range modes also get A8R8G8B8.
    const D3DFORMAT kFormats[HDR_MODE_COUNT] = { D3DFMT_A16B16G16R16F, D3DFMT_A16B16G16R16F, D3DFMT_A16B16G16R16,
                                                 D3DFMT_A8R8G8B8 };
    return mode >= 0 && mode < HDR_MODE_COUNT ? kFormats[mode] : D3DFMT_A8R8G8B8;
}

D3DFORMAT HDRToneMapFormat(int mode)
{
    const D3DFORMAT kFormats[HDR_MODE_COUNT] = { D3DFMT_R16F, D3DFMT_R32F, D3DFMT_A16B16G16R16, D3DFMT_A8R8G8B8 };
    return mode >= 0 && mode < HDR_MODE_COUNT ? kFormats[mode] : D3DFMT_A8R8G8B8;
}

D3DFORMAT ChooseHDRDepthFormat(bool d16, bool d32, bool d24x8)
{
    if (d16)
        return D3DFMT_D16;
    if (d32)
        return D3DFMT_D32;
    if (d24x8)
        return D3DFMT_D24X8;
    return D3DFMT_UNKNOWN;
}

HRESULT HDRFormatsOnCreateDevice(IDirect3DDevice9* device)
{
    g_Console.Printf("HDRFormatsOnCreateDevice() - START");
    // A null device fails before anything is loaded.
    if (!device)
        return E_FAIL;
    HRESULT hr = D3DXCreateEffectFromFileA(device, "data\\shaders\\HDR.shader", nullptr, nullptr,
                                           D3DXSHADER_OPTIMIZATION_LEVEL3 | D3DXSHADER_PARTIALPRECISION, nullptr,
                                           &g_pHDREffect, nullptr);
    if (FAILED(hr) || !g_pHDREffect)
    {
        g_Console.Printf("HDRFormatsOnCreateDevice() - ERROR! Failed to load .shader file (HDRFormats.shader)");
        // Reports E_FAIL when the call claims success yet no effect came back.
        return FAILED(hr) ? hr : E_FAIL;
    }
    g_Console.Printf("HDRFormatsOnCreateDevice() - Loaded .fx file (HDRFormats.shader)");
    FillTechniqueTable();
    // These flags are stored and logged but do not select a mode here.
    g_bSupportsR16F = SUCCEEDED(g_HDRCapsQueries.checkDeviceFormat(device, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                                                   D3DFMT_R16F));
    g_bSupportsR32F = SUCCEEDED(g_HDRCapsQueries.checkDeviceFormat(device, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                                                   D3DFMT_R32F));
    // A sky-cube failure is returned, but the effect and the technique table stay loaded.
    if (FAILED(hr = BuildSkyCube(device)))
        return hr;
    g_Console.Printf("HDRFormatsOnCreateDevice() - SUCCESS!");
    return S_OK;
}

HRESULT HDRFormatsOnResetDevice(IDirect3DDevice9* device)
{
    g_Console.Printf("HDRFormatsOnResetDevice() - START");
    if (!device)
        return E_FAIL;
    // Sky records and the effect are reset before any target is made.
    for (SkyRecord& record : g_SkyRecords)
        ResetSkyRecord(&record);
    if (g_pHDREffect)
        g_pHDREffect->OnResetDevice();
    const DisplayMode& mode = GetCurrentDisplayMode();
    // The display size is clamped to at least 1 so the unsigned sizes below never come from zero
    // or negative values.
    uint32_t w = static_cast<uint32_t>(mode.width > 0 ? mode.width : 1);
    uint32_t h = static_cast<uint32_t>(mode.height > 0 ? mode.height : 1);
    g_Console.Printf("Creating texture render target textures...");
    HRESULT hr;
    if (FAILED(hr = CreateFullSetTargets(device, w, h)))
        return hr;
    // Runs after the full set because its depth and multisample checks use the scene format. Its
    // failures only disable multisampling; they never fail the reset.
    SetUpMultiSampling(device, w, h);
    if (FAILED(hr = CreateChainTargets(device, w, h)))
        return hr;
    ClearTargetsToBlack(device);
    LogCapabilities();
    return S_OK;
}

// Releases every render target and surface, including the multisample ones, so the device can be
// reset. The technique handles stay valid because the effect survives; it is only told the device
// is lost.
void HDRFormatsOnLostDevice()
{
    g_Console.Printf("HDRFormatsOnLostDevice()");
    for (SkyRecord& record : g_SkyRecords)
        LoseSkyRecord(&record);
    if (g_pHDREffect)
        g_pHDREffect->OnLostDevice();
    // Lists the targets by address so ReleaseObject can null each global.
    IDirect3DTexture9** const kTextures[] = {
        &g_pSceneTexture, &g_pProjectileTexture, &g_pOverlayTexture, &g_pGPUParticleTexture, &g_pLensFlareTexture,
        &g_pBrightPassTexture, &g_pBloomTexture, &g_pBloomTempTexture, &g_pAdaptedLumCur, &g_pAdaptedLumLast,
    };
    for (IDirect3DTexture9** texture : kTextures)
        ReleaseObject(*texture);
    for (IDirect3DTexture9*& texture : g_apToneMapTextures)
        ReleaseObject(texture);
    ReleaseObject(g_pSceneMSAASurface);
    ReleaseObject(g_pSceneMSAADepthSurface);
    ReleaseObject(g_pProjectileMSAASurface);
}

void HDRFormatsOnDestroyDevice()
{
    g_Console.Printf("HDRFormatsOnDestroyDevice()");
    // Sky records are destroyed before the effect is released and the handle table is cleared.
    for (SkyRecord& record : g_SkyRecords)
        DestroySkyRecord(&record);
    ReleaseObject(g_pHDREffect);
    ResetHDRTechniqueTable();
}
