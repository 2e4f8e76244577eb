/*
 * Loads the particle shapes, textures and effect, keeps one instanced batch per particle type, and
 * draws every active particle each frame. InitDeferredParticles releases any earlier resources and
 * reads the model's groups as unindexed triangle lists. For each type it then creates a static
 * mesh, a matching identity index buffer and a dynamic instance buffer, filled from
 * g_DeferredParticles. RenderDeferredParticles advances and sorts the pool and sets the scene
 * constants. It then walks kParticleDrawOrder, refilling each type's instances at most once per
 * kParticleBatchIntervalMs and drawing its mesh once per instance. A failed buffer or declaration
 * creation logs and releases everything already made.
 */
#include "render/DeferredParticles.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "models/MS3DReader.h"
#include "render/DecalPool.h"
#include "render/ParticleEmitters.h"

#include <algorithm>
#include <cstring>
#include <vector>

DeferredParticleServices     g_DeferredParticleServices = { nullptr, nullptr, nullptr };
std::vector<std::vector<ParticleMeshVertex>> g_ParticleMeshShapes;
ID3DXEffect*                 gpParticleEffect = nullptr;
IDirect3DTexture9*           g_pParticleTextures[PARTICLE_TEXTURE_COUNT] = {};
IDirect3DVertexDeclaration9* g_pParticleDeclaration = nullptr;
ParticleTypeBatch            g_ParticleBatches[kParticleTypeCount];

// One entry per type: -1 draws the built-in quad, and any other value names a group of the
// particle model by its position in the file.
const int32_t kParticleMeshSubset[kParticleTypeCount] = { -1, -1, 0, 1, 2, 2, 0, 0, 6, 0, 2, 3, 4,
                                                          7,  3,  2, 2, 2, -1, 7, 7, 0, 2, 6, 6, 7 };
// A permutation of all 26 types, with 13 drawn right after 4, 21 between 9 and 10, and 5 after 12.
// The order matters because the fade and the noise texture carry over from one drawn type to the
// next.
const int32_t kParticleDrawOrder[kParticleTypeCount] = { 0,  1,  2,  3,  4,  13, 6,  7,  8,  9,  21, 10, 11,
                                                         12, 5,  14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25 };

namespace
{
    // Negative texture indices make TextureOf pick a scene texture instead of an entry of
    // g_pParticleTextures.
    const int kFireColourTexture = -1;
    const int kSnowTexture = -2;
    // A fade of 0 means the fade set for the previously drawn type stays in force.
    const float kKeepFade = 0.0f;
    const float kSnowExhaustFade = 40.0f;   // the snow exhaust's own fade
}

