// Spectator mode: entering and leaving, and the per-frame step that flies
// the global camera and hands it to the view, or stands still while the GUI
// has the mouse.
#include "tests/render/CameraTestWorld.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "render/Camera.h"
#include "render/Spectator.h"

#include <gtest/gtest.h>

TEST(Spectator, EnteringAgainStartsOverFromTheSpectatorPoint)
{
    CCameraTestWorld world;
    for (int entry = 0; entry < 2; ++entry)
    {
        g_bForceViewRefresh = 0;
        EnterSpectatorMode(g_Engine);
        EXPECT_TRUE(g_Engine.m_bSpectating);
        EXPECT_EQ(g_bForceViewRefresh, 1);
        EXPECT_EQ(g_GlobalCamera.m_vPosition, D3DXVECTOR3(0.0f, 1548.5f, 0.0f)) << entry;
        EXPECT_EQ(g_GlobalCamera.m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        g_GlobalCamera.m_vPosition = D3DXVECTOR3(300.0f, 2000.0f, -40.0f);
        g_GlobalCamera.m_vVelocity = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    }
    EXPECT_EQ(world.m_Record.windowsClosed, 2);
    ASSERT_EQ(world.m_Record.messages.size(), 2u);
    EXPECT_EQ(world.m_Record.messages[0], "Now Spectating ...");

    g_bForceViewRefresh = 0;
    ExitSpectatorMode(g_Engine);
    EXPECT_FALSE(g_Engine.m_bSpectating);
    EXPECT_EQ(g_bForceViewRefresh, 1);
    EXPECT_EQ(world.m_Record.guiResets, 1);
    EXPECT_EQ(g_GlobalCamera.m_vPosition, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST(Spectator, FlightReachesTheView)
{
    CCameraTestWorld world;
    EnterSpectatorMode(g_Engine);
    gv_camera_blend_factor = 20.0f;
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, true);
    for (int frame = 0; frame < 10; ++frame)
    {
        world.m_Clock.m_Now += 33.0;
        UpdateSpectator();
    }
    const D3DXVECTOR3 position = g_GlobalCamera.m_vPosition;
    EXPECT_NE(position, D3DXVECTOR3(0.0f, 1548.5f, 0.0f));
    EXPECT_EQ(g_Engine.m_vViewPosition, -position);
    EXPECT_FLOAT_EQ(g_Engine.m_fViewGroundHeight, 1523.5f);
    // The culling set-up ran with the camera's heading: the view plane passes
    // through the view position.
    EXPECT_NEAR(D3DXPlaneDotCoord(&g_Engine.m_ViewPlane, &g_Engine.m_vViewPosition), 0.0f, 1e-2f);
}

TEST(Spectator, WithTheGUIBusyTheCameraStandsAndTheCursorIsFree)
{
    CCameraTestWorld world;
    EnterSpectatorMode(g_Engine);
    world.m_Record.guiBusy = true;
    g_Engine.m_bCursorVisible = false;
    gv_camera_blend_factor = 20.0f;
    world.PressAction(KEY_ACTION_MOVE_CAMERA_FORWARD, true);
    world.MoveMouse(50, 50);
    for (int frame = 0; frame < 5; ++frame)
    {
        world.m_Clock.m_Now += 33.0;
        UpdateSpectator();
    }
    EXPECT_EQ(g_GlobalCamera.m_vPosition, D3DXVECTOR3(0.0f, 1548.5f, 0.0f));
    EXPECT_EQ(g_GlobalCamera.m_vAngles, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(g_Engine.m_bCursorVisible);
}
