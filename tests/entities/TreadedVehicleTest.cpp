// tests/entities/TreadedVehicleTest.cpp
//
// The treaded vehicle's own frame without a physics vehicle: city traffic
// along a ring of four street nodes made by the test (a lap, stopping
// behind a standing vehicle and at a red light), standing, settling, the
// dust interval, the travelling object, and the turret that turns towards
// an enemy.
#include "entities/TreadedVehicleEntity.h"

#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "entities/VehicleServices.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    const float kRingHalf = 150.0f;   // the four nodes stand at (+-150, +-150)
    const float kGround = 1523.5f;

    VehicleNode MakeNode(float x, float z, int32_t index, int32_t next)
    {
        VehicleNode node{};
        node.x = x;
        node.y = kGround;
        node.z = z;
        node.spare = -1;
        node.forwardNode = next;
        node.backwardNode = -1;
        node.index = index;
        return node;
    }

    // A red light whose stop zone is a box across the ring's first side.
    TrafficLightController MakeLightAcrossFirstSide(int32_t state)
    {
        TrafficLightController controller{};
        controller.lightCount = 1;
        TrafficLight& light = controller.lights[0];
        light.state = state;
        D3DXMatrixIdentity(&light.stopZoneTransform);
        light.stopZoneTransform(3, 0) = 0.0f;
        light.stopZoneTransform(3, 1) = kGround;
        light.stopZoneTransform(3, 2) = -kRingHalf;
        light.stopZoneHalfExtents = D3DXVECTOR3(5.0f, 20.0f, 30.0f);
        return controller;
    }

    class TreadedVehicleTest : public EntityHarnessTest
    {
    protected:
        TreadedVehicleTest()
        {
            m_Settings.m_bPhysics = false;
            m_Settings.m_bCity = false;
        }
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            ASSERT_TRUE(m_pHarness->Ready());
            ASSERT_TRUE(m_pHarness->LoadDescriptions());
            m_SavedNodes = g_VehicleNodes;
            m_SavedLights = g_TrafficLightControllers;
            m_SavedAggression = gv_ai_aggression;
            m_SavedServices = g_VehicleServices;
            // Anticlockwise seen from above: east, north, west, south.
            g_VehicleNodes = { MakeNode(-kRingHalf, -kRingHalf, 0, 1), MakeNode(kRingHalf, -kRingHalf, 1, 2),
                               MakeNode(kRingHalf, kRingHalf, 2, 3), MakeNode(-kRingHalf, kRingHalf, 3, 0) };
            g_TrafficLightControllers.clear();
        }
        void TearDown() override
        {
            g_VehicleNodes = m_SavedNodes;
            g_TrafficLightControllers = m_SavedLights;
            gv_ai_aggression = m_SavedAggression;
            g_VehicleServices = m_SavedServices;
            EntityHarnessTest::TearDown();
        }

        CTreadedVehicleEntity* Car(float x, float z, float heading = 0.0f)
        {
            CBaseEntity* e = m_pHarness->Spawn(kFixtureCarType, D3DXVECTOR3(x, kGround, z));
            EXPECT_NE(e, nullptr);
            EXPECT_EQ(e != nullptr ? e->GetPhysicsType() : -1, kPhysicsTreaded);
            auto* car = static_cast<CTreadedVehicleEntity*>(e);
            if (car != nullptr)
                car->SetHeading(heading);
            return car;
        }

        // A car on the ring at the first node, driving towards the second.
        CTreadedVehicleEntity* TrafficCar()
        {
            CTreadedVehicleEntity* car = Car(-kRingHalf, -kRingHalf);
            car->m_bFollowsStreetNodes = true;
            car->m_StreetNode = 1;
            return car;
        }

        // Frames until the predicate holds, at most the count; -1 when never.
        template <class Predicate>
        int FramesUntil(int count, Predicate done)
        {
            for (int i = 0; i < count; ++i)
            {
                m_pHarness->StepFrames(1);
                if (done())
                    return i + 1;
            }
            return -1;
        }

        std::vector<VehicleNode>            m_SavedNodes;
        std::vector<TrafficLightController> m_SavedLights;
        float                               m_SavedAggression = 0.0f;
        VehicleServices                     m_SavedServices{};
    };

    float DistanceXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return sqrtf((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }

    // Distance from the point to the ring's square outline.
    float OffRing(const D3DXVECTOR3& p)
    {
        const float dx = std::fabs(std::fabs(p.x) - kRingHalf);
        const float dz = std::fabs(std::fabs(p.z) - kRingHalf);
        const bool insideX = std::fabs(p.x) <= kRingHalf + 0.01f;
        const bool insideZ = std::fabs(p.z) <= kRingHalf + 0.01f;
        if (insideX && insideZ)
            return std::min(dx, dz);
        return std::max(dx, dz);
    }
}

