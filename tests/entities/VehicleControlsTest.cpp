// tests/entities/VehicleControlsTest.cpp
//
// The player's driving controls: the driver input of a frame from the keys
// and the pad, the steering's return to the middle, the horn and the
// police siren, the turbo boost through the control step, and a window or
// the pause that keeps the vehicle and the camera still.
#include "entities/VehicleControls.h"

#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/TreadedVehicleEntity.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleDefinition.h"
#include "entities/VehicleServices.h"
#include "render/Camera.h"
#include "tests/support/WorldHarness.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    struct Input
    {
        bool accelerate, brake, left, right, handbrake, textEntry;
    };

    VehicleControlInput MakeInput(const Input& keys)
    {
        VehicleControlInput in;
        in.accelerate = keys.accelerate;
        in.brake = keys.brake;
        in.turnLeft = keys.left;
        in.turnRight = keys.right;
        in.handbrake = keys.handbrake;
        in.textEntry = keys.textEntry;
        return in;
    }

    class VehicleControlsTest : public EntityHarnessTest
    {
    protected:
        VehicleControlsTest() { m_Settings.m_bPhysics = false; m_Settings.m_bCity = false; }
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            m_SavedServices = g_VehicleServices;
            g_LastSirenToggleTime = -1.0e9;
            g_LastTurboBoostTime = -1.0e9;
            s_Cues.clear();
            g_VehicleServices.m_pfnPlay3DCue = [](const char* name, const D3DXVECTOR3&) { s_Cues.push_back(name); };
            g_VehicleServices.m_pfnIsTextEntryActive = [] { return false; };
            memcpy(m_SavedBindings, g_KeyBindings, sizeof(m_SavedBindings));
        }
        void TearDown() override
        {
            g_VehicleServices = m_SavedServices;
            memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
            memcpy(g_KeyBindings, m_SavedBindings, sizeof(m_SavedBindings));
            g_Engine.m_GUI.openCount = 0;
            g_Engine.m_Paused = false;
            g_pControlledEntity = nullptr;
            g_DrivingCamera = DrivingCameraState();
            EntityHarnessTest::TearDown();
        }

        static std::vector<std::string> s_Cues;
        VehicleServices m_SavedServices{};
        uint8_t         m_SavedBindings[kKeyBindingCount]{};
    };
    std::vector<std::string> VehicleControlsTest::s_Cues;
}

// One 40 ms frame: the steering moves by 0.1, the pedal and lights follow
// the keys; Accelerate wins over Brake but the brake light stays on.
TEST_F(VehicleControlsTest, KeysGiveTheDriverInput)
{
    const struct Case
    {
        Input keys;
        float steeringBefore;
        float acceleration;
        float steering;
        int   handbrake;
        float brakeLight;
    } cases[] = {
        { { true, false, false, false, false, false }, 0.0f, -1.0f, 0.0f, 0, 0.0f },
        { { false, true, false, false, false, false }, 0.0f, 1.0f, 0.0f, 0, 1.0f },
        { { true, true, false, false, false, false }, 0.0f, -1.0f, 0.0f, 0, 1.0f },
        { { false, false, false, false, true, false }, 0.0f, 0.0f, 0.0f, 1, 1.0f },
        { { false, false, true, false, false, false }, 0.0f, 0.0f, 0.1f, 0, 0.0f },
        { { false, false, false, true, false, false }, 0.0f, 0.0f, -0.1f, 0, 0.0f },
        { { false, false, true, false, false, false }, 0.98f, 0.0f, 1.0f, 0, 0.0f },     // full lock
        { { false, false, false, false, false, false }, 0.01f, 0.0f, 0.0f, 0, 0.0f },    // snaps
        { { false, false, false, false, false, false }, 0.15f, 0.0f, 0.0f, 0, 0.0f },    // within twice the step
        { { false, false, false, false, false, false }, 0.5f, 0.0f, 0.4f, 0, 0.0f },     // returns by a step
        { { false, false, false, false, false, false }, -0.5f, 0.0f, -0.4f, 0, 0.0f },
        { { true, false, true, false, false, true }, 0.5f, 0.0f, 0.4f, 0, 0.0f },        // typing: no keys
    };
    for (const Case& c : cases)
    {
        CTreadedVehicleEntity car;
        car.SetDriverInput(0.3f, c.steeringBefore, 1);
        ApplyDriverControls(car, MakeInput(c.keys), 40.0, 1000.0);
        const std::string label = "case " + std::to_string(&c - cases);
        EXPECT_FLOAT_EQ(car.GetAcceleration(), c.acceleration) << label;
        EXPECT_NEAR(car.GetSteering(), c.steering, 1e-6f) << label;
        EXPECT_EQ(car.GetHandbrake(), c.handbrake) << label;
        EXPECT_FLOAT_EQ(car.m_LampsAndSteering[0], c.brakeLight) << label;
        EXPECT_NEAR(car.m_LampsAndSteering[2], c.steering * 75.0f, 1e-4f) << label;
    }
}

