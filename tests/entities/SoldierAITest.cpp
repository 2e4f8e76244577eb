// The computer control of soldiers: civilians on their street route flee a
// speeding car and a gunman, police lock onto an armed member of team 0,
// soldiers fire in bursts and scan within the frame's budget, and the turn,
// mobility and aggression rules around them.
#include "tests/entities/SoldierHarness.h"

#include "city/StreetNodes.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "entities/EntityPath.h"
#include "entities/EntityTable.h"
#include "entities/SoldierAI.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/GameplayEvents.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Every soldier in these tests spawns here, and its y is also the height SetUp gives each
    // pavement node, so a walker's route stays level with where he stands.
    const D3DXVECTOR3 kAt(0.0f, 1523.5f, 0.0f);
    // SetUp gives both of these types human physics, so the harness spawns them as soldiers that
    // the police and gang tests can tell apart by type.
    const int32_t kGangType = 150;
    const int32_t kPoliceType = 160;

    // Holds one call of the Police service. Tests compare kind with the POLICE_REPORT_ values and
    // attacker with the m_ID of the entity that caused the report.
    struct PoliceReport
    {
        int32_t     kind;
        D3DXVECTOR3 position;
        int32_t     attacker;
    };

    // Everything the recording services saw during one test. Cases reset it with m_AI = AIRecord()
    // after spawning, so each count starts at zero for that case. sightClear and onLane are not
    // records: they are inputs that decide what Sight and OnLane answer.
    struct AIRecord
    {
        std::vector<std::pair<int32_t, D3DXVECTOR3>> paths;   // soldier slot and goal
        std::vector<PoliceReport>                    reports;
        std::vector<int32_t>                         reactions;
        std::vector<std::string>                     popups;
        int                                          demands = 0;
        bool                                         sightClear = true;
        bool                                         onLane = false;
    };
    // The services are plain function pointers and cannot capture, so they reach the record
    // through this pointer. SetUp points it at the fixture's m_AI and TearDown sets it back to
    // null, so the services may only run between the two.
    AIRecord* s_pAI = nullptr;

    // A straight path from the soldier to the goal, installed as SetPath
    // installs one.
    int32_t StraightPath(CBaseEntity* s, const D3DXVECTOR3& goal)
    {
        // The goal is recorded before the path is built. The roam, flee and flag tests count
        // decisions with paths.size() and read each goal from here.
        s_pAI->paths.push_back({ s->m_ID, goal });
        const D3DXVECTOR3 points[2] = { s->m_vPosition, goal };
        const D3DXVECTOR3 leg = goal - s->m_vPosition;
        // The path has two points and a length for each. For example, from kAt to kAt + (0, 0,
        // -300) the lengths are {300, 0}, so the last point has no leg after it.
        const float lengths[2] = { D3DXVec3Length(&leg), 0.0f };
        // Releases whatever path the soldier held before the new one takes m_pPath.
        s->FreePath();
        s->m_pPath = NewPath(0, 1, points, lengths);
        s->m_vPathStart = s->m_vPosition;
        s->m_vPathGoal = goal;
        s->m_PathIndex = 0;
        // Both path timers start now. PathWithoutAWaypointForSixSecondsIsDropped measures its six
        // seconds from this moment.
        s->m_PathTimers[0] = s->m_PathTimers[1] = GetTimerTime();
        return 1;
    }
    // The endpoints and ids are ignored. Sight is clear unless a test clears sightClear.
    bool Sight(const D3DXVECTOR3&, const D3DXVECTOR3&, int32_t, int32_t) { return s_pAI->sightClear; }
    // RoamingAvoidsRoadLanes flips this flag to make every candidate roam point count as lying on
    // a lane.
    bool OnLane(float, float) { return s_pAI->onLane; }
    // Team 0's base is at x = -500 and any other team's at x = +500, and the call always succeeds.
    // The flag test expects the carrier's last goal near -500.
    bool TeamBase(int32_t team, D3DXVECTOR3* point)
    {
        *point = D3DXVECTOR3(team == 0 ? -500.0f : 500.0f, 1523.5f, 0.0f);
        return true;
    }
    bool Outdoors() { return false; }
    bool NotDedicated() { return false; }
    // These four record their arguments and do nothing else, so tests assert on what the AI asked
    // for rather than on any effect.
    void Reaction(int32_t kind, const D3DXVECTOR3&) { s_pAI->reactions.push_back(kind); }
    void Demand(const D3DXVECTOR3&) { ++s_pAI->demands; }
    void Popup(const char* text, int32_t, double, int32_t) { s_pAI->popups.push_back(text); }
    void Police(int32_t kind, const D3DXVECTOR3& position, int32_t attacker)
    {
        s_pAI->reports.push_back({ kind, position, attacker });
    }

    // The table is filled by position, so the pointers must follow the order of the fields in
    // SoldierAIServices. Swapping two of them with the same signature would still compile.
    const SoldierAIServices kRecordingAIServices = {
        &StraightPath, &Sight, &OnLane, &TeamBase, &Outdoors, &NotDedicated, &Reaction, &Demand, &Popup, &Police,
    };

    // Distance in the ground plane, ignoring height. For example, points at (3, y1, 4) and (0, y2,
    // 0) are 5 apart whatever y1 and y2 are.
    float Ground(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return std::hypot(a.x - b.x, a.z - b.z);
    }
}

