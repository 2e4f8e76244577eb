// The particle and decal effects on the gl backend: the shipped effect files
// compile, a bullet-hole decal darkens the wall it is stuck to, and a smoke
// puff is soft at its edge.
#include "render/DecalPool.h"

#include "engine/GameEngine.h"
#include "models/MS3DWriter.h"
#include "platform/d3d9/D3DXEffect.h"
#include "render/DeferredParticles.h"
#include "render/HDRFrameHooks.h"
#include "render/ParticlePool.h"
#include "tests/render/HDRTestFrame.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/ShippedFiles.h"
#include "world/Robot.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // These tests run the particle and decal effects on a real gl-backend frame. The fixture
    // writes the shipped shader files into the frame's root, and Load compiles an effect through
    // the engine's package and records it for release. Each test sets the globals the render calls
    // read (view and projection matrices, atlas textures, sprite effect, services), draws into the
    // 64 x 64 frame and reads pixels back. Tests put back the globals they replaced before their
    // expectations, and TearDown releases every loaded effect, resets the sprite effect and
    // empties the decal pool.
    class ParticleEffectsGl : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Every test needs the frame, so a failed start stops here with the frame's error.
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            WriteShippedShaders(m_Frame.Root(), { "DeferredParticles.shader", "gpuparticles.shader", "robots.shader",
                                                  "EntityPasses.fxh", "FogOfWar.fxh" });
        }
        void TearDown() override
        {
            // Load records failed loads as nullptr too, so the loop skips them.
            for (ID3DXEffect*& effect : m_Effects)
                if (effect)
                    effect->Release();
            g_HDRSpriteEffect = HDRSpriteEffect();
            ClearDecalPool();
        }
        ID3DXEffect* Load(const char* file)
        {
            ID3DXEffect* effect = nullptr;
            // The result is recorded even when loading fails; the caller's assertion checks it.
            g_Engine.m_Package.LoadEffect(file, &effect);
            m_Effects.push_back(effect);
            return effect;
        }

        CHDRTestFrame             m_Frame{ EGraphicsBackend::kGl };
        std::vector<ID3DXEffect*> m_Effects;
    };
}

TEST_F(ParticleEffectsGl, TheShippedEffectsCompileWithTheirTechniques)
{
    struct Case { const char* file; const char* techniques[3]; };
    const Case kCases[] = {
        { "data\\shaders\\DeferredParticles.shader", { "RenderParticlesSmoke", "RenderParticlesFire", "RenderSnowExhaust" } },
        { "data\\shaders\\gpuparticles.shader", { "UpdateGPUAnimatedParticle", "RenderGPUAnimatedParticle", nullptr } },
        { "data\\shaders\\robots.shader", { "ParallaxDecal", "ParallaxDecalLuminosity", "WorldCrosshair" } },
    };
    for (const Case& c : kCases)
    {
        ID3DXEffect* effect = Load(c.file);
        ASSERT_NE(effect, nullptr) << c.file;
        for (const char* technique : c.techniques)
            if (technique)
                EXPECT_NE(effect->GetTechniqueByName(technique), nullptr) << c.file << " " << technique;
    }
}

// A wall of mid grey seen straight on; a dark hole stuck to it in the middle.
TEST_F(ParticleEffectsGl, ABulletHoleDarkensTheWallWhereItHits)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    IDirect3DDevice9* device = m_Frame.Device();
    ID3DXEffect* effect = Load("data\\shaders\\robots.shader");
    ASSERT_NE(effect, nullptr);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(kRobotVertexElements, &declaration), S_OK);
    IDirect3DTexture9* atlas = nullptr;
    // A 64 x 8 atlas filled with opaque near-black, 0xFF101010, so the decal comes out dark
    // whichever part of the atlas it samples.
    ASSERT_EQ(device->CreateTexture(64, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas, nullptr), S_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(atlas->LockRect(0, &locked, nullptr, 0), S_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF101010;
    atlas->UnlockRect(0);
    // The global atlas is swapped for this one and put back right after the pixels are read,
    // before any expectation can end the test.
    IDirect3DTexture9* savedAtlas = g_pDecalAtlasTexture;
    g_pDecalAtlasTexture = atlas;
    g_HDRSpriteEffect = HDRSpriteEffect{ effect, declaration };
    const D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    // The camera is 10 units in front of the origin and looks along +z, with a 1 radian field of
    // view on a square target.
    D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.0f, 1.0f, 0.5f, 100.0f);

    // The hit is at the origin with its normal (0, 0, -1) facing the camera, with no bone.
    AddEntityImpactDecal(DecalHit{ D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, -1), -1, kDecalNoBone, 0, 1.5f, 0.0f });
    // The grey clear is the wall; the decal pass draws over what is already in the target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    device->BeginScene();
    RenderParallaxDecals();
    device->EndScene();
    const D3DCOLOR centre = m_Frame.Test().ReadPixel(32, 32);
    const D3DCOLOR corner = m_Frame.Test().ReadPixel(2, 2);

    g_pDecalAtlasTexture = savedAtlas;
    atlas->Release();
    declaration->Release();
    // The centre's low byte must fall below 0x20 under the dark atlas, while the corner, outside
    // the decal, keeps the clear grey.
    EXPECT_LT(centre & 0xFF, 0x20u) << std::hex << centre;
    EXPECT_TRUE(ColorNear(corner & 0x00FFFFFF, 0x00808080)) << std::hex << corner;
}

