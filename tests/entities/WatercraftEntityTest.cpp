// tests/entities/WatercraftEntityTest.cpp
//
// The boat's own frame: it floats on the water plane, a dead boat sinks
// and tips at its rates, it follows its path on the water, it turns its
// side to an enemy and uses its weapon's timer, and the player's keys,
// shallow water, aim pitch and use timer keep to their rules.
#include "entities/WatercraftEntity.h"

#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "entities/WatercraftCombat.h"
#include "entities/WatercraftHud.h"
#include "tests/entities/CraftEntityTest.h"

#include <cmath>

namespace
{
    const int32_t kBoatType = 7;
    const int32_t kWater = 1600;

    class WatercraftEntityTest : public CraftEntityTest
    {
    protected:
        WatercraftEntityTest() : CraftEntityTest(kPhysicsWatercraft, { kBoatType }) {}
        void SetUp() override
        {
            CraftEntityTest::SetUp();
            if (HasFatalFailure())
                return;
            Services().waterHeight = kWater;
            g_WatercraftServices.m_pfnGetWaterOffset = [] { return 14.0f; };
        }

        CWatercraftEntity* Boat(const D3DXVECTOR3& at, uint8_t team = 255)
        {
            return SpawnCraft<CWatercraftEntity>(kBoatType, at, team);
        }
    };

    float Degrees(float radians)
    {
        return radians * 57.29578f;
    }
}

// It sits on the water where that lies above the ground, else on the
// ground level; its aim pitch starts 10 degrees down.
TEST_F(WatercraftEntityTest, FloatsOnTheWaterPlane)
{
    const struct { int32_t water; float height; } cases[] = { { kWater, 1600.0f }, { 1000, kGround } };
    for (const auto& c : cases)
    {
        Services().waterHeight = c.water;
        CWatercraftEntity* boat = Boat(D3DXVECTOR3(0.0f, 1700.0f, 0.0f));
        ASSERT_NE(boat, nullptr);
        EXPECT_FLOAT_EQ(boat->m_AnimSpeed, kWatercraftStartAimPitch);
        m_pHarness->StepFrames(2);
        EXPECT_FLOAT_EQ(boat->m_vPosition.y, c.height) << c.water;
        EXPECT_FLOAT_EQ(boat->m_matOrientation(1, 1), 1.0f);
        RemoveEntity(g_pEntities[boat->m_ID], false);
    }
}

// A dead boat sinks 2.5 units a second: after 10 s it lies 25 units lower
// and has tipped 10 degrees about its x axis.
TEST_F(WatercraftEntityTest, DeadBoatSinksAndTips)
{
    CWatercraftEntity* boat = Boat(D3DXVECTOR3(30.0f, 1700.0f, -40.0f));
    ASSERT_NE(boat, nullptr);
    boat->SetHeading(0.0f);
    m_pHarness->StepFrames(1);
    ASSERT_FLOAT_EQ(boat->m_vPosition.y, 1600.0f);
    boat->m_State = kStateDead;
    boat->m_KillTime = Now();
    m_pHarness->StepFrames(400);   // 10 s
    EXPECT_NEAR(boat->m_vPosition.y, 1600.0f - 25.0f, 0.01f);
    EXPECT_FLOAT_EQ(boat->m_vPosition.x, 30.0f);
    EXPECT_FLOAT_EQ(boat->m_vPosition.z, -40.0f);
    // Tipped about x: the up axis leans 10 degrees in the y-z plane.
    const D3DXVECTOR3 up(boat->m_matOrientation(1, 0), boat->m_matOrientation(1, 1), boat->m_matOrientation(1, 2));
    EXPECT_NEAR(Degrees(acosf(std::min(up.y, 1.0f))), 10.0f, 0.05f);
    EXPECT_NEAR(up.x, 0.0f, 1e-4f);
    EXPECT_EQ(MakeCraftRespawnText(Now() - boat->m_KillTime), "DEAD! Waiting for respawn...( 5.0 Seconds )");
}

