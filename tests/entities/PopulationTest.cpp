// The world reset and the population of the fixture city through the world
// harness: what each game mode places, the criminals' node rule, the gangs'
// cash, the special buildings, the order of the reset's steps, and the
// resets that place no population.
#include "city/ProceduralBuildings.h"
#include "city/StreetNodes.h"
#include "city/Traffic.h"
#include "city/TrafficServices.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DataFile.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "entities/PoliceDispatch.h"
#include "entities/WorldPopulation.h"
#include "models/EntityRenderRecord.h"
#include "platform/system/Paths.h"
#include "platform/system/Random.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/LineLists.h"
#include "world/SavedWorldState.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
    std::vector<std::string> g_Steps;

    void Step(const char* name) { g_Steps.push_back(name); }

    const PopulationServices kRecordingServices = {
        [] { Step("ResetSpawnZoneOutlines"); },
        [] { Step("ClearDecalPool"); },
        [](const SavedWorldState&) { Step("ApplyWorldState"); },
        [] { Step("AddStaticGeometry"); },
        [] { return true; },
        [](const char* path) {
            Step("ImportNavMesh");
            std::vector<uint8_t> bytes;
            ReadDataFile(path, 16, &bytes);
            return std::string(bytes.begin(), bytes.end()) == "nav";   // only "nav" gives a mesh
        },
        [] { Step("ComputeNavMesh"); },
        [] { Step("RebuildEventTriggers"); },
        [] { Step("GenerateInteriorLights"); },
        [] { Step("SetWeatherCondition"); },
        [] { Step("SetTeamSkins"); },
        [] { Step("LinkEntitiesToCells"); },
        [] { Step("GenerateCityMarkers"); },
        [](const char*) { Step("LoadCachedEnvironment"); },
        [](int32_t slot) {
            Step("EnterFPSMode");
            EnterFPSMode(slot);
        },
    };

    float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return std::hypot(a.x - b.x, a.z - b.z);
    }

    int StepIndex(const char* name)
    {
        auto at = std::find(g_Steps.begin(), g_Steps.end(), name);
        return at == g_Steps.end() ? -1 : static_cast<int>(at - g_Steps.begin());
    }

    int CountTypes(int32_t first, int32_t last)
    {
        int count = 0;
        for (int32_t type = first; type <= last; ++type)
            count += static_cast<int>(EntitiesOfType(type).size());
        return count;
    }
}

// The fixture city with its physics, the rules description list with the
// soldiers and vehicles of the population as humans and vehicles, and the
// reset's services recorded.
class PopulationTest : public EntityHarnessTest
{
protected:
    PopulationTest()
    {
        m_Settings.m_bCity = true;
        m_Settings.m_bPhysics = true;
    }

    void SetUp() override
    {
        EntityHarnessTest::SetUp();
        m_pHarness->MakeRulesDescriptionList();
        for (int32_t type = POPULATION_CRIMINAL; type <= TRAFFIC_TYPE_SWAT_LEADER; ++type)
            m_pHarness->SetPhysicsType(type, kPhysicsHuman);
        m_SavedSpawns[0] = g_TeamSpawnSquares[0];
        m_SavedSpawns[1] = g_TeamSpawnSquares[1];
        m_SavedZones = g_SpawnZones;
        m_SavedCity = g_SpecialBuildings;
        m_SavedHumanNodes = g_HumanNodes;
        m_SavedVehicleNodes = g_VehicleNodes;
        m_SavedSphereTest = gv_sphere_reflection_test;
        g_PopulationServices = kRecordingServices;
        g_Steps.clear();
        // The police cars' models are not loaded here; their size does not
        // matter to where the traffic manager sends them.
        m_SavedTraffic = g_TrafficServices;
        g_TrafficServices.m_pfnGetModelSize = [](int32_t, float* size) {
            *size = 10.0f;
            return true;
        };
    }

    void TearDown() override
    {
        g_PopulationServices = kGamePopulationServices;
        g_TrafficServices = m_SavedTraffic;
        g_TeamSpawnSquares[0] = m_SavedSpawns[0];
        g_TeamSpawnSquares[1] = m_SavedSpawns[1];
        g_SpawnZones = m_SavedZones;
        g_SpecialBuildings = m_SavedCity;
        g_HumanNodes = m_SavedHumanNodes;
        g_VehicleNodes = m_SavedVehicleNodes;
        gv_sphere_reflection_test = m_SavedSphereTest;
        g_GetawayVan = -1;
        std::fill(std::begin(g_GangHeadquarters), std::end(g_GangHeadquarters), -1);
        g_PlacedSpecialEntities = PlacedSpecialEntities();
        for (CEntityRenderRecord& record : g_EntityRenderRecords)
            record = CEntityRenderRecord();
        EntityHarnessTest::TearDown();
    }

