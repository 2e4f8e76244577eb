// tests/world/WorldRulesFixture.h
//
// The world rules' tests stand on the world harness with an entity set of
// their own (the fixture set plus the unit types the rounds, the strategy
// orders and the control switches single out), and replace the world
// rules' services with a table that records what the rules asked for: cues,
// statistics, control requests, repopulations. The test sets the answers:
// connected or not, the unit under the cursor, whether a building blocks a
// door. Every global the rules keep is put back to its start-up value
// before and after each test.
#pragma once

#include "entities/BaseEntity.h"
#include "tests/support/WorldHarness.h"
#include "world/WorldRulesServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Unit types of the set beside the fixture defaults.
const int32_t kRulesBikerType     = 139;
const int32_t kRulesGangsterType  = 149;
const int32_t kRulesVigilanteType = 159;
const int32_t kRulesCopType       = 160;
const int32_t kRulesTravellerType = 183;
const int32_t kRulesHumanOrderable   = 13;   // the first orderable type, a human
const int32_t kRulesVehicleOrderable = 4;    // an orderable vehicle

struct RulesServiceRecord
{
    bool                     connected = false;
    int32_t                  cursorUnit = -1;
    bool                     buildingInTheWay = false;
    std::vector<std::string> cues;
    std::vector<std::string> statistics;          // "won 0", "lost 1"
    std::vector<int32_t>     controlRequests;
    std::vector<int32_t>     musicTracks;
    int                      repopulations = 0;
    int                      skyColourSteps = 0;
    int                      markClears = 0;
    D3DXVECTOR3              sun = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> doorRays;

    int Count(const char* cue) const;
};

extern RulesServiceRecord* g_pRulesRecord;

class WorldRulesTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A unit of the type through the factory; the test fails when there is none.
    CBaseEntity* Unit(int32_t type, float x, float z, uint8_t team = 255);

    static void ResetRulesGlobals();

    std::unique_ptr<CWorldHarness> m_pWorld;
    RulesServiceRecord             m_Record;
};
