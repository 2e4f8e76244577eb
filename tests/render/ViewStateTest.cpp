// The engine's view state: the culling triangle and heading planes that
// SetupViewFrustum derives, the default view, and the free-look movement.
#include "tests/render/CameraTestWorld.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "render/ViewState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Scale the test expects SetupViewFrustum to apply both to the reach behind the eye and to
    // gv_viewdistance; with the eye 100 units up the reach is (100 x 0.03 + 3) x kCell = 150.07.
    const float kCell = 25.01220703125f;

    // Distance of a cull-triangle corner from the eye, since the corners are given relative to the
    // eye and carry no part of its x or z.
    float Length(const D3DXVECTOR2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}

TEST(ViewState, CullTriangleReachesBehindTheEyeByItsHeight)
{
    // Heights, headings and view distances vary per case; the last has view distance 0, which
    // collapses both far corners onto the eye, so the side check below still holds with a product
    // of zero.
    struct Case { float heightAboveGround, heading, viewDistance; };
    const Case kCases[] = { { 100.0f, 90.0f, 10.0f }, { 0.0f, 0.0f, 30.0f }, { 500.0f, 225.0f, 0.0f } };
    for (const Case& c : kCases)
    {
        CCameraTestWorld world;
        gv_viewdistance = c.viewDistance;
        g_Engine.m_fViewGroundHeight = 1523.5f;
        // The view position is stored negated: this eye stands 1523.5 + heightAboveGround high,
        // heightAboveGround above the ground height set just before.
        g_Engine.m_vViewPosition = D3DXVECTOR3(40.0f, -(1523.5f + c.heightAboveGround), 70.0f);
        SetupViewFrustum(c.heading);
        const D3DXVECTOR2* corners = g_Engine.m_vViewCullTriangle;
        const float a = c.heading * 3.14159265f / 180.0f;
        const D3DXVECTOR2 heading(std::cos(a), std::sin(a));
        // Corner 0 lies behind the eye along the heading; for the first case (100 x 0.03 + 3) x
        // kCell = 150.07, and at ground level 3 x kCell = 75.04.
        const float behind = (c.heightAboveGround * 0.03f + 3.0f) * kCell;
        EXPECT_NEAR(corners[0].x, -behind * heading.x, 0.01f) << c.heightAboveGround;
        EXPECT_NEAR(corners[0].y, -behind * heading.y, 0.01f) << c.heightAboveGround;
        const float far = c.viewDistance * kCell;
        for (int i = 1; i < 3; ++i)
        {
            // Each far corner projects onto the heading at the full view distance, and its length
            // of far x sqrt(1 + 1.4 x 1.4) puts it 1.4 x far to one side; for view distance 10
            // that is about 250.1 ahead and 350.2 aside.
            float along = corners[i].x * heading.x + corners[i].y * heading.y;
            EXPECT_NEAR(along, far, 0.05f) << c.heading;
            EXPECT_NEAR(Length(corners[i]), far * std::sqrt(1.0f + 1.4f * 1.4f), 0.05f) << c.heading;
        }
        // The two far corners lie on either side of the heading.
        float side1 = corners[1].x * heading.y - corners[1].y * heading.x;
        float side2 = corners[2].x * heading.y - corners[2].y * heading.x;
        // Cross products with opposite signs put the far corners on opposite sides of the heading;
        // the product is zero when far is zero.
        EXPECT_LE(side1 * side2, 0.0f);
    }
}

TEST(ViewState, FirstCornerAtAHundredUnitsUpLies150UnitsBehind)
{
    CCameraTestWorld world;
    g_Engine.m_fViewGroundHeight = 1523.5f;
    g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, -1623.5f, 0.0f);
    SetupViewFrustum(90.0f);
    EXPECT_NEAR(Length(g_Engine.m_vViewCullTriangle[0]), 150.07f, 0.01f);
}

TEST(ViewState, PitchIsClampedTo65)
{
    struct Case { float pitch, stored; };
    // A pitch beyond 65 degrees either way is stored as the limit in the same direction; 30 lies
    // inside the range and is kept.
    const Case kCases[] = { { 80.0f, 65.0f }, { -80.0f, -65.0f }, { 30.0f, 30.0f } };
    for (const Case& c : kCases)
    {
        CCameraTestWorld world;
        g_Engine.m_vViewAngles.x = c.pitch;
        SetupViewFrustum(90.0f);
        EXPECT_FLOAT_EQ(g_Engine.m_vViewAngles.x, c.stored);
    }
}