// The car visits every node in the ring's order, keeps to the ring and
// comes back to where it started, facing the way it drives.
TEST_F(TreadedVehicleTest, TrafficCompletesALapOfTheRing)
{
    CTreadedVehicleEntity* car = TrafficCar();
    ASSERT_NE(car, nullptr);
    std::vector<int32_t> visited;
    float worstOffRing = 0.0f;
    const int frames = FramesUntil(2000, [&] {
        if (visited.empty() || visited.back() != car->m_StreetNode)
            visited.push_back(car->m_StreetNode);
        worstOffRing = std::max(worstOffRing, OffRing(car->m_vPosition));
        EXPECT_EQ(car->m_State, VEHICLE_STATE_DRIVING);
        return visited.size() >= 5;   // 1, 2, 3, 0 and on to 1 again
    });
    ASSERT_GT(frames, 0) << "no lap";
    EXPECT_EQ(visited, (std::vector<int32_t>{ 1, 2, 3, 0, 1 }));
    // A node counts as reached within a small share of the car's size, so
    // the car cuts each corner by at most that much.
    const float reach = car->m_Size * 0.225f * 0.15f;
    ASSERT_GT(reach, 0.0f);
    EXPECT_LT(DistanceXZ(car->m_vPosition, D3DXVECTOR3(-kRingHalf, kGround, -kRingHalf)), reach + 1.5f);
    EXPECT_LT(worstOffRing, reach);
    // 1200 units at 40 a second: 30 s, 900 frames of the game's frame.
    EXPECT_NEAR(frames, 900, 10);
    EXPECT_FLOAT_EQ(car->m_vPosition.y, kGround);
    // Driving east again: the forward row points along +x.
    m_pHarness->StepFrames(1);
    EXPECT_GT(car->m_matOrientation(2, 0), 0.99f);
    EXPECT_GT(car->m_Speed, 0.0f);   // the wheels turned
}

// A car stops behind a standing one with its brake light on, and drives on
// once the way is free again.
TEST_F(TreadedVehicleTest, TrafficStopsBehindAStandingVehicle)
{
    CTreadedVehicleEntity* car = TrafficCar();
    CTreadedVehicleEntity* standing = Car(0.0f, -kRingHalf, -90.0f);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(standing, nullptr);
    m_pHarness->StepFrames(300);   // 10 s: far enough to have passed it
    EXPECT_EQ(car->m_State, VEHICLE_STATE_STANDING);
    EXPECT_EQ(car->GetHandbrake(), 1);
    EXPECT_FLOAT_EQ(car->m_LampsAndSteering[0], 1.0f);
    const float gap = standing->m_vPosition.x - car->m_vPosition.x;
    EXPECT_GT(gap, 0.0f);
    EXPECT_LT(gap, 70.0f);
    const D3DXVECTOR3 stopped = car->m_vPosition;
    m_pHarness->StepFrames(60);
    EXPECT_EQ(car->m_vPosition, stopped);

    standing->m_vPosition.z = 500.0f;   // off the road
    m_pHarness->StepFrames(30);
    EXPECT_EQ(car->m_State, VEHICLE_STATE_DRIVING);
    EXPECT_GT(car->m_vPosition.x, stopped.x + 10.0f);
    EXPECT_FLOAT_EQ(car->m_LampsAndSteering[0], 0.0f);
}

