// The editor's views, overlay and sprites without a picture: cursor points
// to world points per view, pan and zoom with the zoom clamped in the same
// frame, the panel buttons' places and their 250 ms throttle, the grid
// steps and snapping, the line buffer's capacity, the hover result of two
// overlapping boxes, the brush ring, the sprite queue's cap and sizes, the
// model techniques, the missing-model line said once, and the terrain seen
// from above in the Top view alone; the icon maker's atlas has a drawn cell
// for each sprite kind.
#include "editor/EditorDebugOverlay.h"
#include "editor/EditorSprites.h"
#include "editor/EditorViewports.h"

#include "editor/EditorTools.h"
#include "editor/WorldEditor.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/support/ConsoleLines.h"
#include "tests/editor/EditorHarnessTest.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/WorldHarness.h"
#include "world/LineLists.h"
#include "world/WorldPicking.h"

#include <gtest/gtest.h>

namespace
{
    // Fixture that puts the editor's view, cursor, hover, tool and line-buffer globals into one
    // known state before each test, on top of the editor harness.
    class EditorViewsTest : public EditorHarnessTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up can fail fatally; returning then leaves the globals untouched on a
            // harness that is not ready.
            EditorHarnessTest::SetUp();
            if (HasFatalFailure())
                return;
            // With false, every view gets the camera (0, 1000, 0) and zoom 1, whatever the active
            // view is; the active-view test relies on view 1 still holding this camera.
            SetEditorViewCameras(false, 0.0f, 1000.0f, 0.0f, 1.0f);
            g_EditorViews.activeView = -1;
            // Puts the last panel click far in the past, so a test's first click is never inside
            // the 250 ms throttle.
            g_EditorViews.lastPanelClick = -1.0e9;
            g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            // View 0 takes its height from this pick point, which is why the Top view's cursor
            // point comes out at y = 1523.5.
            g_CursorPick.m_vPoint = D3DXVECTOR3(0.0f, 1523.5f, 0.0f);
            g_CursorPick.m_Entity = -1;
            g_orthoHoveredEntity = -1;
            editorTool = EDITOR_TOOL_NONE;
            // An empty line buffer, so every gather and count in a test starts from vertex 0.
            g_editorLineCount = 0;
            ClearConsole();
        }
        void TearDown() override
        {
            // Zeroing the count before the base tear-down keeps one test's lines out of the next.
            g_editorLineCount = 0;
            EditorHarnessTest::TearDown();
        }

        // Counts lines, not vertices: the buffer holds two vertices per line, and each line's
        // colour is read from its first vertex, so 24 green vertices give 12.
        static int LinesOfColour(D3DCOLOR colour)
        {
            int n = 0;
            for (int i = 0; i < g_editorLineCount; i += 2)
                n += g_editorLineVertices[i].m_Colour == colour ? 1 : 0;
            return n;
        }
    };
}

