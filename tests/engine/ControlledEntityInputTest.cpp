// The engine's input step hands the frame's keys and buttons, as the window
// receives them, to the entity under the player's control: a soldier walks,
// crouches, aims and fires; a seated soldier's input goes to its vehicle.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityTable.h"
#include "entities/PlayerView.h"
#include "entities/SoldierEntity.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Clock.h"
#include "render/Camera.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"
#include "tests/support/WorldHarness.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    int64_t s_FakeNs = 0;
    // The counter source the engine reads during the tests. It moves only when Frame adds to
    // s_FakeNs.
    int64_t FakeCounter() { return s_FakeNs; }

    // A vehicle that counts the input steps it is given.
    class CCountingVehicle : public CBaseEntity
    {
    public:
        int32_t GetPhysicsType() override { return kPhysicsTreaded; }
        void    ProcessInput() override { ++m_Inputs; }
        int     m_Inputs = 0;
    };

    const int32_t kSoldierSlot = 1000;
    const int32_t kVehicleSlot = 1001;
    const int     kSeatRow = 7;

    class ControlledEntityInputTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The clock starts 100 s past the larger of the last fake time and the real counter.
            // It therefore never goes back to a time already seen, and the first frame sees time
            // move forward.
            s_FakeNs = std::max(s_FakeNs, sys::ReadCounter()) + 100'000'000'000;   // 100 s on
            sys::SetCounterSource(FakeCounter);
            g_Engine.m_DirectInput.Initialize();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            // std::exchange zeroes free look and animation blending and keeps the old values,
            // which TearDown puts back.
            m_SavedFreeLook = std::exchange(gv_freelook, 0.0f);
            m_SavedBlending = std::exchange(gv_anim_blending, 0.0f);
            InitWeaponTable();
            ResetControlsToDefaults();
            ResetPlayerView();
            g_bFirstPersonCamera = 0;
            g_bCinematicCamera = 0;
            g_GameStartTime = 0.0;
            m_Soldier.m_ID = kSoldierSlot;
            m_Soldier.m_vPosition = D3DXVECTOR3(0.0f, 1523.5f, 0.0f);
            m_Soldier.m_Inventory[0] = InventorySlot{ WEAPON_USP_PISTOL, 12, 24, {} };
            m_Soldier.m_CurrentSlot = 0;
            m_Soldier.m_Size = 4.0f;
            m_Vehicle.m_ID = kVehicleSlot;
            // The soldier and vehicle are registered in the global entity table at fixed slots,
            // which the seat row refers to by number.
            g_pEntities[kSoldierSlot] = &m_Soldier;
            g_pEntities[kVehicleSlot] = &m_Vehicle;
            g_pControlledEntity = &m_Soldier;
        }

        void TearDown() override
        {
            // Releasing every key and button and running a frame means the next test does not
            // start with input still held down.
            ReleaseEverything();
            g_pControlledEntity = nullptr;
            g_pEntities[kSoldierSlot] = nullptr;
            g_pEntities[kVehicleSlot] = nullptr;
            g_SeatTable[kSeatRow] = SeatEntry();
            g_Engine.m_GUI.openCount = 0;
            ResetPlayerView();
            gv_freelook = m_SavedFreeLook;
            gv_anim_blending = m_SavedBlending;
            g_Engine.m_DirectInput.Release();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            sys::SetCounterSource(nullptr);
        }

        static void Key(SDL_Scancode scancode, bool down)
        {
            SDL_Event e = {};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = scancode;
            // SDL_PushEvent returns 1 when the event was queued. A failing ASSERT here leaves only
            // this helper, not the whole test.
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }

        static void Button(uint8_t button, bool down)
        {
            SDL_Event e = {};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.button = button;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }

        void ReleaseEverything()
        {
            for (SDL_Scancode key : { SDL_SCANCODE_W, SDL_SCANCODE_LCTRL, SDL_SCANCODE_Q })
                Key(key, false);
            Button(SDL_BUTTON_LEFT, false);
            Button(SDL_BUTTON_RIGHT, false);
            Frame();
        }

        static void Frame(double ms = 33.0)
        {
            // The default 33 ms becomes 33,000,000 ns on the fake counter before the engine's
            // input step runs.
            s_FakeNs += static_cast<int64_t>(ms * 1'000'000.0);
            g_Engine.ProcessInput();
        }

        float Speed() const { return D3DXVec3Length(&m_Soldier.m_vMoveVelocity); }

        CSoldierEntity   m_Soldier;
        CCountingVehicle m_Vehicle;
        float            m_SavedFreeLook = 0.0f;
        float            m_SavedBlending = 0.0f;
    };
}

