// tests/entities/EntityWorldServicesTest.cpp
//
// The program's answers to the entity world's questions: which entities
// this side keeps the state of, and the answers that stand while their
// owners are not built (water height, ping, connection, editor).
#include "entities/EntityWorldServices.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <gtest/gtest.h>

namespace
{
    class GameEntityServicesTest : public EntityHarnessTest
    {
    };
}

// The player's own entity while it lives, or the vehicle he sits in; no
// other slot, and nothing without a player.
TEST_F(GameEntityServicesTest, LocalControlIsThePlayersLivingEntityOrHisVehicle)
{
    struct Case
    {
        const char* what;
        bool        player;    // slot 10 is controlled
        bool        dead;
        bool        seated;    // in vehicle 30, seat row 2
        int32_t     slot;
        bool        local;
    };
    const Case kCases[] = {
        { "the player", true, false, false, 10, true },
        { "the dead player", true, true, false, 10, false },
        { "another entity", true, false, false, 11, false },
        { "his vehicle", true, false, true, 30, true },
        { "another vehicle", true, false, true, 31, false },
        { "a vehicle he is not in", true, false, false, 30, false },
        { "no player", false, false, false, 10, false },
        { "no slot", true, false, false, -1, false },
    };
    for (const Case& c : kCases)
    {
        CTestEntity player(kPhysicsHuman);
        player.m_ID = 10;
        player.m_State = c.dead ? kStateDead : 0;
        g_pControlledEntity = c.player ? &player : nullptr;
        g_SeatTable[2] = c.seated ? SeatEntry{ 30, 10, 0 } : SeatEntry();
        // Every slot the cases name holds an entity; an empty slot is never local.
        CTestEntity other(kPhysicsTreaded);
        if (c.slot >= 0)
            g_pEntities[c.slot] = c.slot == 10 ? static_cast<CBaseEntity*>(&player) : &other;
        EXPECT_EQ(kGameEntityWorldServices.m_pfnIsLocallyControlledEntity(c.slot), c.local) << c.what;
        if (c.slot >= 0)
        {
            g_pEntities[c.slot] = nullptr;
            EXPECT_FALSE(kGameEntityWorldServices.m_pfnIsLocallyControlledEntity(c.slot)) << c.what << ", slot empty";
        }
        g_pControlledEntity = nullptr;
    }
}

TEST_F(GameEntityServicesTest, StandingAnswersAreThoseOfTheProgramsStart)
{
    EXPECT_EQ(kGameEntityWorldServices.m_pfnGetWaterHeight(), 1050);
    EXPECT_GE(kGameEntityWorldServices.m_pfnGetServerPing(), 1);
    EXPECT_FALSE(kGameEntityWorldServices.m_pfnIsConnected());
    EXPECT_FALSE(kGameEntityWorldServices.m_pfnIsEditorActive());
    EXPECT_FALSE(kGameEntityWorldServices.m_pfnIsSingleTypeDisplay());
    EXPECT_EQ(kGameEntityWorldServices.m_pfnFindCellAtPoint(0.0f, 1600.0f, 0.0f), -1);
}