class SoldierAITest : public SoldierTest
{
protected:
    void SetUp() override
    {
        // The base harness is set up first, then the recording services are installed over it.
        // TearDown puts kGameSoldierAIServices back.
        SoldierTest::SetUp();
        s_pAI = &m_AI;
        g_SoldierAIServices = kRecordingAIServices;
        // The street nodes are global. They are saved here and restored in TearDown, so the
        // pavement built below never leaks into other tests.
        m_SavedNodes = g_HumanNodes;
        // Aggression starts at 0, where soldiers neither roam nor fight. Tests that need either
        // behaviour raise it themselves.
        gv_ai_aggression = 0.0f;
        m_pHarness->SetPhysicsType(kGangType, kPhysicsHuman);
        m_pHarness->SetPhysicsType(kPoliceType, kPhysicsHuman);
        // A pavement of three nodes along -z, 100 apart.
        g_HumanNodes.clear();
        // Nodes 0, 1 and 2 sit at z = 0, -100 and -200. Node 2 has no forward node and node 0 has
        // no backward one, which is why the walker test expects a turn back to node 1 after node
        // 2.
        for (int i = 0; i < 3; ++i)
        {
            HumanNode n{};
            n.x = 0.0f;
            n.y = kAt.y;
            n.z = -100.0f * static_cast<float>(i);
            n.forwardNode = i < 2 ? i + 1 : -1;
            n.backwardNode = i > 0 ? i - 1 : -1;
            n.index = i;
            g_HumanNodes.push_back(n);
        }
    }

    void TearDown() override
    {
        // Clears the seat rows that MakeTruck writes for driven trucks before the base fixture
        // tears down.
        ResetVehicleSeats();
        g_HumanNodes = m_SavedNodes;
        g_SoldierAIServices = kGameSoldierAIServices;
        s_pAI = nullptr;
        SoldierTest::TearDown();
    }

    CSoldierEntity* MakeOf(int32_t type, const D3DXVECTOR3& at, uint8_t team, int32_t weapon)
    {
        // Returns null when the spawned entity is not a soldier, and callers assert on that.
        CSoldierEntity* s = dynamic_cast<CSoldierEntity*>(m_pHarness->Spawn(type, at, team));
        if (s == nullptr)
            return nullptr;
        const WeaponDefinition& row = GetWeaponDefinition(weapon);
        // The weapon goes into slot 0 with a full clip and full reserve, and that slot is made
        // current. A WEAPON_NONE soldier counts as empty-handed in the police and retaliation
        // cases.
        s->m_Inventory[0] = InventorySlot{ weapon, row.m_ClipSize, row.m_MaxReserve, {} };
        s->m_CurrentSlot = 0;
        s->m_RandomFactor = 1.0f;
        // The expected headings in the turn test are measured from this heading of 0.
        s->SetHeading(0.0f);   // faces -z
        return s;
    }

    // A civilian (or another type) walking the pavement from node 0.
    CSoldierEntity* MakeWalker(int32_t type = kTypeCivilian)
    {
        // Team 255 is the case that HitSoldierTurnsOnAnAttackerOfAnotherTeamOnlyAtAggressionTwo
        // calls no team.
        CSoldierEntity* s = MakeOf(type, kAt, 255, WEAPON_NONE);
        if (s == nullptr)
            return nullptr;
        // He follows the pavement from node 0. A zero random offset keeps him exactly on the node
        // line, so the node sequence and the distances stay the same on every run.
        s->m_bFollowsStreetNodes = true;
        s->m_StreetNode = 0;
        s->m_bRandomChoice = true;
        s->m_vRandomOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return s;
    }

    // A truck at the offset from the point, with a driver when asked.
    CBaseEntity* MakeTruck(const D3DXVECTOR3& at, float throttle, bool driven)
    {
        CBaseEntity* truck = m_pHarness->Spawn(kTypeTruck, at);
        if (truck == nullptr)
            return nullptr;
        // A driver raises the reach by half. In the flee cases, a speeding truck 18 away makes the
        // civilian flee only when driven (18 < 20.25 but 18 > 13.5), while an empty one 10 away
        // still does.
        truck->m_Size = 60.0f;   // reach 13.5, or 20.25 with a driver
        truck->m_Throttle = throttle;
        if (driven)
        {
            // The driver is placed 3000 along z, far from every civilian in the scene, and only
            // the seat row below ties him to the truck.
            CBaseEntity* driver = m_pHarness->Spawn(kTypeSoldier, at + D3DXVECTOR3(0.0f, 0.0f, 3000.0f));
            if (driver == nullptr)
                return nullptr;
            // Row 0 of the seat table makes this entity the truck's driver. ResetVehicleSeats
            // clears it between cases.
            g_SeatTable[0] = SeatEntry{ static_cast<int16_t>(truck->m_ID), static_cast<int16_t>(driver->m_ID),
                                        kSeatDriver };
        }
        return truck;
    }

