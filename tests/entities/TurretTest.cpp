// tests/entities/TurretTest.cpp
//
// The gun turret through whole frames of the world harness: it searches for
// the nearest enemy in its line of fire, sounds the alarm, turns towards it
// and fires when aligned; its reach outdoors, indoors and in an arena; it
// lets go of a target that hides, dies or leaves; an unowned turret stays
// still; the pace of shots and searches at world speed 1 and 2; the
// per-frame search budget; the round itself.
#include "entities/BuildingEntity.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BuildingServices.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/WorldHarness.h"
#include "world/SavedWorldState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
    const float kGround = 1523.5f;
    const int   kHumanType = 100;
    const int   kPropType = 120;
    const float kBarrelHeight = 40.0f;   // model units; the muzzle sits on the barrel's pivot

    struct Shot
    {
        double      time;
        D3DXVECTOR3 position;
        D3DXVECTOR3 direction;
        float       speed;
        int32_t     kind;
        int32_t     owner;
        int32_t     value;
    };
    struct Cue
    {
        std::string name;
        double      time;
    };
    std::vector<Shot>* s_Shots = nullptr;
    std::vector<Cue>*  s_Cues = nullptr;

    void RecordCue(const char* name, const D3DXVECTOR3&)
    {
        s_Cues->push_back({ name, GetTimerTime() });
    }

    void RecordShot(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float speed, int32_t kind,
                    int32_t owner, int32_t value)
    {
        s_Shots->push_back({ GetTimerTime(), position, direction, speed, kind, owner, value });
    }

    const BuildingServices kRecordingServices = { &RecordCue, &RecordShot };

    float FlatDot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        D3DXVECTOR3 x(a.x, 0.0f, a.z), y(b.x, 0.0f, b.z);
        D3DXVec3Normalize(&x, &x);
        D3DXVec3Normalize(&y, &y);
        return D3DXVec3Dot(&x, &y);
    }

    class TurretTest : public EntityTypesTest
    {
    protected:
        TurretTest()
        {
            m_Settings.m_FrameMs = 10.0;
        }
        void SetUp() override
        {
            EntityTypesTest::SetUp();
            if (HasFatalFailure())
                return;
            m_pHarness->SetPhysicsType(ENTITY_TYPE_GUN_TURRET, kPhysicsBuilding, "GunTurret");
            m_pHarness->SetPhysicsType(kHumanType, kPhysicsHuman, "Soldier");
            m_pModel = std::make_unique<CTestModel>(ENTITY_TYPE_GUN_TURRET, 4);
            // The barrel and the muzzle at the head's centre, so that the
            // line of fire starts at one point whichever way the head turns.
            for (int j : { kTurretBarrelJoint, kTurretMuzzleJoint })
            {
                D3DXMatrixTranslation(&m_pModel->m_pMesh->m_Joints[j].m_AbsoluteBind, 0.0f, kBarrelHeight, 0.0f);
            }
            m_pModel->m_pMesh->m_Joints[kTurretBarrelJoint].m_Kind = kJointKindBarrel;
            m_pModel->m_pMesh->m_Joints[kTurretMuzzleJoint].m_Kind = kJointKindMuzzleFlash;
            m_SavedAggression = std::exchange(gv_ai_aggression, 0.0f);
            m_SavedArena = std::exchange(g_SavedWorldState.IsArenaLevel, false);
            m_SavedServices = std::exchange(g_BuildingServices, kRecordingServices);
            m_pHarness->SetCamera(D3DXVECTOR3(0.0f, kGround, 0.0f));
            s_Shots = &m_Shots;
            s_Cues = &m_Cues;
        }
        void TearDown() override
        {
            g_BuildingServices = m_SavedServices;
            gv_ai_aggression = m_SavedAggression;
            g_SavedWorldState.IsArenaLevel = m_SavedArena;
            m_pModel.reset();   // before the harness releases the models
            EntityTypesTest::TearDown();
            s_Shots = nullptr;
            s_Cues = nullptr;
        }

        CBuildingEntity* Turret(uint8_t team, const D3DXVECTOR3& at = D3DXVECTOR3(0.0f, kGround, 0.0f))
        {
            CBaseEntity* e = m_pHarness->Spawn(ENTITY_TYPE_GUN_TURRET, at, team);
            EXPECT_NE(e, nullptr);
            EXPECT_EQ(e != nullptr ? e->GetPhysicsType() : -1, kPhysicsBuilding);
            auto* turret = static_cast<CBuildingEntity*>(e);
            if (turret != nullptr)
                turret->m_BuildingValue = team == 0 ? 1.0f : (team == 1 ? -1.0f : 0.0f);   // held by its team
            return turret;
        }

        // A unit of the test's own, in a slot of its own, at (x, ground, z).
        CTestEntity* Unit(int physics, uint8_t team, float x, float z, int type = kHumanType)
        {
            m_Units.push_back(std::make_unique<CTestEntity>(physics));
            CTestEntity* unit = m_Units.back().get();
            m_pHarness->Place(unit, 800 + static_cast<int>(m_Units.size()), type, D3DXVECTOR3(x, kGround, z));
            unit->m_Team = team;
            unit->m_Health = 100;
            return unit;
        }

        int CountCues(const std::string& name) const
        {
            int n = 0;
            for (const Cue& cue : m_Cues)
                n += cue.name == name ? 1 : 0;
            return n;
        }

        // The units get their boxes from their own shared update, which runs
        // after the turret's (a lower slot); a frame without searches
        // gives them their boxes before the turret looks for them.
        void SettleUnits()
        {
            const float aggression = std::exchange(gv_ai_aggression, -1.0f);
            m_pHarness->StepFrames(1);
            gv_ai_aggression = aggression;
        }

        std::unique_ptr<CTestModel>               m_pModel;
        std::vector<std::unique_ptr<CTestEntity>> m_Units;
        std::vector<Shot>                         m_Shots;
        std::vector<Cue>                          m_Cues;
        float                                     m_SavedAggression = 0.0f;
        bool                                      m_SavedArena = false;
        BuildingServices                          m_SavedServices{};
    };
}

