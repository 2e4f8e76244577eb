/*
 * Exercises the round rules on the WorldRulesTest harness. Units are placed with Unit, the world
 * is stepped or UpdateGameRules and UpdateGangTerritories are called directly, and the effects are
 * read from engine globals and from m_Record, where the fixture notes statistics, repopulations
 * and music tracks. Vigilante rounds end when the last biker or the vigilante is gone. Bank Heist
 * rounds end by the clock, the gangsters' loss or their gathering at the van, and a finished round
 * restarts after kNextRoundDelayMs. Gang War tests build a grid city of their own and check lot
 * owners in CityBlockTeamIds and the local team's share of territory area.
 */
#include "engine/Console.h"
#include "city/CityLots.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "tests/world/WorldRulesFixture.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Setting the state alone, with no damage, leaves the next rules pass to notice the death.
    void Kill(CBaseEntity* unit)
    {
        unit->m_State = kStateDead;   // what a fatal hit leaves
    }

    class GameRulesTest : public WorldRulesTest
    {
    protected:
        void SetUp() override
        {
            WorldRulesTest::SetUp();
            // Territory updates do nothing until the world has started, as a Gang War test below
            // shows, so each test starts with it on.
            g_bWorldStarted = 1;
            // With these steps StepFrames runs the world and entity updates, through which the
            // rules pass is reached; the counts below depend on it.
            m_pWorld->SetSteps(HARNESS_STEP_WORLD | HARNESS_STEP_ENTITIES);
        }
    };
}

// A Vigilante round: it goes on while bikers live, ends (won) with the last
// one's death, waits 20 seconds of the clock and then starts the next round
// with the city repopulated and the scores back at the start.
TEST_F(GameRulesTest, VigilanteRoundEndsWithTheLastBikerAndRestartsTwentySecondsLater)
{
    g_LocalTeam = 0;
    CBaseEntity* vigilante = Unit(kRulesVigilanteType, 0.0f, -530.0f, 0);
    CBaseEntity* bikers[] = { Unit(kRulesBikerType, 20.0f, -530.0f, 1), Unit(kRulesBikerType, 40.0f, -530.0f, 1) };
    ASSERT_TRUE(vigilante && bikers[0] && bikers[1]);
    g_pControlledEntity = vigilante;
    // Several frames so that the unit counts are taken before any death.
    m_pWorld->StepFrames(3);
    EXPECT_EQ(g_RoundUnits.m_Bikers, 2);
    EXPECT_EQ(g_RoundUnits.m_Vigilantes, 1);
    Kill(bikers[0]);
    m_pWorld->StepFrames(1);
    EXPECT_FALSE(g_Engine.m_RoundOver);
    EXPECT_EQ(g_RoundUnits.m_Bikers, 1);

    // Scores and losses are moved off their starting values so that the restart can be seen
    // resetting them.
    g_TeamScores[1] = 650;   // what the kills took
    g_TeamLosses[1] = 2;
    Kill(bikers[1]);
    m_pWorld->StepFrames(1);
    ASSERT_TRUE(g_Engine.m_RoundOver);
    const double end = g_RoundEndTime;
    // The end is stamped with the frame's own time, and the restart delay is measured from it.
    EXPECT_EQ(end, m_pWorld->Now());
    EXPECT_STREQ(g_OutcomeText, "Vigilante Cleans up Streets!");
    EXPECT_EQ(m_Record.statistics, std::vector<std::string>{ "won 0" });
    EXPECT_EQ(g_GameOverFlag, 1);
    EXPECT_EQ(g_pControlledEntity, nullptr);

    // Exactly 20 seconds after the end the round still waits.
    m_pWorld->Advance(kNextRoundDelayMs - kHarnessFrameMs);
    // One frame short of the delay plus one stepped frame lands Now exactly on end +
    // kNextRoundDelayMs; the round is still over there, so the restart needs strictly more than
    // the delay.
    m_pWorld->StepFrames(1);
    EXPECT_DOUBLE_EQ(m_pWorld->Now(), end + kNextRoundDelayMs);
    EXPECT_TRUE(g_Engine.m_RoundOver);
    EXPECT_EQ(m_Record.repopulations, 0);
    EXPECT_EQ(m_Record.statistics.size(), 1u);   // an over round is not decided again

    // One frame more passes the delay: the city is repopulated once, the scores return to
    // kDefaultStartingScore and the losses to 0, the local team is cleared to -1, and one track in
    // 0 to kMusicTracks - 1 is picked.
    m_pWorld->StepFrames(1);
    EXPECT_FALSE(g_Engine.m_RoundOver);
    EXPECT_EQ(m_Record.repopulations, 1);
    EXPECT_EQ(g_TeamScores[0], kDefaultStartingScore);
    EXPECT_EQ(g_TeamScores[1], kDefaultStartingScore);
    EXPECT_EQ(g_TeamLosses[1], 0);
    EXPECT_EQ(g_LocalTeam, -1);
    EXPECT_EQ(g_GameOverFlag, 1);                 // the start-game screen comes next
    EXPECT_EQ(g_RoundStartTime, m_pWorld->Now());
    ASSERT_EQ(m_Record.musicTracks.size(), 1u);
    EXPECT_GE(m_Record.musicTracks[0], 0);
    EXPECT_LT(m_Record.musicTracks[0], kMusicTracks);
}

