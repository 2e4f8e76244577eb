// Damage, kills and respawn on entities of the fixture set, through the
// world harness: body-part scaling, god mode offline and on a client, the
// history cap, kill credit and the killer message, the respawn square and
// the death screen.
#include "engine/Console.h"
#include "entities/EntityDamage.h"

#include "engine/ConsoleVariables.h"
#include "entities/BaseEntity.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "tests/entities/EntityCombatFake.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/SavedWorldState.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Flag returned by Connected(); SetUp installs Connected as the world's is-connected hook, so
    // a test switches between offline and client behaviour by setting this, and each test starts
    // offline.
    bool g_Connected = false;
    bool Connected() { return g_Connected; }

    // The console's damage lines, oldest first.
    std::vector<std::string> DamageLines()
    {
        // Inserting each match at the front reverses the order in which the console holds its
        // lines. The 14 in the comparison below is the length of the "ApplyDamage::[" prefix, so
        // only damage lines are kept.
        std::vector<std::string> lines;
        for (const auto& line : g_Console.m_Lines)
            if (strncmp(line, "ApplyDamage::[", 14) == 0)
                lines.insert(lines.begin(), line);
        return lines;
    }

    class EntityDamageTest : public ::testing::Test
    {
    protected:
        // The harness must be ready and the descriptions loaded before any spawn. The world
        // services are saved here so that TearDown can put back the hook this fixture replaces,
        // and god mode is cleared so no test inherits it.
        void SetUp() override
        {
            ASSERT_TRUE(m_Harness.Ready());
            ASSERT_TRUE(m_Harness.LoadDescriptions());
            InitWeaponTable();
            m_SavedServices = g_EntityWorldServices;
            g_EntityWorldServices.m_pfnIsConnected = &Connected;
            g_Connected = false;
            gv_god_mode = 0.0f;
        }
        void TearDown() override
        {
            // Clearing the controlled entity keeps a later test from treating a stale soldier as
            // the player. Team square 0 goes back to unset because the respawn tests overwrite it.
            g_pControlledEntity = nullptr;
            g_EntityWorldServices = m_SavedServices;
            gv_god_mode = 0.0f;
            g_TeamSpawnSquares[0] = { D3DXVECTOR3(kSpawnPointUnset, 0.0f, 0.0f), kDefaultSpawnCells };
        }
        // Every soldier stands at ground height on the x axis, so the distance between two
        // soldiers is the gap between their x values. Team 255 is the default.
        CBaseEntity* Soldier(float x, uint8_t team = 255)
        {
            return m_Harness.Spawn(kFixtureSoldierType, D3DXVECTOR3(x, kFixtureGroundHeight, 0.0f), team);
        }

        // The combat fake records the sounds, score awards and HUD messages that damage and kills
        // produce, and Record() reads them back.
        CWorldHarness       m_Harness;
        CCombatFake         m_Combat;
        EntityWorldServices m_SavedServices{};
    };
}