// Of an ally, a neutral, a prop of the other team and two enemies, the turret
// takes the nearer enemy, sounds the alarm once, turns its head onto it and
// fires rounds of its own at it, each thrown with a spent case.
TEST_F(TurretTest, SearchesTracksAndFiresAtTheNearestEnemy)
{
    CBuildingEntity* turret = Turret(0);
    ASSERT_NE(turret, nullptr);
    Unit(kPhysicsHuman, 0, 50.0f, 0.0f);                 // ally
    Unit(kPhysicsHuman, 255, 0.0f, 60.0f);               // neutral
    Unit(kPhysicsProp, 1, -40.0f, 0.0f, kPropType);      // a prop of the enemy team
    Unit(kPhysicsHuman, 1, 300.0f, 300.0f);            // the farther enemy
    CTestEntity* near = Unit(kPhysicsHuman, 1, -200.0f, 150.0f);
    SettleUnits();

    m_pHarness->StepFrames(1);
    EXPECT_EQ(turret->m_pTarget, near);
    EXPECT_EQ(CountCues("Alarm_Turret_Spotted_Enemy"), 1);

    m_pHarness->StepFrames(300);   // 3 s: time enough for half a turn and some rounds
    EXPECT_EQ(turret->m_pTarget, near);
    EXPECT_EQ(CountCues("Alarm_Turret_Spotted_Enemy"), 1);
    ASSERT_GE(m_Shots.size(), 2u);
    const D3DXVECTOR3 toNear = near->m_vPosition - turret->m_vPosition;
    for (const Shot& shot : m_Shots)
    {
        EXPECT_GT(FlatDot(shot.direction, toNear), 0.99f);
        EXPECT_EQ(shot.owner, turret->m_ID);
        EXPECT_EQ(shot.speed, 2500.0f);
        EXPECT_EQ(shot.kind, 1);
        EXPECT_EQ(shot.value, 50);
    }
    EXPECT_EQ(CountCues("TurretShoot1"), static_cast<int>(m_Shots.size()));   // the camera stands close
    EXPECT_EQ(Services().CountParticles(13), static_cast<int>(m_Shots.size()));
}

