/*
 * Tests the switch between the overview and first-person control on the world rules fixture:
 * double-click pick-up, the control_entity console command, EnterFPSMode and EnterRTSMode, the
 * traveller and the player-character button. The fixture places one team-0 soldier and points the
 * recorded cursor at it. Mouse writes button 0's state, which HandleRTSUnitDoubleClick reads on
 * each call, and m_pWorld advances the clock that the timing rules see. m_Record fakes the
 * connection and collects cues and server control requests.
 */
#include "engine/Console.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "render/Camera.h"
#include "tests/world/WorldRulesFixture.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    void Mouse(bool down)
    {
        // 0x80 is the DirectInput pressed bit.
        g_Engine.m_DirectInput.m_MouseState.buttons[0] = down ? 0x80 : 0;
    }

    class ControlModesTest : public WorldRulesTest
    {
    protected:
        void SetUp() override
        {
            WorldRulesTest::SetUp();
            g_LocalTeam = 0;
            // A soldier of the local team 0 under the cursor, so the basic double click qualifies.
            m_pUnit = Unit(kFixtureSoldierType, 0.0f, -530.0f, 0);
            ASSERT_NE(m_pUnit, nullptr);
            m_Record.cursorUnit = m_pUnit->m_ID;
        }

        // A press held for three frames, then frames with the button up
        // until the gap from the press's last frame, then the second press.
        void DoubleClick(double gapMs)
        {
            Mouse(true);
            for (int frame = 0; frame < 3; ++frame)
            {
                m_pWorld->Advance(kHarnessFrameMs);
                HandleRTSUnitDoubleClick();
            }
            // The gap is measured from the press's last frame, not its first.
            const double lastPressFrame = m_pWorld->Now();
            Mouse(false);
            // With the button up, HandleRTSUnitDoubleClick is called at the half gap and again at
            // the full gap, so a release is seen before the second press.
            m_pWorld->Advance(gapMs / 2.0);
            HandleRTSUnitDoubleClick();
            // Advances exactly to lastPressFrame + gapMs; for a gap of 400 that is 200 more after
            // the half-gap 200.
            m_pWorld->Advance(lastPressFrame + gapMs - m_pWorld->Now());
            HandleRTSUnitDoubleClick();
            Mouse(true);
            HandleRTSUnitDoubleClick();
            Mouse(false);
        }

        CBaseEntity* m_pUnit = nullptr;
    };
}

TEST_F(ControlModesTest, DoubleClickWithinFourHundredMillisecondsTakesControl)
{
    struct Case { double gapMs; bool takes; };
    // 400 ms still counts and 401 does not, so the limit is inclusive.
    const Case kCases[] = { { 400.0, true }, { 401.0, false }, { 150.0, true } };
    for (const Case& c : kCases)
    {
        // Clears the double-click state and the controlled entity, then moves the clock 2000 ms
        // on, so no earlier click or switch carries into the case.
        g_pControlledEntity = nullptr;
        g_FirstClickTime = -1.0e9;
        g_bDoubleClickArmed = 0;
        m_pWorld->Advance(2000.0);
        DoubleClick(c.gapMs);
        EXPECT_EQ(g_pControlledEntity == m_pUnit, c.takes) << c.gapMs;
        if (c.takes)
        {
            EXPECT_EQ(m_Record.Count("Enter_FPS"), 1) << c.gapMs;
            // A taken switch stamps g_LastControlSwitchTime with the current time.
            EXPECT_EQ(g_LastControlSwitchTime, m_pWorld->Now());
        }
        m_Record.cues.clear();
    }
}