    void Populate(int32_t mode)
    {
        g_CurrentGameplayMode = mode;
        PlaceCityEntities(SavedWorldState());
    }

    TeamSpawnSquare              m_SavedSpawns[2];
    SpawnZoneOutlines            m_SavedZones;
    SpecialBuildings             m_SavedCity;
    std::vector<HumanNode>       m_SavedHumanNodes;
    std::vector<VehicleNode>     m_SavedVehicleNodes;
    TrafficServices              m_SavedTraffic{};
    float                        m_SavedSphereTest = 0.0f;
};

// What each mode places in the fixture city (a bank, three gang
// headquarters, no vigilante headquarters): the buildings and the traveller
// always, and each mode's own people and vehicles.
TEST_F(PopulationTest, EachModePlacesItsOwnCountsAndTypes)
{
    struct ModeCase
    {
        int32_t mode;
        int     vigilantes;
        int     criminals;
        int     robbers;
        int     gangMembers;
        int     policeCars;
        int     officers;
        int     getaway;
    };
    const ModeCase cases[] = {
        { kGameModeVigilante, 1, 6, 0, 0, 0, 0, 0 },
        { kGameModeBankHeist, 0, 0, 4, 0, 7, 14, 1 },
        { kGameModeGangWar, 0, 0, 0, 9, 0, 0, 0 },
        { kGameModeOpenCity, 0, 6, 0, 0, 0, 0, 0 },
        { 4, 0, 0, 0, 0, 0, 0, 0 },
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Populate(c.mode);
        EXPECT_EQ(CountTypes(POPULATION_VIGILANTE, POPULATION_VIGILANTE), c.vigilantes);
        EXPECT_EQ(CountTypes(POPULATION_CRIMINAL, POPULATION_CRIMINAL), c.criminals);
        EXPECT_EQ(CountTypes(POPULATION_ROBBER_LEADER, POPULATION_ROBBER_WEST), c.robbers);
        EXPECT_EQ(CountTypes(POPULATION_GANG0_BASE, POPULATION_GANG2_BASE + 2), c.gangMembers);
        EXPECT_EQ(EntitiesOfType(POLICE_TYPE_CAR).size() + EntitiesOfType(POLICE_TYPE_VAN).size(),
                  static_cast<size_t>(c.policeCars));
        // Two officers a car, three SWAT officers a van.
        EXPECT_EQ(CountTypes(POLICE_TYPE_OFFICER_A, TRAFFIC_TYPE_SWAT_LEADER),
                  c.officers + static_cast<int>(EntitiesOfType(POLICE_TYPE_VAN).size()));
        EXPECT_EQ(CountTypes(POPULATION_GETAWAY_VEHICLE, POPULATION_GETAWAY_VEHICLE), c.getaway);
        EXPECT_EQ(CountTypes(POPULATION_BANK, POPULATION_BANK), 1);
        EXPECT_EQ(CountTypes(POPULATION_BANK_ROW_ITEM, POPULATION_BANK_ROW_ITEM), 4);
        EXPECT_EQ(CountTypes(POPULATION_GANG_HQ, POPULATION_GANG_HQ), 3);
        EXPECT_EQ(CountTypes(POPULATION_VIGILANTE_HQ, POPULATION_VIGILANTE_HQ), 0);
        EXPECT_EQ(CountTypes(POPULATION_TRAVELLER, POPULATION_TRAVELLER), 1);
        EXPECT_TRUE(ConsoleHas("PLACING CITY ENTITIES..."));
    }
}

