// The police scanner through the world harness: each kind's message and
// response radius, who turns on the offender and who does not, the car an
// officer down brings, and the modes and cities in which no police come.
#include "city/StreetNodes.h"
#include "city/Traffic.h"
#include "city/TrafficServices.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "entities/PoliceDispatch.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    std::vector<int32_t> g_Chatter;

    const D3DXVECTOR3 kIncident(0.0f, kFixtureGroundHeight, 0.0f);
}

// The fixture city, humans at the police numbers, the player's soldier under
// control 50 units from the incident, and the chatter recorded.
class PoliceDispatchTest : public EntityHarnessTest
{
protected:
    PoliceDispatchTest()
    {
        m_Settings.m_bCity = true;
        m_Settings.m_bPhysics = true;
    }

    void SetUp() override
    {
        EntityHarnessTest::SetUp();
        m_pHarness->MakeRulesDescriptionList();
        m_pHarness->SetPhysicsType(POLICE_TYPE_OFFICER_A, kPhysicsHuman);
        m_pHarness->SetPhysicsType(POLICE_TYPE_OFFICER_B, kPhysicsHuman);
        m_SavedCombat = g_EntityCombatServices;
        g_EntityCombatServices.m_pfnPlayPoliceChatter = [](int32_t kind) { g_Chatter.push_back(kind); };
        g_Chatter.clear();
        m_SavedNodes = g_VehicleNodes;
        m_pPlayer = m_pHarness->Spawn(kTypeSoldier, kIncident + D3DXVECTOR3(50.0f, 0.0f, 0.0f), 0);
        ASSERT_NE(m_pPlayer, nullptr);
        EnterFPSMode(m_pPlayer->m_ID);
        g_CurrentGameplayMode = kGameModeVigilante;
        // The police cars' models are not loaded here; their size does not
        // matter to where the traffic manager sends them.
        m_SavedTraffic = g_TrafficServices;
        g_TrafficServices.m_pfnGetModelSize = [](int32_t, float* size) {
            *size = 10.0f;
            return true;
        };
    }

    void TearDown() override
    {
        g_EntityCombatServices = m_SavedCombat;
        g_VehicleNodes = m_SavedNodes;
        g_TrafficServices = m_SavedTraffic;
        EntityHarnessTest::TearDown();
    }

    // An officer of team 255 at the distance from the incident along +z.
    CBaseEntity* OfficerAt(float distance)
    {
        return m_pHarness->Spawn(POLICE_TYPE_OFFICER_A, kIncident + D3DXVECTOR3(0.0f, 0.0f, distance));
    }

    size_t PoliceCars() const
    {
        return EntitiesOfType(POLICE_TYPE_CAR).size() + EntitiesOfType(POLICE_TYPE_VAN).size();
    }

    EntityCombatServices     m_SavedCombat = {};
    std::vector<VehicleNode> m_SavedNodes;
    TrafficServices          m_SavedTraffic{};
    CBaseEntity*             m_pPlayer = nullptr;
};

// Each kind's response radius: an officer just inside turns on the player,
// one just outside does not; the kinds without a response turn nobody.
TEST_F(PoliceDispatchTest, OfficersWithinTheKindsRadiusTurnOnThePlayer)
{
    struct RadiusCase
    {
        int32_t kind;
        float   distance;
        bool    turned;
    };
    const RadiusCase cases[] = {
        { POLICE_REPORT_CIVILIAN_MURDERED, 250.0f, true }, { POLICE_REPORT_CIVILIAN_MURDERED, 350.0f, false },
        { POLICE_REPORT_OFFICER_DOWN, 450.0f, true },       { POLICE_REPORT_DISTURBANCE, 190.0f, true },
        { POLICE_REPORT_DISTURBANCE, 210.0f, false },       { POLICE_REPORT_QUIET, 10.0f, false },
        { POLICE_REPORT_BACKUP, 10.0f, false },             { POLICE_REPORT_SWAT, 10.0f, false },
        { POLICE_REPORT_SWAT_BACKUP, 10.0f, false },        { POLICE_REPORT_ROBBERY, 140.0f, true },
        { POLICE_REPORT_ROBBERY, 160.0f, false },
    };
    for (const RadiusCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.distance);
        CBaseEntity* officer = OfficerAt(c.distance);
        ASSERT_NE(officer, nullptr);
        g_Chatter.clear();
        DispatchPolice(c.kind, kIncident.x, kIncident.y, kIncident.z, m_pPlayer->m_ID);
        EXPECT_EQ(officer->m_Team == kPoliceTeam, c.turned);
        EXPECT_EQ(officer->m_pLockedTarget == m_pPlayer, c.turned);
        EXPECT_EQ(officer->m_pTarget == m_pPlayer, c.turned);
        const bool responds = c.kind == 0 || c.kind == 1 || c.kind == 2 || c.kind == 7;
        EXPECT_EQ(g_Chatter.size(), responds ? 1u : 0u);
        RemoveEntity(g_pEntities[officer->m_ID], false);
    }
}