// Each of these keeps the double click from taking control.
TEST_F(ControlModesTest, DoubleClickNeedsAQuietOwnLivingUnit)
{
    CBaseEntity* stranger = Unit(kFixtureSoldierType, 30.0f, -530.0f, 1);
    CBaseEntity* second = Unit(kFixtureSoldierType, 60.0f, -530.0f, 0);
    ASSERT_TRUE(stranger && second);
    struct Case { const char* what; std::function<void()> set; };
    // Only the first case leaves the way clear; each later one sets a single blocker.
    const Case kCases[] = {
        { "nothing in the way", [] {} },
        { "another team's unit", [&] { m_Record.cursorUnit = stranger->m_ID; } },
        { "a dead unit", [&] { m_pUnit->m_State = kStateDead; } },
        { "the console is open", [] { g_Engine.m_Console.m_Visible = true; } },
        { "a window is open", [] { g_Engine.m_GUI.openCount = 1; } },
        { "the round is over", [] { g_Engine.m_RoundOver = true; } },
        { "left Control held", [] { g_Engine.m_DirectInput.m_KeyState[DIK_LCONTROL] = 0x80; } },
        { "a selection box is drawn", [] { g_Engine.m_GUI.selecting = 1; } },
        { "a switch just happened", [&] { g_LastControlSwitchTime = m_pWorld->Now() + 3 * kHarnessFrameMs + 250.0; } },
    };
    bool first = true;
    for (const Case& c : kCases)
    {
        // Restores the globals, the unit's state and the cursor target before each case, so only
        // that case's blocker applies.
        ResetRulesGlobals();
        g_LocalTeam = 0;
        m_pUnit->m_State = 0;
        m_Record.cursorUnit = m_pUnit->m_ID;
        m_pWorld->Advance(2000.0);
        c.set();
        DoubleClick(200.0);
        EXPECT_EQ(g_pControlledEntity != nullptr, first) << c.what;
        first = false;
    }
    // Two different units clicked once each are no double click.
    ResetRulesGlobals();
    g_LocalTeam = 0;
    m_pWorld->Advance(2000.0);
    Mouse(true);
    m_pWorld->Advance(kHarnessFrameMs);
    HandleRTSUnitDoubleClick();
    Mouse(false);
    m_pWorld->Advance(100.0);
    HandleRTSUnitDoubleClick();
    // The cursor moves to a different unit between the two presses.
    m_Record.cursorUnit = second->m_ID;
    Mouse(true);
    HandleRTSUnitDoubleClick();
    EXPECT_EQ(g_pControlledEntity, nullptr);
}

// Connected, neither the double click nor the console takes control
// locally: both ask the server, which answers through the client.
TEST_F(ControlModesTest, ConnectedControlGoesThroughTheServer)
{
    // While connected, the double click sends a control request for the unit and takes no local
    // control.
    m_Record.connected = true;
    m_pWorld->Advance(2000.0);
    DoubleClick(200.0);
    EXPECT_EQ(g_pControlledEntity, nullptr);
    EXPECT_EQ(m_Record.controlRequests, std::vector<int32_t>{ m_pUnit->m_ID });

    char line[64];
    snprintf(line, sizeof line, "control_entity %d", m_pUnit->m_ID);
    // The console command, while connected, sends a second request and also takes no local
    // control.
    g_Console.ExecuteCommand(line, sizeof line, false, false);
    EXPECT_EQ(g_pControlledEntity, nullptr);
    EXPECT_EQ(m_Record.controlRequests.size(), 2u);

    m_Record.connected = false;
    // Offline, an empty slot takes nothing; the unit's own slot then takes control without a new
    // server request.
    char empty[] = "control_entity 1023";   // a slot that holds nothing
    g_Console.ExecuteCommand(empty, sizeof empty, false, false);
    EXPECT_EQ(g_pControlledEntity, nullptr);
    g_Console.ExecuteCommand(line, sizeof line, false, false);
    EXPECT_EQ(g_pControlledEntity, m_pUnit);
    EXPECT_EQ(m_Record.controlRequests.size(), 2u);
}

TEST_F(ControlModesTest, TakingControlClearsTheSelectionAndSetsTheView)
{
    CBaseEntity* other = Unit(kFixtureSoldierType, 30.0f, -530.0f, 0);
    other->m_bSelected = true;
    m_pUnit->m_bSelected = true;
    m_pUnit->m_Heading = 90.0f;
    g_bCinematicCamera = 1;
    g_bFollowCamera = 1;
    g_FadeAlpha = 0.0f;
    // Entering first person clears every selection, turns off the cinematic, follow and
    // first-person cameras, sets the fade to 1 and the orbit distance to 7. The yaw comes from the
    // heading: 90 degrees gives -pi/2 - pi/2 = -pi.
    EnterFPSMode(m_pUnit->m_ID);
    EXPECT_EQ(g_pControlledEntity, m_pUnit);
    EXPECT_FALSE(other->m_bSelected);
    EXPECT_FALSE(m_pUnit->m_bSelected);
    EXPECT_EQ(g_bCinematicCamera, 0);
    EXPECT_EQ(g_bFollowCamera, 0);
    EXPECT_EQ(g_bFirstPersonCamera, 0);
    EXPECT_EQ(g_FadeAlpha, 1.0f);
    EXPECT_EQ(g_fOrbitCameraDistance, 7.0f);
    const float pi = 3.14159265358979f;
    EXPECT_NEAR(g_Engine.m_vViewAngles.y, -90.0f * pi / 180.0f - pi / 2.0f, 1e-5);

    EnterRTSMode();
    EXPECT_EQ(g_pControlledEntity, nullptr);
    EXPECT_EQ(m_Record.Count("Enter_RTS"), 1);
}

