/*
 * Checks the vehicle seat table: EnterVehicle and ExitVehicle, CanExitVehicle's door test,
 * ResetVehicleSeats, and the lookups by occupant and by vehicle. g_SeatTable holds kMaxSeats rows
 * of vehicle, occupant and seat. A seated entity's m_Seat holds the row index, and -1 means
 * unseated. The fixture makes one soldier and one car, and puts the car in street traffic at node
 * 12. Entering must take the car out of traffic, and leaving must put it back.
 */
#include "engine/Console.h"
#include "city/CityLots.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Camera.h"
#include "tests/support/ConsoleLines.h"
#include "tests/world/WorldRulesFixture.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    class VehicleSeatsTest : public WorldRulesTest
    {
    protected:
        void SetUp() override
        {
            WorldRulesTest::SetUp();
            m_pSoldier = Unit(kFixtureSoldierType, 0.0f, -530.0f, 0);
            // The car stands at (40, -530), the position the entry log line is expected to name.
            m_pCar = Unit(kFixtureCarType, 40.0f, -530.0f);
            ASSERT_TRUE(m_pSoldier && m_pCar);
            m_pCar->m_bFollowsStreetNodes = true;
            m_pCar->m_StreetNode = 12;
        }

        // rows must hold at least kMaxSeats entries. Table() and a vector of kMaxSeats default
        // rows both do.
        bool TableIs(const std::vector<SeatEntry>& rows) const
        {
            // Field by field: the padding byte of a row carries no meaning.
            for (int32_t row = 0; row < kMaxSeats; ++row)
                if (rows[row].m_Vehicle != g_SeatTable[row].m_Vehicle ||
                    rows[row].m_Occupant != g_SeatTable[row].m_Occupant || rows[row].m_Seat != g_SeatTable[row].m_Seat)
                    return false;
            return true;
        }

        // A copy of the whole table, taken before a call so the test can check afterwards that
        // nothing changed.
        static std::vector<SeatEntry> Table() { return std::vector<SeatEntry>(g_SeatTable, g_SeatTable + kMaxSeats); }

        CBaseEntity* m_pSoldier = nullptr;
        CBaseEntity* m_pCar = nullptr;
    };
}

TEST_F(VehicleSeatsTest, EnteringTakesTheFirstFreeRowAndLeavesTraffic)
{
    // Row 0 is taken by IDs of no real entity, so the first free row is 1.
    g_SeatTable[0] = SeatEntry{ 900, 901, kSeatDriver };
    // The advance makes the seat time differ from the start time.
    m_pWorld->Advance(500.0);
    ASSERT_TRUE(EnterVehicle(m_pSoldier->m_ID, m_pCar->m_ID));
    EXPECT_EQ(g_SeatTable[1].m_Vehicle, m_pCar->m_ID);
    EXPECT_EQ(g_SeatTable[1].m_Occupant, m_pSoldier->m_ID);
    EXPECT_EQ(g_SeatTable[1].m_Seat, kSeatDriver);
    EXPECT_EQ(m_pSoldier->m_Seat, 1);
    EXPECT_EQ(m_pSoldier->m_SeatTime, m_pWorld->Now());
    EXPECT_EQ(FindSeatByOccupant(m_pSoldier->m_ID), 1);
    EXPECT_EQ(FindSeatByVehicle(m_pCar->m_ID), 1);
    EXPECT_FALSE(m_pCar->m_bFollowsStreetNodes);
    EXPECT_EQ(m_pCar->m_StreetNode, -1);
    EXPECT_EQ(m_Record.Count("enter-vehicle"), 0);   // nobody watches an entity not under control
}

TEST_F(VehicleSeatsTest, TheControlledEntityHearsItsVehicleAndTheCameraComesClose)
{
    g_pControlledEntity = m_pSoldier;
    // The distance is set to 20 first so the switch to the in-vehicle distance is visible.
    g_fOrbitCameraDistance = 20.0f;
    ASSERT_TRUE(EnterVehicle(m_pSoldier->m_ID, m_pCar->m_ID));
    EXPECT_EQ(m_Record.Count("enter-vehicle"), 1);
    EXPECT_EQ(g_fOrbitCameraDistance, kOrbitDistanceInVehicle);
}