TEST_F(EditorViewsTest, ACursorPointBecomesAWorldPointOfEachView)
{
    const float w = static_cast<float>(GetCurrentDisplayMode().width);
    const float h = static_cast<float>(GetCurrentDisplayMode().height);
    // Cameras (100, 200, 300) at zoom 2: the offset (10, 5) becomes (20, 10) world units.
    SetEditorViewCameras(false, 100.0f, 200.0f, 300.0f, 2.0f);
    // View 1 takes x and view 2 takes z from the negated view position: -(-7) = 7 and -(-9) = 9.
    g_Engine.m_vViewPosition = D3DXVECTOR3(-7.0f, -8.0f, -9.0f);   // kept negated
    // 10 pixels right of and 5 below the quarter's centre, at zoom 2.
    const float x = w / 4.0f + 10.0f, y = h / 4.0f + 5.0f;
    // Top: x = 100 + 20 = 120 and z = 300 - 10 = 290. Left: y = 200 - 10 = 190 and z = 300 - 20 =
    // 280. Front: x = 120 and y = 190.
    EXPECT_EQ(ViewportPointToWorld(0, x, y, 0.0f, 0.0f), D3DXVECTOR3(120.0f, 1523.5f, 290.0f));
    EXPECT_EQ(ViewportPointToWorld(1, x, y, 0.0f, 0.0f), D3DXVECTOR3(7.0f, 190.0f, 280.0f));
    EXPECT_EQ(ViewportPointToWorld(2, x, y, 0.0f, 0.0f), D3DXVECTOR3(120.0f, 190.0f, 9.0f));
    // The perspective view (-1) has no orthographic mapping and yields the origin.
    EXPECT_EQ(ViewportPointToWorld(-1, x, y, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST_F(EditorViewsTest, PanningMovesEachViewAlongItsOwnAxesAndZoomIsClampedAtOnce)
{
    SetEditorViewCameras(false, 0.0f, 0.0f, 0.0f, 2.0f);
    // At zoom 2 the scale is 1.5 × zoom = 3, so (10, 4) moves the camera 30 and 12 units. The sign
    // differs per axis: x moves by -30, while y and z move by +12 or +30.
    PanEditorView(0, 10.0f, 4.0f);   // s = 3
    EXPECT_EQ(g_EditorViews.views[0].camera, D3DXVECTOR3(-30.0f, 0.0f, 12.0f));
    PanEditorView(1, 10.0f, 4.0f);
    EXPECT_EQ(g_EditorViews.views[1].camera, D3DXVECTOR3(0.0f, 12.0f, 30.0f));
    PanEditorView(2, 10.0f, 4.0f);
    EXPECT_EQ(g_EditorViews.views[2].camera, D3DXVECTOR3(-30.0f, 12.0f, 0.0f));

    // The step is zoom × delta × 0.1 × 0.0035 = 2 × 120 × 0.00035 = 0.084, which gives 1.916.
    ZoomEditorView(0, 0.0f, 120.0f);   // one wheel notch in
    EXPECT_NEAR(g_EditorViews.views[0].zoom, 2.0f - 2.0f * 120.0f * 0.1f * 0.0035f, 1e-6f);
    // A huge delta would take the zoom far below the minimum; the clamp holds it at kEditorMinZoom
    // within the same call.
    ZoomEditorView(0, 0.0f, 100000.0f);
    EXPECT_EQ(g_EditorViews.views[0].zoom, kEditorMinZoom);
    // The other delta argument, when positive, drives the zoom up, here all the way to
    // kEditorMaxZoom.
    ZoomEditorView(1, 100000.0f, 0.0f);
    EXPECT_EQ(g_EditorViews.views[1].zoom, kEditorMaxZoom);
}

TEST_F(EditorViewsTest, TheActiveViewKeepsItsCameraWhenOthersAreMoved)
{
    g_EditorViews.activeView = 1;
    // With true, only the views other than the active one (1) take the new camera; the zoom 0.5
    // reaches view 2.
    SetEditorViewCameras(true, 5.0f, 6.0f, 7.0f, 0.5f);
    EXPECT_EQ(g_EditorViews.views[0].camera, D3DXVECTOR3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(g_EditorViews.views[1].camera, D3DXVECTOR3(0.0f, 1000.0f, 0.0f));
    EXPECT_EQ(g_EditorViews.views[2].zoom, 0.5f);
}

TEST_F(EditorViewsTest, PanelButtonsSitInARowAndTakeAClickAtMostEvery250Ms)
{
    // Centred row: each button's x is half the width minus 203, plus 26 per index. The
    // right-aligned form starts at width - 203. Every button sits at y = 22.
    EXPECT_EQ(EditorPanelButtonPosition(0, 1024, false).x, 512 - 203);
    EXPECT_EQ(EditorPanelButtonPosition(6, 1024, false).x, 512 - 203 + 6 * 26);
    EXPECT_EQ(EditorPanelButtonPosition(0, 1024, true).x, 1024 - 203);
    EXPECT_EQ(EditorPanelButtonPosition(3, 1024, true).y, 22);
    const POINT at = { 100, 22 };
    // The hover square runs from the button's corner to 25 pixels past it, inclusive: 125 is
    // inside, 126 is not.
    EXPECT_TRUE(IsEditorPanelButtonHovered(at, POINT{ 125, 47 }));
    EXPECT_FALSE(IsEditorPanelButtonHovered(at, POINT{ 126, 30 }));

    // Accepted because the fixture put the last click about 1e9 ms back; button 0 toggles the
    // single view.
    EXPECT_TRUE(ClickEditorPanelButton(0, 1000.0));
    EXPECT_EQ(g_EditorSwitches.singleView, 1);
    // Only 249 ms after the click at 1000, so it is refused and changes nothing.
    EXPECT_FALSE(ClickEditorPanelButton(0, 1249.0));
    EXPECT_EQ(g_EditorSwitches.singleView, 1);
    // Exactly 250 ms after 1000 is accepted. The refused click at 1249 did not restart the
    // throttle; had it done so, this click would fail. Button 2 toggles the grid lines.
    EXPECT_TRUE(ClickEditorPanelButton(2, 1250.0));
    EXPECT_EQ(g_EditorSwitches.gridLines, 1);
    // Button 4 adds one camera path node, which ClearEditorCameraLists empties again.
    EXPECT_TRUE(ClickEditorPanelButton(4, 1600.0));
    EXPECT_EQ(g_CameraPathNodes.count, 1);
    ClearEditorCameraLists();
    EXPECT_EQ(g_CameraPathNodes.count, 0);
}

TEST_F(EditorViewsTest, TheGridStepFollowsTheExtentAndTheGridSnapsToIt)
{
    struct Case { float measure, step; };
    // The step is the largest power of ten not above the measure: 5 gives 1, 999 gives 100, 1000
    // gives 1000 and 20000 gives 10000.
    const Case cases[] = { { 5.0f, 1.0f }, { 50.0f, 10.0f }, { 999.0f, 100.0f }, { 1000.0f, 1000.0f },
                           { 20000.0f, 10000.0f } };
    for (const Case& c : cases)
        EXPECT_EQ(EditorGridStep(c.measure), c.step) << c.measure;
    EXPECT_EQ(SnapToGridStep(1234.0f, 100.0f), 1200.0f);
    EXPECT_EQ(SnapToGridStep(-1234.0f, 100.0f), -1200.0f);   // toward zero

    // Panning the Top view by less than a step leaves the grid's lines.
    SetEditorViewCameras(false, 1210.0f, 1000.0f, 0.0f, 1.0f);   // m = 200: step 100
    // The camera at x = 1210 snaps to the line at 1200.
    GatherEditorOverlayLines(0);
    const D3DXVECTOR3 before = g_editorLineVertices[30].m_vPosition;   // past the 24 bound vertices
    // Resetting the count makes the second gather write from vertex 0 again, so index 30 compares
    // the same line.
    g_editorLineCount = 0;
    // The pan is -40 × 1.5 × zoom 1, so the camera x grows by 60 to 1270. That still snaps to
    // 1200, so the lines stay put.
    PanEditorView(0, -40.0f, 0.0f);   // 60 units along x
    GatherEditorOverlayLines(0);
    EXPECT_EQ(g_editorLineVertices[30].m_vPosition, before);
}

TEST_F(EditorViewsTest, LinesAreDroppedOnceTheBufferIsAlmostFull)
{
    // Six vertex slots remain before capacity, enough for three lines. Yet the box's twelve edges
    // add only one, because a line is refused once the count reaches capacity - 4.
    g_editorLineCount = kEditorLineCapacity - 6;
    AddEditorBoxLines(OrientedBox(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), D3DXVECTOR3(1, 1, 1)),
                      0xFFFFFFFF);
    EXPECT_EQ(g_editorLineCount, kEditorLineCapacity - 4);   // one line fitted, the other eleven dropped
}

TEST_F(EditorViewsTest, OfTwoOverlappingBoxesUnderTheCursorBothTurnGreenAndTheHigherSlotIsHovered)
{
    // Both entities stand at the same point. The second argument of Place is the slot reported as
    // hovered: 3 for the low entity, 7 for the high one.
    CTestEntity low(kPhysicsProp), high(kPhysicsProp);
    m_pHarness->Place(&low, 3, 40, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    m_pHarness->Place(&high, 7, 41, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1523.5f, 0, 1);
    low.m_Box = OrientedBox(identity, D3DXVECTOR3(50.0f, 10.0f, 50.0f));
    high.m_Box = OrientedBox(identity, D3DXVECTOR3(30.0f, 10.0f, 30.0f));
    g_EditorViews.activeView = 0;
    // The point (10, 10) lies inside both boxes, so both draw their 12 edges green (24 lines) and
    // the higher slot, 7, wins the hover.
    g_EditorViews.orthoPickPoint = D3DXVECTOR3(10.0f, 1523.5f, 10.0f);
    GatherEditorOverlayLines(0);
    EXPECT_EQ(g_orthoHoveredEntity, 7);
    EXPECT_EQ(LinesOfColour(0xFF00FF00), 24);

    g_editorLineCount = 0;
    // At 45 the point is inside the 50 box but outside the 30 box: 12 green lines, and slot 3 is
    // hovered.
    g_EditorViews.orthoPickPoint = D3DXVECTOR3(45.0f, 1523.5f, 45.0f);   // only the larger box
    GatherEditorOverlayLines(0);
    EXPECT_EQ(g_orthoHoveredEntity, 3);
    EXPECT_EQ(LinesOfColour(0xFF00FF00), 12);
}

TEST_F(EditorViewsTest, ThePerspectiveViewWithEverythingOffGathersNothingAndTheBrushRingHas180Segments)
{
    // The perspective view with every switch off and no tool gathers nothing.
    GatherEditorOverlayLines(-1);
    EXPECT_EQ(g_editorLineCount, 0);
    // The foliage add tool draws its brush ring in green, the remove tool in red, each as 180
    // segments.
    editorTool = EDITOR_TOOL_FOLIAGE_ADD;
    GatherEditorOverlayLines(-1);
    EXPECT_EQ(LinesOfColour(0xFF00FF00), 180);
    g_editorLineCount = 0;
    editorTool = EDITOR_TOOL_FOLIAGE_REMOVE;
    GatherEditorOverlayLines(-1);
    EXPECT_EQ(LinesOfColour(0xFFFF0000), 180);
}

TEST_F(EditorViewsTest, TheHoveredBoxPulses)
{
    // n = 40 plus the whole part of the time. Red and green are 3n, wrapping at 256; blue is 0 and
    // alpha is full.
    EXPECT_EQ(HoveredBoxColour(0.0f), 0xFF787800u);    // n = 40: 120
    EXPECT_EQ(HoveredBoxColour(31.9f), 0xFFD5D500u);   // n = 71: 213
    EXPECT_EQ(HoveredBoxColour(46.0f), 0xFF020200u);   // n = 86: 258 mod 256
}

TEST_F(EditorViewsTest, TheSpriteQueueHolds511AndSizesFollowTheViews)
{
    // Queues 600 sprites, far past the cap; every one past kMaxEditorSprites is dropped.
    for (int i = 0; i < 600; ++i)
        QueueEditorSprite(0, 0.0f, 0.0f, 0.0f, 10.0f, EDITOR_SPRITE_LIGHT, 1.0f, i);
    EXPECT_EQ(g_EditorSprites.count, kMaxEditorSprites);

    g_EditorSprites.count = 0;
    // In the perspective view the size scales with distance / 350, but never below 1×: 100 / 350
    // stays at 10, while 700 / 350 doubles 10 to 20.
    QueueEditorSprite(-1, 0.0f, 0.0f, 100.0f, 10.0f, EDITOR_SPRITE_LIGHT, 1.0f, 0);   // near: at least 1
    QueueEditorSprite(-1, 0.0f, 0.0f, 700.0f, 10.0f, EDITOR_SPRITE_LIGHT, 1.0f, 1);   // 700 / 350 = 2
    EXPECT_EQ(g_EditorSprites.sprites[0].size, 10.0f);
    EXPECT_EQ(g_EditorSprites.sprites[1].size, 20.0f);

    // Zoom 2 on the Top view: the main camera's sprite comes first, at size 50.
    g_EditorViews.views[0].zoom = 2.0f;
    BuildEditorSpriteList(0);
    ASSERT_GE(g_EditorSprites.count, 1);
    EXPECT_EQ(g_EditorSprites.sprites[0].kind, EDITOR_SPRITE_MAIN_CAMERA);
    EXPECT_EQ(g_EditorSprites.sprites[0].size, 50.0f);
    // The Top view lists these three sprites even with every switch off; the perspective view
    // shows the two respawn centres only while their switch is on.
    EXPECT_EQ(g_EditorSprites.count, 3);   // the main camera and the two respawn centres
    BuildEditorSpriteList(-1);   // every switch off: the perspective view shows no sprite
    EXPECT_EQ(g_EditorSprites.count, 0);
    g_EditorSwitches.displayRespawnZones = 1;
    BuildEditorSpriteList(-1);
    EXPECT_EQ(g_EditorSprites.count, 2);
}

TEST_F(EditorViewsTest, ModelTechniquesFollowTheKindAndTheVariants)
{
    struct Case { bool human, scene, shaded; const char* technique; };
    // "Scene" outranks "Shaded" when both are set, and "Human" is appended after either. The plain
    // form is "RenderEditor".
    const Case cases[] = {
        { true, true, true, "RenderEditorSceneHuman" }, { true, false, true, "RenderEditorShadedHuman" },
        { true, false, false, "RenderEditorHuman" },    { false, true, false, "RenderEditorScene" },
        { false, false, true, "RenderEditorShaded" },   { false, false, false, "RenderEditor" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(EditorModelTechnique(c.human, c.scene, c.shaded), c.technique);
}

TEST_F(EditorViewsTest, AMissingModelIsReportedOnceAndNothingIsDrawn)
{
    CTestEntity entity(kPhysicsProp);
    m_pHarness->Place(&entity, 2, 77, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    // Three frames with no model loaded. The third Place argument, 77, appears as the model index
    // in the error line, which is printed only once.
    for (int frame = 0; frame < 3; ++frame)
        RenderEditorEntityModels(&entity, 1, false, false, D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(CountConsoleLines("Error! (pEntityModels[77][0]) == NULL"), 1);
}

#include "platform/d3d9/GraphicsJournal.h"

namespace
{
    // The panel on the harness's recording device.
    class EditorPanelRecording : public EditorViewsTest
    {
    protected:
        // Needs the harness's device and its recording journal. Clearing the journal makes each
        // count cover only the test's own calls.
        void SetUp() override
        {
            EditorViewsTest::SetUp();
            ASSERT_NE(g_Engine.m_D3D.m_pDevice, nullptr);
            ASSERT_NE(m_pHarness->Journal(), nullptr);
            g_WorldEditorActive = 1;
            m_pHarness->Journal()->Clear();
        }
        void TearDown() override
        {
            // Resets the editor flag before the base tear-down.
            g_WorldEditorActive = 0;
            EditorViewsTest::TearDown();
        }
        CGraphicsJournal* Journal() const { return m_pHarness->Journal(); }
        int Count(const char* call) const { return Journal()->Count(call); }
    };
}

// With all four views showing, there are seven clears.
TEST_F(EditorPanelRecording, FourViewsClearSevenTimesAndTheSingleViewOnlyThePerspective)
{
    RenderEditorViewports(g_Engine);
    EXPECT_EQ(Count("Clear"), 7);   // the perspective once, each orthographic view twice
    g_EditorSwitches.singleView = 1;
    // In the single view only the perspective is drawn, with one clear, and an orthographic active
    // view is reset to -1.
    g_EditorViews.activeView = 2;
    Journal()->Clear();
    RenderEditorViewports(g_Engine);
    EXPECT_EQ(Count("Clear"), 1);
    EXPECT_EQ(g_EditorViews.activeView, -1);
    // Colour only for the panel (alpha kept), all four channels again after it.
    EXPECT_LT(Journal()->Find("SetRenderState", { D3DRS_COLORWRITEENABLE, 7 }), Journal()->Find("Clear"));
    EXPECT_GT(Journal()->FindLast("SetRenderState", { D3DRS_COLORWRITEENABLE, 15 }),
              Journal()->FindLast("SetRenderState", { D3DRS_COLORWRITEENABLE, 7 }));
}

TEST_F(EditorPanelRecording, TheCustomCameraDrawsNoOverlayAndNoSprites)
{
    // The second field picks the view (-1 is the perspective) and the sixth is the custom-camera
    // flag that the second render sets.
    EditorViewportDesc view = { 0, -1, "Saved Camera", 1, 1, 0, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1),
                                D3DXVECTOR3(0, 1, 0), 0.0f, 0.0f, 100.0f, 100.0f };
    RenderEditorViewport(view);
    const int plain = Count("DrawPrimitiveUP");
    // Without a custom camera, user-pointer draws appear. With one, there are none at all, only
    // the single clear.
    EXPECT_GT(plain, 0);   // at least the cursor cross
    Journal()->Clear();
    view.customCamera = 1;
    RenderEditorViewport(view);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 0);
    EXPECT_EQ(Count("Clear"), 1);
}

#include "terrain/Terrain.h"
#include "tests/support/TempRoot.h"
#include "world/SavedWorldState.h"


namespace
{
    // The panel over a terrain with its effect and colour map.
    class EditorTopViewTerrain : public EditorPanelRecording
    {
    protected:
        // Writes the shader files the terrain needs into the harness root, then creates a 1×1
        // colour/height map so the terrain has a map to draw with.
        void SetUp() override
        {
            EditorPanelRecording::SetUp();
            if (HasFatalFailure())
                return;
            WriteShippedShaders(m_pHarness->Root(), { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader",
                                                      "GPUProceduralVirtualTextures.shader" });
            IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
            ASSERT_EQ(g_Terrain.Initialize(device), S_OK);
            ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_Terrain.m_pColorHeightMap,
                                            nullptr), S_OK);
            g_SavedWorldState.IsIndoorLevel = false;
        }
        void TearDown() override
        {
            g_SavedWorldState.IsIndoorLevel = false;
            // Releases the terrain's device objects before the recording device goes away in the
            // parent's tear-down.
            g_Terrain.OnDestroyDevice();
            EditorPanelRecording::TearDown();
        }
    };
}

// The Top view alone shows the terrain from above, with its render type 8,
// while its switch is on and the level is not indoors; a custom camera's
// view shows none.
TEST_F(EditorTopViewTerrain, OnlyTheTopViewDrawsTheTerrainAndOnlyOnItsSwitchOutdoors)
{
    const struct
    {
        const char* what;
        int         view;
        uint8_t     on, customCamera;
        bool        indoor, drawn;
    } cases[] = {
        { "Top", 0, 1, 0, false, true },          { "Top, switch off", 0, 0, 0, false, false },
        { "Top, indoors", 0, 1, 0, true, false }, { "Top, custom camera", 0, 1, 1, false, false },
        { "Left", 1, 1, 0, false, false },        { "Front", 2, 1, 0, false, false },
        { "perspective", -1, 1, 0, false, false },
    };
    for (const auto& c : cases)
    {
        g_EditorSwitches.displayTerrainInTopViewport = c.on;
        g_SavedWorldState.IsIndoorLevel = c.indoor;
        // Each case's camera looks straight down the -y axis from y = 25600, with +z as up.
        EditorViewportDesc view = { 0, c.view, "View", 1, 1, c.customCamera, D3DXVECTOR3(0, 25600, 0),
                                    D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(0, 0, 1), 0.0f, 0.0f, 100.0f, 100.0f };
        Journal()->Clear();
        RenderEditorViewport(view);
        // The technique's index in the journal, or a negative value when it was never set.
        const int technique = Journal()->Find("EffectSetTechnique:EditorViewportHeightRender");
        EXPECT_EQ(technique >= 0, c.drawn) << c.what;
        // A drawn case must also show a two-triangle strip, one quad, searched for from the
        // technique's entry onward.
        if (c.drawn)
            EXPECT_GE(Journal()->Find("DrawPrimitiveUP", { D3DPT_TRIANGLESTRIP, 2 }, technique), 0) << c.what;
    }
}

#include "platform/d3d9/D3DXTexture.h"

#include <cstdlib>
#include <filesystem>

// The icon maker's atlas, loaded as the GUI loads it (magenta keyed out),
// holds a drawn cell for each of the sprite kinds, side by side in the
// order the sprites read them.
TEST_F(EditorViewsTest, TheIconAtlasHasACellDrawnForEachSpriteKind)
{
    // The icon maker is built beside the game's executable.
    const std::string maker = (std::filesystem::path(SKARNHOLD_EXE).parent_path() / "MakeEditorIcons").string();
    // Runs the maker with the source root and the harness root, discards its output, and requires
    // exit code 0.
    ASSERT_EQ(std::system((maker + " " + SKARNHOLD_SOURCE_ROOT + " " + m_pHarness->Root().Path() + " >/dev/null").c_str()),
              0);
    IDirect3DTexture9* atlas = nullptr;
    // D3DX replaces pixels matching the colour key, opaque magenta, with transparent black. A
    // cell's drawn pixels are therefore the ones with non-zero alpha.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(g_Engine.m_D3D.m_pDevice, "data\\textures\\gui\\EditorWorldIcons.tga", 0, 0,
                                           1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                           0xFFFF00FF, nullptr, nullptr, &atlas),
              S_OK);
    D3DSURFACE_DESC desc = {};
    atlas->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(atlas->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    // Square cells side by side: the width is the height times the cell count.
    EXPECT_EQ(desc.Width, desc.Height * kEditorIconCells);
    const uint32_t cell = desc.Width / kEditorIconCells;
    // Scans each cell's columns over the full height. The pitch is in bytes, so dividing by 4
    // gives the pixel stride of each row.
    for (int kind = 0; kind < kEditorIconCells; ++kind)
    {
        int drawn = 0;
        for (uint32_t y = 0; y < desc.Height; ++y)
            for (uint32_t x = kind * cell; x < (kind + 1) * cell; ++x)
                drawn += (static_cast<const uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x] >> 24) != 0 ? 1 : 0;
        // A shape in the cell that leaves its edges clear.
        EXPECT_GT(drawn, static_cast<int>(cell * cell / 20)) << kind;
        EXPECT_LT(drawn, static_cast<int>(cell * cell * 9 / 10)) << kind;
    }
    // Unlocks before releasing the texture.
    atlas->UnlockRect(0);
    atlas->Release();
}
