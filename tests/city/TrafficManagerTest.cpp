// The traffic manager and the burst spawner against the entity factory: the
// harness's entity set with the traffic's types, street nodes laid by the
// test, the viewer at the origin and a clock the test moves. Single answers
// of the traffic's services are replaced where a test needs a connected
// client or a full entity table.
#include "city/Traffic.h"

#include "city/ProceduralBuildings.h"
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/TrafficServices.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "platform/system/Random.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/VehicleSeats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
    const float kGround = 1523.5f;

    // The harness's entity set with every type the traffic spawns.
    std::vector<FixtureEntityType> TrafficEntityTypes()
    {
        std::vector<FixtureEntityType> rows = GetFixtureEntityTypes();
        static const char* kHumans[] = { "Officer160", "Officer161", "Swat162", "Swat163", "Swat164",
                                         "Walker165",  "Walker166",  "Walker167", "Walker168", "Zombie169" };
        static const char* kCars[] = { "Car175", "Car176", "Car177", "Car178", "Car179", "Car180", "Car181", "Car182" };
        for (int t = 160; t <= 169; ++t)
            rows.push_back({ t, kHumans[t - 160], "human", 4.0f, 11.0f, 3.0f });
        for (int t = 175; t <= 182; ++t)
            rows.push_back({ t, kCars[t - 175], "vehicle", 18.0f, 7.0f, 36.0f });
        std::stable_sort(rows.begin(), rows.end(), [](const FixtureEntityType& a, const FixtureEntityType& b) {
            return a.m_Type < b.m_Type;
        });
        // The defaults name 165 and 175 already: keep their rows.
        rows.erase(std::unique(rows.begin(), rows.end(),
                               [](const FixtureEntityType& a, const FixtureEntityType& b) { return a.m_Type == b.m_Type; }),
                   rows.end());
        return rows;
    }

    VehicleNode LaneNode(float x, float z, int32_t index, float heading)
    {
        VehicleNode node = {};
        node.x = x;
        node.y = kGround;
        node.z = z;
        node.spare = -1;
        node.forwardNode = -1;
        node.backwardNode = -1;
        node.heading = heading;
        node.index = index;
        return node;
    }

    HumanNode PavementNode(float x, float z, int32_t index)
    {
        HumanNode node = {};
        node.x = x;
        node.y = kGround;
        node.z = z;
        node.spare = -1;
        node.forwardNode = -1;
        node.backwardNode = -1;
        node.index = index;
        return node;
    }

    // What the fake spawner saw.
    struct SpawnRecord
    {
        int                  spawns = 0;
        std::vector<int32_t> types;
        int                  badSlotCalls = 0;   // follow-up calls on a slot that was never made
    };
    SpawnRecord g_Record;

    int32_t RefuseSpawn(int32_t type, float, float, float, uint8_t)
    {
        ++g_Record.spawns;
        g_Record.types.push_back(type);
        return -1;
    }
    int32_t AcceptSpawn(int32_t type, float, float, float, uint8_t)
    {
        ++g_Record.spawns;
        g_Record.types.push_back(type);
        return 5;
    }
    void CheckHeading(int32_t slot, float) { g_Record.badSlotCalls += slot < 0 ? 1 : 0; }
    void CheckNode(int32_t slot, int32_t) { g_Record.badSlotCalls += slot < 0 ? 1 : 0; }
    void CheckWeapon(int32_t slot, int32_t) { g_Record.badSlotCalls += slot < 0 ? 1 : 0; }
    void CheckTarget(int32_t slot) { g_Record.badSlotCalls += slot < 0 ? 1 : 0; }
    bool NoEntity(int32_t, TrafficEntity*) { return false; }
    bool Yes() { return true; }

    class TrafficManagerTest : public EntityHarnessTest
    {
    protected:
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            ASSERT_TRUE(m_pHarness->LoadDescriptions(TrafficEntityTypes()));
            m_Vehicles.swap(g_VehicleNodes);
            m_Humans.swap(g_HumanNodes);
            m_Intersections.swap(g_RoadIntersections);
            m_Services = g_TrafficServices;
            m_SavedLastPass = g_TrafficLastPassTime;
            m_SavedRoadWidth = g_fRoadWidth;
            for (int i = 0; i < 5; ++i)
                m_SavedVariables[i] = *kVariables[i];
            m_SavedZombies = gv_zombie_mode;
            g_fRoadWidth = 110.0f;
            gv_traffic_num_vehicles_requested = 0.0f;
            gv_traffic_num_civilians_requested = 0.0f;
            gv_traffic_vehicle_population_distance = 2000.0f;
            gv_traffic_civilian_population_distance = 200.0f;
            gv_debug_dynamic_traffic = 0.0f;
            gv_zombie_mode = 0.0f;
            g_TrafficLastPassTime = -1.0e9;
            g_Record = SpawnRecord();
            sys::srand(11);
        }

        void TearDown() override
        {
            g_TrafficServices = m_Services;
            g_VehicleNodes.swap(m_Vehicles);
            g_HumanNodes.swap(m_Humans);
            g_RoadIntersections.swap(m_Intersections);
            g_TrafficLastPassTime = m_SavedLastPass;
            g_fRoadWidth = m_SavedRoadWidth;
            for (int i = 0; i < 5; ++i)
                *kVariables[i] = m_SavedVariables[i];
            gv_zombie_mode = m_SavedZombies;
            EntityHarnessTest::TearDown();
        }

        // One manager pass: the clock moves past the pass interval first.
        void Pass()
        {
            m_pHarness->Advance(kTrafficPassMs);
            UpdateTrafficManager();
        }

        CBaseEntity* SpawnTraffic(int32_t type, float x, float z)
        {
            CBaseEntity* e = m_pHarness->Spawn(type, D3DXVECTOR3(x, kGround, z));
            if (e != nullptr)
                e->m_bFollowsStreetNodes = true;
            return e;
        }

        static std::vector<CBaseEntity*> Live(bool (*kind)(int32_t))
        {
            std::vector<CBaseEntity*> found;
            for (CBaseEntity* e : g_pEntities)
                if (e != nullptr && kind(e->m_Type))
                    found.push_back(e);
            return found;
        }

        // A row of vehicle nodes along z = 0 from x0, `step` apart. Each
        // links to itself, so that its lane always leads back into range.
        static void LaneRow(int count, float x0, float step, float heading = 90.0f)
        {
            for (int i = 0; i < count; ++i)
                AddLoopNode(x0 + step * i, 0.0f, heading);
        }

        static void AddLoopNode(float x, float z, float heading = 0.0f)
        {
            const int32_t index = static_cast<int32_t>(g_VehicleNodes.size());
            g_VehicleNodes.push_back(LaneNode(x, z, index, heading));
            g_VehicleNodes.back().forwardNode = index;
        }

        float* const kVariables[5] = { &gv_traffic_num_vehicles_requested, &gv_traffic_num_civilians_requested,
                                       &gv_traffic_vehicle_population_distance,
                                       &gv_traffic_civilian_population_distance, &gv_debug_dynamic_traffic };

        std::vector<VehicleNode>      m_Vehicles;
        std::vector<HumanNode>        m_Humans;
        std::vector<RoadIntersection> m_Intersections;
        TrafficServices               m_Services;
        double                        m_SavedLastPass = 0.0;
        float                         m_SavedRoadWidth = 0.0f;
        float                         m_SavedVariables[5] = {};
        float                         m_SavedZombies = 0.0f;
    };
}