// The turret's line of fire meets the target after the head has turned.
TEST_F(TurretTest, WeaponRayFollowsTheHead)
{
    CBuildingEntity* turret = Turret(0);
    ASSERT_NE(turret, nullptr);
    CTestEntity* enemy = Unit(kPhysicsHuman, 1, 0.0f, -250.0f);
    m_pHarness->StepFrames(250);
    ASSERT_EQ(turret->m_pTarget, enemy);
    D3DXVECTOR3 origin(0, 0, 0), direction(0, 0, 0);
    turret->GetWeaponRay(&origin, &direction, nullptr, nullptr);
    EXPECT_GT(FlatDot(direction, enemy->m_vPosition - origin), 0.999f);
    EXPECT_GT(direction.y, -0.2f);   // pitched only a little down towards a unit 250 away
    EXPECT_LT(direction.y, 0.0f);
}

// The head turns at 90 degrees a second but never past the target, so it
// settles on it and fires at any frame rate, from any bearing.
TEST_F(TurretTest, SettlesOnItsTargetAtAnyFrameRate)
{
    const double kFrames[] = { 10.0, 16.666666, 33.333332, 50.0 };
    const float kBearings[] = { 0.3f, 1.1f, 2.0f, 2.9f, -0.7f, -1.9f };   // radians
    for (double frameMs : kFrames)
        for (float bearing : kBearings)
        {
            m_Shots.clear();
            CBuildingEntity* turret = Turret(0);
            ASSERT_NE(turret, nullptr);
            CTestEntity* enemy = Unit(kPhysicsHuman, 1, 300.0f * sinf(bearing), 300.0f * cosf(bearing));
            SettleUnits();
            m_pHarness->StepFrames(static_cast<int>(2500.0 / frameMs), frameMs);   // a half turn takes 2 s
            EXPECT_EQ(turret->m_pTarget, enemy) << frameMs << " ms, bearing " << bearing;
            EXPECT_FALSE(m_Shots.empty()) << frameMs << " ms, bearing " << bearing;
            EXPECT_LT(turret->m_AuxAngle, 0.0f) << frameMs << " ms, bearing " << bearing;   // the barrel spins
            RemoveEntity(g_pEntities[turret->m_ID], false);
            g_pEntities[enemy->m_ID] = nullptr;
        }
}

// Reach: a new target within 95 % of 200 times the range factor (4 outdoors,
// 1 indoors and in an arena), and a target is kept up to the whole reach.
TEST_F(TurretTest, ReachDependsOnTheLevel)
{
    struct Case { const char* what; bool indoor; bool arena; float distance; bool taken; float moveTo; bool kept; };
    const Case kCases[] = {
        { "outdoors inside", false, false, 759.0f, true, 799.0f, true },
        { "outdoors beyond", false, false, 761.0f, false, 0.0f, false },
        { "outdoors left", false, false, 700.0f, true, 801.0f, false },
        { "indoors inside", true, false, 189.0f, true, 199.0f, true },
        { "indoors beyond", true, false, 191.0f, false, 0.0f, false },
        { "indoors left", true, false, 150.0f, true, 201.0f, false },
        { "arena inside", false, true, 189.0f, true, 199.0f, true },
        { "arena beyond", false, true, 191.0f, false, 0.0f, false },
    };
    for (const Case& c : kCases)
    {
        g_SavedWorldState.IsIndoorLevel = c.indoor;
        g_SavedWorldState.IsArenaLevel = c.arena;
        CBuildingEntity* turret = Turret(0);
        ASSERT_NE(turret, nullptr);
        CTestEntity* enemy = Unit(kPhysicsHuman, 1, c.distance, 0.0f);
        SettleUnits();
        m_pHarness->StepFrames(1);
        EXPECT_EQ(turret->m_pTarget == enemy, c.taken) << c.what;
        if (c.taken)
        {
            enemy->m_vPosition.x = c.moveTo;
            m_pHarness->StepFrames(2);
            EXPECT_EQ(turret->m_pTarget == enemy, c.kept) << c.what;
        }
        RemoveEntity(g_pEntities[turret->m_ID], false);
        g_pEntities[enemy->m_ID] = nullptr;
    }
}

