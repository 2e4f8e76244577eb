/*
 * Simulates and draws rain and snow as GPU particles whose positions and velocities live in two
 * pairs of 16-bit float render targets, used ping-pong. CreateGPUParticles builds the declaration,
 * the state and collision targets, the quad and instance buffers and the three particle textures,
 * and releases everything at the first failure; CGameEngine::LoadScreenSpaceShadows loads the
 * particle effect separately. Each frame, RenderGPUParticles reads the scene through
 * g_GPUParticleServices and derives the particle count from rain and snow. Unless it is skipped or
 * paused, it steps the simulation: first it renders a top-down height map around the spawn centre
 * into the collision texture, then it runs the update technique from one pair into the other.
 * Finally it draws the quad instanced once per particle, each instance addressing its own texel of
 * the state. g_GPUParticlePingPong tells the step and the draw which pair is which.
 */
#include "render/GPUParticles.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/TextureHelpers.h"
#include "models/MS3DReader.h"
#include "render/HDRFormats.h"
#include "render/ScreenSpacePasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Both hooks start null. Without a scene reader, the defaults of GPUParticleScene are used;
// without the building-height hook, only entities fill the collision texture.
GPUParticleServices          g_GPUParticleServices = { nullptr, nullptr };
ID3DXEffect*                 g_pGPUParticleEffect = nullptr;
IDirect3DTexture9*           g_pGPUParticlePositionTextures[2] = {};
IDirect3DTexture9*           g_pGPUParticleVelocityTextures[2] = {};
IDirect3DTexture9*           g_pParticleCollisionTexture = nullptr;
IDirect3DTexture9*           g_pGPUParticleTextures[GPU_PARTICLE_TEXTURE_COUNT] = {};
IDirect3DVertexBuffer9*      g_pGPUParticleRenderVB = nullptr;
IDirect3DIndexBuffer9*       g_pGPUParticleRenderIB = nullptr;
IDirect3DVertexBuffer9*      g_pGPUParticleDataVB = nullptr;
IDirect3DVertexDeclaration9* g_pGPUParticleDeclaration = nullptr;
// Starts at 0, so the first update reads pair 1 and writes pair 0; each update flips it, and the
// two pairs alternate from then on.
int32_t                      g_GPUParticlePingPong = 0;
// Engine-timer milliseconds of the last simulation step; the time elapsed since it decides the
// spawn centre and the movement scale.
double                       g_LastGPUParticleStepTime = 0.0;

namespace
{
    const char* const kGPUParticleModel = "data\\models\\Particle_GPU.ms3d";
    const char* const kGPUParticleTextureFiles[GPU_PARTICLE_TEXTURE_COUNT] = {
        "data\\particles\\TestParticle.tga", "data\\particles\\RainParticle.tga", "data\\particles\\SnowParticle.tga" };
    const int      kQuadVertices = 6;
    // 20 bytes are the five floats of a quad vertex; 8 bytes are one D3DXVECTOR2 state texel per
    // particle.
    const uint32_t kVertexBytes = 20;
    const uint32_t kInstanceBytes = 8;
    const float    kWorldExtent = 51225.0f;
    const float    kSpawnArea = 1024.0f;
    const float    kSpawnRaise = 25.0f;

