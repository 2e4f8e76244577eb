// The passes of the HDR chain between the scene and the final pass, and the
// screen quad they all draw with. Each pass binds its own target and leaves
// render target 0 as it found it.
#include "render/HDRFormats.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "render/HDRFrameHooks.h"
#include "render/HDRSampleOffsets.h"

#include <algorithm>
#include <cmath>

namespace
{
    // One pre-transformed corner (a screen position with rhw) and one texture pair, matching the
    // XYZRHW | TEX1 format that DrawScreenQuad sets.
    struct ScreenQuadVertex
    {
        float x, y, z, rhw;
        float u, v;
    };

    // Binds level 0 of `texture` as render target 0 with a viewport over all
    // of it and no depth surface (the chain reads no depth, and a smaller
    // depth surface would clip the larger tone-map targets), and gives back
    // the previous target, depth and viewport for RestoreTarget.
    struct SavedTarget
    {
        // These are references taken by the Get calls in BindTextureTarget. RestoreTarget gives
        // them back, so every bind must be paired with exactly one restore.
        IDirect3DSurface9* surface = nullptr;
        IDirect3DSurface9* depth = nullptr;
        D3DVIEWPORT9       viewport = {};
    };

    SavedTarget BindTextureTarget(IDirect3DDevice9* device, IDirect3DTexture9* texture)
    {
        SavedTarget previous;
        device->GetRenderTarget(0, &previous.surface);
        device->GetViewport(&previous.viewport);
        device->GetDepthStencilSurface(&previous.depth);
        // The depth surface is dropped even when the texture's surface cannot be had; in that case
        // the previous target and viewport stay in place.
        device->SetDepthStencilSurface(nullptr);
        IDirect3DSurface9* surface = nullptr;
        if (SUCCEEDED(texture->GetSurfaceLevel(0, &surface)))
        {
            D3DSURFACE_DESC desc = {};
            surface->GetDesc(&desc);
            device->SetRenderTarget(0, surface);
            D3DVIEWPORT9 whole = { 0, 0, desc.Width, desc.Height, 0.0f, 1.0f };
            device->SetViewport(&whole);
            // Released right away, because while the surface is bound as the target the device
            // holds its own reference.
            surface->Release();
        }
        return previous;
    }

    void RestoreTarget(IDirect3DDevice9* device, const SavedTarget& previous)
    {
        // Depth goes back first, even when it was null. A null saved target leaves the chain's
        // target and viewport bound.
        device->SetDepthStencilSurface(previous.depth);
        if (previous.depth)
            previous.depth->Release();
        if (!previous.surface)
            return;
        device->SetRenderTarget(0, previous.surface);
        device->SetViewport(&previous.viewport);
        previous.surface->Release();
    }

    // Point sampling, clamped at the edges: a tap past the edge of a small
    // chain texture must read the edge texel, not the far side.
    void SetPointSampling(IDirect3DDevice9* device, uint32_t stage)
    {
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }


    void LevelSize(IDirect3DTexture9* texture, uint32_t* width, uint32_t* height)
    {
        D3DSURFACE_DESC desc = {};
        // A failed query leaves the sizes at zero, and the offset builders refuse zero sizes.
        texture->GetLevelDesc(0, &desc);
        *width = desc.Width;
        *height = desc.Height;
    }

    // Runs one down-scale pass. It sets all 16 offset slots and reads `source` on stage 0 with
    // point sampling and clamping. It unbinds the source afterwards, so the texture is not still
    // on a stage when a later pass renders into it.
    void RunDownScale(IDirect3DDevice9* device, IDirect3DTexture9* target, IDirect3DTexture9* source,
                      D3DXHANDLE technique, const D3DXVECTOR2* offsets)
    {
        SavedTarget previous = BindTextureTarget(device, target);
        g_pHDREffect->SetTechnique(technique);
        g_pHDREffect->SetValue("g_avSampleOffsets", offsets, sizeof(D3DXVECTOR2) * kHDRSampleSlots);
        device->SetTexture(0, source);
        SetPointSampling(device, 0);
        DrawTechniqueQuad();
        device->SetTexture(0, nullptr);
        RestoreTarget(device, previous);
    }

    // The level heading of the view: the normal of the plane ahead.
    float LensScratchLerp(const D3DXVECTOR3& heading, const D3DXVECTOR3& sunPosition)
    {
        D3DXVECTOR3 toSun(-sunPosition.x, -sunPosition.y, -sunPosition.z);
        D3DXVec3Normalize(&toSun, &toSun);
        float facing = D3DXVec3Dot(&heading, &toSun);
        // For a unit heading, the result runs from 0.5 when looking straight away from the sun
        // (facing -1), through 0.25 side-on, down to the 0.1 floor, which is reached once facing
        // toward the sun is 0.6 or more.
        return std::max(0.25f * (1.0f - facing), 0.1f);
    }
}

