// tests/entities/EntityVehicleReadBackTest.cpp
//
// The entity's per-frame vehicle read-back: skid flags inside and outside
// the skid zones, tyre tracks at their 100 ms tick, speed, gear and wheels
// read from the physics vehicle into the entity's slot.
#include "entities/EntityVehicleReadBack.h"

#include "city/CityLots.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"
#include "physics/VehicleReadBack.h"
#include "tests/support/PhysicsTestWorld.h"
#include "tools/fixtures/TestCarDefinition.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // One slot is used both for the entity table entry and for the vehicle read-back record that
    // the tests inspect.
    const int kSlot = 200;

    // The tyre-track points the read-back laid.
    int s_TrackPoints = 0;

    // Counts calls and returns an empty link, so no track chains are built.
    TireTrackLink LayTrackPoint(TireTrackLink, float, float, float, uint8_t, float)
    {
        ++s_TrackPoints;
        return TireTrackLink{};
    }

    class EntityVehicleReadBackTest : public PhysicsWorldTest
    {
    protected:
        void SetUp() override
        {
            PhysicsWorldTest::SetUp();
            // The services table is saved before the track hook is replaced, so TearDown can
            // restore it whole.
            m_SavedServices = g_HavokServices;
            g_HavokServices.m_pfnAddTireTrackPoint = &LayTrackPoint;
            s_TrackPoints = 0;
            // The member starts empty, so after the swap no city lots exist until a test adds one.
            m_SavedLots.swap(g_CityLots);
            m_SavedDefinition = std::exchange(g_VehicleDefinitions[0], MakeTestCarDefinition("Car"));
            m_Entity.m_ID = kSlot;
            m_Entity.m_VehicleDefinition = 0;
            g_pEntities[kSlot] = &m_Entity;
            // Bullet's btBoxShape takes half extents, so the chassis is 18 by 6.8 by 36 units.
            m_pCar = CHavok::BuildVehicleOnChassis(g_VehicleDefinitions[0], new btBoxShape(btVector3(9, 3.4f, 18)), 5,
                                                   kSlot, 0.0f, 0.0f, 0.0f);
            ASSERT_NE(m_pCar, nullptr);
            m_Entity.m_pVehicle = m_pCar;
        }

        // Undoes SetUp in reverse order, and finishes with the base fixture.
        void TearDown() override
        {
            g_pEntities[kSlot] = nullptr;
            g_VehicleDefinitions[0] = m_SavedDefinition;
            m_SavedLots.swap(g_CityLots);
            g_HavokServices = m_SavedServices;
            PhysicsWorldTest::TearDown();
        }

        // All four wheels get the same energy and the same position (100, 1525, 100), so zone and
        // track results hold for every wheel.
        void SetSkid(float energy)
        {
            for (int i = 0; i < 4; ++i)
            {
                m_pCar->m_Wheels[i].m_SkidEnergyDensity = energy;
                m_pCar->m_Wheels[i].m_Position = D3DXVECTOR3(100.0f, 1525.0f, 100.0f);
            }
        }

        CBaseEntity             m_Entity;
        CVehicleInstance*       m_pCar = nullptr;
        std::vector<CityLot>    m_SavedLots;
        VehicleDefinition       m_SavedDefinition;
        HavokServices           m_SavedServices;
    };
}

// An energy of 150 counts as a skid on open road and sets SkidState 1, with the energy as its
// intensity.
TEST_F(EntityVehicleReadBackTest, SkidFlagsOnTheRoadAndInsideAZone)
{
    m_Clock.m_Now = 1000.0;
    SetSkid(150.0f);
    UpdateEntityVehicleState(&m_Entity);
    EXPECT_EQ(m_Entity.m_SkidState, 1);
    EXPECT_FLOAT_EQ(m_Entity.m_SkidIntensity, 150.0f);

    // The park square runs from 50 to 150 on both axes, which puts the wheels' 100, 100 inside it,
    // so the same skid now reads 0.
    CityLot park;
    park.kind = kCityLotKindPark;
    park.points = { { 50.0f, 50.0f }, { 150.0f, 50.0f }, { 150.0f, 150.0f }, { 50.0f, 150.0f } };
    g_CityLots.push_back(park);
    m_Clock.m_Now = 1010.0;
    UpdateEntityVehicleState(&m_Entity);
    EXPECT_EQ(m_Entity.m_SkidState, 0);

    // At an energy of 50 the entity reports -1 with zero intensity, but the read-back still holds
    // the raw wheel energy and its ground contact.
    SetSkid(50.0f);
    UpdateEntityVehicleState(&m_Entity);
    EXPECT_EQ(m_Entity.m_SkidState, -1);
    EXPECT_FLOAT_EQ(m_Entity.m_SkidIntensity, 0.0f);
    EXPECT_FLOAT_EQ(g_VehicleReadBack[kSlot].m_Wheels[2].m_SkidEnergy, 50.0f);
    EXPECT_EQ(g_VehicleReadBack[kSlot].m_Wheels[2].m_Contact, 1);
}

