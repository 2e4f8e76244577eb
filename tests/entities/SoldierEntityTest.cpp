// The soldier's update: the current slot, the seat, the dead soldier's
// animation, footsteps, the checks of a server's state, and a scripted
// fire-fight between the player and a computer soldier.
#include "tests/entities/SoldierHarness.h"
#include "tests/entities/EntityCombatFake.h"

#include "engine/ConsoleVariables.h"
#include "engine/KeyBindings.h"
#include "entities/EntityTable.h"
#include "models/CharacterAnimationSet.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // The same spawn point as the control tests.
    const D3DXVECTOR3 kAt(0.0f, 1523.5f, 0.0f);
}

TEST_F(SoldierTest, CurrentSlotIsClampedBeforeAnySlotIsRead)
{
    struct Case { int8_t slot; int8_t clamped; };
    // −3 rises to 0, 9 falls to 7 and 4 is kept, so the slot is held in the range 0 to 7.
    const Case kCases[] = { { -3, 0 }, { 9, 7 }, { 4, 4 } };
    for (const Case& c : kCases)
    {
        CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 5, 60);
        ASSERT_NE(soldier, nullptr);
        soldier->m_CurrentSlot = c.slot;
        soldier->Update(0, 0);
        EXPECT_EQ(soldier->m_CurrentSlot, c.clamped) << static_cast<int>(c.slot);
    }
}

TEST_F(SoldierTest, SeatEntryNamingAnEmptyVehicleSlotDoesNotSeatTheSoldier)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 5, 60);
    ASSERT_NE(soldier, nullptr);
    const int32_t emptySlot = 700;
    ASSERT_EQ(g_pEntities[emptySlot], nullptr);
    // Seat entry 5 names the empty entity slot 700 as the vehicle, with this soldier as its
    // driver.
    g_SeatTable[5] = SeatEntry{ static_cast<int16_t>(emptySlot), static_cast<int16_t>(soldier->m_ID), kSeatDriver };
    soldier->Reload();
    // 3200 ms is long enough for the reload started just above to finish, so a full clip of 30
    // shows that the update carried on past the bad seat.
    m_pHarness->Advance(3200.0);
    soldier->Update(0, 0);
    // The seat entry is reset before the checks, so a failing check cannot leave it set for later
    // tests.
    g_SeatTable[5] = SeatEntry();
    // The update went on past the seat: the reload completed.
    EXPECT_FALSE(soldier->m_bReloading);
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, 30);
}

TEST_F(SoldierTest, DeadSoldierPlaysTheDyingAnimationOver1600Ms)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 5, 60);
    ASSERT_NE(soldier, nullptr);
    soldier->m_State = kStateDead;
    soldier->m_KillTime = Now();
    struct Step { double after; float t; };
    // The animation time is the elapsed time over 1600 ms, stopped at 1. For example, 800 ms gives
    // 0.5, and 5000 ms still gives 1.0.
    const Step kSteps[] = { { 0.0, 0.0f }, { 800.0, 0.5f }, { 1600.0, 1.0f }, { 5000.0, 1.0f } };
    const double killed = Now();
    for (const Step& s : kSteps)
    {
        // Each step sets the clock from the kill time, not from the step before it.
        m_pHarness->SetNow(killed + s.after);
        soldier->Update(0, 0);
        EXPECT_EQ(soldier->m_AnimIdA, SOLDIER_ANIM_DYING);
        EXPECT_EQ(soldier->m_AnimIdB, SOLDIER_ANIM_DYING);
        EXPECT_NEAR(soldier->m_AnimTimeA, s.t, 1e-6f);
        EXPECT_NEAR(soldier->m_AnimTimeB, s.t, 1e-6f);
    }
    EXPECT_EQ(soldier->m_State, kStateDead);   // the update never brings him back
}