// The scanner's messages, one per kind that has one, and the warning for a
// kind it does not know.
TEST_F(PoliceDispatchTest, TheScannerSaysWhatHappened)
{
    struct MessageCase
    {
        int32_t     kind;
        const char* message;
    };
    const MessageCase cases[] = {
        { 0, "POLICE SCANNER: Civilian murdered! Sending police!" },
        { 1, "POLICE SCANNER: Officer down! Sending police!" },
        { 4, "POLICE SCANNER: Backup requested, sending additional units!" },
        { 5, "POLICE SCANNER: SWAT requested!" },
        { 6, "POLICE SCANNER: SWAT backup requested! Sending more SWAT!" },
        { 7, "POLICE SCANNER: Robbery reported! Sending police!" },
        { 8, "POLICE SCANNER WARNING: Unhandled Police Report: 8" },
        { -1, "POLICE SCANNER WARNING: Unhandled Police Report: -1" },
    };
    for (const MessageCase& c : cases)
    {
        ClearConsole();
        DispatchPolice(c.kind, kIncident.x, kIncident.y, kIncident.z, -1);
        EXPECT_TRUE(ConsoleHas(c.message)) << c.kind;
        EXPECT_EQ(CountConsoleLines("POLICE SCANNER"), 1) << c.kind;
    }
    ClearConsole();
    DispatchPolice(2, kIncident.x, kIncident.y, kIncident.z, -1);
    DispatchPolice(3, kIncident.x, kIncident.y, kIncident.z, -1);
    EXPECT_EQ(CountConsoleLines("POLICE SCANNER"), 0);
}

// An offence by anybody but the player, or by nobody, only logs.
TEST_F(PoliceDispatchTest, OffencesOfOthersOnlyLog)
{
    CBaseEntity* officer = OfficerAt(10.0f);
    CBaseEntity* other = m_pHarness->Spawn(kTypeSoldier, kIncident + D3DXVECTOR3(-50.0f, 0.0f, 0.0f), 0);
    ASSERT_NE(officer, nullptr);
    ASSERT_NE(other, nullptr);
    for (int32_t offender : { other->m_ID, -1, kMaxEntities, 5000 })
    {
        DispatchPolice(POLICE_REPORT_CIVILIAN_MURDERED, kIncident.x, kIncident.y, kIncident.z, offender);
        EXPECT_NE(officer->m_Team, kPoliceTeam) << offender;
        EXPECT_EQ(officer->m_pTarget, nullptr) << offender;
    }
    EXPECT_TRUE(g_Chatter.empty());
}

// In Gang War there are no police: nothing is logged, nobody turns and no
// car comes.
TEST_F(PoliceDispatchTest, GangWarHasNoPolice)
{
    g_CurrentGameplayMode = kGameModeGangWar;
    CBaseEntity* officer = OfficerAt(10.0f);
    ASSERT_NE(officer, nullptr);
    for (int32_t kind = 0; kind <= 8; ++kind)
        DispatchPolice(kind, kIncident.x, kIncident.y, kIncident.z, m_pPlayer->m_ID);
    EXPECT_EQ(CountConsoleLines("POLICE SCANNER"), 0);
    EXPECT_NE(officer->m_Team, kPoliceTeam);
    EXPECT_EQ(PoliceCars(), 0u);
    SpawnTrafficAroundPoint(kIncident.x, kIncident.y, kIncident.z, 10.0f, 0.0f, 5000.0f, 3, 1, 0);
    EXPECT_EQ(PoliceCars(), 0u);
}

// An officer down brings one car from 500 to 550 units away, whose two
// officers are after the player at once.
TEST_F(PoliceDispatchTest, AnOfficerDownBringsOneHostileCar)
{
    // South of the ring: its southern lanes lie 500 to 550 away.
    const D3DXVECTOR3 at(0.0f, kFixtureGroundHeight, -1100.0f);
    DispatchPolice(POLICE_REPORT_OFFICER_DOWN, at.x, at.y, at.z, m_pPlayer->m_ID);
    std::vector<CBaseEntity*> cars = EntitiesOfType(POLICE_TYPE_CAR);
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(EntitiesOfType(POLICE_TYPE_VAN).size(), 0u);
    const float d = std::hypot(cars[0]->m_vPosition.x - at.x, cars[0]->m_vPosition.z - at.z);
    EXPECT_GE(d, 500.0f - 15.0f);
    EXPECT_LE(d, 550.0f + 15.0f);
    int officers = 0;
    for (int32_t type : { POLICE_TYPE_OFFICER_A, POLICE_TYPE_OFFICER_B })
        for (const CBaseEntity* officer : EntitiesOfType(type))
        {
            ++officers;
            EXPECT_EQ(officer->m_pLockedTarget, m_pPlayer);
            EXPECT_EQ(officer->m_Team, kPoliceTeam);
        }
    EXPECT_EQ(officers, 2);
}

// A city without vehicle nodes, or without one in the ring, gets no cars;
// one without nodes says so.
TEST_F(PoliceDispatchTest, NoCarsWithoutVehicleNodesInReach)
{
    EXPECT_EQ(SpawnTrafficAroundPoint(kIncident.x, kIncident.y, kIncident.z, 10.0f, 20000.0f, 30000.0f, 2, 0, 0), 0);
    EXPECT_EQ(PoliceCars(), 0u);

    g_VehicleNodes.clear();
    SpawnTrafficAroundPoint(kIncident.x, kIncident.y, kIncident.z, 10.0f, 0.0f, 5000.0f, 2, 0, 0);
    EXPECT_EQ(PoliceCars(), 0u);
    EXPECT_TRUE(ConsoleHas("no vehicle nodes"));
}
