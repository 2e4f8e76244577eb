// The lens flares: the size of an interior light's flare by its owner's type
// and its distance, which lights face the eye, the sun's line of sight asked
// at most every 100 ms, and a batch that never holds more than 256 vertices
// however many lights flare.
#include "tests/render/HDRTestFrame.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "render/HDRFormats.h"
#include "render/LensFlares.h"
#include "render/Lights.h"
#include "tests/support/HarnessClock.h"

#include <gtest/gtest.h>

namespace
{
    // Fields the fake owner lookup hands back; the size rows vary the type and the controlled
    // flag, and an owner with active false is expected to skip the flare.
    struct Owner
    {
        int32_t type;
        bool    controlled;
        bool    active;
    };
    Owner s_Owner = { 0, false, true };
    // s_RayCasts counts every call of the fake physics ray and s_RayHits is what that ray answers;
    // SetUp zeroes both so each test starts with no casts and a clear line.
    int   s_RayCasts = 0;
    bool  s_RayHits = false;

    // Ignores the light's entity and answers every lookup from s_Owner, returning true so the
    // flare code always finds an owner; the size rows switch owners by assigning s_Owner before
    // each call.
    bool FakeOwner(int32_t, int32_t* type, bool* controlled, bool* active)
    {
        *type = s_Owner.type, *controlled = s_Owner.controlled, *active = s_Owner.active;
        return true;
    }

    class LensFlares : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Both service tables are globals shared with every other suite, so they are saved
            // here and put back in TearDown; without that the fakes would stay installed after
            // these tests.
            m_SavedFlares = g_LensFlareServices;
            m_SavedLights = g_LightWorldServices;
            g_LensFlareServices = LensFlareServices{};
            g_LensFlareServices.m_pfnLightOwner = FakeOwner;
            g_LightWorldServices = LightWorldServices{};
            // The lambda captures nothing and reaches its counters through the file-scope statics.
            g_LightWorldServices.m_pfnPhysicsRayHits = [](const D3DXVECTOR3&, const D3DXVECTOR3&) {
                return ++s_RayCasts, s_RayHits;
            };
            s_RayCasts = 0, s_RayHits = false;
            // A last sun test far in the past makes the first UpdateSunVisibility call due at
            // once, whatever time it is given.
            g_SunFlareTestTime = -1.0e30;
        }
        void TearDown() override
        {
            g_LensFlareServices = m_SavedFlares;
            g_LightWorldServices = m_SavedLights;
            // Empties the light table the batch test fills through AddLight.
            ClearLights();
        }

        LensFlareServices  m_SavedFlares;
        LightWorldServices m_SavedLights;
    };

    // Builds an active, flaring light with the given radius and camera distance, shining along -z,
    // which with the +z heading used below points it back toward the eye.
    LightRecord Light(int32_t entity, float radius, float cameraDistance)
    {
        LightRecord l = {};
        l.active = l.flareFlag = 1;
        l.entity = entity;
        l.radius = radius;
        l.cameraDistance = cameraDistance;
        l.direction = D3DXVECTOR3(0, 0, -1);
        return l;
    }
}

TEST_F(LensFlares, AFlaresSizeFollowsItsOwnersTypeAndItsDistance)
{
    struct Row { int32_t entity; Owner owner; float distance; float size; bool skip; };
    // Worked: type 57 at distance 0 expects 10 x 20 x 0.8 x -0.5 + 150 = 70; at distance 500 the
    // scaled part is halved, 150 - 40 = 110; the controlled type 12 expects 200 x 1.75 x 0.5 x
    // -0.5 + 25 = -62.5.
    const float f = -0.5f;   // facing: negative once the light faces the eye
    const Row rows[] = {
        { -1, { 0, false, true }, 0.0f, 10 * 20 * f + 100, false },           // no owner: s = radius x 20
        { 3, { 56, false, true }, 0.0f, 10 * 20 * 0.6f * f + 100, false },
        { 3, { 57, false, true }, 0.0f, 10 * 20 * 0.8f * f + 150, false },
        { 3, { 12, false, true }, 0.0f, 10 * 20 * 1.75f * f + 100, false },
        { 3, { 12, true, true }, 0.0f, 10 * 20 * 1.75f * 0.5f * f + 25, false },   // the controlled entity
        { 3, { 57, false, true }, 500.0f, 0.5f * 10 * 20 * 0.8f * f + 150, false },
        { 3, { 57, false, true }, 1000.0f, 150, false },                       // at 1000 only the base
        { 3, { 57, false, true }, 1001.0f, 150, true },                        // beyond: no flare
        { 3, { 56, false, false }, 0.0f, 10 * 20 * 0.6f * f + 100, true },     // owner not drawn
    };
    for (const Row& row : rows)
    {
        s_Owner = row.owner;
        bool skip = false;
        // skip starts false, so a true flag can only come from ComputeLightFlareSize; the size is
        // still compared on the skipped rows.
        float size = ComputeLightFlareSize(Light(row.entity, 10.0f, row.distance), f, &skip);
        EXPECT_FLOAT_EQ(size, row.size) << row.owner.type << " " << row.distance;
        EXPECT_EQ(skip, row.skip) << row.owner.type << " " << row.distance;
    }
}

