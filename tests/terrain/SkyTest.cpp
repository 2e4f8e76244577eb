// The sky against the engine's render groups on the recording backend: the
// preset's textures and the clock it holds, the indoor row under dynamic
// time, the ramp tables read from locked textures (clamped to their tables),
// the dome's mesh groups in their render groups with the day fraction and
// the sun positions, the storm-cloud layer, and the lightning timing.
#include "terrain/Sky.h"
#include "terrain/SkyClock.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/RenderGroup.h"
#include "models/MS3DWriter.h"
#include "models/VX_Model.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/Paths.h"
#include "platform/system/Random.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "city/CityObject.h"
#include "world/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The fraction counts minutes since 06:00 over 1440 and wraps at midnight. So 00:00 is 18 hours
// on, 0.75, and 05:59 is one minute short of 1.
TEST(SkyDayFraction, StartsAtSixInTheMorning)
{
    struct Case
    {
        int   hour, minute;
        float fraction;
    };
    const Case cases[] = {
        { 6, 0, 0.0f }, { 0, 0, 0.75f }, { 12, 0, 0.25f }, { 18, 0, 0.5f }, { 5, 59, 1.0f - 1.0f / 1440.0f },
        { 23, 59, 0.75f - 1.0f / 1440.0f }, { 6, 1, 1.0f / 1440.0f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SkyDayFraction(c.hour, c.minute), c.fraction, 1e-6) << c.hour << ":" << c.minute;
}

TEST(SkyLightning, FlashesEveryIntervalAndFadesScaledByTheWorldSpeed)
{
    for (float speed : { 1.0f, 2.0f })
    {
        CSky sky;
        // The first two rand() % 12 draws after seed 7 are the variants the sky should pick.
        // Reseeding makes the sky's own draws repeat them.
        sys::srand(7);
        const int firstVariant = sys::rand() % 12;
        const int secondVariant = sys::rand() % 12;
        sys::srand(7);

        // 10000 ms is far past any flash a new sky has recorded, so this call starts one.
        sky.UpdateLightning(10000.0, speed);             // long after the last flash: a new one
        EXPECT_EQ(sky.m_LastFlashTime, 10000.0);
        EXPECT_EQ(sky.m_FlashVariant, static_cast<float>(firstVariant));
        EXPECT_EQ(sky.m_LightningBlend, 0.0f);           // the blend is taken before the flash starts

        // The fade is measured in world time scaled by the speed. Halfway through, at 250 * speed,
        // the blend is 0.5, and by 600 * speed it is back to 0.
        sky.UpdateLightning(10000.0 + 250.0 * speed, speed);
        EXPECT_FLOAT_EQ(sky.m_LightningBlend, 0.5f) << speed;
        sky.UpdateLightning(10000.0 + 600.0 * speed, speed);
        EXPECT_EQ(sky.m_LightningBlend, 0.0f) << speed;

        // The wait between flashes is 1250 * speed. The check is strict, so a flash comes only
        // once the elapsed time is greater than it.
        sky.UpdateLightning(10000.0 + 1250.0 * speed, speed);   // exactly the interval: not yet
        EXPECT_EQ(sky.m_LastFlashTime, 10000.0) << speed;
        sky.UpdateLightning(10000.0 + 1250.0 * speed + 1.0, speed);
        EXPECT_EQ(sky.m_LastFlashTime, 10000.0 + 1250.0 * speed + 1.0) << speed;
        EXPECT_EQ(sky.m_FlashVariant, static_cast<float>(secondVariant));
    }
    CSky stopped;
    // At speed 0 the scaled times are zero, and the blend must still come out as a number.
    stopped.UpdateLightning(100.0, 0.0f);
    EXPECT_FALSE(std::isnan(stopped.m_LightningBlend));
    // The generator is reseeded to a fixed value so later tests do not inherit this test's place
    // in the sequence.
    sys::srand(1);
}

namespace
{
    const float kWhite[4] = { 1, 1, 1, 1 };
    // The sky dome needs this many mesh groups. LoadDome(4) below checks that a dome with fewer is
    // refused.
    const int kDomeGroups = 11;

    // Each test gets a recording device, fresh engine render groups, a freshly initialised CModel
    // for the dome, and cleared sky and ramp globals. TearDown puts the engine's dome pointer back
    // and releases any ramp textures a test handed to the engine.
    class SkyTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            // The global device pointer is aimed at the test device, so the engine and sky code
            // under test record their calls through it. TearDown clears it again.
            g_pD3DDevice = m_Device.Device();
            g_Engine.CreateRenderGroups();
            // The engine's own dome pointer is saved because LoadDome replaces it with the test
            // model. TearDown restores it before that model is destroyed.
            m_SavedDome = g_Engine.m_pSkyDome;
            m_Dome.Init();
            g_Sky = CSky();
            // Zeroed ramps give every entry an alpha of 0. The ramp test uses this to tell entries
            // the copy never reached.
            memset(&g_SkyColorRamps, 0, sizeof(g_SkyColorRamps));
        }

        void TearDown() override
        {
            g_Engine.m_pSkyDome = m_SavedDome;
            m_Dome.Destroy();
            // These are the four ramp textures a test may create with MakeRamp and give to the
            // engine. Each one that is set is released and nulled.
            for (IDirect3DTexture9** texture : { &g_Engine.m_pSkyColorTexture, &g_Engine.m_pAmbientColorTexture,
                                                 &g_Engine.m_pEngineTextures[kTexAmbientColorSecond],
                                                 &g_Engine.m_pCloudColorTexture })
                if (*texture)
                {
                    (*texture)->Release();
                    *texture = nullptr;
                }
            g_Engine.ReleaseRenderGroups();
            g_pD3DDevice = nullptr;
            g_Sky = CSky();
            // The clock is reset because the dome tests move the shared sun with
            // UpdateSunPosition.
            g_SkyClock = CSkyClock();
            LoggedRootTest::TearDown();
        }

        // A dome of eleven shells, each with a different triangle count so
        // that a group in the wrong render group shows.
        void LoadDome(int groups = kDomeGroups)
        {
            MS3DFileData file;
            // One white material shared by every shell.
            const int material = CMS3DWriter::AddMaterial(&file, "sky", "sky.tga", kWhite);
            const float centre[3] = { 0, 0, 0 };
            for (int g = 0; g < groups; ++g)
            {
                char name[16];
                snprintf(name, sizeof(name), "layer%d", g);
                // Both the radius (100 - g) and the fourth count (4 + g) change with g, so each
                // mesh group has its own triangle count.
                CMS3DWriter::AddSphere(&file, name, centre, 100.0f - g, 3, 4 + g, true, material, -1);
            }
            // The dome goes through a real file so it is loaded by the same MS3D path the game
            // uses.
            ASSERT_TRUE(sys::CreateDirectories("data\\models"));
            ASSERT_TRUE(CMS3DWriter::WriteFile("data\\models\\skydome.ms3d", file));
            ASSERT_TRUE(m_Dome.LoadMS3DFile("data\\models\\skydome.ms3d"));
            g_Engine.m_pSkyDome = &m_Dome;
        }

        int Vertices(int32_t group) const { return g_Engine.m_RenderGroups[group].m_NumVertices; }
        // Three vertices for each triangle of a mesh group. This is the count its render group
        // should hold once the mesh is added.
        int MeshVertices(int mesh) const { return 3 * m_Dome.m_pGroups[mesh].m_NumTriangles; }

        // The colour of the first vertex written to a render group.
        uint32_t FirstColour(int32_t group)
        {
            void* data = nullptr;
            IDirect3DVertexBuffer9* buffer = g_Engine.m_RenderGroups[group].m_pVertexBuffers[0];
            EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
            uint32_t colour = 0;
            // The colour is read from byte offset 24 of the first vertex, where the sky's vertex
            // layout keeps its packed colour.
            memcpy(&colour, static_cast<const uint8_t*>(data) + 24, sizeof(colour));
            buffer->Unlock();
            return colour;
        }

        // An A8R8G8B8 texture whose texels hold x in blue and y in green, with a fixed red. Once
        // copied, a ramp entry shows the texel it came from.
        IDirect3DTexture9* MakeRamp(int width, int height, uint8_t red)
        {
            IDirect3DTexture9* texture = nullptr;
            EXPECT_EQ(m_Device.Device()->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                       &texture, nullptr),
                      S_OK);
            D3DLOCKED_RECT locked = {};
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    uint8_t* texel = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
                    texel[0] = static_cast<uint8_t>(x);
                    texel[1] = static_cast<uint8_t>(y);
                    texel[2] = red;
                    texel[3] = 255;
                }
            texture->UnlockRect(0);
            return texture;
        }

        CGraphicsTestDevice m_Device;
        CModel              m_Dome;
        CModel*             m_SavedDome = nullptr;
    };
}

