// A car on flat ground, driven by its driver input: behaviour envelopes for
// accelerating, shifting, steering, braking and the handbrake, and the
// drivetrain's curves on their own.
#include "physics/VehicleInstance.h"

#include "physics/Havok.h"
#include "physics/VehicleSetup.h"
#include "tests/physics/PhysicsTestWorld.h"
#include "tools/fixtures/TestCarDefinition.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    const double kStep = 1.0 / 60.0;

    class VehicleInstanceTest : public PhysicsWorldTest
    {
    protected:
        void SetUp() override
        {
            PhysicsWorldTest::SetUp();
            m_Definition = MakeTestCarDefinition("Car");
            btConvexShape* hull = new btBoxShape(btVector3(9.0f, 3.4f, 18.0f));
            m_pCar = CHavok::BuildVehicleOnChassis(m_Definition, hull, 5, -1, 0.0f, CHavok::kGroundHeight + 9.0f,
                                                   0.0f);
            ASSERT_NE(m_pCar, nullptr);
        }

        // Steps with the input until the condition holds; the number of steps, or -1.
        template <typename Condition>
        int Drive(float steering, float accelerator, bool handbrake, int maxSteps, Condition done)
        {
            for (int i = 0; i < maxSteps; ++i)
            {
                CHavok::SetVehicleDriverInput(m_pCar, steering, accelerator, handbrake);
                CHavok::StepBy(kStep);
                if (done())
                    return i + 1;
            }
            return -1;
        }

        void Settle() { Drive(0.0f, 0.0f, false, 90, [] { return false; }); }

        float Speed() const { return m_pCar->GetForwardSpeed(); }

        VehicleDefinition m_Definition;
        CVehicleInstance* m_pCar = nullptr;
    };
}

TEST_F(VehicleInstanceTest, RestsOnItsWheels)
{
    Settle();
    const D3DXVECTOR3 position = CHavok::GetVehiclePosition(m_pCar);
    // Wheels of radius 2.5 under 2-unit springs, hard points at the origin's height.
    EXPECT_GT(position.y, CHavok::kGroundHeight + 2.5f);
    EXPECT_LT(position.y, CHavok::kGroundHeight + 4.6f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m_pCar->m_Wheels[i].m_InContact) << i;
    EXPECT_NEAR(Speed(), 0.0f, 0.2f);
    EXPECT_EQ(m_pCar->m_CurrentGear, 0);
}

// The frame rate only decides how the steps are cut: the car rests and drives
// the same at 10, 30 and 60 frames per second.
TEST_F(VehicleInstanceTest, RestsAndDrivesTheSameAtAnyFrameRate)
{
    struct Outcome { float lowest; float highest; float speed; int gear; float distance; };
    auto run = [this](double frame) {
        CHavok::RemoveVehicle(m_pCar);
        m_pCar = CHavok::BuildVehicleOnChassis(m_Definition, new btBoxShape(btVector3(9.0f, 3.4f, 18.0f)), 5, -1,
                                               0.0f, CHavok::kGroundHeight + 9.0f, 0.0f);
        Outcome out = { 1e9f, -1e9f, 0.0f, 0, 0.0f };
        const int framesPerSecond = static_cast<int>(std::lround(1.0 / frame));
        for (int i = 0; i < 5 * framesPerSecond; ++i)
        {
            CHavok::SetVehicleDriverInput(m_pCar, 0.0f, 0.0f, false);
            CHavok::StepBy(frame);
            if (i >= 3 * framesPerSecond)
            {
                const float y = CHavok::GetVehiclePosition(m_pCar).y - CHavok::kGroundHeight;
                out.lowest = std::min(out.lowest, y);
                out.highest = std::max(out.highest, y);
            }
        }
        const float start = CHavok::GetVehiclePosition(m_pCar).z;
        for (int i = 0; i < 6 * framesPerSecond; ++i)
        {
            CHavok::SetVehicleDriverInput(m_pCar, 0.0f, 1.0f, false);
            CHavok::StepBy(frame);
        }
        out.speed = Speed();
        out.gear = m_pCar->m_CurrentGear;
        out.distance = CHavok::GetVehiclePosition(m_pCar).z - start;
        return out;
    };
    const Outcome reference = run(1.0 / 60.0);
    const double kFrames[] = { 1.0 / 60.0, 1.0 / 30.0, 1.0 / 10.0 };
    for (double frame : kFrames)
    {
        const Outcome out = run(frame);
        EXPECT_GT(out.lowest, 2.5f) << frame;
        EXPECT_LT(out.highest, 4.6f) << frame;
        EXPECT_LT(out.highest - out.lowest, 0.05f) << frame;
        EXPECT_GT(out.speed, 15.0f) << frame;
        EXPECT_GE(out.gear, 1) << frame;
        EXPECT_EQ(out.gear, reference.gear) << frame;
        EXPECT_NEAR(out.speed, reference.speed, 0.05f * reference.speed) << frame;
        EXPECT_NEAR(out.distance, reference.distance, 0.05f * reference.distance) << frame;
    }
}

