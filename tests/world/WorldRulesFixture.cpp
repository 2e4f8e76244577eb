/*
 * The world rules' service table is swapped for lambdas that write into the running test's
 * RulesServiceRecord through g_pRulesRecord, so a test reads back every cue, statistic and request
 * the rules made and sets the answers they get. SetUp resets the rules' globals, points
 * g_pRulesRecord at the test's record, installs the recording table, then builds the world harness
 * with its own entity types. TearDown undoes this in reverse and puts the game's real service
 * table back.
 */
#include "tests/world/WorldRulesFixture.h"

#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "render/Camera.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/StrategyOrders.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cstring>

// Set only between SetUp and TearDown; the recording lambdas dereference it with no check.
RulesServiceRecord* g_pRulesRecord;

int RulesServiceRecord::Count(const char* cue) const
{
    // Matches whole strings only, so a team's voice-over cue is counted as "voice-over 1", never
    // as "voice-over".
    return static_cast<int>(std::count(cues.begin(), cues.end(), std::string(cue)));
}

namespace
{
    RulesServiceRecord& Record()
    {
        return *g_pRulesRecord;
    }

    // Initialised by position, so the lambdas must stay in the order of WorldRulesServices'
    // members; both entries that answer with cursorUnit give the unit the test named.
    const WorldRulesServices kRecordingServices = {
        [] { return Record().connected; },
        [](const char* name) { Record().cues.push_back(name); },
        [](int32_t, const D3DXVECTOR3&) { Record().cues.push_back("enter-vehicle"); },
        [](int32_t team) { Record().cues.push_back("voice-over " + std::to_string(team)); },
        [] { Record().cues.push_back("stop-music"); },
        [](int32_t track) { Record().musicTracks.push_back(track); },
        [](int32_t mode, bool won) { Record().statistics.push_back((won ? "won " : "lost ") + std::to_string(mode)); },
        [](int32_t slot) { Record().controlRequests.push_back(slot); },
        [] { return Record().cursorUnit; },          // the avatar online: the unit the test names
        [](const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
            // Every door probe is logged before the answer, and each probe gets the same answer.
            Record().doorRays.emplace_back(from, to);
            return Record().buildingInTheWay;
        },
        [] { return Record().cursorUnit; },
        [](uint8_t) { return true; },
        [] { ++Record().repopulations; },
        [] { ++Record().markClears; },
        [] { return Record().sun; },
        [] { ++Record().skyColourSteps; },
    };

    std::vector<FixtureEntityType> RulesEntityTypes()
    {
        std::vector<FixtureEntityType> types = {
            { kRulesVehicleOrderable, "RulesTank", "vehicle", 18.0f, 7.0f, 36.0f },
            { 5, "RulesArtillery", "vehicle", 18.0f, 7.0f, 36.0f },
            { 9, "RulesDropship", "vehicle", 30.0f, 10.0f, 40.0f },
            { 10, "RulesRifleman", "human", 4.0f, 11.0f, 3.0f },
            { 11, "RulesHummer", "vehicle", 18.0f, 7.0f, 36.0f },
            { 12, "RulesMedic", "human", 4.0f, 11.0f, 3.0f },
            { kRulesHumanOrderable, "RulesTrooper", "human", 4.0f, 11.0f, 3.0f },
            { kRulesBikerType, "RulesBiker", "human", 4.0f, 11.0f, 3.0f },
            { kRulesGangsterType, "RulesGangster", "human", 4.0f, 11.0f, 3.0f },
            { kRulesVigilanteType, "RulesVigilante", "human", 4.0f, 11.0f, 3.0f },
            { kRulesCopType, "RulesCop", "human", 4.0f, 11.0f, 3.0f },
            { kRulesTravellerType, "RulesTraveller", "vehicle", 18.0f, 7.0f, 36.0f },
        };
        // The fixture defaults are added except the traveller type, which this set already defines
        // as a vehicle.
        for (const FixtureEntityType& type : GetFixtureEntityTypes())
            if (type.m_Type != kRulesTravellerType)
                types.push_back(type);
        // Sorted by type number, e.g. 4, 5, 9, 10, ..., whatever order the list and the defaults
        // came in.
        std::sort(types.begin(), types.end(),
                  [](const FixtureEntityType& a, const FixtureEntityType& b) { return a.m_Type < b.m_Type; });
        return types;
    }
}

void WorldRulesTest::SetUp()
{
    // Reset before the harness exists, so the harness starts from the start-up values.
    ResetRulesGlobals();
    g_pRulesRecord = &m_Record;
    g_WorldRulesServices = kRecordingServices;
    m_pWorld.reset(new CWorldHarness());
    // A fatal failure here skips the test body, but TearDown still runs and releases what was
    // made.
    ASSERT_TRUE(m_pWorld->Ready());
    ASSERT_TRUE(m_pWorld->LoadDescriptions(RulesEntityTypes()));
}

void WorldRulesTest::TearDown()
{
    // The harness goes first, while the recording table and its record are still in place.
    m_pWorld.reset();
    g_WorldRulesServices = kGameWorldRulesServices;
    g_pRulesRecord = nullptr;
    ResetRulesGlobals();
}

CBaseEntity* WorldRulesTest::Unit(int32_t type, float x, float z, uint8_t team)
{
    CBaseEntity* unit = m_pWorld->Spawn(type, D3DXVECTOR3(x, kFixtureGroundHeight, z), team);
    // EXPECT, not ASSERT: the test goes on and gets null back, so callers must check it.
    EXPECT_NE(unit, nullptr) << "type " << type;
    return unit;
}

void WorldRulesTest::ResetRulesGlobals()
{
    g_CurrentGameplayMode = kGameModeVigilante;
    g_Engine.m_RoundOver = false;
    g_Engine.m_Paused = false;
    g_Engine.m_Console.m_Visible = false;
    g_Engine.m_GUI.openCount = 0;
    g_Engine.m_GUI.selecting = 0;
    g_GameOverFlag = 0;
    g_LocalTeam = -1;
    g_bWorldStarted = 0;
    g_GetawayVan = -1;
    std::fill(std::begin(g_GangHeadquarters), std::end(g_GangHeadquarters), -1);
    g_StartingScore = kDefaultStartingScore;
    g_TeamScores[0] = g_TeamScores[1] = kDefaultStartingScore;
    g_TeamLosses[0] = g_TeamLosses[1] = 0;
    g_RoundStartTime = g_RoundEndTime = g_LastTerritoryUpdate = 0.0;
    g_pControlledEntity = nullptr;
    // These times sit far in the past, so no earlier switch, click or button press counts as
    // recent.
    g_LastControlSwitchTime = -1.0e9;
    g_FirstClickTime = -1.0e9;
    g_FirstClickEntity = -1;
    g_bDoubleClickArmed = 0;
    g_MenuButtonTime = -1.0e9;
    ResetRadialMenu();
    g_RadialMenu.m_LastFailSound = g_RadialMenu.m_LastPlaceSound = -1.0e9;
    // Clears mouse and key state so no input carries over from an earlier test.
    memset(&g_Engine.m_DirectInput.m_MouseState, 0, sizeof(g_Engine.m_DirectInput.m_MouseState));
    memset(g_Engine.m_DirectInput.m_KeyState, 0, sizeof(g_Engine.m_DirectInput.m_KeyState));
    g_Engine.m_DirectInput.m_PadConnected = false;
    g_DynamicTimeOfDay = 1;
}
