// The volumetric clouds: the particle count's distance bands, clouds grown
// from particle files that the test writes (and files refused whole), the
// drift and its wrap, the far-to-near order and the one draw on the
// recording backend.
#include "terrain/VolumetricClouds.h"

#include "engine/GUIServices.h"
#include "engine/GameEngine.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // A particle's fields as the test writes them. The file stores them in separate blocks, not
    // one particle after another.
    struct FileParticle
    {
        D3DXVECTOR3 position;
        uint32_t    value;
        D3DXCOLOR   colour;
    };

    void Append(std::string* bytes, const void* data, size_t size)
    {
        bytes->append(static_cast<const char*>(data), size);
    }

    // The layout is a 4-byte count, then every position (12 bytes), then every value (4), then
    // every colour (16). Three particles give 4 + 3 x 32 = 100 bytes. The count is passed
    // separately so a test can write one that disagrees with the particles.
    std::string CloudFile(const std::vector<FileParticle>& particles, int32_t count)
    {
        std::string bytes;
        Append(&bytes, &count, 4);
        for (const FileParticle& p : particles)
            Append(&bytes, &p.position, 12);
        for (const FileParticle& p : particles)
            Append(&bytes, &p.value, 4);
        for (const FileParticle& p : particles)
            Append(&bytes, &p.colour, 16);
        return bytes;
    }

    std::string CloudFile(const std::vector<FileParticle>& particles)
    {
        return CloudFile(particles, static_cast<int32_t>(particles.size()));
    }

    // The first particle sits at the centre, so the running radius is 0
    // when its ratio would be taken.
    const std::vector<FileParticle> kParticles = {
        { D3DXVECTOR3(0.0f, 0.0f, 0.0f), 7u, D3DXCOLOR(1.0f, 1.0f, 1.0f, 0.5f) },
        { D3DXVECTOR3(30.0f, 40.0f, 0.0f), 8u, D3DXCOLOR(0.9f, 0.9f, 0.95f, 0.4f) },
        { D3DXVECTOR3(0.0f, 0.0f, -100.0f), 9u, D3DXCOLOR(0.8f, 0.8f, 0.85f, 0.3f) },
    };

    // Open-window count returned through the function installed in SetUp. While it is non-zero,
    // rendering draws nothing.
    int s_OpenWindows = 0;

    // Saves the GUI services and frame step in SetUp and restores them in TearDown, and unpauses
    // the engine so clouds drift by default.
    class VolumetricCloudsTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            m_SavedServices = g_GUIServices;
            g_GUIServices.m_pfnOpenWindowCount = [] { return s_OpenWindows; };
            s_OpenWindows = 0;
            m_SavedStep = g_FrameStep;
            g_Engine.m_Paused = false;
        }

        void TearDown() override
        {
            g_GUIServices = m_SavedServices;
            g_FrameStep = m_SavedStep;
            g_Engine.m_D3D.m_pDevice = nullptr;
            LoggedRootTest::TearDown();
        }

        // Every one of the eleven files the same, so the random pick does
        // not matter.
        void WriteAllFiles(const std::string& bytes)
        {
            for (int i = 0; i < kCloudFileCount; ++i)
                m_Root.WriteFile("data/clouds/cloud" + std::to_string(i) + ".dat", bytes);
        }

        // A bare cloud with a centre and radius 10 and no particles, used by the drift, order and
        // billboard tests.
        VolumetricCloud CloudAt(float x, float y, float z)
        {
            VolumetricCloud cloud;
            cloud.centre = D3DXVECTOR3(x, y, z);
            cloud.radius = 10.0f;
            return cloud;
        }

        GUIServices m_SavedServices = {};
        double      m_SavedStep = 0.0;
    };
}