// Indexed by type.
const ParticleTypeLook kParticleTypeLooks[kParticleTypeCount] = {
    { "RenderParticles", PARTICLE_TEXTURE_SMOKE, D3DXVECTOR3(0.5f, 0.5f, 0.5f), kKeepFade },                 // 0
    { "RenderParticles", PARTICLE_TEXTURE_SMOKE, D3DXVECTOR3(0.5f, 0.5f, 0.5f), kKeepFade },                 // 1
    { "RenderParticles", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(1, 1, 1), kKeepFade },                          // 2
    { "RenderParticlesTextured", PARTICLE_TEXTURE_MUZZLE_FLASH, D3DXVECTOR3(1, 1, 1), kKeepFade },           // 3
    { "RenderParticlesNormal", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(1, 1, 1), 40.0f },                        // 4
    { "RenderParticlesNormal", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.56f, 0.48f, 0.4f), kKeepFade },         // 5
    { "RenderParticlesSparks", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(5.0f, 3.6f, 0.4f), kKeepFade },           // 6
    { "RenderParticlesSparks", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(1, 1, 1), kKeepFade },                    // 7
    { "RenderParticlesFire", kFireColourTexture, D3DXVECTOR3(1, 1, 1), kKeepFade },                          // 8
    { "RenderParticlesBloodDrop", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.21f, 0.02f, 0.02f), kKeepFade },     // 9
    { "RenderParticlesNormal", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.4f, 0.4f, 0.4f), 75.0f },               // 10
    { "RenderParticlesNormalTextured", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.1125f, 0.081f, 0.0585f),
      kKeepFade },                                                                                           // 11
    { "RenderParticlesNormal", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(1, 1, 1), kKeepFade },                    // 12
    { "RenderParticlesTextured", PARTICLE_TEXTURE_RIFLE_CASING, D3DXVECTOR3(1, 1, 1), kKeepFade },           // 13
    { "RenderParticlesWater", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.6f, 0.6f, 0.6f), kKeepFade },            // 14
    { "RenderParticlesWater", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.72f, 0.72f, 0.72f), 35.0f },             // 15
    { "RenderParticlesSmoke", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0, 0, 0), 50.0f },                         // 16
    { "RenderParticlesNormal", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.7f, 0.7f, 0.7f), 20.0f },               // 17
    { "RenderParticles", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(1, 1, 1), kKeepFade },                          // 18
    { "RenderParticlesTextured", PARTICLE_TEXTURE_SHOTGUN_CASING, D3DXVECTOR3(1, 1, 1), kKeepFade },         // 19
    { "RenderParticlesTextured", PARTICLE_TEXTURE_PISTOL_CASING, D3DXVECTOR3(1, 1, 1), kKeepFade },          // 20
    { "RenderParticlesBloodDrop", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.152f, 0.264f, 0.14f), kKeepFade },   // 21
    { "RenderParticlesNormal", PARTICLE_TEXTURE_ATLAS, D3DXVECTOR3(0.1f, 0.1f, 0.1f), 40.0f },               // 22
    { "RenderParticlesFire", kFireColourTexture, D3DXVECTOR3(1, 1, 1), kKeepFade },                          // 23
    { "RenderFlameThrowerWhiteHot", kFireColourTexture, D3DXVECTOR3(1, 1, 1), kKeepFade },                   // 24
    { "RenderSnowExhaust", kSnowTexture, D3DXVECTOR3(1, 1, 1), kSnowExhaustFade },                           // 25
};

namespace
{
    const char* const kParticleModel = "data\\models\\Particle_Deferred.ms3d";
    const char* const kParticleEffectFile = "data\\shaders\\DeferredParticles.shader";
    // Loaded slot by slot into g_pParticleTextures, so the file at each index is the texture that
    // index names in kParticleTypeLooks.
    const char* const kTextureFiles[PARTICLE_TEXTURE_COUNT] = {
        "data\\particles\\SmokeParticle.tga",        "data\\particles\\DeferredParticle_Atlas.tga",
        "data\\particles\\MuzzleFlash_Atlas.tga",    "data\\particles\\Rifle_Shell_Casing.tga",
        "data\\particles\\Shotgun_Shell_Casing.tga", "data\\particles\\Pistol_Shell_Casing.tga",
        "data\\textures\\decals\\TireTracks.tga",
    };
    const char* const kDecalAtlasFile = "data\\textures\\decals\\Parallax_Decals.tga";
    const double kSortIntervalMs = kParticleSortIntervalMs;
    const D3DCOLOR kNoColourKey = 0;