TEST_F(EntityDamageTest, SoldierDamageScalesByHitLocation)
{
    // The base damage is 30 in every case: pelvis and chest double it to 60, head and second head
    // multiply it by four to 120, and third chest, neck, leg and foot leave it at 30.
    const struct { int location; int lost; } cases[] = {
        { HIT_PELVIS, 60 }, { HIT_CHEST, 60 }, { HIT_CHEST_3, 30 }, { HIT_NECK, 30 },
        { HIT_HEAD, 120 }, { HIT_HEAD_2, 120 }, { HIT_LEFT_LEG, 30 }, { HIT_RIGHT_FOOT, 30 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        CBaseEntity* target = Soldier(0.0f);
        ASSERT_NE(target, nullptr);
        // Health of 1000 keeps the target alive even through the 120-point head shot, so only the
        // subtraction is measured.
        target->m_Health = 1000;
        target->ApplyDamage(30, -1, D3DXVECTOR3(1, 0, 0), static_cast<uint8_t>(c.location), 0, 0.0f, 0.0f);
        EXPECT_EQ(target->m_Health, 1000 - c.lost);
        ASSERT_EQ(target->m_DamageHistory.size(), 1u);
        EXPECT_EQ(target->m_DamageHistory[0].m_Damage, c.lost);
        // With attacker -1 there is no source, and the record holds the distance 9999.
        EXPECT_EQ(target->m_DamageHistory[0].m_Distance, 9999.0f);
        // Removing the target means the next case spawns a fresh soldier whose history is empty,
        // so index 0 is always that case's hit.
        RemoveEntity(g_pEntities[target->m_ID], false);
    }
    // The car is placed at x 100, away from the soldiers.
    CBaseEntity* car = m_Harness.Spawn(kFixtureCarType, D3DXVECTOR3(100, kFixtureGroundHeight, 0));
    ASSERT_NE(car, nullptr);
    const int before = car->m_Health;
    car->ApplyDamage(30, -1, D3DXVECTOR3(1, 0, 0), HIT_HEAD, 0, 0.0f, 0.0f);
    EXPECT_EQ(car->m_Health, before - 30);   // only soldiers have body parts
}

TEST_F(EntityDamageTest, PlayersHeadShotPlaysHeadshotAndRecordsWhoAndWith)
{
    CBaseEntity* player = Soldier(0.0f);
    CBaseEntity* target = Soldier(30.0f);
    ASSERT_TRUE(player && target);
    // Making this soldier the controlled entity is what turns its hits into the player's hits,
    // which play sounds.
    g_pControlledEntity = player;
    player->GiveWeapon(-1, WEAPON_AK47_RIFLE, false);
    target->m_Health = 500;
    target->ApplyDamage(30, player->m_ID, D3DXVECTOR3(1, 0, 0), HIT_HEAD, 0, 0.0f, 0.0f);
    // A head hit multiplies 30 by four, and 500 - 120 = 380.
    EXPECT_EQ(target->m_Health, 380);
    EXPECT_TRUE(m_Combat.Record().Heard("Headshot"));
    EXPECT_EQ(target->m_LastAttacker, player->m_ID);
    ASSERT_EQ(target->m_DamageHistory.size(), 1u);
    const std::string text = target->m_DamageHistory[0].m_Text;
    // An rfind at position 0 returning 0 checks for the prefix only. The weapon's name follows the
    // prefix and is left unchecked.
    EXPECT_EQ(text.rfind("120 Damage Taken to Head from FixtureSoldier using ", 0), 0u) << text;
    // The shooter stands at x 0 and the target at x 30, so the recorded distance is 30.
    EXPECT_NEAR(target->m_DamageHistory[0].m_Distance, 30.0f, 0.01f);
    // A hit on any part other than the head plays TargetHit instead of Headshot.
    target->ApplyDamage(10, player->m_ID, D3DXVECTOR3(1, 0, 0), HIT_LEFT_LEG, 0, 0.0f, 0.0f);
    EXPECT_TRUE(m_Combat.Record().Heard("TargetHit"));
}

// Offline, each hit the player's soldier lands logs one line with what is
// left, the killing one too; other attackers' hits and a client's log none.
TEST_F(EntityDamageTest, ThePlayersHitsAreLoggedOneLineEach)
{
    CBaseEntity* player = Soldier(0.0f);
    CBaseEntity* other = Soldier(60.0f);
    ASSERT_TRUE(player && other);
    g_pControlledEntity = player;
    const struct
    {
        CBaseEntity* attacker;
        bool         connected;
        int          damage;
        int          location;
        // Two expected values show the body-part scaling: a 10-point head hit logs 40 and leaves
        // 100 - 40 = 60, while 500 on the third chest is not scaled and logs 0 health left, not a
        // negative figure.
        const char*  line;   // with %d for the target's and the attacker's slots; nullptr: none
    } cases[] = {
        { player, false, 10, HIT_LEFT_LEG, "ApplyDamage::[Entity %d took 10 damage from entity %d; 90 health left]" },
        { player, false, 10, HIT_HEAD, "ApplyDamage::[Entity %d took 40 damage from entity %d; 60 health left]" },
        { other, false, 10, HIT_LEFT_LEG, nullptr },
        { player, true, 10, HIT_LEFT_LEG, nullptr },
        { player, false, 500, HIT_CHEST_3, "ApplyDamage::[Entity %d took 500 damage from entity %d; 0 health left]" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        CBaseEntity* target = Soldier(30.0f);
        ASSERT_NE(target, nullptr);
        target->m_Health = 100;
        // Connectivity is set after the spawn, so only the hit itself runs as a client.
        g_Connected = c.connected;
        // The console is wiped before each hit so that only this case's lines are found.
        memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
        target->ApplyDamage(c.damage, c.attacker->m_ID, D3DXVECTOR3(1, 0, 0), static_cast<uint8_t>(c.location), 0,
                            0.0f, 0.0f);
        const std::vector<std::string> lines = DamageLines();
        if (c.line == nullptr)
            EXPECT_TRUE(lines.empty()) << lines.front();
        else
        {
            char expected[160];
            // The line names the target's slot first and the attacker's slot second, matching the
            // order of the %d fields.
            snprintf(expected, sizeof expected, c.line, target->m_ID, c.attacker->m_ID);
            EXPECT_EQ(lines, std::vector<std::string>{ expected });
        }
        RemoveEntity(g_pEntities[target->m_ID], false);
    }
}

TEST_F(EntityDamageTest, GodModeProtectsOnlyThePlayerAndOnlyOffline)
{
    CBaseEntity* player = Soldier(0.0f);
    CBaseEntity* other = Soldier(30.0f);
    ASSERT_TRUE(player && other);
    g_pControlledEntity = player;
    // A nonzero god-mode value turns god mode on.
    gv_god_mode = 99.0f;
    player->ApplyDamage(500, -1, D3DXVECTOR3(1, 0, 0), HIT_CHEST_3, 0, 0.0f, 0.0f);
    // Spawned soldiers start at 100 health, and god mode left that value untouched.
    EXPECT_EQ(player->m_Health, 100);
    EXPECT_NE(player->m_State, kStateDead);
    other->ApplyDamage(50, -1, D3DXVECTOR3(1, 0, 0), HIT_CHEST_3, 0, 0.0f, 0.0f);
    // This soldier is not the controlled one, so god mode does not cover it: 100 - 50 = 50.
    EXPECT_EQ(other->m_Health, 50);
    // An offline kill of the god-mode player is refused as well as damage is.
    KillEntity(player, D3DXVECTOR3(0, 1, 0), 0, -1, false, 0.0f, 0.0f, false);
    EXPECT_NE(player->m_State, kStateDead);

    // A kill the server orders on a client is carried out even in god mode.
    g_Connected = true;
    KillEntity(player, D3DXVECTOR3(0, 1, 0), 0, -1, false, 0.0f, 0.0f, false);
    EXPECT_EQ(player->m_State, kStateDead);
    EXPECT_EQ(player->m_Health, 0);
}

TEST_F(EntityDamageTest, HistoryStopsAtSixtyFourRecordsButDamageGoesOn)
{
    CBaseEntity* target = Soldier(0.0f);
    ASSERT_NE(target, nullptr);
    target->m_Health = 10000;
    // 65 hits make one more than the cap of 64 records.
    for (int hit = 0; hit < 65; ++hit)
        target->ApplyDamage(1, -1, D3DXVECTOR3(1, 0, 0), HIT_NECK, 0, 0.0f, 0.0f);
    EXPECT_EQ(target->m_DamageHistory.size(), 64u);
    // Every one of the 65 hits subtracts its point, including the one that found the history full.
    EXPECT_EQ(target->m_Health, 10000 - 65);
}

TEST_F(EntityDamageTest, KillCreditsThePlayerAndTellsTheVictimWhoKilledIt)
{
    // The player is on team 0. Killing a team 1 soldier awards 25, while a team 0 soldier or one
    // with the default team 255 awards 5.
    const struct { uint8_t victimTeam; int award; } cases[] = { { 1, 25 }, { 0, 5 }, { 255, 5 } };
    CBaseEntity* player = Soldier(0.0f, 0);
    ASSERT_NE(player, nullptr);
    g_pControlledEntity = player;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.victimTeam);
        // The awards are cleared per case so that each kill's single award is checked on its own.
        m_Combat.Record().m_Awards.clear();
        CBaseEntity* victim = Soldier(40.0f, c.victimTeam);
        ASSERT_NE(victim, nullptr);
        victim->ApplyDamage(500, player->m_ID, D3DXVECTOR3(1, 0, 0), HIT_CHEST_3, 0, 0.0f, 0.0f);
        EXPECT_EQ(victim->m_State, kStateDead);
        ASSERT_EQ(m_Combat.Record().m_Awards.size(), 1u);
        EXPECT_EQ(m_Combat.Record().m_Awards[0], c.award);
        RemoveEntity(g_pEntities[victim->m_ID], false);
    }
    CBaseEntity* enemy = Soldier(40.0f, 1);
    ASSERT_NE(enemy, nullptr);
    // Here the player is the victim. The enemy's slot is recorded as the killer, and the HUD names
    // it as CPU controlled.
    player->ApplyDamage(500, enemy->m_ID, D3DXVECTOR3(1, 0, 0), HIT_CHEST_3, 0, 0.0f, 0.0f);
    EXPECT_EQ(g_PlayerKillerSlot, enemy->m_ID);
    ASSERT_FALSE(m_Combat.Record().m_HUDMessages.empty());
    EXPECT_EQ(m_Combat.Record().m_HUDMessages.back(), "Killed by CPU controlled FixtureSoldier");
}