TEST_F(SkyTest, APresetLoadsItsSkyAndAFixedClockHoldsAtQuarterPastFour)
{
    // ENVIRONMENT_NIGHT is the setting that logs as 5 below.
    g_Sky.m_EnvironmentSetting = ENVIRONMENT_NIGHT;
    g_Sky.m_DynamicTimeOfDay = false;
    // A storm is set here so the test can show that a fixed clock clears it to 0.
    g_Sky.m_ActivateStorm = 1.0f;
    g_Sky.m_World.hour = 3;
    g_Sky.m_World.minute = 7;
    g_Sky.SetWeatherCondition(g_Engine);

    const SkyRenderGroups groups = GetSkyRenderGroups(g_Engine);
    EXPECT_STREQ(g_Engine.m_RenderGroups[groups.skyDome].m_TexturePath,
                 "data\\textures\\environment\\sky_Night.tga");
    EXPECT_STREQ(g_Engine.m_RenderGroups[groups.nightClouds].m_TexturePath,
                 "data\\textures\\environment\\Night_Clouds.tga");
    // Without dynamic time, the hour and minute set above are overwritten with 16:15.
    EXPECT_EQ(g_Sky.m_World.hour, 16);
    EXPECT_EQ(g_Sky.m_World.minute, 15);
    EXPECT_EQ(g_Sky.m_ActivateStorm, 0.0f);
    EXPECT_EQ(g_Sky.m_Lighting.fog.r, 0.0f);   // night fog is black and no ramp overwrote it
    EXPECT_NE(Log().find("SETTING WEATHER CONDITION (5)"), std::string::npos);
    EXPECT_NE(Log().find("World Fog Distance: 20000.00"), std::string::npos);
}

