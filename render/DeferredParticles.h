// render/DeferredParticles.h
//
// The deferred particle pass draws the particle pool (5000 particles of 26
// types, render/ParticlePool.h) as instanced meshes: every type has its own
// shape (a group of the particle model "data\models\Particle_Deferred.ms3d",
// or a built-in quad), its own instance buffer of up to 5000 particles, and
// its own technique, colour, texture and fade in
// "data\shaders\DeferredParticles.shader". The HDR frame runs the pass once
// per frame into the projectile target; the pass first advances the emitters
// and the pool (unless the game is paused), refreshes 1000 camera distances
// and sorts the pool at most every 250 ms, then draws the types in a fixed
// order (the table in DeferredParticles.cpp).
//
// A type's instance buffer is refilled from the pool at most every 15 ms, so
// a particle is drawn from its position at the last refill. Filling marks a
// particle batched, which the pool waits for before it lets it go.
//
// Device resources: InitDeferredParticles builds the effect, the textures
// (the decal atlas and the tire tracks among them), the vertex declaration,
// the per-type buffers and the particle shapes when a world starts (reset
// flag 1: the pool and the emitters are cleared as well), when the
// environment is reloaded (reset flag 0) and after a device reset. A failure
// is logged, what was made is released and it answers false.
// ReleaseDeferredParticles frees everything and is safe when nothing exists.
//
// The pass reads the scene (terrain, fog, sun) through
// DeferredParticleServices, which the program fills.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/ParticlePool.h"

#include <cstdint>
#include <vector>

class CGameEngine;

const int    kParticleQuadVertices = 6;
const double kParticleBatchIntervalMs = 15.0;
const int    kParticleInstanceBytes = 24;   // x, y, z, fade, angle, scale

// The particle textures of the pass.
enum ParticleTexture : int32_t
{
    PARTICLE_TEXTURE_SMOKE = 0,          // "data\particles\SmokeParticle.tga"
    PARTICLE_TEXTURE_ATLAS,              // "data\particles\DeferredParticle_Atlas.tga"
    PARTICLE_TEXTURE_MUZZLE_FLASH,       // "data\particles\MuzzleFlash_Atlas.tga"
    PARTICLE_TEXTURE_RIFLE_CASING,
    PARTICLE_TEXTURE_SHOTGUN_CASING,
    PARTICLE_TEXTURE_PISTOL_CASING,
    PARTICLE_TEXTURE_TIRE_TRACKS,        // "data\textures\decals\TireTracks.tga"
    PARTICLE_TEXTURE_COUNT,
};

// One vertex of a particle shape (20 bytes) and one instance (24 bytes).
struct ParticleMeshVertex
{
    float x, y, z;
    float u, v;
};
struct ParticleInstance
{
    float x, y, z, fade;
    float angle, scale;
};
static_assert(sizeof(ParticleMeshVertex) == 20, "the particle shape's vertex is 20 bytes");
static_assert(sizeof(ParticleInstance) == kParticleInstanceBytes, "a particle instance is 24 bytes");

struct ParticleTypeBatch
{
    IDirect3DVertexBuffer9* mesh = nullptr;
    IDirect3DIndexBuffer9*  indices = nullptr;
    int32_t                 vertexCount = 0;
    IDirect3DVertexBuffer9* instances = nullptr;
    int32_t                 instanceCount = 0;
    double                  lastBatchTime = 0.0;   // ms
};

// What the pass reads of the scene each frame.
struct DeferredParticleScene
{
    D3DXVECTOR3            fogColour = D3DXVECTOR3(0.5f, 0.5f, 0.55f);
    D3DXVECTOR3            ambient = D3DXVECTOR3(0.3f, 0.3f, 0.3f);
    D3DXVECTOR3            sunDirection = D3DXVECTOR3(0.0f, -1.0f, 0.0f);   // the way the light travels
    float                  terrainHeightScale = 1.0f;
    IDirect3DBaseTexture9* heightTexture = nullptr;
    IDirect3DBaseTexture9* projectedLighting = nullptr;
    IDirect3DBaseTexture9* fireColour = nullptr;       // "data\textures\decals\Fire_Color.tga"
    IDirect3DBaseTexture9* fireNoise = nullptr;        // "data\textures\decals\Fire_Noise.tga"
    IDirect3DBaseTexture9* snowParticle = nullptr;     // the GPU snow's particle texture
    IDirect3DBaseTexture9* defaultTexture = nullptr;   // the texture bank's default
    bool                   paused = false;
};

struct DeferredParticleServices
{
    bool (*m_pfnIsTerrainBuilt)();                       // the terrain's vertex buffers exist
    void (*m_pfnReadScene)(DeferredParticleScene* scene);
    // The projectiles and muzzle flashes drawn first, with the particle
    // shapes (null: nothing); false when their sprite effect is missing.
    bool (*m_pfnRenderProjectiles)();
};
extern DeferredParticleServices g_DeferredParticleServices;

extern ID3DXEffect*                 gpParticleEffect;   // "data\shaders\DeferredParticles.shader"
extern IDirect3DTexture9*           g_pParticleTextures[PARTICLE_TEXTURE_COUNT];
extern IDirect3DVertexDeclaration9* g_pParticleDeclaration;
extern ParticleTypeBatch            g_ParticleBatches[kParticleTypeCount];
// The particle model's groups as triangle lists (the muzzle flashes' shapes);
// empty while the model is not loaded.
extern std::vector<std::vector<ParticleMeshVertex>> g_ParticleMeshShapes;

// The shape of each type: a group of the particle model, or -1 for the
// built-in quad; and the order the pass draws the types in.
extern const int32_t kParticleMeshSubset[kParticleTypeCount];
extern const int32_t kParticleDrawOrder[kParticleTypeCount];

// The per-type drawing of the table: technique, texture, colour, and the
// fade it sets (0: keeps the fade of the type drawn before it).
struct ParticleTypeLook
{
    const char* technique;
    int32_t     texture;   // ParticleTexture, or -1 fire colour, -2 GPU snow
    D3DXVECTOR3 colour;
    float       fade;
};
extern const ParticleTypeLook kParticleTypeLooks[kParticleTypeCount];

bool InitDeferredParticles(int resetFlag);
void ReleaseDeferredParticles();
void FillParticleBatch(int32_t type);
void RenderDeferredParticles(CGameEngine* engine);
