// render/GPUParticles.h
//
// Rain and snow as up to 65,536 GPU particles: positions and velocities live
// in floating-point textures that a pixel shader advances, with a top-down
// height texture of the buildings and entities around the camera for
// collisions. The HDR frame's particle-target step draws them once per frame
// into the GPU-particle target (followed by the character pass); the water's
// reflection pass draws them too, with its own skip flags.
//
// Device resources: CreateGPUParticles when the game is entered and after a
// reset (it releases first); ReleaseGPUParticles when the device is lost or
// reset, safe to call when nothing exists. The effect g_pGPUParticleEffect is
// loaded by the engine's LoadScreenSpaceShadows step and released by
// ReleaseScreenSpaceShadows; nothing here runs without it.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

class CGameEngine;

void CreateGPUParticles(CGameEngine* engine);
void ReleaseGPUParticles();
// A skip flag of 1 does nothing; any flag other than 0 draws without stepping.
void RenderGPUParticles(CGameEngine* engine, int skipA, int skipB);

extern ID3DXEffect* g_pGPUParticleEffect;   // "data\shaders\gpuparticles.shader"
