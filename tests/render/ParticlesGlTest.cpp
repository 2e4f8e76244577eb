// The particle and decal effects on the gl backend: the shipped effect files
// compile, and a bullet-hole decal darkens the wall it is stuck to.
#include "render/DecalPool.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "render/HDRFrameHooks.h"
#include "tests/render/HDRTestFrame.h"
#include "world/Robot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
    std::string SourceFile(const std::string& name)
    {
        std::ifstream file(std::string(SKARNHOLD_SOURCE_ROOT) + "data/shaders/" + name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    class ParticleEffectsGl : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            for (const char* name : { "DeferredParticles.shader", "gpuparticles.shader", "robots.shader",
                                      "EntityPasses.fxh", "FogOfWar.fxh" })
                m_Frame.Root().WriteFile(std::string("data/shaders/") + name, SourceFile(name));
        }
        void TearDown() override
        {
            for (ID3DXEffect*& effect : m_Effects)
                if (effect)
                    effect->Release();
            g_HDRSpriteEffect = HDRSpriteEffect();
            ClearDecalPool();
        }
        ID3DXEffect* Load(const char* file)
        {
            ID3DXEffect* effect = nullptr;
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
    ASSERT_EQ(device->CreateTexture(64, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas, nullptr), S_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(atlas->LockRect(0, &locked, nullptr, 0), S_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF101010;
    atlas->UnlockRect(0);
    IDirect3DTexture9* savedAtlas = g_pDecalAtlasTexture;
    g_pDecalAtlasTexture = atlas;
    g_HDRSpriteEffect = HDRSpriteEffect{ effect, declaration };
    const D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.0f, 1.0f, 0.5f, 100.0f);

    AddEntityImpactDecal(DecalHit{ D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, -1), -1, kDecalNoBone, 0, 1.5f, 0.0f });
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    device->BeginScene();
    RenderParallaxDecals();
    device->EndScene();
    const D3DCOLOR centre = m_Frame.Test().ReadPixel(32, 32);
    const D3DCOLOR corner = m_Frame.Test().ReadPixel(2, 2);

    g_pDecalAtlasTexture = savedAtlas;
    atlas->Release();
    declaration->Release();
    EXPECT_LT(centre & 0xFF, 0x20u) << std::hex << centre;
    EXPECT_TRUE(ColorNear(corner & 0x00FFFFFF, 0x00808080)) << std::hex << corner;
}