TEST_F(GameRulesTest, VigilanteOutcomesByWhoIsLeft)
{
    struct Case { int bikers; bool vigilante; const char* outcome; const char* statistic; };
    // Bikers are judged first: with none, the round is won even with the vigilante dead; with
    // bikers left, a dead vigilante loses and a live one plays on.
    const Case kCases[] = {
        { 0, true, "Vigilante Cleans up Streets!", "won 0" },
        { 0, false, "Vigilante Cleans up Streets!", "won 0" },   // no biker at the first frame ends at once
        { 2, false, "Local Vigilante Killed!", "lost 0" },
        { 2, true, "", "" },
    };
    // Each case rebuilds the world from empty and runs a single rules pass directly, without
    // stepping frames.
    for (const Case& c : kCases)
    {
        RemoveAllEntities();
        ResetRulesGlobals();
        g_bWorldStarted = 1;
        m_Record.statistics.clear();
        for (int i = 0; i < c.bikers; ++i)
            Unit(kRulesBikerType, 20.0f * i, -530.0f, 1);
        CBaseEntity* vigilante = Unit(kRulesVigilanteType, 0.0f, -560.0f, 0);
        if (!c.vigilante)
            Kill(vigilante);
        UpdateGameRules();
        EXPECT_EQ(g_Engine.m_RoundOver, c.outcome[0] != '\0') << c.bikers << " " << c.vigilante;
        if (c.outcome[0])
        {
            EXPECT_STREQ(g_OutcomeText, c.outcome);
            EXPECT_EQ(m_Record.statistics, std::vector<std::string>{ c.statistic });
        }
    }
}

// Connected, the server decides: the units are counted, nothing ends and
// nothing restarts here.
TEST_F(GameRulesTest, ConnectedRoundsAreCountedButNeverDecided)
{
    // Connected, the local rules only count. The round-over flag is then forced on and twice the
    // delay passes, yet no restart follows.
    m_Record.connected = true;
    Unit(kRulesVigilanteType, 0.0f, -560.0f, 0);
    UpdateGameRules();
    EXPECT_EQ(g_RoundUnits.m_Vigilantes, 1);
    EXPECT_FALSE(g_Engine.m_RoundOver);
    g_Engine.m_RoundOver = true;
    g_RoundEndTime = m_pWorld->Now();
    m_pWorld->Advance(kNextRoundDelayMs * 2);
    UpdateGameRules();
    EXPECT_TRUE(g_Engine.m_RoundOver);
    EXPECT_EQ(m_Record.repopulations, 0);
}

