// The strategy view's input through the world harness: units of the test's
// own in the entity table, the game's strategy services over them, and a
// view that maps world x and y straight to the screen (a 1000-pixel square
// viewport; screen x = 500 + x / 2, screen y = 500 - y / 2). The rectangle
// selects live and only the local team's living, unseated units that are
// neither buildings, props nor control points; a click on empty ground
// clears the selection; the add-to-selection key toggles a unit at most once
// per 250 ms; the camera stays in its box and stands still under a window.
#include "tests/support/ConsoleLines.h"
#include "tests/support/WorldHarness.h"

#include "engine/ConsoleVariables.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Camera.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "ui/GUIFrame.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUDServices.h"
#include "ui/StrategyServices.h"
#include "ui/StrategyView.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/StrategyOrders.h"
#include "world/WorldPicking.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    struct Pointer
    {
        static inline POINT cursor = { 0, 0 };
        static inline std::vector<std::string> cues;
    };

    struct UnitRow
    {
        const char* what;
        int         slot;
        int         type;
        int         physics;
        uint8_t     team;
        int         state;
        int         seat;
        float       x, y;        // world, in the view's plane
        bool        selected;    // by the rectangle (400, 400)..(700, 600)
    };

    // The rectangle covers world x -200..400 and y -200..200.
    const UnitRow kUnits[] = {
        { "own soldier",      1, 150, 2, 0, 0, -1, 100.0f, 0.0f, true },
        { "own vehicle",      2, 179, 4, 0, 0, -1, -150.0f, 150.0f, true },
        { "own soldier in a corner", 3, 150, 2, 0, 0, -1, 398.0f, 198.0f, true },   // at (699, 401)
        { "enemy soldier",    4, 160, 2, 1, 0, -1, 50.0f, 50.0f, false },
        { "control point",    5, 3, 2, 0, 0, -1, 60.0f, 0.0f, false },
        { "building",         6, 40, 0, 0, 0, -1, 70.0f, 0.0f, false },
        { "prop",             7, 50, 1, 0, 0, -1, 80.0f, 0.0f, false },
        { "dead soldier",     8, 150, 2, 0, 6, -1, 90.0f, 0.0f, false },
        { "seated soldier",   9, 150, 2, 0, 0, 0, 110.0f, 0.0f, false },
        { "outside",          10, 150, 2, 0, 0, -1, 900.0f, 0.0f, false },
        { "unowned",          11, 150, 2, 255, 0, -1, 120.0f, 0.0f, false },
    };

    class StrategyViewTest : public EntityHarnessTest
    {
    protected:
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            m_SavedTeam = g_LocalTeam;
            m_SavedCamera = g_GlobalCamera;
            m_SavedView = g_Engine.m_vViewPosition;
            m_SavedViewport = g_GUIViewport;
            m_SavedMatView = g_matView;
            m_SavedMatProjection = g_matProjection;
            m_SavedFreelook = gv_freelook;
            g_LocalTeam = 0;
            gv_freelook = 0.0f;
            g_pControlledEntity = nullptr;
            g_GUIViewport = D3DVIEWPORT9{ 0, 0, 1000, 1000, 0.0f, 1.0f };
            D3DXMatrixIdentity(&g_matView);
            D3DXMatrixScaling(&g_matProjection, 0.001f, 0.001f, 0.001f);
            g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = Pointer::cursor; };
            g_GUIFrameServices.m_pfnIsWorldEditorActive = [] { return false; };
            g_GameHUDServices.m_pfnPlayCue = [](const char* name) { Pointer::cues.push_back(name); };
            Pointer::cues.clear();
            g_CursorPick.m_Unit = -1;
            g_CursorPick.m_Entity = -1;
            g_RadialMenu.m_bOpen = 0;
            g_RadialMenu.m_LastCommandTime = -1.0e9;
            g_bSelectionDrag = 0;
            chatInputOpen = 0;
            ReleaseInput();
            g_Engine.m_GUI.CloseAllWindows();
            m_pHarness->Advance(1000.0);
        }

        void TearDown() override
        {
            ReleaseInput();
            g_Engine.m_GUI.CloseAllWindows();
            g_bSelectionDrag = 0;
            g_LocalTeam = m_SavedTeam;
            g_GlobalCamera = m_SavedCamera;
            g_Engine.m_vViewPosition = m_SavedView;
            g_GUIViewport = m_SavedViewport;
            g_matView = m_SavedMatView;
            g_matProjection = m_SavedMatProjection;
            gv_freelook = m_SavedFreelook;
            g_GUIFrameServices = kGameGUIFrameServices;
            g_GameHUDServices = kGameHUDServices;
            g_StrategyServices = kStrategyServices;
            EntityHarnessTest::TearDown();
        }

        static void ReleaseInput()
        {
            CDirectInput& input = g_Engine.m_DirectInput;
            std::fill(std::begin(input.m_KeyState), std::end(input.m_KeyState), 0);
            input.m_MouseState = MouseState{};
        }

        void PlaceUnits()
        {
            for (size_t i = 0; i < std::size(kUnits); ++i)
            {
                const UnitRow& row = kUnits[i];
                m_Units[i].m_Physics = row.physics;
                m_pHarness->Place(&m_Units[i], row.slot, row.type, D3DXVECTOR3(row.x, row.y, 0.0f));
                m_Units[i].m_Team = row.team;
                m_Units[i].m_Side = 0;
                m_Units[i].m_State = row.state;
                m_Units[i].m_Seat = row.seat;
                m_Units[i].m_bSelected = false;
            }
        }

        // One frame of the strategy view with the cursor at (x, y).
        void Frame(int x, int y, bool held, double ms = 33.0)
        {
            m_pHarness->Advance(ms);
            Pointer::cursor = POINT{ x, y };
            g_Engine.m_DirectInput.m_MouseState.buttons[0] = held ? 0x80 : 0;
            UpdateRTSSelection(g_Engine);
        }

        static int Cues(const char* name)
        {
            return static_cast<int>(std::count(Pointer::cues.begin(), Pointer::cues.end(), name));
        }

        CTestEntity m_Units[std::size(kUnits)] = {
            CTestEntity(2), CTestEntity(2), CTestEntity(2), CTestEntity(2), CTestEntity(2), CTestEntity(2),
            CTestEntity(2), CTestEntity(2), CTestEntity(2), CTestEntity(2), CTestEntity(2),
        };

    private:
        int32_t      m_SavedTeam = -1;
        CCamera      m_SavedCamera;
        D3DXVECTOR3  m_SavedView;
        D3DVIEWPORT9 m_SavedViewport = {};
        D3DXMATRIX   m_SavedMatView;
        D3DXMATRIX   m_SavedMatProjection;
        float        m_SavedFreelook = 0.0f;
    };
}