TEST_F(TrafficManagerTest, ConnectedOrOnADedicatedServerNothingIsSpawnedOrRemoved)
{
    LaneRow(10, 100.0f, 100.0f);
    g_HumanNodes.push_back(PavementNode(20.0f, 20.0f, 0));
    gv_traffic_num_vehicles_requested = 5.0f;
    gv_traffic_num_civilians_requested = 5.0f;
    CBaseEntity* far = SpawnTraffic(TRAFFIC_TYPE_CAR, 5000.0f, 0.0f);
    ASSERT_NE(far, nullptr);
    const int32_t farSlot = far->m_ID;
    const int32_t before = CountEntities();
    for (bool dedicated : { false, true })
    {
        SCOPED_TRACE(dedicated ? "dedicated server" : "connected");
        g_TrafficServices = m_Services;
        if (dedicated)
            g_TrafficServices.m_pfnIsDedicatedServer = &Yes;
        else
            g_TrafficServices.m_pfnIsConnected = &Yes;
        Pass();
        EXPECT_EQ(CountEntities(), before);
        EXPECT_EQ(g_pEntities[farSlot], far);
        EXPECT_EQ(g_VehicleNodes[0].active, 0);
    }
    g_TrafficServices = m_Services;
    Pass();
    // Offline the far car goes (its slot may already hold a new car).
    for (CBaseEntity* car : Live(&IsTrafficVehicleType))
        EXPECT_LT(car->m_vPosition.x, 2500.0f);
    EXPECT_FALSE(Live(&IsTrafficVehicleType).empty());
}