// The game's own seat look-up: the driver of the tank that fired is credited.
TEST_F(EntityDamageTest, KillByTheTankThePlayerDrivesCreditsHim)
{
    // The fake's seat look-up is replaced by the game's own, so that the tank's driver can be
    // found.
    g_EntityCombatServices.m_pfnFindSeatOccupant = kGameEntityCombatServices.m_pfnFindSeatOccupant;
    CBaseEntity* player = Soldier(0.0f, 0);
    CBaseEntity* tank = m_Harness.Spawn(kFixtureCarType, D3DXVECTOR3(10.0f, kFixtureGroundHeight, 0.0f), 0);
    CBaseEntity* victim = Soldier(40.0f, 1);
    ASSERT_TRUE(player != nullptr && tank != nullptr && victim != nullptr);
    // The car fixture uses treaded physics, which this test relies on to count it as a tank.
    ASSERT_EQ(tank->GetPhysicsType(), kPhysicsTreaded);
    g_pControlledEntity = player;
    ASSERT_TRUE(EnterVehicle(player->m_ID, tank->m_ID));
    victim->ApplyDamage(500, tank->m_ID, D3DXVECTOR3(1, 0, 0), HIT_CHEST_3, 0, 0.0f, 0.0f);
    EXPECT_EQ(victim->m_State, kStateDead);
    ASSERT_EQ(m_Combat.Record().m_Awards.size(), 1u);
    // The kill is credited to the driving player on team 0 over a team 1 victim, hence the 25
    // award.
    EXPECT_EQ(m_Combat.Record().m_Awards[0], 25);
    // Emptying the seats keeps the player from still sitting in the vehicle in a later test.
    ResetVehicleSeats();
}