TEST_F(SoldierTest, FootComingDownPlaysOneStepPer100Ms)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 5, 60);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    soldier->m_CharacterState.m_ControllerState = 0;
    // The two bones read as the feet. Element (3,1) is the y of a D3DX matrix's translation row,
    // so setting it raises or lowers each foot.
    D3DXMATRIX& left = soldier->m_BoneMatrices[19];
    D3DXMATRIX& right = soldier->m_BoneMatrices[24];
    struct Step { double ms; float leftY; float rightY; int steps; };
    // Traced through: at 300 ms the left foot lands and plays a step. The right foot lands 50 ms
    // later, within 100 ms of that step, and plays none. At 750 ms the right foot lands again,
    // which makes the second step.
    const Step kSteps[] = {
        { 150.0, 5.0f, 5.0f, 0 },   // both feet up
        { 150.0, 0.0f, 5.0f, 1 },   // the left comes down
        { 50.0, 0.0f, 0.0f, 1 },    // the right comes down within 100 ms of that step
        { 150.0, 0.0f, 0.0f, 1 },   // both stay down
        { 150.0, 5.0f, 5.0f, 1 },
        { 150.0, 5.0f, 0.0f, 2 },
    };
    for (const Step& s : kSteps)
    {
        m_pHarness->Advance(s.ms);
        left(3, 1) = s.leftY;
        right(3, 1) = s.rightY;
        soldier->Update(0, 0);
        EXPECT_EQ(Record().footsteps, s.steps);
    }
}

// ---------------------------------------------------------------------------
// A state from the server.

TEST_F(SoldierTest, ServersStateWithBadAnimationsOrRotationIsMadeSound)
{
    struct Case
    {
        const char* name;
        void (*spoil)(CSoldierEntity*);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A static can be read from lambdas with no captures, and only such lambdas turn into the
    // plain function pointer that Case holds.
    static float s_Nan;
    s_Nan = nan;
    const Case kCases[] = {
        { "id beyond the set", [](CSoldierEntity* s) { s->m_AnimIdA = 5000; } },
        { "negative id", [](CSoldierEntity* s) { s->m_AnimIdB = -3; } },
        { "time not finite", [](CSoldierEntity* s) { s->m_AnimTimeA = s_Nan; } },
        { "time negative", [](CSoldierEntity* s) { s->m_AnimTimeB = -0.5f; } },
        { "heading not finite", [](CSoldierEntity* s) { s->m_Heading = s_Nan; } },
        { "row not unit", [](CSoldierEntity* s) { s->m_matOrientation(2, 2) *= 3.0f; } },
        { "row not finite", [](CSoldierEntity* s) { s->m_matOrientation(0, 1) = s_Nan; } },
    };
    Services().connected = true;
    // Each case spoils one field of a fresh soldier. A single update must then log the refusal and
    // leave every id in range, both times finite and not negative, the heading finite and each
    // orientation row of unit length.
    for (const Case& c : kCases)
    {
        CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 5, 60);
        ASSERT_NE(soldier, nullptr);
        c.spoil(soldier);
        ClearConsole();
        soldier->Update(0, 0);
        EXPECT_TRUE(ConsoleHas("Refused parts of the network state")) << c.name;
        EXPECT_GE(soldier->m_AnimIdA, 0) << c.name;
        EXPECT_LT(soldier->m_AnimIdA, kNumCharacterAnimations) << c.name;
        EXPECT_GE(soldier->m_AnimIdB, 0) << c.name;
        EXPECT_LT(soldier->m_AnimIdB, kNumCharacterAnimations) << c.name;
        EXPECT_TRUE(std::isfinite(soldier->m_AnimTimeA) && soldier->m_AnimTimeA >= 0.0f) << c.name;
        EXPECT_TRUE(std::isfinite(soldier->m_AnimTimeB) && soldier->m_AnimTimeB >= 0.0f) << c.name;
        EXPECT_TRUE(std::isfinite(soldier->m_Heading)) << c.name;
        for (int r = 0; r < 3; ++r)
        {
            const D3DXVECTOR3 row(soldier->m_matOrientation(r, 0), soldier->m_matOrientation(r, 1),
                                  soldier->m_matOrientation(r, 2));
            EXPECT_NEAR(D3DXVec3Length(&row), 1.0f, 1e-4f) << c.name << " row " << r;
        }
    }
    Services().connected = false;
}

