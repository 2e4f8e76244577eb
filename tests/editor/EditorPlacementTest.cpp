// Placing with the mouse in the editor's views: the active orthographic
// view's point and hovered box become the cursor pick (and nothing else
// does), so INSERT places at the point under the cursor in the Top view and
// DELETE takes the box under it; what the tools would do is previewed (the
// spawn type at the cursor, the navigation points in their colours) and
// nothing while an entity is hovered or turned; trigger labels are placed
// only strictly inside their view; the main view's own box pass draws the
// boxes of the non-humans and the cursor cross, and nothing outside the
// editor; the overlay's first pass draws nothing of its own, and the
// borrowed layers go under the perspective scene and over the Top view; the
// menus' game-flow reset turns the debug views off and ground snapping on.
#include "editor/EditorDebugOverlay.h"
#include "editor/EditorInput.h"
#include "editor/EditorToolPreviews.h"
#include "editor/EditorTools.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"

#include "city/RoadDebugDraw.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "terrain/Terrain.h"
#include "tests/editor/EditorHarnessTest.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/WorldHarness.h"
#include "ui/GUI.h"
#include "ui/StrategyView.h"
#include "world/WorldPicking.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    const D3DXVECTOR3 kPerspectivePoint(1.0f, 2.0f, 3.0f);

    class EditorPlacementTest : public EditorHarnessTest
    {
    protected:
        void SetUp() override
        {
            EditorHarnessTest::SetUp();
            if (HasFatalFailure())
                return;
            m_pHarness->SetNow(10000.0);
            g_NavigationTest = { D3DXVECTOR3(0.0f, kNavPointUnset, 0.0f), D3DXVECTOR3(0.0f, kNavPointUnset, 0.0f),
                                 false };
            g_EditorViews.cursorOverPanelButton = 0;
            g_orthoHoveredEntity = -1;
            g_spawnEntityType = kTypeProp;
            g_placementHeading = 0.0f;
            lastClickTime = -1.0e9;
            g_WorldEditorActive = 1;
            ReleaseKeys();
            g_CursorPick.m_vPoint = kPerspectivePoint;
            g_CursorPick.m_Entity = -1;
            g_CursorPick.m_Unit = 7;
            ClearConsole();
        }
        void TearDown() override
        {
            ReleaseKeys();
            g_WorldEditorActive = 0;
            g_CursorPick.m_Entity = -1;
            EditorHarnessTest::TearDown();
        }


        // The Top view under the cursor, as its render leaves it.
        static void CursorInTopView(const D3DXVECTOR3& point, int hovered)
        {
            g_EditorViews.activeView = 0;
            g_EditorViews.orthoPickPoint = point;
            g_orthoHoveredEntity = hovered;
        }
    };
}

