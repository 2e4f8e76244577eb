// The soldier's weapons: the rate of fire at both world speeds, the shot
// sounds of one frame, the dry fire, the seat lock, reloads and the magazine
// they drop, and the shots a server takes from a client.
#include "tests/entities/SoldierHarness.h"

#include "engine/ConsoleVariables.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Every soldier in the tests starts from this point, or from a fixed offset to it.
    const D3DXVECTOR3 kAt(0.0f, 1523.5f, 0.0f);
    const int32_t kNoArg = -1;

    // Pulls the trigger of the soldier's first item, with no server and -1 for all six start and
    // direction values. aiShot is 1 only where the test wants a computer soldier's shot.
    void Fire(CBaseEntity* soldier, int32_t aiShot = 0)
    {
        soldier->UseItem(0, 0, nullptr, aiShot, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f);
    }

    // A server fires for a client with the client's start and direction.
    CServer* const kServer = reinterpret_cast<CServer*>(static_cast<uintptr_t>(0x10));

    // Passes the client's own start and direction through the six float arguments, with kServer in
    // place of the null server that Fire passes.
    void FireFor(CBaseEntity* soldier, const D3DXVECTOR3& start, const D3DXVECTOR3& direction)
    {
        soldier->UseItem(0, 0, kServer, 0, start.x, start.y, start.z, direction.x, direction.y, direction.z);
    }

    // Straight-line length of a - b, used to check how close a shot's start lies to the muzzle.
    float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const D3DXVECTOR3 d = a - b;
        return D3DXVec3Length(&d);
    }
}

// One rate case: the weapon, the world speed set before firing, and how many shots 3100
// one-millisecond frames must give.
struct RateCase
{
    int32_t weapon;
    float   worldSpeed;
    int     shotsIn3100Ms;
};

class SoldierFireRateTest : public SoldierTest, public testing::WithParamInterface<RateCase> {};

// Holds the trigger for 3100 frames of 1 ms each. The expected count is every multiple of the
// interval below 3100 ms: the P22 at 155 ms fires at 0, 155, …, 2945 for 20 shots. At world speed
// 2 the gap becomes 77.5 ms, giving floor(3099 / 77.5) + 1 = 40. The M4 gives floor(3099 / 85) + 1
// = 37.
TEST_P(SoldierFireRateTest, HeldFireShootsOncePerFireIntervalOverTheWorldSpeed)
{
    const RateCase& c = GetParam();
    gv_worldspeed = c.worldSpeed;
    GiveWeaponModel(c.weapon);
    CSoldierEntity* soldier = MakeSoldier(kAt, c.weapon, 1000, 0);
    ASSERT_NE(soldier, nullptr);
    soldier->m_CameraDistance = 100.0f;
    for (int ms = 0; ms < 3100; ++ms)
    {
        Fire(soldier);
        m_pHarness->Advance(1.0);
    }
    EXPECT_EQ(static_cast<int>(Record().shots.size()), c.shotsIn3100Ms);
    // Each shot takes exactly one round, so the clip falls by the shot count.
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, 1000 - c.shotsIn3100Ms);
}

// The P22 waits 155 ms between shots (6.45 a second), the M4 85 ms.
INSTANTIATE_TEST_SUITE_P(Weapons, SoldierFireRateTest,
                         testing::Values(RateCase{ WEAPON_P22_PISTOL, 1.0f, 20 },
                                         RateCase{ WEAPON_P22_PISTOL, 2.0f, 40 },
                                         RateCase{ WEAPON_M4_RIFLE, 1.0f, 37 }));

// Ten computer soldiers near the camera and ten far from it fire the same
// weapon in one frame: two near cues and two distant cues sound, and the
// player's own shot always does.
class SoldierShotSoundTest : public SoldierTest, public testing::WithParamInterface<int32_t> {};