// Inside an indoor level the indoor row decides ambient and fog distance, yet the dome still gets
// the dynamic sky texture. The clock keeps its hour of 9.
TEST_F(SkyTest, IndoorsUnderDynamicTimeKeepsTheIndoorColoursButTakesTheDynamicSky)
{
    g_Sky.m_EnvironmentSetting = ENVIRONMENT_BLUE;
    g_Sky.m_IsIndoorLevel = true;
    g_Sky.m_DynamicTimeOfDay = true;
    g_Sky.m_World.startedUp = true;
    g_Sky.m_World.hour = 9;
    g_Sky.SetWeatherCondition(g_Engine);

    EXPECT_NEAR(g_Sky.m_Lighting.ambient.g, 99 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(g_Sky.m_Lighting.fogDistance, 5000.0f);
    const SkyRenderGroups groups = GetSkyRenderGroups(g_Engine);
    EXPECT_STREQ(g_Engine.m_RenderGroups[groups.skyDome].m_TexturePath,
                 "data\\textures\\environment\\sky_Dynamic.tga");
    EXPECT_STREQ(g_Engine.m_RenderGroups[groups.nightClouds].m_TexturePath,
                 "data\\textures\\environment\\Night_Clouds.tga");
    EXPECT_EQ(g_Sky.m_World.hour, 9);
    EXPECT_NE(Log().find("SETTING INDOOR LIGHTING..."), std::string::npos);
}

TEST_F(SkyTest, DynamicTimeOutdoorsTakesTheRampColours)
{
    // SkyRampEntry gives entry 0 for a sun below the horizon at 05:00. The colour is placed at
    // entry 0 of the sky ramp row so that it should come through as the sky.
    g_SkyColorRamps.sky[kSkyColorRampRow][0] = D3DXCOLOR(0.2f, 0.3f, 0.9f, 1.0f);
    g_Sky.m_EnvironmentSetting = ENVIRONMENT_GREY;
    g_Sky.m_SunPosition = D3DXVECTOR3(0, -1, 0);   // below the horizon in the morning: entry 0
    g_Sky.m_World.hour = 5;
    g_Sky.SetWeatherCondition(g_Engine);
    EXPECT_FLOAT_EQ(g_Sky.m_Lighting.sky.b, 0.9f);
    // The grey preset sets 25000, but the dynamic path replaces it with the storm-scaled distance,
    // which is 20000 with no storm.
    EXPECT_FLOAT_EQ(g_Sky.m_Lighting.fogDistance, 20000.0f);   // the preset's 25000 is replaced
}

TEST_F(SkyTest, RampTablesComeFromTheTexturesAndAreClampedToTheirSize)
{
    // A 512 x 32 image copied into a 256 x 16 cloud table. Entry [8][7] comes from texel (7,8), so
    // it reads red 40, green 8, blue 7.
    g_Engine.m_pCloudColorTexture = MakeRamp(512, 32, 40);          // larger than its 256 x 16 table
    g_Engine.m_pSkyColorTexture = MakeRamp(256, 4, 90);
    g_Engine.LoadSkyColorRamps();   // the engine hands its ramp textures to the sky

    EXPECT_NEAR(g_SkyColorRamps.cloud[8][7].r, 40 / 255.0f, 1e-6);
    EXPECT_NEAR(g_SkyColorRamps.cloud[8][7].g, 8 / 255.0f, 1e-6);
    EXPECT_NEAR(g_SkyColorRamps.cloud[8][7].b, 7 / 255.0f, 1e-6);
    EXPECT_NEAR(g_SkyColorRamps.cloud[15][255].g, 15 / 255.0f, 1e-6);
    // The next table in memory is untouched.
    EXPECT_EQ(g_SkyColorRamps.ambient[0][0].a, 0.0f);
    EXPECT_NEAR(g_SkyColorRamps.sky[2][200].r, 90 / 255.0f, 1e-6);
    // The sky texture has only 4 lines, so rows 0 to 3 are filled and row 4 keeps its zeroed
    // alpha.
    EXPECT_EQ(g_SkyColorRamps.sky[4][0].a, 0.0f);                    // rows the image lacks stay zero
    // No ambient textures were created, so the log names the ramp file it could not read.
    EXPECT_NE(Log().find("linear_AmbientColor.tga"), std::string::npos);   // the missing ones are named
}

TEST_F(SkyTest, TheDomeGoesIntoItsGroupsWithTheDayFractionAndTheSun)
{
    LoadDome();
    // The time is 18:00, which is day fraction 0.5. The strip's u coordinates are checked below to
    // be exactly 0.5.
    g_Sky.m_World.hour = 18;
    g_Sky.m_World.minute = 0;
    g_Sky.m_World.fractionalMinute = 0.0;
    g_Sky.m_World.rainAmount = 0.5f;
    g_Sky.m_Lighting.cloud = D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f);
    g_Sky.m_Lighting.ambient = D3DXCOLOR(0.1f, 0.1f, 0.1f, 1.0f);
    g_Sky.AddSkyDomeToRenderGroups(g_Engine, g_Engine.m_pSkyDome, 10.0f, 20.0f, 30.0f, 150.0f);

    const SkyRenderGroups groups = GetSkyRenderGroups(g_Engine);
    struct Placement
    {
        int32_t group;
        int     mesh;
    };
    // Mesh groups 0, 2 and 6 to 10 each land in their own render group, matched by their distinct
    // triangle counts.
    for (const Placement& p : { Placement{ groups.skyStrip, 0 }, Placement{ groups.stormClouds, 2 },
                                Placement{ groups.skyDome, 6 }, Placement{ groups.worldBorder, 7 },
                                Placement{ groups.driftingClouds, 8 }, Placement{ groups.scrollingClouds, 9 },
                                Placement{ groups.placeholder, 10 } })
        EXPECT_EQ(Vertices(p.group), MeshVertices(p.mesh)) << "mesh " << p.mesh;

    const ModelGroup& strip = m_Dome.m_pGroups[0];
    for (int i = 0; i < strip.m_NumTriangles; ++i)
        for (float u : m_Dome.m_pTriangles[strip.m_pTriangleIndices[i]].m_S)
            ASSERT_FLOAT_EQ(u, 0.5f);

    // The cloud colour, opaque red, appears packed as ARGB 0xFFFF0000 on the drifting clouds.
    EXPECT_EQ(FirstColour(groups.driftingClouds), 0xFFFF0000u);     // tinted with the cloud colour
    // Storm clouds: an ambient of 0.1 would be grey 25, but a floor lifts it to 100 (0x64). The
    // alpha is the rain amount 0.5 times 210, which is 105 (0x69).
    EXPECT_EQ(FirstColour(groups.stormClouds), 0x69646464u);        // grey 100 at least, alpha 0.5 x 210

    g_SkyClock.UpdateSunPosition(18, 0);
    const D3DXVECTOR3 sun = g_SkyClock.GetSunDirection(-125.0f);
    // The sun sits at the clock's direction scaled to -125, offset by minus the position passed
    // in, (10, 20, 30).
    EXPECT_FLOAT_EQ(g_Sky.m_SunPosition.x, sun.x - 10.0f);
    EXPECT_FLOAT_EQ(g_Sky.m_SunPosition.y, sun.y - 20.0f);
    EXPECT_FLOAT_EQ(g_Sky.m_SunPosition.z, sun.z - 30.0f);
    const D3DXVECTOR3& light = g_Sky.m_SunLightPosition;
    // The light position lies about 20025 units out, much farther than the 125 units of the
    // visible sun.
    EXPECT_NEAR(std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z), 20025.0f, 0.5f);
}