TEST_F(LensFlares, OnlyLightsAheadThatFaceTheEyeFlare)
{
    // The eye sits at the origin looking along +z, so each row's z says how far ahead of or behind
    // the eye the light is.
    const D3DXVECTOR3 eye(0, 0, 0), heading(0, 0, 1);
    struct Row { D3DXVECTOR3 position, direction; bool facing; };
    const Row rows[] = {
        { { 0, 0, 50 }, { 0, 0, -1 }, true },
        { { 0, 0, -4 }, { 0, 0, 1 }, true },      // slightly behind the eye, shining at it
        { { 0, 0, -6 }, { 0, 0, 1 }, false },     // more than 5 behind
        { { 0, 0, 50 }, { 0, 0, 1 }, false },     // shining away from the eye
        { { 0, 0, 50 }, { 1, 0, 0 }, false },     // shining across
    };
    for (const Row& row : rows)
    {
        LightRecord l = Light(-1, 10, 0);
        l.position = row.position, l.direction = row.direction;
        EXPECT_EQ(IsLightFlareFacing(l, eye, heading), row.facing) << row.position.z << " " << row.direction.z;
    }
}

TEST_F(LensFlares, TheSunsLineOfSightIsAskedAtMostEvery100Ms)
{
    CHarnessClock clock(5000.0);
    const D3DXVECTOR3 eye(0, 0, 0), towardsSun(0, -1, 0);
    EXPECT_TRUE(UpdateSunVisibility(eye, towardsSun, clock.m_Now));
    EXPECT_EQ(s_RayCasts, 1);
    s_RayHits = true;
    // 99 ms after the first cast the ray is not asked again, so the cached true survives even
    // though the ray would now report a hit.
    EXPECT_TRUE(UpdateSunVisibility(eye, towardsSun, clock.m_Now + 99.0));   // the last answer holds
    EXPECT_EQ(s_RayCasts, 1);
    // At exactly 100 ms the ray is cast again and its hit makes the sun invisible, so the 100 ms
    // boundary itself already counts as due.
    EXPECT_FALSE(UpdateSunVisibility(eye, towardsSun, clock.m_Now + 100.0));
    EXPECT_EQ(s_RayCasts, 2);
}

TEST_F(LensFlares, ManyLitLightsNeverOverrunTheBatch)
{
    CHDRTestFrame frame(EGraphicsBackend::kRecording);
    ASSERT_TRUE(frame.Ready()) << frame.Error();
    ASSERT_EQ(frame.CreateAndReset(), S_OK);
    // 128 lights in front of the eye, each facing it.
    const D3DXVECTOR3 savedView = g_Engine.m_vViewPosition;
    const D3DXPLANE savedAhead = g_Engine.m_ViewPlaneAhead;
    // View at the origin and the plane ahead facing +z, so every light added below at z of 20 or
    // more lies in front; both are restored at the end.
    g_Engine.m_vViewPosition = D3DXVECTOR3(0, 0, 0);
    g_Engine.m_ViewPlaneAhead = D3DXPLANE{ 0, 0, 1, 0 };
    ClearLights();
    // Following the argument order AddSpot uses, each light sits at (i % 8, 0, 20 + i) and shines
    // along -z, straight at the eye.
    for (int i = 0; i < kMaxLights; ++i)
        AddLight(-1, static_cast<float>(i % 8), 0, 20.0f + i, 0, 0, -1, 10, 4, 30, 1, true, 0, -1, true, nullptr);
    g_HDRFrameInputs.indoorLevel = true;
    CGraphicsJournal* journal = frame.Journal();
    journal->Clear();
    g_FlareBatch.draws = 0;
    RenderLensFlares();
    int draws = journal->Count("DrawPrimitiveUP");
    // Worked: 128 lights x 2 triangles = 256; batches of at most 85 give 85 + 85 + 85 + 1, so no
    // fewer than four draws.
    EXPECT_GE(draws, 4);   // 256 triangles in batches of at most 85
    int triangles = 0;
    for (size_t i = 0; i < journal->Size(); ++i)
        if (journal->At(i).name == "DrawPrimitiveUP")
        {
            EXPECT_LE(journal->At(i).args[1], 85);
            EXPECT_EQ(journal->At(i).args[2], 32);
            triangles += static_cast<int>(journal->At(i).args[1]);
        }
    // The sum shows each light drew exactly two triangles and none were lost between batches.
    EXPECT_EQ(triangles, 2 * kMaxLights);
    // An empty batch afterwards shows the last partial batch was flushed before RenderLensFlares
    // returned.
    EXPECT_EQ(g_FlareBatch.triangles, 0);
    ReleaseLensFlareTextures();
    g_Engine.m_vViewPosition = savedView;
    g_Engine.m_ViewPlaneAhead = savedAhead;
}
