// The ground strips: how many segments a ring or loop adds, how wide they
// are, the colour bytes, the list's capacity and the reset kept in the main
// menu.
#include "render/GroundStrips.h"

#include "engine/GUIServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    bool s_MenuScreen = false;
    bool IsMenuScreenForTest() { return s_MenuScreen; }

    class GroundStrips : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The menu check is routed to s_MenuScreen so a test can switch it; TearDown puts the
            // game's services back.
            g_GUIServices.m_pfnIsMenuScreen = &IsMenuScreenForTest;
            s_MenuScreen = false;
            // The strip list and its count are global, so each test starts and ends with an empty
            // list.
            g_iGroundStripCount = 0;
        }
        void TearDown() override
        {
            g_GUIServices = kGameGUIServices;
            g_iGroundStripCount = 0;
        }
    };

    float Distance(const LineVertex& a, const LineVertex& b)
    {
        const D3DXVECTOR3 d = a.m_vPosition - b.m_vPosition;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
}

TEST_F(GroundStrips, RingSegmentsAndHalfWidthFollowTheRadius)
{
    struct Case { float radius; int segments; float halfWidth; float stepDegrees; };
    // Radius 200 gives 360 segments of 1° and half width 3; radius 10 gives 32 segments of 11.25°
    // (360 / 32) and half width 0.5; each segment adds six vertices, two triangles.
    const Case kCases[] = { { 200.0f, 360, 3.0f, 1.0f }, { 10.0f, 32, 0.5f, 11.25f } };
    for (const Case& c : kCases)
    {
        g_iGroundStripCount = 0;
        AddGroundRing(100.0f, 50.0f, -20.0f, c.radius, 1.0f, 1.0f, 1.0f, 1.0f);
        ASSERT_EQ(g_iGroundStripCount, c.segments * 6) << c.radius;
        // The first quad's outer and inner corners at A lie a full width apart.
        EXPECT_NEAR(Distance(g_GroundStripVertices[0], g_GroundStripVertices[1]), 2.0f * c.halfWidth, 1e-3f);
        // B of the second segment lies one step further round the ring.
        const D3DXVECTOR3 b = (g_GroundStripVertices[8].m_vPosition + g_GroundStripVertices[11].m_vPosition) * 0.5f;
        // The angle is taken round the ring's centre (100, -20) in the x-z plane, so B of the
        // second segment sits two steps round.
        const float angle = std::atan2(b.z + 20.0f, b.x - 100.0f) * 180.0f / 3.14159265f;
        EXPECT_NEAR(angle, 2.0f * c.stepDegrees, 1e-2f) << c.radius;
        for (int i = 0; i < g_iGroundStripCount; ++i)
        {
            // Whatever the second argument, every vertex lies at height 0 and faces straight up.
            EXPECT_EQ(g_GroundStripVertices[i].m_vPosition.y, 0.0f);
            EXPECT_EQ(g_GroundStripVertices[i].m_vNormal, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        }
    }
}

TEST_F(GroundStrips, QuadCornersCarryTheirTextureCoordinates)
{
    AddGroundRing(0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    const float kUV[6][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g_GroundStripVertices[i].m_TexCoords[0], D3DXVECTOR2(kUV[i][0], kUV[i][1])) << i;
    // The triangles share corners 1 with 3 and 2 with 4, so the quad has no gap along its
    // diagonal.
    EXPECT_EQ(g_GroundStripVertices[1].m_vPosition, g_GroundStripVertices[3].m_vPosition);
    EXPECT_EQ(g_GroundStripVertices[2].m_vPosition, g_GroundStripVertices[4].m_vPosition);
}

TEST_F(GroundStrips, LoopGoesRoundTheRectangle)
{
    AddGroundLoop(0.0f, 0.0f, 0.0f, 40.0f, 20.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    // Four sides of 40 segments, six vertices each: 960.
    ASSERT_EQ(g_iGroundStripCount, 4 * 40 * 6);
    EXPECT_NEAR(Distance(g_GroundStripVertices[0], g_GroundStripVertices[1]), 10.0f, 1e-3f);
    // The spline through the four corners runs from the second to the third
    // of each side's points: the first side starts at (-20, -10), the third
    // at (20, 10).
    const D3DXVECTOR3 first = (g_GroundStripVertices[0].m_vPosition + g_GroundStripVertices[1].m_vPosition) * 0.5f;
    EXPECT_NEAR(first.x, -20.0f, 1e-3f);
    EXPECT_NEAR(first.z, -10.0f, 1e-3f);
    // The third side starts after two sides of 40 segments: 480 vertices in.
    const int third = 2 * 40 * 6;
    const D3DXVECTOR3 c = (g_GroundStripVertices[third].m_vPosition + g_GroundStripVertices[third + 1].m_vPosition) * 0.5f;
    EXPECT_NEAR(c.x, 20.0f, 1e-3f);
    EXPECT_NEAR(c.z, 10.0f, 1e-3f);
}

TEST_F(GroundStrips, ListNeverPassesItsCapacity)
{
    // Twenty rings of 2160 vertices would overflow, so the count must stop at the capacity and
    // within 16 vertices of it.
    for (int i = 0; i < 20; ++i)
        AddGroundRing(0.0f, 0.0f, 0.0f, 200.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_LE(g_iGroundStripCount, kMaxGroundStripVertices);
    EXPECT_GT(g_iGroundStripCount + 10, kMaxGroundStripVertices - 6);
    const int32_t full = g_iGroundStripCount;
    // Once the list is full even a whole loop adds nothing.
    AddGroundLoop(0.0f, 0.0f, 0.0f, 500.0f, 500.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(g_iGroundStripCount, full);
}

TEST_F(GroundStrips, ColourChannelsBecomeBytes)
{
    struct Case { float value; uint8_t byte; };
    // Channels are clamped to 0..1 and scaled to 255 with rounding: 0.5 gives 127.5, so 128, and
    // 0.1 gives 25.5, so 26.
    const Case kCases[] = { { -0.5f, 0 }, { 0.0f, 0 }, { 0.5f, 128 }, { 0.1f, 26 }, { 1.0f, 255 }, { 3.0f, 255 } };
    for (const Case& c : kCases)
        EXPECT_EQ(GroundStripChannel(c.value), c.byte) << c.value;
    AddGroundRing(0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 0.5f, 0.0f, 0.1f);
    // Packed alpha, red, green, blue: alpha 0.1 as 0x1A, red 1 as 0xFF, green 0.5 as 0x80, blue 0
    // as 0x00.
    EXPECT_EQ(g_GroundStripVertices[0].m_Colour, 0x1AFF8000u);
}

TEST_F(GroundStrips, ResetIsKeptInTheMainMenu)
{
    AddGroundRing(0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    s_MenuScreen = true;
    ResetGroundStrips();
    // In the menu the reset keeps the radius-10 ring's 32 segments, 192 vertices; outside it the
    // list empties.
    EXPECT_EQ(g_iGroundStripCount, 32 * 6);
    s_MenuScreen = false;
    ResetGroundStrips();
    EXPECT_EQ(g_iGroundStripCount, 0);
}