    // Stream 0 carries each quad vertex's position and uv; stream 1 carries each instance's state
    // texel as a second texture coordinate. The offsets match the 20- and 8-byte strides set in
    // DrawInstances.
    const D3DVERTEXELEMENT9 kGPUParticleElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 1, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        D3DDECL_END(),
    };

    // The quad when the model cannot be read: one unit square facing -z.
    const float kFallbackQuad[kQuadVertices][5] = {
        { -0.5f, -0.5f, 0, 0, 1 }, { -0.5f, 0.5f, 0, 0, 0 }, { 0.5f, 0.5f, 0, 1, 0 },
        { -0.5f, -0.5f, 0, 0, 1 }, { 0.5f, 0.5f, 0, 1, 0 },  { 0.5f, -0.5f, 0, 1, 1 },
    };

    // Nulls the pointer even when it was already null, so ReleaseGPUParticles can run on a partly
    // built or empty set.
    template <typename T> void Release(T*& p)
    {
        if (p)
            p->Release();
        p = nullptr;
    }

    // Logs, then tears down everything made so far, so every creation step can simply return
    // Fail(...) and leave no half-built set behind.
    bool Fail(const char* message)
    {
        g_Console.Printf("%s", message);
        ReleaseGPUParticles();
        return false;
    }

    // The four state targets are created in the default pool, so they must be made again after a
    // device reset. The log numbers a failure 1 to 4 in the order position 0, position 1, velocity
    // 0, velocity 1. The collision target holds one 32-bit float per texel.
    bool CreateStateTextures(IDirect3DDevice9* device)
    {
        IDirect3DTexture9** targets[4] = { &g_pGPUParticlePositionTextures[0], &g_pGPUParticlePositionTextures[1],
                                           &g_pGPUParticleVelocityTextures[0], &g_pGPUParticleVelocityTextures[1] };
        for (int i = 0; i < 4; ++i)
        {
            if (FAILED(device->CreateTexture(kGPUParticleSide, kGPUParticleSide, 1, D3DUSAGE_RENDERTARGET,
                                             D3DFMT_A16B16G16R16F, D3DPOOL_DEFAULT, targets[i], nullptr)))
            {
                char message[64];
                snprintf(message, sizeof(message), "Failed to create gpu particle texture #%d.", i + 1);
                return Fail(message);
            }
        }
        if (FAILED(device->CreateTexture(kGPUParticleCollisionSide, kGPUParticleCollisionSide, 1,
                                         D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT,
                                         &g_pParticleCollisionTexture, nullptr)))
            return Fail("Failed to create gpu particle collision texture.");
        return true;
    }

    // The render buffer holds six 20-byte vertices, the index buffer six 16-bit indices (6 x 2
    // bytes), and the data buffer one 8-byte texel per particle. The logged size is
    // kMaxGPUParticles x 8 / 1024, truncated to whole kB.
    bool CreateBuffers(IDirect3DDevice9* device)
    {
        if (FAILED(device->CreateVertexBuffer(kQuadVertices * kVertexBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                              D3DPOOL_DEFAULT, &g_pGPUParticleRenderVB, nullptr)))
            return Fail("Failed to create GPU particle render vertex buffer.");
        if (FAILED(device->CreateIndexBuffer(kQuadVertices * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                             &g_pGPUParticleRenderIB, nullptr)))
            return Fail("Failed to create GPU particle index buffer.");
        if (FAILED(device->CreateVertexBuffer(kMaxGPUParticles * kInstanceBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                              0, D3DPOOL_DEFAULT, &g_pGPUParticleDataVB, nullptr)))
            return Fail("Failed to create gpu particle data vertex buffer.");
        g_Console.Printf("CGameEngine::[Created GPU Particle Data Vertex Buffer [%d particles / %d kB]",
                         kMaxGPUParticles, static_cast<int>(kMaxGPUParticles * kInstanceBytes / 1024));
        return true;
    }

    // The particle quad's six corners from the model, or the unit square.
    void ReadQuad(float vertices[kQuadVertices][5])
    {
        // Starts from the fallback, so a missing or unreadable model still yields a quad. Corners
        // are taken in group order, then triangle order, three per triangle, and copying stops
        // after six. A model with fewer corners leaves the remaining fallback corners in place.
        std::memcpy(vertices, kFallbackQuad, sizeof(kFallbackQuad));
        std::vector<uint8_t> bytes;
        MS3DFileData file;
        if (!g_Engine.m_Package.LoadFileBytes(kGPUParticleModel, &bytes, nullptr) ||
            !CMS3DReader::ReadMemory(bytes.data(), bytes.size(), kGPUParticleModel, MS3DReadDepth::Basic, &file))
            return;
        int corner = 0;
        for (const MS3DGroupRecord& group : file.groups)
            for (uint16_t t : group.triangleIndices)
                for (int c = 0; c < 3 && corner < kQuadVertices; ++c, ++corner)
                {
                    const float* p = file.vertices[file.triangles[t].vertexIndices[c]].position;
                    const float v[5] = { p[0], p[1], p[2], file.triangles[t].u[c], file.triangles[t].v[c] };
                    std::memcpy(vertices[corner], v, sizeof(v));
                }
    }

    // The data buffer gets each particle's texel from GPUParticleInstanceTexel, and the render
    // buffer gets the quad from ReadQuad. The indices are just 0 to 5, so the indexed draw walks
    // the six vertices as two triangles. A failed lock goes through Fail and releases the whole
    // set.
    bool FillBuffers()
    {
        void* data = nullptr;
        if (FAILED(g_pGPUParticleDataVB->Lock(0, kMaxGPUParticles * kInstanceBytes, &data, D3DLOCK_DISCARD)) || !data)
            return Fail("Failed to create gpu particle data vertex buffer.");
        D3DXVECTOR2* texels = static_cast<D3DXVECTOR2*>(data);
        for (int32_t i = 0; i < kMaxGPUParticles; ++i)
            texels[i] = GPUParticleInstanceTexel(i);
        g_pGPUParticleDataVB->Unlock();
        float quad[kQuadVertices][5];
        ReadQuad(quad);
        if (FAILED(g_pGPUParticleRenderVB->Lock(0, sizeof(quad), &data, D3DLOCK_DISCARD)) || !data)
            return Fail("Failed to create GPU particle render vertex buffer.");
        std::memcpy(data, quad, sizeof(quad));
        g_pGPUParticleRenderVB->Unlock();
        if (FAILED(g_pGPUParticleRenderIB->Lock(0, kQuadVertices * 2, &data, 0)) || !data)
            return Fail("Failed to create GPU particle index buffer.");
        uint16_t* indices = static_cast<uint16_t*>(data);
        for (int i = 0; i < kQuadVertices; ++i)
            indices[i] = static_cast<uint16_t>(i);
        g_pGPUParticleRenderIB->Unlock();
        return true;
    }
}