TEST_F(EntityDamageTest, KillerMessageNamesAnEmptySlotAndNoKiller)
{
    const struct { int32_t attacker; int32_t recorded; const char* text; } cases[] = {
        { 700, kKillerEmptySlot, "Killed by CPU" }, { -1, kKillerNone, "Killed by ????" },
    };
    for (const auto& c : cases)
    {
        CBaseEntity* player = Soldier(0.0f);
        ASSERT_NE(player, nullptr);
        g_pControlledEntity = player;
        KillEntity(player, D3DXVECTOR3(0, 1, 0), 0, c.attacker, false, 0.0f, 0.0f, false);
        EXPECT_EQ(g_PlayerKillerSlot, c.recorded);
        EXPECT_EQ(m_Combat.Record().m_HUDMessages.back(), c.text);
        // The controlled pointer is cleared before the soldier is removed so that it never points
        // at a freed entity.
        g_pControlledEntity = nullptr;
        RemoveEntity(g_pEntities[player->m_ID], false);
    }
}

TEST_F(EntityDamageTest, KillDropsTheSoldiersWeaponAndEmptiesSlotZero)
{
    CBaseEntity* victim = Soldier(0.0f);
    ASSERT_NE(victim, nullptr);
    victim->GiveWeapon(-1, WEAPON_G3_RIFLE, false);
    // The kill drops the weapon as one new pick-up entity, hence the count of before + 1.
    const int before = CountEntities();
    KillEntity(victim, D3DXVECTOR3(0, 1, 0), 0, -1, false, 0.0f, 0.0f, false);
    EXPECT_EQ(victim->m_Inventory[0].m_Weapon, kWeaponNone);
    EXPECT_EQ(CountEntities(), before + 1);
    // The kill time is stamped from the harness clock.
    EXPECT_EQ(victim->m_KillTime, m_Harness.Now());
}

