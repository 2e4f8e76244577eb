// tests/entities/VehicleDrivingTest.cpp
//
// A car driven by the player on the physics layer: the driving keys go
// through the control step into the physics vehicle, whose speed, engine
// and gear come back into the car's record. It accelerates and shifts up,
// brakes to a stop and then backs away, stands still on the handbrake with
// full drive, and turns; and it does all of that alike at 30 and at 60
// frames a second.
#include "entities/TreadedVehicleEntity.h"

#include "city/StreetNodes.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleControls.h"
#include "entities/VehicleServices.h"
#include "entities/EntityTable.h"
#include "physics/Havok.h"
#include "physics/VehicleReadBack.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
    const float kGround = 1523.5f;

    struct Keys
    {
        bool accelerate, brake, left, right, handbrake;
    };

    // What a run of frames at one frame length gave.
    struct Drive
    {
        float speedAfterAcceleration;   // MPH
        float topGear;
        float distance;                 // along the start heading
        double stopSeconds;             // braking from the top speed to a stop
        float speedReversing;           // the brake held on at a stop
        bool  reverseShown;
        float headingChange;            // degrees, accelerating and turning left
        float handbrakeCreep;           // units moved on the handbrake with full drive
        float rpmWhileAccelerating;
    };

    class VehicleDrivingTest : public EntityHarnessTest
    {
    protected:
        VehicleDrivingTest()
        {
            m_Settings.m_bPhysics = true;   // its flat ground, without the city
            m_Settings.m_bCity = false;
        }
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            ASSERT_TRUE(m_pHarness->Ready());
            ASSERT_TRUE(m_pHarness->LoadDescriptions());
            m_SavedServices = g_VehicleServices;
            g_VehicleServices.m_pfnIsTextEntryActive = [] { return false; };
            memcpy(m_SavedBindings, g_KeyBindings, sizeof(m_SavedBindings));
            g_KeyBindings[KEY_ACTION_DRIVE_ACCELERATE] = DIK_W;
            g_KeyBindings[KEY_ACTION_DRIVE_BRAKE] = DIK_S;
            g_KeyBindings[KEY_ACTION_DRIVE_TURN_LEFT] = DIK_A;
            g_KeyBindings[KEY_ACTION_DRIVE_TURN_RIGHT] = DIK_D;
            g_KeyBindings[KEY_ACTION_HAND_BRAKE] = DIK_SPACE;
        }
        void TearDown() override
        {
            g_pControlledEntity = nullptr;
            memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
            memcpy(g_KeyBindings, m_SavedBindings, sizeof(m_SavedBindings));
            g_VehicleServices = m_SavedServices;
            g_DrivingCamera = DrivingCameraState();
            EntityHarnessTest::TearDown();
        }

        void Press(const Keys& keys)
        {
            uint8_t* state = g_Engine.m_DirectInput.m_KeyState;
            state[DIK_W] = keys.accelerate ? 0x80 : 0;
            state[DIK_S] = keys.brake ? 0x80 : 0;
            state[DIK_A] = keys.left ? 0x80 : 0;
            state[DIK_D] = keys.right ? 0x80 : 0;
            state[DIK_SPACE] = keys.handbrake ? 0x80 : 0;
        }

        // Frames of the control step and the game's frame for the seconds.
        void Hold(CTreadedVehicleEntity* car, const Keys& keys, double seconds, double frameMs)
        {
            Press(keys);
            const int frames = static_cast<int>(std::lround(seconds * 1000.0 / frameMs));
            for (int i = 0; i < frames; ++i)
            {
                m_pHarness->SetCamera(car->m_vPosition);
                car->ProcessInput();
                m_pHarness->StepFrames(1, frameMs);
            }
        }

        // Frames as in Hold until the physics stepped the milliseconds (a
        // frame steps at most 100 ms, whatever its length); the last frame
        // may step a little beyond.
        void HoldStepped(CTreadedVehicleEntity* car, const Keys& keys, double steppedMs, double frameMs)
        {
            const double start = CHavok::m_fElapsedMs;
            for (int frame = 0; CHavok::m_fElapsedMs - start < steppedMs - 1.0 && frame < 1000; ++frame)
                Hold(car, keys, frameMs / 1000.0, frameMs);
        }

        CTreadedVehicleEntity* PlayerCar(float x)
        {
            CBaseEntity* e = m_pHarness->Spawn(kFixtureCarType, D3DXVECTOR3(x, kGround + 10.0f, 0.0f));
            EXPECT_NE(e, nullptr);
            auto* car = static_cast<CTreadedVehicleEntity*>(e);
            g_pControlledEntity = car;
            m_pHarness->SetCamera(car->m_vPosition);
            return car;
        }

        Drive Run(double frameMs)
        {
            Drive out{};
            CTreadedVehicleEntity* car = PlayerCar(0.0f);
            if (car == nullptr)
                return out;
            Hold(car, { false, false, false, false, false }, 2.0, frameMs);   // settle on the springs
            EXPECT_TRUE(car->HasPhysicsVehicle());
            const D3DXVECTOR3 start = car->m_vPosition;
            const D3DXVECTOR3 ahead(car->m_matOrientation(2, 0), 0.0f, car->m_matOrientation(2, 2));
            Hold(car, { true, false, false, false, false }, 6.0, frameMs);
            out.speedAfterAcceleration = car->m_VehicleSpeed;
            out.topGear = car->m_Gear;
            out.rpmWhileAccelerating = car->m_EngineRPM;
            const D3DXVECTOR3 moved = car->m_vPosition - start;
            out.distance = moved.x * ahead.x + moved.z * ahead.z;

            // Braking: the time to a stop; held on, the brake drives backward.
            out.stopSeconds = -1.0;
            for (double t = 0.0; t < 8.0 && out.stopSeconds < 0.0; t += frameMs / 1000.0)
            {
                Hold(car, { false, true, false, false, false }, frameMs / 1000.0, frameMs);
                if (car->m_VehicleSpeed < 0.5f)
                    out.stopSeconds = t;
            }
            Hold(car, { false, true, false, false, false }, 3.0, frameMs);
            out.speedReversing = car->m_VehicleSpeed;
            out.reverseShown = car->m_bReverseGear != 0;

            // The handbrake stops it; full drive on the handbrake moves nothing.
            Hold(car, { false, false, false, false, true }, 2.0, frameMs);
            const D3DXVECTOR3 parked = car->m_vPosition;
            Hold(car, { true, false, false, false, true }, 3.0, frameMs);
            const D3DXVECTOR3 creep = car->m_vPosition - parked;
            out.handbrakeCreep = sqrtf(creep.x * creep.x + creep.z * creep.z);

            const float heading = car->m_Heading;
            Hold(car, { true, false, true, false, false }, 4.0, frameMs);
            out.headingChange = std::remainder(car->m_Heading - heading, 360.0f);
            g_pControlledEntity = nullptr;
            RemoveEntity(g_pEntities[car->m_ID], false);
            return out;
        }

        VehicleServices m_SavedServices{};
        uint8_t         m_SavedBindings[kKeyBindingCount]{};
    };
}