// The clock comes first, then the loss of every gangster, then the van.
TEST_F(GameRulesTest, BankHeistPrecedence)
{
    struct Case
    {
        const char*        what;
        std::vector<float> gangsters;   // ground distance of each from the van
        double             elapsedMs;   // since the round start
        bool               van;
        const char*        outcome;
        const char*        statistic;
    };
    // kBankHeistTimeMs elapsed still wins, while 1 ms more loses even with all at the van. 40 away
    // is not at the van but 39.9 is, so the distance must be strictly under 40. No gangsters left
    // is a loss, and without a van nothing is decided.
    const Case kCases[] = {
        { "time up, all at the van", { 5.0f, 10.0f, 20.0f }, kBankHeistTimeMs + 1.0, true, "Bank Heist Foiled!", "lost 1" },
        { "at the limit, all at the van", { 5.0f, 10.0f, 20.0f }, kBankHeistTimeMs, true, "Gangsters Heist Bank!", "won 1" },
        { "two of three at the van", { 5.0f, 10.0f, 200.0f }, 1000.0, true, "", "" },
        { "one exactly 40 away", { 5.0f, 40.0f }, 1000.0, true, "", "" },
        { "one just inside 40", { 5.0f, 39.9f }, 1000.0, true, "Gangsters Heist Bank!", "won 1" },
        { "no gangster left", {}, 1000.0, true, "Bank Robbers Killed!", "lost 1" },
        { "no van", { 5.0f }, 1000.0, false, "", "" },
    };
    for (const Case& c : kCases)
    {
        RemoveAllEntities();
        ResetRulesGlobals();
        g_bWorldStarted = 1;
        g_CurrentGameplayMode = kGameModeBankHeist;
        m_Record.statistics.clear();
        const D3DXVECTOR3 vanAt(300.0f, kFixtureGroundHeight, -530.0f);
        CBaseEntity* van = c.van ? Unit(kFixtureCarType, vanAt.x, vanAt.z) : nullptr;
        // -1 stands for no getaway van.
        g_GetawayVan = van ? van->m_ID : -1;
        for (size_t i = 0; i < c.gangsters.size(); ++i)
        {
            CBaseEntity* gangster = Unit(kRulesGangsterType, 0.0f, 0.0f, 0);
            // Distance in the ground plane only: the height does not count.
            const float dx = c.gangsters[i] * 0.6f, dz = c.gangsters[i] * 0.8f;
            // 0.6 and 0.8 make a 3-4-5 triangle, so the ground distance is exactly the case's
            // value: 40 gives dx 24 and dz 32.
            gangster->SetPosition(vanAt.x + dx, vanAt.y + 50.0f, vanAt.z + dz);
        }
        // Moving the round start back by the elapsed time makes the clock check see that much of
        // the round gone.
        g_RoundStartTime = m_pWorld->Now() - c.elapsedMs;
        UpdateGameRules();
        EXPECT_EQ(g_Engine.m_RoundOver, c.outcome[0] != '\0') << c.what;
        if (c.outcome[0])
        {
            EXPECT_STREQ(g_OutcomeText, c.outcome) << c.what;
            EXPECT_EQ(m_Record.statistics, std::vector<std::string>{ c.statistic }) << c.what;
        }
    }
}

// Gang War's territories over a city of more lots than owner bytes.
class GangWarTest : public GameRulesTest
{
protected:
    // More lots than there are owner bytes, so every lot from kCityBlockTeamIds on has no owner
    // byte.
    static const int32_t kLots = 1005;

