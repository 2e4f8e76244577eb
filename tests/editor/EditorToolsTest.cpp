// The entity tool and the brushes: INSERT and DELETE share one 150 ms timer,
// a moved entity lands at 1523.5, removing the entity being moved or turned
// ends the move and the turn, the brush amount and its clamps, the radius
// limits, and spawn-type stepping that visits only acceptable types and stops
// after one cycle when there is none. A terrain stroke marks the buildings
// changed; a foliage stroke paints one foliage marker of the window's
// coverage type within the placement radius, never in a team's spawn square.
#include "editor/EditorTools.h"

#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/TerrainTables.h"
#include "tests/support/ConsoleLines.h"
#include "tests/editor/EditorHarnessTest.h"
#include "tests/support/WorldHarness.h"
#include "ui/GUI.h"
#include "world/SavedWorldState.h"
#include "world/WorldPicking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Fixture for the entity-tool and brush tests. Each test starts at clock time 10000 ms with an
    // 8-unit brush and the prop spawn type. The cursor pick rests on ground point (100, 1523.5,
    // 200) with no entity under it, and every key is released, so a test's first update acts only
    // on what that test holds or picks.
    class EditorToolsTest : public EditorHarnessTest
    {
    protected:
        void SetUp() override
        {
            EditorHarnessTest::SetUp();
            if (HasFatalFailure())
                return;
            m_pHarness->SetNow(10000.0);
            g_terrainBrushRadius = 8.0f;
            g_spawnEntityType = kTypeProp;
            // Puts the last GUI click far in the past, so the guard that blocks tools after a
            // click never fires unless a test sets a recent click itself.
            lastClickTime = -1.0e9;
            ReleaseKeys();
            Pick(D3DXVECTOR3(100.0f, 1523.5f, 200.0f), -1);
            ClearConsole();
        }
        void TearDown() override
        {
            ReleaseKeys();
            // Clears the picked slot so a later fixture never starts with an entity under the
            // cursor left over from this one.
            g_CursorPick.m_Entity = -1;
            EditorHarnessTest::TearDown();
        }

        // Writes the mouse state as DirectInput reports it: the high bit, 0x80, marks a held
        // button and 0 a released one.
        static void HoldButton(int button, bool held) { g_Engine.m_DirectInput.m_MouseState.buttons[button] = held ? 0x80 : 0; }
        static void Pick(const D3DXVECTOR3& p, int entity)
        {
            g_CursorPick.m_vPoint = p;
            g_CursorPick.m_Entity = entity;
        }
        static int EntityCount()
        {
            int n = 0;
            for (CBaseEntity* e : g_pEntities)
                n += e ? 1 : 0;
            return n;
        }
    };
}

// The first update at 10000 ms places at once. At 10100 ms the 150 ms timer still blocks placing,
// and at 10150 ms a second entity is placed. DELETE then runs on the same timer: at 10160 ms, only
// 10 ms after the last insert, nothing is removed. At 10300 ms, 150 ms later, the picked entity
// goes.
TEST_F(EditorToolsTest, HoldingInsertPlacesOneEntityPer150MsAndDeleteWaitsForTheSameTimer)
{
    CTestModel model(kTypeProp, 0);
    Hold(DIK_INSERT, true);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(EntityCount(), 1);
    m_pHarness->Advance(100.0);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(EntityCount(), 1);
    m_pHarness->Advance(50.0);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(EntityCount(), 2);

    // DELETE right after the insert waits out the shared timer.
    Hold(DIK_INSERT, false);
    // Takes the highest filled slot. Both filled slots hold entities this test placed, so either
    // one works as the DELETE target.
    int placed = -1;
    for (int slot = 0; slot < kMaxEntities; ++slot)
        if (g_pEntities[slot])
            placed = slot;
    Pick(D3DXVECTOR3(100.0f, 1523.5f, 200.0f), placed);
    Hold(DIK_DELETE, true);
    m_pHarness->Advance(10.0);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(EntityCount(), 2);
    m_pHarness->Advance(140.0);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(EntityCount(), 1);
    EXPECT_EQ(g_pEntities[placed], nullptr);
}