// A turret that nobody holds, or any turret while the AI aggression is
// negative, neither searches nor sweeps.
TEST_F(TurretTest, UnownedOrRestrainedTurretStaysStill)
{
    struct Case { const char* what; uint8_t team; float aggression; bool acts; };
    const Case kCases[] = {
        { "neutral", 255, 0.0f, false },
        { "restrained", 0, -1.0f, false },
        { "owned", 0, 0.0f, true },
    };
    for (const Case& c : kCases)
    {
        gv_ai_aggression = c.aggression;
        CBuildingEntity* turret = Turret(c.team);
        ASSERT_NE(turret, nullptr);
        const float yaw = turret->m_AnimValue;
        m_pHarness->StepFrames(20);
        EXPECT_EQ(turret->m_AnimValue != yaw, c.acts) << c.what;   // the sweep
        CTestEntity* enemy = Unit(kPhysicsHuman, 1, 100.0f, 0.0f);
        m_pHarness->StepFrames(300);
        EXPECT_EQ(turret->m_pTarget == enemy, c.acts) << c.what;
        EXPECT_EQ(!m_Shots.empty(), c.acts) << c.what;
        RemoveEntity(g_pEntities[turret->m_ID], false);
        g_pEntities[enemy->m_ID] = nullptr;
        m_Shots.clear();
    }
}

// Without a target the head sweeps round at 2 radians a second and the
// angle stays within one turn.
TEST_F(TurretTest, SweepsWithoutTarget)
{
    CBuildingEntity* turret = Turret(1);
    ASSERT_NE(turret, nullptr);
    m_pHarness->StepFrames(1);
    const float start = turret->m_AnimValue;
    m_pHarness->StepFrames(400);   // 4 s: 8 radians
    const float expected = std::fmod(start + 8.0f, 6.2831855f);
    EXPECT_NEAR(turret->m_AnimValue, expected, 1e-3f);
    EXPECT_GE(turret->m_AnimValue, 0.0f);
    EXPECT_LT(turret->m_AnimValue, 6.2831855f);
    EXPECT_EQ(turret->m_AnimSpeed, 0.0f);
    EXPECT_EQ(turret->m_AuxAngle, 0.0f);
    EXPECT_TRUE(m_Shots.empty());
}

// An enemy behind another unit is not taken; one that a unit walks in
// front of is let go within 250 ms.
TEST_F(TurretTest, HiddenTargetIsNotTakenAndOneThatHidesIsDropped)
{
    CBuildingEntity* turret = Turret(0);
    ASSERT_NE(turret, nullptr);
    CTestEntity* enemy = Unit(kPhysicsHuman, 1, 300.0f, 0.0f);
    D3DXVECTOR3 muzzle;
    turret->GetBoneWorldPosition(&muzzle, kTurretMuzzleJoint);
    const D3DXVECTOR3 between = (muzzle + enemy->m_vPosition) * 0.5f;
    CTestEntity* screen = Unit(kPhysicsHuman, 255, between.x, between.z);
    screen->m_vPosition = between;
    SettleUnits();
    m_pHarness->StepFrames(100);
    EXPECT_EQ(turret->m_pTarget, nullptr);

    screen->m_vPosition.z = 100.0f;   // steps aside
    m_pHarness->StepFrames(60);
    ASSERT_EQ(turret->m_pTarget, enemy);

    screen->m_vPosition = between;    // steps back
    const double hidden = Now();
    int frames = 0;
    while (turret->m_pTarget == enemy && frames < 100)
    {
        m_pHarness->StepFrames(1);
        ++frames;
    }
    EXPECT_EQ(turret->m_pTarget, nullptr);
    EXPECT_LE(Now() - hidden, 260.0);   // the 250 ms test, on a 10 ms frame
}