TEST_F(EntityVehicleReadBackTest, TracksAreLaidAtMostEveryHundredMilliseconds)
{
    SetSkid(300.0f);
    s_TrackPoints = 0;
    int updates = 0;
    // Steps from 1000 to 1500 ms at 60 Hz, about 31 updates, with a skid heavy enough to lay
    // tracks.
    for (double now = 1000.0; now <= 1500.0; now += 1000.0 / 60.0, ++updates)
    {
        m_Clock.m_Now = now;
        UpdateEntityVehicleState(&m_Entity);
    }
    // Ticks at 1000 and then every sixth or seventh frame: four wheels each.
    const int tracks = s_TrackPoints;
    // Each tick lays one point per wheel, so the total is a multiple of four, and there are fewer
    // ticks than updates.
    EXPECT_EQ(tracks % 4, 0);
    EXPECT_GE(tracks / 4, 4);
    EXPECT_LE(tracks / 4, 5);
    EXPECT_LT(tracks / 4, updates);

    // Suppressed, or too light a skid, no tracks.
    g_VehicleReadBack[kSlot].m_TrackSuppression = 1;
    s_TrackPoints = 0;
    // Moving 200 ms ahead makes a tick due, so the missing points come from the suppression flag
    // and not from timing.
    m_Clock.m_Now += 200.0;
    UpdateEntityVehicleState(&m_Entity);
    EXPECT_EQ(s_TrackPoints, 0);
    g_VehicleReadBack[kSlot].m_TrackSuppression = 0;
    SetSkid(50.0f);
    m_Clock.m_Now += 200.0;
    UpdateEntityVehicleState(&m_Entity);
    EXPECT_EQ(s_TrackPoints, 0);
    // While braking, a light skid marks the road.
    g_VehicleReadBack[kSlot].m_BrakeSkid = true;
    m_Clock.m_Now += 200.0;
    UpdateEntityVehicleState(&m_Entity);
    EXPECT_EQ(s_TrackPoints, 4);
}

TEST_F(EntityVehicleReadBackTest, ReadsSpeedGearAndWheels)
{
    // One simulated second of constant driver input, so the car is moving when the read-back runs.
    for (int i = 0; i < 60; ++i)
    {
        CHavok::SetVehicleDriverInput(m_pCar, 0.0f, 1.0f, false);
        CHavok::StepBy(1.0 / 60.0);
    }
    m_Clock.m_Now = 500.0;
    UpdateEntityVehicleState(&m_Entity);
    const VehicleReadBack& back = g_VehicleReadBack[kSlot];
    // The entity's speed is the vehicle's mph value times 0.17.
    EXPECT_FLOAT_EQ(m_Entity.m_Speed, m_pCar->GetSpeedMph() * 0.17f);
    EXPECT_GT(m_Entity.m_Speed, 0.0f);
    EXPECT_FLOAT_EQ(back.m_EngineRPM, m_pCar->m_RPM);
    EXPECT_FLOAT_EQ(back.m_Gear, static_cast<float>(m_pCar->m_CurrentGear));
    EXPECT_NEAR(back.m_ForwardSpeed, m_pCar->GetForwardSpeed(), 0.01f);
    // Row 3 of the wheel matrix holds its translation, so column 0 is the wheel's x position.
    EXPECT_NEAR(back.m_Wheels[1].m_Matrix.m[3][0], m_pCar->m_Wheels[1].m_Position.x, 1e-4f);
    // The skid point is the ray's end pushed along the axle; right wheels the other way.
    const float offset = 4.0f * 0.225f * 0.5f;
    const D3DXVECTOR3 left = m_pCar->m_Wheels[0].m_RayEndPoint + m_pCar->m_Wheels[0].m_SpinAxis * offset;
    const D3DXVECTOR3 right = m_pCar->m_Wheels[1].m_RayEndPoint - m_pCar->m_Wheels[1].m_SpinAxis * offset;
    EXPECT_NEAR(back.m_Wheels[0].m_SkidPoint.x, left.x, 1e-4f);
    EXPECT_NEAR(back.m_Wheels[1].m_SkidPoint.x, right.x, 1e-4f);
    EXPECT_NE(back.m_Wheels[0].m_SpinVelocity, 0.0f);
}

TEST_F(EntityVehicleReadBackTest, WheelLoopStaysWithinTheSixteenRecords)
{
    // GetNumWheels is expected to clamp 40 to kMaxVehicleWheels, so the read-back loop stops at
    // its records.
    m_pCar->m_Data.m_NumWheels = 40;
    m_Clock.m_Now = 500.0;
    UpdateEntityVehicleState(&m_Entity);   // must not write past the records (sanitizers watch)
    EXPECT_EQ(m_pCar->GetNumWheels(), kMaxVehicleWheels);
    m_pCar->m_Data.m_NumWheels = 4;
    // An entity without a vehicle, and a null entity, must both return without touching the
    // physics.
    CBaseEntity empty;
    UpdateEntityVehicleState(&empty);
    UpdateEntityVehicleState(nullptr);
}