int32_t GPUParticleCount(float rain, float snow)
{
    // The larger of rain and snow scales kMaxGPUParticles. Rain 0.3 with snow 0.1 gives 0.3 x the
    // maximum, truncated; amounts above 1 are capped at the maximum. The negated test also sends
    // NaN to 0.
    const float amount = std::max(rain, snow);
    if (!(amount > 0.0f))
        return 0;
    return std::min(static_cast<int32_t>(amount * kMaxGPUParticles), kMaxGPUParticles);
}

float GPUParticleMovementScale(double elapsedMs)
{
    // Elapsed time is clamped to 1 to 100 ms, turned into seconds and multiplied by world speed.
    // At speed 1, 16 ms gives 0.016, and a 500 ms stall gives only 0.1.
    return static_cast<float>(std::clamp(elapsedMs, 1.0, 100.0) / 1000.0) * gv_worldspeed;
}

GPUParticleLook ChooseGPUParticleLook(float rain, float snow)
{
    // If rain is strictly above snow, the rain texture is used with a tall 2 x 16 scale. Otherwise
    // the snow texture is used at 0.5 x 0.5, with the snow flag set only when snow is strictly
    // greater; equal amounts therefore get the snow look without the flag.
    if (rain > snow)
        return GPUParticleLook{ GPU_PARTICLE_TEXTURE_RAIN, D3DXVECTOR2(2.0f, 16.0f), false };
    return GPUParticleLook{ GPU_PARTICLE_TEXTURE_SNOW, D3DXVECTOR2(0.5f, 0.5f), snow > rain };
}

D3DXVECTOR2 GPUParticleInstanceTexel(int32_t entry)
{
    // The counter steps before it is stored: entry i holds i + 1 in row order.
    const int32_t next = entry + 1;
    // Column is the counter mod kGPUParticleSide and row is the counter divided by it. Entry 0
    // gives (1, 0); entry kGPUParticleSide - 1 wraps to (0, 1).
    return D3DXVECTOR2(static_cast<float>(next % kGPUParticleSide), static_cast<float>(next / kGPUParticleSide));
}