// Exactly at the distance an entity stays; a tenth beyond it goes. Only the
// traffic's own vehicles, pedestrians and armed pedestrians are removed.
TEST_F(TrafficManagerTest, FarTrafficIsRemovedBeyondThePopulationDistances)
{
    const struct
    {
        int32_t type;
        float   x;
        bool    traffic;
        bool    stays;
    } cases[] = {
        { TRAFFIC_TYPE_CIVILIAN, 200.0f, true, true },
        { TRAFFIC_TYPE_WORKER, -200.1f, true, false },
        { TRAFFIC_TYPE_ZOMBIE, 0.0f, true, true },
        { TRAFFIC_TYPE_POLICE_OFFICER, 250.0f, true, false },
        { TRAFFIC_TYPE_SWAT_OFFICER, 250.0f, true, true },     // not a traffic walker
        { TRAFFIC_TYPE_CIVILIAN, 500.0f, false, true },        // not the traffic's own
        { TRAFFIC_TYPE_CAR, 2000.0f, true, true },
        { TRAFFIC_TYPE_POLICE_VAN, 2000.1f, true, false },
        { TRAFFIC_TYPE_TAXI, 1000.0f, true, true },
    };
    std::vector<std::pair<int32_t, CBaseEntity*>> entities;
    for (const auto& c : cases)
    {
        CBaseEntity* e = m_pHarness->Spawn(c.type, D3DXVECTOR3(c.x, kGround, 0.0f));
        ASSERT_NE(e, nullptr);
        e->m_vPosition.x = c.x;   // exactly where the case puts it
        e->m_bFollowsStreetNodes = c.traffic;
        entities.emplace_back(e->m_ID, e);
    }
    Pass();
    for (size_t i = 0; i < entities.size(); ++i)
        EXPECT_EQ(g_pEntities[entities[i].first] == entities[i].second, cases[i].stays) << "case " << i;
}

// A node becomes a spawn point when it enters the range, and again while it
// is active on the rim (from 0.925 of the distance on).
TEST_F(TrafficManagerTest, NodesBecomeSpawnPointsWhenTheyEnterTheRangeAndOnItsRim)
{
    const float rim = kTrafficRimShare * 200.0f;
    const struct
    {
        float   x;
        uint8_t active;
        bool    candidate;
        uint8_t activeAfter;
    } cases[] = {
        { 50.0f, 0, true, 1 },     // enters the range
        { 50.0f, 1, false, 1 },    // already inside
        { rim, 1, true, 1 },       // active on the rim
        { 199.9f, 0, true, 1 },
        { 200.0f, 1, false, 0 },   // at the distance: out of range
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        g_HumanNodes.push_back(PavementNode(cases[i].x, 0.0f, static_cast<int32_t>(i)));
        g_HumanNodes.back().active = cases[i].active;
    }
    Pass();
    const std::set<int32_t> candidates(g_TrafficHumanCandidates.begin(), g_TrafficHumanCandidates.end());
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(candidates.count(static_cast<int32_t>(i)) == 1, cases[i].candidate) << i;
        EXPECT_EQ(g_HumanNodes[i].active, cases[i].activeAfter) << i;
    }
    EXPECT_EQ(g_TrafficLastPass.humanNodesInRange, 4);
}

// Lane nodes within 1.5 road widths of a crossing, measured in the ground
// plane, never spawn.
TEST_F(TrafficManagerTest, LaneNodesNearACrossingAreNoSpawnPoints)
{
    RoadIntersection crossing = {};
    crossing.position = D3DXVECTOR3(1000.0f, kGround, 0.0f);
    crossing.radius = kIntersectionRadius;
    g_RoadIntersections.push_back(crossing);
    g_VehicleNodes.push_back(LaneNode(1100.0f, 0.0f, 0, 0.0f));    // 100: too near
    g_VehicleNodes.push_back(LaneNode(1165.0f, 0.0f, 1, 0.0f));    // exactly 1.5 widths: too near
    g_VehicleNodes.push_back(LaneNode(1170.0f, 0.0f, 2, 0.0f));
    g_VehicleNodes[0].active = 1;
    Pass();
    EXPECT_EQ(g_VehicleNodes[0].active, 0);
    EXPECT_EQ(g_VehicleNodes[1].active, 0);
    EXPECT_EQ(g_VehicleNodes[2].active, 1);
    EXPECT_EQ(g_TrafficVehicleCandidates, std::vector<int32_t>{ 2 });
    EXPECT_EQ(g_TrafficLastPass.vehicleNodesInRange, 1);
}