// The city's frame adds the dome at the origin, so the sun stands where the
// world clock puts it (10:30 counted once) from any camera position.
TEST_F(SkyTest, TheCityFramePutsTheSunWhereTheClockSaysFromAnyCamera)
{
    LoadDome();
    // The shared world clock is saved here and restored at the end, so other tests see it
    // unchanged.
    const int32_t savedHour = g_GameWorld.m_Hour, savedMinute = g_GameWorld.m_Minute;
    const double savedAccumulator = g_GameWorld.m_MinuteAccumulator;
    g_GameWorld.m_Hour = 10;
    g_GameWorld.m_Minute = 30;
    // A full 30 in the accumulator must not push the time past 10:30. The sun must match the clock
    // for 10:30 exactly.
    g_GameWorld.m_MinuteAccumulator = 30.0;
    g_SkyClock.UpdateSunPosition(10, 30);
    const D3DXVECTOR3 sun = g_SkyClock.GetSunDirection(-125.0f);
    for (const D3DXVECTOR3& view : { D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(-4000.0f, -1600.0f, 2500.0f) })
    {
        // Both the origin and a distant camera must give the same sun, because the city frame adds
        // the dome at the origin.
        UpdateCityFrame(&g_City, view);
        EXPECT_FLOAT_EQ(g_Sky.m_SunPosition.x, sun.x) << view.x;
        EXPECT_FLOAT_EQ(g_Sky.m_SunPosition.y, sun.y) << view.x;
        EXPECT_FLOAT_EQ(g_Sky.m_SunPosition.z, sun.z) << view.x;
    }
    g_GameWorld.m_Hour = savedHour;
    g_GameWorld.m_Minute = savedMinute;
    g_GameWorld.m_MinuteAccumulator = savedAccumulator;
}

