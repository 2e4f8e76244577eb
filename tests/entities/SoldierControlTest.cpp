// The controlled soldier's input: speeds by weapon and modifier, the jump
// and its lock-out, the firing zoom, the camera pitch limits and the drop.
#include "tests/entities/SoldierHarness.h"

#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/PlayerView.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    // Spawn point for every soldier in this file; each test asserts that MakeSoldier returned a
    // soldier there before using it.
    const D3DXVECTOR3 kAt(0.0f, 1523.5f, 0.0f);

    // Only the size of the move velocity counts, so the speed checks hold whatever way the soldier
    // happens to face; a standing soldier gives zero.
    float Speed(const CBaseEntity* e)
    {
        return D3DXVec3Length(&e->m_vMoveVelocity);
    }
}

struct RunCase
{
    int32_t weapon;
    bool    sprintHeld;   // the modifier that selects the slower run
    bool    crouch;
    // Expected length of m_vMoveVelocity after one input frame, checked to within 0.01.
    float   speed;
};

class SoldierRunSpeedTest : public SoldierTest, public testing::WithParamInterface<RunCase> {};

// One frame with the forward key held must reach the table speed at once, and the crouch flag must
// follow the crouch modifier. Holding mouse button 1 (aim) must keep that speed. Releasing
// everything must bring the speed to zero within a single frame.
TEST_P(SoldierRunSpeedTest, ForwardKeyMovesAtTheWeaponsSpeed)
{
    const RunCase& c = GetParam();
    CSoldierEntity* soldier = MakeSoldier(kAt, c.weapon, 10, 10);
    ASSERT_NE(soldier, nullptr);
    // Control hands this soldier to the harness input, so the keys and mouse buttons set below
    // reach it through InputFrame.
    Control(soldier);
    HoldAction(KEY_ACTION_MOVE_FORWARDS, true);
    HoldAction(KEY_ACTION_SPRINT_MODIFIER, c.sprintHeld);
    HoldAction(KEY_ACTION_CROUCH_MODIFIER, c.crouch);
    InputFrame(soldier);
    EXPECT_NEAR(Speed(soldier), c.speed, 0.01f);
    EXPECT_EQ(soldier->m_bCrouching, c.crouch);

    // Aiming, the keys move along the soldier's own facing at the same speeds.
    HoldMouse(1, true);
    InputFrame(soldier);
    EXPECT_NEAR(Speed(soldier), c.speed, 0.01f);

    ReleaseAll();
    InputFrame(soldier);
    // Zero after one frame shows that no speed is carried over from the frame before.
    EXPECT_NEAR(Speed(soldier), 0.0f, 0.01f);
}

// Pistol and empty hands run at 84 and rifles at 55. The sprint modifier drops the pistol to 55
// but leaves a rifle at 55, so it never slows a rifle further. Crouching with the pistol gives 21.
INSTANTIATE_TEST_SUITE_P(Weapons, SoldierRunSpeedTest,
                         testing::Values(RunCase{ WEAPON_USP_PISTOL, false, false, 84.0f },
                                         RunCase{ WEAPON_USP_PISTOL, true, false, 55.0f },
                                         RunCase{ WEAPON_NONE, false, false, 84.0f },
                                         RunCase{ WEAPON_M4_RIFLE, false, false, 55.0f },
                                         RunCase{ WEAPON_AK47_RIFLE, true, false, 55.0f },
                                         RunCase{ WEAPON_USP_PISTOL, false, true, 21.0f }));

// The shot is stamped at the current time. The first frame steps the clock 100 ms and the second a
// further 200 ms, so the fast run is still withheld 100 ms after the shot and is back by 300 ms.
TEST_F(SoldierTest, NoFastRunRightAfterAShot)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_USP_PISTOL, 10, 10);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    HoldAction(KEY_ACTION_MOVE_FORWARDS, true);
    soldier->m_LastShotTime = Now();
    InputFrame(soldier, 100.0);
    EXPECT_NEAR(Speed(soldier), kSoldierJogSpeed, 0.01f);
    InputFrame(soldier, 200.0);
    EXPECT_NEAR(Speed(soldier), kSoldierRunSpeed, 0.01f);
}

// The soldier turns towards the wanted direction over several frames rather than at once, so the
// check waits before it looks at the velocity.
TEST_F(SoldierTest, WalkingAlongTheForwardKeyMovesAwayFromTheCamera)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 10, 10);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    g_OrbitCameraYaw = 0.0f;   // the camera looks along +x
    HoldAction(KEY_ACTION_MOVE_FORWARDS, true);
    // 90 frames make the three seconds of the comment below, so one harness frame is a thirtieth
    // of a second.
    for (int i = 0; i < 90; ++i)
        InputFrame(soldier);
    // After three seconds the soldier has turned to walk where the camera looks.
    EXPECT_GT(soldier->m_vMoveVelocity.x, 0.9f * kSoldierJogSpeed);
}

struct JumpCase
{
    // Stored in gv_worldspeed before the soldier is made; the jump lock gets shorter as this
    // grows.
    float worldSpeed;
    double lockMs;   // 2000 x 1.05 / world speed
};

