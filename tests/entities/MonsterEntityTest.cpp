// tests/entities/MonsterEntityTest.cpp
//
// The monster's behaviour through whole frames: it wanders to goals of its
// own and picks a new one on reaching one, charges a far target, bites a
// near one on every game frame of the bite window, runs from a vehicle, and
// a monster of any other type loops its whole animation without walking.
#include "entities/MonsterEntity.h"

#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/EntityDamage.h"
#include "entities/EntityTable.h"
#include "entities/WatercraftServices.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    struct Decal
    {
        double      time;
        D3DXVECTOR3 position;
        int32_t     kind;
        float       size;
    };
    std::vector<Decal> s_Decals;

    const float kGround = 1523.5f;
    const int32_t kOtherMonsterType = 8;
    const int32_t kVehicleType = 3;

    float FlatDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return std::hypot(a.x - b.x, a.z - b.z);
    }

    class MonsterEntityTest : public EntityTypesTest
    {
    protected:
        MonsterEntityTest()
        {
            m_Settings.m_StartMs = 20000.0;
        }
        void SetUp() override
        {
            EntityTypesTest::SetUp();
            if (HasFatalFailure())
                return;
            m_pHarness->SetPhysicsType(kMonsterTypeWithClips, kPhysicsMonster);
            m_pHarness->SetPhysicsType(kOtherMonsterType, kPhysicsMonster);
            m_pHarness->SetPhysicsType(kVehicleType, kPhysicsTreaded);
            Services().waterHeight = 1000;
            m_SavedServices = g_WatercraftServices;
            s_Decals.clear();
            g_WatercraftServices.m_pfnAddGroundDecal = [](const D3DXVECTOR3& position, const D3DXVECTOR3&, int32_t kind,
                                                          float size, float) {
                s_Decals.push_back({ GetTimerTime(), position, kind, size });
            };
        }
        void TearDown() override
        {
            g_WatercraftServices = m_SavedServices;
            EntityTypesTest::TearDown();
        }

        CMonsterEntity* Monster(int32_t type, const D3DXVECTOR3& at)
        {
            CBaseEntity* e = m_pHarness->Spawn(type, at);
            EXPECT_NE(e, nullptr);
            EXPECT_EQ(e != nullptr ? e->GetPhysicsType() : -1, kPhysicsMonster);
            if (e != nullptr)
                e->m_LastInputTime = Now();
            return static_cast<CMonsterEntity*>(e);
        }

        // A soldier of the test's own with health to spare.
        void PlaceSoldier(const D3DXVECTOR3& at)
        {
            m_Soldier.m_Health = 5000;
            m_Soldier.m_State = 0;
            m_pHarness->Place(&m_Soldier, 600, 100, at);
        }

        CTestEntity        m_Soldier{ kPhysicsHuman };
        WatercraftServices m_SavedServices{};
    };
}

// Left alone it decides when its interval runs out: a state of idle, walk
// or run and a goal within 100 units in x and z on the ground; reaching the
// goal brings the next decision at once.
TEST_F(MonsterEntityTest, WandersToGoalsOfItsOwn)
{
    CMonsterEntity* monster = Monster(kMonsterTypeWithClips, D3DXVECTOR3(0.0f, kGround, 0.0f));
    ASSERT_NE(monster, nullptr);
    monster->m_WanderTime = Now();
    monster->m_WanderInterval = 1000.0;
    monster->m_vGoal = D3DXVECTOR3(500.0f, kGround, 0.0f);
    m_pHarness->StepFrames(20);   // 667 ms: no decision yet
    EXPECT_EQ(monster->m_vGoal, D3DXVECTOR3(500.0f, kGround, 0.0f));
    m_pHarness->StepFrames(12);
    const D3DXVECTOR3 goal = monster->m_vGoal;
    ASSERT_NE(goal, D3DXVECTOR3(500.0f, kGround, 0.0f));
    EXPECT_LE(std::fabs(goal.x - monster->m_vPosition.x), 101.0f);
    EXPECT_LE(std::fabs(goal.z - monster->m_vPosition.z), 101.0f);
    EXPECT_FLOAT_EQ(goal.y, kGround);
    EXPECT_GE(monster->m_MonsterState, MONSTER_STATE_IDLE);
    EXPECT_LE(monster->m_MonsterState, MONSTER_STATE_RUN);
    EXPECT_GE(monster->m_WanderInterval, 5000.0);
    EXPECT_LT(monster->m_WanderInterval, 11000.0);

    // Standing on its goal, it picks a new one in the next frame.
    const double decided = monster->m_WanderTime;
    monster->m_vGoal = monster->m_vPosition;
    m_pHarness->StepFrames(1);
    EXPECT_GT(monster->m_WanderTime, decided);
    EXPECT_NE(monster->m_vGoal, monster->m_vPosition);
}