// Red and yellow stop a car at the light's zone; green lets it go.
TEST_F(TreadedVehicleTest, TrafficStopsAtARedLightAndGoesOnGreen)
{
    const struct { int32_t state; bool stops; } cases[] = {
        { kTrafficLightRed, true }, { kTrafficLightYellow, true }, { kTrafficLightGreen, false },
    };
    for (const auto& c : cases)
    {
        g_TrafficLightControllers = { MakeLightAcrossFirstSide(c.state) };
        CTreadedVehicleEntity* car = TrafficCar();
        ASSERT_NE(car, nullptr);
        m_pHarness->StepFrames(300);
        if (!c.stops)
        {
            EXPECT_GT(car->m_vPosition.x, 0.0f) << c.state;
            RemoveEntity(g_pEntities[car->m_ID], false);
            continue;
        }
        EXPECT_EQ(car->m_State, VEHICLE_STATE_STANDING) << c.state;
        EXPECT_LT(car->m_vPosition.x, 0.0f) << c.state;
        EXPECT_GT(car->m_vPosition.x, -80.0f) << c.state;
        EXPECT_FLOAT_EQ(car->m_LampsAndSteering[0], 1.0f) << c.state;
        g_TrafficLightControllers[0].lights[0].state = kTrafficLightGreen;
        m_pHarness->StepFrames(60);
        EXPECT_GT(car->m_vPosition.x, 0.0f) << c.state;
        EXPECT_EQ(car->m_State, VEHICLE_STATE_DRIVING) << c.state;
        RemoveEntity(g_pEntities[car->m_ID], false);
    }
}

// A node without a next or an alternative node stops the car as soon as it
// becomes the node driven to; the alternative node serves when the next is
// missing.
TEST_F(TreadedVehicleTest, TrafficStopsWhereTheNodesEnd)
{
    g_VehicleNodes[1].forwardNode = -1;
    g_VehicleNodes[1].backwardNode = 2;
    g_VehicleNodes[3].forwardNode = -1;
    CTreadedVehicleEntity* car = TrafficCar();
    ASSERT_NE(car, nullptr);
    m_pHarness->StepFrames(800);
    EXPECT_EQ(car->m_StreetNode, 3);
    EXPECT_EQ(car->m_State, VEHICLE_STATE_STANDING);
    EXPECT_EQ(car->GetHandbrake(), 1);
    EXPECT_EQ(car->m_Throttle, 0.0f);
    EXPECT_EQ(car->GetAcceleration(), 0.0f);
    EXPECT_LT(DistanceXZ(car->m_vPosition, D3DXVECTOR3(kRingHalf, kGround, kRingHalf)), 5.0f);
    const D3DXVECTOR3 stopped = car->m_vPosition;
    m_pHarness->StepFrames(30);
    EXPECT_EQ(car->m_vPosition, stopped);
}

// Neither a path nor a node: the vehicle stands with the handbrake and full
// drive on its record, and keeps its place and heading.
TEST_F(TreadedVehicleTest, VehicleWithoutRouteStandsStill)
{
    CTreadedVehicleEntity* car = Car(40.0f, 60.0f, 30.0f);
    ASSERT_NE(car, nullptr);
    m_pHarness->StepFrames(60);
    EXPECT_EQ(car->m_State, VEHICLE_STATE_STANDING);
    EXPECT_EQ(car->GetHandbrake(), 1);
    EXPECT_EQ(car->GetAcceleration(), -1.0f);
    EXPECT_EQ(car->GetSteering(), 0.0f);
    EXPECT_NEAR(car->m_vPosition.x, 40.0f, 1e-4f);
    EXPECT_NEAR(car->m_vPosition.z, 60.0f, 1e-4f);
    EXPECT_NEAR(car->m_Heading, 30.0f, 1e-3f);
}