class SoldierJumpTest : public SoldierTest, public testing::WithParamInterface<JumpCase> {};

// The first frame starts the jump and stands the soldier still. Fire and reload are then refused,
// and the lock is probed 1 ms on either side of its end.
TEST_P(SoldierJumpTest, JumpBlocksMovementFireAndANewJumpUntilItsLockRunsOut)
{
    const JumpCase& c = GetParam();
    gv_worldspeed = c.worldSpeed;
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_USP_PISTOL, 10, 10);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    HoldAction(KEY_ACTION_MOVE_FORWARDS, true);
    HoldAction(KEY_ACTION_JUMP, true);
    InputFrame(soldier);
    const double jumped = soldier->m_JumpTime;
    // The jump time is stamped with the very frame's clock, so later times are measured from it
    // exactly.
    EXPECT_EQ(jumped, Now());
    EXPECT_TRUE(soldier->m_bJumpAnimating);
    EXPECT_EQ(soldier->m_AnimIdA, SOLDIER_ANIM_JUMP);
    EXPECT_NEAR(Speed(soldier), 0.0f, 0.01f);

    // Fire and reload are refused while the jump plays.
    HoldMouse(0, true);
    HoldAction(KEY_ACTION_RELOAD, true);
    // A clip of 5 is neither full nor empty, so a fired shot would show as 4 and a reload could
    // start; both staying unchanged proves the refusal.
    soldier->m_Inventory[0].m_Clip = 5;
    InputFrame(soldier);
    EXPECT_EQ(soldier->m_Inventory[0].m_Clip, 5);
    EXPECT_FALSE(soldier->m_bReloading);
    HoldMouse(0, false);
    HoldAction(KEY_ACTION_RELOAD, false);

    // Still held: no new jump before the lock, one right after it.
    m_pHarness->SetNow(jumped + c.lockMs - 1.0);
    // ProcessInput is called directly so no frame step is added to the time just set. Here the
    // animation has already ended and the soldier moves again while the held jump key still waits
    // on the lock.
    soldier->ProcessInput();
    EXPECT_EQ(soldier->m_JumpTime, jumped);
    EXPECT_FALSE(soldier->m_bJumpAnimating);
    EXPECT_GT(Speed(soldier), 0.0f);
    m_pHarness->SetNow(jumped + c.lockMs + 1.0);
    soldier->ProcessInput();
    // 1 ms past the lock the held key jumps again, and the new jump time is the current clock.
    EXPECT_EQ(soldier->m_JumpTime, Now());
}

// The lock is 2100 ms at world speed 1 and 1050 ms at world speed 2, as 2000 × 1.05 divided by the
// speed.
INSTANTIATE_TEST_SUITE_P(WorldSpeeds, SoldierJumpTest,
                         testing::Values(JumpCase{ 1.0f, 2100.0 }, JumpCase{ 2.0f, 1050.0 }));

TEST_F(SoldierTest, FiringAimedNarrowsTheViewInThreeSecondsAndRestoresItInOne)
{
    // A clip of 1000 is never emptied over these 70 frames of fire, so the zoom is never cut short
    // by a dry clip.
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_USP_PISTOL, 1000, 0);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    HoldMouse(1, true);
    HoldMouse(0, true);
    // Frames of 50 ms: 30 make 1.5 s, half the three seconds, and the zoom is 7.5 there.
    const double step = 50.0;
    for (int i = 0; i < 30; ++i)
        InputFrame(soldier, step);
    EXPECT_NEAR(g_PlayerView.m_FiringZoom, 7.5f, 0.01f);
    for (int i = 0; i < 30; ++i)
        InputFrame(soldier, step);
    EXPECT_NEAR(g_PlayerView.m_FiringZoom, kMaxFiringZoom, 0.01f);
    for (int i = 0; i < 10; ++i)
        InputFrame(soldier, step);
    EXPECT_NEAR(g_PlayerView.m_FiringZoom, kMaxFiringZoom, 0.01f);   // it stays at its limit

    // Once fire is released the zoom falls three times as fast: 10 frames (0.5 s) bring it back to
    // 7.5 and 20 frames (1 s) bring it to zero.
    HoldMouse(0, false);
    for (int i = 0; i < 10; ++i)
        InputFrame(soldier, step);
    EXPECT_NEAR(g_PlayerView.m_FiringZoom, 7.5f, 0.01f);
    for (int i = 0; i < 10; ++i)
        InputFrame(soldier, step);
    EXPECT_NEAR(g_PlayerView.m_FiringZoom, 0.0f, 0.01f);
}

// Firing alone never zooms, and aiming with an empty clip doesn't either; both checks ask for an
// exact zero.
TEST_F(SoldierTest, FiringWithoutAimingOrWithAnEmptyClipDoesNotZoom)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_USP_PISTOL, 1000, 0);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    HoldMouse(0, true);
    for (int i = 0; i < 20; ++i)
        InputFrame(soldier, 50.0);
    EXPECT_EQ(g_PlayerView.m_FiringZoom, 0.0f);
    // The clip is emptied before aiming starts, so the second half tests only the empty-clip rule.
    soldier->m_Inventory[0].m_Clip = 0;
    HoldMouse(1, true);
    for (int i = 0; i < 20; ++i)
        InputFrame(soldier, 50.0);
    EXPECT_EQ(g_PlayerView.m_FiringZoom, 0.0f);
}