float ComputeMonochromeLerp(bool dead, double now, double deathTime)
{
    if (!dead)
        return 0.0f;
    // Zero while alive. After death it waits one second, then climbs linearly over 2.5 s and stops
    // at 0.65: 2250 ms after death gives 0.5, and the cap is reached at 2625 ms.
    return static_cast<float>(std::clamp((now - deathTime - 1000.0) / 2500.0, 0.0, 0.65));
}

float ComputeLensScratchLerp(const D3DXVECTOR3& heading, const D3DXVECTOR3& sunPosition)
{
    return LensScratchLerp(heading, sunPosition);
}

float ComputeAdaptationElapsed(double now, double lastTime)
{
    // Caps the step fed to the adaptation at 500 ms, so a long gap between frames moves the
    // adaptation by at most half a second's worth.
    return static_cast<float>(std::min(now - lastTime, 500.0));
}

// Runs every pass of the technique the caller set on g_pHDREffect. Each pass draws one quad over
// the whole current target, with texture coordinates 0..1.
void DrawTechniqueQuad()
{
    uint32_t passes = 0;
    g_pHDREffect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        g_pHDREffect->BeginPass(pass);
        DrawScreenQuad(0.0f, 0.0f, 1.0f, 1.0f);
        g_pHDREffect->EndPass();
    }
    g_pHDREffect->End();
}

void DrawScreenQuad(float leftU, float topV, float rightU, float bottomV)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device)
        return;
    // Without a readable target, the quad is 1 x 1 pixel.
    float w = 1.0f, h = 1.0f;
    IDirect3DSurface9* target = nullptr;
    if (SUCCEEDED(device->GetRenderTarget(0, &target)) && target)
    {
        D3DSURFACE_DESC desc = {};
        target->GetDesc(&desc);
        target->Release();
        w = static_cast<float>(desc.Width);
        h = static_cast<float>(desc.Height);
    }
    // The corners are shifted by half a pixel so that texel centres meet pixel centres under
    // Direct3D 9's rasterisation rules. The strip order (top-left, top-right, bottom-left,
    // bottom-right) gives the two triangles.
    const ScreenQuadVertex quad[4] = {
        { -0.5f, -0.5f, 0.5f, 1.0f, leftU, topV },
        { w - 0.5f, -0.5f, 0.5f, 1.0f, rightU, topV },
        { -0.5f, h - 0.5f, 0.5f, 1.0f, leftU, bottomV },
        { w - 0.5f, h - 0.5f, 0.5f, 1.0f, rightU, bottomV },
    };
    // Depth testing is off for the quad and is turned on again afterwards, whatever it was before.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenQuadVertex));
    device->SetRenderState(D3DRS_ZENABLE, 1);
}

// Reduces the scene to the measured luminance. The scene goes into the last tone-map texture with
// the 2x2 luminance taps, then each texture i+1 is shrunk with 3x3 taps into texture i. The chain
// ends at index 0, which CalculateAdaptedLuminance and RenderBrightPass read. A missing texture
// stops the chain with E_FAIL and leaves the levels already written.
HRESULT MeasureLuminance()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device || !g_pHDREffect || !g_pSceneTexture || !g_apToneMapTextures[kToneMapCount - 1])
        return E_FAIL;
    D3DXVECTOR2 offsets[kHDRSampleSlots];
    uint32_t sw = 0, sh = 0, tw = 0, th = 0;
    LevelSize(g_pSceneTexture, &sw, &sh);
    LevelSize(g_apToneMapTextures[kToneMapCount - 1], &tw, &th);
    GetSampleOffsets_DownScale2x2_Lum(sw, sh, tw, th, offsets);
    RunDownScale(device, g_apToneMapTextures[kToneMapCount - 1], g_pSceneTexture,
                 g_pCurrentTechnique[HDR_TECHNIQUE_DOWNSCALE2X2_LUM], offsets);
    for (int i = kToneMapCount - 2; i >= 0; --i)
    {
        if (!g_apToneMapTextures[i] || !g_apToneMapTextures[i + 1])
            return E_FAIL;
        // The 3x3 taps use the source's size, so they sit one source texel apart.
        LevelSize(g_apToneMapTextures[i + 1], &sw, &sh);
        GetSampleOffsets_DownScale3x3(sw, sh, offsets);
        RunDownScale(device, g_apToneMapTextures[i], g_apToneMapTextures[i + 1],
                     g_pCurrentTechnique[HDR_TECHNIQUE_DOWNSCALE3X3], offsets);
    }
    return S_OK;
}