TEST(ViewState, HeadingPlanesPassThroughTheEyeAndFiveUnitsAhead)
{
    CCameraTestWorld world;
    g_Engine.m_vViewPosition = D3DXVECTOR3(-300.0f, -1700.0f, 800.0f);
    g_Engine.m_vViewAngles.x = 40.0f;   // the pitch does not tilt the planes
    SetupViewFrustum(30.0f);
    // The planes are checked against m_vViewPosition as stored, with the 30-degree heading turned
    // into an x-z direction.
    const D3DXVECTOR3 eye = g_Engine.m_vViewPosition;
    const D3DXVECTOR3 heading(std::cos(30.0f * 3.14159265f / 180.0f), 0.0f, std::sin(30.0f * 3.14159265f / 180.0f));
    EXPECT_NEAR(D3DXPlaneDotCoord(&g_Engine.m_ViewPlane, &eye), 0.0f, 1e-3f);
    const D3DXVECTOR3 ahead = eye + heading * 5.0f;
    EXPECT_NEAR(D3DXPlaneDotCoord(&g_Engine.m_ViewPlaneAhead, &ahead), 0.0f, 1e-3f);
    // A value of 5 at the point 5 ahead means the plane's normal is the unit heading; b of zero
    // keeps the plane vertical despite the 40-degree pitch.
    EXPECT_NEAR(D3DXPlaneDotCoord(&g_Engine.m_ViewPlane, &ahead), 5.0f, 1e-3f);
    EXPECT_NEAR(g_Engine.m_ViewPlane.b, 0.0f, 1e-6f);
}

TEST(ViewState, ResetDefaultViewStandsAt1750)
{
    CCameraTestWorld world;
    g_Engine.m_vViewAngles = D3DXVECTOR3(10.0f, 20.0f, 30.0f);
    ResetDefaultView();
    // The default view stands at x 1000 and z 1500 with stored y -1750, its ground height also
    // -1750, and all angles levelled.
    EXPECT_EQ(g_Engine.m_vViewPosition, D3DXVECTOR3(1000.0f, -1750.0f, 1500.0f));
    EXPECT_EQ(g_Engine.m_vViewAngles, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(g_Engine.m_fViewGroundHeight, -1750.0f);
    // Heading 90: the planes face +z.
    EXPECT_NEAR(g_Engine.m_ViewPlane.c, 1.0f, 1e-5f);
}

TEST(ViewState, FreeLookSpeedDecaysToExactlyZero)
{
    CCameraTestWorld world;
    g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, -2000.0f, 0.0f);
    g_Engine.m_vViewAngles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, true);
    for (int i = 0; i < 20; ++i)
        UpdateFreeLookCamera();
    // Speed after 20 frames with forward held, the reference for the fast modifier below.
    const float cruising = g_fFreeLookSpeed;
    EXPECT_GT(cruising, 0.0f);
    EXPECT_NE(g_Engine.m_vViewPosition, D3DXVECTOR3(0.0f, -2000.0f, 0.0f));
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, false);
    for (int i = 0; i < 20; ++i)
    {
        UpdateFreeLookCamera();
        // Once the key is released the speed falls without dipping below zero, and after 20 frames
        // it must be exactly zero, not merely close to it.
        EXPECT_GE(g_fFreeLookSpeed, 0.0f);
    }
    EXPECT_EQ(g_fFreeLookSpeed, 0.0f);
    world.PressAction(KEY_ACTION_CAMERA_FAST_MODIFIER, true);
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, true);
    for (int i = 0; i < 40; ++i)
        UpdateFreeLookCamera();
    EXPECT_GT(g_fFreeLookSpeed, cruising * 5.0f);   // the fast target is almost six times the slow one
}

TEST(ViewState, FreeLookKeepsTheEyeInsideTheWorld)
{
    struct Case { bool menuScene; float freeLook; D3DXVECTOR3 from, to; float ground; };
    // Outside the menu scene, the first case cuts x and z from 30000 to 24320, signs kept, and
    // lifts an eye 1000 high under ground 1523.5 to 1524.75, 1.25 above it; the second, 3000 high
    // and central, stays put. In the menu scene with gv_freelook 0 only y moves, from 5 to -0.1;
    // with gv_freelook 1 nothing moves.
    const Case kCases[] = {
        { false, 1.0f, D3DXVECTOR3(30000.0f, -1000.0f, -30000.0f), D3DXVECTOR3(24320.0f, -1524.75f, -24320.0f),
          1523.5f },
        { false, 1.0f, D3DXVECTOR3(10.0f, -3000.0f, 20.0f), D3DXVECTOR3(10.0f, -3000.0f, 20.0f), 1523.5f },
        { true, 0.0f, D3DXVECTOR3(30000.0f, 5.0f, 0.0f), D3DXVECTOR3(30000.0f, -0.1f, 0.0f), 7.0f },
        { true, 1.0f, D3DXVECTOR3(0.0f, 5.0f, 0.0f), D3DXVECTOR3(0.0f, 5.0f, 0.0f), 7.0f },
    };
    for (const Case& c : kCases)
    {
        CCameraTestWorld world;
        world.m_Record.mainMenuScene = c.menuScene;
        gv_freelook = c.freeLook;
        // The ground height starts at 7: outside the menu scene it ends at 1523.5, while the menu
        // scene keeps the 7.
        g_Engine.m_fViewGroundHeight = 7.0f;
        g_Engine.m_vViewPosition = c.from;
        UpdateFreeLookCamera();
        EXPECT_EQ(g_Engine.m_vViewPosition, c.to) << c.menuScene << " " << c.from.x;
        EXPECT_FLOAT_EQ(g_Engine.m_fViewGroundHeight, c.ground);
    }
}
