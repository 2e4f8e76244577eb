// tests/entities/CapturePointTest.cpp
//
// Capture through whole frames of the world harness: once a second every
// live unit of team 0 or 1 in a shared slot inside the radius moves the
// capture value a twentieth towards its side; the building belongs to a
// team only at +1 or -1. The cases: the edge of each radius, units of both
// teams, local slots, dead units, indoor and arena levels, the step's
// pace, the exact twenty steps from neutral to held, and a held turret that
// keeps reinforcing its own side.
#include "entities/BuildingEntity.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityTable.h"
#include "tests/support/WorldHarness.h"
#include "world/SavedWorldState.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
    const float kGround = 1523.5f;
    const int   kHumanType = 100;

    class CapturePointTest : public EntityTypesTest
    {
    protected:
        CapturePointTest()
        {

        }
        void SetUp() override
        {
            EntityTypesTest::SetUp();
            if (HasFatalFailure())
                return;
            m_pHarness->SetPhysicsType(ENTITY_TYPE_CAPTURE_POINT, kPhysicsBuilding, "CapturePoint");
            m_pHarness->SetPhysicsType(ENTITY_TYPE_GUN_TURRET, kPhysicsBuilding, "GunTurret");
            m_pHarness->SetPhysicsType(kHumanType, kPhysicsHuman, "Soldier");
            m_SavedArena = std::exchange(g_SavedWorldState.IsArenaLevel, false);
            m_SavedAggression = std::exchange(gv_ai_aggression, -1.0f);   // turrets hold their fire
        }
        void TearDown() override
        {
            g_SavedWorldState.IsArenaLevel = m_SavedArena;
            gv_ai_aggression = m_SavedAggression;
            EntityTypesTest::TearDown();
        }

        CBuildingEntity* Point(int type, float value, int slot = -1)
        {
            const uint8_t team = value == 1.0f ? 0 : (value == -1.0f ? 1 : 255);
            CBaseEntity* e = m_pHarness->Spawn(type, D3DXVECTOR3(0.0f, kGround, 0.0f), team, true, slot);
            EXPECT_NE(e, nullptr);
            auto* point = static_cast<CBuildingEntity*>(e);
            if (point != nullptr)
            {
                point->m_BuildingValue = value;
                point->m_Team = team;
            }
            return point;
        }

        CTestEntity* Soldier(uint8_t team, float x, int slot = -1)
        {
            m_Units.push_back(std::make_unique<CTestEntity>(kPhysicsHuman));
            CTestEntity* unit = m_Units.back().get();
            const int at = slot >= 0 ? slot : 700 + static_cast<int>(m_Units.size());
            m_pHarness->Place(unit, at, kHumanType, D3DXVECTOR3(x, kGround, 0.0f));
            unit->m_Team = team;
            unit->m_Health = 100;
            return unit;
        }

        // The clock moved past the next capture step, and one frame.
        void Step()
        {
            m_pHarness->Advance(1000.0);
            m_pHarness->StepFrames(1);
        }

        std::vector<std::unique_ptr<CTestEntity>> m_Units;
        bool                                      m_SavedArena = false;
        float                                     m_SavedAggression = 0.0f;
    };
}