// Through the factory: the requested numbers appear on the nodes, marked as
// traffic, and later passes keep them at the requested numbers.
TEST_F(TrafficManagerTest, ThePassSpawnsTheRequestedTrafficOnTheNodes)
{
    LaneRow(40, -1950.0f, 100.0f, 33.0f);
    for (int i = 0; i < 40; ++i)
        g_HumanNodes.push_back(PavementNode(-150.0f + 7.5f * i, 30.0f, i));
    gv_traffic_num_vehicles_requested = 6.0f;
    gv_traffic_num_civilians_requested = 5.0f;
    gv_debug_dynamic_traffic = 1.0f;
    Pass();
    EXPECT_TRUE(ConsoleHas("Dynamic traffic manager [ 0 vehicles / 6 goal / 40 nodes / 40 changed] [ 0 humans / 5 "
                           "goal / 40 nodes / 40 changed ]"));

    const std::vector<CBaseEntity*> cars = Live(&IsTrafficVehicleType);
    ASSERT_EQ(cars.size(), 6u);
    for (CBaseEntity* car : cars)
    {
        ASSERT_TRUE(car->m_bFollowsStreetNodes);
        ASSERT_GE(car->m_StreetNode, 0);
        ASSERT_LT(car->m_StreetNode, 40);
        const VehicleNode& node = g_VehicleNodes[car->m_StreetNode];
        EXPECT_LE(std::fabs(car->m_vPosition.x - node.x), 1.0f);
        EXPECT_LE(std::fabs(car->m_vPosition.z - node.z), 1.0f);
        EXPECT_NEAR(car->m_Heading, 33.0f, 1e-3f);
        EXPECT_EQ(car->m_Team, 255);
        for (CBaseEntity* other : cars)
            if (other != car && other->m_Type != TRAFFIC_TYPE_POLICE_VAN)
                EXPECT_GE(hypotf(other->m_vPosition.x - car->m_vPosition.x, other->m_vPosition.z - car->m_vPosition.z),
                          kTrafficVehicleSpacing);
    }
    std::vector<CBaseEntity*> walkers = Live(&IsTrafficPedestrianType);
    for (CBaseEntity* armed : Live(&IsTrafficCrewType))
        walkers.push_back(armed);
    ASSERT_EQ(walkers.size(), 5u);
    for (CBaseEntity* walker : walkers)
    {
        ASSERT_TRUE(walker->m_bFollowsStreetNodes);
        ASSERT_GE(walker->m_StreetNode, 0);
        ASSERT_LT(walker->m_StreetNode, 40);
        EXPECT_NEAR(walker->m_vPosition.z, 30.0f, 1.0f);
    }

    for (int pass = 0; pass < 5; ++pass)
        Pass();
    EXPECT_EQ(Live(&IsTrafficVehicleType).size(), 6u);
    EXPECT_GE(Live(&IsTrafficPedestrianType).size() + Live(&IsTrafficCrewType).size(), 5u);
    EXPECT_EQ(g_TrafficLastPass.vehicles, 6);
}

// A car keeps 50 from every traffic car but the police van.
TEST_F(TrafficManagerTest, NoCarSpawnsNearAnotherCarButNearAPoliceVan)
{
    AddLoopNode(300.0f, 0.0f);
    AddLoopNode(900.0f, 0.0f);
    ASSERT_NE(SpawnTraffic(TRAFFIC_TYPE_HATCHBACK, 300.0f + 40.0f, 0.0f), nullptr);
    ASSERT_NE(SpawnTraffic(TRAFFIC_TYPE_POLICE_VAN, 900.0f + 10.0f, 0.0f), nullptr);
    gv_traffic_num_vehicles_requested = 4.0f;
    Pass();
    int nearVan = 0;
    for (CBaseEntity* car : Live(&IsTrafficVehicleType))
    {
        if (car->m_Type == TRAFFIC_TYPE_POLICE_VAN || car->m_Type == TRAFFIC_TYPE_HATCHBACK)
            continue;
        EXPECT_GT(std::fabs(car->m_vPosition.x - 300.0f), 2.0f) << "spawned beside the hatchback";
        nearVan += std::fabs(car->m_vPosition.x - 900.0f) <= 1.0f ? 1 : 0;
    }
    EXPECT_EQ(nearVan, 1) << "one car beside the van; the next keeps 50 from it";
}