// A walking monster turns towards its goal and closes in on it.
TEST_F(MonsterEntityTest, WalksTowardsItsGoal)
{
    CMonsterEntity* monster = Monster(kMonsterTypeWithClips, D3DXVECTOR3(0.0f, kGround, 0.0f));
    ASSERT_NE(monster, nullptr);
    monster->m_WanderTime = Now();
    monster->m_WanderInterval = 1.0e9;
    monster->m_MonsterState = MONSTER_STATE_WALK;
    monster->m_vGoal = D3DXVECTOR3(-60.0f, kGround, 80.0f);
    const float before = FlatDistance(monster->m_vPosition, monster->m_vGoal);
    m_pHarness->StepFrames(120);   // 4 s at 5.6 units a second
    EXPECT_LT(FlatDistance(monster->m_vPosition, monster->m_vGoal), before - 15.0f);
}

// A target beyond biting reach makes it charge at 20 units a second; a dead
// target is let go.
TEST_F(MonsterEntityTest, ChargesAFarTarget)
{
    CMonsterEntity* monster = Monster(kMonsterTypeWithClips, D3DXVECTOR3(0.0f, kGround, 0.0f));
    ASSERT_NE(monster, nullptr);
    PlaceSoldier(D3DXVECTOR3(200.0f, kGround, 0.0f));
    monster->SetHeading(-90.0f);   // its forward axis points along +x
    monster->m_pTarget = &m_Soldier;
    m_pHarness->StepFrames(30);
    EXPECT_EQ(monster->m_MonsterState, MONSTER_STATE_CHARGE);
    EXPECT_EQ(monster->m_vGoal, m_Soldier.m_vPosition);
    EXPECT_NEAR(monster->m_vPosition.x, 20.0f, 1.0f);
    EXPECT_NEAR(monster->m_vPosition.z, 0.0f, 1.0f);

    m_Soldier.m_State = kStateDead;
    m_pHarness->StepFrames(1);
    EXPECT_EQ(monster->m_pTarget, nullptr);
}

// Within reach it attacks; the bite lands on every game frame whose clip
// frame lies in 208..210, so a window spanning three game frames bites
// three times (100 a bite, scaled as any hit without a named body part).
TEST_F(MonsterEntityTest, BitesOnEveryFrameOfTheBiteWindow)
{
    CMonsterEntity* monster = Monster(kMonsterTypeWithClips, D3DXVECTOR3(0.0f, kGround, 0.0f));
    ASSERT_NE(monster, nullptr);
    PlaceSoldier(D3DXVECTOR3(3.0f, kGround, 0.0f));
    monster->m_pTarget = &m_Soldier;
    monster->m_MonsterState = MONSTER_STATE_ATTACK;
    monster->m_AnimTimeA = 207.5f;   // 0.8 clip frames a game frame: 208.3, 209.1, 209.9, 210.7
    int bites = 0;
    for (int frame = 0; frame < 4; ++frame)
    {
        const int32_t before = m_Soldier.m_Health;
        m_pHarness->StepFrames(1);
        EXPECT_EQ(monster->m_MonsterState, MONSTER_STATE_ATTACK);
        if (m_Soldier.m_Health < before)
        {
            ++bites;
            EXPECT_EQ(m_Soldier.m_LastAttacker, monster->m_ID);
        }
    }
    EXPECT_EQ(bites, 3);
    const int32_t bite = ScaleDamageForLocation(kMonsterBiteDamage, 0, true);
    EXPECT_EQ(m_Soldier.m_Health, 5000 - 3 * bite);
    EXPECT_NEAR(monster->m_vPosition.x, 0.0f, 1e-3f);   // attacking, it stands
}

// A vehicle within 100 units sends a standing monster charging to a point
// 1000 units straight away from it.
TEST_F(MonsterEntityTest, RunsFromANearVehicle)
{
    CMonsterEntity* monster = Monster(kMonsterTypeWithClips, D3DXVECTOR3(0.0f, kGround, 0.0f));
    ASSERT_NE(monster, nullptr);
    monster->m_WanderTime = Now();
    monster->m_WanderInterval = 1.0e9;
    monster->m_vGoal = D3DXVECTOR3(50.0f, kGround, 50.0f);
    CTestEntity car(kPhysicsTreaded);
    m_pHarness->Place(&car, 601, kVehicleType, D3DXVECTOR3(60.0f, kGround, 0.0f));
    m_pHarness->StepFrames(1);
    EXPECT_EQ(monster->m_pThreat, &car);
    EXPECT_EQ(monster->m_MonsterState, MONSTER_STATE_CHARGE);
    EXPECT_NEAR(monster->m_vGoal.x, -1000.0f, 2.0f);
    EXPECT_NEAR(monster->m_vGoal.z, 0.0f, 1.0f);
    m_pHarness->StepFrames(60);
    EXPECT_LT(monster->m_vPosition.x, -5.0f);
}