// Every soldier fires in the same frame, with no time advanced between them, so all twenty draw on
// one frame budget.
TEST_P(SoldierShotSoundTest, EachWeaponSoundsAtMostTwiceNearAndTwiceFarInAFrame)
{
    const int32_t weapon = GetParam();
    const WeaponDefinition& row = GetWeaponDefinition(weapon);
    GiveWeaponModel(weapon);
    for (float distance : { 100.0f, 1000.0f })
    {
        for (int i = 0; i < 10; ++i)
        {
            // The ten soldiers of a group stand 5 units apart along x, at z offset 100 (near) or
            // 1000 (far). Their camera distance chooses the near fire cue or the distant cue.
            CSoldierEntity* soldier = MakeSoldier(kAt + D3DXVECTOR3(5.0f * i, 0.0f, distance), weapon, 10, 0);
            ASSERT_NE(soldier, nullptr);
            soldier->m_CameraDistance = distance;
            Fire(soldier, 1);
        }
    }
    // Ten near shots yield only two fire cues, and ten far shots only two distant cues.
    EXPECT_EQ(Record().Count(row.m_FireCue), 2);
    EXPECT_EQ(Record().Count("Small_Arms_Distant"), 2);
    ASSERT_EQ(Record().shots.size(), 20u);   // every shot leaves the weapon, heard or not
    for (const SoldierRecord::Shot& shot : Record().shots)
        EXPECT_EQ(shot.value, 25);           // the computer's shots carry the AI value

    // The player is made the controlled entity before firing, and still gets a third fire cue
    // after the budget is spent.
    CSoldierEntity* player = MakeSoldier(kAt, weapon, 10, 0);
    ASSERT_NE(player, nullptr);
    Control(player);
    player->m_CameraDistance = 10.0f;
    Fire(player);
    EXPECT_EQ(Record().Count(row.m_FireCue), 3);

    // The next frame has a fresh budget.
    g_EntityFrameBudgets = EntityFrameBudgets();
    // After the budget reset, one more computer shot at 100 units is heard again, which makes
    // four.
    CSoldierEntity* late = MakeSoldier(kAt + D3DXVECTOR3(0.0f, 0.0f, 50.0f), weapon, 10, 0);
    ASSERT_NE(late, nullptr);
    late->m_CameraDistance = 100.0f;
    Fire(late);
    EXPECT_EQ(Record().Count(row.m_FireCue), 4);
}

INSTANTIATE_TEST_SUITE_P(WeaponRows, SoldierShotSoundTest,
                         testing::Values(WEAPON_P22_PISTOL, WEAPON_COLT45_PISTOL, WEAPON_G36C_RIFLE, WEAPON_M4_RIFLE,
                                         WEAPON_USP_PISTOL, WEAPON_AUG_RIFLE, WEAPON_TEC9_PISTOL, WEAPON_AK47_RIFLE,
                                         WEAPON_G3_RIFLE));

// Each row gives a trigger time and the total clicks heard by then. A click sounds only if more
// than 400 ms have passed since the last one heard. At 0 ms a click sounds. The clicks at 100 and
// 399 ms stay silent. At 401 ms one sounds (401 > 400). At 700 ms it is silent again, because only
// 299 ms have passed since 401. At 802 ms it sounds (401 ms later).
TEST_F(SoldierTest, EmptyClipClicksAtMostOnceIn400Ms)
{
    struct Click { double at; int heard; };
    const Click kClicks[] = { { 0.0, 1 }, { 100.0, 1 }, { 399.0, 1 }, { 401.0, 2 }, { 700.0, 2 }, { 802.0, 3 } };
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_USP_PISTOL, 0, 0);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    // Trigger times are set as absolute offsets from this start, not advanced step by step.
    const double start = Now();
    for (const Click& click : kClicks)
    {
        m_pHarness->SetNow(start + click.at);
        Fire(soldier);
        EXPECT_EQ(Record().Count("DryFire"), click.heard) << "at " << click.at << " ms";
    }
    EXPECT_TRUE(Record().shots.empty());
    EXPECT_EQ(soldier->m_LastShotTime, 0.0);   // a click is no shot
}

TEST_F(SoldierTest, UnderWaterTheWeaponOnlyClicksAndKeepsItsRounds)
{
    GiveWeaponModel(WEAPON_M4_RIFLE);
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 0);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    // The UnderWater service of the harness returns this flag, so the soldier's position counts as
    // submerged.
    Record().underWater = true;
    Fire(soldier);
    EXPECT_EQ(Record().Count("DryFire"), 1);
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, 30);
    EXPECT_TRUE(Record().shots.empty());
}