// The player reads from the log where he took the car and where he left it.
TEST_F(VehicleSeatsTest, ThePlayersEntryAndExitNameWhereTheCarStands)
{
    g_pControlledEntity = m_pSoldier;
    ClearConsole();
    ASSERT_TRUE(EnterVehicle(m_pSoldier->m_ID, m_pCar->m_ID));
    const std::string car = " vehicle " + std::to_string(m_pCar->m_ID);
    EXPECT_TRUE(ConsoleHas("entered" + car + " at (40.0, -530.0)]"));
    // The car moves after entry. The exit line names where the car stands now, not where it was
    // taken.
    m_pCar->SetPosition(95.5f, 1530.0f, -512.0f);
    ASSERT_TRUE(ExitVehicle(m_pSoldier->m_ID));
    EXPECT_TRUE(ConsoleHas("left" + car + " at (95.5, -512.0)]"));
}

// Every refusal reports false and leaves the table, the occupant and the
// vehicle's traffic as they were.
TEST_F(VehicleSeatsTest, RefusalsChangeNothing)
{
    CBaseEntity* other = Unit(kFixtureSoldierType, 0.0f, -560.0f, 0);
    CBaseEntity* secondCar = Unit(kFixtureCarType, 100.0f, -560.0f);
    ASSERT_TRUE(other && secondCar);
    ASSERT_TRUE(EnterVehicle(other->m_ID, secondCar->m_ID));
    // Entering cleared this car's traffic flag, so it is set again here. A refusal must not clear
    // it a second time.
    secondCar->m_bFollowsStreetNodes = true;
    struct Case { const char* what; int32_t occupant; int32_t vehicle; bool fillTable; };
    // 700 and 701 are slots with no entity in them, and kMaxEntities is just past the last slot.
    // The filling case comes last because its filled rows stay in the table.
    const Case kCases[] = {
        { "already seated", other->m_ID, m_pCar->m_ID, false },
        { "the seat is taken", m_pSoldier->m_ID, secondCar->m_ID, false },
        { "no occupant", -1, m_pCar->m_ID, false },
        { "an empty occupant slot", 700, m_pCar->m_ID, false },
        { "an empty vehicle slot", m_pSoldier->m_ID, 701, false },
        { "a slot outside the table", m_pSoldier->m_ID, kMaxEntities, false },
        { "no free row", m_pSoldier->m_ID, m_pCar->m_ID, true },
    };
    for (const Case& c : kCases)
    {
        if (c.fillTable)
            for (int row = 0; row < kMaxSeats; ++row)
                if (g_SeatTable[row].m_Seat == kSeatFree)
                    g_SeatTable[row] = SeatEntry{ 950, 951, kSeatDriver };
        // The snapshot is taken after any filling, so only the refused call itself is checked.
        const std::vector<SeatEntry> before = Table();
        EXPECT_FALSE(EnterVehicle(c.occupant, c.vehicle)) << c.what;
        EXPECT_TRUE(TableIs(before)) << c.what;
        EXPECT_EQ(m_pSoldier->m_Seat, -1) << c.what;
        EXPECT_TRUE(m_pCar->m_bFollowsStreetNodes) << c.what;
        EXPECT_TRUE(secondCar->m_bFollowsStreetNodes) << c.what;
    }
}

// The occupant steps 7.5 units against the vehicle's heading from where it
// sits, not from the vehicle's centre; the vehicle rejoins the traffic.
TEST_F(VehicleSeatsTest, LeavingStepsOutAgainstTheHeadingFromTheOccupant)
{
    ASSERT_TRUE(EnterVehicle(m_pSoldier->m_ID, m_pCar->m_ID));
    D3DXMatrixRotationY(&m_pCar->m_matOrientation, 0.5f);
    for (int i = 0; i < 3; ++i)
        m_pCar->m_matOrientation.m[0][i] *= 3.0f;   // the heading is normalised first
    m_pSoldier->SetPosition(10.0f, 1530.0f, -500.0f);
    const D3DXVECTOR3 heading(std::cos(0.5f), 0.0f, -std::sin(0.5f));
    const D3DXVECTOR3 expected = D3DXVECTOR3(10.0f, 1530.0f, -500.0f) - heading * kVehicleExitDistance;
    m_pWorld->Advance(250.0);
    ASSERT_TRUE(ExitVehicle(m_pSoldier->m_ID));
    EXPECT_NEAR(m_pSoldier->m_vPosition.x, expected.x, 1e-3);
    EXPECT_NEAR(m_pSoldier->m_vPosition.y, expected.y, 1e-3);
    EXPECT_NEAR(m_pSoldier->m_vPosition.z, expected.z, 1e-3);
    EXPECT_EQ(m_pSoldier->m_Seat, -1);
    EXPECT_EQ(m_pSoldier->m_SeatTime, m_pWorld->Now());
    EXPECT_TRUE(m_pCar->m_bFollowsStreetNodes);
    EXPECT_EQ(FindSeatByOccupant(m_pSoldier->m_ID), -1);
    EXPECT_EQ(FindSeatByVehicle(m_pCar->m_ID), -1);
    // A second exit, or an exit with no occupant, reports false.
    EXPECT_FALSE(ExitVehicle(m_pSoldier->m_ID));
    EXPECT_FALSE(ExitVehicle(-1));
    // The seat is free for the next.
    EXPECT_TRUE(EnterVehicle(m_pSoldier->m_ID, m_pCar->m_ID));
}