// The vigilante stands at the default point (no headquarters), is the
// player's, with his cash, and does not roam.
TEST_F(PopulationTest, TheVigilanteIsThePlayersWithHisCash)
{
    Populate(kGameModeVigilante);
    const std::vector<CBaseEntity*> vigilantes = EntitiesOfType(POPULATION_VIGILANTE);
    ASSERT_EQ(vigilantes.size(), 1u);
    const CBaseEntity* v = vigilantes[0];
    EXPECT_EQ(g_pControlledEntity, v);
    EXPECT_FLOAT_EQ(v->m_vPosition.x, kVigilanteDefaultX);
    EXPECT_FLOAT_EQ(v->m_vPosition.y, kVigilanteHeight);
    EXPECT_FLOAT_EQ(v->m_vPosition.z, kVigilanteDefaultZ);
    EXPECT_EQ(v->m_Team, 0);
    EXPECT_EQ(v->m_Cash, kVigilanteStartingCash);
    EXPECT_FALSE(v->m_bMayRoam);
}

// The robbers stand in their row north of the bank, armed, the leader under
// control and the others following him; the getaway vehicle stands at one of
// its two points with its marker.
TEST_F(PopulationTest, BankHeistPlacesTheRobbersAndTheGetawayVehicle)
{
    Populate(kGameModeBankHeist);
    const D3DXVECTOR3 bank = g_SpecialBuildings.bankPosition;
    const struct { int32_t type; float dx; } row[] = {
        { POPULATION_ROBBER_LEADER, 0.0f }, { POPULATION_ROBBER_EAST, 25.0f },
        { POPULATION_ROBBER_WEST, -25.0f }, { POPULATION_ROBBER_FAR_EAST, 50.0f },
    };
    const CBaseEntity* leader = nullptr;
    for (const auto& r : row)
    {
        SCOPED_TRACE(r.type);
        const std::vector<CBaseEntity*> found = EntitiesOfType(r.type);
        ASSERT_EQ(found.size(), 1u);
        const CBaseEntity* robber = found[0];
        EXPECT_FLOAT_EQ(robber->m_vPosition.x, bank.x + r.dx);
        EXPECT_FLOAT_EQ(robber->m_vPosition.y, kPopulationGroundHeight);
        EXPECT_FLOAT_EQ(robber->m_vPosition.z, bank.z + kRobberOffsetZ);
        EXPECT_EQ(robber->m_Inventory[0].m_Weapon, WEAPON_M4_RIFLE);
        EXPECT_EQ(robber->m_Team, 0);
        EXPECT_EQ(robber->m_Cash, 0);
        EXPECT_FALSE(robber->m_bMayRoam);
        if (r.type == POPULATION_ROBBER_LEADER)
            leader = robber;
        else
            EXPECT_EQ(robber->m_pLockedTarget, leader);
    }
    EXPECT_EQ(g_pControlledEntity, leader);

    const std::vector<CBaseEntity*> vans = EntitiesOfType(POPULATION_GETAWAY_VEHICLE);
    ASSERT_EQ(vans.size(), 1u);
    const D3DXVECTOR3 p = vans[0]->m_vPosition;
    const bool first = p.x == -80.3f && p.z == -1253.4f;
    const bool second = p.x == -851.0f && p.z == -1741.0f;
    EXPECT_TRUE(first || second) << p.x << ", " << p.z;
    EXPECT_EQ(g_GetawayVan, vans[0]->m_ID);
    EXPECT_EQ(ResolveEntityRef(g_PlacedSpecialEntities.m_GetawayVehicle), vans[0]);
    EXPECT_EQ(g_EntityRenderRecords[0].m_nKind, 5);
    EXPECT_EQ(g_EntityRenderRecords[0].m_nOwner, vans[0]->m_ID);
}