// Along its path the boat stays on the water and reaches the end.
TEST_F(WatercraftEntityTest, FollowsItsPathOnTheWater)
{
    CWatercraftEntity* boat = Boat(D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
    ASSERT_NE(boat, nullptr);
    boat->m_Size = 80.0f;
    boat->SetHeading(-90.0f);   // forward along +x
    m_pHarness->StepFrames(1);
    boat->AllocateEmptyPath(3, 1);
    const float xs[] = { 0.0f, 150.0f, 300.0f, 450.0f };
    for (int i = 0; i < 4; ++i)
        boat->SetPathPoint(i, xs[i], kGround, i == 3 ? 40.0f : 0.0f);
    boat->FinishPath();
    int frames = 0;
    while (boat->m_pPath != nullptr && frames < 3000)
    {
        m_pHarness->StepFrames(1);
        ++frames;
        ASSERT_FLOAT_EQ(boat->m_vPosition.y, 1600.0f);
    }
    ASSERT_LT(frames, 3000);
    EXPECT_NEAR(boat->m_vPosition.x, 450.0f, 80.0f * 0.225f * 1.25f + 5.0f);
    EXPECT_LE(boat->m_Throttle, 1.25f);
    EXPECT_GT(boat->m_AuxAngle, 0.0f);
}

// In the naval gameplay type a boat with a team turns its side to an enemy
// in range, stops, and uses its weapon (which only runs its timer).
TEST_F(WatercraftEntityTest, TurnsItsSideToAnEnemy)
{
    gv_ai_aggression = 1.0f;
    s_GameplayType = kNavalGameplayType;
    CWatercraftEntity* boat = Boat(D3DXVECTOR3(0.0f, 1600.0f, 0.0f), 0);
    ASSERT_NE(boat, nullptr);
    boat->m_Throttle = 1.0f;
    CTestEntity enemy(kPhysicsHuman);
    enemy.m_Team = 1;
    m_pHarness->Place(&enemy, 700, 100, D3DXVECTOR3(250.0f, 1600.0f, 250.0f));
    m_pHarness->StepFrames(300);
    EXPECT_EQ(boat->m_pTarget, &enemy);
    EXPECT_EQ(boat->m_State, CRAFT_STATE_ENGAGING);
    EXPECT_FLOAT_EQ(boat->m_Throttle, 0.0f);
    // Broadside: the heading axis (row 0 of the placed boat) points at the enemy.
    const D3DXVECTOR3 side(boat->m_matOrientation(0, 0), 0.0f, boat->m_matOrientation(0, 2));
    EXPECT_GT(fabsf(side.x * 0.70710678f + side.z * 0.70710678f), 0.99f);
    EXPECT_GT(boat->m_LastShotTime, 10000.0);

    s_GameplayType = 0;   // elsewhere the boats leave each other alone
    CWatercraftEntity* calm = Boat(D3DXVECTOR3(-100.0f, 1600.0f, 0.0f), 0);
    ASSERT_NE(calm, nullptr);
    m_pHarness->StepFrames(10);
    EXPECT_EQ(calm->m_pTarget, nullptr);
}

// The boat keys: W is read after S, D after A; the speed is kept between
// frames within -0.85..1.4; water too shallow throws the boat back.
TEST_F(WatercraftEntityTest, BoatKeysAndShallowWater)
{
    CWatercraftEntity* boat = Boat(D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
    ASSERT_NE(boat, nullptr);
    boat->SetHeading(0.0f);
    BoatKeys keys;
    keys.accelerate = keys.slowDown = keys.turnLeft = keys.turnRight = true;
    boat->ApplyBoatKeys(keys, 0.1f);
    EXPECT_FLOAT_EQ(boat->m_Throttle, 0.035f);
    EXPECT_FLOAT_EQ(boat->m_Heading, -2.0f);
    EXPECT_FLOAT_EQ(boat->m_Speed, -kWatercraftRudder);
    const D3DXVECTOR3 before = boat->m_vPosition;
    boat->m_Throttle = 1.4f;
    boat->ApplyBoatKeys(keys, 0.1f);
    EXPECT_FLOAT_EQ(boat->m_Throttle, 1.4f);
    const D3DXVECTOR3 moved = boat->m_vPosition - before;
    EXPECT_NEAR(D3DXVec3Length(&moved), 14.0f, 0.01f);

    // 1530 less 1.1 x 14 lies below the ground level: no move, speed thrown back.
    Services().waterHeight = 1530;
    const D3DXVECTOR3 stuck = boat->m_vPosition;
    boat->ApplyBoatKeys(BoatKeys(), 0.1f);
    EXPECT_FLOAT_EQ(boat->m_Throttle, -0.14f);
    EXPECT_EQ(boat->m_vPosition, stuck);
}

TEST_F(WatercraftEntityTest, AimPitchAndUseTimer)
{
    CWatercraftEntity* boat = Boat(D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
    ASSERT_NE(boat, nullptr);
    boat->AimBy(-100000.0f);
    EXPECT_FLOAT_EQ(boat->m_AnimSpeed, kWatercraftMaxAimPitch);
    boat->AimBy(100000.0f);
    EXPECT_FLOAT_EQ(boat->m_AnimSpeed, 0.0f);

    boat->m_LastShotTime = Now();
    const double stamped = Now();
    m_pHarness->Advance(1400.0);
    boat->UseItem(0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(boat->m_LastShotTime, stamped);
    m_pHarness->Advance(1.0);
    boat->UseItem(0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(boat->m_LastShotTime, Now());
    EXPECT_TRUE(Services().explosions.empty());
}

TEST_F(WatercraftEntityTest, HitFlashFades)
{
    const struct { double since; float alpha; } cases[] = {
        { 0.0, 128.0f }, { 150.0, 64.0f }, { 300.0, 0.0f }, { 1000.0, 0.0f }, { -50.0, 128.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GetCraftHitFlashAlpha(c.since), c.alpha, 0.01f) << c.since;
    EXPECT_EQ(MakeCraftRespawnText(20000.0), "DEAD! Waiting for respawn...( 0.0 Seconds )");
}

// The boat the player drives is only kept on the water by its update: its
// path waits and its speed is not run down.
TEST_F(WatercraftEntityTest, PlayersBoatOnlyFloats)
{
    CWatercraftEntity* boat = Boat(D3DXVECTOR3(10.0f, 1700.0f, 10.0f));
    ASSERT_NE(boat, nullptr);
    boat->AllocateEmptyPath(2, 1);
    for (int i = 0; i <= 2; ++i)
        boat->SetPathPoint(i, 10.0f + 200.0f * static_cast<float>(i), kGround, 10.0f);
    boat->FinishPath();
    boat->m_Throttle = 0.8f;
    g_pControlledEntity = boat;
    m_pHarness->StepFrames(20);
    EXPECT_FLOAT_EQ(boat->m_vPosition.y, 1600.0f);
    EXPECT_FLOAT_EQ(boat->m_vPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(boat->m_Throttle, 0.8f);
    EXPECT_NE(boat->m_pPath, nullptr);
}
