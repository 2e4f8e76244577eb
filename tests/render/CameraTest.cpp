// The free camera: its time steps, look and flight input, movement, speed,
// clamps and territory test; the controlled entity's camera-type cycle, the
// cinematic toggle and the fly-by view.
#include "tests/render/CameraTestWorld.h"

#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // Builds a subject with no rotation and the given position, so its local axes are the world
    // axes; the position goes both into the matrix's translation row and into the position field,
    // which the camera code reads.
    CameraSubject Subject(int physicsType, int seat, const D3DXVECTOR3& position)
    {
        CameraSubject subject;
        subject.physicsType = physicsType;
        subject.seat = seat;
        D3DXMatrixIdentity(&subject.transform);
        subject.transform.m[3][0] = position.x;
        subject.transform.m[3][1] = position.y;
        subject.transform.m[3][2] = position.z;
        subject.position = position;
        return subject;
    }
}

TEST(Camera, FirstStepsAfterConstructionAreCapped)
{
    CCameraTestWorld world;
    CCamera& camera = g_GlobalCamera;
    camera.m_vPosition = D3DXVECTOR3(0.0f, 2000.0f, 0.0f);
    camera.m_vVelocity = D3DXVECTOR3(1.0f, 0.0f, 0.0f);   // x drives the world z
    camera.Update();   // 10 s since construction: 0.1 s at the capped speed of 5000
    EXPECT_FLOAT_EQ(camera.m_vPosition.z, 500.0f);
    EXPECT_FLOAT_EQ(camera.m_fGroundHeight, 1523.5f);
    world.m_Clock.m_Now += 30.0;
    camera.Update();   // 0.03 s at 476.5 x 5 + 2 units a second
    EXPECT_NEAR(camera.m_vPosition.z, 500.0f + 0.03f * 2384.5f, 0.01f);

    g_Engine.m_bSpectating = true;
    world.MoveMouse(100, 0);
    // A mouse move of 100 over 0.05 s gives 25 degrees of yaw, but at most 15 are applied in one
    // frame; the next 10 ms adds 5 more, giving -20.
    camera.ProcessInput();   // 0.05 s: 25 degrees, held to 15 a frame
    EXPECT_FLOAT_EQ(camera.m_vAngles.y, -15.0f);
    world.m_Clock.m_Now += 10.0;
    camera.ProcessInput();   // 0.01 s: 5 degrees
    EXPECT_FLOAT_EQ(camera.m_vAngles.y, -20.0f);
}

// Each case gets a fresh world. Horizontal position is clamped to ±7125. Height is kept between 1
// above the 1523.5 ground (1524.5) and 7000.
TEST(Camera, UpdateKeepsTheCameraInsideTheWorld)
{
    struct Case { D3DXVECTOR3 from, to; };
    const Case kCases[] = {
        { D3DXVECTOR3(8000.0f, 2000.0f, 0.0f), D3DXVECTOR3(7125.0f, 2000.0f, 0.0f) },
        { D3DXVECTOR3(-9000.0f, 100.0f, 7200.0f), D3DXVECTOR3(-7125.0f, 1524.5f, 7125.0f) },
        { D3DXVECTOR3(10.0f, 9000.0f, -8000.0f), D3DXVECTOR3(10.0f, 7000.0f, -7125.0f) },
    };
    for (const Case& c : kCases)
    {
        CCameraTestWorld world;
        g_GlobalCamera.m_vPosition = c.from;
        g_GlobalCamera.Update();
        EXPECT_FLOAT_EQ(g_GlobalCamera.m_vPosition.x, c.to.x) << c.from.x;
        EXPECT_FLOAT_EQ(g_GlobalCamera.m_vPosition.y, c.to.y) << c.from.y;
        EXPECT_FLOAT_EQ(g_GlobalCamera.m_vPosition.z, c.to.z) << c.from.z;
    }
}

