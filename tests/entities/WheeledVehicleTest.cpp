// tests/entities/WheeledVehicleTest.cpp
//
// The simple wheeled vehicle: its class-wide steering from A and D, the
// drive input of W and S, the body put where the input takes it, keys that
// only steer without a body, the orbit distance's range, and the update
// that keeps it on the ground.
#include "entities/WheeledVehicleEntity.h"

#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleServices.h"
#include "physics/Havok.h"
#include "tests/support/WorldHarness.h"
#include "ui/GUI.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    class WheeledVehicleTest : public EntityHarnessTest
    {
    protected:
        WheeledVehicleTest() { m_Settings.m_bPhysics = false; m_Settings.m_bCity = false; }
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            m_SavedServices = g_VehicleServices;
            g_VehicleServices.m_pfnIsTextEntryActive = [] { return false; };
            WheeledVehicleSteering = 0.0f;
        }
        void TearDown() override
        {
            WheeledVehicleSteering = 0.0f;
            g_VehicleServices = m_SavedServices;
            memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
            memset(&g_Engine.m_DirectInput.m_MouseState, 0, sizeof(g_Engine.m_DirectInput.m_MouseState));
            g_Engine.m_GUI.openCount = 0;
            g_DrivingCamera = DrivingCameraState();
            EntityHarnessTest::TearDown();
        }
        VehicleServices m_SavedServices{};
    };
}

// A held steers a tenth of the frame factor a frame up to full lock, D the
// other way; with neither the steering loses 5 percent a frame.
TEST_F(WheeledVehicleTest, SteeringRules)
{
    const struct { WheeledVehicleKeys keys; float before; float frameFactor; float after; } cases[] = {
        { { false, false, true, false }, 0.0f, 1.0f, 0.1f },
        { { false, false, true, false }, 0.95f, 1.0f, 1.0f },
        { { false, false, true, false }, 0.0f, 10.0f, 1.0f },     // ten frame-factor units: full lock
        { { false, false, false, true }, 0.0f, 2.0f, -0.2f },
        { { false, false, false, true }, -0.95f, 1.0f, -1.0f },
        { { false, false, true, true }, 0.0f, 1.0f, 0.1f },       // A wins
        { { false, false, false, false }, 0.5f, 1.0f, 0.475f },
        { { false, false, false, false }, -1.0f, 3.0f, -0.95f },  // per frame, not per factor
    };
    for (const auto& c : cases)
    {
        WheeledVehicleSteering = c.before;
        SteerWheeledVehicles(c.keys, c.frameFactor);
        EXPECT_NEAR(WheeledVehicleSteering, c.after, 1e-6f) << c.before << " " << c.frameFactor;
    }
}

TEST_F(WheeledVehicleTest, DriveInputOfTheKeys)
{
    const struct { bool w; bool s; float drive; } cases[] = {
        { true, false, -1.0f }, { false, true, 1.0f }, { true, true, 1.0f }, { false, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        WheeledVehicleKeys keys;
        keys.forward = c.w;
        keys.backward = c.s;
        EXPECT_EQ(WheeledDriveInput(keys), c.drive) << c.w << c.s;
    }
}

// Without a rigid body the keys change only the shared steering; the
// vehicle stays where it is. An open window stops the keys.
TEST_F(WheeledVehicleTest, WithoutABodyTheKeysOnlySteer)
{
    CWheeledVehicleEntity vehicle;
    vehicle.m_Size = 20.0f;
    vehicle.m_vPosition = D3DXVECTOR3(5.0f, 1523.5f, 7.0f);
    g_Engine.m_DirectInput.m_KeyState[DIK_W] = 0x80;
    g_Engine.m_DirectInput.m_KeyState[DIK_A] = 0x80;
    g_FrameStep = 1.0;
    vehicle.ProcessInput();
    EXPECT_NEAR(WheeledVehicleSteering, 0.1f, 1e-6f);
    EXPECT_EQ(vehicle.m_vPosition, D3DXVECTOR3(5.0f, 1523.5f, 7.0f));
    g_Engine.m_GUI.openCount = 1;
    vehicle.ProcessInput();
    EXPECT_NEAR(WheeledVehicleSteering, 0.1f, 1e-6f);
}

// The orbit distance stays within 1..25.
TEST_F(WheeledVehicleTest, CameraDistanceStaysWithinItsRange)
{
    const struct { int32_t wheel; float distance; } cases[] = {
        { -10000, 25.0f }, { 10000, 1.0f }, { 0, 7.0f },
    };
    for (const auto& c : cases)
    {
        g_DrivingCamera = DrivingCameraState();
        g_DrivingCamera.m_ZoomTime = m_pHarness->Now();
        g_Engine.m_DirectInput.m_MouseState.lZ = c.wheel;
        CWheeledVehicleEntity vehicle;
        vehicle.m_Size = 20.0f;
        vehicle.ProcessInput();
        EXPECT_FLOAT_EQ(g_DrivingCamera.m_Distance, c.distance) << c.wheel;
    }
}

// Without a physics vehicle the update puts it on the ground at its heading.
TEST_F(WheeledVehicleTest, UpdateKeepsItOnTheGround)
{
    CWheeledVehicleEntity vehicle;
    vehicle.m_vPosition = D3DXVECTOR3(0.0f, 1700.0f, 0.0f);
    vehicle.m_Heading = 30.0f;
    vehicle.Update(0, 0);
    EXPECT_FLOAT_EQ(vehicle.m_vPosition.y, 1523.5f);
    vehicle.RenderHUD(1);   // draws nothing, and does not fail
}