// The police around the bank stand on vehicle nodes 50 to 350 from it
// (give or take their jitter), each clear of the police cars before it, with
// armed crews who are not hostile yet.
TEST_F(PopulationTest, BankHeistPoliceStandAroundTheBank)
{
    Populate(kGameModeBankHeist);
    const D3DXVECTOR3 bank = g_SpecialBuildings.bankPosition;
    std::vector<CBaseEntity*> cars = EntitiesOfType(POLICE_TYPE_CAR);
    for (CBaseEntity* van : EntitiesOfType(POLICE_TYPE_VAN))
        cars.push_back(van);
    ASSERT_EQ(cars.size(), 7u);
    // In the order they came: each keeps the clearance from every police car
    // (not van) already there.
    std::sort(cars.begin(), cars.end(), [](const CBaseEntity* a, const CBaseEntity* b) { return a->m_ID < b->m_ID; });
    for (size_t i = 0; i < cars.size(); ++i)
    {
        const float d = GroundDistance(cars[i]->m_vPosition, bank);
        EXPECT_GE(d, kBankPoliceMinDistance - 15.0f);
        EXPECT_LE(d, kBankPoliceMaxDistance + 15.0f);
        for (size_t j = 0; j < i; ++j)
            if (cars[j]->m_Type == POLICE_TYPE_CAR)
                EXPECT_GE(GroundDistance(cars[i]->m_vPosition, cars[j]->m_vPosition), kBankPoliceClearance);
    }
    for (int32_t type : { POLICE_TYPE_OFFICER_A, POLICE_TYPE_OFFICER_B })
        for (const CBaseEntity* officer : EntitiesOfType(type))
        {
            EXPECT_EQ(officer->m_Team, kPoliceTeam);
            EXPECT_EQ(officer->m_Inventory[0].m_Weapon, WEAPON_USP_PISTOL);
            EXPECT_EQ(officer->m_pTarget, nullptr);
        }
}

// Without a bank in this run no robbers are placed and no police are sent,
// not even around the bank of the run before; the getaway vehicle still is.
TEST_F(PopulationTest, WithoutABankNoRobbersAndNoPoliceAroundAStaleBank)
{
    Populate(kGameModeBankHeist);
    ASSERT_EQ(EntitiesOfType(POLICE_TYPE_CAR).size() + EntitiesOfType(POLICE_TYPE_VAN).size(), 7u);

    g_SpecialBuildings.bankIndex = -1;   // its position stays that of the run before
    ClearConsole();
    Populate(kGameModeBankHeist);
    EXPECT_TRUE(ConsoleHas("ERROR! No Dezu Vudo Bank found, while bank heist mode set!"));
    EXPECT_EQ(CountTypes(POPULATION_ROBBER_LEADER, POPULATION_ROBBER_WEST), 0);
    EXPECT_EQ(EntitiesOfType(POLICE_TYPE_CAR).size() + EntitiesOfType(POLICE_TYPE_VAN).size(), 0u);
    EXPECT_EQ(CountTypes(POLICE_TYPE_OFFICER_A, POLICE_TYPE_OFFICER_B), 0);
    EXPECT_EQ(EntitiesOfType(POPULATION_BANK).size(), 0u);
    EXPECT_EQ(EntitiesOfType(POPULATION_GETAWAY_VEHICLE).size(), 1u);
    EXPECT_EQ(g_pControlledEntity, nullptr);
}

// Gang War: three members of each of the gangs 0 to 2, of the gang's types
// and weapons, near their headquarters, with the headquarters' markers;
// every one of the seven gangs gets its cash.
TEST_F(PopulationTest, GangWarPlacesThreeMembersPerGangAndEveryGangsCash)
{
    for (int32_t& cash : g_GangCash)
        cash = 7;
    Populate(kGameModeGangWar);
    for (int32_t cash : g_GangCash)
        EXPECT_EQ(cash, kGangStartingCash);
    const int32_t bases[3] = { POPULATION_GANG0_BASE, POPULATION_GANG1_BASE, POPULATION_GANG2_BASE };
    const int32_t weapons[3] = { WEAPON_M4_RIFLE, WEAPON_USP_PISTOL, WEAPON_AK47_RIFLE };
    for (int gang = 0; gang < 3; ++gang)
    {
        SCOPED_TRACE(gang);
        const D3DXVECTOR3 hq = g_SpecialBuildings.gangHqPositions[gang];
        for (int member = 0; member < 3; ++member)
        {
            const std::vector<CBaseEntity*> found = EntitiesOfType(bases[gang] + member);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0]->m_Team, gang);
            EXPECT_EQ(found[0]->m_Inventory[0].m_Weapon, weapons[member]);
            EXPECT_FALSE(found[0]->m_bMayRoam);
            EXPECT_LE(GroundDistance(found[0]->m_vPosition, hq), kGangMemberNodeRadius);
        }
        const CEntityRenderRecord& marker = g_EntityRenderRecords[gang];
        EXPECT_EQ(marker.m_nKind, 3);
        EXPECT_EQ(marker.m_nTeam, gang);
        EXPECT_EQ(marker.m_nOwner, -1);
        EXPECT_FLOAT_EQ(marker.m_vPosition.x, hq.x - 10.0f);
        EXPECT_FLOAT_EQ(marker.m_vPosition.z, hq.z - 25.0f);
        EXPECT_EQ(g_GangHeadquarters[gang], ResolveEntityRef(g_PlacedSpecialEntities.m_GangHq[gang])->m_ID);
    }
}