TEST_F(VehicleInstanceTest, AcceleratesAndShiftsUp)
{
    Settle();
    int lastGear = 0;
    bool gearsOnlyRise = true;
    for (int i = 0; i < 6 * 60; ++i)
    {
        CHavok::SetVehicleDriverInput(m_pCar, 0.0f, 1.0f, false);
        CHavok::StepBy(kStep);
        gearsOnlyRise = gearsOnlyRise && m_pCar->m_CurrentGear >= lastGear;
        lastGear = m_pCar->m_CurrentGear;
        EXPECT_LE(m_pCar->m_RPM, m_Definition.EngineMaxRPM * 1.02f);
        EXPECT_GE(m_pCar->m_RPM, m_Definition.EngineMinRPM);
    }
    EXPECT_GT(Speed(), 15.0f);
    EXPECT_GE(m_pCar->m_CurrentGear, 1);
    EXPECT_TRUE(gearsOnlyRise);
    EXPECT_FALSE(m_pCar->m_IsReversing);
    EXPECT_NEAR(m_pCar->GetSpeedMph(), Speed() * 2.2369363f, 1e-3f);
    // It drove straight ahead along +z.
    const D3DXVECTOR3 position = CHavok::GetVehiclePosition(m_pCar);
    EXPECT_GT(position.z, 30.0f);
    EXPECT_LT(std::fabs(position.x), 2.0f);
}

TEST_F(VehicleInstanceTest, SteeringTurnsTowardTheChassisRight)
{
    Settle();
    Drive(0.0f, 1.0f, false, 120, [] { return false; });
    const float speed = Speed();
    ASSERT_GT(speed, 5.0f);
    Drive(1.0f, 0.3f, false, 90, [] { return false; });
    D3DXVECTOR3 angular, linear;
    CHavok::GetVehicleVelocities(&angular, &linear, m_pCar);
    // The chassis's right is -x: a right turn swings the velocity that way.
    EXPECT_LT(linear.x, -1.0f);
    EXPECT_LT(CHavok::GetVehiclePosition(m_pCar).x, -0.5f);
    EXPECT_GT(m_pCar->m_SteeringAngle, 0.0f);
    EXPECT_LE(m_pCar->m_SteeringAngle, 0.6108652f + 1e-5f);
}

TEST_F(VehicleInstanceTest, BrakeAndHandbrakeStopTheCar)
{
    struct Case { float accelerator; bool handbrake; };
    const Case kCases[] = { { -1.0f, false }, { 0.0f, true } };
    for (const Case& c : kCases)
    {
        Drive(0.0f, 1.0f, false, 150, [] { return false; });
        ASSERT_GT(Speed(), 8.0f);
        bool skidded = false;
        const int steps = Drive(0.0f, c.accelerator, c.handbrake, 8 * 60, [&] {
            for (int i = 0; i < 4; ++i)
                skidded = skidded || m_pCar->m_Wheels[i].m_SkidEnergyDensity >= 100.0f;
            return std::fabs(Speed()) < 0.5f;
        });
        EXPECT_GT(steps, 0) << c.handbrake;
        if (c.handbrake)
        {
            EXPECT_TRUE(skidded);
        }
        // Released, it stays put.
        Drive(0.0f, 0.0f, c.handbrake, 30, [] { return false; });
        EXPECT_LT(std::fabs(Speed()), 1.0f) << c.handbrake;
    }
}