TEST_F(CapturePointTest, OneStepMovesTheValueByTheUnitsInside)
{
    struct Unit { uint8_t team; float x; int slot; bool dead; };
    struct Case
    {
        const char*       what;
        int               type;
        float             start;
        std::vector<Unit> units;
        float             value;
        uint8_t           team;
    };
    const std::vector<Case> kCases = {
        { "two of team 0 fill it up", ENTITY_TYPE_CAPTURE_POINT, 0.95f, { { 0, 10, -1, false }, { 0, -20, -1, false } },
          1.0f, 0 },
        { "two of team 1 empty it", ENTITY_TYPE_CAPTURE_POINT, -0.95f, { { 1, 10, -1, false }, { 1, 90, -1, false } },
          -1.0f, 1 },
        { "both teams cancel out", ENTITY_TYPE_CAPTURE_POINT, 0.5f, { { 0, 10, -1, false }, { 1, 20, -1, false } },
          0.5f, 255 },
        { "on the edge of the point", ENTITY_TYPE_CAPTURE_POINT, 0.0f, { { 0, 100, -1, false }, { 0, 101, -1, false } },
          0.05f, 255 },
        { "on the edge of the turret", ENTITY_TYPE_GUN_TURRET, 0.0f, { { 1, 25, -1, false }, { 1, 26, -1, false } },
          -0.05f, 255 },
        { "a local slot counts for nothing", ENTITY_TYPE_CAPTURE_POINT, 0.95f, { { 0, 10, 950, false } }, 0.95f, 255 },
        { "the dead count for nothing", ENTITY_TYPE_CAPTURE_POINT, 0.95f, { { 0, 10, -1, true } }, 0.95f, 255 },
        { "the teamless count for nothing", ENTITY_TYPE_CAPTURE_POINT, 0.95f, { { 255, 10, -1, false },
          { 2, 10, -1, false } }, 0.95f, 255 },
    };
    for (const Case& c : kCases)
    {
        CBuildingEntity* point = Point(c.type, c.start);
        ASSERT_NE(point, nullptr) << c.what;
        std::vector<CTestEntity*> placed;
        for (const Unit& u : c.units)
        {
            CTestEntity* soldier = Soldier(u.team, u.x, u.slot);
            soldier->m_State = u.dead ? kStateDead : 0;
            placed.push_back(soldier);
        }
        Step();
        EXPECT_FLOAT_EQ(point->m_BuildingValue, c.value) << c.what;
        EXPECT_EQ(point->m_Team, c.team) << c.what;
        RemoveEntity(g_pEntities[point->m_ID], false);
        for (CTestEntity* soldier : placed)
            g_pEntities[soldier->m_ID] = nullptr;
    }
}

// From neutral, twenty steps of one unit take the point exactly, and forty
// of the other side's unit take it back; the value never leaves -1..1.
TEST_F(CapturePointTest, TwentyStepsTakeAPointExactly)
{
    CBuildingEntity* point = Point(ENTITY_TYPE_CAPTURE_POINT, 0.0f);
    ASSERT_NE(point, nullptr);
    CTestEntity* soldier = Soldier(0, 30.0f);
    for (int i = 0; i < 19; ++i)
        Step();
    EXPECT_EQ(point->m_Team, 255);
    Step();
    EXPECT_EQ(point->m_BuildingValue, 1.0f);
    EXPECT_EQ(point->m_Team, 0);
    Step();
    EXPECT_EQ(point->m_BuildingValue, 1.0f);

    soldier->m_Team = 1;
    for (int i = 0; i < 39; ++i)
    {
        Step();
        EXPECT_NE(point->m_Team, 0) << i;
    }
    EXPECT_EQ(point->m_Team, 255);
    Step();
    EXPECT_EQ(point->m_BuildingValue, -1.0f);
    EXPECT_EQ(point->m_Team, 1);
}

// One step a second: frames in between change nothing.
TEST_F(CapturePointTest, StepsOnceASecond)
{
    CBuildingEntity* point = Point(ENTITY_TYPE_CAPTURE_POINT, 0.0f);
    ASSERT_NE(point, nullptr);
    Soldier(0, 30.0f);
    Step();
    EXPECT_FLOAT_EQ(point->m_BuildingValue, 0.05f);
    m_pHarness->StepFrames(30);   // exactly 1000 ms of 33.3 ms frames: not more than a second
    EXPECT_FLOAT_EQ(point->m_BuildingValue, 0.05f);
    m_pHarness->StepFrames(1);
    EXPECT_FLOAT_EQ(point->m_BuildingValue, 0.1f);
}