// With the vigilante under control every criminal stands 500 to 1000 from
// him on the ground, armed and of team 1.
TEST_F(PopulationTest, CriminalsStandWithinReachOfThePlayer)
{
    Populate(kGameModeVigilante);
    ASSERT_NE(g_pControlledEntity, nullptr);
    const std::vector<CBaseEntity*> criminals = EntitiesOfType(POPULATION_CRIMINAL);
    ASSERT_EQ(criminals.size(), 6u);
    for (const CBaseEntity* c : criminals)
    {
        const float d = GroundDistance(c->m_vPosition, g_pControlledEntity->m_vPosition);
        EXPECT_GE(d, kCriminalMinDistance);
        EXPECT_LE(d, kCriminalMaxDistance);
        EXPECT_EQ(c->m_Team, 1);
        EXPECT_EQ(c->m_Inventory[0].m_Weapon, WEAPON_USP_PISTOL);
    }
}

// When every pedestrian node lies too near the player, each criminal costs
// 500 re-draws more than when every node lies within reach, and stands at a
// node all the same.
TEST_F(PopulationTest, CriminalsNearThePlayerAreDrawnFiveHundredTimesMore)
{
    auto nodesAt = [](float distance) {
        std::vector<HumanNode> nodes;
        for (int i = 0; i < 5; ++i)
        {
            HumanNode node = {};
            node.x = kVigilanteDefaultX + distance;
            node.y = kPopulationGroundHeight;
            node.z = kVigilanteDefaultZ + 10.0f * i;
            nodes.push_back(node);
        }
        return nodes;
    };
    // The draws a Vigilante reset takes, counted by where the generator
    // stands after it: three values in a row name the place.
    auto drawsWith = [](const std::vector<HumanNode>& nodes) {
        g_HumanNodes = nodes;
        sys::srand(99);
        g_CurrentGameplayMode = kGameModeVigilante;
        PlaceCityEntities(SavedWorldState());
        const int next[3] = { sys::rand(), sys::rand(), sys::rand() };
        sys::srand(99);
        int window[3] = { sys::rand(), sys::rand(), sys::rand() };
        for (int draws = 0; draws < 100000; ++draws)
        {
            if (window[0] == next[0] && window[1] == next[1] && window[2] == next[2])
                return draws;
            window[0] = window[1];
            window[1] = window[2];
            window[2] = sys::rand();
        }
        return -1;
    };
    const std::vector<HumanNode> inReach = nodesAt(700.0f);
    const int reachable = drawsWith(inReach);
    const std::vector<HumanNode> near = nodesAt(100.0f);
    const int tooNear = drawsWith(near);
    ASSERT_GE(reachable, 0);
    ASSERT_GE(tooNear, 0);
    EXPECT_EQ(tooNear - reachable, kCriminals * kCriminalRedraws);
    const std::vector<CBaseEntity*> criminals = EntitiesOfType(POPULATION_CRIMINAL);
    EXPECT_EQ(criminals.size(), 6u);
    for (const CBaseEntity* c : criminals)
        EXPECT_TRUE(std::any_of(near.begin(), near.end(), [c](const HumanNode& n) {
            return n.x == c->m_vPosition.x && n.z == c->m_vPosition.z;
        }));
}

// A city without pedestrian nodes gets no criminals, and says so.
TEST_F(PopulationTest, ACityWithoutPedestrianNodesGetsNoCriminals)
{
    g_HumanNodes.clear();
    Populate(kGameModeVigilante);
    EXPECT_EQ(EntitiesOfType(POPULATION_CRIMINAL).size(), 0u);
    EXPECT_EQ(EntitiesOfType(POPULATION_VIGILANTE).size(), 1u);
    EXPECT_TRUE(ConsoleHas("no pedestrian nodes"));
}

