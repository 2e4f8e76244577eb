// render/HDRFormats.h
//
// The HDR effect "data\shaders\HDR.shader" and every render target of the HDR
// frame: the scene, projectile, overlay, GPU-particle and lens-flare targets,
// the tone-map chain, bloom, adapted luminance and the multisampled surfaces.
// The scene is kept in the RGBE8 encoding in plain A8R8G8B8 targets.
//
// Device lifecycle, driven by the engine: entering the game and every reset
// run OnLostDevice, OnDestroyDevice, OnCreateDevice, OnResetDevice in that
// order; releasing all device memory (and the start of a reset) runs
// OnLostDevice then OnDestroyDevice. The effect and the sky cube live from
// create to destroy, the targets from reset to the next lost-device call.
//
// g_pHDREffect is also the final pass's effect: the headset code sets the
// per-eye lens-distortion parameters on it. The engine's render step skips the
// HDR frame while g_pSceneTexture is missing.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

HRESULT HDRFormatsOnCreateDevice(IDirect3DDevice9* device);   // negative on failure
HRESULT HDRFormatsOnResetDevice(IDirect3DDevice9* device);    // negative on failure
void    HDRFormatsOnLostDevice();
void    HDRFormatsOnDestroyDevice();

extern ID3DXEffect*       g_pHDREffect;
extern IDirect3DTexture9* g_pSceneTexture;