// A client's server owns the shared slots: it makes the pick-ups of a kill
// and sends them, so the client's own kill (ordered silently by the server)
// drops nothing; offline the same kill drops into the shared slots.
TEST_F(EntityDamageTest, ClientLeavesKillDropsToTheServer)
{
    std::vector<FixtureEntityType> rows = GetFixtureEntityTypes();
    // A gangster type carrying cash is added to the fixture rows, so that a kill that drops cash
    // can be tested.
    rows.push_back({ VICTIM_GANGSTER_WITH_CASH, "FixtureGangster", "human", 4.0f, 11.0f, 3.0f });
    // The descriptions are reloaded so that the added type can be spawned.
    ASSERT_TRUE(m_Harness.LoadDescriptions(rows));
    // This counts the occupied entity slots in the half-open range [first, end).
    auto count = [](int first, int end) {
        int n = 0;
        for (int slot = first; slot < end; ++slot)
            n += g_pEntities[slot] != nullptr ? 1 : 0;
        return n;
    };
    const struct { bool connected; int32_t type; int32_t weapon; int shared; } cases[] = {
        { false, kFixtureSoldierType, WEAPON_G3_RIFLE, 1 },    // its weapon's pick-up
        { true, kFixtureSoldierType, WEAPON_G3_RIFLE, 0 },
        { false, VICTIM_GANGSTER_WITH_CASH, kWeaponNone, 2 },  // two cash pick-ups
        { true, VICTIM_GANGSTER_WITH_CASH, kWeaponNone, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + (c.connected ? " on a client" : " offline"));
        // The spawn and the weapon grant always run offline. Only the kill sees the case's
        // connectivity.
        g_Connected = false;
        CBaseEntity* player = Soldier(0.0f);
        CBaseEntity* victim = m_Harness.Spawn(c.type, D3DXVECTOR3(40.0f, kFixtureGroundHeight, 0.0f));
        ASSERT_TRUE(player && victim);
        g_pControlledEntity = player;
        victim->GiveWeapon(-1, c.weapon, false);
        g_Connected = c.connected;
        // Slots below kNetworkedEntities are the shared ones; the slots from there up to
        // kMaxEntities are local.
        const int shared = count(0, kNetworkedEntities), local = count(kNetworkedEntities, kMaxEntities);
        KillEntity(victim, D3DXVECTOR3(0, 1, 0), HIT_CHEST, player->m_ID, c.connected, 0.0f, 0.0f, false);
        EXPECT_EQ(victim->m_State, kStateDead);
        // The dropping entity's slot 0 is emptied whether or not a pick-up was made.
        EXPECT_EQ(victim->m_Inventory[0].m_Weapon, kWeaponNone);
        EXPECT_EQ(count(0, kNetworkedEntities), shared + c.shared);
        // No case creates a local entity, including the client cases.
        EXPECT_EQ(count(kNetworkedEntities, kMaxEntities), local);
        // Entities are not removed between cases. The counts are taken as before-and-after
        // differences, so the leftovers do not matter.
        g_pControlledEntity = nullptr;
    }
}