    // One AI step of each soldier after the clock moved on, as the entity
    // pass gives it: the frame's scan budget starts at zero.
    void Step(const std::vector<CSoldierEntity*>& soldiers, double ms = kHarnessFrameMs)
    {
        // The clock moves first, so every timer the soldiers compare with Now() sees the new time.
        m_pHarness->Advance(ms);
        // Soldiers update in vector order while sharing this fresh budget. In
        // TargetScansStayWithinTheFramesBudget, the first soldiers use up the frame's scans and
        // the last ones wait.
        g_EntityFrameBudgets = EntityFrameBudgets();
        for (CSoldierEntity* s : soldiers)
            s->Update(0, 0);
    }

    AIRecord                m_AI;
    std::vector<HumanNode>  m_SavedNodes;
};

// ---------------------------------------------------------------------------
// Route walkers.

TEST_F(SoldierAITest, CivilianWalksHisRouteNodeByNodeAndTurnsAtTheEnd)
{
    CSoldierEntity* c = MakeWalker();
    ASSERT_NE(c, nullptr);
    std::vector<int32_t> nodes;
    // The loop stops after 900 frames or once four distinct nodes are seen. A node is added to the
    // list only when it changes, so standing on one node for many frames counts once.
    for (int frame = 0; frame < 900 && nodes.size() < 4; ++frame)
    {
        Step({ c });
        if (nodes.empty() || nodes.back() != c->m_StreetNode)
            nodes.push_back(c->m_StreetNode);
    }
    // 0 -> 1 -> 2 walking at 20 a second, then back to 1.
    EXPECT_EQ(nodes, (std::vector<int32_t>{ 0, 1, 2, 1 }));
    EXPECT_EQ(c->m_AnimIdB, AI_ANIM_WALK);
    EXPECT_NEAR(D3DXVec3Length(&c->m_vMoveVelocity), kAIWalkSpeed, 1e-3f);
}

TEST_F(SoldierAITest, CivilianFleesASpeedingCarAndShoutsAtItsDriver)
{
    struct Case
    {
        const char* name;
        float       distance;   // from the civilian, along +x
        float       throttle;
        bool        driven;
        bool        flees;
    };
    // Each row puts the truck at a distance along +x and sets its throttle and whether it has a
    // driver. flees says whether the civilian should take it as a threat.
    const Case kCases[] = {
        { "speeding, driven, 18 away", 18.0f, 10.0f, true, true },
        { "slow, driven, 5 away", 5.0f, 1.0f, true, false },
        { "speeding, empty, 18 away", 18.0f, 10.0f, false, false },
        { "speeding, empty, 10 away", 10.0f, 10.0f, false, true },
    };
    for (const Case& k : kCases)
    {
        CSoldierEntity* c = MakeWalker();
        CBaseEntity* truck = MakeTruck(kAt + D3DXVECTOR3(k.distance, 0.0f, 0.0f), k.throttle, k.driven);
        ASSERT_TRUE(c && truck) << k.name;
        // Cleared after spawning, so only calls made during the next Step are counted.
        m_AI = AIRecord();
        Step({ c });
        if (!k.flees)
        {
            EXPECT_EQ(c->m_pThreat, nullptr) << k.name;
            EXPECT_TRUE(m_AI.reports.empty()) << k.name;
        }
        else
        {
            EXPECT_EQ(c->m_pThreat, truck) << k.name;
            ASSERT_EQ(m_AI.reports.size(), 1u) << k.name;
            EXPECT_EQ(m_AI.reports[0].kind, POLICE_REPORT_RECKLESS_DRIVER);
            EXPECT_EQ(m_AI.reports[0].attacker, truck->m_ID);
            const std::string said = c->GetSpeechText();
            EXPECT_TRUE(said == "Hey! Watch it!" || said == "Learn how to drive asshole!" ||
                        said == "Watch your driving!") << said;
            ASSERT_EQ(m_AI.reactions.size(), 1u);
            EXPECT_NE(m_AI.reactions[0], CIVILIAN_REACTION_PANIC);
            // The flight goes 400 away from the point ahead of the truck.
            ASSERT_NE(c->m_pPath, nullptr) << k.name;
            // The flight goal is expected to lie kAIFleeDistance from where the path begins, and
            // farther than that from the truck.
            EXPECT_NEAR(Ground(c->m_vPathGoal, c->m_vPathStart), kAIFleeDistance, 1.0f);
            EXPECT_GT(Ground(c->m_vPathGoal, truck->m_vPosition), kAIFleeDistance);
            const float before = Ground(c->m_vPosition, truck->m_vPosition);
            for (int i = 0; i < 20; ++i)
                Step({ c });
            EXPECT_GT(Ground(c->m_vPosition, truck->m_vPosition), before + 10.0f) << k.name;
            EXPECT_NEAR(D3DXVec3Length(&c->m_vMoveVelocity), kAIRunSpeed, 1e-3f) << k.name;   // he runs
        }
        // Seats and entities are cleared so that the next case spawns into an empty world with no
        // driver rows left over.
        ResetVehicleSeats();
        RemoveAllEntities();
    }
}