// Without the weapon's model (so without its muzzle joint) the trigger takes
// no round and fires nothing.
TEST_F(SoldierTest, AShotThatCannotLeaveTheWeaponTakesNoRound)
{
    // No GiveWeaponModel call comes before this first trigger pull.
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 0);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    const int32_t clip = soldier->m_Inventory[0].m_Clip;
    ASSERT_GT(clip, 0);
    Fire(soldier);
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, clip);
    EXPECT_TRUE(Record().shots.empty());
    // Because no shot time was set, the fire interval does not hold back the second pull, which
    // comes at the same instant.
    EXPECT_EQ(soldier->m_LastShotTime, 0.0);

    GiveWeaponModel(WEAPON_M4_RIFLE);
    Fire(soldier);
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, clip - 1);
    EXPECT_EQ(Record().shots.size(), 1u);
}

TEST_F(SoldierTest, ComputerSoldiersHearNoDryFire)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_USP_PISTOL, 0, 0);
    ASSERT_NE(soldier, nullptr);
    // The soldier is never passed to Control, so the empty clip makes no DryFire cue.
    Fire(soldier);
    EXPECT_EQ(Record().Count("DryFire"), 0);
}

TEST_F(SoldierTest, EnteringOrLeavingAVehicleBlocksFireFor1250Ms)
{
    GiveWeaponModel(WEAPON_M4_RIFLE);
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 0);
    ASSERT_NE(soldier, nullptr);
    // Entering a seat now starts the lock. At 1249 ms the shot is refused, and at 1251 ms it
    // leaves.
    soldier->m_SeatTime = Now();
    m_pHarness->Advance(1249.0);
    Fire(soldier);
    EXPECT_TRUE(Record().shots.empty());
    m_pHarness->Advance(2.0);
    Fire(soldier);
    EXPECT_EQ(Record().shots.size(), 1u);
}

TEST_F(SoldierTest, ShotLeavesTheMuzzleAlongTheAimWithinTheSpread)
{
    GiveWeaponModel(WEAPON_M4_RIFLE);
    CSoldierEntity* player = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 0);
    CSoldierEntity* gunman = MakeSoldier(kAt + D3DXVECTOR3(0.0f, 0.0f, 50.0f), WEAPON_M4_RIFLE, 30, 0);
    ASSERT_TRUE(player && gunman);
    Control(player);
    // The gunman is not controlled, and his random factor of 1.95 widens his allowed deviation to
    // twice the spread times 1.95. The player keeps one spread per axis.
    gunman->m_RandomFactor = 1.95f;
    const float spread = GetWeaponDefinition(WEAPON_M4_RIFLE).m_Spread * 0.025f;   // the largest term per axis
    struct Shooter { CSoldierEntity* soldier; float limit; };
    for (const Shooter& s : { Shooter{ player, spread }, Shooter{ gunman, spread * 2.0f * 1.95f } })
    {
        for (int i = 0; i < 20; ++i)
        {
            Record().shots.clear();
            // 100 ms per round is longer than the M4's 85 ms interval, so each trigger pull fires.
            m_pHarness->Advance(100.0);
            Fire(s.soldier);
            ASSERT_EQ(Record().shots.size(), 1u);
            const SoldierRecord::Shot& shot = Record().shots[0];
            D3DXVECTOR3 muzzle;
            ASSERT_TRUE(s.soldier->GetWeaponJointPoint(GetWeaponDefinition(WEAPON_M4_RIFLE).m_MuzzleJoint, &muzzle));
            // The shot must start at the muzzle joint of the weapon model, to within 1e-4.
            EXPECT_LT(Distance(shot.start, muzzle), 1e-4f);
            const D3DXVECTOR3 off = shot.direction - s.soldier->GetAimDirection();
            EXPECT_LE(std::fabs(off.x), s.limit + 1e-6f);
            EXPECT_LE(std::fabs(off.y), s.limit + 1e-6f);
            EXPECT_LE(std::fabs(off.z), s.limit + 1e-6f);
            EXPECT_EQ(shot.speed, 1500.0f);
            EXPECT_EQ(shot.owner, s.soldier->m_ID);
        }
    }
}

// One reload case: the world speed, the clip and reserve before, the reload time in ms, and the
// clip and reserve expected afterwards.
struct ReloadCase
{
    float   worldSpeed;
    int32_t clip, reserve;
    double  doneAfterMs;
    int32_t clipAfter, reserveAfter;
};