HRESULT CalculateAdaptedLuminance()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device || !g_pHDREffect || !g_pAdaptedLumCur || !g_pAdaptedLumLast || !g_apToneMapTextures[0])
        return E_FAIL;
    // Ping-pong: after the swap, Last holds the previous frame's result, which is read on stage 0,
    // and this pass overwrites Cur.
    std::swap(g_pAdaptedLumCur, g_pAdaptedLumLast);
    SavedTarget previous = BindTextureTarget(device, g_pAdaptedLumCur);
    g_pHDREffect->SetTechnique("CalculateAdaptedLum");
    double now = GetTimerTime();
    g_pHDREffect->SetFloat("g_fElapsedTime", ComputeAdaptationElapsed(now, g_LuminanceTimer));
    // The timer is stamped here, so the elapsed time is the gap between two adaptation passes.
    g_LuminanceTimer = now;
    const HDRFrameInputs& in = g_HDRFrameInputs;
    g_pHDREffect->SetFloat("g_NightTomemapLerp", in.nightToneMapLerp);
    g_pHDREffect->SetFloat("g_MonochromeLerp", ComputeMonochromeLerp(in.controlledDead, now, in.controlledDeathTime));
    D3DXVECTOR3 heading(g_Engine.m_ViewPlaneAhead.a, g_Engine.m_ViewPlaneAhead.b, g_Engine.m_ViewPlaneAhead.c);
    g_pHDREffect->SetFloat("g_LensScratchLerp", LensScratchLerp(heading, in.sunPosition));
    device->SetTexture(0, g_pAdaptedLumLast);
    device->SetTexture(1, g_apToneMapTextures[0]);
    SetPointSampling(device, 0);
    SetPointSampling(device, 1);
    DrawTechniqueQuad();
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    RestoreTarget(device, previous);
    return S_OK;
}

HRESULT RenderBrightPass()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device || !g_pHDREffect || !g_pBrightPassTexture || !g_pSceneTexture || !g_apToneMapTextures[0])
        return E_FAIL;
    const DisplayMode& mode = GetCurrentDisplayMode();
    D3DXVECTOR2 offsets[kHDRSampleSlots];
    // The offsets are built for a source of half the display mode, not the scene texture's own
    // size. The max(..., 1) keeps a display under 2 pixels from handing the builder a zero. A 1920
    // x 1080 mode gives taps of ±1/960 and ±1/540.
    GetSampleOffsets_DownScale3x3(static_cast<uint32_t>(std::max(mode.width / 2, 1)),
                                  static_cast<uint32_t>(std::max(mode.height / 2, 1)), offsets);
    SavedTarget previous = BindTextureTarget(device, g_pBrightPassTexture);
    g_pHDREffect->SetTechnique(g_pCurrentTechnique[HDR_TECHNIQUE_DOWNSCALE3X3_BRIGHT]);
    g_pHDREffect->SetValue("g_avSampleOffsets", offsets, sizeof(offsets));
    device->SetTexture(0, g_pSceneTexture);
    device->SetTexture(1, g_apToneMapTextures[0]);
    // Only stage 0 gets its samplers set here. Stage 1, which holds the measured luminance, keeps
    // whatever states it already has.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    DrawTechniqueQuad();
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    RestoreTarget(device, previous);
    return S_OK;
}

namespace
{
    // Runs one direction of the separable bloom. The 1-D taps (deviation 3, multiplier 1.25),
    // built from the source's width or height, become (t, 0) or (0, t) offsets, and the 16 weights
    // are uploaded with them.
    void RunBloomDirection(IDirect3DDevice9* device, IDirect3DTexture9* target, IDirect3DTexture9* source,
                           bool alongX)
    {
        uint32_t w = 0, h = 0;
        LevelSize(source, &w, &h);
        float taps[kHDRSampleSlots];
        D3DXVECTOR4 weights[kHDRSampleSlots];
        GetSampleOffsets_Bloom(alongX ? w : h, taps, weights, 3.0f, 1.25f);
        D3DXVECTOR2 offsets[kHDRSampleSlots];
        for (int i = 0; i < kHDRSampleSlots; ++i)
            offsets[i] = alongX ? D3DXVECTOR2(taps[i], 0.0f) : D3DXVECTOR2(0.0f, taps[i]);
        SavedTarget previous = BindTextureTarget(device, target);
        g_pHDREffect->SetTechnique("Bloom");
        g_pHDREffect->SetValue("g_avSampleOffsets", offsets, sizeof(offsets));
        g_pHDREffect->SetValue("g_avSampleWeights", weights, sizeof(weights));
        device->SetTexture(0, source);
        SetPointSampling(device, 0);
        DrawTechniqueQuad();
        device->SetTexture(0, nullptr);
        RestoreTarget(device, previous);
    }
}

HRESULT RenderBloom()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    // A missing effect returns -1, a failing HRESULT that is distinct from E_FAIL.
    if (!g_pHDREffect)
        return -1;
    if (!device || !g_pBloomTexture || !g_pBloomTempTexture || !g_pBrightPassTexture)
        return E_FAIL;
    // Blurs the bright pass horizontally into the temporary texture, then vertically into the
    // bloom texture. Together the two 1-D passes give a 2-D Gaussian glow.
    RunBloomDirection(device, g_pBloomTempTexture, g_pBrightPassTexture, true);
    RunBloomDirection(device, g_pBloomTexture, g_pBloomTempTexture, false);
    return S_OK;
}