namespace
{
    const float kAboveGround = 1600.0f;   // particles at the ground are taken away
    // The services the deferred particles call: the terrain always reports ready, and the lit
    // scene reads back as a default-constructed one.
    bool TerrainReady() { return true; }
    void ReadLitScene(DeferredParticleScene* scene) { *scene = DeferredParticleScene(); }

    // Eight quads, one a group, each across -1..1 and across the first cell
    // of a four-column atlas, as the demo's puff is.
    std::string ParticleShapes()
    {
        MS3DFileData file;
        const float white[4] = { 1, 1, 1, 1 };
        // One white material is shared by all eight quads.
        const int m = CMS3DWriter::AddMaterial(&file, "p", "", white);
        for (int g = 0; g < 8; ++g)
            CMS3DWriter::AddQuad(&file, ("shape" + std::to_string(g)).c_str(), -1, -1, 1, 1, 0, m, -1);
        // Scaling every u by 0.25 maps each quad's 0..1 u range onto the first of the four atlas
        // columns.
        for (MS3DTriangle& t : file.triangles)
            for (float& u : t.u)
                u *= 0.25f;
        std::vector<uint8_t> bytes;
        // The model is serialized to bytes in memory and returned as a string for the root's
        // WriteFile.
        CMS3DWriter::WriteMemory(file, &bytes);
        return std::string(bytes.begin(), bytes.end());
    }
}

// A dark smoke puff seen straight on over a white background, its picture
// fully opaque: dark in the middle, fading to the background before the
// shape's edge, so that no square outline shows.
TEST_F(ParticleEffectsGl, ASmokePuffIsSoftAtItsEdge)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    // The generated model is written under this model path before InitDeferredParticles runs.
    m_Frame.Root().WriteFile("data/models/Particle_Deferred.ms3d", ParticleShapes());
    const DeferredParticleServices saved = g_DeferredParticleServices;
    // The services are swapped for the fixed ones above, with a null third entry, and restored
    // after the pixels are read.
    g_DeferredParticleServices = { &TerrainReady, &ReadLitScene, nullptr };
    CHarnessClock clock;
    clock.m_Now = 5000.0;
    // The last step time is 16 ms before the clock, so any step measured from this clock is 16 ms.
    g_LastParticleStepTime = clock.m_Now - 16.0;
    ASSERT_TRUE(InitDeferredParticles(1));
    g_ParticleWriteIndex = 0;
    // A fully white opaque 8 x 8 atlas, so the puff's darkness and soft edge must come from the
    // shader and the shape, not the texture.
    IDirect3DTexture9* opaque = m_Frame.Test().MakeTexture(8, 8, [](int, int) { return D3DCOLOR(0xFFFFFFFF); });
    IDirect3DTexture9* const savedAtlas = g_pParticleTextures[PARTICLE_TEXTURE_ATLAS];
    g_pParticleTextures[PARTICLE_TEXTURE_ATLAS] = opaque;
    // Type 16 with zero velocity and a 100000 ms lifetime, so it neither moves nor ends during the
    // render; its scale and growth are then set by hand.
    SpawnParticle(16, 0.0f, kAboveGround, 0.0f, 0.0f, 100000, 0.0f, 0.0f, 0.0f);
    DeferredParticle& puff = g_DeferredParticles[0];
    puff.scale = 10.0f;   // the shape's half side: 1 unit
    puff.growthRate = 0.0f;
    const D3DXVECTOR3 eye(0.0f, kAboveGround, -3.0f), at(0.0f, kAboveGround, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.0f, 1.0f, 0.5f, 100.0f);
    const D3DXVECTOR3 savedView = g_Engine.m_vViewPosition;
    // The engine keeps the view position as the negated eye.
    g_Engine.m_vViewPosition = -eye;
    IDirect3DDevice9* device = m_Frame.Device();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    device->BeginScene();
    RenderDeferredParticles(&g_Engine);
    device->EndScene();
    // The shape spans about 39 pixels across the middle of the 64.
    const int centre = m_Frame.Test().ReadPixel(32, 32) & 0xFF;
    // 17 pixels right of centre lies inside the shape's half width of about 19.5 pixels, so this
    // samples the puff just inside its edge.
    const int nearEdge = m_Frame.Test().ReadPixel(32 + 17, 32) & 0xFF;

    g_pParticleTextures[PARTICLE_TEXTURE_ATLAS] = savedAtlas;
    opaque->Release();
    ReleaseDeferredParticles();
    ClearParticlePool();
    g_DeferredParticleServices = saved;
    g_Engine.m_vViewPosition = savedView;
    // The expected result is dark at the centre yet almost the white background near the edge.
    EXPECT_LT(centre, 0x70);
    EXPECT_GT(nearEdge, 0xE0) << "centre " << centre;
}