class SoldierReloadTest : public SoldierTest, public testing::WithParamInterface<ReloadCase> {};

// The new magazine replaces the old one: the rounds left in it are lost.
TEST_P(SoldierReloadTest, ReloadCompletesAfterTheReloadTimeOverTheWorldSpeed)
{
    // The clock is checked 1 ms before and 1 ms after the reload time. Before, the reload is still
    // running and the clip is unchanged. After, it has finished.
    const ReloadCase& c = GetParam();
    gv_worldspeed = c.worldSpeed;
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, c.clip, c.reserve);
    ASSERT_NE(soldier, nullptr);
    soldier->Reload();
    ASSERT_TRUE(soldier->m_bReloading);
    const double start = Now();
    m_pHarness->SetNow(start + c.doneAfterMs - 1.0);
    soldier->Update(0, 0);
    EXPECT_TRUE(soldier->m_bReloading);
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, c.clip);
    m_pHarness->SetNow(start + c.doneAfterMs + 1.0);
    soldier->Update(0, 0);
    EXPECT_FALSE(soldier->m_bReloading);
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, c.clipAfter);
    EXPECT_EQ(soldier->m_Inventory[0].m_Reserve, c.reserveAfter);
}

// The first row loads a full 30 from a reserve of 100, leaving 70, and the 5 old rounds are gone.
// The second row has only 12 in reserve, so the clip gets 12 and the reserve empties. At world
// speed 2 the 3100 ms time halves to 1550.
INSTANTIATE_TEST_SUITE_P(Cases, SoldierReloadTest,
                         testing::Values(ReloadCase{ 1.0f, 5, 100, 3100.0, 30, 70 },
                                         ReloadCase{ 1.0f, 5, 12, 3100.0, 12, 0 },
                                         ReloadCase{ 2.0f, 5, 100, 1550.0, 30, 70 },
                                         ReloadCase{ 2.0f, 0, 30, 1550.0, 30, 0 }));

TEST_F(SoldierTest, ReloadIsRefusedWithAFullClipAnEmptyReserveOrWhileReloading)
{
    struct Refusal { int32_t weapon, clip, reserve; };
    // The rows are a full M4 clip of 30, an empty reserve, and no weapon at all. Each must leave
    // m_bReloading false.
    const Refusal kRefusals[] = { { WEAPON_M4_RIFLE, 30, 60 }, { WEAPON_M4_RIFLE, 5, 0 }, { WEAPON_NONE, 0, 10 } };
    for (const Refusal& r : kRefusals)
    {
        CSoldierEntity* soldier = MakeSoldier(kAt, r.weapon, r.clip, r.reserve);
        ASSERT_NE(soldier, nullptr);
        soldier->Reload();
        EXPECT_FALSE(soldier->m_bReloading) << r.weapon << " " << r.clip << "/" << r.reserve;
    }
    // Half a second into a running reload, a second Reload call must not restart it. The recorded
    // start time is the proof.
    CSoldierEntity* busy = MakeSoldier(kAt, WEAPON_M4_RIFLE, 5, 60);
    ASSERT_NE(busy, nullptr);
    busy->Reload();
    const double started = busy->m_ReloadStartTime;
    m_pHarness->Advance(500.0);
    busy->Reload();
    EXPECT_EQ(busy->m_ReloadStartTime, started);
}

TEST_F(SoldierTest, OfflineReloadDropsTheSpentMagazineForTwentySeconds)
{
    GiveWeaponModel(WEAPON_M4_RIFLE);
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 5, 60);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    // Without a connection the reload spawns exactly one entity, the spent magazine.
    const int before = CountEntities();
    soldier->Reload();
    ASSERT_EQ(CountEntities(), before + 1);
    const int32_t magazineType = GetWeaponDefinition(WEAPON_M4_RIFLE).m_MagazineModel;
    CBaseEntity* magazine = nullptr;
    // Scans the entity table for the magazine's type, and keeps the last match.
    for (CBaseEntity* e : g_pEntities)
        if (e && e->m_Type == magazineType)
            magazine = e;
    ASSERT_NE(magazine, nullptr);
    EXPECT_EQ(magazine->m_LifetimeMs, 20000.0);
    EXPECT_EQ(Record().Count("Reload1"), 1);   // the player hears the reload

    // Connected, the server is asked instead and nothing is spawned.
    CSoldierEntity* online = MakeSoldier(kAt + D3DXVECTOR3(20.0f, 0.0f, 0.0f), WEAPON_M4_RIFLE, 5, 60);
    ASSERT_NE(online, nullptr);
    // The connection is switched off again before the assertions, so later code runs offline.
    Services().connected = true;
    const int count = CountEntities();
    online->Reload();
    Services().connected = false;
    EXPECT_EQ(CountEntities(), count);
    EXPECT_EQ(std::count(Record().messages.begin(), Record().messages.end(), "ReloadItemRequest"), 1);
}