// Speed is 5 per unit of height above ground plus 2 (100 gives 502), capped at 5000. Height below
// ground counts as its distance, so -100 also gives 502. Fast mode doubles the result. In the war
// room the speed is a flat 25, or 50 when fast.
TEST(Camera, FlightSpeedGrowsWithHeight)
{
    struct Case { float height; bool fast, warRoom; float speed; };
    const Case kCases[] = {
        { 100.0f, false, false, 502.0f },  { 100.0f, true, false, 1004.0f }, { 999.6f, false, false, 5000.0f },
        { 3000.0f, false, false, 5000.0f }, { 3000.0f, true, false, 10000.0f }, { 0.0f, false, false, 2.0f },
        { -100.0f, false, false, 502.0f }, { 3000.0f, false, true, 25.0f },  { 100.0f, true, true, 50.0f },
    };
    for (const Case& c : kCases)
    {
        CCameraTestWorld world;
        world.m_Record.warRoom = c.warRoom;
        CCamera camera;
        camera.m_fGroundHeight = 1523.5f;
        camera.m_vPosition.y = 1523.5f + c.height;
        camera.m_bFast = c.fast ? 1 : 0;
        EXPECT_NEAR(GetCameraFlightSpeed(camera), c.speed, 0.01f) << c.height << " " << c.fast << " " << c.warRoom;
    }
}

// Look input is ignored only when nothing asks for it. Any one of these makes the yaw change:
// spectating, a controlled entity, the middle mouse button held (0x80 is DirectInput's pressed
// bit) or a nonzero velocity.
TEST(Camera, StrategyViewLooksOnlyWhileDraggingOrFlying)
{
    struct Case { bool spectating, controlled, middle; float velocity; bool turns; };
    const Case kCases[] = {
        { false, false, false, 0.0f, false }, { false, false, true, 0.0f, true }, { false, false, false, 0.5f, true },
        { true, false, false, 0.0f, true },   { false, true, false, 0.0f, true },
    };
    for (const Case& c : kCases)
    {
        CCameraTestWorld world;
        g_Engine.m_bSpectating = c.spectating;
        world.m_Record.controlled = c.controlled;
        g_Engine.m_DirectInput.m_MouseState.buttons[2] = c.middle ? 0x80 : 0;
        g_GlobalCamera.m_vVelocity = D3DXVECTOR3(c.velocity, 0.0f, 0.0f);
        world.MoveMouse(40, 0);
        g_GlobalCamera.ProcessInput();
        EXPECT_EQ(g_GlobalCamera.m_vAngles.y != 0.0f, c.turns) << c.spectating << c.controlled << c.middle;
    }
}

// Ten 50 ms frames of a large mouse move are enough to reach each limit. The pitch stops at 65
// looking up and at -40 looking down. While the console is visible, input leaves the angles as
// they are.
TEST(Camera, PitchStaysBetweenMinus40And65AndTheConsoleFreezesInput)
{
    CCameraTestWorld world;
    g_Engine.m_bSpectating = true;
    CCamera& camera = g_GlobalCamera;
    world.MoveMouse(0, -1000);   // the mouse pushed away looks up
    for (int i = 0; i < 10; ++i)
    {
        world.m_Clock.m_Now += 50.0;
        camera.ProcessInput();
    }
    EXPECT_FLOAT_EQ(camera.m_vAngles.x, 65.0f);
    world.MoveMouse(0, 1000);
    for (int i = 0; i < 10; ++i)
    {
        world.m_Clock.m_Now += 50.0;
        camera.ProcessInput();
    }
    EXPECT_FLOAT_EQ(camera.m_vAngles.x, -40.0f);
    g_Engine.m_Console.m_Visible = true;
    world.MoveMouse(0, -1000);
    world.m_Clock.m_Now += 50.0;
    camera.ProcessInput();
    EXPECT_FLOAT_EQ(camera.m_vAngles.x, -40.0f);
}