TEST_F(StrategyViewTest, TheRectangleSelectsOnlyTheLocalTeamsLivingFreeUnitsAndFollowsTheCursor)
{
    PlaceUnits();
    ClearConsole();
    Frame(400, 400, true);   // a press on empty ground starts the drag
    ASSERT_EQ(g_bSelectionDrag, 1);
    Frame(700, 600, true);
    for (size_t i = 0; i < std::size(kUnits); ++i)
        EXPECT_EQ(m_Units[i].m_bSelected, kUnits[i].selected) << kUnits[i].what;
    EXPECT_EQ(Cues("RTS_Select_Unit"), 1);
    EXPECT_EQ(CountConsoleLines("CGUI::[Selected units: 3]"), 1);   // once, as the count changes

    // Live: the rectangle shrinks and the units it leaves are let go.
    Frame(560, 600, true);   // world x up to 120: the corner unit (x 398) drops out
    EXPECT_TRUE(m_Units[0].m_bSelected);
    EXPECT_FALSE(m_Units[2].m_bSelected);
    EXPECT_EQ(Cues("RTS_Unselect_Unit"), 1);
    EXPECT_TRUE(ConsoleHas("CGUI::[Selected units: 2]"));

    Frame(560, 600, false);
    EXPECT_EQ(g_bSelectionDrag, 0);
    EXPECT_TRUE(m_Units[0].m_bSelected);   // the selection outlives the drag
}