TEST_F(EditorPlacementTest, TheActiveOrthographicViewGivesThePickAndNothingElseDoes)
{
    CTestEntity box(kPhysicsProp);
    m_pHarness->Place(&box, 5, kTypeProp, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    const D3DXVECTOR3 top(400.0f, 1523.5f, -250.0f);
    struct Case
    {
        const char* what;
        int         activeView;
        uint8_t     overButton;
        uint8_t     editor;
        bool        taken;
    };
    const Case cases[] = {
        { "Top view active", 0, 0, 1, true },
        { "no view active", -1, 0, 1, false },
        { "over a panel button", 0, 1, 1, false },
        { "outside the editor", 0, 0, 0, false },
    };
    for (const Case& c : cases)
    {
        g_CursorPick.m_vPoint = kPerspectivePoint;
        g_CursorPick.m_Entity = -1;
        g_CursorPick.m_Unit = 7;
        CursorInTopView(top, 5);
        g_EditorViews.activeView = c.activeView;
        g_EditorViews.cursorOverPanelButton = c.overButton;
        g_WorldEditorActive = c.editor;
        TakeEditorOrthographicPick(g_Engine);
        const D3DXVECTOR3 expected = c.taken ? top : kPerspectivePoint;
        EXPECT_EQ(g_CursorPick.m_vPoint, expected) << c.what;
        EXPECT_EQ(g_CursorPick.m_Entity, c.taken ? 5 : -1) << c.what;
        EXPECT_EQ(g_CursorPick.m_Unit, c.taken ? -1 : 7) << c.what;
    }
    // A hover result whose slot was emptied since is no entity.
    g_WorldEditorActive = 1;
    g_EditorViews.cursorOverPanelButton = 0;
    CursorInTopView(top, 6);
    TakeEditorOrthographicPick(g_Engine);
    EXPECT_EQ(g_CursorPick.m_Entity, -1);
}

// Each orthographic view under the pointer gives its own world point and
// the box its line of sight passes through: the Top view looks down y, the
// Left view along x and the Front view along z.
TEST_F(EditorPlacementTest, EachOrthographicViewPicksItsPointAndTheBoxAlongItsSight)
{
    CTestModel model(kTypeProp, 0);
    CBaseEntity* box = SpawnEntity(5, kTypeProp, 30.0f, 1523.5f, -20.0f, true);
    ASSERT_NE(box, nullptr);
    D3DXMatrixTranslation(&box->m_Box.transform, 30.0f, 1600.0f, -20.0f);
    box->m_Box.halfExtents = D3DXVECTOR3(5.0f, 5.0f, 5.0f);
    for (EditorOrthoView& view : g_EditorViews.views)
        view = { D3DXVECTOR3(0.0f, 1600.0f, 0.0f), 1.0f };
    g_Engine.m_vViewPosition = D3DXVECTOR3(-7.0f, 0.0f, -9.0f);   // the main camera at (7, 0, 9)
    const int w = GetCurrentDisplayMode().width, h = GetCurrentDisplayMode().height;
    struct Case
    {
        const char* what;
        POINT       cursor;
        int         view;
        D3DXVECTOR3 point;
        int         hovered;
    };
    const Case cases[] = {
        { "Top, over the box", { w * 3 / 4 + 30, h / 4 + 20 }, 0, D3DXVECTOR3(30.0f, 1523.5f, -20.0f), 5 },
        { "Top, beside it", { w * 3 / 4 + 50, h / 4 + 20 }, 0, D3DXVECTOR3(50.0f, 1523.5f, -20.0f), -1 },
        { "Left, over the box", { w / 4 + 20, h * 3 / 4 }, 1, D3DXVECTOR3(7.0f, 1600.0f, -20.0f), 5 },
        { "Left, above it", { w / 4 + 20, h * 3 / 4 - 20 }, 1, D3DXVECTOR3(7.0f, 1620.0f, -20.0f), -1 },
        { "Front, over the box", { w * 3 / 4 + 30, h * 3 / 4 }, 2, D3DXVECTOR3(30.0f, 1600.0f, 9.0f), 5 },
        { "Front, below it", { w * 3 / 4 + 30, h * 3 / 4 + 20 }, 2, D3DXVECTOR3(30.0f, 1580.0f, 9.0f), -1 },
    };
    for (const Case& c : cases)
    {
        g_CursorPick.m_vPoint = kPerspectivePoint;
        g_CursorPick.m_Entity = -1;
        PickUnderEditorCursor(g_Engine, c.cursor);
        EXPECT_EQ(g_EditorViews.activeView, c.view) << c.what;
        EXPECT_EQ(g_CursorPick.m_vPoint, c.point) << c.what;
        EXPECT_EQ(g_CursorPick.m_Entity, c.hovered) << c.what;
    }
    g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    RemoveAllEntities();
}

TEST_F(EditorPlacementTest, InsertPlacesUnderTheCursorInTheTopViewAndDeleteTakesTheBoxUnderIt)
{
    CTestModel model(kTypeProp, 0);
    CursorInTopView(D3DXVECTOR3(640.0f, 1523.5f, -320.0f), -1);
    TakeEditorOrthographicPick(g_Engine);
    Hold(DIK_INSERT, true);
    UpdateEditorEntityTool(false);
    Hold(DIK_INSERT, false);
    int placed = -1;
    for (int slot = 0; slot < kMaxEntities; ++slot)
        if (g_pEntities[slot])
            placed = slot;
    ASSERT_GE(placed, 0);
    EXPECT_FLOAT_EQ(g_pEntities[placed]->m_vPosition.x, 640.0f);
    EXPECT_FLOAT_EQ(g_pEntities[placed]->m_vPosition.z, -320.0f);
    EXPECT_EQ(CountConsoleLines("WorldEditor::[Placed entity"), 1);
    // The views follow the new entity.
    EXPECT_FLOAT_EQ(g_EditorViews.views[1].camera.x, 640.0f);
    EXPECT_FLOAT_EQ(g_EditorViews.views[1].zoom, 0.5f);

    CursorInTopView(D3DXVECTOR3(640.0f, 1523.5f, -320.0f), placed);
    TakeEditorOrthographicPick(g_Engine);
    m_pHarness->Advance(200.0);
    Hold(DIK_DELETE, true);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(g_pEntities[placed], nullptr);
}

// Frames may be seconds apart: a pointer moved and a key pressed before the
// next frame acts where the pointer is now, not where the last frame's views
// saw it (over the perspective view, whose pick lies far off along the
// horizon, or over a box it has left since).
TEST_F(EditorPlacementTest, AKeyRightAfterAMoveActsWhereThePointerIsNow)
{
    CTestModel model(kTypeProp, 0);
    const int w = GetCurrentDisplayMode().width, h = GetCurrentDisplayMode().height;
    const POINT ground = { w * 3 / 4 + 40, h / 4 - 30 };   // the Top view's (40, 30)
    const POINT overBox = { w * 3 / 4 - 100, h / 4 };      // its (-100, 0)
    struct Case
    {
        const char* what;
        int         lastView;      // where the last frame's views saw the pointer
        bool        lastOverBox;
        POINT       now;
        int         key;
        bool        boxRemoved;
    };
    const Case cases[] = {
        { "DELETE after a move off the box onto the ground", 0, true, ground, DIK_DELETE, false },
        { "DELETE after a move onto the box", 0, false, overBox, DIK_DELETE, true },
        { "INSERT after a move from the menu bar onto the Top view", -1, false, ground, DIK_INSERT, false },
    };
    for (const Case& c : cases)
    {
        CBaseEntity* box = SpawnEntity(5, kTypeProp, -100.0f, 1523.5f, 0.0f, true);
        ASSERT_NE(box, nullptr) << c.what;
        D3DXMatrixTranslation(&box->m_Box.transform, -100.0f, 1523.5f, 0.0f);
        box->m_Box.halfExtents = D3DXVECTOR3(10.0f, 10.0f, 10.0f);
        for (EditorOrthoView& view : g_EditorViews.views)
            view = { D3DXVECTOR3(0.0f, 1523.5f, 0.0f), 1.0f };
        g_EditorViews.activeView = c.lastView;
        g_orthoHoveredEntity = c.lastOverBox ? 5 : -1;
        g_CursorPick.m_vPoint = D3DXVECTOR3(0.0f, 1523.5f, 4810600.0f);   // the perspective's far pick
        g_CursorPick.m_Entity = g_orthoHoveredEntity;
        m_pHarness->Advance(1000.0);
        ClearConsole();
        Hold(c.key, true);
        UseEditorTools(g_Engine, c.now, g_Engine.GetTimerTime());
        Hold(c.key, false);
        EXPECT_EQ(g_EditorViews.activeView, 0) << c.what;
        EXPECT_EQ(g_pEntities[5] == nullptr, c.boxRemoved) << c.what;
        if (c.key == DIK_INSERT)
            EXPECT_EQ(CountConsoleLines("WorldEditor::[Placed entity"), 1) << c.what;
        for (CBaseEntity* placed : g_pEntities)
            if (placed && placed->m_ID != 5)
            {
                EXPECT_FLOAT_EQ(placed->m_vPosition.x, 40.0f) << c.what;
                EXPECT_FLOAT_EQ(placed->m_vPosition.z, 30.0f) << c.what;
            }
        RemoveAllEntities();
    }
}

TEST_F(EditorPlacementTest, ToolPreviewsFollowTheToolTheHoverAndTheNavigationPoints)
{
    CTestEntity hovered(kPhysicsProp);
    m_pHarness->Place(&hovered, 9, kTypeProp, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    EditorToolPreview previews[8];
    g_spawnEntityType = kTypePlainSoldier;
    g_placementHeading = 60.0f;

    editorTool = EDITOR_TOOL_NONE;
    EXPECT_EQ(GatherEditorToolPreviews(previews, 8), 0);

    editorTool = EDITOR_TOOL_ENTITY;
    ASSERT_EQ(GatherEditorToolPreviews(previews, 8), 1);
    EXPECT_EQ(previews[0].type, kTypePlainSoldier);
    EXPECT_EQ(previews[0].position, kPerspectivePoint);
    EXPECT_FLOAT_EQ(previews[0].heading, 60.0f);
    EXPECT_FLOAT_EQ(previews[0].scale.x, 0.405f);   // a human's model scale

    g_CursorPick.m_Entity = 9;
    EXPECT_EQ(GatherEditorToolPreviews(previews, 8), 0) << "an entity is hovered";
    g_CursorPick.m_Entity = -1;
    g_EntityTool.turningSlot = 9;
    EXPECT_EQ(GatherEditorToolPreviews(previews, 8), 0) << "an entity is being turned";
    g_EntityTool.turningSlot = -1;
    g_CursorPick.m_vPoint = D3DXVECTOR3(kPickNoPoint, kPickNoPoint, kPickNoPoint);
    EXPECT_EQ(GatherEditorToolPreviews(previews, 8), 0) << "nothing under the cursor";

    editorTool = EDITOR_TOOL_PATHFINDING;
    EXPECT_EQ(GatherEditorToolPreviews(previews, 8), 0) << "neither point set";
    g_NavigationTest.end = D3DXVECTOR3(5.0f, 1523.5f, 6.0f);
    ASSERT_EQ(GatherEditorToolPreviews(previews, 8), 1);
    EXPECT_EQ(previews[0].colour, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    g_NavigationTest.start = D3DXVECTOR3(1.0f, 1523.5f, 2.0f);
    ASSERT_EQ(GatherEditorToolPreviews(previews, 8), 2);
    EXPECT_EQ(previews[0].type, kNavPointPreviewType);
    EXPECT_EQ(previews[0].position, g_NavigationTest.start);
    EXPECT_EQ(previews[0].colour, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(previews[0].scale.y, 1.8f * 0.225f);
    EXPECT_EQ(GatherEditorToolPreviews(previews, 1), 1) << "never past the capacity";
}

TEST_F(EditorPlacementTest, AMarkerIsSizedByItsModelsBounds)
{
    CTestModel model(kNavBodyPreviewType, 0);
    model.m_pMesh->m_vBoxMin = D3DXVECTOR3(-10.0f, 0.0f, -10.0f);
    model.m_pMesh->m_vBoxMax = D3DXVECTOR3(10.0f, 40.0f, 10.0f);
    const D3DXVECTOR3 scale = MarkerScaleFor(kNavBodyPreviewType, 5.0f, 10.0f);
    EXPECT_FLOAT_EQ(scale.x, 0.25f);
    EXPECT_FLOAT_EQ(scale.y, 0.25f);
    EXPECT_FLOAT_EQ(scale.z, 0.25f);
    const D3DXVECTOR3 plain = MarkerScaleFor(kNavPointPreviewType, 5.0f, 10.0f);   // no model: its own scale
    EXPECT_FLOAT_EQ(plain.x, 0.225f);
}

TEST_F(EditorPlacementTest, LabelsAreDrawnOnlyStrictlyInsideTheirView)
{
    // A 21 x 9 text (halves 10 and 4) in the view from (100, 50) to (300, 250).
    struct Case
    {
        float sx, sy;
        bool  drawn;
    };
    const Case cases[] = {
        { 200.0f, 150.0f, true },  { 110.0f, 150.0f, false }, { 110.5f, 150.0f, true },
        { 290.0f, 150.0f, false }, { 200.0f, 54.0f, false },  { 200.0f, 246.0f, false },
        { 200.0f, 245.5f, true },
    };
    for (const Case& c : cases)
    {
        float x = -1.0f, y = -1.0f;
        EXPECT_EQ(PlaceEditorLabel(c.sx, c.sy, 21, 9, 100.0f, 50.0f, 300.0f, 250.0f, &x, &y), c.drawn)
            << c.sx << ", " << c.sy;
        if (c.drawn)
        {
            EXPECT_FLOAT_EQ(x, c.sx - 10.0f);
            EXPECT_FLOAT_EQ(y, c.sy);
        }
    }
}

namespace
{
    class EditorBoxPassRecording : public EditorPlacementTest
    {
    protected:
        void SetUp() override
        {
            EditorPlacementTest::SetUp();
            ASSERT_NE(m_pHarness->Journal(), nullptr);
            m_pHarness->Journal()->Clear();
        }
        CGraphicsJournal* Journal() const { return m_pHarness->Journal(); }
    };
}

TEST_F(EditorBoxPassRecording, TheMainViewsBoxPassDrawsTheNonHumansAndTheCursorCross)
{
    CTestEntity prop(kPhysicsProp), soldier(kPhysicsHuman);
    m_pHarness->Place(&prop, 3, kTypeProp, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    m_pHarness->Place(&soldier, 4, kTypePlainSoldier, D3DXVECTOR3(50.0f, 1523.5f, 0.0f));
    struct Case
    {
        const char* what;
        uint8_t     editor;
        uint8_t     aabbs;
        int         draws;
    };
    const Case cases[] = {
        { "boxes on", 1, 1, 1 },
        { "boxes off: the cross alone", 1, 0, 1 },
        { "outside the editor", 0, 1, 0 },
    };
    for (const Case& c : cases)
    {
        g_WorldEditorActive = c.editor;
        g_EditorSwitches.displayEntityAABBs = c.aabbs;
        Journal()->Clear();
        RenderEditorEntityBoxes(g_Engine);
        EXPECT_EQ(Journal()->Count("DrawPrimitiveUP"), c.draws) << c.what;
        if (c.draws == 0)
            continue;
        // The box's 12 edges (the soldier has none) and the cross's 3 lines.
        const int lines = c.aabbs ? 12 + 3 : 3;
        EXPECT_GE(Journal()->Find("DrawPrimitiveUP", { D3DPT_LINELIST, static_cast<uint32_t>(lines) }), 0) << c.what;
        EXPECT_GT(Journal()->FindLast("SetRenderState", { D3DRS_ZENABLE, 1 }),
                  Journal()->Find("DrawPrimitiveUP")) << c.what;
    }
}

TEST_F(EditorBoxPassRecording, TheFirstPassDrawsNoOverlayLinesOfItsOwn)
{
    editorTool = EDITOR_TOOL_FOLIAGE_ADD;   // the ring would show in the second pass
    g_EditorSwitches.gridLines = 1;
    for (int view = -1; view < kEditorOrthoViews; ++view)
    {
        g_editorLineCount = 0;
        RenderEditorDebugOverlay(view, 0);
        EXPECT_EQ(g_editorLineCount, 0) << view;
    }
    Journal()->Clear();
    RenderEditorDebugOverlay(1, 0);   // the Left view has none of the borrowed layers either
    EXPECT_EQ(Journal()->Count("DrawPrimitiveUP"), 0);
}

namespace
{
    int g_RoadDrawings = 0;
    bool CursorOnTheGround(float* x, float* z)
    {
        *x = 10.0f;
        *z = 20.0f;
        return true;
    }
    void OriginCamera(D3DXVECTOR3* position) { *position = D3DXVECTOR3(0.0f, 0.0f, 0.0f); }
    void CountRoadDrawing(const LineVertex*, int32_t) { ++g_RoadDrawings; }
}

// The road network (with the navigation mesh and the procedural city, which
// are drawn beside it) goes under the perspective view's scene and over the
// Top view's; the Left and Front views never show it.
TEST_F(EditorBoxPassRecording, TheBorrowedLayersGoUnderThePerspectiveSceneAndOverTheTopView)
{
    const float savedRoads = gv_debug_roads;
    gv_debug_roads = 1.0f;   // with no road, the cursor's ray alone
    g_RoadDebugServices = { &CursorOnTheGround, &OriginCamera, &CountRoadDrawing };
    const struct
    {
        int view, pass, drawings;
    } cases[] = { { -1, 0, 1 }, { -1, 1, 0 }, { 0, 0, 0 }, { 0, 1, 1 }, { 1, 0, 0 }, { 1, 1, 0 }, { 2, 0, 0 }, { 2, 1, 0 } };
    for (const auto& c : cases)
    {
        g_RoadDrawings = 0;
        RenderEditorDebugOverlay(c.view, c.pass);
        EXPECT_EQ(g_RoadDrawings, c.drawings) << "view " << c.view << ", pass " << c.pass;
    }
    g_RoadDebugServices = kDefaultRoadDebugServices;
    gv_debug_roads = savedRoads;
}

TEST_F(EditorPlacementTest, TheGameFlowResetTurnsTheDebugViewsOffAndSnapsToTheGround)
{
    memset(&g_EditorSwitches, 1, sizeof(g_EditorSwitches));
    g_EditorSwitches.snapEntityToGround = 0;
    g_Terrain.m_bWireframe = 1;
    g_iOrderMode = 2;
    ResetEditorViewFlags();
    const EditorSwitches& s = g_EditorSwitches;
    for (uint8_t off : { s.displayCollisionNodes, s.displayEntityCenterAxis, s.displayEntitySelectionBox,
                         s.displayCapturePointSpheres, s.displayRespawnZones, s.displayCellsPortals,
                         s.displayLightingDebugLines, s.displayGameplayTriggers, s.canSelectLockedEntities })
        EXPECT_EQ(off, 0);
    EXPECT_EQ(s.snapEntityToGround, 1);
    EXPECT_EQ(g_Terrain.m_bWireframe, 0);
    EXPECT_EQ(g_iOrderMode, kNoOrderMode);
    // What the reset does not name stays as it was.
    EXPECT_EQ(s.displayEntityAABBs, 1);
    EXPECT_EQ(s.gridLines, 1);
}

// The overlay draws its lines in the diffuse colour alone; the panel's
// picture buttons drawn after it would come out as white squares unless the
// texture stage is given back.
TEST_F(EditorBoxPassRecording, TheOverlayGivesTheTextureStageBack)
{
    RenderEditorDebugOverlay(0, 1);
    const int lines = Journal()->FindLast("SetTextureStageState", { 0, D3DTSS_COLOROP, D3DTOP_SELECTARG2 });
    const int back = Journal()->FindLast("SetTextureStageState", { 0, D3DTSS_COLOROP, D3DTOP_MODULATE });
    ASSERT_GE(lines, 0);
    EXPECT_GT(back, lines);
}
