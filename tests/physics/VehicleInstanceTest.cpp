// A car on flat ground, driven by its driver input: behaviour envelopes for
// accelerating, shifting, steering, braking and the handbrake at any frame
// rate; what each tyre and chassis setting does; the friction hook, the skid
// energy and the tyre marks; and the drivetrain's curves on their own.
#include "physics/VehicleInstance.h"

#include "physics/Havok.h"
#include "physics/VehicleReadBack.h"
#include "physics/VehicleSetup.h"
#include "physics/VehicleWheelCollide.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/PhysicsTestWorld.h"
#include "tools/fixtures/TestCarDefinition.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    const double kStep = 1.0 / 60.0;

    // Its helpers are public: the measures of a table of drives call them.
    class VehicleInstanceTest : public PhysicsWorldTest
    {
    public:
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

        void Steps(float steering, float accelerator, bool handbrake, int steps)
        {
            Drive(steering, accelerator, handbrake, steps, [] { return false; });
        }

        // A new car of the description, its model origin this high over the ground.
        void Rebuild(const VehicleDefinition& definition, float height = 9.0f)
        {
            CHavok::RemoveVehicle(m_pCar);
            m_pCar = CHavok::BuildVehicleOnChassis(definition, new btBoxShape(btVector3(9.0f, 3.4f, 18.0f)), 5, -1,
                                                   0.0f, CHavok::kGroundHeight + height, 0.0f);
            ASSERT_NE(m_pCar, nullptr);
        }

        // A wide fixed slab whose top at the origin is the ground, tilted by the
        // angle about the axis.
        void AddSlope(float degrees, const btVector3& axis)
        {
            PhysicsBodySettings settings;
            settings.m_pShape = new btBoxShape(btVector3(200.0f, 5.0f, 200.0f));
            settings.m_bOwnsShape = true;
            settings.m_Position = btVector3(0.0f, CHavok::kGroundHeight - 5.0f, 0.0f);
            settings.m_Rotation = btQuaternion(axis, degrees * 3.14159265f / 180.0f);
            ASSERT_NE(CHavok::CreateBody(settings), nullptr);
        }

        btVector3 ChassisAxis(int axis) const { return m_pCar->m_pChassis->getWorldTransform().getBasis().getColumn(axis); }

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

// Each tyre and chassis setting of a description changes the behaviour it
// names: the same drive once with the setting off, once on.
TEST_F(VehicleInstanceTest, EachTyreAndChassisSettingChangesWhatItNames)
{
    typedef std::function<void(VehicleDefinition*, bool)> Setting;
    typedef std::function<float(VehicleInstanceTest*, const VehicleDefinition&)> Measure;
    struct Case { const char* name; Setting set; Measure measure; bool onIsLess; };

    // The front wheels' loads apart, of their sum, with the centre of mass off to one side.
    const Measure axleLoadsApart = [](VehicleInstanceTest* t, const VehicleDefinition& d) {
        t->Rebuild(d);
        t->Settle();
        const float left = t->m_pCar->m_Wheels[0].m_FrictionLoad;
        const float right = t->m_pCar->m_Wheels[1].m_FrictionLoad;
        return std::fabs(left - right) / (left + right);
    };
    // Degrees between the chassis's up and a wheel's ground normal when the
    // level car first touches a 30-degree side slope.
    const Measure groundNormalLean = [](VehicleInstanceTest* t, const VehicleDefinition& d) {
        t->AddSlope(30.0f, btVector3(0, 0, 1));
        t->Rebuild(d, 25.0f);
        for (int step = 0; step < 120; ++step)
        {
            t->Steps(0.0f, 0.0f, false, 1);
            for (int i = 0; i < 4; ++i)
                if (t->m_pCar->m_Wheels[i].m_InContact)
                {
                    const D3DXVECTOR3& n = t->m_pCar->m_Wheels[i].m_ContactNormal;
                    return std::acos(std::min(1.0f, btVector3(n.x, n.y, n.z).dot(t->ChassisAxis(1)))) * 57.29578f;
                }
        }
        return -1.0f;
    };
    // Sideways speed left a tenth of a second after a sideways shove at speed.
    const Measure sideSlideLeft = [](VehicleInstanceTest* t, const VehicleDefinition& d) {
        t->Rebuild(d);
        t->Settle();
        t->Steps(0.0f, 1.0f, false, 120);
        btRigidBody* chassis = t->m_pCar->m_pChassis;
        chassis->setLinearVelocity(chassis->getLinearVelocity() + btVector3(3.0f, 0.0f, 0.0f));
        t->Steps(0.0f, 0.0f, false, 6);
        return std::fabs(chassis->getLinearVelocity().x());
    };
    // How far the car slides on locked wheels from its speed after 2.5 s.
    const Measure lockedStop = [](VehicleInstanceTest* t, const VehicleDefinition& d) {
        t->Rebuild(d);
        t->Settle();
        t->Steps(0.0f, 1.0f, false, 150);
        const float start = CHavok::GetVehiclePosition(t->m_pCar).z;
        t->Drive(0.0f, 0.0f, true, 600, [t] { return std::fabs(t->Speed()) < 0.5f; });
        return CHavok::GetVehiclePosition(t->m_pCar).z - start;
    };
    // The chassis's turn about one of its axes: the yaw rate a quarter second
    // into a turn, the most it rolls in a turn, the most it pitches braking.
    const Measure turnRate = [](VehicleInstanceTest* t, const VehicleDefinition& d) {
        t->Rebuild(d);
        t->Settle();
        t->Steps(0.0f, 1.0f, false, 120);
        t->Steps(1.0f, 0.3f, false, 15);
        return std::fabs(t->m_pCar->m_pChassis->getAngularVelocity().y());
    };
    const Measure roll = [](VehicleInstanceTest* t, const VehicleDefinition& d) {
        t->Rebuild(d);
        t->Settle();
        t->Steps(0.0f, 1.0f, false, 120);
        float most = 0.0f;
        for (int i = 0; i < 60; ++i)
        {
            t->Steps(1.0f, 0.3f, false, 1);
            most = std::max(most, std::fabs(t->ChassisAxis(0).y()));
        }
        return most;
    };
    const Measure pitch = [](VehicleInstanceTest* t, const VehicleDefinition& d) {
        t->Rebuild(d);
        t->Settle();
        t->Steps(0.0f, 1.0f, false, 150);
        float most = 0.0f;
        for (int i = 0; i < 30; ++i)
        {
            t->Steps(0.0f, -1.0f, false, 1);
            most = std::max(most, std::fabs(t->ChassisAxis(2).y()));
        }
        return most;
    };
    // How far the parked car goes in 3 s on an 8-degree slope.
    const Measure creep = [](VehicleInstanceTest* t, const VehicleDefinition& d) {
        t->AddSlope(8.0f, btVector3(1, 0, 0));
        t->Rebuild(d, 14.0f);
        t->Steps(0.0f, 0.0f, false, 120);
        const D3DXVECTOR3 start = CHavok::GetVehiclePosition(t->m_pCar);
        t->Steps(0.0f, 0.0f, false, 180);
        const D3DXVECTOR3 moved = CHavok::GetVehiclePosition(t->m_pCar) - start;
        return D3DXVec3Length(&moved);
    };

    const Case kCases[] = {
        { "friction equaliser evens an axle's loads",
          [](VehicleDefinition* d, bool on) { d->ChassisCenterOfMass[0] = 4.0; d->ChassisFrictionEqualizer = on ? 1.0 : 0.0; },
          axleLoadsApart, true },
        { "normal clipping angle keeps the ground's normal near the chassis's up",
          [](VehicleDefinition* d, bool on) { d->ChassisNormalClippingAngle = on ? 0.985 : -1.0; },
          groundNormalLean, true },
        { "maximum slip angle lets part of a sideways slide through",
          [](VehicleDefinition* d, bool on) { for (VehicleWheel& w : d->Wheels) w.SlipAngle = on ? 0.5f : 0.0f; },
          sideSlideLeft, false },
        { "viscosity friction grips a sliding tyre harder",
          [](VehicleDefinition* d, bool on) { for (VehicleWheel& w : d->Wheels) w.ViscosityFriction = on ? 0.5f : 0.0f; },
          lockedStop, true },
        { "a smaller yaw unit inertia lets the tyres turn the car sooner",
          [](VehicleDefinition* d, bool on) { d->UnitInertiaYaw = on ? 0.2 : 1.0; }, turnRate, false },
        { "a smaller roll unit inertia lets the tyres roll the car further",
          [](VehicleDefinition* d, bool on) { d->UnitInertiaRoll = on ? 0.2 : 1.0; }, roll, false },
        { "a smaller pitch unit inertia lets the tyres pitch the car further",
          [](VehicleDefinition* d, bool on) { d->UnitInertiaPitch = on ? 0.2 : 1.0; }, pitch, false },
        { "positional friction holds a parked car on a slope",
          [](VehicleDefinition* d, bool on) { d->MaxVelocityForPositionalFriction = on ? 5.0 : 0.0; }, creep, true },
    };
    for (const Case& c : kCases)
    {
        VehicleDefinition off = m_Definition, on = m_Definition;
        c.set(&off, false);
        c.set(&on, true);
        float measured[2] = {};
        for (int pass = 0; pass < 2; ++pass)
        {
            CHavok::ResetWorld();   // a fresh world for each drive; the reset takes the car
            m_pCar = nullptr;
            measured[pass] = c.measure(this, pass == 0 ? off : on);
        }
        const float withOff = measured[0];
        const float withOn = measured[1];
        if (c.onIsLess)
            EXPECT_LT(withOn, withOff * 0.75f) << c.name << ": " << withOn << " against " << withOff;
        else
            EXPECT_GT(withOn, withOff * 1.25f) << c.name << ": " << withOn << " against " << withOff;
    }
}

TEST_F(VehicleInstanceTest, TheNormalClippingAngleIsALeastCosine)
{
    const btVector3 up(0.0f, 1.0f, 0.0f);
    const btVector3 steep = btVector3(1.0f, 1.0f, 0.0f).normalized();
    EXPECT_NEAR(ClipWheelNormal(steep, up, 0.9f).dot(up), 0.9f, 1e-5f);
    EXPECT_NEAR(ClipWheelNormal(steep, up, 0.9f).length(), 1.0f, 1e-5f);
    EXPECT_GT(ClipWheelNormal(steep, up, 0.9f).x(), 0.0f);   // it keeps its side
    EXPECT_EQ(ClipWheelNormal(steep, up, 0.5f), steep);      // within the angle, untouched
    EXPECT_EQ(ClipWheelNormal(-up, up, 0.1f), up);
}

// The friction hook answers for every wheel on the ground: a body with the
// low-friction property leaves the wheels almost no grip.
TEST_F(VehicleInstanceTest, WheelsOnALowFrictionBodyHardlyGrip)
{
    Settle();
    Steps(0.0f, 1.0f, false, 120);
    const float onRoad = Speed();
    EXPECT_FLOAT_EQ(m_pCar->m_Wheels[0].m_ContactFriction, m_Definition.Wheels[0].Friction);

    btRigidBody* ground = btRigidBody::upcast(CHavok::m_pWorld->getCollisionObjectArray()[0]);
    ASSERT_STREQ(CHavok::GetBodyName(ground), kBodyNameTerrain);
    ASSERT_TRUE(CHavok::SetBodyProperty(ground, kLowFrictionPropertyKey));
    Rebuild(m_Definition);
    Settle();
    Steps(0.0f, 1.0f, false, 120);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(m_pCar->m_Wheels[i].m_ContactFriction, kLowWheelFriction) << i;
    EXPECT_LT(Speed(), onRoad * 0.1f);
}

// A tyre's skid energy is the friction power per unit of the mass it carries:
// a car sliding on locked wheels at speed skids far beyond 255, a rolling car
// not at all, and the tyre tracks widen with it to their widest.
TEST_F(VehicleInstanceTest, SkidEnergyGrowsWithTheSlide)
{
    Settle();
    float rolling = 0.0f;
    for (int i = 0; i < 150; ++i)
    {
        Steps(0.0f, 0.3f, false, 1);
        for (int w = 0; w < 4; ++w)
            rolling = std::max(rolling, m_pCar->m_Wheels[w].m_SkidEnergyDensity);
    }
    EXPECT_LT(rolling, 1.0f);
    Steps(0.0f, 1.0f, false, 120);
    const float speed = Speed();
    ASSERT_GT(speed, 15.0f);
    Steps(0.0f, 0.0f, true, 1);
    for (int w = 0; w < 4; ++w)
    {
        const VehicleWheelState& wheel = m_pCar->m_Wheels[w];
        EXPECT_NEAR(wheel.m_SlideSpeed, speed, 0.2f * speed) << w;
        // Friction 1.5 (its forward grip counted half), gravity 25, sliding at the speed.
        EXPECT_GT(wheel.m_SkidEnergyDensity, 2.0f * 1.5f * 25.0f * speed * 0.7f) << w;
        EXPECT_FLOAT_EQ(GetTireTrackWidth(wheel.m_SkidEnergyDensity), 1.5f) << w;
    }
}

// Each wheel keeps a ring of its tyre-mark points: spaced as it rolls, dark
// where it slid, broken where it left the ground, the newest 128 kept.
TEST_F(VehicleInstanceTest, TyreMarksFollowTheWheels)
{
    const VehicleTyremarks& marks = m_pCar->m_Tyremarks;
    EXPECT_EQ(marks.GetNumPoints(0), 0);
    Settle();
    Steps(0.0f, 1.0f, false, 150);
    const int rolled = marks.GetNumPoints(2);
    ASSERT_GT(rolled, 10);
    for (int i = 1; i < rolled; ++i)
    {
        const VehicleTyremarkPoint* a = marks.GetPoint(2, i - 1);
        const VehicleTyremarkPoint* b = marks.GetPoint(2, i);
        const D3DXVECTOR3 step = (b->m_Right + b->m_Left - a->m_Right - a->m_Left) * 0.5f;
        EXPECT_GE(D3DXVec3Length(&step), kTyremarkPointSpacing - 1e-3f) << i;
        EXPECT_LT(b->m_Strength, 1.0f) << i;
    }
    const VehicleTyremarkPoint* last = marks.GetPoint(2, rolled - 1);
    const D3DXVECTOR3 across = last->m_Right - last->m_Left;
    EXPECT_NEAR(D3DXVec3Length(&across), m_Definition.Wheels[2].Width, 1e-3f);
    Steps(0.0f, 0.0f, true, 10);
    EXPECT_FLOAT_EQ(marks.GetPoint(2, marks.GetNumPoints(2) - 1)->m_Strength, 255.0f);
    EXPECT_EQ(marks.GetPoint(2, marks.GetNumPoints(2)), nullptr);
    EXPECT_EQ(marks.GetPoint(-1, 0), nullptr);

    // Lifted off the ground, the mark ends with a point of no strength.
    CHavok::SetVehiclePosition(m_pCar, 0.0f, CHavok::kGroundHeight + 40.0f, 0.0f);
    Steps(0.0f, 0.0f, false, 1);
    EXPECT_FLOAT_EQ(marks.GetPoint(2, marks.GetNumPoints(2) - 1)->m_Strength, 0.0f);

    // A long drive keeps the newest points only.
    CHavok::SetVehiclePosition(m_pCar, 0.0f, CHavok::kGroundHeight + 9.0f, 0.0f);
    Steps(0.0f, 1.0f, false, 600);
    EXPECT_EQ(marks.GetNumPoints(2), kTyremarkPointsPerWheel);
}

// A car whose handbrake holds only its slippery rear wheels while the
// engine drives the front ones stays where it stands with full drive on the handbrake,
// its front wheels still and scrubbing nothing: the handbrake cuts the
// drive of every wheel. Released, the same drive moves it.
TEST_F(VehicleInstanceTest, HandbrakeCutsTheDriveOfEveryWheel)
{
    VehicleDefinition frontDriven = m_Definition;
    for (int i = 0; i < frontDriven.ChassisNumWheels; ++i)
    {
        const bool front = frontDriven.Wheels[i].Axle == 0;
        frontDriven.Wheels[i].TorqueRatio = front ? 0.5f : 0.0f;
        frontDriven.Wheels[i].AttachedToHandbrake = !front;
        if (!front)
            frontDriven.Wheels[i].Friction *= 0.2f;   // a slippery rear: the blocked wheels hold little
    }
    CHavok::RemoveVehicle(m_pCar);
    m_pCar = CHavok::BuildVehicleOnChassis(frontDriven, new btBoxShape(btVector3(9.0f, 3.4f, 18.0f)), 5, -1, 0.0f,
                                           CHavok::kGroundHeight + 9.0f, 0.0f);
    ASSERT_NE(m_pCar, nullptr);
    Settle();
    const D3DXVECTOR3 parked = CHavok::GetVehiclePosition(m_pCar);
    Steps(0.0f, 1.0f, true, 3 * 60);
    const D3DXVECTOR3 held = CHavok::GetVehiclePosition(m_pCar);
    EXPECT_LT(std::fabs(held.z - parked.z), 0.2f);
    EXPECT_LT(std::fabs(Speed()), 0.2f);
    for (int i = 0; i < frontDriven.ChassisNumWheels; ++i)
    {
        EXPECT_LT(std::fabs(m_pCar->m_Wheels[i].m_SpinVelocity), 0.5f) << i;
        EXPECT_LT(m_pCar->m_Wheels[i].m_SkidEnergyDensity, 1.0f) << i;
    }
    Steps(0.0f, 1.0f, false, 2 * 60);
    EXPECT_GT(CHavok::GetVehiclePosition(m_pCar).z - held.z, 2.0f);
}