// A spawn the entity table refuses ends the pass: nothing is done to the
// entity that was never made, and no further spawn is tried.
TEST_F(TrafficManagerTest, ARefusedSpawnStopsThePass)
{
    LaneRow(20, -950.0f, 100.0f);
    for (int i = 0; i < 20; ++i)
        g_HumanNodes.push_back(PavementNode(-100.0f + 11.0f * i, 0.0f, i));
    gv_traffic_num_vehicles_requested = 10.0f;
    gv_traffic_num_civilians_requested = 10.0f;
    g_TrafficServices.m_pfnSpawnEntity = &RefuseSpawn;
    g_TrafficServices.m_pfnSetHeading = &CheckHeading;
    g_TrafficServices.m_pfnSetTrafficNode = &CheckNode;
    g_TrafficServices.m_pfnGiveWeapon = &CheckWeapon;
    Pass();
    EXPECT_EQ(g_Record.spawns, 1);
    EXPECT_EQ(g_Record.badSlotCalls, 0);
    EXPECT_TRUE(ConsoleHas("spawning stopped"));

    g_Record = SpawnRecord();
    const int spawned = SpawnTrafficAroundPoint(0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 5000.0f, 8, 1, 1);
    EXPECT_EQ(spawned, 0);
    EXPECT_EQ(g_Record.spawns, 1);
    EXPECT_EQ(g_Record.badSlotCalls, 0);
}

// bring_the_heat's count reaches the burst spawner cut to 400 vehicles, each
// with its crew of two; a negative count spawns nothing.
TEST_F(TrafficManagerTest, TheBurstCountIsClampedTo400)
{
    for (int i = 0; i < 8; ++i)
        g_VehicleNodes.push_back(LaneNode(525.0f * cosf(i * 0.785398f), 525.0f * sinf(i * 0.785398f), i, 0.0f));
    g_TrafficServices.m_pfnGetEntity = &NoEntity;
    g_TrafficServices.m_pfnSpawnEntity = &AcceptSpawn;
    g_TrafficServices.m_pfnSetHeading = &CheckHeading;
    g_TrafficServices.m_pfnGiveWeapon = &CheckWeapon;
    g_TrafficServices.m_pfnTargetPlayer = &CheckTarget;
    GenerateTraffic(100000, true);
    EXPECT_EQ(std::count(g_Record.types.begin(), g_Record.types.end(), TRAFFIC_TYPE_POLICE_CAR), 400);
    EXPECT_EQ(g_Record.spawns, 3 * 400);
    EXPECT_TRUE(ConsoleHas("GenerateTraffic: traffic count 100000 cut to 400 (0 to 400)"));

    g_Record = SpawnRecord();
    GenerateTraffic(-3, true);
    EXPECT_EQ(g_Record.spawns, 0);
}