TEST_F(SoldierAITest, CivilianFleeingAGunmanDoesNotRescanForEightSeconds)
{
    CSoldierEntity* c = MakeWalker();
    CSoldierEntity* gunman = MakeOf(kGangType, kAt + D3DXVECTOR3(60.0f, 0.0f, 0.0f), 1, WEAPON_M4_RIFLE);
    ASSERT_TRUE(c && gunman);
    // A shot fired in this very frame makes the gunman a threat to a civilian 60 away.
    gunman->m_LastShotTime = Now();
    Step({ c });
    EXPECT_EQ(c->m_pThreat, gunman);
    ASSERT_EQ(m_AI.reports.size(), 1u);
    EXPECT_EQ(m_AI.reports[0].kind, POLICE_REPORT_GUN);
    EXPECT_EQ(m_AI.reports[0].attacker, gunman->m_ID);
    EXPECT_EQ(m_AI.reactions, (std::vector<int32_t>{ CIVILIAN_REACTION_PANIC }));
    const std::string said = c->GetSpeechText();
    EXPECT_TRUE(said == "He has a fucking gun!" || said == "Holy shit! Run!") << said;

    // The gunman keeps firing close by, but the flight is not re-decided
    // before eight seconds have passed.
    const double fled = c->m_FleeUntil;
    // Each frame the gunman fires again and is kept 60 from the fleeing civilian, so only the
    // eight-second rule can hold back a second report. The 20 frames that follow cross that limit.
    for (int i = 0; i < 230; ++i)
    {
        gunman->m_LastShotTime = Now();
        gunman->m_vPosition = c->m_vPosition + D3DXVECTOR3(60.0f, 0.0f, 0.0f);
        Step({ c });
    }
    EXPECT_LT(Now() - fled, 8000.0);
    EXPECT_EQ(m_AI.reports.size(), 1u);
    for (int i = 0; i < 20; ++i)
    {
        gunman->m_LastShotTime = Now();
        gunman->m_vPosition = c->m_vPosition + D3DXVECTOR3(60.0f, 0.0f, 0.0f);
        Step({ c });
    }
    EXPECT_EQ(m_AI.reports.size(), 2u);
}

TEST_F(SoldierAITest, PoliceLockOntoAnArmedGangMemberOfTeamZeroAndDemandSurrender)
{
    struct Case
    {
        const char* name;
        uint8_t     team;
        int32_t     weapon;
        double      firedAgo;
        float       distance;
        bool        locks;
    };
    // Each row after the first changes one condition of the first: team, time since the shot,
    // weapon or distance. Only the first row should make the police lock on.
    const Case kCases[] = {
        { "armed team-0 gunman who just fired", 0, WEAPON_M4_RIFLE, 1000.0, 120.0f, true },
        { "team 1", 1, WEAPON_M4_RIFLE, 1000.0, 120.0f, false },
        { "fired 9 s ago", 0, WEAPON_M4_RIFLE, 9000.0, 120.0f, false },
        { "empty hands", 0, WEAPON_NONE, 1000.0, 120.0f, false },
        { "250 away", 0, WEAPON_M4_RIFLE, 1000.0, 250.0f, false },
    };
    for (const Case& k : kCases)
    {
        CSoldierEntity* police = MakeWalker(kPoliceType);
        CSoldierEntity* gunman = MakeOf(kGangType, kAt + D3DXVECTOR3(k.distance, 0.0f, 0.0f), k.team, k.weapon);
        ASSERT_TRUE(police && gunman) << k.name;
        police->m_CameraDistance = 100.0f;
        // Step advances one frame before the update, so at the update the shot is exactly firedAgo
        // old. For example, 9000 makes the shot 9 s old.
        gunman->m_LastShotTime = Now() + kHarnessFrameMs - k.firedAgo;
        m_AI = AIRecord();
        Step({ police });
        if (k.locks)
        {
            EXPECT_EQ(police->m_pTarget, gunman) << k.name;
            EXPECT_EQ(police->m_pLockedTarget, gunman) << k.name;
            EXPECT_STREQ(police->GetSpeechText(), "Freeze!");
            EXPECT_EQ(m_AI.demands, 1);
        }
        else
        {
            EXPECT_EQ(police->m_pTarget, nullptr) << k.name;
            EXPECT_EQ(m_AI.demands, 0) << k.name;
        }
        // Police never flee and never report.
        EXPECT_EQ(police->m_pThreat, nullptr) << k.name;
        EXPECT_TRUE(m_AI.reports.empty()) << k.name;
        RemoveAllEntities();
    }
}