TEST_F(SoldierTest, ServersSoundStateIsLeftAlone)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 5, 60);
    ASSERT_NE(soldier, nullptr);
    // Ids inside the set, one time below 1 and one above it, a real heading and the orientation
    // that SetHeading built: all of this must pass untouched.
    soldier->m_AnimIdA = 47;
    soldier->m_AnimIdB = 49;
    soldier->m_AnimTimeA = 0.25f;
    // Seconds into an animation longer than one (or, without a loaded
    // animation set, the soldier's running clock): no refusal, no line.
    soldier->m_AnimTimeB = 7.75f;
    soldier->SetHeading(33.0f);
    const D3DXMATRIX before = soldier->m_matOrientation;
    ClearConsole();
    // The check is called directly. It returns true, and memcmp below proves the matrix is left
    // bit for bit, with no tolerance.
    EXPECT_TRUE(SanitizeSoldierNetworkPose(soldier));
    EXPECT_FALSE(ConsoleHas("Refused parts of the network state"));
    EXPECT_EQ(soldier->m_AnimIdA, 47);
    EXPECT_EQ(soldier->m_AnimIdB, 49);
    EXPECT_EQ(soldier->m_AnimTimeA, 0.25f);
    EXPECT_EQ(soldier->m_AnimTimeB, 7.75f);
    EXPECT_EQ(memcmp(&before, &soldier->m_matOrientation, sizeof(before)), 0);
}

// ---------------------------------------------------------------------------
// A fire-fight: the player with a rifle holds fire and reloads with the key
// when his clip runs dry; a computer soldier 100 units away fires a pistol
// at him and reloads when empty. The test's own projectile pool hits the
// other soldier when a shot's line passes within 4 units of him: the
// player's hits take 2 health, the computer's 1.

namespace
{
    // State shared with ResolveShot through s_pFight, because the record's shot hook is a plain
    // function pointer with no context.
    struct FireFight
    {
        CSoldierEntity* player = nullptr;
        CSoldierEntity* gunman = nullptr;
        int             hitsOnGunman = 0;
        int             hitsOnPlayer = 0;
        // Counts shots whose start lies more than 0.001 from the shooter's muzzle joint.
        int             wrongStarts = 0;
    };
    FireFight* s_pFight = nullptr;

    // The centre is projected onto the shot's line: along is the distance down the line and off is
    // the miss to one side. For example, a start at 0, a direction of +x and a centre at (100, 3,
    // 0) give along 100 and off 3, which is inside a radius of 4. A centre behind the start never
    // counts.
    bool LineMeets(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, const D3DXVECTOR3& centre, float radius)
    {
        D3DXVECTOR3 unit;
        D3DXVec3Normalize(&unit, &direction);
        const D3DXVECTOR3 to = centre - start;
        const float along = D3DXVec3Dot(&to, &unit);
        const D3DXVECTOR3 off = to - unit * along;
        return along > 0.0f && D3DXVec3Length(&off) < radius;
    }

    void ResolveShot(const SoldierRecord::Shot& shot)
    {
        FireFight& f = *s_pFight;
        // Any shot not owned by the player is taken as the gunman's.
        CSoldierEntity* shooter = shot.owner == f.player->m_ID ? f.player : f.gunman;
        CSoldierEntity* target = shooter == f.player ? f.gunman : f.player;
        D3DXVECTOR3 muzzle;
        shooter->GetWeaponJointPoint(shooter->CurrentWeapon().m_MuzzleJoint, &muzzle);
        const D3DXVECTOR3 apart = shot.start - muzzle;
        if (D3DXVec3Length(&apart) > 1e-3f)
            ++f.wrongStarts;
        // Shots at a target that is already dead are ignored, so the hit counts stop at the kill.
        if (target->m_Health <= 0 || !LineMeets(shot.start, shot.direction, target->m_vPosition, 4.0f))
            return;
        ++(target == f.gunman ? f.hitsOnGunman : f.hitsOnPlayer);
        // At 2 health a hit, the 50 expected hits remove 100 health from the gunman.
        target->ApplyDamage(target == f.gunman ? 2 : 1, shot.owner, shot.direction, 4, 0, 1.0f, 1.0f);
    }
}

