// tests/entities/ZeppelinEntityTest.cpp
//
// The airship's own frame: it floats at its cruising height upright at any
// speed, on its path as at rest, a dead one falls and noses over, it stops
// to engage another airship and creeps against anything else, and the
// player's move slides along an axis past soldiers in the way.
#include "entities/ZeppelinEntity.h"

#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "entities/WatercraftCombat.h"
#include "tests/entities/CraftEntityTest.h"

#include <cmath>

namespace
{
    const float  kCruise = 2023.5f;
    const int32_t kZeppelinType = 9;

    OrientedBox BoxAt(const D3DXVECTOR3& centre, float half)
    {
        D3DXMATRIX transform;
        D3DXMatrixTranslation(&transform, centre.x, centre.y, centre.z);
        return OrientedBox(transform, D3DXVECTOR3(half, half, half));
    }

    class ZeppelinEntityTest : public CraftEntityTest
    {
    protected:
        ZeppelinEntityTest() : CraftEntityTest(kPhysicsZeppelin, { kZeppelinType }) {}

        CZeppelinEntity* Zeppelin(const D3DXVECTOR3& at, uint8_t team = 255)
        {
            return SpawnCraft<CZeppelinEntity>(kZeppelinType, at, team);
        }
    };

    bool Upright(const CBaseEntity& e)
    {
        return std::fabs(e.m_matOrientation(1, 0)) < 1e-6f && std::fabs(e.m_matOrientation(1, 1) - 1.0f) < 1e-6f &&
               std::fabs(e.m_matOrientation(1, 2)) < 1e-6f;
    }
}