TEST_F(SoldierAITest, PoliceDropATargetMoreThan1400Away)
{
    CSoldierEntity* police = MakeWalker(kPoliceType);
    // The gunman is 1500 away, more than the 1400 at which police keep a target, so the target set
    // below should be dropped on the first step.
    CSoldierEntity* gunman = MakeOf(kGangType, kAt + D3DXVECTOR3(1500.0f, 0.0f, 0.0f), 0, WEAPON_M4_RIFLE);
    ASSERT_TRUE(police && gunman);
    police->SetTarget(gunman, 1);
    Step({ police });
    EXPECT_EQ(police->m_pTarget, nullptr);
}

TEST_F(SoldierAITest, ThreatThatIsRemovedLeavesNoDanglingReference)
{
    CSoldierEntity* c = MakeWalker();
    CSoldierEntity* gunman = MakeOf(kGangType, kAt + D3DXVECTOR3(60.0f, 0.0f, 0.0f), 1, WEAPON_M4_RIFLE);
    ASSERT_TRUE(c && gunman);
    gunman->m_LastShotTime = Now();
    // A locked target is set as well, so the removal below is checked to clear both pointers to
    // the gunman.
    c->m_pLockedTarget = gunman;
    Step({ c });
    ASSERT_EQ(c->m_pThreat, gunman);
    RemoveEntity(g_pEntities[gunman->m_ID], false);
    EXPECT_EQ(c->m_pThreat, nullptr);
    EXPECT_EQ(c->m_pLockedTarget, nullptr);
    for (int i = 0; i < 10; ++i)
        Step({ c });   // the flight goes on without its threat
}

// ---------------------------------------------------------------------------
// Fighting.

TEST_F(SoldierAITest, SoldierFiresBurstsOfTheWeaponsSizeAndRestsBetweenThem)
{
    // At aggression 2 soldiers fight. The enemy is unarmed, so only the shooter fires.
    gv_ai_aggression = 2.0f;
    GiveWeaponModel(WEAPON_M4_RIFLE);
    CSoldierEntity* shooter = MakeOf(kTypeSoldier, kAt, 1, WEAPON_M4_RIFLE);
    // Within 20 of its goal the shooter stays where it stands.
    CSoldierEntity* enemy = MakeOf(kTypeSoldier, kAt + D3DXVECTOR3(0.0f, 0.0f, -15.0f), 0, WEAPON_NONE);
    ASSERT_TRUE(shooter && enemy);
    // With roaming off, the shooter holds its place, and every gap between shots comes from the
    // weapon and the AI alone.
    shooter->m_bMayRoam = false;
    // A clip of 30 rounds leaves enough for the two bursts the test measures.
    shooter->m_Inventory[0].m_Clip = 30;
    const int burst = GetWeaponDefinition(WEAPON_M4_RIFLE).m_Burst;

    // Frames of 100 ms: the AI interval (60 ms) and the weapon's own (85 ms)
    // pass every frame, so every counted shot leaves the barrel.
    std::vector<double> shotTimes;
    for (int frame = 0; frame < 60; ++frame)   // six seconds
    {
        const size_t before = Record().shots.size();
        Step({ shooter }, 100.0);
        if (Record().shots.size() > before)
            shotTimes.push_back(Now());
    }
    // At least two full bursts must fit in the six seconds for the gaps below to be measured.
    ASSERT_GE(static_cast<int>(shotTimes.size()), 2 * burst);
    for (int i = 1; i < burst; ++i)
        EXPECT_NEAR(shotTimes[i] - shotTimes[i - 1], 100.0, 1e-6) << i;
    // After the burst nothing is scanned or fired for three seconds.
    const double gap = shotTimes[burst] - shotTimes[burst - 1];
    EXPECT_GT(gap, kAIBurstRestMs);
    EXPECT_LT(gap, kAIBurstRestMs + 1000.0);
    for (int i = burst + 1; i < 2 * burst; ++i)
        EXPECT_NEAR(shotTimes[i] - shotTimes[i - 1], 100.0, 1e-6) << i;
    for (const SoldierRecord::Shot& shot : Record().shots)
    {
        EXPECT_EQ(shot.owner, shooter->m_ID);
        EXPECT_LT(std::fabs(shot.direction.x), 1e-3f * std::fabs(shot.direction.z));   // straight at the enemy
        EXPECT_LT(shot.direction.z, 0.0f);
    }
}

