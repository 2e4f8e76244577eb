// render/GPUParticles.h
//
// Rain and snow as up to 65,536 GPU particles: positions and velocities live
// in two pairs of 256 x 256 floating-point textures that a pixel shader
// advances in one two-target pass ("UpdateGPUAnimatedParticle"), with a
// 128 x 128 top-down height texture of the buildings and entities around the
// camera for collisions. The draw is one instanced quad per particle
// ("RenderGPUAnimatedParticle"), as many as the stronger of the rain and snow
// amounts asks for. The HDR frame's particle-target step draws them once per
// frame into the GPU-particle target; the water's reflection pass draws them
// too, with its own skip flags.
//
// Ping-pong: each step reads one pair and writes the other, then flips the
// flag; the draw reads the pair the flag then selects, which is the pair the
// last step read (one step behind the one it wrote).
//
// Instances: entry i holds the texel of particle i as the counter walks it,
// (1, 0) first, ... (0, 1) at entry 255 ... (0, 256) last; the shaders wrap
// the row, so row 256 reads row 0.
//
// Time: the simulation's time and movement follow gv_worldspeed; after a
// pause of more than 10 s the next step spawns around the origin once.
//
// Device resources: CreateGPUParticles when the game is entered and after a
// reset (it releases first); a failure is logged, what was made released,
// and it answers false. ReleaseGPUParticles when the device is lost or reset,
// safe to call when nothing exists. The effect g_pGPUParticleEffect is loaded
// by the engine's LoadScreenSpaceShadows step and released by
// ReleaseScreenSpaceShadows; nothing here runs without it.
//
// The scene (weather amounts, pause, lighting, the cursor's point) and the
// buildings' heights come through GPUParticleServices, which the program fills.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

class CGameEngine;

const int    kGPUParticleSide = 256;
const int    kMaxGPUParticles = kGPUParticleSide * kGPUParticleSide;
const int    kGPUParticleCollisionSide = 128;
const double kGPUParticleRespawnPauseMs = 10000.0;

enum GPUParticleTexture : int32_t
{
    GPU_PARTICLE_TEXTURE_TEST = 0,   // "data\particles\TestParticle.tga"
    GPU_PARTICLE_TEXTURE_RAIN,       // "data\particles\RainParticle.tga"
    GPU_PARTICLE_TEXTURE_SNOW,       // "data\particles\SnowParticle.tga"
    GPU_PARTICLE_TEXTURE_COUNT,
};

struct GPUParticleScene
{
    float                  rain = 0.0f;          // 0..1
    float                  snow = 0.0f;          // 0..1
    bool                   paused = false;
    bool                   gameOver = false;
    D3DXVECTOR3            cursorPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    IDirect3DBaseTexture9* noise = nullptr;      // the water's noise texture
    D3DXVECTOR3            diffuse = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    D3DXVECTOR3            ambient = D3DXVECTOR3(0.3f, 0.3f, 0.3f);
    bool                   timeOfDayJustChanged = false;   // within 150 ms
};

struct GPUParticleServices
{
    void (*m_pfnReadScene)(GPUParticleScene* scene);
    // The buildings' heights into the bound collision target (null: none yet).
    void (*m_pfnRenderBuildingHeights)();
};
extern GPUParticleServices g_GPUParticleServices;

extern ID3DXEffect*                 g_pGPUParticleEffect;   // "data\shaders\gpuparticles.shader"
extern IDirect3DTexture9*           g_pGPUParticlePositionTextures[2];   // A, B
extern IDirect3DTexture9*           g_pGPUParticleVelocityTextures[2];   // A, B
extern IDirect3DTexture9*           g_pParticleCollisionTexture;
extern IDirect3DTexture9*           g_pGPUParticleTextures[GPU_PARTICLE_TEXTURE_COUNT];
extern IDirect3DVertexBuffer9*      g_pGPUParticleRenderVB;
extern IDirect3DIndexBuffer9*       g_pGPUParticleRenderIB;
extern IDirect3DVertexBuffer9*      g_pGPUParticleDataVB;
extern IDirect3DVertexDeclaration9* g_pGPUParticleDeclaration;
extern int32_t                      g_GPUParticlePingPong;      // 1: the next step reads A, writes B
extern double                       g_LastGPUParticleStepTime;  // ms

bool CreateGPUParticles(CGameEngine* engine);
void ReleaseGPUParticles();
// A skip flag of 1 does nothing; any flag other than 0 draws without stepping.
void RenderGPUParticles(CGameEngine* engine, int skipA, int skipB);
void UpdateAnimatedGPUParticles(CGameEngine* engine);

// The pieces of the draw's rules, for the draw and its tests.
int32_t GPUParticleCount(float rain, float snow);                    // 0..65536
float   GPUParticleMovementScale(double elapsedMs);                  // seconds times the world speed
struct GPUParticleLook
{
    int32_t     texture;   // GPUParticleTexture
    D3DXVECTOR2 scale;
    bool        doSnow;
};
GPUParticleLook ChooseGPUParticleLook(float rain, float snow);
// The instance texel of entry i as the counter walks it.
D3DXVECTOR2 GPUParticleInstanceTexel(int32_t entry);