// A dead vehicle takes no keys; its steering still returns.
TEST_F(VehicleControlsTest, DeadVehicleTakesNoKeys)
{
    CTreadedVehicleEntity car;
    car.m_State = kStateDead;
    car.SetDriverInput(0.0f, 0.5f, 0);
    ApplyDriverControls(car, MakeInput({ true, false, true, false, true, false }), 40.0, 1000.0);
    EXPECT_EQ(car.GetAcceleration(), 0.0f);
    EXPECT_NEAR(car.GetSteering(), 0.4f, 1e-6f);
    EXPECT_EQ(car.GetHandbrake(), 0);
}

// The pad steers with the left stick and drives with the triggers.
TEST_F(VehicleControlsTest, PadSticksAndTriggersDrive)
{
    CTreadedVehicleEntity car;
    VehicleControlInput in;
    in.padConnected = true;
    in.leftStickX = -1.0f;
    in.throttleTrigger = 0.75f;
    in.brakeTrigger = 0.25f;
    ApplyDriverControls(car, in, 40.0, 1000.0);
    EXPECT_NEAR(car.GetSteering(), 0.1f, 1e-6f);   // stick travel is steering: no return
    EXPECT_FLOAT_EQ(car.GetAcceleration(), -0.5f);
    EXPECT_FLOAT_EQ(car.m_LampsAndSteering[0], 1.0f);
}

// The horn sounds while held; a police car's siren toggles, at most once
// per 300 ms over all vehicles; the travelling object has none.
TEST_F(VehicleControlsTest, HornAndSirenRules)
{
    struct Press { double at; bool held; bool hornAfter; };
    const struct Case
    {
        int32_t type;
        Press   presses[5];
    } cases[] = {
        { 175, { { 1000, true, true }, { 1040, false, false }, { 1080, true, true }, { 1500, false, false },
                 { 1540, true, true } } },
        { VEHICLE_TYPE_POLICE_CAR, { { 1000, true, true }, { 1040, false, true }, { 1200, true, true },
                                     { 1400, true, false }, { 1500, false, false } } },
        { VEHICLE_TYPE_POLICE_VAN, { { 1000, true, true }, { 1301, true, false }, { 1350, true, false },
                                     { 1700, false, false }, { 1702, true, true } } },
        { VEHICLE_TYPE_TRAVELLER, { { 1000, true, false }, { 1400, true, false }, { 1800, false, false },
                                    { 2200, true, false }, { 2600, true, false } } },
    };
    for (const Case& c : cases)
    {
        g_LastSirenToggleTime = -1.0e9;
        CTreadedVehicleEntity car;
        car.m_Type = static_cast<int16_t>(c.type);
        for (const Press& p : c.presses)
        {
            VehicleControlInput in;
            in.horn = p.held;
            ApplyDriverControls(car, in, 40.0, p.at);
            EXPECT_EQ(car.m_bHorn, p.hornAfter) << c.type << " at " << p.at;
        }
    }
}