TEST_F(SoldierAITest, TargetScansStayWithinTheFramesBudget)
{
    gv_ai_aggression = 2.0f;
    CSoldierEntity* enemy = MakeOf(kTypeSoldier, kAt + D3DXVECTOR3(0.0f, 0.0f, -150.0f), 0, WEAPON_NONE);
    ASSERT_NE(enemy, nullptr);
    std::vector<CSoldierEntity*> soldiers;
    // 120 armed soldiers of team 1 stand on a grid 12 wide with 1 unit spacing. Every one of them
    // could take the team-0 enemy 150 ahead.
    for (int i = 0; i < 120; ++i)
    {
        CSoldierEntity* s = MakeOf(kTypeSoldier, kAt + D3DXVECTOR3(static_cast<float>(i % 12), 0.0f,
                                                                   static_cast<float>(i / 12)), 1, WEAPON_M4_RIFLE);
        ASSERT_NE(s, nullptr);
        soldiers.push_back(s);
    }
    // A soldier counts as scanned this frame when its scan timer 0 was stamped with the current
    // time.
    auto scannedNow = [&]() {
        int n = 0;
        for (CSoldierEntity* s : soldiers)
            n += s->m_SoldierTimers[0] == Now() ? 1 : 0;
        return n;
    };
    Step(soldiers);
    EXPECT_EQ(g_EntityFrameBudgets.m_TargetScans, kMaxAITargetScans);
    EXPECT_EQ(scannedNow(), kMaxAITargetScans);
    EXPECT_EQ(soldiers[0]->m_pTarget, enemy);
    EXPECT_EQ(soldiers[119]->m_pTarget, nullptr);   // waits for a later frame
    Step(soldiers);
    // The second frame scans only the soldiers the first frame's budget left waiting.
    EXPECT_EQ(scannedNow(), 20);
    EXPECT_EQ(soldiers[119]->m_pTarget, enemy);
}

TEST_F(SoldierAITest, AggressionGradesWhatSoldiersDo)
{
    struct Case { float aggression; bool roams; bool fights; };
    // Aggression 0 does nothing, 1 roams but picks no fight, and 2 roams and targets the enemy 100
    // ahead.
    const Case kCases[] = { { 0.0f, false, false }, { 1.0f, true, false }, { 2.0f, true, true } };
    for (const Case& k : kCases)
    {
        gv_ai_aggression = k.aggression;
        CSoldierEntity* s = MakeOf(kTypeSoldier, kAt, 1, WEAPON_M4_RIFLE);
        CSoldierEntity* enemy = MakeOf(kTypeSoldier, kAt + D3DXVECTOR3(0.0f, 0.0f, -100.0f), 0, WEAPON_NONE);
        ASSERT_TRUE(s && enemy);
        s->m_bMayRoam = true;
        m_AI = AIRecord();
        Step({ s });
        EXPECT_EQ(!m_AI.paths.empty(), k.roams) << k.aggression;
        EXPECT_EQ(s->m_pTarget == enemy, k.fights) << k.aggression;
        RemoveAllEntities();
    }
}

TEST_F(SoldierAITest, RoamingAvoidsRoadLanes)
{
    gv_ai_aggression = 1.0f;
    CSoldierEntity* s = MakeOf(kTypeSoldier, kAt, 1, WEAPON_NONE);
    ASSERT_NE(s, nullptr);
    // While every roam point lies on a lane, no path is requested.
    m_AI.onLane = true;
    Step({ s });
    EXPECT_TRUE(m_AI.paths.empty());
    m_AI.onLane = false;
    // The longer second step, taken with lanes off, should produce exactly one roam goal within
    // kAIRoamRadius of the start on each axis, at kAIGroundHeight.
    Step({ s }, 300.0);
    ASSERT_EQ(m_AI.paths.size(), 1u);
    const D3DXVECTOR3 goal = m_AI.paths[0].second;
    EXPECT_LE(std::fabs(goal.x - s->m_vPathStart.x), kAIRoamRadius);
    EXPECT_LE(std::fabs(goal.z - s->m_vPathStart.z), kAIRoamRadius);
    EXPECT_EQ(goal.y, kAIGroundHeight);
}