// With a blend factor of 5, a 0.05 s step moves the velocity 5 × 0.05 = a quarter of the way
// toward its target. Pressing forward gives 0.25. Releasing it keeps three quarters of that,
// 0.1875. Holding left shift sets the fast flag, and the left action drives x positive.
TEST(Camera, VelocityEasesIntoAndOutOfFlight)
{
    CCameraTestWorld world;
    gv_camera_blend_factor = 5.0f;
    CCamera& camera = g_GlobalCamera;
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, true);
    camera.ProcessInput();   // 0.05 s: a quarter of the way
    EXPECT_NEAR(camera.m_vVelocity.z, 0.25f, 1e-5f);
    EXPECT_NEAR(camera.m_vVelocity.x, 0.0f, 1e-5f);
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, false);
    world.m_Clock.m_Now += 50.0;
    camera.ProcessInput();
    EXPECT_NEAR(camera.m_vVelocity.z, 0.25f * 0.75f, 1e-5f);
    world.PressKey(DIK_LSHIFT, true);
    world.PressAction(KEY_ACTION_MOVE_CAMERA_LEFT, true);
    world.m_Clock.m_Now += 50.0;
    camera.ProcessInput();
    EXPECT_EQ(camera.m_bFast, 1);
    EXPECT_GT(camera.m_vVelocity.x, 0.0f);
}

// The engine's view takes the camera position negated, while the angles and ground height are
// copied as they are.
TEST(Camera, ApplyToViewWritesTheNegatedPosition)
{
    CCameraTestWorld world;
    g_GlobalCamera.m_vPosition = D3DXVECTOR3(10.0f, 1600.0f, -20.0f);
    g_GlobalCamera.m_vAngles = D3DXVECTOR3(5.0f, 30.0f, 0.0f);
    g_GlobalCamera.m_fGroundHeight = 1523.5f;
    g_GlobalCamera.ApplyToView();
    EXPECT_EQ(g_Engine.m_vViewPosition, D3DXVECTOR3(-10.0f, -1600.0f, 20.0f));
    EXPECT_EQ(g_Engine.m_vViewAngles, D3DXVECTOR3(5.0f, 30.0f, 0.0f));
    EXPECT_FLOAT_EQ(g_Engine.m_fViewGroundHeight, 1523.5f);
}

// The territory test runs on the first Update and then only once 500 ms have passed. At 400 ms the
// old result stays even though the camera has left the square; at 500 it turns to 0. An empty
// territory never counts as inside.
TEST(Camera, TerritoryIsTestedAtMostEvery500Ms)
{
    CCameraTestWorld world;
    world.m_Record.territory = { D3DXVECTOR2(-100.0f, -100.0f), D3DXVECTOR2(100.0f, -100.0f),
                                 D3DXVECTOR2(100.0f, 100.0f), D3DXVECTOR2(-100.0f, 100.0f) };
    CCamera& camera = g_GlobalCamera;
    camera.m_vPosition = D3DXVECTOR3(0.0f, 2000.0f, 0.0f);
    camera.Update();
    EXPECT_EQ(camera.m_bInTerritory, 1);
    camera.m_vPosition.x = 500.0f;
    world.m_Clock.m_Now += 400.0;
    camera.Update();
    EXPECT_EQ(camera.m_bInTerritory, 1);   // not tested again yet
    world.m_Clock.m_Now += 100.0;
    camera.Update();
    EXPECT_EQ(camera.m_bInTerritory, 0);
    camera.m_vPosition.x = 0.0f;
    world.m_Record.territory.clear();
    world.m_Clock.m_Now += 1.0;
    camera.Update();
    EXPECT_EQ(camera.m_bInTerritory, 0);   // nothing tracked: never inside
}