bool CreateGPUParticles(CGameEngine* engine)
{
    // Releasing first means a repeated call, such as after a device reset, rebuilds from nothing.
    // A missing device or engine then answers false with nothing created.
    ReleaseGPUParticles();
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device || !engine)
        return false;
    if (FAILED(device->CreateVertexDeclaration(kGPUParticleElements, &g_pGPUParticleDeclaration)))
        return Fail("Failed to create GPU particle vertex declaration.");
    if (!CreateStateTextures(device) || !CreateBuffers(device))
        return false;
    // Texture loads are not checked; creation goes on whatever they return.
    for (int i = 0; i < GPU_PARTICLE_TEXTURE_COUNT; ++i)
        engine->m_Package.LoadTexture(kGPUParticleTextureFiles[i], &g_pGPUParticleTextures[i], 0, D3DPOOL_MANAGED, 0);
    if (!FillBuffers())
        return false;
    // Both pairs start with positions cleared to black and velocities to 0xff808080, so the first
    // update reads defined values whichever pair it starts from.
    for (int pair = 0; pair < 2; ++pair)
    {
        ClearTextureToBlack(g_pGPUParticlePositionTextures[pair]);
        ClearTextureToColor(g_pGPUParticleVelocityTextures[pair], 0xff808080);
    }
    return true;
}

// Frees every buffer, target, declaration and particle texture; g_pGPUParticleEffect is not
// touched here.
void ReleaseGPUParticles()
{
    Release(g_pGPUParticleDeclaration);
    for (int pair = 0; pair < 2; ++pair)
    {
        Release(g_pGPUParticlePositionTextures[pair]);
        Release(g_pGPUParticleVelocityTextures[pair]);
    }
    Release(g_pParticleCollisionTexture);
    Release(g_pGPUParticleRenderVB);
    Release(g_pGPUParticleRenderIB);
    Release(g_pGPUParticleDataVB);
    for (IDirect3DTexture9*& t : g_pGPUParticleTextures)
        Release(t);
}

void CGameEngine::LoadScreenSpaceShadows()
{
    // Releases the screen-space shadow resources, then loads the particle effect into
    // g_pGPUParticleEffect. The load's result is not checked; the update and the draw do nothing
    // while the effect is null.
    ReleaseScreenSpaceShadows(this);
    m_Package.LoadEffect("data\\shaders\\gpuparticles.shader", &g_pGPUParticleEffect);
}

namespace
{
    // The device state a target pass changes and puts back.
    struct SavedTargetState
    {
        D3DVIEWPORT9       viewport = {};
        D3DXMATRIX         view, projection, world;
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* depth = nullptr;

        // GetRenderTarget and GetDepthStencilSurface each add a reference. Restore sets the
        // surfaces back and releases those references, so Restore must run exactly once per
        // object.
        explicit SavedTargetState(IDirect3DDevice9* device)
        {
            device->GetViewport(&viewport);
            device->GetTransform(D3DTS_VIEW, &view);
            device->GetTransform(D3DTS_PROJECTION, &projection);
            device->GetTransform(D3DTS_WORLD, &world);
            device->GetRenderTarget(0, &target);
            device->GetDepthStencilSurface(&depth);
        }
        void Restore(IDirect3DDevice9* device)
        {
            device->SetViewport(&viewport);
            device->SetTransform(D3DTS_VIEW, &view);
            device->SetTransform(D3DTS_PROJECTION, &projection);
            device->SetTransform(D3DTS_WORLD, &world);
            device->SetRenderTarget(0, target);
            device->SetDepthStencilSurface(depth);
            Release(target);
            Release(depth);
        }
    };

    // Returns level 0 with a reference the caller must release, or null for a null texture or a
    // failed call.
    IDirect3DSurface9* SurfaceOf(IDirect3DTexture9* texture)
    {
        IDirect3DSurface9* surface = nullptr;
        if (!texture || FAILED(texture->GetSurfaceLevel(0, &surface)))
            return nullptr;
        return surface;
    }
}