TEST_F(VehicleSeatsTest, ResetFreesEveryRowAndUnseatsEveryone)
{
    ASSERT_TRUE(EnterVehicle(m_pSoldier->m_ID, m_pCar->m_ID));
    // Row 500 is filled by hand with no entity behind it, and reset frees it as well.
    g_SeatTable[500] = SeatEntry{ 3, 4, kSeatDriver };
    ResetVehicleSeats();
    EXPECT_EQ(m_pSoldier->m_Seat, -1);
    // A freed row compares equal to a default-constructed SeatEntry.
    EXPECT_TRUE(TableIs(std::vector<SeatEntry>(kMaxSeats)));
}

// The door test: a building on the ray from P - 12A to the occupant, or an
// exit point P - 10A outside the largest lot, keeps the occupant inside.
TEST_F(VehicleSeatsTest, DoorTest)
{
    ASSERT_TRUE(EnterVehicle(m_pSoldier->m_ID, m_pCar->m_ID));
    // With heading +x and the occupant at x 0, P - 12A lies at x -12 and P - 10A at x -10.
    m_pCar->m_matOrientation = IdentityMatrix();   // heading +x
    m_pSoldier->SetPosition(0.0f, kFixtureGroundHeight, -530.0f);
    std::vector<CityLot> savedLots;
    savedLots.swap(g_CityLots);
    const int32_t savedLargest = LargestLotIndex;
    g_CityLots.resize(1);
    // The largest lot covers x from -11 on: P - 10A lies inside, P - 12A would not.
    g_CityLots[0].points = { { -11.0f, -600.0f }, { 50.0f, -600.0f }, { 50.0f, -400.0f }, { -11.0f, -400.0f } };
    struct Case { const char* what; bool building; int32_t largest; float lotEdge; bool canExit; };
    const Case kCases[] = {
        { "free door inside the lot", false, 0, -11.0f, true },
        { "a building in the way", true, 0, -11.0f, false },
        { "exit point outside the lot", false, 0, -9.0f, false },
        { "no largest lot: only buildings count", false, -1, -9.0f, true },
        { "no largest lot, a building", true, -1, -9.0f, false },
    };
    for (const Case& c : kCases)
    {
        // buildingInTheWay decides what the fixture's ray reports, and doorRays records every ray
        // cast as a start-end pair.
        m_Record.buildingInTheWay = c.building;
        m_Record.doorRays.clear();
        LargestLotIndex = c.largest;
        g_CityLots[0].points[0].x = g_CityLots[0].points[3].x = c.lotEdge;
        EXPECT_EQ(CanExitVehicle(m_pSoldier->m_ID), c.canExit) << c.what;
        // Exactly one ray is cast in every case, even when the exit point alone rules the exit
        // out.
        ASSERT_EQ(m_Record.doorRays.size(), 1u) << c.what;
        EXPECT_NEAR(m_Record.doorRays[0].first.x, -12.0f, 1e-4) << c.what;
        EXPECT_NEAR(m_Record.doorRays[0].second.x, 0.0f, 1e-4) << c.what;
    }
    m_Record.doorRays.clear();
    // A car ID is no occupant, so the test passes at once and casts no ray.
    EXPECT_TRUE(CanExitVehicle(m_pCar->m_ID));   // not seated: nothing to test
    EXPECT_TRUE(CanExitVehicle(-1));
    EXPECT_TRUE(m_Record.doorRays.empty());
    // The game's lots and the largest-lot index are restored for the tests that follow.
    g_CityLots.swap(savedLots);
    LargestLotIndex = savedLargest;
}
