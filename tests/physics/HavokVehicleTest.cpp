// Building vehicles from their descriptions, the descriptions the build
// refuses, the part settings the setup fills, and the chassis operations on
// present and missing vehicles.
#include "engine/Console.h"
#include "physics/Havok.h"

#include "models/MS3DWriter.h"
#include "physics/VehicleInstance.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/physics/FakePhysicsOwners.h"
#include "tests/support/PhysicsTestWorld.h"
#include "tools/fixtures/TestCarDefinition.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace
{
    // Type 20 is the only type given both a description and a model; slot 300 holds its owner.
    const int kCarType = 20;
    const int kSlot = 300;

    // A vehicle type's identifier: the car's "Sedan", every other "Type<n>".
    std::string IdentifierOf(int type)
    {
        return type == kCarType ? "Sedan" : "Type" + std::to_string(type);
    }

    class HavokVehicleTest : public PhysicsWorldTest
    {
    protected:
        void SetUp() override
        {
            PhysicsWorldTest::SetUp();
            // The description is named "Sedan", matching what IdentifierOf gives for the car's
            // type.
            m_Car = MakeTestCarDefinition("Sedan");
            MS3DFileData file;
            // The chassis model for type 20 is one box, 80 wide, 30 high and 160 long, centred on
            // the origin.
            AddTestBox(&file, "body", -40.0f, -15.0f, -80.0f, 40.0f, 15.0f, 80.0f);
            m_pModel = std::make_unique<CTestEntityModel>(kCarType, file);
            m_Owners.Place(kSlot, kCarType);
        }

        void TearDown() override
        {
            m_pModel.reset();
            PhysicsWorldTest::TearDown();
        }

        // The vehicle as the game asks for it: the car's description for the
        // car's type, none for any other.
        CVehicleInstance* Create(int type, int slot, float x, float y, float z)
        {
            // The identifier is kept in a local so the pointer from c_str stays valid for the
            // whole CreateVehicle call.
            const std::string identifier = IdentifierOf(type);
            // Every other type gets a null description, which the refusal test uses to reach the
            // missing-description message.
            return CHavok::CreateVehicle(type == kCarType ? &m_Car : nullptr, identifier.c_str(), type, slot, x, y, z);
        }

        CFakePhysicsOwners::Owner& Owner() { return m_Owners.At(kSlot); }

        CFakePhysicsOwners                m_Owners;
        VehicleDefinition                 m_Car;
        std::unique_ptr<CTestEntityModel> m_pModel;
    };
}