// A weapon a client's soldier throws lives in a local slot until the server
// answers with its own.
TEST_F(EntityDamageTest, ClientsThrownWeaponLandsInALocalSlot)
{
    // Offline, the thrown pick-up takes a shared slot. On a client it takes a local one.
    const struct { bool connected; bool local; } cases[] = { { false, false }, { true, true } };
    for (const auto& c : cases)
    {
        g_Connected = false;
        CBaseEntity* thrower = Soldier(0.0f);
        ASSERT_NE(thrower, nullptr);
        thrower->GiveWeapon(-1, WEAPON_G3_RIFLE, false);
        g_Connected = c.connected;
        // The weapon in slot 0 is thrown upward, along (0, 1, 0).
        CBaseEntity* pickup = DropWeapon(thrower, 0, 0.0f, 1.0f, 0.0f, false);
        ASSERT_NE(pickup, nullptr) << c.connected;
        // A slot counts as local when its ID is at or above kNetworkedEntities.
        EXPECT_EQ(pickup->m_ID >= kNetworkedEntities, c.local) << pickup->m_ID;
    }
}

TEST_F(EntityDamageTest, RespawnLandsInTheTeamSquareAtRespawnHeight)
{
    g_SavedWorldState.IsArenaLevel = false;
    // Team 0's square is centred on (500, 1600, -300) with a size of 30 cells.
    g_TeamSpawnSquares[0] = { D3DXVECTOR3(500.0f, 1600.0f, -300.0f), 30.0f };
    CBaseEntity* soldier = Soldier(0.0f, 0);
    ASSERT_NE(soldier, nullptr);
    soldier->m_SpawnHeading = 45.0f;
    // The respawn point varies, so 40 rounds are run to test the bounds again and again.
    for (int i = 0; i < 40; ++i)
    {
        KillEntity(soldier, D3DXVECTOR3(0, 1, 0), 0, -1, false, 0.0f, 0.0f, false);
        D3DXVECTOR3 at;
        // When an output vector is given, the returned pointer is that same vector.
        ASSERT_EQ(RespawnEntity(&at, soldier, 0.0f, -1.0f, 0.0f), &at);
        // The test accepts up to 375 units from the square's centre on x and on z.
        EXPECT_LE(std::fabs(at.x - 500.0f), 375.0f);
        EXPECT_LE(std::fabs(at.z + 300.0f), 375.0f);
        // Outside an arena the height is kRespawnHeight rather than the square's 1600.
        EXPECT_EQ(at.y, kRespawnHeight);
        EXPECT_EQ(soldier->m_Health, 100);
        // State 0 is the living state after a respawn.
        EXPECT_EQ(soldier->m_State, 0);
        // The heading is restored from m_SpawnHeading, not kept from before death.
        EXPECT_EQ(soldier->m_Heading, 45.0f);
        EXPECT_TRUE(soldier->m_DamageHistory.empty());
    }
}