TEST_F(VehicleDrivingTest, PlayerCarDrivesAlikeAt30And60FramesASecond)
{
    const Drive at30 = Run(1000.0 / 30.0);
    const Drive at60 = Run(1000.0 / 60.0);
    for (const Drive& d : { at30, at60 })
    {
        EXPECT_GT(d.speedAfterAcceleration, 15.0f);   // MPH, from the physics vehicle
        EXPECT_GE(d.topGear, 1.0f);                   // shifted up
        EXPECT_GT(d.rpmWhileAccelerating, 0.0f);
        EXPECT_GT(d.distance, 30.0f);
        EXPECT_GT(d.stopSeconds, 0.0);
        EXPECT_LT(d.stopSeconds, 6.0);
        EXPECT_LT(d.speedReversing, -1.0f);
        EXPECT_TRUE(d.reverseShown);
        EXPECT_GT(std::fabs(d.headingChange), 30.0f);
        EXPECT_LT(d.handbrakeCreep, 0.5f);
    }
    EXPECT_NEAR(at30.speedAfterAcceleration, at60.speedAfterAcceleration, 0.05f * at60.speedAfterAcceleration);
    EXPECT_EQ(at30.topGear, at60.topGear);
    EXPECT_NEAR(at30.distance, at60.distance, 0.05f * at60.distance);
    EXPECT_NEAR(at30.stopSeconds, at60.stopSeconds, 0.1 * at60.stopSeconds);
    EXPECT_NEAR(at30.headingChange, at60.headingChange, 0.1f * std::fabs(at60.headingChange));
}