// The burst through the factory: police cars 500 to 550 from the viewer with
// their armed crews of team 1 aimed at the player.
TEST_F(TrafficManagerTest, TheBurstSpawnsPoliceCarsWithArmedCrewsAroundTheViewer)
{
    g_VehicleNodes.push_back(LaneNode(0.0f, 525.0f, 0, 10.0f));
    g_VehicleNodes.push_back(LaneNode(0.0f, 100.0f, 1, 10.0f));    // too near
    g_VehicleNodes.push_back(LaneNode(0.0f, 5000.0f, 2, 10.0f));   // too far
    CBaseEntity* player = m_pHarness->Spawn(kFixtureSoldierType, D3DXVECTOR3(0.0f, kGround, 0.0f), 0);
    ASSERT_NE(player, nullptr);
    g_pControlledEntity = player;
    GenerateTraffic(1, true);

    const std::vector<CBaseEntity*> cars = Live(&IsTrafficVehicleType);
    ASSERT_EQ(cars.size(), 1u);
    const CBaseEntity* car = cars[0];
    EXPECT_EQ(car->m_Type, TRAFFIC_TYPE_POLICE_CAR);
    EXPECT_LE(std::fabs(car->m_vPosition.x), 10.0f);
    EXPECT_LE(std::fabs(car->m_vPosition.z - 525.0f), 10.0f);
    EXPECT_NEAR(car->m_Heading, 55.0f, 1e-3f);
    const std::vector<CBaseEntity*> crew = Live(&IsTrafficCrewType);
    ASSERT_EQ(crew.size(), 2u);
    for (const CBaseEntity* officer : crew)
    {
        const float side = officer->m_Type == TRAFFIC_TYPE_POLICE_OFFICER ? -25.0f : 25.0f;
        EXPECT_NEAR(officer->m_vPosition.x, car->m_vPosition.x + side, 1e-3f);
        EXPECT_NEAR(officer->m_vPosition.z, car->m_vPosition.z + side, 1e-3f);
        EXPECT_EQ(officer->m_Team, kBurstCrewTeam);
        EXPECT_EQ(officer->m_Inventory[0].m_Weapon, 15);
        EXPECT_EQ(officer->m_pTarget, player);
    }
}

TEST_F(TrafficManagerTest, TheBurstDoesNothingInGangWarOrWithoutLaneNodes)
{
    EXPECT_EQ(SpawnTrafficAroundPoint(0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 1000.0f, 3, 1, 0), 0);
    EXPECT_TRUE(ConsoleHas("SpawnTrafficAroundPoint: the city has no vehicle nodes, no traffic spawned"));
    g_VehicleNodes.push_back(LaneNode(0.0f, 525.0f, 0, 0.0f));
    g_CurrentGameplayMode = kGameModeGangWar;
    EXPECT_EQ(SpawnTrafficAroundPoint(0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 1000.0f, 3, 1, 0), 0);
    EXPECT_EQ(CountEntities(), 0);
}

// Clearing takes every traffic vehicle and walker, flagged or not, but the
// player's entity and a vehicle someone sits in; the node marks go too.
TEST_F(TrafficManagerTest, GenerateTrafficClearsTheTrafficButThePlayersAndSeatedVehicles)
{
    g_VehicleNodes.push_back(LaneNode(0.0f, 0.0f, 0, 0.0f));
    g_VehicleNodes[0].active = 1;
    CBaseEntity* player = m_pHarness->Spawn(TRAFFIC_TYPE_CIVILIAN, D3DXVECTOR3(0.0f, kGround, 0.0f));
    CBaseEntity* seated = m_pHarness->Spawn(TRAFFIC_TYPE_TAXI, D3DXVECTOR3(100.0f, kGround, 0.0f));
    CBaseEntity* driver = m_pHarness->Spawn(kFixtureSoldierType, D3DXVECTOR3(100.0f, kGround, 0.0f));
    CBaseEntity* parked = m_pHarness->Spawn(TRAFFIC_TYPE_CAR, D3DXVECTOR3(300.0f, kGround, 0.0f));
    CBaseEntity* cop = m_pHarness->Spawn(TRAFFIC_TYPE_POLICE_SERGEANT, D3DXVECTOR3(400.0f, kGround, 0.0f));
    CBaseEntity* swat = m_pHarness->Spawn(TRAFFIC_TYPE_SWAT_LEADER, D3DXVECTOR3(500.0f, kGround, 0.0f));
    ASSERT_TRUE(player && seated && driver && parked && cop && swat);
    g_pControlledEntity = player;
    ASSERT_TRUE(EnterVehicle(driver->m_ID, seated->m_ID));
    const int32_t playerSlot = player->m_ID;
    const int32_t seatedSlot = seated->m_ID, parkedSlot = parked->m_ID, copSlot = cop->m_ID, swatSlot = swat->m_ID;
    m_pHarness->SetNow(4321.0);
    GenerateTraffic(0, false);
    EXPECT_EQ(g_pEntities[playerSlot], player);
    EXPECT_NE(g_pEntities[seatedSlot], nullptr);
    EXPECT_EQ(g_pEntities[parkedSlot], nullptr);
    EXPECT_EQ(g_pEntities[copSlot], nullptr);
    EXPECT_NE(g_pEntities[swatSlot], nullptr);
    EXPECT_EQ(g_VehicleNodes[0].active, 0);
    EXPECT_EQ(g_TrafficLastPassTime, 4321.0);
}