// The bands end inclusively at squared distances 2500, 10000, 40000 and 90000, that is 50, 100,
// 200 and 300 units. Each band halves the count from 512, and everything beyond the last band
// stays at 32.
TEST(VolumetricCloudCount, HalvesAtEachDistanceBandDownTo32)
{
    struct Case { float squaredDistance; int count; };
    const Case cases[] = {
        { 0.0f, 512 },     { 2500.0f, 512 },   { 2500.5f, 256 },  { 10000.0f, 256 },
        { 10001.0f, 128 }, { 40001.0f, 64 },   { 90000.0f, 64 },  { 90001.0f, 32 },
        { 1.0e9f, 32 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCloudParticleCount(c.squaredDistance), c.count) << c.squaredDistance;
}

TEST_F(VolumetricCloudsTest, AGrownCloudIsScaledToItsRadiusAndPlacedAtItsCentre)
{
    WriteAllFiles(CloudFile(kParticles));
    VolumetricClouds clouds;
    // Particle offsets are doubled and then moved to the centre: (30, 40, 0) becomes (1000 + 60,
    // 2000 + 80, 3000). The first particle, at the centre, gets ratio 0.
    ASSERT_TRUE(clouds.GrowCloud(2, 300.0f, 1000.0f, 2000.0f, 3000.0f));
    ASSERT_EQ(clouds.m_Clouds.size(), 1u);
    const VolumetricCloud& cloud = clouds.m_Clouds[0];
    ASSERT_EQ(cloud.particles.size(), 3u);
    EXPECT_FLOAT_EQ(cloud.radius, 200.0f);   // the farthest particle, 100 units, twice as far
    const CloudParticle& second = cloud.particles[1];
    EXPECT_FLOAT_EQ(second.position.x, 1060.0f);
    EXPECT_FLOAT_EQ(second.position.y, 2080.0f);
    EXPECT_FLOAT_EQ(second.position.z, 3000.0f);
    EXPECT_FLOAT_EQ(cloud.particles[0].distanceRatio, 0.0f);
    EXPECT_FLOAT_EQ(second.distanceRatio, 0.5f);            // 100 of 200
    EXPECT_FLOAT_EQ(cloud.particles[2].distanceRatio, 1.0f);
    EXPECT_EQ(second.value, 8u);
    EXPECT_FLOAT_EQ(cloud.particles[2].colour.a, 0.3f);
    EXPECT_FLOAT_EQ(second.factor, 1.0f);
    EXPECT_NE(Log().find("VolumetricClouds::GrowCloud() level 2, radius 300.000000, 3 particles"), std::string::npos);
}

TEST_F(VolumetricCloudsTest, AFileThatDoesNotMatchItsCountIsRefusedWhole)
{
    WriteAllFiles(CloudFile(kParticles));
    VolumetricClouds clouds;
    // A good cloud is grown first, so each refusal can be seen to neither add a cloud nor disturb
    // this one.
    ASSERT_TRUE(clouds.GrowCloud(0, 150.0f, 0.0f, 0.0f, 0.0f));
    const std::string good = CloudFile(kParticles);
    struct Case { const char* what; std::string bytes; };
    // The good file is 100 bytes, and each case breaks the rule that its size is 4 + 32 x count.
    // Count 4 needs 132 bytes, count 2 needs 68, and 0x7FFFFFFF asks for far more bytes than the
    // file has. The short and long cases are 99 and 101 bytes.
    const Case cases[] = {
        { "empty", std::string() },
        { "count only", good.substr(0, 4) },
        { "negative count", CloudFile(kParticles, -1) },
        { "count above the particles", CloudFile(kParticles, 4) },
        { "count below the particles", CloudFile(kParticles, 2) },
        { "huge count", CloudFile(kParticles, 0x7FFFFFFF) },
        { "one byte short", good.substr(0, good.size() - 1) },
        { "one byte more", good + "x" },
    };
    for (const Case& c : cases)
    {
        WriteAllFiles(c.bytes);
        EXPECT_FALSE(clouds.GrowCloud(1, 150.0f, 5.0f, 5.0f, 5.0f)) << c.what;
        EXPECT_EQ(clouds.m_Clouds.size(), 1u) << c.what;
    }
    EXPECT_EQ(clouds.m_Clouds[0].particles.size(), 3u);
    // The refusal is logged with a backslash path under the class's prefix.
    EXPECT_NE(Log().find("VolumetricClouds::[Refused the cloud file 'data\\clouds\\cloud"), std::string::npos);
}

// No file is written, so growing fails quietly: no cloud and no line with the class prefix.
TEST_F(VolumetricCloudsTest, AMissingFileGrowsNothingAndSaysNothing)
{
    VolumetricClouds clouds;
    EXPECT_FALSE(clouds.GrowCloud(0, 150.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(clouds.m_Clouds.empty());
    EXPECT_EQ(Log().find("VolumetricClouds::"), std::string::npos);
}

TEST_F(VolumetricCloudsTest, CloudsDriftAlongXAndWrapAtTheWorldsEdge)
{
    VolumetricClouds clouds;
    // The first cloud sits one unit short of x = 55000. After the 2-unit step it reaches 55001 and
    // comes back at -55000, while the second simply moves from 100 to 102.
    clouds.m_Clouds = { CloudAt(54999.0f, 0.0f, 0.0f), CloudAt(100.0f, 0.0f, 0.0f) };
    g_FrameStep = 24.0;   // 0.8 s: 2 units
    clouds.RenderVolumetricClouds(0.0f, 0.0f, 0.0f, 1);
    ASSERT_EQ(clouds.m_Clouds.size(), 2u);
    // Sorted far to near: the wrapped cloud was the farther one when measured.
    EXPECT_FLOAT_EQ(clouds.m_Clouds[0].centre.x, -55000.0f);
    EXPECT_NEAR(clouds.m_Clouds[1].centre.x, 102.0f, 1e-3f);
    // While paused, clouds do not move.
    g_Engine.m_Paused = true;
    clouds.RenderVolumetricClouds(0.0f, 0.0f, 0.0f, 1);
    EXPECT_NEAR(clouds.m_Clouds[1].centre.x, 102.0f, 1e-3f);
}

TEST_F(VolumetricCloudsTest, CloudsAreDrawnFarToNearInOneDraw)
{
    // The recording device's journal counts the draw calls, and each expected count is the running
    // total.
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording)) << device.Error();
    g_Engine.m_D3D.m_pDevice = device.Device();
    g_FrameStep = 0.0;
    VolumetricClouds clouds;

    clouds.RenderVolumetricClouds(0.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP"), 0);   // no clouds, no draw

    clouds.m_Clouds = { CloudAt(0.0f, 0.0f, 50.0f) };
    clouds.RenderVolumetricClouds(0.0f, 0.0f, 0.0f, 1);
    // One cloud gives one quad: two triangles from six 32-byte vertices in a single
    // DrawPrimitiveUP.
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP", { D3DPT_TRIANGLELIST, 2, 32 }), 1);   // one quad
    EXPECT_EQ(clouds.m_VertexCount, 6u);

    // Given near, far, middle, the three clouds come out as one draw of six triangles and 18
    // vertices, in blocks of six ordered 900, 300, 50 from a camera at the origin.
    clouds.m_Clouds = { CloudAt(0.0f, 0.0f, 50.0f), CloudAt(0.0f, 0.0f, 900.0f), CloudAt(0.0f, 0.0f, 300.0f) };
    clouds.RenderVolumetricClouds(0.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP", { D3DPT_TRIANGLELIST, 6, 32 }), 1);
    ASSERT_EQ(clouds.m_VertexCount, 18u);
    const float order[3] = { 900.0f, 300.0f, 50.0f };
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 6; ++k)
            EXPECT_FLOAT_EQ(clouds.m_Vertices[i * 6 + k].centre.z, order[i]) << i << " " << k;
    EXPECT_EQ(clouds.m_DrawnClouds, 3);

    // The total stays at 2, the one-cloud draw and the three-cloud draw, because nothing is drawn
    // while a window is open.
    s_OpenWindows = 1;
    clouds.RenderVolumetricClouds(0.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP"), 2);   // nothing more while a window is open
}

TEST_F(VolumetricCloudsTest, AFacingBillboardTurnsToTheCamera)
{
    VolumetricClouds clouds;
    clouds.m_Clouds = { CloudAt(0.0f, 0.0f, 100.0f) };
    // With a last argument of 1, vertex 1 keeps its corner offset (3.5, -3.5, 0) as given and u =
    // 0.25.
    clouds.RenderVolumetricClouds(0.0f, 0.0f, 0.0f, 1);
    const CloudBillboardVertex flat = clouds.m_Vertices[1];    // corner (h, -h) as given
    EXPECT_FLOAT_EQ(flat.corner.x, 3.5f);
    EXPECT_FLOAT_EQ(flat.corner.y, -3.5f);
    EXPECT_FLOAT_EQ(flat.corner.z, 0.0f);
    EXPECT_FLOAT_EQ(flat.u, 0.25f);

    // From a camera on the cloud's +x side looking along -x, the corner's
    // right is the world's +z.
    clouds.m_Clouds = { CloudAt(0.0f, 0.0f, 0.0f) };
    // With a last argument of 0, the same corner is turned so its right offset lies along world
    // +z.
    clouds.RenderVolumetricClouds(100.0f, 0.0f, 0.0f, 0);
    const CloudBillboardVertex facing = clouds.m_Vertices[1];
    EXPECT_NEAR(facing.corner.x, 100.0f, 1e-3f);
    EXPECT_NEAR(facing.corner.y, -3.5f, 1e-3f);
    EXPECT_NEAR(facing.corner.z, 3.5f, 1e-3f);
}

TEST_F(VolumetricCloudsTest, DestroyReleasesEveryCloud)
{
    VolumetricClouds clouds;
    clouds.m_Clouds = { CloudAt(0.0f, 0.0f, 0.0f), CloudAt(1.0f, 0.0f, 0.0f) };
    // Destroy empties the list and logs how many clouds it released.
    clouds.Destroy();
    EXPECT_TRUE(clouds.m_Clouds.empty());
    EXPECT_NE(Log().find("VolumetricClouds::Destroy 2 Volumetric Clouds!"), std::string::npos);
}

TEST(VolumetricCloudPuff, FallsFromTheCentreToNothingAtTheEdge)
{
    // Brightness is 0.4 x 255 at (32, 32). It falls linearly to 0 at 32 texels away, and anything
    // farther is held at 0.
    EXPECT_EQ(CloudPuffTexel(32, 32), 102);   // 0.4 x 255 at the centre
    EXPECT_EQ(CloudPuffTexel(0, 32), 0);      // d = 1
    EXPECT_EQ(CloudPuffTexel(0, 0), 0);       // beyond 1, held at 1
    EXPECT_EQ(CloudPuffTexel(48, 32), 51);    // d = 0.5: 0.4 x 0.5 x 255
}