// Indoors and in an arena nothing is captured; neither while the round is
// over.
TEST_F(CapturePointTest, NoCaptureIndoorsInAnArenaOrAfterTheRound)
{
    struct Case { const char* what; bool indoor; bool arena; bool roundOver; };
    const Case kCases[] = {
        { "indoors", true, false, false },
        { "arena", false, true, false },
        { "round over", false, false, true },
    };
    for (const Case& c : kCases)
    {
        g_SavedWorldState.IsIndoorLevel = c.indoor;
        g_SavedWorldState.IsArenaLevel = c.arena;
        g_Engine.m_RoundOver = c.roundOver;
        CBuildingEntity* point = Point(ENTITY_TYPE_CAPTURE_POINT, 0.95f);
        ASSERT_NE(point, nullptr);
        CTestEntity* soldier = Soldier(0, 10.0f);
        Step();
        Step();
        EXPECT_FLOAT_EQ(point->m_BuildingValue, 0.95f) << c.what;
        EXPECT_EQ(point->m_Team, 255) << c.what;
        RemoveEntity(g_pEntities[point->m_ID], false);
        g_pEntities[soldier->m_ID] = nullptr;
    }
    g_SavedWorldState.IsIndoorLevel = false;
    g_SavedWorldState.IsArenaLevel = false;
    g_Engine.m_RoundOver = false;
}

// A held turret counts itself, in slot order with everyone else: against
// one enemy unit earlier in the table it takes its step back and stays
// held; against one later in the table it is already at +1 and cannot
// hold the enemy's step, so it falls to neutral, and from then on counts
// for nobody.
TEST_F(CapturePointTest, HeldTurretReinforcesItsOwnSideInSlotOrder)
{
    struct Case { const char* what; int turretSlot; int enemySlot; float value; uint8_t team; float next; };
    const Case kCases[] = {
        { "enemy first", 500, 10, 1.0f, 0, 1.0f },
        { "turret first", 10, 500, 0.95f, 255, 0.9f },
    };
    for (const Case& c : kCases)
    {
        CBuildingEntity* turret = Point(ENTITY_TYPE_GUN_TURRET, 1.0f, c.turretSlot);
        ASSERT_NE(turret, nullptr) << c.what;
        ASSERT_EQ(turret->m_ID, c.turretSlot) << c.what;
        CTestEntity* enemy = Soldier(1, 10.0f, c.enemySlot);
        Step();
        EXPECT_FLOAT_EQ(turret->m_BuildingValue, c.value) << c.what;
        EXPECT_EQ(turret->m_Team, c.team) << c.what;
        Step();
        EXPECT_FLOAT_EQ(turret->m_BuildingValue, c.next) << c.what;
        RemoveEntity(g_pEntities[turret->m_ID], false);
        g_pEntities[enemy->m_ID] = nullptr;
    }
}

// A point or turret the world gives a team (and no capture value) is held
// by that team from the first step on, and a neutral one stays neutral;
// a value already set is left as it is (and the point, of its team until
// then, counts itself once before it turns neutral).
TEST_F(CapturePointTest, TeamGivenByTheWorldHoldsThePoint)
{
    struct Case { const char* what; int type; uint8_t team; float value; float after; uint8_t teamAfter; };
    const Case kCases[] = {
        { "point of team 0", ENTITY_TYPE_CAPTURE_POINT, 0, 0.0f, 1.0f, 0 },
        { "turret of team 1", ENTITY_TYPE_GUN_TURRET, 1, 0.0f, -1.0f, 1 },
        { "neutral point", ENTITY_TYPE_CAPTURE_POINT, 255, 0.0f, 0.0f, 255 },
        { "point half taken", ENTITY_TYPE_CAPTURE_POINT, 0, 0.5f, 0.55f, 255 },   // counts itself once
    };
    for (const Case& c : kCases)
    {
        CBaseEntity* e = m_pHarness->Spawn(c.type, D3DXVECTOR3(0.0f, kGround, 0.0f), c.team);
        ASSERT_NE(e, nullptr) << c.what;
        auto* point = static_cast<CBuildingEntity*>(e);
        EXPECT_EQ(point->m_Team, c.team) << c.what;
        point->m_BuildingValue = c.value;
        for (int i = 0; i < 3; ++i)
            Step();
        EXPECT_FLOAT_EQ(point->m_BuildingValue, c.after) << c.what;
        EXPECT_EQ(point->m_Team, c.teamAfter) << c.what;
        RemoveEntity(g_pEntities[point->m_ID], false);
    }
}
