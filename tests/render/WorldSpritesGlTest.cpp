// The world's sprites on the gl backend: the shipped effects hold their
// techniques, a tracer crossing the view leaves a bright line along its
// flight and nothing beside it, and a tire track darkens a strip of ground.
#include "render/ProjectileStreaks.h"
#include "render/TireTracks.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "render/HDRFrameHooks.h"
#include "tests/render/HDRTestFrame.h"
#include "tests/support/ShippedFiles.h"
#include "world/Robot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The gl backend draws real pixels, which the tests read back. SetUp writes the shipped shader
    // files under the frame's root so the package can load them. It also turns on engine logging,
    // because the tire-track pool refuses points while logging is off.
    class WorldSpritesGl : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            WriteShippedShaders(m_Frame.Root(), { "DeferredParticles.shader", "robots.shader", "EntityPasses.fxh",
                                                  "FogOfWar.fxh" });
            m_Logging = g_Engine.m_LoggingOn;
            g_Engine.m_LoggingOn = true;
        }
        // Every object that Load, UseSpriteEffect or SolidTexture recorded is released here. Null
        // entries are skipped, since Load records even a failed load. g_HDRSpriteEffect is reset
        // because it names the released effect and declaration.
        void TearDown() override
        {
            for (IUnknown* object : m_Objects)
                if (object)
                    object->Release();
            g_HDRSpriteEffect = HDRSpriteEffect();
            g_Engine.m_LoggingOn = m_Logging;
        }
        ID3DXEffect* Load(const char* file)
        {
            ID3DXEffect* effect = nullptr;
            g_Engine.m_Package.LoadEffect(file, &effect);
            // The result is recorded even when null, so callers have to check it themselves.
            m_Objects.push_back(effect);
            return effect;
        }
        // The robots' sprite effect as the frame hands it over, and a view.
        bool UseSpriteEffect(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up)
        {
            ID3DXEffect* effect = Load("data\\shaders\\robots.shader");
            IDirect3DVertexDeclaration9* declaration = nullptr;
            if (!effect || FAILED(m_Frame.Device()->CreateVertexDeclaration(kRobotVertexElements, &declaration)))
                return false;
            m_Objects.push_back(declaration);
            // The effect and declaration are handed over the way the frame does it, through
            // g_HDRSpriteEffect, which the sprite renderers read.
            g_HDRSpriteEffect = HDRSpriteEffect{ effect, declaration };
            D3DXMatrixLookAtLH(&g_matView, &eye, &at, &up);
            // A field of view of 1 radian at aspect 1 covers the whole view with near 0.5 and far
            // 200. Both scenes sit about 30 units from the eye.
            D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.0f, 1.0f, 0.5f, 200.0f);
            return true;
        }
        IDirect3DTexture9* SolidTexture(D3DCOLOR colour)
        {
            IDirect3DTexture9* texture = nullptr;
            if (FAILED(m_Frame.Device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
                return nullptr;
            m_Objects.push_back(texture);
            D3DLOCKED_RECT locked = {};
            texture->LockRect(0, &locked, nullptr, 0);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
            texture->UnlockRect(0);
            return texture;
        }

        CHDRTestFrame          m_Frame{ EGraphicsBackend::kGl };
        std::vector<IUnknown*> m_Objects;
        bool                   m_Logging = false;
    };
}

// For each shipped effect, every listed technique must be found by name; a missing one names both
// file and technique.
TEST_F(WorldSpritesGl, TheShippedEffectsHoldTheSpriteTechniques)
{
    struct Case { const char* file; std::vector<const char*> techniques; };
    const Case kCases[] = {
        { "data\\shaders\\robots.shader",
          { "Projectile", "MuzzleFlash", "TireTracks", "TrafficLightSprite", "SpectatorFlare", "UnitMarker" } },
        { "data\\shaders\\DeferredParticles.shader",
          { "RenderImposters", "RenderImposterShadows", "RenderDistantRainSheet" } },
    };
    for (const Case& c : kCases)
    {
        ID3DXEffect* effect = Load(c.file);
        ASSERT_NE(effect, nullptr) << c.file;
        for (const char* technique : c.techniques)
            EXPECT_NE(effect->GetTechniqueByName(technique), nullptr) << c.file << " " << technique;
    }
}

// A bullet flying across the middle of the view from left to right.
TEST_F(WorldSpritesGl, ATracerLeavesABrightLineAlongItsFlight)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    ASSERT_TRUE(UseSpriteEffect(D3DXVECTOR3(0, 0, -30), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0)));
    IDirect3DTexture9* tracer = SolidTexture(0xFFFFFFFF);
    ASSERT_NE(tracer, nullptr);
    ProjectileStreakRecord shot;
    shot.inUse = true;
    shot.kind = 1;   // 59.4 long, 3.54 wide: across the whole view
    shot.position = D3DXVECTOR3(0, 0, 0);
    // A flight along +x, with the eye on -z looking at the origin, lays the streak level through
    // the middle of the view.
    shot.flight = D3DXVECTOR3(40, 0, 0);
    shot.alpha = 255.0f;
    IDirect3DDevice9* device = m_Frame.Device();
    // The target is cleared to opaque black, so any colour found beside the line can only come
    // from the sprite.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_TRUE(RenderProjectiles(&shot, 1, D3DXVECTOR3(0, 0, -30), tracer));
    device->EndScene();
    for (int x : { 4, 32, 60 })
        EXPECT_GT(m_Frame.Test().ReadPixel(x, 32) & 0xFF, 0xC0u) << "along the flight at x " << x;
    for (int y : { 4, 20, 44, 60 })
        EXPECT_EQ(m_Frame.Test().ReadPixel(32, y) & 0x00FFFFFF, 0u) << "beside it at y " << y;
}

// Ground seen from above; a track of three points runs left to right.
TEST_F(WorldSpritesGl, ATireTrackDarkensAStripOfGround)
{
    ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
    // The eye looks straight down, and with up along +z, world x runs across the picture, the way
    // the track is laid.
    ASSERT_TRUE(UseSpriteEffect(D3DXVECTOR3(0, 30, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1)));
    IDirect3DTexture9* track = SolidTexture(0xFF202020);
    ASSERT_NE(track, nullptr);
    // The pool is static, so it lives outside the stack and keeps state between runs. The clear
    // resets that state first.
    static TireTrackPool pool;
    ClearTireTracks(pool);
    TireTrackLink link;
    for (float x : { -30.0f, 0.0f, 30.0f })
        link = AddTireTrackPoint(pool, link, x, 0.0f, 0.0f, 4, 1.0f);
    IDirect3DDevice9* device = m_Frame.Device();
    // The ground is cleared to mid grey (0x80 per channel), so the track's 0x20 colour shows as a
    // darker strip.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    device->BeginScene();
    RenderTireTracks(pool, track);
    device->EndScene();
    for (int x : { 8, 32, 56 })
        EXPECT_LT(m_Frame.Test().ReadPixel(x, 32) & 0xFF, 0x40u) << "on the track at x " << x;
    for (int y : { 4, 60 })
        EXPECT_TRUE(ColorNear(m_Frame.Test().ReadPixel(32, y) & 0x00FFFFFF, 0x00808080)) << "beside it at y " << y;
}