// Renders what lies below the spawn area as seen from above: an orthographic camera at height
// 2523.5 over x, z covers width x height world units. The target is cleared to 0, and depth is
// cleared only when the projected z buffer exists. The y argument is unused. Each failed binding
// step logs and skips the drawing. On every path, the surface reference is released and the saved
// state restored.
void CGameEngine::RenderGPUParticleCollisionTexture(float x, float /*y*/, float z, float width, float height)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device)
        return;
    SavedTargetState saved(device);
    IDirect3DSurface9* surface = SurfaceOf(g_pParticleCollisionTexture);
    if (!surface)
        g_Console.Printf("Error - CGameEngine::FAILED g_pParticleCollisionTexture->GetSurfaceLevel() in "
                         "CGameEngine::RenderGPUParticleCollisionTexture()");
    else if (FAILED(device->SetRenderTarget(0, surface)))
        g_Console.Printf("Error - CGameEngine::[pCollisionRenderSurface FAILED GetRenderTarget() in "
                         "CGameEngine::RenderGPUParticleCollisionTexture()]");
    else if (FAILED(device->SetDepthStencilSurface(m_pProjectedZBuffer)))
        g_Console.Printf("Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in "
                         "CGameEngine::RenderGPUParticleCollisionTexture()]");
    else
    {
        const D3DVIEWPORT9 viewport = { 0, 0, kGPUParticleCollisionSide, kGPUParticleCollisionSide, 0.0f, 1.0f };
        device->SetViewport(&viewport);
        // The target is offset 0.001 in x so the look direction is not exactly parallel to the up
        // vector. Near 0.01 and far 2000 cover heights from 2523.5 down to 523.5.
        const D3DXVECTOR3 eye(x, 2523.5f, z), at(x - 0.001f, 2323.5f, z), up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection, world;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixOrthoLH(&projection, width, height, 0.01f, 2000.0f);
        D3DXMatrixIdentity(&world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_WORLD, &world);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | (m_pProjectedZBuffer ? D3DCLEAR_ZBUFFER : 0u), 0, 1.0f, 0);
        // The passes read the frame's view and projection: the collision's for now.
        const D3DXMATRIX frameView = g_matView, frameProjection = g_matProjection;
        g_matView = view;
        g_matProjection = projection;
        if (g_GPUParticleServices.m_pfnRenderBuildingHeights)
            g_GPUParticleServices.m_pfnRenderBuildingHeights();
        RenderEntitiesIntoTarget(ENTITY_PASS_PARTICLE_HEIGHT, surface);
        // The frame's view and projection go back right after both drawers, so later passes see
        // the frame's camera.
        g_matView = frameView;
        g_matProjection = frameProjection;
    }
    Release(surface);
    saved.Restore(device);
}

// Binds the write pair as two simultaneous targets, positions on 0 and velocities on 1, with no
// depth buffer. It then runs the update technique's first pass over one full-screen quad, so every
// texel of the write pair is computed from the read pair and the collision texture. The flag flips
// only after the read textures are set.
void UpdateAnimatedGPUParticles(CGameEngine* /*engine*/)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    ID3DXEffect* effect = g_pGPUParticleEffect;
    if (!effect || !device)
        return;
    SavedTargetState saved(device);
    const int read = g_GPUParticlePingPong == 1 ? 0 : 1, write = 1 - read;
    IDirect3DSurface9* positions = SurfaceOf(g_pGPUParticlePositionTextures[write]);
    IDirect3DSurface9* velocities = SurfaceOf(g_pGPUParticleVelocityTextures[write]);
    if (!positions || !velocities)
        g_Console.Printf("Error - CGameEngine::[FAILED GetSurfaceLevel() in UpdateAnimatedGPUParticles()]");
    else
    {
        device->SetRenderTarget(0, positions);
        device->SetRenderTarget(1, velocities);
        device->SetDepthStencilSurface(nullptr);
        // After the targets: a viewport larger than the bound target is refused.
        const D3DVIEWPORT9 viewport = { 0, 0, kGPUParticleSide, kGPUParticleSide, 0.0f, 1.0f };
        device->SetViewport(&viewport);
        effect->SetTexture("ParticlePositionTexture", g_pGPUParticlePositionTextures[read]);
        effect->SetTexture("ParticleVelocityTexture", g_pGPUParticleVelocityTextures[read]);
        g_GPUParticlePingPong = g_GPUParticlePingPong == 1 ? 0 : 1;
        effect->SetTexture("ParticleCollisionTexture", g_pParticleCollisionTexture);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        effect->SetTechnique("UpdateGPUAnimatedParticle");
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        if (passes > 0)
        {
            effect->BeginPass(0);
            DrawScreenQuad(0.0f, 0.0f, 1.0f, 1.0f);
            effect->EndPass();
        }
        effect->End();
        // Target 1 is unbound here because SavedTargetState restores only target 0.
        device->SetRenderTarget(1, nullptr);
    }
    Release(positions);
    Release(velocities);
    saved.Restore(device);
}