TEST_F(ControlledEntityInputTest, KeyEventsWalkCrouchAndJumpTheControlledSoldier)
{
    Key(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_NEAR(Speed(), kSoldierRunSpeed, 0.01f);   // a pistol runs

    Key(SDL_SCANCODE_LCTRL, true);
    Frame();
    // With Ctrl held, the soldier crouches and moves at crouch speed.
    EXPECT_TRUE(m_Soldier.m_bCrouching);
    EXPECT_NEAR(Speed(), kSoldierCrouchSpeed, 0.01f);
    Key(SDL_SCANCODE_LCTRL, false);

    Key(SDL_SCANCODE_Q, true);
    Frame();
    EXPECT_TRUE(m_Soldier.m_bJumpAnimating);
    EXPECT_EQ(m_Soldier.m_AnimIdA, SOLDIER_ANIM_JUMP);
    // Q starts the jump animation, and the soldier does not move during it.
    EXPECT_NEAR(Speed(), 0.0f, 0.01f);

    ReleaseEverything();
    // Three seconds with nothing held is long enough for the jump animation to end.
    Frame(3000.0);
    EXPECT_FALSE(m_Soldier.m_bJumpAnimating);
    EXPECT_NEAR(Speed(), 0.0f, 0.01f);
}

TEST_F(ControlledEntityInputTest, MouseButtonsAimAndFire)
{
    // A view model with the muzzle joints a shot leaves from.
    const CTestModel weapon(GetWeaponDefinition(WEAPON_USP_PISTOL).m_ViewModel, 4);
    Button(SDL_BUTTON_RIGHT, true);
    Frame();
    // The right button aims.
    EXPECT_TRUE(g_PlayerView.m_bAiming);
    Button(SDL_BUTTON_LEFT, true);
    Frame();
    // One left-button shot takes the clip from 12 to 11 and records a shot time.
    EXPECT_EQ(m_Soldier.m_Inventory[0].m_Clip, 11);
    EXPECT_GT(m_Soldier.m_LastShotTime, 0.0);
    ReleaseEverything();
    // Releasing the right button in ReleaseEverything ends the aim.
    EXPECT_FALSE(g_PlayerView.m_bAiming);
}

TEST_F(ControlledEntityInputTest, OpenWindowOrConsoleKeepsTheSoldierStill)
{
    Key(SDL_SCANCODE_W, true);
    // While a window counts as open, the held W key moves nothing. Once it closes, the same held
    // key moves the soldier with no new key event.
    g_Engine.m_GUI.openCount = 1;
    Frame();
    EXPECT_NEAR(Speed(), 0.0f, 0.01f);
    g_Engine.m_GUI.openCount = 0;
    Frame();
    EXPECT_GT(Speed(), 0.0f);
}

TEST_F(ControlledEntityInputTest, SeatedSoldiersInputGoesToItsVehicle)
{
    // The row seats the soldier in the vehicle's driver seat, so each of the two frames calls the
    // vehicle's ProcessInput and the soldier stays still.
    g_SeatTable[kSeatRow] = SeatEntry{ kVehicleSlot, kSoldierSlot, kSeatDriver };
    Key(SDL_SCANCODE_W, true);
    Frame();
    Frame();
    EXPECT_EQ(m_Vehicle.m_Inputs, 2);
    EXPECT_NEAR(Speed(), 0.0f, 0.01f);

    // A seat whose vehicle is gone controls nothing and says so.
    g_pEntities[kVehicleSlot] = nullptr;
    Frame();
    EXPECT_EQ(m_Vehicle.m_Inputs, 2);
    EXPECT_TRUE(ConsoleHas("Attempting to control a non-existant vehicle"));
}

TEST_F(ControlledEntityInputTest, ScopeFlagLastsOnlyTheFrameThatSetsIt)
{
    // With no entity under control, a frame still clears the zoom flag back to 0.
    g_pControlledEntity = nullptr;
    g_ZoomFlag = 1;
    Frame();
    EXPECT_EQ(g_ZoomFlag, 0);
}