TEST_F(SoldierAITest, TurnFollowsTheSideOfTheTargetAndScalesWithWorldSpeedSquared)
{
    struct Case { const char* name; D3DXVECTOR3 offset; float ws; float expectedTurn; bool aimed; };
    // dt is 40 ms (the frame is longer), turn rate 720: side 1 turns 28.8
    // degrees at world speed 1 and four times that at 2.
    const Case kCases[] = {
        { "right at ws 1", D3DXVECTOR3(100.0f, 0.0f, 0.0f), 1.0f, -28.8f, false },
        { "right at ws 2", D3DXVECTOR3(100.0f, 0.0f, 0.0f), 2.0f, -115.2f, false },
        { "left at ws 1", D3DXVECTOR3(-100.0f, 0.0f, 0.0f), 1.0f, 28.8f, false },
        { "straight behind", D3DXVECTOR3(0.0f, 0.0f, 100.0f), 1.0f, 0.0f, true },
        { "straight ahead", D3DXVECTOR3(0.0f, 0.0f, -100.0f), 1.0f, 0.0f, true },
    };
    const float savedRate = gv_max_character_rotation_per_second;
    // The rate is saved above and restored after the loop. The expected turns assume exactly 720 a
    // second.
    gv_max_character_rotation_per_second = 720.0f;
    for (const Case& k : kCases)
    {
        gv_worldspeed = k.ws;
        CSoldierEntity* s = MakeOf(kTypeSoldier, kAt, 1, WEAPON_M4_RIFLE);
        CSoldierEntity* enemy = MakeOf(kTypeSoldier, kAt + k.offset, 0, WEAPON_NONE);
        ASSERT_TRUE(s && enemy);
        s->m_LastInputTime = Now();
        s->SetTarget(enemy, 0);
        // Without the scan or the sight test, the turn comes from the target set just above alone.
        // Only targets straight ahead or behind give no side to turn toward, and those are the
        // aimed cases counted in m_ShotsAtTarget.
        s->m_SoldierTimers[0] = s->m_SoldierTimers[3] = Now() + 1.0e6;   // no scan, no sight test
        const size_t shots = Record().shots.size();
        Step({ s }, 100.0);
        EXPECT_NEAR(s->m_Heading, k.expectedTurn, 1e-3f) << k.name;
        EXPECT_EQ(s->m_State, AI_STATE_ATTACKING) << k.name;
        EXPECT_EQ(s->m_ShotsAtTarget, k.aimed ? 1 : 0) << k.name;
        (void)shots;
        RemoveAllEntities();
    }
    gv_max_character_rotation_per_second = savedRate;
}

TEST_F(SoldierAITest, SoldierAPlayerLeftLessThanFourSecondsAgoDoesNotWalk)
{
    CSoldierEntity* s = MakeOf(kTypeSoldier, kAt, 1, WEAPON_NONE);
    ASSERT_NE(s, nullptr);
    StraightPath(s, kAt + D3DXVECTOR3(0.0f, 0.0f, -300.0f));
    // The player left 3 s ago, so the first step leaves him where he stands. The extra 1000 ms
    // plus the next step's frame take him past four seconds, and he walks toward the goal at -z.
    s->m_LastUseTime = Now() - 3000.0;
    Step({ s });
    EXPECT_EQ(s->m_vPosition, kAt);
    m_pHarness->Advance(1000.0);
    Step({ s });
    EXPECT_LT(s->m_vPosition.z, kAt.z);
}