TEST_F(SoldierTest, ScriptedFireFightEndsWithTheGunmanDeadAfterFiftyHitsAndBothReloading)
{
    CCombatFake combat;
    combat.Record().m_Ragdoll = -1;
    GiveWeaponModel(WEAPON_M4_RIFLE);
    GiveWeaponModel(WEAPON_USP_PISTOL);
    FireFight fight;
    fight.player = MakeSoldier(kAt, WEAPON_M4_RIFLE, 30, 30);
    fight.gunman = MakeSoldier(kAt + D3DXVECTOR3(100.0f, 0.0f, 0.0f), WEAPON_USP_PISTOL, 12, 24);
    ASSERT_TRUE(fight.player && fight.gunman);
    fight.player->SetHeading(-90.0f);   // aims along +x, at the gunman
    fight.gunman->SetHeading(90.0f);
    s_pFight = &fight;
    Record().onShot = &ResolveShot;
    Control(fight.player);
    HoldMouse(0, true);

    int gunmanReloads = 0;
    // Runs until the gunman dies, at most 300 frames.
    for (int frame = 0; frame < 300 && fight.gunman->m_State != kStateDead; ++frame)   // at most 10 s
    {
        m_pHarness->StepFrames(1);
        // The reload key is held only on frames where the player's clip is empty, so one held
        // spell starts one reload.
        HoldAction(KEY_ACTION_RELOAD, fight.player->m_Inventory[0].m_Clip == 0);
        fight.player->ProcessInput();
        CSoldierEntity* g = fight.gunman;
        if (g->m_Inventory[0].m_Clip == 0 && !g->m_bReloading)
        {
            g->Reload();
            // Only calls that actually started a reload are counted.
            gunmanReloads += g->m_bReloading ? 1 : 0;
        }
        const D3DXVECTOR3 toPlayer = fight.player->m_vPosition - g->m_vPosition;
        // The last three arguments are the unnormalised vector to the player, so every gunman shot
        // is aimed straight at him.
        g->UseItem(0, 0, nullptr, 1, -1.0f, -1.0f, -1.0f, toPlayer.x, toPlayer.y, toPlayer.z);
    }
    s_pFight = nullptr;

    EXPECT_EQ(fight.gunman->m_State, kStateDead);
    EXPECT_EQ(fight.hitsOnGunman, 50);
    EXPECT_NE(fight.player->m_State, kStateDead);
    EXPECT_EQ(fight.player->m_Health, 100 - fight.hitsOnPlayer);
    EXPECT_EQ(fight.wrongStarts, 0);
    // The player emptied his first clip and reloaded once from his reserve.
    EXPECT_EQ(Record().Count("Reload1"), 1);
    EXPECT_EQ(fight.player->m_Inventory[0].m_Reserve, 0);
    EXPECT_GE(gunmanReloads, 1);
    // Every shot the gunman fired hit: he aims along the line to the player.
    int gunmanShots = 0;
    // Every gunman shot must have hit, so his recorded shots must equal the hits on the player.
    for (const SoldierRecord::Shot& shot : Record().shots)
        gunmanShots += shot.owner == fight.gunman->m_ID ? 1 : 0;
    EXPECT_EQ(fight.hitsOnPlayer, gunmanShots);
}

TEST_F(SoldierTest, OnlyThePlayersSoldierKeepsRidingItsParent)
{
    CSoldierEntity* carrier = MakeSoldier(kAt + D3DXVECTOR3(30.0f, 0.0f, 0.0f), WEAPON_NONE, 0, 0);
    CSoldierEntity* rider = MakeSoldier(kAt, WEAPON_NONE, 0, 0);
    CSoldierEntity* player = MakeSoldier(kAt + D3DXVECTOR3(60.0f, 0.0f, 0.0f), WEAPON_NONE, 0, 0);
    ASSERT_TRUE(carrier && rider && player);
    // Both soldiers are parented to the same carrier before each gets one update; only the
    // controlled one keeps the parent.
    ASSERT_TRUE(rider->SetParent(carrier));
    ASSERT_TRUE(player->SetParent(carrier));
    Control(player);
    rider->Update(0, 0);
    player->Update(0, 0);
    EXPECT_EQ(rider->m_pParent, nullptr);
    EXPECT_EQ(player->m_pParent, carrier);
}