TEST_F(SkyTest, WithoutDynamicTimeThereIsNoStormLayerAndWithoutADomeNothing)
{
    // The engine has no dome loaded yet, so nothing reaches the strip's render group.
    g_Sky.AddSkyDomeToRenderGroups(g_Engine, g_Engine.m_pSkyDome, 0, 0, 0, 150);   // no dome yet
    const SkyRenderGroups groups = GetSkyRenderGroups(g_Engine);
    EXPECT_EQ(Vertices(groups.skyStrip), 0);

    LoadDome();
    g_Sky.m_DynamicTimeOfDay = false;
    g_Sky.AddSkyDomeToRenderGroups(g_Engine, g_Engine.m_pSkyDome, 0, 0, 0, 150);
    EXPECT_EQ(Vertices(groups.stormClouds), 0);
    // Turning off dynamic time drops only the storm layer. The drifting clouds from mesh 8 are
    // still added.
    EXPECT_EQ(Vertices(groups.driftingClouds), MeshVertices(8));
}

TEST_F(SkyTest, ADomeWithTooFewMeshGroupsIsRefusedAndSaidSo)
{
    // Four mesh groups is fewer than the dome needs. Nothing is added, and the log states the
    // count it found.
    LoadDome(4);
    g_Sky.AddSkyDomeToRenderGroups(g_Engine, g_Engine.m_pSkyDome, 0, 0, 0, 150);
    EXPECT_EQ(Vertices(GetSkyRenderGroups(g_Engine).skyStrip), 0);
    EXPECT_NE(Log().find("The sky dome has 4 mesh groups"), std::string::npos);
}