// The reset's steps in their order; the navigation mesh is imported when
// its file is there and computed otherwise.
TEST_F(PopulationTest, TheResetRunsItsStepsInOrder)
{
    for (bool cached : { false, true })
    {
        SCOPED_TRACE(cached);
        if (cached)
            m_pHarness->Root().WriteFile("data/cache/NavMeshOutput.dat", "nav");
        g_Steps.clear();
        Populate(kGameModeVigilante);
        const char* navigation = cached ? "ImportNavMesh" : "ComputeNavMesh";
        const char* order[] = { "ResetSpawnZoneOutlines", "ClearDecalPool",        "ApplyWorldState",
                                "AddStaticGeometry",      navigation,              "RebuildEventTriggers",
                                "GenerateInteriorLights", "SetWeatherCondition",   "SetTeamSkins",
                                "LinkEntitiesToCells",    "GenerateCityMarkers",   "LoadCachedEnvironment",
                                "EnterFPSMode" };
        for (size_t i = 1; i < std::size(order); ++i)
            EXPECT_LT(StepIndex(order[i - 1]), StepIndex(order[i])) << order[i - 1] << " before " << order[i];
        EXPECT_EQ(StepIndex(cached ? "ComputeNavMesh" : "ImportNavMesh"), -1);
        EXPECT_GE(StepIndex("ResetSpawnZoneOutlines"), 0);
    }
}

// A cache that gives no mesh, or is no file at all, is set aside with its
// bytes under a new name, and the mesh is computed again as on a first start;
// an earlier set-aside cache is kept.
TEST_F(PopulationTest, ARefusedNavigationCacheIsSetAsideAndComputedAgain)
{
    const TempRoot& root = m_pHarness->Root();
    root.WriteFile("data/cache/NavMeshOutput.dat.refused", "older");
    struct Case { const char* contents; bool imported; };
    const Case kCases[] = { { "damaged", true }, { nullptr, false } };   // nullptr: a pipe
    int setAside = 2;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.imported);
        const std::string cache = root.Native("data/cache/NavMeshOutput.dat");
        if (c.contents)
            root.WriteFile("data/cache/NavMeshOutput.dat", c.contents);
        else
            ASSERT_EQ(mkfifo(cache.c_str(), 0600), 0);
        sys::ForgetCachedListings();
        g_Steps.clear();
        Populate(kGameModeVigilante);
        EXPECT_EQ(StepIndex("ImportNavMesh") >= 0, c.imported);
        EXPECT_GE(StepIndex("ComputeNavMesh"), 0);
        const std::string aside = "data/cache/NavMeshOutput.dat.refused" + std::to_string(setAside);
        EXPECT_FALSE(std::filesystem::exists(cache));
        EXPECT_TRUE(ConsoleHas("set aside as 'data\\cache\\NavMeshOutput.dat.refused" + std::to_string(setAside)));
        if (c.contents)
            EXPECT_EQ(root.ReadFile(aside), c.contents);
        else
            EXPECT_TRUE(std::filesystem::is_fifo(root.Native(aside)));
        ++setAside;
    }
    EXPECT_EQ(root.ReadFile("data/cache/NavMeshOutput.dat.refused"), "older");
}

// While a server provides the entities, or the editor edits, the reset
// places the environment and the special buildings but no population.
TEST_F(PopulationTest, NoPopulationWhileConnectedOrEditing)
{
    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE(which);
        Services().connected = which == 0;
        Services().editor = which == 1;
        ClearConsole();
        Populate(kGameModeVigilante);
        EXPECT_EQ(CountEntities(), 1 + 4 + 3);   // bank, its row, gang headquarters
        EXPECT_EQ(EntitiesOfType(POPULATION_TRAVELLER).size(), 0u);
        EXPECT_FALSE(ConsoleHas("PLACING CITY ENTITIES..."));
        EXPECT_TRUE(ConsoleHas("PLACING ENVIRONMENT ENTITIES..."));
    }
}