TEST_F(EntityDamageTest, RespawnSquareWithoutSizeSpawnsAtItsPoint)
{
    g_SavedWorldState.IsArenaLevel = true;
    // A zero, negative, tiny or NaN size each falls back to the square's exact point.
    const float sizes[] = { 0.0f, -4.0f, 0.01f, NAN };
    CBaseEntity* soldier = Soldier(0.0f, 0);
    ASSERT_NE(soldier, nullptr);
    for (float cells : sizes)
    {
        SCOPED_TRACE(cells);
        g_TeamSpawnSquares[0] = { D3DXVECTOR3(500.0f, 1600.0f, -300.0f), cells };
        D3DXVECTOR3 at;
        // The y of -1 passed here is not used. The expected point is the square's own.
        RespawnEntity(&at, soldier, 0.0f, -1.0f, 0.0f);
        EXPECT_EQ(at, D3DXVECTOR3(500.0f, 1600.0f, -300.0f));   // an arena keeps the point's height
    }
    // The arena flag is restored so that later tests do not run as an arena.
    g_SavedWorldState.IsArenaLevel = false;
}

TEST_F(EntityDamageTest, RespawnRefillsTheFirstFiveSlots)
{
    CBaseEntity* soldier = Soldier(0.0f);
    ASSERT_NE(soldier, nullptr);
    soldier->GiveWeapon(-1, WEAPON_TEC9_PISTOL, false);
    soldier->m_Inventory[0].m_Clip = 1;
    soldier->m_Inventory[0].m_Reserve = 2;
    // With a null output and an explicit point, the soldier is placed at that point as given.
    RespawnEntity(nullptr, soldier, 10.0f, 1530.0f, 20.0f);
    // The TEC9 refills to a clip of 32 and a reserve of 128, whatever was left over before.
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, 32);
    EXPECT_EQ(soldier->m_Inventory[0].m_Reserve, 128);
    EXPECT_EQ(soldier->m_vPosition, D3DXVECTOR3(10.0f, 1530.0f, 20.0f));   // a given point stands
}

TEST_F(EntityDamageTest, DeathScreenCountsDownInTheOpenModes)
{
    CBaseEntity* soldier = Soldier(0.0f);
    ASSERT_NE(soldier, nullptr);
    // With the kill at 1000, a time of 7000 is 6000 after the kill and shows 9.0 seconds left. A
    // time of 30000 is past the wait, and the count stays at 0.0 rather than going negative. Gang
    // war shows no countdown.
    soldier->m_KillTime = 1000.0;
    const struct { int32_t mode; double now; const char* text; } cases[] = {
        { kGameModeVigilante, 7000.0, "DEAD! Waiting for respawn...( 9.0 Seconds )" },
        { kGameModeOpenCity, 30000.0, "DEAD! Waiting for respawn...( 0.0 Seconds )" },
        { kGameModeGangWar, 7000.0, "You are DEAD!" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRespawnCountdownText(soldier, c.now, c.mode), c.text);
}

TEST_F(EntityDamageTest, PerformanceSummaryStaysBelowItsLimit)
{
    CBaseEntity* soldier = Soldier(0.0f);
    ASSERT_NE(soldier, nullptr);
    // Health this high keeps the soldier alive through all 64 hits.
    soldier->m_Health = 100000;
    // 64 hits fill the history exactly to its cap.
    for (int hit = 0; hit < 64; ++hit)
        soldier->ApplyDamage(1, -1, D3DXVECTOR3(1, 0, 0), HIT_NECK, 0, 0.0f, 0.0f);
    // Spawning at 0 and dying at 12500 gives the 12.5 seconds of time alive.
    soldier->m_SpawnTime = 0.0;
    soldier->m_KillTime = 12500.0;
    // Reading the summary 3000 after the harness clock makes the hits show as "3s Ago".
    const std::string text = GetPerformanceSummaryText(soldier, m_Harness.Now() + 3000.0);
    EXPECT_EQ(text.rfind("Performance Summary\n", 0), 0u);
    EXPECT_NE(text.find("Time Alive: 12.5 seconds\nDamage History (64)\n"), std::string::npos);
    EXPECT_NE(text.find("    3s Ago - 1 Damage Taken to Neck\n"), std::string::npos);
    // The body stays within 2047 characters, and a closing rule of 47 dashes follows it.
    EXPECT_LT(text.size(), 2047u + 47u);
    EXPECT_EQ(text.substr(text.size() - 47), std::string(47, '-'));
}