TEST_F(SoldierTest, CameraPitchStopsAtItsLimitsWhateverTheMouseDoes)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_USP_PISTOL, 10, 10);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    // lY is DirectInput's relative vertical mouse movement. A value this large goes far past
    // either limit, so one frame must leave the pitch clamped.
    g_Engine.m_DirectInput.m_MouseState.lY = 100000;
    InputFrame(soldier);
    EXPECT_NEAR(g_OrbitCameraPitch, 1.1170107f, 1e-5f);
    g_Engine.m_DirectInput.m_MouseState.lY = -100000;
    InputFrame(soldier);
    // Turning the movement round sends the pitch straight to the opposite limit in one frame.
    EXPECT_NEAR(g_OrbitCameraPitch, -0.6981317f, 1e-5f);
}

TEST_F(SoldierTest, HeldReloadKeyStartsOneReload)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 3, 60);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    HoldAction(KEY_ACTION_RELOAD, true);
    // Holding the key for a second frame must not restart the reload: the start time and the one
    // "Reload1" entry in the record stay as they are.
    InputFrame(soldier);
    EXPECT_TRUE(soldier->m_bReloading);
    const double started = soldier->m_ReloadStartTime;
    InputFrame(soldier);
    EXPECT_EQ(soldier->m_ReloadStartTime, started);
    EXPECT_EQ(Record().Count("Reload1"), 1);
}

TEST_F(SoldierTest, DropRequestIsSentAtMostOnceASecond)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 3, 60);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    // Marked connected so that drop requests are recorded; the flag is cleared again at the end.
    Services().connected = true;
    HoldAction(KEY_ACTION_DROP_CURRENT_ITEM, true);
    // At the harness's 30 frames a second, a 1.5 s hold spans the first press and one full second
    // more, hence two requests.
    for (int i = 0; i < 45; ++i)   // 1.5 s held
        InputFrame(soldier);
    EXPECT_EQ(std::count(Record().messages.begin(), Record().messages.end(), "DropItemRequest"), 2);
    Services().connected = false;
}

// Going from the forward key straight to the backward key, the wanted
// direction lies right behind the soldier, where the side rule gives no
// turn: the reversal starts the turn, and the soldier comes round.
TEST_F(SoldierTest, ReversingTheKeysTurnsTheSoldierRound)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 10, 10);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    g_OrbitCameraYaw = 0.0f;
    soldier->SetHeading(-90.0f);   // walking along +x, where the camera looks
    HoldAction(KEY_ACTION_MOVE_FORWARDS, true);
    InputFrame(soldier);
    EXPECT_NEAR(soldier->m_Heading, -90.0f, 0.01f);
    EXPECT_GT(soldier->m_vMoveVelocity.x, 0.99f * kSoldierJogSpeed);

    HoldAction(KEY_ACTION_MOVE_FORWARDS, false);
    HoldAction(KEY_ACTION_MOVE_BACKWARDS, true);
    InputFrame(soldier);
    // Length of one harness frame in seconds. The reversal frame must turn the heading by exactly
    // one frame's maximum rotation, in the positive direction.
    const float dt = static_cast<float>(kHarnessFrameMs / 1000.0);
    EXPECT_NEAR(soldier->m_Heading, -90.0f + gv_max_character_rotation_per_second * dt, 0.01f);
    // Three more seconds bring the soldier round until he walks along −x at most of the jog speed.
    for (int i = 0; i < 90; ++i)
        InputFrame(soldier);
    EXPECT_LT(soldier->m_vMoveVelocity.x, -0.9f * kSoldierJogSpeed);
}

TEST_F(SoldierTest, AimingTurnsTheSoldierToWhereTheCameraLooks)
{
    CSoldierEntity* soldier = MakeSoldier(kAt, WEAPON_M4_RIFLE, 10, 10);
    ASSERT_NE(soldier, nullptr);
    Control(soldier);
    // A yaw of 1 radian: the aim direction must then be (cos 1, sin 1) in x and z.
    g_OrbitCameraYaw = 1.0f;
    // Moving the clock on by a second puts the last aim well in the past before aiming starts.
    m_pHarness->Advance(1000.0);   // long after the last aim
    HoldMouse(1, true);
    InputFrame(soldier);
    const D3DXVECTOR3 aim = soldier->GetAimDirection();
    EXPECT_NEAR(aim.x, cosf(1.0f), 1e-4f);
    EXPECT_NEAR(aim.z, sinf(1.0f), 1e-4f);
    EXPECT_TRUE(g_PlayerView.m_bAiming);
    // Rifles cannot aim while reloading.
    soldier->m_Inventory[0].m_Clip = 0;
    // The clip is emptied first so that the reload can start; once the rifle is reloading, aiming
    // is dropped.
    soldier->Reload();
    InputFrame(soldier);
    EXPECT_FALSE(g_PlayerView.m_bAiming);
}