TEST_F(VehicleInstanceTest, HeldBrakeAtAStandstillReverses)
{
    Settle();
    Drive(0.0f, -1.0f, false, 120, [] { return false; });
    EXPECT_TRUE(m_pCar->m_IsReversing);
    EXPECT_LT(Speed(), -1.0f);
    // The accelerator now brakes until the car stands, then drives forward.
    Drive(0.0f, 1.0f, false, 240, [] { return false; });
    EXPECT_FALSE(m_pCar->m_IsReversing);
    EXPECT_GT(Speed(), 1.0f);
}

TEST(VehicleDrivetrain, TorqueAndResistanceCurves)
{
    VehicleEngine engine = {};
    engine.m_MinRPM = 1000.0f;
    engine.m_OptRPM = 4000.0f;
    engine.m_MaxRPM = 7000.0f;
    engine.m_TorqueFactorAtMinRPM = 0.5f;
    engine.m_TorqueFactorAtMaxRPM = 0.7f;
    engine.m_ResistanceFactorAtMinRPM = 0.1f;
    engine.m_ResistanceFactorAtOptRPM = 0.2f;
    engine.m_ResistanceFactorAtMaxRPM = 0.4f;
    struct Case { float rpm; float torque; float resistance; };
    const Case kCases[] = {
        { 500.0f, 0.5f, 0.1f },   { 1000.0f, 0.5f, 0.1f }, { 2500.0f, 0.75f, 0.15f },
        { 4000.0f, 1.0f, 0.2f },  { 5500.0f, 0.85f, 0.3f }, { 7000.0f, 0.7f, 0.4f },
        { 7001.0f, 0.0f, 0.4f },
    };
    for (const Case& c : kCases)
    {
        EXPECT_NEAR(CalculateEngineTorqueFactor(engine, c.rpm), c.torque, 1e-4f) << c.rpm;
        EXPECT_NEAR(CalculateEngineResistanceFactor(engine, c.rpm), c.resistance, 1e-4f) << c.rpm;
    }
}

TEST(VehicleDrivetrain, AnalogInputCurve)
{
    VehicleDriverInput input = { 0.8f, 0.7f, 0.0f, true };
    struct Case { float in; float out; };
    const Case kCases[] = { { 0.0f, 0.0f }, { 0.5f, 0.35f }, { 0.8f, 0.56f }, { 0.9f, 0.78f },
                            { 1.0f, 1.0f }, { -0.5f, -0.35f }, { 3.0f, 1.0f } };
    for (const Case& c : kCases)
        EXPECT_NEAR(ApplyDriverInputCurve(input, c.in), c.out, 1e-5f) << c.in;
    input.m_DeadZone = 0.2f;
    EXPECT_EQ(ApplyDriverInputCurve(input, 0.15f), 0.0f);
    EXPECT_NEAR(ApplyDriverInputCurve(input, 1.0f), 1.0f, 1e-5f);
}

TEST(VehicleDrivetrain, PrimaryRatioTurnsTheEngineAtItsMaximumAtTopSpeed)
{
    const float ratio = CalculatePrimaryTransmissionRatio(130.0f, 2.5f, 7500.0f, 1.0f);
    const float wheelRadiansPerSecond = 130.0f / 3.6f / 2.5f;
    EXPECT_NEAR(wheelRadiansPerSecond * ratio * 60.0f / (2.0f * 3.14159265f), 7500.0f, 1.0f);
    EXPECT_EQ(CalculatePrimaryTransmissionRatio(0.0f, 2.5f, 7500.0f, 1.0f), 0.0f);
}
