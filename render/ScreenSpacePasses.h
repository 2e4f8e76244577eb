// render/ScreenSpacePasses.h
//
// The screen-space inputs of the HDR final pass: the early post-processing
// pass (depth-like data for depth of field and ambient occlusion), the
// half-resolution ambient-occlusion pass, and the heat-blur texture. Their
// device resources follow the engine's device lifecycle: SetupHeatBlur and the
// engine's LoadScreenSpaceShadows step (which loads the GPU-particle effect)
// run when the game is entered and after every reset; ReleaseHeatBlur,
// ReleaseScreenSpaceShadows and ReleasePostProcessResources run when device
// memory is released and before a reset.
//
// The heat-blur texture is a member of the engine object; the other textures
// are created lazily by their passes and dropped when their console variable
// is switched off. The early pass runs while depth of field or ambient
// occlusion is on, since the occlusion reads its depth; the final pass gets
// the post-processing texture only while depth of field is on.
//
// A failed target switch logs its line and skips the pass with the previous
// target, depth surface and viewport bound again.
//
// The pass sits below the landscape and the entities, so what it draws into
// the early target comes through g_ScreenSpaceServices, filled by the
// program.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

class CGameEngine;

const int kMaxHeatBlurSources = 200;

// A source of the heat shimmer (fires, exhausts); the world start and the
// session resets clear them all.
struct HeatBlurSource
{
    uint8_t     active;
    D3DXVECTOR3 position;
    float       size;
    double      startMs;
    double      lifeMs;
};
extern HeatBlurSource g_HeatBlurSources[kMaxHeatBlurSources];

struct ScreenSpaceServices
{
    // The scene in its post-process form into the bound early target: the
    // water's plane, the entities, 3D foliage, fence walls and buildings.
    void (*m_pfnDrawPostProcessScene)();
};
extern ScreenSpaceServices g_ScreenSpaceServices;

void EarlyZPassPostProcessing();
void RenderSSAO();
void SetupHeatBlur(CGameEngine* engine);               // releases, then loads the heat-blur texture
void ReleaseHeatBlur(CGameEngine* engine);
void ReleaseScreenSpaceShadows(CGameEngine* engine);   // releases the GPU-particle effect
// The post-processing and ambient-occlusion textures, and the two shadow maps
// made on first use (the near shadow map and the interior atlas), which a
// device reset must not outlive.
void ReleasePostProcessResources();
void ClearHeatBlurSources();

extern IDirect3DTexture9* g_pPostProcessingTexture;   // w x h, A16B16G16R16F
extern IDirect3DTexture9* g_pSSAOTexture;             // w/2 x h/2, G16R16
extern IDirect3DTexture9* g_pSSAOTextureBlurred;      // w/2 x h/2, A8R8G8B8

// The render target 0, depth surface and viewport of the device, taken when
// made and bound again by Restore (and when it goes out of scope).
class CSavedRenderTargets
{
public:
    explicit CSavedRenderTargets(IDirect3DDevice9* device);
    ~CSavedRenderTargets();
    void Restore();

private:
    IDirect3DDevice9*  m_pDevice;
    IDirect3DSurface9* m_pTarget = nullptr;
    IDirect3DSurface9* m_pDepth = nullptr;
    D3DVIEWPORT9       m_Viewport = {};
    bool               m_bRestored = false;
};

// A shadow map's square single-level R32F render target and its level-0
// surface, made when neither exists; false, with the failing step's line
// logged, when they cannot be made (nothing is kept then).
struct ShadowTargetMessages
{
    const char* textureFailure;
    const char* surfaceFailure;
    const char* bindFailure;
    const char* depthFailure;
};
bool MakeShadowTarget(IDirect3DDevice9* device, uint32_t size, IDirect3DTexture9** texture,
                      IDirect3DSurface9** surface, const ShadowTargetMessages& messages);
// Binds the surface as render target 0 and the depth surface; false, logged,
// when either fails.
bool BindShadowTarget(IDirect3DDevice9* device, IDirect3DSurface9* surface, IDirect3DSurface9* depth,
                      const ShadowTargetMessages& messages);