    // Stream 0 carries the shared mesh (position and uv). Stream 1 carries the per-instance data
    // as two texcoords in ParticleInstance field order: x, y, z and fade at offset 0, then angle
    // and scale at 16.
    const D3DVERTEXELEMENT9 kParticleElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        { 1, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2 },
        D3DDECL_END(),
    };

    // The built-in quad: two triangles in the x-y plane; u spans 0..0.5.
    const ParticleMeshVertex kQuad[kParticleQuadVertices] = {
        { -5, -5, 0, 0.0f, 1 }, { 5, -5, 0, 0.5f, 1 }, { -5, 5, 0, 0.0f, 0 },
        { 5, -5, 0, 0.5f, 1 },  { 5, 5, 0, 0.5f, 0 },  { -5, 5, 0, 0.0f, 0 },
    };

    // Time of the last pool sort, compared with kSortIntervalMs; starting at 0 makes the first
    // frame sort.
    double s_LastSortTime = 0.0;

    // Nulls the pointer after releasing it, so a repeated release does nothing.
    template <typename T> void Release(T*& p)
    {
        if (p)
            p->Release();
        p = nullptr;
    }

    // The particle model's groups as plain triangle lists, one corner a vertex.
    bool ReadParticleShapes(std::vector<std::vector<ParticleMeshVertex>>* shapes)
    {
        std::vector<uint8_t> bytes;
        MS3DFileData file;
        // A missing file or a parse failure returns false before any shape is added.
        if (!g_Engine.m_Package.LoadFileBytes(kParticleModel, &bytes, nullptr) ||
            !CMS3DReader::ReadMemory(bytes.data(), bytes.size(), kParticleModel, MS3DReadDepth::Basic, &file))
            return false;
        // Each group becomes one shape, and every triangle corner gets its own vertex, so a shape
        // holds three vertices per triangle and shares none.
        for (const MS3DGroupRecord& group : file.groups)
        {
            std::vector<ParticleMeshVertex> shape;
            for (uint16_t t : group.triangleIndices)
            {
                const MS3DTriangle& tri = file.triangles[t];
                for (int c = 0; c < 3; ++c)
                {
                    const float* p = file.vertices[tri.vertexIndices[c]].position;
                    shape.push_back(ParticleMeshVertex{ p[0], p[1], p[2], tri.u[c], tri.v[c] });
                }
            }
            shapes->push_back(std::move(shape));
        }
        return true;
    }

    // Logs the message, releases every particle and decal resource made so far, and returns false
    // so that creation paths can return its result directly.
    bool Fail(const char* message)
    {
        g_Console.Printf("%s", message);
        ReleaseDeferredParticles();
        return false;
    }

    // Copies the raw bytes; returns false when the lock fails or gives no pointer.
    bool FillBuffer(IDirect3DVertexBuffer9* vb, const void* data, uint32_t bytes)
    {
        void* target = nullptr;
        if (FAILED(vb->Lock(0, bytes, &target, 0)) || !target)
            return false;
        std::memcpy(target, data, bytes);
        vb->Unlock();
        return true;
    }

    // Writes the indices 0..count-1 as 16-bit values (count times 2 bytes). With the unindexed
    // shapes, index i simply selects vertex i.
    bool FillIndices(IDirect3DIndexBuffer9* ib, int32_t count)
    {
        void* target = nullptr;
        if (FAILED(ib->Lock(0, static_cast<uint32_t>(count) * 2u, &target, 0)) || !target)
            return false;
        uint16_t* indices = static_cast<uint16_t*>(target);
        for (int32_t i = 0; i < count; ++i)
            indices[i] = static_cast<uint16_t>(i);
        ib->Unlock();
        return true;
    }

    // The shape's vertices for a type; empty (logged) when the subset is not in the model.
    const ParticleMeshVertex* ShapeOf(int32_t type, const std::vector<std::vector<ParticleMeshVertex>>& shapes,
                                      int32_t* count)
    {
        const int32_t subset = kParticleMeshSubset[type];
        if (subset < 0)
        {
            g_Console.Printf("Deferred particle type %d DEFAULT MESH", type);
            *count = kParticleQuadVertices;
            return kQuad;
        }
        // A subset that is out of range, empty or too large for 16-bit indices gives count 0 and
        // null. The type then gets one-vertex buffers and draws nothing.
        if (subset >= static_cast<int32_t>(shapes.size()) || shapes[subset].empty() || shapes[subset].size() > 65535)
        {
            g_Console.Printf("ERROR! Attempting to use a particle mesh index that is out of bounds (%d) (%d)!", subset,
                             static_cast<int32_t>(shapes.size()));
            *count = 0;
            return nullptr;
        }
        *count = static_cast<int32_t>(shapes[subset].size());
        return shapes[subset].data();
    }

    bool CreateTypeBuffers(IDirect3DDevice9* device, int32_t type,
                           const std::vector<std::vector<ParticleMeshVertex>>& shapes)
    {
        ParticleTypeBatch& b = g_ParticleBatches[type];
        int32_t n = 0;
        const ParticleMeshVertex* shape = ShapeOf(type, shapes, &n);
        b.vertexCount = n;
        // At least one vertex, so a type with no shape still gets buffers that can be created and
        // bound.
        const uint32_t vertices = static_cast<uint32_t>(std::max(n, 1));
        if (FAILED(device->CreateVertexBuffer(vertices * sizeof(ParticleMeshVertex), D3DUSAGE_WRITEONLY, 0,
                                              D3DPOOL_MANAGED, &b.mesh, nullptr)))
            return Fail("Failed to create particle render vertex buffer.");
        if (FAILED(device->CreateIndexBuffer(vertices * 2u, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                             &b.indices, nullptr)))
            return Fail("Failed to create particle render index buffer.");
        // The instance buffer is sized for the whole pool and is dynamic, so FillParticleBatch can
        // discard and rewrite it on every refill.
        if (FAILED(device->CreateVertexBuffer(kMaxDeferredParticles * kParticleInstanceBytes,
                                              D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &b.instances,
                                              nullptr)))
            return Fail("Failed to create imposter particle data buffer page.");
        b.instanceCount = 0;
        // The mesh is filled only when a shape exists; with a null shape, vertexCount 0 keeps
        // DrawType from drawing the unwritten buffers.
        if (shape && (!FillBuffer(b.mesh, shape, static_cast<uint32_t>(n) * sizeof(ParticleMeshVertex)) ||
                      !FillIndices(b.indices, n)))
            return Fail("Failed to create particle render vertex buffer.");
        return true;
    }

    void LoadResources(IDirect3DDevice9* device)
    {
        // The effect and texture loads are not checked here; only a failed declaration stops
        // initialisation in the caller.
        g_Engine.m_Package.LoadEffect(kParticleEffectFile, &gpParticleEffect);
        for (int i = 0; i < PARTICLE_TEXTURE_COUNT; ++i)
            g_Engine.m_Package.LoadTexture(kTextureFiles[i], &g_pParticleTextures[i], 0, D3DPOOL_MANAGED,
                                           kNoColourKey);
        // The decal atlas is loaded with the particle resources and is released with them in
        // ReleaseDeferredParticles.
        g_Engine.m_Package.LoadTexture(kDecalAtlasFile, &g_pDecalAtlasTexture, 0, D3DPOOL_MANAGED, kNoColourKey);
        if (FAILED(device->CreateVertexDeclaration(kParticleElements, &g_pParticleDeclaration)))
            g_pParticleDeclaration = nullptr;
    }
}