TEST_F(StrategyViewTest, TheRectangleNeverSelectsAUnitBehindTheCamera)
{
    // Through a perspective the point behind the eye projects mirrored into
    // the screen: the one behind must not be taken for the one in front.
    D3DXMatrixPerspectiveFovLH(&g_matProjection, 1.5707964f, 1.0f, 1.0f, 10000.0f);
    const D3DXVECTOR3 kPlaces[] = { D3DXVECTOR3(50.0f, 0.0f, 500.0f), D3DXVECTOR3(-50.0f, 0.0f, -500.0f) };
    for (int i = 0; i < 2; ++i)
    {
        m_Units[i].m_Physics = 2;
        m_pHarness->Place(&m_Units[i], i + 1, 150, kPlaces[i]);
        m_Units[i].m_Team = 0;
        m_Units[i].m_Side = 0;
        m_Units[i].m_bSelected = false;
    }
    Frame(400, 400, true);
    Frame(700, 600, true);   // both project to about (550, 500)
    EXPECT_TRUE(m_Units[0].m_bSelected) << "the unit in front";
    EXPECT_FALSE(m_Units[1].m_bSelected) << "the unit behind the camera";
}

TEST_F(StrategyViewTest, AClickOnEmptyGroundClearsTheSelection)
{
    PlaceUnits();
    m_Units[0].m_bSelected = true;
    m_Units[1].m_bSelected = true;
    Frame(100, 900, true);
    EXPECT_FALSE(m_Units[0].m_bSelected);
    EXPECT_FALSE(m_Units[1].m_bSelected);
    EXPECT_EQ(Cues("RTS_Unselect_Unit"), 1);
    EXPECT_EQ(Cues("RTS_Select_Unit"), 0);
}

TEST_F(StrategyViewTest, AClickOnAUnitSelectsItAloneAndNeverAnEnemy)
{
    PlaceUnits();
    m_Units[1].m_bSelected = true;
    g_CursorPick.m_Unit = 1;
    Frame(550, 500, true);
    EXPECT_TRUE(m_Units[0].m_bSelected);
    EXPECT_FALSE(m_Units[1].m_bSelected);
    Frame(550, 500, false);
    g_CursorPick.m_Unit = 4;   // the enemy
    Frame(525, 475, true);
    EXPECT_FALSE(m_Units[3].m_bSelected);
}

TEST_F(StrategyViewTest, TheAddKeyTogglesAUnitAtMostOnceIn250ms)
{
    PlaceUnits();
    const uint8_t savedKey = GetBoundKey(KEY_ACTION_ADD_TO_SELECTION);
    const uint8_t addKey = DIK_LCONTROL;
    SetBoundKey(KEY_ACTION_ADD_TO_SELECTION, addKey);
    g_Engine.m_DirectInput.m_KeyState[addKey] = 0x80;
    m_Units[1].m_bSelected = true;
    g_CursorPick.m_Unit = 1;

    struct Step { double afterMs; bool selected; };
    const Step kSteps[] = {
        { 33.0, true },     // toggled on; the other unit stays
        { 100.0, true },    // 133 ms after the toggle: held as it is
        { 100.0, true },    // 200 ms
        { 50.0, true },     // 250 ms: not yet
        { 10.0, false },    // 260 ms: toggled off
        { 200.0, false },   // 200 ms after that
        { 60.0, true },     // 260 ms: on again
    };
    for (const Step& step : kSteps)
    {
        Frame(550, 500, true, step.afterMs);
        EXPECT_EQ(m_Units[0].m_bSelected, step.selected) << "after " << step.afterMs;
        EXPECT_TRUE(m_Units[1].m_bSelected);
    }
    // On empty ground the add key neither drags nor clears.
    g_CursorPick.m_Unit = -1;
    Frame(100, 900, true, 300.0);
    EXPECT_EQ(g_bSelectionDrag, 0);
    EXPECT_TRUE(m_Units[1].m_bSelected);
    SetBoundKey(KEY_ACTION_ADD_TO_SELECTION, savedKey);
}