// Presses are 300 ms apart, and the second call in each pair comes too soon and changes nothing.
// On foot (seat -1) the follow camera is skipped, so four presses return to first person and one
// flag is left set. Seated, the cycle ends on orbit with none of the three flags set.
TEST(Camera, TypeCycleOnFootSkipsTheFollowCamera)
{
    struct Case { int seat; std::vector<std::string> messages; };
    const Case kCases[] = {
        { -1, { "First Person Camera", "Cinematic Camera", "Orbit Camera", "First Person Camera" } },
        { 0, { "First Person Camera", "Cinematic Camera", "Follow Camera", "Orbit Camera" } },
    };
    for (const Case& c : kCases)
    {
        CCameraTestWorld world;
        world.m_Record.controlled = true;
        world.m_Record.subject = Subject(2, c.seat, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        for (size_t i = 0; i < c.messages.size(); ++i)
        {
            CycleCameraType();
            CycleCameraType();   // at once again: too soon, nothing changes
            world.m_Clock.m_Now += 300.0;
        }
        EXPECT_EQ(world.m_Record.messages, c.messages) << c.seat;
        EXPECT_EQ(g_bFirstPersonCamera + g_bCinematicCamera + g_bFollowCamera, c.seat == -1 ? 1 : 0);
    }
}

// A toggle needs 500 ms since the last one, so 499 ms is refused and 500 is accepted. Turning the
// cinematic camera on sets the fly-by distance to 99999, which forces a new eye position.
TEST(Camera, CinematicToggleIsThrottledAndAsksForANewEye)
{
    CCameraTestWorld world;
    g_fFlyByDistance = 12.0f;
    ToggleCinematicCamera();
    EXPECT_EQ(g_bCinematicCamera, 1);
    EXPECT_FLOAT_EQ(g_fFlyByDistance, 99999.0f);
    world.m_Clock.m_Now += 499.0;
    ToggleCinematicCamera();
    EXPECT_EQ(g_bCinematicCamera, 1);
    world.m_Clock.m_Now += 1.0;
    ToggleCinematicCamera();
    EXPECT_EQ(g_bCinematicCamera, 0);
}

// The car at z = 200 gets an eye 160 ahead at z = 360, stored negated as -360. Placing it also
// sets the orbit distance to 7, turns first person off and clears the aim angles.
TEST(Camera, FlyByEyeStaysUntilTheEntityIsFarAhead)
{
    CCameraTestWorld world;
    world.m_Record.controlled = true;
    g_fOrbitCameraDistance = 20.0f;
    g_bFirstPersonCamera = 1;
    CameraSubject car = Subject(4, 0, D3DXVECTOR3(100.0f, 1600.0f, 200.0f));
    D3DXVECTOR3 eye, angles;
    UpdateFlyByCamera(car, &eye, &angles);
    // Placed 160 ahead along the car's z axis, 6 to 14 above it, stored negated.
    EXPECT_NEAR(eye.x, -100.0f, 1e-3f);
    EXPECT_NEAR(eye.z, -360.0f, 1e-3f);
    EXPECT_GE(-eye.y, 1606.0f);
    EXPECT_LE(-eye.y, 1614.0f);
    EXPECT_NEAR(g_fFlyByDistance, 160.0f, 5.0f);
    EXPECT_LT(angles.x, 5.0f);
    EXPECT_FLOAT_EQ(g_fOrbitCameraDistance, 7.0f);
    EXPECT_EQ(g_bFirstPersonCamera, 0);
    EXPECT_EQ(world.m_Record.aimAnglesCleared, 1);

    const D3DXVECTOR3 placed = eye;
    car = Subject(4, 0, D3DXVECTOR3(100.0f, 1600.0f, 500.0f));   // passed the eye, 140 beyond it
    UpdateFlyByCamera(car, &eye, &angles);
    EXPECT_EQ(eye, placed);
    car = Subject(4, 0, D3DXVECTOR3(100.0f, 1600.0f, 700.0f));   // 340 beyond: the last distance was 140
    UpdateFlyByCamera(car, &eye, &angles);
    EXPECT_EQ(eye, placed);
    // With the car at 700, the first update compares against the stored 140 and keeps the eye. The
    // second sees 340 > 200 and places a new eye at 700 + 160 = 860.
    UpdateFlyByCamera(car, &eye, &angles);                        // now 340 > 200: a new eye ahead
    EXPECT_NEAR(eye.z, -860.0f, 1e-3f);
}

// The eye's lowest height is 2 above whichever is higher, the ground (1523.5 + 2) or the water
// (1700 + 2).
TEST(Camera, FlyByEyeStaysAboveGroundAndWater)
{
    struct Case { float entityHeight, water, lowest; };
    const Case kCases[] = { { 0.0f, 0.0f, 1525.5f }, { 1600.0f, 1700.0f, 1702.0f } };
    for (const Case& c : kCases)
    {
        CCameraTestWorld world;
        world.m_Record.waterHeight = c.water;
        D3DXVECTOR3 eye, angles;
        UpdateFlyByCamera(Subject(2, -1, D3DXVECTOR3(0.0f, c.entityHeight, 0.0f)), &eye, &angles);
        EXPECT_GE(-eye.y, c.lowest) << c.water;
    }
}