TEST_F(HavokVehicleTest, SpawnsAboveTheGroundWithTheEntityHeading)
{
    // With an offset of 20 the car spawns at the ground top plus 20, 1523.5 + 20 = 1543.5, not at
    // the requested y of 0.
    m_Car.SpawnHeightOffset = 20.0;
    // 1.5707964 is a quarter turn, pi/2, about y.
    D3DXMatrixRotationY(&Owner().m_Record.m_Orientation, 1.5707964f);
    CVehicleInstance* car = Create(kCarType, kSlot, 100.0f, 0.0f, -50.0f);
    ASSERT_NE(car, nullptr);
    const D3DXVECTOR3 position = CHavok::GetVehiclePosition(car);
    EXPECT_NEAR(position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(position.y, 1543.5f, 1e-3f);
    EXPECT_NEAR(position.z, -50.0f, 1e-3f);
    // The chassis's forward axis is the entity's: +x after a quarter turn.
    const D3DXMATRIX rotation = CHavok::GetVehicleRotationMatrix(car);
    // Row 2 of each matrix is its forward axis; the chassis's x and z parts must match the
    // entity's.
    EXPECT_NEAR(rotation.m[2][0], Owner().m_Record.m_Orientation.m[2][0], 1e-5f);
    EXPECT_NEAR(rotation.m[2][2], Owner().m_Record.m_Orientation.m[2][2], 1e-5f);
    EXPECT_STREQ(CHavok::GetBodyName(car->m_pChassis), kBodyNameVehicle);
    EXPECT_EQ(CHavok::GetBodyLayer(car->m_pChassis), kLayerVehicle);
    EXPECT_EQ(car->m_pChassis->getActivationState(), DISABLE_DEACTIVATION);
    // The mass, read back as the inverse of the inverse mass, is 1000.
    EXPECT_NEAR(1.0f / car->m_pChassis->getInvMass(), 1000.0f, 1e-2f);
    // Creation leaves no current vehicle description set behind it.
    EXPECT_EQ(CHavok::m_pCurrentVehicleDefinition, nullptr);

    // Counting before removal means the check needs only that exactly one body goes.
    const int bodies = CHavok::CountBodies();
    CHavok::RemoveVehicle(car);
    EXPECT_EQ(CHavok::CountBodies(), bodies - 1);
}

TEST_F(HavokVehicleTest, SetupFillsThePartsFromTheDescription)
{
    m_Car.TransmissionNumGears = 4;
    CVehicleInstance* car = Create(kCarType, kSlot, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(car, nullptr);
    // 0.6108652 radians is 35 degrees.
    EXPECT_NEAR(car->m_Steering.m_MaxSteeringAngle, 0.6108652f, 1e-6f);
    EXPECT_TRUE(car->m_Steering.m_DoesWheelSteer[0]);
    EXPECT_FALSE(car->m_Steering.m_DoesWheelSteer[3]);
    EXPECT_EQ(car->m_Transmission.m_NumGears, 4);
    EXPECT_FLOAT_EQ(car->m_Transmission.m_GearsRatio[3], 1.0f);
    // Compared against CalculatePrimaryTransmissionRatio with fixed arguments rather than against
    // a literal.
    EXPECT_FLOAT_EQ(car->m_Transmission.m_PrimaryTransmissionRatio,
                    CalculatePrimaryTransmissionRatio(130.0f, 2.5f, 7500.0f, 1.0f));
    EXPECT_FLOAT_EQ(car->m_Data.m_WheelParams[2].m_MaxFriction, 3.0f);
    EXPECT_FLOAT_EQ(car->m_Data.m_WheelParams[2].m_ForceFeedbackMultiplier, 0.1f);
    EXPECT_FLOAT_EQ(car->m_Brake.m_Wheels[1].m_MinPedalInputToBlock, 0.9f);
    EXPECT_FLOAT_EQ(car->m_Brake.m_WheelsMinTimeToBlock, 10000.0f);
    EXPECT_FLOAT_EQ(car->m_DriverInput.m_SlopeChangePointX, 0.8f);
    EXPECT_TRUE(car->m_DriverInput.m_AutoReverse);
    EXPECT_FLOAT_EQ(car->m_Tyremarks.m_MaxTyremarkEnergy, 255.0f);
    EXPECT_EQ(car->m_Tyremarks.m_NumPointsPerWheel, 128);
    EXPECT_FLOAT_EQ(car->m_Suspension.m_Wheels[0].m_DampingRelaxation, 4.0f);
    EXPECT_FLOAT_EQ(car->m_Suspension.m_Wheels[0].m_DirectionChassisSpace.y, -1.0f);
    EXPECT_FLOAT_EQ(car->m_Aerodynamics.m_ExtraGravity.y, 0.0f);
    // The vehicle's own gravity equals the world's kGravity along y, while the aerodynamic extra
    // gravity adds nothing on y.
    EXPECT_FLOAT_EQ(car->m_Data.m_Gravity.y, CHavok::kGravity);
    EXPECT_FLOAT_EQ(car->m_Data.m_ChassisRight.x, -1.0f);
}

TEST_F(HavokVehicleTest, RefusesWhatItCannotBuild)
{
    struct Case { int type; int slot; int gears; int wheels; const char* line; };
    // Types 183 and 184, slot -1 and the empty slot 301 are refused without any console line. A
    // type with no description, 0 or 7 gears, or 0 or 17 wheels is refused with a line. Four gears
    // and four wheels build in the other tests.
    const Case kCases[] = {
        { 183, kSlot, 4, 4, nullptr },
        { 184, kSlot, 4, 4, nullptr },
        { kCarType, -1, 4, 4, nullptr },
        { kCarType, kSlot + 1, 4, 4, nullptr },   // empty slot
        { 7, kSlot, 4, 4, "Unable to find vehicle physics description for entity ID #300 'Type7'" },
        { kCarType, kSlot, 0, 4, "has 0 gears" },
        { kCarType, kSlot, 7, 4, "has 7 gears" },
        { kCarType, kSlot, 4, 17, "has 17 wheels" },
        { kCarType, kSlot, 4, 0, "has 0 wheels" },
    };
    for (const Case& c : kCases)
    {
        // Cleared per case so the check below sees only this case's lines.
        ClearConsole();
        m_Car.TransmissionNumGears = c.gears;
        m_Car.ChassisNumWheels = c.wheels;
        EXPECT_EQ(Create(c.type, c.slot, 0.0f, 0.0f, 0.0f), nullptr) << c.type;
        // A case counts as logged if any console line starts with a non-zero character.
        bool logged = false;
        for (const auto& line : g_Console.m_Lines)
            logged = logged || line[0] != 0;
        EXPECT_EQ(logged, c.line != nullptr) << c.type << " " << c.gears << " " << c.wheels;
        if (c.line != nullptr)
        {
            EXPECT_TRUE(ConsoleHas(c.line)) << c.line;
        }
    }
    // A type without a model gets no vehicle either.
    m_Car.TransmissionNumGears = 4;
    // Gears and wheels go back to four so that only the missing model can cause the refusal.
    m_Car.ChassisNumWheels = 4;
    m_pModel.reset();
    EXPECT_EQ(Create(kCarType, kSlot, 0.0f, 0.0f, 0.0f), nullptr);
    EXPECT_TRUE(ConsoleHas("No chassis model for vehicle entity ID #300 'Sedan'"));
}

TEST_F(HavokVehicleTest, ChassisOperations)
{
    CVehicleInstance* car = Create(kCarType, kSlot, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(car, nullptr);
    // y 1600 is above the ground top of 1523.5.
    CHavok::SetVehiclePosition(car, 10.0f, 1600.0f, 20.0f);
    D3DXVECTOR3 position = CHavok::GetVehiclePosition(car);
    EXPECT_NEAR(position.y, 1600.0f, 1e-3f);
    // The first three values are the linear velocity and the last three the angular;
    // GetVehicleVelocities takes angular first.
    CHavok::SetVehicleVelocities(car, 1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f);
    D3DXVECTOR3 angular, linear;
    CHavok::GetVehicleVelocities(&angular, &linear, car);
    EXPECT_FLOAT_EQ(linear.z, 3.0f);
    EXPECT_FLOAT_EQ(angular.y, 0.2f);
    CHavok::SetVehicleLinearVelocity(car, 0.0f, 0.0f, 0.0f);
    // An impulse of 1000 along z on the 1000-mass chassis at rest gives 1000 / 1000 = 1 unit a
    // second.
    CHavok::ApplyVehicleImpulse(car, 0.0f, 0.0f, 1000.0f, 0.0f, 0.0f, 0.0f, false);
    CHavok::GetVehicleVelocities(&angular, &linear, car);
    EXPECT_NEAR(linear.z, 1.0f, 1e-4f);
    // (0, 0.7071068, 0, 0.7071068) is a quarter turn about y. Only the magnitude of y is checked,
    // because q and -q give the same turn.
    CHavok::SetVehicleRotationQuaternion(car, 0.0f, 0.7071068f, 0.0f, 0.7071068f);
    const D3DXQUATERNION q = CHavok::GetVehicleRotationQuaternion(car);
    EXPECT_NEAR(std::fabs(q.y), 0.7071068f, 1e-5f);
    // Turning keeps the model origin in place, though the centre of mass is lower.
    position = CHavok::GetVehiclePosition(car);
    EXPECT_NEAR(position.x, 10.0f, 1e-3f);
    EXPECT_NEAR(position.z, 20.0f, 1e-3f);
    // This sets x to 0.5, y to -0.25 and presses the handbrake; reverse stays released.
    CHavok::SetVehicleDriverInput(car, 0.5f, -0.25f, true);
    EXPECT_FLOAT_EQ(car->m_DriverStatus.m_PositionX, 0.5f);
    EXPECT_FLOAT_EQ(car->m_DriverStatus.m_PositionY, -0.25f);
    EXPECT_TRUE(car->m_DriverStatus.m_HandbrakeButtonPressed);
    EXPECT_FALSE(car->m_DriverStatus.m_ReverseButtonPressed);
}

TEST_F(HavokVehicleTest, MissingVehiclesAreHarmless)
{
    // The outputs are filled with 7 so an untouched output can be told apart from a written one.
    D3DXVECTOR3 angular(7.0f, 7.0f, 7.0f);
    D3DXVECTOR3 linear(7.0f, 7.0f, 7.0f);
    // Each call with a null vehicle returns without effect. The getters give a position y of 0, a
    // quaternion w of 1 and a matrix [1][1] of 1.
    CHavok::RemoveVehicle(nullptr);
    CHavok::SetVehicleDriverInput(nullptr, 1.0f, 1.0f, true);
    CHavok::SetVehiclePosition(nullptr, 1.0f, 1.0f, 1.0f);
    CHavok::SetVehicleLinearVelocity(nullptr, 1.0f, 1.0f, 1.0f);
    CHavok::SetVehicleVelocities(nullptr, 1, 1, 1, 1, 1, 1);
    CHavok::GetVehicleVelocities(&angular, &linear, nullptr);
    CHavok::SetVehicleRotation(nullptr, IdentityMatrix());
    CHavok::SetVehicleRotationQuaternion(nullptr, 0, 0, 0, 1);
    CHavok::ApplyVehicleImpulse(nullptr, 1, 1, 1, 0, 0, 0, true);
    EXPECT_EQ(angular.x, 7.0f);
    EXPECT_EQ(CHavok::GetVehiclePosition(nullptr).y, 0.0f);
    EXPECT_EQ(CHavok::GetVehicleRotationQuaternion(nullptr).w, 1.0f);
    EXPECT_EQ(CHavok::GetVehicleRotationMatrix(nullptr).m[1][1], 1.0f);
}

TEST_F(HavokVehicleTest, WorldResetMakesTheOwnerForgetItsVehicle)
{
    // The owner's record holds the vehicle as the game would, so the reset must clear it.
    Owner().m_Record.m_pVehicle = Create(kCarType, kSlot, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(Owner().m_Record.m_pVehicle, nullptr);
    CHavok::ResetWorld();
    EXPECT_EQ(Owner().m_Record.m_pVehicle, nullptr);
}