    void SetUp() override
    {
        GameRulesTest::SetUp();
        // The global lots, largest index and owner bytes are taken out here and put back in
        // TearDown, so the program's own city survives the test.
        m_SavedLots.swap(g_CityLots);
        m_SavedLargest = LargestLotIndex;
        memcpy(m_SavedOwners, CityBlockTeamIds, sizeof(m_SavedOwners));
        memset(CityBlockTeamIds, kNoOwner, sizeof(CityBlockTeamIds));
        g_CityLots.resize(kLots);
        for (int32_t lot = 0; lot < kLots; ++lot)
        {
            const D3DXVECTOR2 c = Centre(lot);
            CityLot& city = g_CityLots[lot];
            // Each lot is an 80-unit square of area 6400 around a centre on a 100-unit grid, so
            // neighbours never overlap.
            city.points = { { c.x - 40, c.y - 40 }, { c.x + 40, c.y - 40 }, { c.x + 40, c.y + 40 }, { c.x - 40, c.y + 40 } };
            city.area = 6400.0f;
            city.kind = kCityLotKindOrdinary;
        }
        g_CityLots[kPark].kind = kCityLotKindPark;
        LargestLotIndex = kLargest;
        g_CurrentGameplayMode = kGameModeGangWar;
    }

    void TearDown() override
    {
        g_CityLots.swap(m_SavedLots);
        LargestLotIndex = m_SavedLargest;
        memcpy(CityBlockTeamIds, m_SavedOwners, sizeof(m_SavedOwners));
        GameRulesTest::TearDown();
    }

    static D3DXVECTOR2 Centre(int32_t lot)
    {
        // 36 lots to a row: lot 40 is column 4, row 1, centred at (-1400, -1400).
        return D3DXVECTOR2(-1800.0f + 100.0f * (lot % 36), -1500.0f + 100.0f * (lot / 36));
    }

    CBaseEntity* In(int32_t lot, uint8_t team, float offset = 0.0f)
    {
        const D3DXVECTOR2 c = Centre(lot);
        // The centre's y is passed as the ground z. The offset separates two units standing in one
        // lot.
        return Unit(kFixtureSoldierType, c.x + offset, c.y, team);
    }

    // A headquarters: any entity standing in the lot.
    void Headquarters(int32_t team, int32_t lot)
    {
        const D3DXVECTOR2 c = Centre(lot);
        // Placed 10 off the centre, inside the lot's 40-unit half-width; a failed Unit leaves the
        // headquarters at -1.
        CBaseEntity* hq = Unit(188, c.x, c.y + 10.0f);
        g_GangHeadquarters[team] = hq ? hq->m_ID : -1;
    }

    void RunTerritories()
    {
        // Advancing past kTerritoryUpdateMs lets the throttled update run.
        m_pWorld->Advance(kTerritoryUpdateMs + 1.0);
        UpdateGangTerritories();
    }

    static const int32_t kPark = 7;
    static const int32_t kLargest = 8;
    std::vector<CityLot> m_SavedLots;
    int32_t              m_SavedLargest = -1;
    uint8_t              m_SavedOwners[kCityBlockTeamIds];
};