// Zombie mode turns every new pedestrian into a zombie; armed pedestrians
// still appear outside Gang War, and never in it.
TEST_F(TrafficManagerTest, ZombieModeAndGangWarChooseThePedestrians)
{
    for (int i = 0; i < 150; ++i)
        g_HumanNodes.push_back(PavementNode(-190.0f + 11.0f * (i % 35), -190.0f + 11.0f * (i / 35) * 8.0f, i));
    gv_traffic_num_civilians_requested = 60.0f;
    const struct
    {
        int   mode;
        float zombies;
    } cases[] = { { kGameModeVigilante, 1.0f }, { kGameModeGangWar, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        GenerateTraffic(0, false);
        g_TrafficLastPassTime = -1.0e9;
        g_CurrentGameplayMode = c.mode;
        gv_zombie_mode = c.zombies;
        Pass();
        int armed = 0, walkers = 0;
        for (CBaseEntity* e : g_pEntities)
        {
            if (e == nullptr)
                continue;
            ++walkers;
            armed += IsTrafficCrewType(e->m_Type) ? 1 : 0;
            if (c.zombies >= 1.0f)
                EXPECT_TRUE(e->m_Type == TRAFFIC_TYPE_ZOMBIE || IsTrafficCrewType(e->m_Type)) << e->m_Type;
            else
                EXPECT_TRUE(e->m_Type >= TRAFFIC_TYPE_CIVILIAN && e->m_Type <= TRAFFIC_TYPE_WORKER) << e->m_Type;
        }
        EXPECT_GT(walkers, 30);
        if (c.mode == kGameModeGangWar)
            EXPECT_EQ(armed, 0);
        else
            EXPECT_GT(armed, 0);
    }
}

// With few spawn points a car spawns only where its lane leads back into
// the populated area six nodes on.
TEST_F(TrafficManagerTest, WithFewSpawnPointsTheLaneMustLeadBackIntoRange)
{
    g_VehicleNodes.push_back(LaneNode(100.0f, 0.0f, 0, 0.0f));   // its lane leaves the range
    for (int i = 1; i <= 6; ++i)
    {
        g_VehicleNodes[i - 1].forwardNode = i;
        g_VehicleNodes.push_back(LaneNode(3000.0f + 25.0f * i, 0.0f, i, 0.0f));
    }
    AddLoopNode(600.0f, 0.0f);                                   // node 7: its lane stays
    gv_traffic_num_vehicles_requested = 3.0f;
    Pass();
    ASSERT_EQ(g_TrafficVehicleCandidates, (std::vector<int32_t>{ 0, 7 }));
    const std::vector<CBaseEntity*> cars = Live(&IsTrafficVehicleType);
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars[0]->m_StreetNode, 7);
}

// In Bank Heist no traffic spawns within 400 of the bank.
TEST_F(TrafficManagerTest, BankHeistKeepsTrafficAwayFromTheBank)
{
    struct BankGuard
    {
        SpecialBuildings saved = g_SpecialBuildings;
        ~BankGuard() { g_SpecialBuildings = saved; }
    } guard;
    g_SpecialBuildings.bankIndex = 0;
    g_SpecialBuildings.bankPosition = D3DXVECTOR3(0.0f, kGround, 0.0f);
    AddLoopNode(150.0f, 0.0f);
    AddLoopNode(380.0f, 100.0f);   // 393 from the bank
    AddLoopNode(-600.0f, 0.0f);
    g_HumanNodes.push_back(PavementNode(50.0f, 0.0f, 0));
    gv_traffic_num_vehicles_requested = 5.0f;
    gv_traffic_num_civilians_requested = 5.0f;
    g_CurrentGameplayMode = kGameModeBankHeist;
    Pass();
    EXPECT_EQ(Live(&IsTrafficPedestrianType).size() + Live(&IsTrafficCrewType).size(), 0u);
    const std::vector<CBaseEntity*> cars = Live(&IsTrafficVehicleType);
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars[0]->m_StreetNode, 2);

    // Outside Bank Heist the bank is just a building (the nodes, already
    // in range, count as new again once their marks are cleared).
    g_CurrentGameplayMode = kGameModeOpenCity;
    ClearCityNodeFlags();
    Pass();
    EXPECT_EQ(Live(&IsTrafficVehicleType).size(), 3u);
}
