// tests/entities/CraftMotionTest.cpp
//
// The rules the helicopter, the boats and the airship move by, with the
// numbers each class passes in: which path point a craft aims at, the side
// test against a right axis taken as it stands or normalised, the speed
// limits and the move, the reach that advances and ends the path, a path
// without points, the step that is capped or not, and the dead craft's
// sinking.
#include "entities/CraftMotion.h"

#include "entities/EntityPath.h"
#include "entities/WatercraftCombat.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
    const float kDt = 0.1f;

    const CraftPathFlight kFlight = {
        .turnRate = 10.0f,
        .throttleRate = 0.5f,
        .minThrottle = -0.5f,
        .maxThrottle = 1.0f,
        .propellerPerSpeed = 2.0f,
        .propellerIdle = 1.0f,
        .reach = 1.0f,
        .firstAimIndex = 0,
        .unitRightAxis = true,
    };

    class CraftMotionTest : public EntityHarnessTest
    {
    protected:
        CraftMotionTest()
        {
            m_Settings.m_bPhysics = false;
            m_Settings.m_bCity = false;
            m_Settings.m_StartMs = 10000.0;
        }
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            ASSERT_TRUE(m_pHarness->Ready());
            m_pCraft = std::make_unique<CTestEntity>(kPhysicsWatercraft);
            ResetCraft();
        }
        void TearDown() override
        {
            if (m_pCraft != nullptr)
                m_pCraft->FreePath();   // the entity's destructor leaves its path to the table's removal
            m_pCraft.reset();
            EntityHarnessTest::TearDown();
        }

        // At the origin, at rest, heading 0: forward along +x, right along -z;
        // size 100, so 1 model radius reaches 22.5 units.
        void ResetCraft()
        {
            m_pCraft->FreePath();
            m_pCraft->m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            m_pCraft->m_Throttle = 0.0f;
            m_pCraft->m_Size = 100.0f;
            m_pCraft->m_Heading = 0.0f;
            SetCraftOrientation(*m_pCraft, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        }

        // A path through the points, step 1, the craft on it from point 0.
        void GivePath(std::initializer_list<D3DXVECTOR3> points)
        {
            m_pCraft->AllocateEmptyPath(static_cast<int32_t>(points.size()) - 1, 1);
            int i = 0;
            for (const D3DXVECTOR3& p : points)
                m_pCraft->SetPathPoint(i++, p.x, p.y, p.z);
            m_pCraft->FinishPath();
            m_pCraft->m_PathIndex = 0;
            m_pCraft->m_PathStep = 1;
            m_pCraft->m_State = CRAFT_STATE_PATH;
        }

        std::unique_ptr<CTestEntity> m_pCraft;
    };
}

// Point 1 lies to the craft's left (+z), point 2 to its right (-z): the
// first aim index decides which it steers for. A right axis 100 times too
// short puts the point inside the steering band unless it is normalised.
TEST_F(CraftMotionTest, SteersForTheAimedPointBySide)
{
    const struct { int32_t firstAim; bool unitRight; float rightLength; float turned; } cases[] = {
        { 0, true, 1.0f, +1.0f },     // aims at point 1 on the left: heading grows
        { 2, true, 1.0f, -1.0f },     // aims at point 2 on the right
        { 0, true, 0.01f, +1.0f },    // short axis, normalised: still turns
        { 0, false, 0.01f, 0.0f },    // short axis as it stands: inside the band
    };
    for (const auto& c : cases)
    {
        ResetCraft();
        GivePath({ D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(300.0f, 0.0f, 300.0f),
                   D3DXVECTOR3(300.0f, 0.0f, -300.0f), D3DXVECTOR3(600.0f, 0.0f, 0.0f) });
        for (int k = 0; k < 3; ++k)
            m_pCraft->m_matOrientation(0, k) *= c.rightLength;
        CraftPathFlight flight = kFlight;
        flight.firstAimIndex = c.firstAim;
        flight.unitRightAxis = c.unitRight;
        EXPECT_TRUE(FlyCraftPath(*m_pCraft, flight, kDt, "CTestCraft"));
        EXPECT_FLOAT_EQ(m_pCraft->m_Heading, c.turned) << c.firstAim << " " << c.unitRight << " " << c.rightLength;
    }
}

// The speed grows by its rate within the limits, the craft moves by
// velocity x 100 x dt along its flat forward axis, the propeller turns by
// (speed x perSpeed + idle) x dt.
TEST_F(CraftMotionTest, SpeedLimitsMoveAndPropeller)
{
    const struct { float throttle; float expected; } cases[] = {
        { 0.0f, 0.05f }, { 0.98f, 1.0f }, { -3.0f, -0.5f },
    };
    for (const auto& c : cases)
    {
        GivePath({ D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1000.0f, 0.0f, 0.0f) });
        m_pCraft->m_vPosition = D3DXVECTOR3(0.0f, 50.0f, 0.0f);
        m_pCraft->m_Throttle = c.throttle;
        m_pCraft->m_AuxAngle = 0.0f;
        ASSERT_TRUE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft"));
        EXPECT_FLOAT_EQ(m_pCraft->m_Throttle, c.expected) << c.throttle;
        EXPECT_FLOAT_EQ(m_pCraft->m_vPosition.x, c.expected * 100.0f * kDt) << c.throttle;
        EXPECT_FLOAT_EQ(m_pCraft->m_vPosition.y, 50.0f);
        EXPECT_FLOAT_EQ(m_pCraft->m_AuxAngle, (c.expected * 2.0f + 1.0f) * kDt) << c.throttle;
    }
}