// A dead target is let go at once, and the turret looks for another.
TEST_F(TurretTest, DeadTargetIsDropped)
{
    CBuildingEntity* turret = Turret(0);
    ASSERT_NE(turret, nullptr);
    CTestEntity* first = Unit(kPhysicsHuman, 1, 100.0f, 0.0f);
    CTestEntity* second = Unit(kPhysicsHuman, 1, -300.0f, 0.0f);
    SettleUnits();
    m_pHarness->StepFrames(1);
    ASSERT_EQ(turret->m_pTarget, first);
    first->m_State = kStateDead;
    m_pHarness->StepFrames(1);
    EXPECT_EQ(turret->m_pTarget, nullptr);
    m_pHarness->StepFrames(60);
    EXPECT_EQ(turret->m_pTarget, second);
}

// Rounds follow one another after 300 ms of world time, searches after
// 500 ms: at world speed 2, 150 ms and 250 ms of the clock.
TEST_F(TurretTest, ShotAndSearchPaceFollowTheWorldSpeed)
{
    struct Case { float worldSpeed; double shotMs; double searchMs; };
    const Case kCases[] = { { 1.0f, 300.0, 500.0 }, { 2.0f, 150.0, 250.0 } };
    for (const Case& c : kCases)
    {
        gv_worldspeed = c.worldSpeed;
        m_Shots.clear();
        CBuildingEntity* shooter = Turret(0);
        ASSERT_NE(shooter, nullptr);
        CTestEntity* enemy = Unit(kPhysicsHuman, 1, 200.0f, 0.0f);
        m_pHarness->StepFrames(300);
        ASSERT_GE(m_Shots.size(), 4u) << c.worldSpeed;
        for (size_t i = 1; i < m_Shots.size(); ++i)
        {
            const double gap = m_Shots[i].time - m_Shots[i - 1].time;
            EXPECT_GT(gap, c.shotMs) << c.worldSpeed;
            EXPECT_LE(gap, c.shotMs + 10.0) << c.worldSpeed;   // one 10 ms frame late at most
        }
        RemoveEntity(g_pEntities[shooter->m_ID], false);
        g_pEntities[enemy->m_ID] = nullptr;

        // A turret with nobody to find searches on and on; its record keeps
        // the time of the last search.
        CBuildingEntity* searcher = Turret(0);
        ASSERT_NE(searcher, nullptr);
        std::vector<double> searches;
        for (int i = 0; i < 200; ++i)
        {
            m_pHarness->StepFrames(1);
            if (searches.empty() || searcher->m_SoldierTimers[0] != searches.back())
                searches.push_back(searcher->m_SoldierTimers[0]);
        }
        ASSERT_GE(searches.size(), 3u) << c.worldSpeed;
        for (size_t i = 2; i < searches.size(); ++i)
        {
            const double gap = searches[i] - searches[i - 1];
            EXPECT_GT(gap, c.searchMs) << c.worldSpeed;
            EXPECT_LE(gap, c.searchMs + 10.0) << c.worldSpeed;
        }
        RemoveEntity(g_pEntities[searcher->m_ID], false);
    }
}