namespace
{
    // While the gap since the last step is at most kGPUParticleRespawnPauseMs, the spawn centre
    // follows the camera (the negated view position), raised 25 units. After a longer gap it stays
    // at the origin. The collision map is rendered around that same centre over the 1024-unit
    // spawn area, and the test spawn sits 200 units above the cursor point. The timestamp is
    // stored only after the update, so the next step measures from here.
    void StepSimulation(CGameEngine* engine, ID3DXEffect* effect, const GPUParticleScene& scene)
    {
        const double now = GetTimerTime();
        const double elapsed = now - g_LastGPUParticleStepTime;
        const D3DXVECTOR3 camera = -engine->m_vViewPosition;
        D3DXVECTOR4 centre(0.0f, 0.0f, 0.0f, 1.0f);
        if (elapsed <= kGPUParticleRespawnPauseMs)
            centre = D3DXVECTOR4(camera.x, camera.y + kSpawnRaise, camera.z, 1.0f);
        effect->SetVector("gParticleSpawnCenter", &centre);
        effect->SetFloat("gParticleMovementScale", GPUParticleMovementScale(elapsed));
        effect->SetFloat("particleSpawnSizeArea", kSpawnArea);
        const D3DXVECTOR3 test = scene.cursorPoint + D3DXVECTOR3(0.0f, 200.0f, 0.0f);
        effect->SetValue("gParticleTestSpawnPosition", &test, sizeof(test));
        const D3DXVECTOR2 textureSize(kGPUParticleSide, kGPUParticleSide);
        const D3DXVECTOR2 collisionSize(kGPUParticleCollisionSide, kGPUParticleCollisionSide);
        effect->SetValue("gParticleTextureSize", &textureSize, sizeof(textureSize));
        effect->SetValue("gParticleCollisionTextureSize", &collisionSize, sizeof(collisionSize));
        engine->RenderGPUParticleCollisionTexture(centre.x, centre.y, centre.z, kSpawnArea, kSpawnArea);
        UpdateAnimatedGPUParticles(engine);
        g_LastGPUParticleStepTime = now;
    }

    void SetDrawConstants(CGameEngine* engine, ID3DXEffect* effect, const GPUParticleScene& scene)
    {
        // Diffuse is a fixed 0.75 grey right after a time-of-day change; otherwise it is the scene
        // diffuse x 0.99. Each ambient channel is floored at 0.001.
        const GPUParticleLook look = ChooseGPUParticleLook(scene.rain, scene.snow);
        effect->SetValue("gParticleScale", &look.scale, sizeof(look.scale));
        // The step flips the flag after reading the pair of index 1 - flag,
        // so the pair the last step read is the flag's own index.
        const int drawn = g_GPUParticlePingPong == 0 ? 0 : 1;
        effect->SetTexture("ParticlePositionTexture", g_pGPUParticlePositionTextures[drawn]);
        effect->SetTexture("ParticleVelocityTexture", g_pGPUParticleVelocityTextures[drawn]);
        effect->SetTexture("NoiseTexture", scene.noise);
        effect->SetTexture("ParticleInfoTexture", nullptr);
        effect->SetTexture("DynamicLightingTexture", engine->m_pProjectedLightingTexture);
        effect->SetTexture("ParticleCollisionTexture", g_pParticleCollisionTexture);
        effect->SetTexture("ParticleTexture", g_pGPUParticleTextures[look.texture]);
        effect->SetBool("gParticleDoSnow", look.doSnow);
        const D3DXVECTOR4 diffuse = scene.timeOfDayJustChanged
                                        ? D3DXVECTOR4(0.75f, 0.75f, 0.75f, 1.0f)
                                        : D3DXVECTOR4(scene.diffuse.x * 0.99f, scene.diffuse.y * 0.99f,
                                                      scene.diffuse.z * 0.99f, 1.0f);
        effect->SetVector("MaterialDiffuse", &diffuse);
        const D3DXVECTOR4 ambient(std::max(scene.ambient.x, 0.001f), std::max(scene.ambient.y, 0.001f),
                                  std::max(scene.ambient.z, 0.001f), 1.0f);
        effect->SetVector("g_AmbientColor", &ambient);
        effect->SetFloat("gLightmapLerp", 0.5f);
        // Offset and scale are taken from the world extent: 25612.5 + 12.506 per axis and
        // ±1/51225. The projected constants below work out to an offset of 256 x 0.5 - 128 = 0 and
        // a scale of ±1/256.
        const D3DXVECTOR4 fogOfWar(kWorldExtent * 0.5f + 12.506f, kWorldExtent * 0.5f + 12.506f, 1.0f / kWorldExtent,
                                   -1.0f / kWorldExtent);
        effect->SetVector("gFogOfWarConstants", &fogOfWar);
        const D3DXVECTOR4 projected(256.0f * 0.5f - 128.0f, 256.0f * 0.5f - 128.0f, 1.0f / 256.0f, -1.0f / 256.0f);
        effect->SetVector("gProjectedShadowLightingConstants", &projected);
        const D3DXVECTOR3 camera = -engine->m_vViewPosition;
        const D3DXVECTOR4 eye(camera.x, camera.y, camera.z, 0.0f);
        effect->SetVector("gEyePosition", &eye);
        effect->SetFloat("gTime", static_cast<float>(GetTimerTime() * 0.001 * gv_worldspeed));
        effect->SetFloat("gSystemScale", kWorldExtent);
        const D3DXVECTOR4 temp(100.0f, 0.0f, 0.0f, 0.0f), translation(0.0f, 0.0f, 0.0f, 1.0f);
        effect->SetVector("Temp", &temp);
        effect->SetVector("gSystemTranslation", &translation);
        // View x projection only, with no world transform. The inverse view has its translation
        // row zeroed so only the rotation remains, and it falls back to identity if the view
        // cannot be inverted.
        const D3DXMATRIX viewProjection = g_matView * g_matProjection;
        effect->SetMatrix("gWVP", &viewProjection);
        D3DXMATRIX inverseView;
        if (!D3DXMatrixInverse(&inverseView, nullptr, &g_matView))
            D3DXMatrixIdentity(&inverseView);
        inverseView.m[3][0] = inverseView.m[3][1] = inverseView.m[3][2] = 0.0f;
        effect->SetMatrix("gInverseViewMatrix", &inverseView);
    }