TEST_F(TreadedVehicleTest, DustIntervalFollowsTheSpeed)
{
    const struct { float speed; double interval; } cases[] = {
        { 0.0f, 100.0 }, { 10.0f, 80.0 }, { 20.0f, 60.0 }, { 40.0f, 60.0 }, { -10.0f, 100.0 }, { 15.0f, 70.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GetDustInterval(c.speed), c.interval) << c.speed;
}

// The dust burst time is stamped once an interval has passed, and only
// near the camera.
TEST_F(TreadedVehicleTest, DustTimeIsStampedOncePerInterval)
{
    CTreadedVehicleEntity* car = Car(10.0f, 10.0f);
    ASSERT_NE(car, nullptr);
    m_pHarness->SetCamera(D3DXVECTOR3(0.0f, kGround, 0.0f));
    m_pHarness->StepFrames(10);
    std::vector<double> stamps;
    for (int i = 0; i < 30; ++i)
    {
        const double before = car->m_DustTime;
        m_pHarness->StepFrames(1);
        if (car->m_DustTime != before)
            stamps.push_back(car->m_DustTime);
    }
    ASSERT_GE(stamps.size(), 2u);
    for (size_t i = 1; i < stamps.size(); ++i)
    {
        EXPECT_GT(stamps[i] - stamps[i - 1], 100.0);      // standing: 100 ms
        EXPECT_LT(stamps[i] - stamps[i - 1], 100.0 + kHarnessFrameMs + 1.0);
    }
}

// The travelling object moves along z and wraps; it settles higher.
TEST_F(TreadedVehicleTest, TravellerWrapsAtTheEndOfItsRun)
{
    CBaseEntity* e = m_pHarness->Spawn(kFixtureCarType, D3DXVECTOR3(0.0f, kGround, 3299.99f));
    ASSERT_NE(e, nullptr);
    e->m_Type = VEHICLE_TYPE_TRAVELLER;
    m_pHarness->StepFrames(1);
    EXPECT_FLOAT_EQ(e->m_vPosition.z, kTravellerRestartZ);
    EXPECT_FLOAT_EQ(e->m_vPosition.y, kTravellerGroundHeight);
    m_pHarness->StepFrames(30);
    EXPECT_NEAR(e->m_vPosition.z, kTravellerRestartZ + 100.0f, 1.0f);
}

// A dead vehicle eases upright by the share of 350 ms since its last step
// (upright at once after 350 ms or more) and shows no speed or RPM.
TEST_F(TreadedVehicleTest, DeadVehicleSettlesUpright)
{
    CTreadedVehicleEntity* car = Car(0.0f, 0.0f);
    ASSERT_NE(car, nullptr);
    car->m_vUpVector = D3DXVECTOR3(0.6f, 0.8f, 0.0f);
    car->m_SettleTime = m_pHarness->Now();
    car->m_vPosition.y = 1600.0f;
    car->m_State = kStateDead;
    car->m_Throttle = 30.0f;
    car->m_EngineRPM = 4000.0f;
    m_pHarness->StepFrames(1, 35.0);
    D3DXVECTOR3 expected = D3DXVECTOR3(0.6f, 0.8f, 0.0f) * 0.9f + D3DXVECTOR3(0.0f, 1.0f, 0.0f) * 0.1f;
    D3DXVec3Normalize(&expected, &expected);
    EXPECT_NEAR(car->m_vUpVector.x, expected.x, 1e-5f);
    EXPECT_NEAR(car->m_vUpVector.y, expected.y, 1e-5f);
    EXPECT_NEAR(car->m_matOrientation(1, 0), expected.x, 1e-5f);   // the up row
    m_pHarness->StepFrames(1, 350.0);
    EXPECT_NEAR(car->m_vUpVector.y, 1.0f, 1e-6f);
    EXPECT_NEAR(car->m_matOrientation(1, 1), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(car->m_vPosition.y, kGround);
    EXPECT_EQ(car->m_Throttle, 0.0f);
    EXPECT_EQ(car->m_EngineRPM, 0.0f);
}

// An armed AI tank turns its turret towards an enemy in range and keeps it
// there while the enemy moves round it; a lorry that cannot traverse only
// reports that it is in range.
TEST_F(TreadedVehicleTest, TankTurretFollowsItsTarget)
{
    gv_ai_aggression = 1.0f;
    CTreadedVehicleEntity* tank = Car(0.0f, 0.0f, 0.0f);
    ASSERT_NE(tank, nullptr);
    tank->m_Type = VEHICLE_TYPE_TANK;
    tank->m_Team = 0;
    CTestEntity enemyEntity(kPhysicsHuman);
    CBaseEntity* enemy = &enemyEntity;
    m_pHarness->Place(enemy, 900, kFixtureSoldierType, D3DXVECTOR3(200.0f, kGround, 0.0f));
    enemy->m_Team = 1;
    enemy->m_Health = 100;
    enemy->m_Size = 40.0f;
    const float bearings[] = { 0.0f, 120.0f, 250.0f };   // degrees about the tank
    for (float bearing : bearings)
    {
        const float r = bearing / 57.29578f;
        enemy->m_vPosition = D3DXVECTOR3(200.0f * cosf(r), kGround, 200.0f * sinf(r));
        m_pHarness->StepFrames(90);   // 3 s: 360 degrees of turn
        // The turret faces the direction at its yaw relative to the hull.
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, tank->m_AnimValue - tank->m_Heading / 57.29578f);
        const D3DXVECTOR3 facing(turn(2, 0), 0.0f, turn(2, 2));
        D3DXVECTOR3 toEnemy = enemy->m_vPosition - tank->m_vPosition;
        toEnemy.y = 0.0f;
        D3DXVec3Normalize(&toEnemy, &toEnemy);
        EXPECT_GT(D3DXVec3Dot(&facing, &toEnemy), 0.99f) << bearing;
    }
    EXPECT_EQ(tank->m_pTarget, enemy);

    CTreadedVehicleEntity* lorry = Car(-100.0f, 0.0f);
    ASSERT_NE(lorry, nullptr);
    lorry->m_Type = VEHICLE_TYPE_CARGO_TRUCK;
    lorry->m_Team = 0;
    const float yaw = lorry->m_AnimValue;
    m_pHarness->StepFrames(10);
    EXPECT_EQ(lorry->m_State, VEHICLE_STATE_IN_RANGE);
    EXPECT_EQ(lorry->m_AnimValue, yaw);
}

// A shot of a type with a turret needs the muzzle joint inside the model;
// a joint number from the data beyond it fires nothing and says so.
TEST_F(TreadedVehicleTest, MuzzleJointOutsideTheModelFiresNothing)
{
    int projectiles = 0;
    static int* s_Count = nullptr;
    s_Count = &projectiles;
    g_VehicleServices.m_pfnAddProjectile = [](const D3DXVECTOR3&, const D3DXVECTOR3&, float, int32_t, int32_t,
                                              int32_t) { ++*s_Count; };
    CTestModel model(kFixtureCarType, 3);
    CTreadedVehicleEntity* tank = Car(0.0f, 0.0f);
    ASSERT_NE(tank, nullptr);
    VehicleDefinition& row = g_VehicleDefinitions[tank->GetVehicleDefinitionIndex()];
    row.HasWeapon = true;
    const struct { int32_t joint; int shots; bool logged; } cases[] = {
        { 500, 0, true }, { -3, 0, true }, { 0, 1, false },
    };
    for (const auto& c : cases)
    {
        ClearConsole();
        projectiles = 0;
        row.MuzzleFlashJoint = c.joint;
        m_pHarness->Advance(5000.0);
        tank->UseItem(0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(projectiles, c.shots) << c.joint;
        EXPECT_EQ(ConsoleHas("bone array too small"), c.logged) << c.joint;
    }
}

// A tank's wheel joints follow the ground by the radius of their wheel in
// the vehicle row; the row holds 16 wheels, so a model with more wheel
// joints, or a row that claims more wheels, offsets only the first 16.
TEST_F(TreadedVehicleTest, WheelJointsBeyondSixteenGetNoWheelRadius)
{
    const int kJoints = 20;
    CTestModel model(VEHICLE_TYPE_TANK, kJoints);
    for (int j = 0; j < kJoints; ++j)
        model.m_pMesh->m_Joints[j].m_Kind = j == 0 ? 0 : 7;   // joint 0 the hull, the rest wheels
    CTreadedVehicleEntity* tank = Car(0.0f, 0.0f);
    ASSERT_NE(tank, nullptr);
    tank->m_Type = VEHICLE_TYPE_TANK;
    VehicleDefinition& row = g_VehicleDefinitions[tank->GetVehicleDefinitionIndex()];
    for (int counts : { kMaxVehicleWheels, 40, -5 })
    {
        row.ChassisNumWheels = counts;
        for (int i = 0; i < kMaxVehicleWheels; ++i)
            row.Wheels[i].Radius = 3.0f + static_cast<float>(i);
        tank->Update(0, 0);
        const int wheels = std::clamp(counts, 0, kMaxVehicleWheels);
        for (int j = 1; j < kJoints; ++j)
        {
            const int wheel = j - 1;
            const float expected = wheel < wheels ? 3.0f + static_cast<float>(wheel) : 0.0f;
            D3DXVECTOR3 offset;
            tank->GetJointOffset(&offset, j);
            EXPECT_FLOAT_EQ(offset.y, expected) << counts << " joint " << j;
        }
    }
    D3DXVECTOR3 offset(1.0f, 1.0f, 1.0f);
    tank->GetJointOffset(&offset, kMaxBones);   // outside the table: zero, nothing read
    EXPECT_EQ(offset, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}