TEST_F(SoldierAITest, FlagIsPickedUpAndCarriedToTheTeamsBase)
{
    gv_ai_aggression = 1.0f;
    CSoldierEntity* s = MakeOf(kTypeSoldier, kAt, 0, WEAPON_NONE);
    // The flag lies 5 away on the team-0 soldier's side, close enough to be picked up in one step
    // at aggression 1.
    CBaseEntity* flag = m_pHarness->Spawn(kFlagEntityType, kAt + D3DXVECTOR3(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(s && flag);
    Step({ s });
    EXPECT_EQ(flag->m_pParent, s);
    EXPECT_EQ(s->m_pLockedTarget, flag);
    EXPECT_EQ(m_AI.popups, (std::vector<std::string>{ "Legion picked up flag!" }));
    EXPECT_TRUE(ConsoleHas("AI pick up flag"));
    EXPECT_TRUE(ConsoleHas("has flag, moving to capture zone!"));
    ASSERT_FALSE(m_AI.paths.empty());
    EXPECT_NEAR(m_AI.paths.back().second.x, -500.0f, 10.0f);   // team 0's base
    EXPECT_NEAR(m_AI.paths.back().second.z, 0.0f, 10.0f);
}

TEST_F(SoldierAITest, VehicleFootprintCountsForDrivenCarsAndMakesWalkersHurryInEmptyTrucks)
{
    // A long truck whose radius reaches only 13.5 (20.25 driven), with a
    // footprint 60 long along z around its centre 30 away.
    const float corners[kGroundCorners][2] = { { 25.0f, -5.0f }, { 35.0f, -5.0f }, { 35.0f, 55.0f }, { 25.0f, 55.0f } };
    struct Case { const char* name; bool driven; float throttle; bool flees; bool runs; };
    const Case kCases[] = {
        { "driven, speeding, civilian inside", true, 10.0f, true, true },
        { "empty, standing, civilian inside", false, 0.0f, false, true },
    };
    for (const Case& k : kCases)
    {
        CSoldierEntity* c = MakeWalker();
        ASSERT_NE(c, nullptr);
        c->m_vPosition = D3DXVECTOR3(30.0f, kAt.y, 40.0f);
        CBaseEntity* truck = MakeTruck(D3DXVECTOR3(30.0f, kAt.y, 0.0f), k.throttle, k.driven);
        ASSERT_NE(truck, nullptr);
        truck->SetGroundCorners(corners);
        m_AI = AIRecord();
        Step({ c });
        EXPECT_EQ(c->m_pThreat == truck, k.flees) << k.name;
        ASSERT_NE(c->m_pPath, nullptr) << k.name;
        Step({ c });
        EXPECT_NEAR(D3DXVec3Length(&c->m_vMoveVelocity), k.runs ? kAIRunSpeed : kAIWalkSpeed, 1e-3f) << k.name;
        ResetVehicleSeats();
        RemoveAllEntities();
    }
}

TEST_F(SoldierAITest, RobbedCivilianStandsStillForEightSeconds)
{
    struct Case { const char* name; double robbedAgo; bool stands; };
    // A robbedAgo of -1 leaves m_RobbedTime untouched. The other two rows fall inside and outside
    // the eight seconds.
    const Case kCases[] = {
        { "never robbed", -1.0, false },
        { "robbed 5 s ago", 5000.0, true },
        { "robbed 9 s ago", 9000.0, false },
    };
    for (const Case& k : kCases)
    {
        CSoldierEntity* c = MakeWalker();
        ASSERT_NE(c, nullptr);
        if (k.robbedAgo >= 0.0)
            c->m_RobbedTime = Now() - k.robbedAgo;
        Step({ c });
        ASSERT_NE(c->m_pPath, nullptr) << k.name;   // he has somewhere to go
        EXPECT_EQ(c->m_AnimIdA, k.stands ? AI_ANIM_ROBBED : AI_ANIM_WALK) << k.name;
        EXPECT_EQ(c->m_AnimIdB, k.stands ? AI_ANIM_ROBBED : AI_ANIM_WALK) << k.name;
        EXPECT_EQ(c->m_vPosition == kAt, k.stands) << k.name;
        RemoveAllEntities();
    }
}

TEST_F(SoldierAITest, PathWithoutAWaypointForSixSecondsIsDropped)
{
    CSoldierEntity* s = MakeOf(kTypeSoldier, kAt, 1, WEAPON_NONE);
    ASSERT_NE(s, nullptr);
    // A use time far in the future keeps him standing for the whole test, so no waypoint is ever
    // reached and the path timers never restart.
    s->m_LastUseTime = Now() + 1.0e6;   // he stands, so no waypoint is reached
    StraightPath(s, kAt + D3DXVECTOR3(0.0f, 0.0f, -300.0f));
    const double start = Now();
    // The path must survive every step until 5900 ms. The five further steps carry the time past
    // six seconds, when it is expected to be gone.
    while (Now() - start < 5900.0)
    {
        Step({ s });
        ASSERT_NE(s->m_pPath, nullptr);
    }
    for (int i = 0; i < 5; ++i)
        Step({ s });
    EXPECT_EQ(s->m_pPath, nullptr);
}

TEST_F(SoldierAITest, HitSoldierTurnsOnAnAttackerOfAnotherTeamOnlyAtAggressionTwo)
{
    struct Case { const char* name; float aggression; uint8_t attackerTeam; int32_t weapon; bool retaliates; };
    // Only the first row meets every condition: aggression 2, an attacker of another real team,
    // and a weapon in the soldier's own hands.
    const Case kCases[] = {
        { "aggression 2, other team", 2.0f, 0, WEAPON_M4_RIFLE, true },
        { "aggression 1", 1.0f, 0, WEAPON_M4_RIFLE, false },
        { "same team", 2.0f, 1, WEAPON_M4_RIFLE, false },
        { "no team", 2.0f, 255, WEAPON_M4_RIFLE, false },
        { "empty hands", 2.0f, 0, WEAPON_NONE, false },
    };
    for (const Case& k : kCases)
    {
        gv_ai_aggression = k.aggression;
        CSoldierEntity* s = MakeOf(kTypeSoldier, kAt, 1, k.weapon);
        CSoldierEntity* attacker = MakeOf(kTypeSoldier, kAt + D3DXVECTOR3(0.0f, 0.0f, 500.0f), k.attackerTeam,
                                          WEAPON_M4_RIFLE);
        ASSERT_TRUE(s && attacker) << k.name;
        // The attacker is 500 behind. The last hit and its attacker are set directly, so the hit
        // is recent at this step.
        s->m_LastAttacker = attacker->m_ID;
        s->m_LastHitTime = Now();
        s->m_SoldierTimers[0] = Now() + 1.0e6;   // no scan
        s->m_SoldierTimers[3] = Now() + 1.0e6;   // no sight test
        Step({ s });
        EXPECT_EQ(s->m_pLockedTarget == attacker, k.retaliates) << k.name;
        RemoveAllEntities();
    }
}