    // Stream 0 repeats the six-vertex quad count times, and stream 1 advances one 8-byte texel per
    // instance. count is at most kMaxGPUParticles, so every instance reads a filled texel.
    // Streams, frequencies and indices are reset afterwards so that later draws are not instanced.
    void DrawInstances(IDirect3DDevice9* device, ID3DXEffect* effect, int32_t count)
    {
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        device->SetVertexDeclaration(g_pGPUParticleDeclaration);
        device->SetStreamSource(0, g_pGPUParticleRenderVB, 0, kVertexBytes);
        device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<uint32_t>(count));
        device->SetStreamSource(1, g_pGPUParticleDataVB, 0, kInstanceBytes);
        device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
        device->SetIndices(g_pGPUParticleRenderIB);
        effect->SetTechnique("RenderGPUAnimatedParticle");
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        if (passes > 0)
        {
            effect->BeginPass(0);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kQuadVertices, 0, 2);
            effect->EndPass();
        }
        effect->End();
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetStreamSource(1, nullptr, 0, 0);
        device->SetStreamSourceFreq(0, 1);
        device->SetStreamSourceFreq(1, 1);
        device->SetIndices(nullptr);
    }
}

void RenderGPUParticles(CGameEngine* engine, int skipA, int skipB)
{
    ID3DXEffect* effect = g_pGPUParticleEffect;
    IDirect3DDevice9* device = g_pD3DDevice;
    // A value of 1 in either skip argument skips everything. Any other nonzero value still draws
    // but does not step.
    if (!effect || !device || !engine || skipA == 1 || skipB == 1 || !g_pGPUParticleDataVB)
        return;
    GPUParticleScene scene;
    if (g_GPUParticleServices.m_pfnReadScene)
        g_GPUParticleServices.m_pfnReadScene(&scene);
    const int32_t count = GPUParticleCount(scene.rain, scene.snow);
    // A count of 0, with no rain and no snow, returns before any render state is changed.
    if (count <= 0)
        return;
    // 7 writes red, green and blue only while the particles run; 15 puts all four channels back.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    // Pausing or game over freezes the particles in place, but they are still drawn.
    if (skipA == 0 && skipB == 0 && !scene.paused && !scene.gameOver)
        StepSimulation(engine, effect, scene);
    SetDrawConstants(engine, effect, scene);
    DrawInstances(device, effect, count);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
}
