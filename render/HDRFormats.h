// render/HDRFormats.h
//
// The HDR effect "data\shaders\HDR.shader" and every render target of the HDR
// frame: the scene, projectile, overlay, GPU-particle and lens-flare targets,
// the tone-map chain, bloom, adapted luminance and the multisampled surfaces,
// and the four passes between the scene and the final pass: luminance
// down-scale, adapted luminance, bright pass and bloom. The scene is kept in
// the RGBE8 encoding (mode 3) in plain A8R8G8B8 targets.
//
// Device lifecycle, driven by the engine: entering the game and every reset
// run OnLostDevice, OnDestroyDevice, OnCreateDevice, OnResetDevice in that
// order; releasing all device memory (and the start of a reset) runs
// OnLostDevice then OnDestroyDevice. The effect and the sky cube live from
// create to destroy, the targets from reset to the next lost-device call.
// A lost-device call releases every target, so a reset never finds one left.
//
// Depth: only the multisampled scene has a depth surface of its own
// (g_pSceneMSAADepthSurface, with the scene's sample count). Every other
// target is drawn with a depth surface of its own kind: the multisampled
// projectile surface with the multisampled depth, the plain full-size targets
// with the device's own depth, the overlay with none. A multisampled depth
// surface bound under a plain target makes every draw into it fail.
//
// Capabilities are asked through g_HDRCapsQueries (the device's Direct3D
// object by default); tests install fakes there to choose what the "device"
// supports.
//
// g_pHDREffect is also the final pass's effect: the headset code sets the
// per-eye lens-distortion parameters on it. The engine's render step skips the
// HDR frame while g_pSceneTexture is missing.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"

#include <cstdint>

HRESULT HDRFormatsOnCreateDevice(IDirect3DDevice9* device);   // negative on failure
HRESULT HDRFormatsOnResetDevice(IDirect3DDevice9* device);    // negative on failure
void    HDRFormatsOnLostDevice();
void    HDRFormatsOnDestroyDevice();

// The passes of the chain, in the order the frame runs them.
HRESULT MeasureLuminance();
HRESULT CalculateAdaptedLuminance();
HRESULT RenderBrightPass();
HRESULT RenderBloom();

// One pre-transformed quad over the whole of render target 0 with the given
// texture coordinates, corners at -0.5 (the half-pixel rule); depth test off
// while it draws.
void DrawScreenQuad(float leftU, float topV, float rightU, float bottomV);
// Runs every pass of g_pHDREffect's current technique with one full quad.
void DrawTechniqueQuad();

// Encoding modes, one row of techniques each; only RGBE8 runs.
enum HDREncodingMode : int
{
    HDR_MODE_FP16       = 0,
    HDR_MODE_FP16_R32F  = 1,   // FP16 names, R32F tone map
    HDR_MODE_RGB16      = 2,
    HDR_MODE_RGBE8      = 3,
    HDR_MODE_COUNT      = 4,
};

enum HDRTechniqueWord : int
{
    HDR_TECHNIQUE_SCENE               = 0,
    HDR_TECHNIQUE_DOWNSCALE2X2_LUM    = 1,
    HDR_TECHNIQUE_DOWNSCALE3X3        = 2,
    HDR_TECHNIQUE_DOWNSCALE3X3_BRIGHT = 3,
    HDR_TECHNIQUE_FINALPASS           = 4,
    HDR_TECHNIQUE_COUNT               = 5,
};

const int kToneMapCount = 5;   // 1x1, 3x3, 9x9, 27x27, 81x81

// What the targets are made of; tests install fakes in place of the device's.
struct HDRCapsQueries
{
    HRESULT (*checkDeviceFormat)(IDirect3DDevice9* device, uint32_t usage, D3DRESOURCETYPE type, D3DFORMAT format);
    HRESULT (*checkDepthStencilMatch)(IDirect3DDevice9* device, D3DFORMAT targetFormat, D3DFORMAT depthFormat);
    HRESULT (*checkMultiSampleType)(IDirect3DDevice9* device, D3DFORMAT format, BOOL windowed,
                                    D3DMULTISAMPLE_TYPE type, uint32_t* qualityLevels);
};
extern HDRCapsQueries       g_HDRCapsQueries;
extern const HDRCapsQueries kDeviceHDRCapsQueries;   // the device's own answers

void       ResetHDRTechniqueTable();             // zeroed, current row RGBE8
D3DFORMAT  HDRSceneFormat(int mode);
D3DFORMAT  HDRToneMapFormat(int mode);
// The first of D16, D32, D24X8 the flags allow; D3DFMT_UNKNOWN for none.
D3DFORMAT  ChooseHDRDepthFormat(bool d16, bool d32, bool d24x8);

extern ID3DXEffect*       g_pHDREffect;
extern IDirect3DTexture9* g_pSceneTexture;
extern IDirect3DTexture9* g_pProjectileTexture;
extern IDirect3DTexture9* g_pOverlayTexture;
extern IDirect3DTexture9* g_pGPUParticleTexture;
extern IDirect3DTexture9* g_pLensFlareTexture;
extern IDirect3DTexture9* g_pBrightPassTexture;
extern IDirect3DTexture9* g_apToneMapTextures[kToneMapCount];
extern IDirect3DTexture9* g_pBloomTexture;
extern IDirect3DTexture9* g_pBloomTempTexture;
extern IDirect3DTexture9* g_pAdaptedLumCur;
extern IDirect3DTexture9* g_pAdaptedLumLast;
extern IDirect3DSurface9* g_pSceneMSAASurface;
extern IDirect3DSurface9* g_pSceneMSAADepthSurface;
extern IDirect3DSurface9* g_pProjectileMSAASurface;

extern D3DXHANDLE  g_aHDRTechniques[HDR_MODE_COUNT][HDR_TECHNIQUE_COUNT];
extern D3DXHANDLE* g_pCurrentTechnique;          // the row of the current mode
extern int         g_HDREncodingMode;            // the sky-record index; 3

extern uint8_t g_bSupportsR16F, g_bSupportsR32F;
extern uint8_t g_bSupportsD16, g_bSupportsD32, g_bSupportsD24X8;
extern uint8_t g_bUseMultiSample;
extern D3DMULTISAMPLE_TYPE g_MultiSampleType;
extern uint32_t            g_MultiSampleQuality;
extern D3DFORMAT           g_HDRDepthFormat;
extern double              g_LuminanceTimer;     // time of the last adaptation pass, ms

// The adaptation constants, as the adapted-luminance pass computes them.
float ComputeAdaptationElapsed(double now, double lastTime);              // ms, at most 500
float ComputeMonochromeLerp(bool dead, double now, double deathTime);     // 0..0.65, rising from 1 s after death
float ComputeLensScratchLerp(const D3DXVECTOR3& heading, const D3DXVECTOR3& sunPosition);
