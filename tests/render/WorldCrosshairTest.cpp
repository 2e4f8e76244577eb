// The world crosshair: when it shows, how it grows with the distance, and
// the square it lays facing the eye.
#include "render/WorldCrosshair.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(WorldCrosshair, ShowsWhileAimingOrInFirstPerson)
{
    struct Case { bool aiming, firstPerson, zoomed, roundOver; float noGui; bool shows; };
    const Case kCases[] = {
        { true, false, false, false, 0.0f, true },  { false, true, false, false, 1.0f, true },
        { false, false, false, false, 0.0f, false }, { true, true, true, false, 0.0f, false },
        { true, false, false, true, 0.0f, false },  { true, false, false, false, 2.0f, false },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ShouldDrawCrosshair(c.aiming, c.firstPerson, c.zoomed, c.roundOver, c.noGui), c.shows)
            << c.aiming << c.firstPerson << c.zoomed << c.roundOver << c.noGui;
}

TEST(WorldCrosshair, GrowsBeyondTwentyUnits)
{
    struct Case { float distance; bool headset; float size; };
    const Case kCases[] = { { 0.0f, false, 5.0f },   { 20.0f, false, 5.0f }, { 120.0f, false, 15.0f },
                            { 120.0f, true, 30.0f }, { 10.0f, true, 10.0f } };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(ComputeCrosshairSize(c.distance, c.headset), c.size) << c.distance << c.headset;
}

TEST(WorldCrosshair, SquareFacesTheEye)
{
    const D3DXVECTOR3 centre(10.0f, 2.0f, 30.0f);
    const D3DXVECTOR3 eyes[] = { D3DXVECTOR3(0.0f, 5.0f, 0.0f), D3DXVECTOR3(10.0f, 50.0f, 30.0f),
                                 D3DXVECTOR3(-40.0f, 2.0f, 30.0f) };
    for (const D3DXVECTOR3& eye : eyes)
    {
        SpriteVertex vertices[6];
        BuildCrosshairSquare(centre, eye, 8.0f, vertices);
        D3DXVECTOR3 toEye = eye - centre;
        D3DXVec3Normalize(&toEye, &toEye);
        for (const SpriteVertex& v : vertices)
        {
            D3DXVECTOR3 offset = v.position - centre;
            EXPECT_NEAR(D3DXVec3Length(&offset), 4.0f * std::sqrt(2.0f), 1e-3f) << eye.y;
            EXPECT_NEAR(D3DXVec3Dot(&offset, &toEye), 0.0f, 1e-3f) << eye.y;
        }
        D3DXVECTOR3 edge = vertices[1].position - vertices[0].position;
        EXPECT_NEAR(D3DXVec3Length(&edge), 8.0f, 1e-3f);
    }
}