TEST_F(EditorToolsTest, NothingHappensWithin400MsOfAGUIClickAndTheHeadingStepsBy30)
{
    CTestModel model(kTypeProp, 0);
    // A click 100 ms ago is inside the guard window, so holding INSERT places nothing.
    lastClickTime = m_pHarness->Now() - 100.0;
    Hold(DIK_INSERT, true);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(EntityCount(), 0);
    Hold(DIK_INSERT, false);

    lastClickTime = -1.0e9;
    g_placementHeading = 0.0f;
    // RBRACKET turns the heading down by 30. The second update comes at the same clock time,
    // within the 150 ms repeat, so the heading is -30 and not -60. LBRACKET 150 ms later turns it
    // back up by 30, to 0.
    Hold(DIK_RBRACKET, true);
    UpdateEditorEntityTool(true);
    UpdateEditorEntityTool(true);   // within 150 ms
    EXPECT_EQ(g_placementHeading, -30.0f);
    Hold(DIK_RBRACKET, false);
    Hold(DIK_LBRACKET, true);
    m_pHarness->Advance(150.0);
    UpdateEditorEntityTool(true);
    EXPECT_EQ(g_placementHeading, 0.0f);
}

// The entity is moved by the pick's offset, and its height is set to the ground level. The move
// starts at pick (100, 1600, 200). The pick then goes to (130, 1900, 150), an offset of (+30, -50)
// in x and z. That takes the entity from (10, 20) to (40, -30), and y becomes 1523.5 whatever the
// pick's or the entity's own height was.
TEST_F(EditorToolsTest, AMovedEntityLandsAt1523AndAMovedEntityRemovedEndsTheMove)
{
    CTestEntity entity(kPhysicsProp);
    m_pHarness->Place(&entity, 5, kTypeProp, D3DXVECTOR3(10.0f, 1700.0f, 20.0f));
    Pick(D3DXVECTOR3(100.0f, 1600.0f, 200.0f), 5);
    HoldButton(0, true);
    UpdateEditorEntityTool(false);
    ASSERT_EQ(g_EntityTool.movingSlot, 5);
    Pick(D3DXVECTOR3(130.0f, 1900.0f, 150.0f), 5);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(entity.m_vPosition, D3DXVECTOR3(40.0f, 1523.5f, -30.0f));

    // The slot empties while the button is still held: the move ends, and
    // the next frames touch nothing.
    g_pEntities[5] = nullptr;
    // The entity object still lives on the stack after its slot is emptied. If its position stays
    // unchanged, no later update wrote through a stale pointer.
    Pick(D3DXVECTOR3(0.0f, 1523.5f, 0.0f), -1);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(g_EntityTool.movingSlot, -1);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(entity.m_vPosition, D3DXVECTOR3(40.0f, 1523.5f, -30.0f));
}

TEST_F(EditorToolsTest, DeletingTheTurnedEntityEndsTheTurn)
{
    m_pHarness->SpawnPlain(kTypeProp, 6);
    ASSERT_NE(g_pEntities[6], nullptr);
    Pick(D3DXVECTOR3(100.0f, 1600.0f, 200.0f), 6);
    // Holding F over a hovered entity starts turning it, and the turned slot is recorded in the
    // tool state.
    Hold(DIK_F, true);
    UpdateEditorEntityTool(false);
    ASSERT_EQ(g_EntityTool.turningSlot, 6);
    Hold(DIK_DELETE, true);
    m_pHarness->Advance(200.0);
    UpdateEditorEntityTool(false);
    EXPECT_EQ(g_pEntities[6], nullptr);
    EXPECT_EQ(g_EntityTool.turningSlot, -1);
    UpdateEditorEntityTool(false);   // F still held: nothing left to turn
    EXPECT_EQ(g_EntityTool.turningSlot, -1);
}