// Both team spawn points, when both are set, stand at one height; and the
// reflection test sphere comes only with its console variable at 2.
TEST_F(PopulationTest, SpawnPointsAreLevelledAndTheTestSphereIsOptional)
{
    g_TeamSpawnSquares[0].m_vPoint = D3DXVECTOR3(10.0f, 0.0f, 10.0f);
    g_TeamSpawnSquares[1].m_vPoint = D3DXVECTOR3(20.0f, 5.0f, 20.0f);
    gv_sphere_reflection_test = 1.0f;
    Populate(kGameModeOpenCity);
    EXPECT_FLOAT_EQ(g_TeamSpawnSquares[0].m_vPoint.y, kTeamSpawnHeight);
    EXPECT_FLOAT_EQ(g_TeamSpawnSquares[1].m_vPoint.y, kTeamSpawnHeight);
    EXPECT_EQ(EntitiesOfType(POPULATION_REFLECTION_TEST).size(), 0u);

    g_TeamSpawnSquares[1].m_vPoint = D3DXVECTOR3(kSpawnPointUnset, 5.0f, 0.0f);
    g_TeamSpawnSquares[0].m_vPoint.y = 7.0f;
    gv_sphere_reflection_test = 2.0f;
    Populate(kGameModeOpenCity);
    EXPECT_FLOAT_EQ(g_TeamSpawnSquares[0].m_vPoint.y, 7.0f);
    const std::vector<CBaseEntity*> spheres = EntitiesOfType(POPULATION_REFLECTION_TEST);
    ASSERT_EQ(spheres.size(), 1u);
    EXPECT_EQ(ResolveEntityRef(g_ReflectionSphere), spheres[0]);
}

// The special buildings' entities are kept by reference: once one is gone
// the reference is empty, even when its slot holds another entity.
TEST_F(PopulationTest, SpecialBuildingReferencesGoStaleSafely)
{
    Populate(kGameModeOpenCity);
    CBaseEntity* bank = ResolveEntityRef(g_PlacedSpecialEntities.m_Bank);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->m_Type, POPULATION_BANK);
    const int32_t slot = bank->m_ID;
    RemoveEntity(g_pEntities[slot], false);
    ASSERT_NE(m_pHarness->Spawn(kTypeProp, kHarnessSpawnPoint, 255, true, slot), nullptr);
    EXPECT_EQ(ResolveEntityRef(g_PlacedSpecialEntities.m_Bank), nullptr);
}

// The render records built from the placed entities: one per field generator
// and base shield, from record 0 upward, and a report of what does not fit.
class EntityRenderRecordBuild : public LoggedRootTest
{
protected:
    void TearDown() override
    {
        for (const std::unique_ptr<CBaseEntity>& entity : m_Entities)
            g_pEntities[entity->m_ID] = nullptr;
        m_Entities.clear();
        for (CEntityRenderRecord& r : g_EntityRenderRecords)
            r = CEntityRenderRecord();
        LoggedRootTest::TearDown();
    }

    CBaseEntity* Place(int slot, int type)
    {
        m_Entities.push_back(std::make_unique<CBaseEntity>());
        CBaseEntity* e = m_Entities.back().get();
        e->m_ID = slot;
        e->m_Type = static_cast<int16_t>(type);
        g_pEntities[slot] = e;
        return e;
    }

    std::vector<std::unique_ptr<CBaseEntity>> m_Entities;
};

TEST_F(EntityRenderRecordBuild, BuildRecordsFromTheEntities)
{
    BuildEntityRenderRecords();
    for (const CEntityRenderRecord& r : g_EntityRenderRecords)
        ASSERT_EQ(r.m_nKind, 0);

    Place(3, 36)->m_Team = 2;
    Place(5, 66);
    Place(7, 12);
    BuildEntityRenderRecords();
    const CEntityRenderRecord& shield = g_EntityRenderRecords[0];
    EXPECT_EQ(shield.m_nKind, 3);
    EXPECT_EQ(shield.m_nOwner, 3);
    EXPECT_FLOAT_EQ(shield.m_fScale, 488.0f);
    EXPECT_EQ(shield.m_nTeam, 2);
    EXPECT_EQ(shield.m_vPosition, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(g_EntityRenderRecords[1].m_nKind, 2);
    EXPECT_EQ(g_EntityRenderRecords[1].m_nMarkerColour, 2);
    EXPECT_EQ(g_EntityRenderRecords[2].m_nKind, 0);

    // More volumes than records: the table fills and the rest are reported.
    for (int slot = 100; slot < 400; ++slot)
        Place(slot, 65);
    BuildEntityRenderRecords();
    for (const CEntityRenderRecord& r : g_EntityRenderRecords)
    {
        ASSERT_NE(r.m_nKind, 0);
        if (r.m_nKind == 1)
        {
            EXPECT_TRUE(r.m_nMarkerColour == 1 || r.m_nMarkerColour == 2);
        }
    }
    EXPECT_NE(Log().find("47 effect volumes do not fit the 255 entity render records"), std::string::npos);
}