// At rest, at speed and along its path the airship floats at 2023.5,
// upright, its path aimed at every fourth point.
TEST_F(ZeppelinEntityTest, HoldsItsCruisingHeight)
{
    CZeppelinEntity* zeppelin = Zeppelin(D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
    ASSERT_NE(zeppelin, nullptr);
    EXPECT_EQ(zeppelin->m_PathStep, 4);
    m_pHarness->StepFrames(1);
    EXPECT_FLOAT_EQ(zeppelin->m_vPosition.y, kCruise);
    EXPECT_TRUE(Upright(*zeppelin));

    zeppelin->m_Size = 150.0f;
    zeppelin->SetHeading(0.0f);
    zeppelin->AllocateEmptyPath(8, 2);
    for (int i = 0; i <= 8; ++i)
        zeppelin->SetPathPoint(i, 100.0f * static_cast<float>(i), kGround, 0.0f);
    zeppelin->FinishPath();
    int frames = 0;
    while (zeppelin->m_pPath != nullptr && frames < 4000)
    {
        m_pHarness->StepFrames(1);
        ++frames;
        ASSERT_FLOAT_EQ(zeppelin->m_vPosition.y, kCruise) << frames;
        ASSERT_TRUE(Upright(*zeppelin)) << frames;
    }
    ASSERT_LT(frames, 4000);
    EXPECT_GT(zeppelin->m_vPosition.x, 700.0f);
    EXPECT_GT(zeppelin->m_Throttle, 0.5f);
    EXPECT_LE(zeppelin->m_Throttle, 1.8f);

    // The height comes from the cruise height, kept within 0..500.
    zeppelin->m_CruiseHeight = 900.0f;
    m_pHarness->StepFrames(1);
    EXPECT_FLOAT_EQ(zeppelin->m_vPosition.y, kCruise);
    zeppelin->m_CruiseHeight = 120.0f;
    m_pHarness->StepFrames(1);
    EXPECT_FLOAT_EQ(zeppelin->m_vPosition.y, kGround + 120.0f);
}

// With a rigid body the height is left to the body; the orientation is
// still rebuilt upright.
TEST_F(ZeppelinEntityTest, RigidBodyKeepsItsHeight)
{
    CZeppelinEntity* zeppelin = Zeppelin(D3DXVECTOR3(0.0f, 1700.0f, 0.0f));
    ASSERT_NE(zeppelin, nullptr);
    zeppelin->m_bUseRigidBody = true;
    zeppelin->UpdateOrientation();
    EXPECT_FLOAT_EQ(zeppelin->m_vPosition.y, 1700.0f);
    EXPECT_TRUE(Upright(*zeppelin));
}

// A dead airship falls 60 units a second and noses over 6 degrees a second.
TEST_F(ZeppelinEntityTest, DeadAirshipFalls)
{
    CZeppelinEntity* zeppelin = Zeppelin(D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
    ASSERT_NE(zeppelin, nullptr);
    m_pHarness->StepFrames(1);
    zeppelin->m_State = kStateDead;
    m_pHarness->StepFrames(80);   // 2 s
    EXPECT_NEAR(zeppelin->m_vPosition.y, kCruise - 120.0f, 0.01f);
    EXPECT_NEAR(acosf(std::min(zeppelin->m_matOrientation(1, 1), 1.0f)) * 57.29578f, 12.0f, 0.05f);
}

// Engaging another airship it stops; against anything else it creeps.
TEST_F(ZeppelinEntityTest, StopsForAnotherAirshipCreepsOtherwise)
{
    gv_ai_aggression = 1.0f;
    s_GameplayType = kNavalGameplayType;
    const struct { int32_t physics; float throttle; } cases[] = {
        { kPhysicsZeppelin, 0.0f },
        { kPhysicsHuman, 0.01f },
    };
    for (const auto& c : cases)
    {
        CZeppelinEntity* zeppelin = Zeppelin(D3DXVECTOR3(0.0f, 1600.0f, 0.0f), 0);
        ASSERT_NE(zeppelin, nullptr);
        zeppelin->m_Throttle = 1.0f;
        CTestEntity enemy(c.physics);
        enemy.m_Team = 1;
        m_pHarness->Place(&enemy, 700, 100, D3DXVECTOR3(300.0f, kCruise, 100.0f));
        m_pHarness->StepFrames(5);
        EXPECT_EQ(zeppelin->m_pTarget, &enemy) << c.physics;
        EXPECT_EQ(zeppelin->m_State, CRAFT_STATE_ENGAGING) << c.physics;
        EXPECT_FLOAT_EQ(zeppelin->m_Throttle, c.throttle) << c.physics;
        g_pEntities[700] = nullptr;
        zeppelin->m_pTarget = nullptr;
        zeppelin->m_pLockedTarget = nullptr;
        RemoveEntity(g_pEntities[zeppelin->m_ID], false);
    }
}

// The player's move: the full move when free, else along x alone, else
// along z alone, else none (the speed kept); already inside a soldier's box
// it is pushed out and slowed.
TEST_F(ZeppelinEntityTest, PlayerMoveSlidesAlongAnAxis)
{
    const float y = kCruise;
    const struct { D3DXVECTOR3 soldier; D3DXVECTOR3 moved; float throttle; } cases[] = {
        { D3DXVECTOR3(200.0f, y, 200.0f), D3DXVECTOR3(10.0f, 0.0f, 10.0f), 1.0f },   // free
        { D3DXVECTOR3(12.0f, y, 6.0f), D3DXVECTOR3(0.0f, 0.0f, 10.0f), 1.0f },       // x blocked too: z alone
        { D3DXVECTOR3(6.0f, y, 12.0f), D3DXVECTOR3(10.0f, 0.0f, 0.0f), 1.0f },       // x alone
    };
    for (const auto& c : cases)
    {
        CZeppelinEntity* zeppelin = Zeppelin(D3DXVECTOR3(0.0f, y, 0.0f));
        ASSERT_NE(zeppelin, nullptr);
        zeppelin->m_Box = BoxAt(D3DXVECTOR3(0.0f, y, 0.0f), 5.0f);
        zeppelin->m_Throttle = 1.0f;
        zeppelin->m_vMoveVelocity = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
        CTestEntity soldier(kPhysicsHuman);
        m_pHarness->Place(&soldier, 700, 100, c.soldier);
        soldier.m_Box = BoxAt(c.soldier, 3.0f);
        zeppelin->MoveAvoidingEntities(0.1f);
        EXPECT_EQ(zeppelin->m_vPosition, D3DXVECTOR3(0.0f, y, 0.0f) + c.moved) << c.soldier.x << " " << c.soldier.z;
        EXPECT_FLOAT_EQ(zeppelin->m_Throttle, c.throttle);
        g_pEntities[700] = nullptr;
        RemoveEntity(g_pEntities[zeppelin->m_ID], false);
    }

    // Blocked along both axes: it stays, its speed unchanged.
    CZeppelinEntity* zeppelin = Zeppelin(D3DXVECTOR3(0.0f, y, 0.0f));
    ASSERT_NE(zeppelin, nullptr);
    zeppelin->m_Box = BoxAt(D3DXVECTOR3(0.0f, y, 0.0f), 5.0f);
    zeppelin->m_Throttle = 1.0f;
    zeppelin->m_vMoveVelocity = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
    CTestEntity a(kPhysicsHuman);
    CTestEntity b(kPhysicsHuman);
    m_pHarness->Place(&a, 700, 100, D3DXVECTOR3(12.0f, y, 4.0f));
    m_pHarness->Place(&b, 701, 100, D3DXVECTOR3(4.0f, y, 12.0f));
    a.m_Box = BoxAt(a.m_vPosition, 3.0f);
    b.m_Box = BoxAt(b.m_vPosition, 3.0f);
    zeppelin->MoveAvoidingEntities(0.1f);
    EXPECT_EQ(zeppelin->m_vPosition, D3DXVECTOR3(0.0f, y, 0.0f));
    EXPECT_FLOAT_EQ(zeppelin->m_Throttle, 1.0f);

    // Inside a soldier's box: pushed out, slowed.
    zeppelin->m_Box = BoxAt(D3DXVECTOR3(10.0f, y, 0.0f), 5.0f);
    zeppelin->MoveAvoidingEntities(0.1f);
    EXPECT_FLOAT_EQ(zeppelin->m_Throttle, 0.98f);
    g_pEntities[700] = nullptr;
    g_pEntities[701] = nullptr;
}

// The boat keys as the airship reads them: D after A, W after S.
TEST_F(ZeppelinEntityTest, FlightKeys)
{
    CZeppelinEntity* zeppelin = Zeppelin(D3DXVECTOR3(0.0f, 1600.0f, 0.0f));
    ASSERT_NE(zeppelin, nullptr);
    zeppelin->SetHeading(0.0f);
    BoatKeys keys;
    keys.accelerate = keys.slowDown = keys.turnLeft = keys.turnRight = true;
    zeppelin->ApplyFlightKeys(keys, 0.1f);
    EXPECT_FLOAT_EQ(zeppelin->m_Heading, -1.1f);
    EXPECT_FLOAT_EQ(zeppelin->m_Speed, kZeppelinRudder);
    EXPECT_FLOAT_EQ(zeppelin->m_Throttle, 0.065f);
    zeppelin->m_Throttle = 5.0f;
    zeppelin->ApplyFlightKeys(BoatKeys(), 0.1f);
    EXPECT_FLOAT_EQ(zeppelin->m_Throttle, 2.1f);
}