TEST_F(StrategyViewTest, TheCameraStaysInsideItsBox)
{
    struct Case { D3DXVECTOR3 camera; int wheel; };
    const Case kCases[] = {
        { D3DXVECTOR3(0.0f, 20000.0f, 0.0f), 0 },            // far above
        { D3DXVECTOR3(0.0f, 1600.0f, 0.0f), -12000 },        // the wheel pulls far up
        { D3DXVECTOR3(0.0f, 1600.0f, 0.0f), 12000 },         // and down below the base
        { D3DXVECTOR3(1.0e6f, 3000.0f, -1.0e6f), 0 },        // far out sideways
    };
    for (const Case& c : kCases)
    {
        g_GlobalCamera = CCamera();
        g_GlobalCamera.m_vPosition = c.camera;
        g_Engine.m_DirectInput.m_MouseState.lZ = c.wheel;
        Frame(500, 500, false);
        const D3DXVECTOR3 view = g_Engine.m_vViewPosition;
        EXPECT_GE(view.y, -7000.0f);
        EXPECT_LE(view.y, -1524.75f);
        EXPECT_LE(std::fabs(view.x), 24320.0f);
        EXPECT_LE(std::fabs(view.z), 24320.0f);
    }
}

TEST_F(StrategyViewTest, TheWheelMovesTheCameraButNotUnderAWindow)
{
    g_GlobalCamera = CCamera();
    g_GlobalCamera.m_vPosition = D3DXVECTOR3(0.0f, 3000.0f, 0.0f);
    Frame(500, 500, false);
    const D3DXVECTOR3 before = g_Engine.m_vViewPosition;
    g_Engine.m_DirectInput.m_MouseState.lZ = 120;   // one notch towards the ground
    Frame(500, 500, false);
    EXPECT_GT(g_Engine.m_vViewPosition.y, before.y);   // the view's y grows: the camera comes down

    ASSERT_GE(g_Engine.m_GUI.SpawnWindow(200, 100, "Options", 1), 0);
    const D3DXVECTOR3 under = g_Engine.m_vViewPosition;
    const float cameraY = g_GlobalCamera.m_vPosition.y;
    for (int i = 0; i < 5; ++i)
        Frame(500, 500, false);
    EXPECT_EQ(g_Engine.m_vViewPosition, under);
    EXPECT_EQ(g_GlobalCamera.m_vPosition.y, cameraY);
}

TEST_F(StrategyViewTest, TheCarriedEntityIsLetGoWhenItsSlotIsEmptiedOrReused)
{
    const float savedDevMode = gv_dev_mode;
    gv_dev_mode = 1.0f;
    PlaceUnits();
    g_CursorPick.m_vPoint = D3DXVECTOR3(10.0f, 1600.0f, 10.0f);
    g_CursorPick.m_Entity = 1;
    g_Engine.m_DirectInput.m_KeyState[DIK_B] = 0x80;
    Frame(500, 500, false);
    ASSERT_EQ(g_bHoldingEntity, 1);
    EXPECT_EQ(g_iHeldEntity, 1);
    EXPECT_FLOAT_EQ(m_Units[0].m_vPosition.x, 10.0f);

    // The slot is given to another entity while B is still held.
    m_Units[0].m_UniqueID += 1000;
    g_CursorPick.m_vPoint = D3DXVECTOR3(40.0f, 1600.0f, 40.0f);
    Frame(500, 500, false);
    EXPECT_EQ(g_bHoldingEntity, 0);
    EXPECT_EQ(g_iHeldEntity, -1);
    EXPECT_FLOAT_EQ(m_Units[0].m_vPosition.x, 10.0f);

    // Delete with no building under the cursor removes nothing.
    g_Engine.m_DirectInput.m_KeyState[DIK_B] = 0;
    g_Engine.m_DirectInput.m_KeyState[DIK_DELETE] = 0x80;
    g_CursorPick.m_Entity = -1;
    Frame(500, 500, false, 300.0);
    for (const UnitRow& row : kUnits)
        EXPECT_NE(g_pEntities[row.slot], nullptr) << row.what;
    gv_dev_mode = savedDevMode;
}