// At most 100 searches run in one frame, shared by every searcher.
TEST_F(TurretTest, SearchesShareTheFrameBudget)
{
    std::vector<CBuildingEntity*> turrets;
    for (int i = 0; i < kMaxAITargetScans + 5; ++i)
    {
        CBuildingEntity* turret = Turret(0, D3DXVECTOR3(static_cast<float>(i) * 3.0f, kGround, 5000.0f));
        ASSERT_NE(turret, nullptr);
        turrets.push_back(turret);
    }
    m_pHarness->Advance(1000.0);
    m_pHarness->StepFrames(1);
    int searched = 0;
    for (CBuildingEntity* turret : turrets)
        searched += turret->m_SoldierTimers[0] == Now() ? 1 : 0;
    EXPECT_EQ(searched, kMaxAITargetScans);
    m_pHarness->StepFrames(1);
    for (CBuildingEntity* turret : turrets)
        searched += turret->m_SoldierTimers[0] == Now() ? 1 : 0;
    EXPECT_EQ(searched, kMaxAITargetScans + 5);   // the rest in the next frame
}

// A round needs a live turret, a running game and 300 ms since the last;
// with a server argument it is only timed, and made by nobody here.
TEST_F(TurretTest, RoundIsMadeOnlyWhenItMay)
{
    CBuildingEntity* turret = Turret(0);
    ASSERT_NE(turret, nullptr);
    m_pHarness->StepFrames(1);
    struct Case { const char* what; bool dead; bool paused; bool server; double waitMs; bool made; bool timed; };
    const Case kCases[] = {
        { "ready", false, false, false, 400.0, true, true },
        { "too soon", false, false, false, 300.0, false, false },
        { "dead", true, false, false, 400.0, false, false },
        { "paused", false, true, false, 400.0, false, false },
        { "server", false, false, true, 400.0, false, true },
    };
    for (const Case& c : kCases)
    {
        m_Shots.clear();
        m_Cues.clear();
        turret->m_LastShotTime = Now();
        m_pHarness->Advance(c.waitMs);
        turret->m_State = c.dead ? kStateDead : 0;
        g_Engine.m_Paused = c.paused;
        CServer* server = c.server ? reinterpret_cast<CServer*>(turret) : nullptr;   // never used as one
        turret->UseItem(0, 0, server, 1, 0, 0, 0, 0, 0, 1);
        g_Engine.m_Paused = false;
        EXPECT_EQ(m_Shots.size(), c.made ? 1u : 0u) << c.what;
        EXPECT_EQ(CountCues("TurretShoot1"), c.made ? 1 : 0) << c.what;
        EXPECT_EQ(turret->m_LastShotTime == Now(), c.timed) << c.what;
    }
    turret->m_State = 0;
}

// Far from the camera the round sounds distant, and beyond 2050 not at all;
// no case is thrown beyond 600.
TEST_F(TurretTest, RoundSoundsByCameraDistance)
{
    CBuildingEntity* turret = Turret(0);
    ASSERT_NE(turret, nullptr);
    struct Case { float camera; const char* cue; int shells; };
    const Case kCases[] = {
        { 100.0f, "TurretShoot1", 1 },
        { 300.0f, "Small_Arms_Distant", 1 },
        { 700.0f, "Small_Arms_Distant", 0 },
        { 3000.0f, nullptr, 0 },
    };
    for (const Case& c : kCases)
    {
        m_Cues.clear();
        Services().particles.clear();
        m_pHarness->Advance(1000.0);
        turret->m_CameraDistance = c.camera;
        turret->UseItem(0, 0, nullptr, 1, 0, 0, 0, 0, 0, 1);
        ASSERT_EQ(m_Cues.size(), c.cue != nullptr ? 1u : 0u) << c.camera;
        if (c.cue != nullptr)
            EXPECT_EQ(m_Cues[0].name, c.cue) << c.camera;
        EXPECT_EQ(Services().CountParticles(13), c.shells) << c.camera;
    }
}