bool InitDeferredParticles(int resetFlag)
{
    g_Console.Printf("InitDeferredParticles::Setting up deferred particle system for %d elements.",
                     kMaxDeferredParticles);
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device)
        return false;
    // Releasing first means a repeated initialisation replaces the resources instead of leaving
    // the old ones held.
    ReleaseDeferredParticles();
    std::vector<std::vector<ParticleMeshVertex>> shapes;
    ReadParticleShapes(&shapes);   // a missing model leaves every subset type unfilled, logged
    // The global keeps a copy of the shapes; the buffers below are built from the local vector.
    g_ParticleMeshShapes = shapes;
    LoadResources(device);
    if (!g_pParticleDeclaration)
        return Fail("Failed to create particle render vertex buffer.");
    // Only flag 1 empties the particle pool and the emitters; any other value keeps them across
    // re-initialisation.
    if (resetFlag == 1)
    {
        ClearParticlePool();
        ClearParticleEmitters();
    }
    for (int32_t type = 0; type < kParticleTypeCount; ++type)
    {
        if (!CreateTypeBuffers(device, type, shapes))
            return false;
        // Each type's instances are written as soon as its buffers exist.
        FillParticleBatch(type);
    }
    return true;
}

void ReleaseDeferredParticles()
{
    Release(gpParticleEffect);
    for (IDirect3DTexture9*& t : g_pParticleTextures)
        Release(t);
    Release(g_pDecalAtlasTexture);
    Release(g_pParticleDeclaration);
    for (ParticleTypeBatch& b : g_ParticleBatches)
    {
        Release(b.instances);
        Release(b.mesh);
        Release(b.indices);
        b.instanceCount = 0;
        b.vertexCount = 0;
    }
}

void FillParticleBatch(int32_t type)
{
    if (type < 0 || type >= kParticleTypeCount)
        return;
    ParticleTypeBatch& b = g_ParticleBatches[type];
    // Zeroed before the lock, so a missing buffer or a failed lock leaves the type with nothing to
    // draw.
    b.instanceCount = 0;
    void* target = nullptr;
    // D3DLOCK_DISCARD hands back fresh memory, so the whole batch is rewritten each time.
    if (!b.instances || FAILED(b.instances->Lock(0, kMaxDeferredParticles * kParticleInstanceBytes, &target, D3DLOCK_DISCARD)) || !target)
        return;
    ParticleInstance* out = static_cast<ParticleInstance*>(target);
    int32_t count = 0;
    for (DeferredParticle& p : g_DeferredParticles)
    {
        if (!p.active || p.type != type)
            continue;
        out[count++] = ParticleInstance{ p.position.x, p.position.y, p.position.z, p.fade, p.angle, p.scale };
        p.batched = 1;
        // Stops at the buffer's capacity; any further particles of this type are left out of this
        // batch.
        if (count == kMaxDeferredParticles)
            break;
    }
    b.instanceCount = count;
    b.instances->Unlock();
}