// Through the control step: a boost plays the vehicle's cue; a second
// press within 2000 ms does nothing, one after it boosts again.
TEST_F(VehicleControlsTest, TurboBoostsAtMostOnceInTwoSeconds)
{
    ASSERT_TRUE(m_pHarness->LoadDescriptions());
    CBaseEntity* e = m_pHarness->Spawn(kFixtureCarType, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    ASSERT_NE(e, nullptr);
    auto* car = static_cast<CTreadedVehicleEntity*>(e);
    snprintf(g_VehicleDefinitions[car->GetVehicleDefinitionIndex()].AudioFXTurboBoostName, kVehicleNameLength,
             "%s", "Boost_Fixture");
    g_pControlledEntity = car;
    g_KeyBindings[KEY_ACTION_TURBO_BOOST] = DIK_LSHIFT;
    const struct { double advance; bool pressed; size_t cues; } steps[] = {
        { 10.0, true, 1 }, { 500.0, true, 1 }, { 1400.0, true, 1 }, { 200.0, true, 2 }, { 3000.0, false, 2 },
    };
    for (const auto& s : steps)
    {
        m_pHarness->Advance(s.advance);
        g_Engine.m_DirectInput.m_KeyState[DIK_LSHIFT] = s.pressed ? 0x80 : 0;
        car->ProcessInput();
        EXPECT_EQ(s_Cues.size(), s.cues) << s.advance;
    }
    for (const std::string& cue : s_Cues)
        EXPECT_EQ(cue, "Boost_Fixture");
}

// With a window open or the game paused the control step changes nothing.
TEST_F(VehicleControlsTest, WindowOrPauseKeepsVehicleAndCameraStill)
{
    g_KeyBindings[KEY_ACTION_DRIVE_ACCELERATE] = DIK_W;
    g_Engine.m_DirectInput.m_KeyState[DIK_W] = 0x80;
    const struct { int windows; bool paused; bool reacts; } cases[] = {
        { 1, false, false }, { 0, true, false }, { 0, false, true },
    };
    for (const auto& c : cases)
    {
        CTreadedVehicleEntity car;
        car.m_Size = 20.0f;
        g_Engine.m_GUI.openCount = c.windows;
        g_Engine.m_Paused = c.paused;
        g_Engine.m_vViewPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        m_pHarness->Advance(40.0);
        car.ProcessInput();
        EXPECT_EQ(car.GetAcceleration() == -1.0f, c.reacts) << c.windows << c.paused;
        EXPECT_EQ(g_Engine.m_vViewPosition != D3DXVECTOR3(1.0f, 2.0f, 3.0f), c.reacts) << c.windows << c.paused;
    }
}

// The cinematic view takes the fly-by camera's eye and angles as the view.
TEST_F(VehicleControlsTest, CinematicViewIsTheFlyByCamera)
{
    CTreadedVehicleEntity car;
    car.m_vPosition = D3DXVECTOR3(100.0f, kFixtureGroundHeight, 200.0f);
    g_bCinematicCamera = 1;
    g_fFlyByDistance = 99999.0f;
    g_Engine.m_vViewPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(PlaceDrivingCameraVariant(car, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f));
    g_bCinematicCamera = 0;
    EXPECT_EQ(g_Engine.m_vViewPosition, g_vFlyByEye);
    EXPECT_EQ(g_Engine.m_vViewAngles, g_vFlyByAngles);
    EXPECT_NE(g_Engine.m_vViewPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

// The driving camera's distance stays within 1..10, whatever the wheel and
// the zoom keys ask.
TEST_F(VehicleControlsTest, DrivingCameraDistanceStaysWithinItsRange)
{
    const struct { float wheel; bool zoomIn; bool zoomOut; double ms; float distance; } cases[] = {
        { -2381.0f, false, false, 0.0, 10.0f },   // a wheel step towards 25
        { 2000.0f, false, false, 0.0, 1.0f },
        { 0.0f, false, true, 5000.0, 10.0f },     // at most 1000 ms of zoom: +20
        { 0.0f, true, false, 100.0, 5.0f },       // -2 from 7
    };
    for (const auto& c : cases)
    {
        g_DrivingCamera = DrivingCameraState();
        g_DrivingCamera.m_ZoomTime = m_pHarness->Now();
        m_pHarness->Advance(c.ms);
        VehicleControlInput in;
        in.mouseWheel = c.wheel;
        in.zoomIn = c.zoomIn;
        in.zoomOut = c.zoomOut;
        TurnDrivingCamera(in, false, 0.0f, m_pHarness->Now());
        EXPECT_NEAR(g_DrivingCamera.m_Distance, c.distance, 1e-4f) << c.wheel << " " << c.ms;
    }
}