// Within reach of the aimed point the index advances by the step; past the
// path's count the path is freed.
TEST_F(CraftMotionTest, ReachAdvancesAndEndsThePath)
{
    GivePath({ D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(20.0f, 0.0f, 0.0f), D3DXVECTOR3(500.0f, 0.0f, 0.0f) });
    ASSERT_TRUE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft"));
    EXPECT_EQ(m_pCraft->m_PathIndex, 1);   // point 1 within 22.5 units
    ASSERT_TRUE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft"));
    EXPECT_EQ(m_pCraft->m_PathIndex, 1);   // point 2 far off
    ASSERT_NE(m_pCraft->m_pPath, nullptr);

    m_pCraft->m_vPosition = D3DXVECTOR3(490.0f, 0.0f, 0.0f);
    ASSERT_TRUE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft"));
    EXPECT_EQ(m_pCraft->m_PathIndex, 2);
    ASSERT_NE(m_pCraft->m_pPath, nullptr);
    ASSERT_TRUE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft"));   // the last point again: past the count
    EXPECT_EQ(m_pCraft->m_pPath, nullptr);
}

// No flight without a path or off it; a path without points is logged
// under the class's name and let go.
TEST_F(CraftMotionTest, FliesOnlyAPathWithPoints)
{
    EXPECT_FALSE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft"));
    GivePath({ D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(500.0f, 0.0f, 0.0f) });
    for (int32_t state : { CRAFT_STATE_IDLE, CRAFT_STATE_ENGAGING })
    {
        m_pCraft->m_State = state;
        EXPECT_FALSE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft")) << state;
        EXPECT_FLOAT_EQ(m_pCraft->m_vPosition.x, 0.0f);
    }
    m_pCraft->m_State = CRAFT_STATE_ORDERED;
    EXPECT_TRUE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft"));

    m_pCraft->m_pPath->count = 0;
    ClearConsole();
    EXPECT_FALSE(FlyCraftPath(*m_pCraft, kFlight, kDt, "CTestCraft"));
    EXPECT_EQ(m_pCraft->m_pPath, nullptr);
    EXPECT_EQ(CountConsoleLines("CTestCraft::[Path of entity"), 1);
}

// The step is the time since the last, stamped now; capped at the class's
// limit and at 0 below, or taken as it comes.
TEST_F(CraftMotionTest, StepIsCappedOrTakenAsItComes)
{
    const struct { double elapsed; double maxMs; float dt; } cases[] = {
        { 25.0, kCraftMaxStepMs, 0.025f }, { 100.0, kCraftMaxStepMs, 0.04f }, { 100.0, 100.0, 0.1f },
        { 250.0, kUncappedStep, 0.25f },   { -10.0, kCraftMaxStepMs, 0.0f },  { -10.0, kUncappedStep, -0.01f },
    };
    for (const auto& c : cases)
    {
        m_pCraft->m_LastInputTime = Now() - c.elapsed;
        EXPECT_FLOAT_EQ(TakeCraftStep(*m_pCraft, Now(), c.maxMs), c.dt) << c.elapsed << " " << c.maxMs;
        EXPECT_DOUBLE_EQ(m_pCraft->m_LastInputTime, Now());
    }
}

// Without a path the frame runs the speed down by 2% and leaves the craft
// idle; with one it puts the craft on it.
TEST_F(CraftMotionTest, FrameOpensIdleOrOnThePath)
{
    m_pCraft->m_Throttle = 1.0f;
    m_pCraft->m_State = CRAFT_STATE_ENGAGING;
    m_pCraft->m_LastInputTime = Now() - 25.0;
    EXPECT_FLOAT_EQ(BeginCraftFrame(*m_pCraft, Now(), kCraftMaxStepMs), 0.025f);
    EXPECT_EQ(m_pCraft->m_State, CRAFT_STATE_IDLE);
    EXPECT_FLOAT_EQ(m_pCraft->m_Throttle, 0.98f);

    GivePath({ D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(500.0f, 0.0f, 0.0f) });
    m_pCraft->m_State = CRAFT_STATE_ENGAGING;
    BeginCraftFrame(*m_pCraft, Now(), kCraftMaxStepMs);
    EXPECT_EQ(m_pCraft->m_State, CRAFT_STATE_PATH);
    EXPECT_FLOAT_EQ(m_pCraft->m_Throttle, 0.98f);
}