namespace
{
    void AdvanceAndSort(bool paused)
    {
        // While paused, the simulation stops but distances and sorting go on, so the draw order
        // still follows the camera.
        if (!paused)
        {
            UpdateParticleEmitters();
            UpdateParticlePool();
        }
        // Computes distances for one window of the pool per frame and moves the window on,
        // wrapping to 0 once it reaches the pool size, so the whole pool is covered over several
        // frames.
        ComputeParticleDistances(g_ParticleDistanceWindow, kParticleDistanceWindow);
        g_ParticleDistanceWindow += kParticleDistanceWindow;
        if (g_ParticleDistanceWindow >= kMaxDeferredParticles)
            g_ParticleDistanceWindow = 0;
        const double now = GetTimerTime();
        // Sorts at most once per interval and records the time both locally and in
        // g_LastParticleSortTime.
        if (now - s_LastSortTime > kSortIntervalMs)
        {
            SortParticlePool();
            s_LastSortTime = now;
            g_LastParticleSortTime = now;
        }
    }

    void SetSceneConstants(ID3DXEffect* effect, const DeferredParticleScene& scene)
    {
        // Particle positions need no world matrix, so view times projection is the full transform.
        const D3DXMATRIX viewProjection = g_matView * g_matProjection;
        effect->SetMatrix("g_mWorldViewProjection", &viewProjection);
        D3DXMATRIX inverseView;
        if (!D3DXMatrixInverse(&inverseView, nullptr, &g_matView))
            D3DXMatrixIdentity(&inverseView);
        // Clearing the translation leaves only the inverse rotation of the view.
        inverseView.m[3][0] = inverseView.m[3][1] = inverseView.m[3][2] = 0.0f;
        effect->SetMatrix("g_mInverseViewMatrix", &inverseView);
        // Fog colour is scaled to 0.675 of the scene's, with alpha fixed at 1.
        const D3DXVECTOR4 fog(scene.fogColour.x * 0.675f, scene.fogColour.y * 0.675f, scene.fogColour.z * 0.675f, 1.0f);
        effect->SetVector("g_FogColor", &fog);
        // Each ambient channel is held at 0.001 or more, so none reaches zero.
        const D3DXVECTOR4 ambient(std::max(scene.ambient.x, 0.001f), std::max(scene.ambient.y, 0.001f),
                                  std::max(scene.ambient.z, 0.001f), 1.0f);
        effect->SetVector("g_AmbientColor", &ambient);
        // The camera position is the negated view position.
        const D3DXVECTOR3 camera = -g_Engine.m_vViewPosition;
        effect->SetValue("g_CameraPosition", &camera, sizeof(camera));
        effect->SetFloat("terrainYScale", scene.terrainHeightScale * 25.0f);
        effect->SetFloat("terrainYOffset", 1000.0f);
        effect->SetTexture("g_HeightMap", scene.heightTexture);
        effect->SetTexture("ProjectedTexture", scene.projectedLighting);
        effect->SetTexture("g_NoiseTexture", scene.defaultTexture);
        // The sun direction is negated and normalised before it is passed to the effect.
        D3DXVECTOR3 sun = -scene.sunDirection;
        D3DXVec3Normalize(&sun, &sun);
        effect->SetValue("g_SunVector", &sun, sizeof(sun));
    }

    IDirect3DBaseTexture9* TextureOf(int32_t index, const DeferredParticleScene& scene)
    {
        if (index == kFireColourTexture)
            return scene.fireColour;
        if (index == kSnowTexture)
            return scene.snowParticle;
        return g_pParticleTextures[index];
    }