// Held throttle accelerates the car by the time the physics stepped, however
// that time is cut into frames: long frames (a slow machine) step at most
// 100 ms each and in fewer, longer calls, yet after the same stepped time
// the car is as fast as at 60 frames a second.
TEST_F(VehicleDrivingTest, ThrottleAcceleratesAlikeForTheSteppedTimeAtAnyFrameLength)
{
    const double frameLengths[] = { 1000.0 / 60.0, 1000.0 / 30.0, 100.0, 333.0, 500.0 };
    float speeds[std::size(frameLengths)] = {};
    for (size_t i = 0; i < std::size(frameLengths); ++i)
    {
        const double frameMs = frameLengths[i];
        CTreadedVehicleEntity* car = PlayerCar(0.0f);
        ASSERT_NE(car, nullptr);
        HoldStepped(car, { false, false, false, false, false }, 2000.0, frameMs);   // settle on the springs
        ASSERT_TRUE(car->HasPhysicsVehicle()) << frameMs;
        HoldStepped(car, { true, false, false, false, false }, 3000.0, frameMs);
        speeds[i] = car->m_VehicleSpeed;
        g_pControlledEntity = nullptr;
        RemoveEntity(g_pEntities[car->m_ID], false);
    }
    EXPECT_GT(speeds[0], 40.0f);   // MPH: well under way, below its top speed
    for (size_t i = 1; i < std::size(frameLengths); ++i)
        EXPECT_NEAR(speeds[i], speeds[0], 0.02f * speeds[0]) << frameLengths[i] << " ms frames";
}

// Each frame the driver's brakes set the brake-skid flag of the car's
// read-back: the handbrake or the brake pedal, not the throttle or no pedal;
// left to itself, the standing car holds its handbrake.
TEST_F(VehicleDrivingTest, TheDriversBrakesSetTheBrakeSkidFlag)
{
    CTreadedVehicleEntity* car = PlayerCar(0.0f);
    ASSERT_NE(car, nullptr);
    Hold(car, { false, false, false, false, false }, 1.0, 1000.0 / 30.0);
    ASSERT_TRUE(car->HasPhysicsVehicle());
    const struct
    {
        const char* name;
        Keys        keys;
        bool        brakeSkid;
    } cases[] = {
        { "throttle", { true, false, false, false, false }, false },
        { "handbrake", { false, false, false, false, true }, true },
        { "no pedal", { false, false, false, false, false }, false },
        { "brake", { false, true, false, false, false }, true },
        { "throttle on the handbrake", { true, false, false, false, true }, true },
        { "throttle and steering", { true, false, true, false, false }, false },
    };
    for (const auto& c : cases)
    {
        Hold(car, c.keys, 0.1, 1000.0 / 30.0);
        EXPECT_EQ(g_VehicleReadBack[car->m_ID].m_BrakeSkid, c.brakeSkid) << c.name;
    }
    g_pControlledEntity = nullptr;
    Press({ false, false, false, false, false });
    m_pHarness->StepFrames(1);
    EXPECT_TRUE(g_VehicleReadBack[car->m_ID].m_BrakeSkid) << "standing";
    RemoveEntity(g_pEntities[car->m_ID], false);
}

// Traffic near the camera drives on the physics layer: the car steers its
// physics vehicle to a node off to its side and on to the next one.
TEST_F(VehicleDrivingTest, TrafficSteersThePhysicsVehicleToItsNodes)
{
    const std::vector<VehicleNode> saved = g_VehicleNodes;
    const struct { float x; float z; } cases[] = { { 120.0f, 150.0f }, { -120.0f, 150.0f } };
    for (const auto& c : cases)
    {
        VehicleNode first{};
        first.x = c.x;
        first.y = kGround;
        first.z = c.z;
        first.forwardNode = 1;
        first.backwardNode = -1;
        VehicleNode second = first;
        second.z = c.z + 250.0f;
        second.forwardNode = -1;
        g_VehicleNodes = { first, second };

        CBaseEntity* e = m_pHarness->Spawn(kFixtureCarType, D3DXVECTOR3(0.0f, kGround + 10.0f, 0.0f));
        ASSERT_NE(e, nullptr);
        auto* car = static_cast<CTreadedVehicleEntity*>(e);
        car->m_bFollowsStreetNodes = true;
        car->m_StreetNode = 0;
        int frames = 0;
        for (; frames < 30 * 30 && car->m_StreetNode == 0; ++frames)
        {
            m_pHarness->SetCamera(car->m_vPosition);
            m_pHarness->StepFrames(1);
        }
        EXPECT_TRUE(car->HasPhysicsVehicle()) << c.x;
        EXPECT_EQ(car->m_StreetNode, 1) << c.x << " after " << frames << " frames";
        EXPECT_GT(car->m_VehicleSpeed, 1.0f) << c.x;
        EXPECT_FALSE(g_VehicleReadBack[car->m_ID].m_BrakeSkid) << c.x;   // cruising brakes not
        RemoveEntity(g_pEntities[car->m_ID], false);
    }
    g_VehicleNodes = saved;
}