// A punch lands 200 ms after it was thrown, but never while the puncher
// stands within 12 units of a headquarters.
TEST_F(SoldierTest, PunchNearAHeadquartersStaysPendingUntilThePuncherLeaves)
{
    // Only x and z count toward the headquarters radius. The puncher at 5 units is inside, and the
    // victim stands 1 unit past him.
    Record().headquarters = kAt;
    CSoldierEntity* puncher = MakeSoldier(kAt + D3DXVECTOR3(5.0f, 0.0f, 0.0f), WEAPON_NONE, 0, 0);
    CSoldierEntity* victim = MakeSoldier(kAt + D3DXVECTOR3(6.0f, 0.0f, 0.0f), WEAPON_NONE, 0, 0);
    ASSERT_TRUE(puncher && victim);
    Fire(puncher);
    EXPECT_TRUE(puncher->m_bPunchPending);
    // Three updates 300 ms apart go well past the 200 ms delay, yet the punch stays pending and no
    // damage is done.
    for (int i = 0; i < 3; ++i)
    {
        m_pHarness->Advance(300.0);
        puncher->Update(0, 0);
    }
    EXPECT_TRUE(puncher->m_bPunchPending);
    EXPECT_EQ(victim->m_Health, 100);

    // Both walk out of the zone; the next update lands the punch.
    puncher->m_vPosition = kAt + D3DXVECTOR3(20.0f, 0.0f, 0.0f);
    victim->m_vPosition = kAt + D3DXVECTOR3(21.0f, 0.0f, 0.0f);
    // The victim's box is rebuilt after the move, as MakeSoldier does after placing a soldier.
    victim->BuildBoundingBox();
    m_pHarness->Advance(33.0);
    puncher->Update(0, 0);
    EXPECT_FALSE(puncher->m_bPunchPending);
    // The punch does 25 damage, taking the victim from 100 to 75.
    EXPECT_EQ(victim->m_Health, 75);
    EXPECT_EQ(puncher->m_Health, 100);   // the puncher never hits himself
}

TEST_F(SoldierTest, PunchLandsNoEarlierThan200Ms)
{
    CSoldierEntity* puncher = MakeSoldier(kAt, WEAPON_NONE, 0, 0);
    CSoldierEntity* victim = MakeSoldier(kAt + D3DXVECTOR3(1.0f, 0.0f, 0.0f), WEAPON_NONE, 0, 0);
    ASSERT_TRUE(puncher && victim);
    Fire(puncher);
    // 199 ms after the throw the victim is untouched, and at 201 ms the 25 damage lands.
    m_pHarness->Advance(199.0);
    puncher->Update(0, 0);
    EXPECT_EQ(victim->m_Health, 100);
    m_pHarness->Advance(2.0);
    puncher->Update(0, 0);
    EXPECT_EQ(victim->m_Health, 75);
}

// ---------------------------------------------------------------------------
// What a server takes from a client.