    void DrawType(IDirect3DDevice9* device, ID3DXEffect* effect, int32_t type)
    {
        const ParticleTypeBatch& b = g_ParticleBatches[type];
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            effect->BeginPass(pass);
            // A vertex count that is not a multiple of three is logged once per pass and not
            // drawn.
            if (b.vertexCount % 3 != 0)
                g_Console.Printf("Error! Vertex count not divisible by 3 (Particle type %d)", type);
            else if (b.vertexCount > 0)
            {
                device->SetStreamSource(0, b.mesh, 0, sizeof(ParticleMeshVertex));
                // Stream 0 replays the mesh once for each instance, while stream 1 advances one
                // ParticleInstance per instance.
                device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<uint32_t>(b.instanceCount));
                device->SetStreamSource(1, b.instances, 0, kParticleInstanceBytes);
                device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
                device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<uint32_t>(b.vertexCount), 0,
                                             static_cast<uint32_t>(b.vertexCount / 3));
            }
            effect->EndPass();
        }
        effect->End();
    }

    void DrawTypes(IDirect3DDevice9* device, ID3DXEffect* effect, const DeferredParticleScene& scene)
    {
        // The fade starts at 10000, and only non-zero look fades replace it. In draw order, type
        // 17 sets 20, and types 18, 19 and 20, all kKeepFade, then draw with 20 until type 22 sets
        // 40.
        float fade = 10000.0f;
        effect->SetFloat("g_ParticleFade", fade);
        device->SetVertexDeclaration(g_pParticleDeclaration);
        const double now = GetTimerTime();
        for (int32_t type : kParticleDrawOrder)
        {
            const ParticleTypeLook& look = kParticleTypeLooks[type];
            ParticleTypeBatch& b = g_ParticleBatches[type];
            effect->SetTechnique(look.technique);
            device->SetIndices(b.indices);
            // Each type's batch is refilled only once its interval has passed since its last
            // refill.
            if (now - b.lastBatchTime > kParticleBatchIntervalMs)
            {
                FillParticleBatch(type);
                b.lastBatchTime = now;
            }
            // A type with no instances skips its fade and texture setup, so it changes nothing
            // that carries over.
            if (b.instanceCount <= 0)
                continue;
            // The fire noise then stays bound as g_NoiseTexture for every type drawn after it this
            // frame.
            if (type == 8 || type == 23 || type == 24)
                effect->SetTexture("g_NoiseTexture", scene.fireNoise);   // and for the types after them
            if (look.fade != kKeepFade)
                fade = look.fade;
            effect->SetTexture("g_ParticleTexture", TextureOf(look.texture, scene));
            effect->SetFloat("g_ParticleFade", fade);
            effect->SetValue("g_ParticleColor", &look.colour, sizeof(look.colour));
            DrawType(device, effect, type);
        }
        // Stream frequencies go back to 1 and stream 1 is unbound, so later non-instanced draws
        // are unaffected.
        device->SetStreamSourceFreq(0, 1);
        device->SetStreamSourceFreq(1, 1);
        device->SetStreamSource(1, nullptr, 0, 0);
        device->SetIndices(nullptr);
    }
}

void RenderDeferredParticles(CGameEngine* /*engine*/)
{
    const DeferredParticleServices& s = g_DeferredParticleServices;
    IDirect3DDevice9* device = g_pD3DDevice;
    // Nothing is drawn until the terrain reports built and the effect has loaded; the error is
    // logged on each such frame.
    if (!s.m_pfnIsTerrainBuilt || !s.m_pfnIsTerrainBuilt() || !gpParticleEffect)
    {
        g_Console.Printf("ERROR! (GameEngine.m_HasBuiltTerrainVB[0][0] == false) || (gpParticleEffect == NULL) in "
                         "RenderDeferredParticles()");
        return;
    }
    if (!device || !g_pParticleDeclaration)
        return;
    // Projectiles are drawn first; a failure there is only logged and the particles still draw.
    if (s.m_pfnRenderProjectiles && !s.m_pfnRenderProjectiles())
        g_Console.Printf("Error! g_pRobotEffect == NULL in RenderProjectiles()");
    // Without a scene reader, the scene keeps its default values.
    DeferredParticleScene scene;
    if (s.m_pfnReadScene)
        s.m_pfnReadScene(&scene);
    // The pool is simulated and sorted before the constants are set and the types are drawn.
    AdvanceAndSort(scene.paused);
    SetSceneConstants(gpParticleEffect, scene);
    DrawTypes(device, gpParticleEffect, scene);
}