// Any other monster type plays its whole animation in a loop and never
// walks, whatever its state.
TEST_F(MonsterEntityTest, OtherTypesLoopAndStand)
{
    const MonsterClip clip = GetMonsterClip(kOtherMonsterType, MONSTER_STATE_CHARGE, 120.0f);
    EXPECT_FLOAT_EQ(clip.firstFrame, 1.0f);
    EXPECT_FLOAT_EQ(clip.lastFrame, 120.0f);
    EXPECT_FLOAT_EQ(clip.rate, 1.0f);
    EXPECT_FLOAT_EQ(clip.speed, 0.0f);

    CMonsterEntity* monster = Monster(kOtherMonsterType, D3DXVECTOR3(5.0f, kGround, 5.0f));
    ASSERT_NE(monster, nullptr);
    monster->m_MonsterState = MONSTER_STATE_RUN;
    monster->m_WanderTime = Now();
    monster->m_WanderInterval = 1.0e9;
    monster->m_vGoal = D3DXVECTOR3(500.0f, kGround, 500.0f);
    m_pHarness->StepFrames(90);
    EXPECT_FLOAT_EQ(monster->m_vPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(monster->m_vPosition.z, 5.0f);
    EXPECT_GE(monster->m_AnimTimeA, 1.0f);
    EXPECT_LE(monster->m_AnimTimeA, 353.0f);
}

// Type 7's clips by state.
TEST_F(MonsterEntityTest, ClipsOfTheMonsterWithClips)
{
    const struct { int32_t state; float first; float last; float rate; float speed; } cases[] = {
        { MONSTER_STATE_IDLE, 1.0f, 31.0f, 0.5f, 0.0f },     { MONSTER_STATE_WALK, 33.0f, 75.0f, 1.0f, 5.6f },
        { MONSTER_STATE_RUN, 76.0f, 98.0f, 1.3f, 12.0f },    { MONSTER_STATE_CHARGE, 76.0f, 98.0f, 2.0f, 20.0f },
        { MONSTER_STATE_ATTACK, 201.0f, 221.0f, 1.0f, 0.0f }, { 9, 1.0f, 353.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const MonsterClip clip = GetMonsterClip(kMonsterTypeWithClips, c.state, 400.0f);
        EXPECT_FLOAT_EQ(clip.firstFrame, c.first) << c.state;
        EXPECT_FLOAT_EQ(clip.lastFrame, c.last) << c.state;
        EXPECT_FLOAT_EQ(clip.rate, c.rate) << c.state;
        EXPECT_FLOAT_EQ(clip.speed, c.speed) << c.state;
    }
}

// A dead monster plays its dying clip to frame 353 and leaves blood under
// it for 6 s after the kill, at most one decal every 3 s; it walks no more.
TEST_F(MonsterEntityTest, DeadMonsterBleedsAndLiesStill)
{
    CMonsterEntity* monster = Monster(kMonsterTypeWithClips, D3DXVECTOR3(40.0f, kGround, -20.0f));
    ASSERT_NE(monster, nullptr);
    monster->m_MonsterState = MONSTER_STATE_CHARGE;
    monster->m_State = kStateDead;
    monster->m_KillTime = Now();
    m_pHarness->StepFrames(30);   // 1 s
    EXPECT_NEAR(monster->m_AnimTimeA, kMonsterDyingFirstFrame + 24.0f * 0.7f, 0.1f);
    m_pHarness->StepFrames(270);  // 10 s in all
    EXPECT_FLOAT_EQ(monster->m_AnimTimeA, kMonsterDyingLastFrame);
    EXPECT_FLOAT_EQ(monster->m_vPosition.x, 40.0f);
    EXPECT_FLOAT_EQ(monster->m_vPosition.z, -20.0f);

    ASSERT_GE(s_Decals.size(), 1u);
    ASSERT_LE(s_Decals.size(), 2u);
    for (size_t i = 0; i < s_Decals.size(); ++i)
    {
        const Decal& d = s_Decals[i];
        EXPECT_LT(d.time - monster->m_KillTime, kMonsterBleedMs);
        EXPECT_EQ(d.kind, kMonsterBloodDecal);
        EXPECT_FLOAT_EQ(d.position.y, kGround + 0.3f);
        EXPECT_FLOAT_EQ(d.position.x, 40.0f);
        EXPECT_GE(d.size, 5.0f);
        EXPECT_LE(d.size, 12.0f);
        if (i > 0)
            EXPECT_GT(d.time - s_Decals[i - 1].time, kMonsterBloodDecalMs);
    }
}