TEST_F(ControlModesTest, SlotsOutsideTheTableAreIgnored)
{
    EnterFPSMode(m_pUnit->m_ID);
    m_pUnit->m_bSelected = true;
    // -1 and kMaxEntities lie outside the table, so control and the selection stay as they were.
    for (int32_t slot : { -1, kMaxEntities })
    {
        EnterFPSMode(slot);
        EXPECT_EQ(g_pControlledEntity, m_pUnit) << slot;
        EXPECT_TRUE(m_pUnit->m_bSelected) << slot;
    }
}

// The traveller is taken over far outside the city, in first person.
TEST_F(ControlModesTest, TheTravellerMovesOutToMinusThreeThousand)
{
    CBaseEntity* traveller = Unit(kRulesTravellerType, 200.0f, -300.0f);
    ASSERT_NE(traveller, nullptr);
    const D3DXVECTOR3 before = traveller->m_vPosition;
    // Taking over the traveller keeps x and y, sets z to kTravellerControlZ, turns on the
    // first-person camera and plays "enter-vehicle".
    EnterFPSMode(traveller->m_ID);
    EXPECT_EQ(traveller->m_vPosition.x, before.x);
    EXPECT_EQ(traveller->m_vPosition.y, before.y);
    EXPECT_EQ(traveller->m_vPosition.z, kTravellerControlZ);
    EXPECT_EQ(g_bFirstPersonCamera, 1);
    EXPECT_EQ(m_Record.Count("enter-vehicle"), 1);
    // Turns the first-person flag off again after the traveller case.
    g_bFirstPersonCamera = 0;
}

// The menu button takes the last living vigilante; a dead one is skipped.
TEST_F(ControlModesTest, PlayerCharacterIsTheLastLivingVigilante)
{
    CBaseEntity* living = Unit(kRulesVigilanteType, 0.0f, -560.0f, 0);
    CBaseEntity* dead = Unit(kRulesVigilanteType, 20.0f, -560.0f, 0);
    ASSERT_TRUE(living && dead);
    // The dead vigilante has the higher ID, so picking the last living one must skip it.
    ASSERT_GT(dead->m_ID, living->m_ID);
    dead->m_State = kStateDead;
    m_pWorld->Advance(2000.0);
    EXPECT_TRUE(TakeControlOfPlayerCharacter());
    EXPECT_EQ(g_pControlledEntity, living);
    EXPECT_EQ(m_Record.Count("Menu_Button_Click"), 1);
    // Already in control, the button is refused.
    EXPECT_FALSE(TakeControlOfPlayerCharacter());   // already in control

    EnterRTSMode();
    living->m_State = kStateDead;
    // Within a second of the previous press the button is refused, even with nobody to control.
    EXPECT_FALSE(TakeControlOfPlayerCharacter());   // within a second of the last press
    m_pWorld->Advance(1000.0);
    // After 1000 ms the press is accepted although no living vigilante is left, and nothing is
    // controlled.
    EXPECT_TRUE(TakeControlOfPlayerCharacter());    // the press is taken, with nobody to control
    EXPECT_EQ(g_pControlledEntity, nullptr);
}

TEST_F(ControlModesTest, PlayerCharacterOnlineIsAskedForAtTheServer)
{
    // Online, the button sends one request carrying the fixture soldier's ID and takes no local
    // control.
    m_Record.connected = true;
    m_pWorld->Advance(2000.0);
    EXPECT_TRUE(TakeControlOfPlayerCharacter());
    EXPECT_EQ(g_pControlledEntity, nullptr);
    EXPECT_EQ(m_Record.controlRequests, std::vector<int32_t>{ m_pUnit->m_ID });
}