TEST_F(SoldierTest, ServerKeepsAClientsShotAtItsOwnMuzzleAndOfUnitLength)
{
    // The soldier has the weapon model, so the muzzle joint exists and can be read back for
    // comparison.
    GiveWeaponModel(WEAPON_M4_RIFLE);
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 0);
    ASSERT_NE(soldier, nullptr);
    D3DXVECTOR3 muzzle;
    ASSERT_TRUE(soldier->GetWeaponJointPoint(GetWeaponDefinition(WEAPON_M4_RIFLE).m_MuzzleJoint, &muzzle));
    struct Case { D3DXVECTOR3 start; D3DXVECTOR3 direction; D3DXVECTOR3 expectedStart; };
    // The near start is about 1.12 units from the muzzle and is kept. A start 50 units above the
    // muzzle, or at a far point, is replaced by the muzzle.
    const D3DXVECTOR3 near = muzzle + D3DXVECTOR3(1.0f, 0.5f, 0.0f);
    const Case kCases[] = {
        { near, D3DXVECTOR3(0.0f, 0.0f, 10.0f), near },                              // close enough: kept
        { D3DXVECTOR3(5000.0f, 1600.0f, 5000.0f), D3DXVECTOR3(3.0f, 0.0f, 4.0f), muzzle },   // far: put back
        { muzzle + D3DXVECTOR3(0.0f, 50.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, -2.0f), muzzle },
    };
    // The waits of 200 ms clear the M4 interval. The directions are scaled versions, such as (3,
    // 0, 4) of length 5, which must come out at length 1, here (0.6, 0, 0.8).
    for (const Case& c : kCases)
    {
        Record().shots.clear();
        m_pHarness->Advance(200.0);
        FireFor(soldier, c.start, c.direction);
        ASSERT_EQ(Record().shots.size(), 1u);
        const SoldierRecord::Shot& shot = Record().shots[0];
        EXPECT_LT(Distance(shot.start, c.expectedStart), 1e-3f);
        EXPECT_NEAR(D3DXVec3Length(&shot.direction), 1.0f, 1e-5f);
    }
    // Each accepted shot is broadcast, recorded as a "Shot" message by the harness.
    EXPECT_GE(std::count(Record().messages.begin(), Record().messages.end(), "Shot"), 3);
}

TEST_F(SoldierTest, ServerRefusesAClientsShotThatIsNotFinite)
{
    GiveWeaponModel(WEAPON_M4_RIFLE);
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 0);
    ASSERT_NE(soldier, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const D3DXVECTOR3 ok(0.0f, 1600.0f, 0.0f);
    // Each pair has a NaN or infinite part in its start, its direction, or both. The third row has
    // both.
    const D3DXVECTOR3 kBad[][2] = {
        { D3DXVECTOR3(nan, 1600.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f) },
        { ok, D3DXVECTOR3(1.0f, 0.0f, inf) },
        { D3DXVECTOR3(0.0f, 1600.0f, -inf), D3DXVECTOR3(nan, 0.0f, 0.0f) },
    };
    for (const auto& bad : kBad)
    {
        // The time advances so that only the bad values, not the fire interval, can stop the shot.
        m_pHarness->Advance(200.0);
        FireFor(soldier, bad[0], bad[1]);
    }
    EXPECT_TRUE(Record().shots.empty());
    EXPECT_TRUE(ConsoleHas("Refused a shot of entity"));
}

TEST_F(SoldierTest, ServerLandsAClientsPunchAtThePunchersOwnHand)
{
    CSoldierEntity* puncher = MakeSoldier(kAt, WEAPON_NONE, 0, 0);
    CSoldierEntity* faraway = MakeSoldier(kAt + D3DXVECTOR3(300.0f, 0.0f, 0.0f), WEAPON_NONE, 0, 0);
    CSoldierEntity* beside = MakeSoldier(kAt + D3DXVECTOR3(1.0f, 0.0f, 0.0f), WEAPON_NONE, 0, 0);
    ASSERT_TRUE(puncher && faraway && beside);
    // The client claims a start at the faraway soldier's position. The server ignores it and
    // strikes from the puncher's own hand, so only the soldier beside him loses 25 health.
    FireFor(puncher, faraway->m_vPosition, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(faraway->m_Health, 100);
    EXPECT_EQ(beside->m_Health, 75);
    EXPECT_FALSE(puncher->m_bPunchPending);   // a server's punch lands at once
}

TEST_F(SoldierTest, OnlyTheClientThatControlsASoldierMayFireForIt)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 0);
    ASSERT_NE(soldier, nullptr);
    // Only the soldier's own ID is accepted. Another ID, kNoArg (-1) and a null soldier are all
    // refused.
    EXPECT_TRUE(MayClientUseItem(soldier, soldier->m_ID));
    EXPECT_FALSE(MayClientUseItem(soldier, soldier->m_ID + 1));
    EXPECT_FALSE(MayClientUseItem(soldier, kNoArg));
    EXPECT_FALSE(MayClientUseItem(nullptr, 0));
}