TEST_F(EditorToolsTest, TheBrushAmountFallsWithDistanceAndIsNeverNegative)
{
    // Each case is a brush radius, a distance from the brush centre and the amount expected. The
    // expected amounts follow the formula in the comments beside the cases, and any result below
    // zero is held at 0.
    struct Case { float radius, distance, amount; };
    const Case cases[] = {
        { 8.0f, 0.0f, 3.0f },                        // 8 x 1 x 0.5 - 1
        { 8.0f, 200.09766f, 1.0f },                  // half way: 8 x 0.5 x 0.5 - 1
        { 8.0f, 400.19531f, 0.0f },                  // the rim
        { 1.0f, 0.0f, 0.0f },                        // 0.5 - 1 is not positive
        { 64.0f, 0.0f, 31.0f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TerrainBrushAmount(c.radius, c.distance), c.amount, 1e-3f) << c.radius << " " << c.distance;
}

TEST_F(EditorToolsTest, RaisingCapsAt65534AndLoweringFloorsAt0AndOnlyLoweringReachesTheLastRow)
{
    float* heights = g_Engine.m_TerrainHeights;
    std::vector<float> saved(heights, heights + kTerrainSampleCount);
    // The world coordinate of the last terrain row and column. Brushing there touches both the
    // last sample (2048, 2048) and its inner neighbour (2047, 2047).
    const float edge = 2048.0f * kBrushCellSize - kBrushWorldOffset;   // the last row's and column's place
    const int last = 2048 * kTerrainSamples + 2048;
    const int inner = 2047 * kTerrainSamples + 2047;
    // Both samples start one below the raise cap, so one raise shows the cap and a second sample
    // shows the last row being skipped.
    heights[last] = heights[inner] = 65533.0f;
    int r0, c0, r1, c1;
    // The touched row and column range is returned through the out parameters. Here r1 and c1
    // report 2048, even though raising leaves row 2048 unchanged.
    BrushTerrain(D3DXVECTOR3(edge, 1523.5f, edge), true, &r0, &c0, &r1, &c1);
    EXPECT_EQ(heights[inner], 65534.0f);
    EXPECT_EQ(heights[last], 65533.0f);   // raising stops at row 2047
    EXPECT_EQ(r1, 2048);
    EXPECT_EQ(c1, 2048);
    heights[last] = 1.0f;
    BrushTerrain(D3DXVECTOR3(edge, 1523.5f, edge), false, &r0, &c0, &r1, &c1);
    EXPECT_EQ(heights[last], 0.0f);
    // The height table is shared engine state, so it is put back for the tests that follow.
    std::copy(saved.begin(), saved.end(), heights);
}

TEST_F(EditorToolsTest, TheBrushRadiusStopsAt64AndAt1)
{
    // Holding EQUALS for 100 steps 30 ms apart would pass 64 from 8, so the radius must stop at
    // 64.
    Hold(DIK_EQUALS, true);
    for (int i = 0; i < 100; ++i)
    {
        UpdateTerrainBrush();
        m_pHarness->Advance(30.0);
    }
    EXPECT_EQ(g_terrainBrushRadius, 64.0f);
    Hold(DIK_EQUALS, false);
    Hold(DIK_SUBTRACT, true);
    // Two SUBTRACT updates at the same clock time change the radius only once, from 64 to 63. The
    // next 100 spaced steps would go below 1, so the radius must stop at 1.
    UpdateTerrainBrush();
    UpdateTerrainBrush();   // within 30 ms
    EXPECT_EQ(g_terrainBrushRadius, 63.0f);
    for (int i = 0; i < 100; ++i)
    {
        m_pHarness->Advance(30.0);
        UpdateTerrainBrush();
    }
    EXPECT_EQ(g_terrainBrushRadius, 1.0f);
}

TEST_F(EditorToolsTest, SpawnTypesSkipTheExcludedOnesAndWithOnlyBuildingsVisitOnlyBuildings)
{
    g_spawnEntityType = 1;
    SelectNextSpawnModel();
    EXPECT_EQ(g_spawnEntityType, 4);    // 2 and 3 are never placed by hand
    g_spawnEntityType = 15;
    SelectNextSpawnModel();
    EXPECT_EQ(g_spawnEntityType, 36);   // 16..35 are skipped
    g_spawnEntityType = 110;
    SelectNextSpawnModel();
    EXPECT_EQ(g_spawnEntityType, 111);  // 111 is placeable
    g_spawnEntityType = 0;
    SelectPreviousSpawnModel();
    EXPECT_EQ(g_spawnEntityType, 265);  // wraps below 0

    // The rules list has one building type, 0: every step comes back to it.
    g_EditorSwitches.onlyShowBuildings = 1;
    g_spawnEntityType = 0;
    SelectNextSpawnModel();
    EXPECT_EQ(g_spawnEntityType, 0);
    g_spawnEntityType = 50;
    SelectPreviousSpawnModel();
    EXPECT_EQ(g_spawnEntityType, 0);
}

TEST_F(EditorToolsTest, SteppingWithNoAcceptableTypeStopsAfterOneCycleAndKeepsTheType)
{
    // The test builds a description list of 266 types, all props, so no type counts as a building.
    m_pHarness->MakeDescriptionList(266);
    for (int type = 0; type < 266; ++type)
        m_pHarness->SetPhysicsType(type, kPhysicsProp);
    // With only buildings allowed and none existing, each step goes around the list once, keeps
    // type 42 and logs a console line. That gives two lines for the two steps.
    g_EditorSwitches.onlyShowBuildings = 1;
    g_spawnEntityType = 42;
    SelectNextSpawnModel();
    EXPECT_EQ(g_spawnEntityType, 42);
    SelectPreviousSpawnModel();
    EXPECT_EQ(g_spawnEntityType, 42);
    EXPECT_EQ(CountConsoleLines("No entity type can be placed"), 2);
}

TEST_F(EditorToolsTest, EditableEntitiesFollowTheLockedTypesAndTheSwitches)
{
    CTestEntity locked(kPhysicsProp), free(kPhysicsProp);
    // Type 20 is treated as a locked type and type 40 as an open one.
    m_pHarness->Place(&locked, 3, 20, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    m_pHarness->Place(&free, 4, 40, D3DXVECTOR3(0.0f, 1523.5f, 0.0f));
    const uint8_t savedActive = g_WorldEditorActive;
    struct Case { uint8_t editor, canSelectLocked; int slot; bool editable; };
    const Case cases[] = {
        { 1, 0, 3, false }, { 1, 0, 4, true }, { 1, 1, 3, true }, { 0, 0, 3, true }, { 1, 0, 9, false },
    };
    for (const Case& c : cases)
    {
        g_WorldEditorActive = c.editor;
        g_EditorSwitches.canSelectLockedEntities = c.canSelectLocked;
        EXPECT_EQ(IsEntityEditable(c.slot), c.editable) << c.slot << " " << int(c.editor) << int(c.canSelectLocked);
    }
    g_WorldEditorActive = savedActive;
}

TEST_F(EditorToolsTest, ATerrainStrokeMarksTheBuildingsChangedAndAnIdleBrushDoesNot)
{
    float* heights = g_Engine.m_TerrainHeights;
    std::vector<float> saved(heights, heights + kTerrainSampleCount);
    g_BuildingsChanged = false;
    g_FoliageHeightsChanged = false;
    UpdateTerrainBrush();
    EXPECT_FALSE(g_BuildingsChanged);   // no button held
    EXPECT_FALSE(g_FoliageHeightsChanged);
    // Each of the two mouse buttons changes the terrain under the pick, and each must set both
    // changed flags. The flags are cleared before each button so one button's stroke cannot pass
    // for the other's.
    for (int button : { 0, 1 })
    {
        g_BuildingsChanged = false;
        g_FoliageHeightsChanged = false;
        HoldButton(button, true);
        UpdateTerrainBrush();
        HoldButton(button, false);
        EXPECT_TRUE(g_BuildingsChanged) << "button " << button;
        EXPECT_TRUE(g_FoliageHeightsChanged) << "button " << button;
    }
    std::copy(saved.begin(), saved.end(), heights);
    g_BuildingsChanged = false;
    g_FoliageHeightsChanged = false;
}

namespace
{
    // Fixture for the foliage brush. It saves the spawn squares, coverage type and placement
    // radius it changes, and unsets both spawn squares. It empties the marker list, picks the add
    // tool and holds button 0, so each UpdateFoliageBrush call is a stroke at the fixture's pick
    // point.
    class EditorFoliageBrushTest : public EditorToolsTest
    {
    protected:
        void SetUp() override
        {
            EditorToolsTest::SetUp();
            m_SavedSpawns[0] = g_TeamSpawnSquares[0];
            m_SavedSpawns[1] = g_TeamSpawnSquares[1];
            m_SavedType = g_SavedWorldState.CoverageImposterTextureType;
            m_SavedRadius = g_foliagePlacementRadius;
            for (TeamSpawnSquare& spawn : g_TeamSpawnSquares)
                spawn = { D3DXVECTOR3(kSpawnPointUnset, 0.0f, 0.0f), kDefaultSpawnCells };
            g_FoliageMarkerCount = 0;
            editorTool = EDITOR_TOOL_FOLIAGE_ADD;
            HoldButton(0, true);
        }
        void TearDown() override
        {
            // Empties every marker slot, not just the count, so no marker written here is seen by
            // later tests.
            std::fill(g_FoliageMarkers, g_FoliageMarkers + kMaxFoliageMarkers, FoliageMarker{});
            g_FoliageMarkerCount = 0;
            g_foliagePlacementRadius = m_SavedRadius;
            g_SavedWorldState.CoverageImposterTextureType = m_SavedType;
            g_TeamSpawnSquares[0] = m_SavedSpawns[0];
            g_TeamSpawnSquares[1] = m_SavedSpawns[1];
            EditorToolsTest::TearDown();
        }

        TeamSpawnSquare m_SavedSpawns[2] = {};
        int8_t          m_SavedType = 0;
        float           m_SavedRadius = 0.0f;
    };
}

TEST_F(EditorFoliageBrushTest, AStrokePaintsOneMarkerOfTheChosenCoverageTypeWithinTheRadius)
{
    g_SavedWorldState.CoverageImposterTextureType = 6;
    g_foliagePlacementRadius = 40.0f;
    const D3DXVECTOR3 centre(100.0f, 1523.5f, 200.0f);
    // The stroke is centred on the fixture's pick point, (100, 1523.5, 200).
    UpdateFoliageBrush();
    ASSERT_EQ(g_FoliageMarkerCount, 1);
    const FoliageMarker& m = g_FoliageMarkers[0];
    EXPECT_EQ(m.type, 6);
    EXPECT_EQ(m.y, 1523.5f);
    EXPECT_LE(std::hypot(m.x - centre.x, m.z - centre.z), 40.0f);
    // A second call at the same clock time adds nothing. After 100 ms one more marker is added.
    // After a further 100 ms the remove tool adds none.
    UpdateFoliageBrush();   // within 100 ms of the stroke
    EXPECT_EQ(g_FoliageMarkerCount, 1);
    m_pHarness->Advance(100.0);
    UpdateFoliageBrush();
    EXPECT_EQ(g_FoliageMarkerCount, 2);
    editorTool = EDITOR_TOOL_FOLIAGE_REMOVE;   // the remove tool paints nothing
    m_pHarness->Advance(100.0);
    UpdateFoliageBrush();
    EXPECT_EQ(g_FoliageMarkerCount, 2);
}

TEST_F(EditorFoliageBrushTest, NothingIsPaintedInsideATeamsSpawnSquare)
{
    // A spawn square of 30 cells reaches 400 units each way from its point.
    g_TeamSpawnSquares[1] = { D3DXVECTOR3(100.0f, 1523.5f, 200.0f), kDefaultSpawnCells };
    // Every point within 50 units of the pick lies inside the team's spawn square. The stroke must
    // therefore add no marker and log its failure line.
    g_foliagePlacementRadius = 50.0f;
    UpdateFoliageBrush();
    EXPECT_EQ(g_FoliageMarkerCount, 0);
    EXPECT_TRUE(ConsoleHas("FAILED TO ADD FOLIAGE!"));
}