TEST_F(GangWarTest, TerritoryOwners)
{
    CityBlockTeamIds[10] = 1;   // held from before; nobody stands there now
    In(3, 0);
    In(4, 0);
    In(4, 1, 10.0f);
    In(5, 1);
    Headquarters(2, 5);
    Headquarters(0, 6);
    Headquarters(1, 6);
    In(kPark, 0);
    In(kLargest, 1);
    In(9, 7);                    // a team byte no territory table has
    In(1002, 0);                 // a lot beyond the owner bytes
    RunTerritories();
    struct Case { int32_t lot; uint8_t owner; const char* why; };
    // Lot 5 goes to team 2 despite the team 1 unit, so a headquarters outranks standing units. At
    // lot 6, two headquarters resolve to the higher team index.
    const Case kCases[] = {
        { 3, 0, "one team" },
        { 4, kNoOwner, "two teams contest it" },
        { 5, 2, "a headquarters decides" },
        { 6, 1, "of two headquarters the highest team" },
        { kPark, kNoOwner, "parks are no territory" },
        { kLargest, kNoOwner, "the largest lot is no territory" },
        { 9, kNoOwner, "only teams 0 to 2 own lots" },
        { 10, 1, "an empty lot keeps its owner" },
        { 1002, kNoOwner, "no owner byte" },
        { kLots + 5, kNoOwner, "no such lot" },
        { -1, kNoOwner, "no such lot" },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(GetTerritoryOwner(c.lot), c.owner) << c.lot << ": " << c.why;
}

TEST_F(GangWarTest, OwnersChangeAtMostEveryQuarterSecondAndOnlyOnceTheWorldStarted)
{
    CBaseEntity* unit = In(3, 0);
    // With the world not started, the update leaves lot 3 unowned even past the interval.
    g_bWorldStarted = 0;
    RunTerritories();
    EXPECT_EQ(GetTerritoryOwner(3), kNoOwner);
    g_bWorldStarted = 1;
    RunTerritories();
    EXPECT_EQ(GetTerritoryOwner(3), 0);
    const D3DXVECTOR2 c = Centre(11);
    unit->SetPosition(c.x, kFixtureGroundHeight, c.y);
    // At exactly kTerritoryUpdateMs since the last update nothing changes; 1 ms more and the move
    // to lot 11 is taken, so the interval must be strictly exceeded.
    m_pWorld->Advance(kTerritoryUpdateMs);
    UpdateGangTerritories();
    EXPECT_EQ(GetTerritoryOwner(11), kNoOwner);
    m_pWorld->Advance(1.0);
    UpdateGangTerritories();
    EXPECT_EQ(GetTerritoryOwner(11), 0);
}

TEST_F(GangWarTest, SetterIgnoresLotsWithoutAnOwnerByteAndForeignTeams)
{
    uint8_t before[kCityBlockTeamIds];
    memcpy(before, CityBlockTeamIds, sizeof(before));
    // kCityBlockTeamIds is one past the last byte; it and -1 must leave every byte as it was.
    SetTerritoryOwner(kCityBlockTeamIds, 1);
    SetTerritoryOwner(-1, 1);
    EXPECT_EQ(memcmp(before, CityBlockTeamIds, sizeof(before)), 0);
    // Team 3 is refused and team 2 accepted.
    SetTerritoryOwner(2, 3);
    EXPECT_EQ(GetTerritoryOwner(2), kNoOwner);
    SetTerritoryOwner(2, 2);
    EXPECT_EQ(GetTerritoryOwner(2), 2);
}

// The local team -1 owns nothing, however many lots nobody owns.
TEST_F(GangWarTest, PercentOwnedByTheLocalTeam)
{
    g_CityLots.resize(12);
    for (int32_t lot = 0; lot < 12; ++lot)
        SetTerritoryOwner(lot, kNoOwner);
    SetTerritoryOwner(0, 0);
    SetTerritoryOwner(1, 0);
    SetTerritoryOwner(2, 1);
    SetTerritoryOwner(kPark, 0);      // not a territory: counts nowhere
    SetTerritoryOwner(kLargest, 0);
    // Ten territories of 6400 each.
    struct Case { int32_t team; double percent; };
    // Lots 7 and 8 drop out, leaving 10 territories of 6400, 64000 in all. Team 0 holds two
    // (12800), so 20%; team 1 holds one, so 10%. Teams -1 and 255 match no owner.
    const Case kCases[] = { { -1, 0.0 }, { 0, 20.0 }, { 1, 10.0 }, { 2, 0.0 }, { 255, 0.0 } };
    for (const Case& c : kCases)
    {
        g_LocalTeam = c.team;
        EXPECT_DOUBLE_EQ(GetTerritoryPercentOwned(), c.percent) << c.team;
    }
    // Nine lots, all parks, give no territory area at all, and that empty total must yield exactly
    // 0.
    g_CityLots.resize(LargestLotIndex + 1);
    for (CityLot& lot : g_CityLots)
        lot.kind = kCityLotKindPark;
    g_LocalTeam = 0;
    EXPECT_EQ(GetTerritoryPercentOwned(), 0.0);   // no territories at all
}
