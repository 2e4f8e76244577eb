// The editor's chrome: the tool table's texts (any unknown number is
// "None"), the menus' hover bounds (edges included, nothing while a window
// is dragged), the title's place, the box colours; and the trigger box
// placed in three clicks, 250 ms apart at least, with positive half extents
// whichever way it is dragged.
#include "editor/EditorInput.h"
#include "editor/EditorMenuBar.h"

#include "editor/WorldEditor.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WorldHarness.h"
#include "world/WorldTriggers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Tools 1 to 10 have names; 0, 11, negative and large numbers all fall back to "None".
TEST(EditorMenuBar, ToolNumbersOutsideTheTableShowNone)
{
    struct Case { int tool; const char* name; };
    const Case cases[] = {
        { -1, "None" }, { 0, "None" }, { 11, "None" }, { 1000, "None" }, { 1, "Terrain Adjust" },
        { 2, "Entity Tool" }, { 8, "Bounding Box Tool" }, { 9, "Pathfinding Tool" }, { 10, "Buildings Tool" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(EditorToolName(c.tool), c.name) << c.tool;
    // An unknown tool number gets the same tooltip as no tool.
    EXPECT_STREQ(EditorToolTip(42), EditorToolTip(-1));
    EXPECT_NE(std::string(EditorToolTip(-1)).find("No tool is selected."), std::string::npos);
}

TEST(EditorMenuBar, AMenuIsHoveredWithinItsBoxEdgesIncludedAndNeverWhileAWindowIsDragged)
{
    struct Case { int x, y; bool dragging, hovered; };
    const int left = 100, width = 30;   // box x from 100 to 100 + 30 + 39
    // Both x edges (100 and 169) count as inside, 99 and 170 do not; y is inside from 0 through
    // 18, so 19 and -1 are out; while dragging, even a point inside is not hovered.
    const Case cases[] = {
        { 100, 0, false, true }, { 169, 18, false, true }, { 170, 10, false, false }, { 99, 10, false, false },
        { 120, 19, false, false }, { 120, -1, false, false }, { 120, 10, true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEditorMenuHovered(left, width, POINT{ c.x, c.y }, c.dragging), c.hovered) << c.x << "," << c.y;
}

TEST(EditorMenuBar, TheTitleKeepsRightOf900AndOnAWideScreenEndsOnePixelFromTheEdge)
{
    // The title starts at the screen width less its width less one pixel, but never left of 900:
    // 1920 − 300 − 1 = 1619, while 1200 gives 899 and so 900.
    EXPECT_EQ(EditorTitleX(800, 300), 900);
    EXPECT_EQ(EditorTitleX(1200, 300), 900);
    EXPECT_EQ(EditorTitleX(1920, 300), 1619);
}

TEST(EditorMenuBar, BoxGreysRoundToBytesAndClamp)
{
    // The fraction is scaled by 255 and rounded to the nearest byte; values outside 0 to 1 clamp
    // to 0 or 255.
    EXPECT_EQ(EditorColourByte(60.0f / 255.0f), 60);
    EXPECT_EQ(EditorColourByte(90.0f / 255.0f), 90);
    EXPECT_EQ(EditorColourByte(20.0f / 255.0f), 20);
    EXPECT_EQ(EditorColourByte(1.5f), 255);
    EXPECT_EQ(EditorColourByte(-0.2f), 0);
}

// Indices 0, 4, 6 and 11 each name the window the menu opens; Exit at index 12 carries an action
// number instead.
TEST(EditorMenuBar, TheMenusOpenTheirWindowsInOrderAndExitLeavesTheEditor)
{
    EXPECT_STREQ(kEditorMenus[0].name, "File");
    EXPECT_EQ(kEditorMenus[0].window, 66);
    EXPECT_STREQ(kEditorMenus[4].name, "Entities");
    EXPECT_EQ(kEditorMenus[4].window, 70);
    EXPECT_STREQ(kEditorMenus[6].name, "Pathfinding");
    EXPECT_EQ(kEditorMenus[6].window, 77);
    EXPECT_STREQ(kEditorMenus[11].name, "Settings");
    EXPECT_EQ(kEditorMenus[11].window, 2);
    EXPECT_STREQ(kEditorMenus[12].name, "Exit");
    EXPECT_EQ(kEditorMenus[12].action, 59);
}

namespace
{
    // Each test starts with no triggers, placement idle (step -1) and the last click far in the
    // past, so the first click is never taken as too soon.
    class TriggerBoxTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            WorldHarnessSettings settings;
            settings.m_bPhysics = false;
            m_pHarness = std::make_unique<CWorldHarness>(settings);
            ClearWorldTriggers();
            g_TriggerBoxPlacement.step = -1;
            g_TriggerBoxPlacement.lastClick = -1.0e9;
            ClearConsole();
        }
        void TearDown() override
        {
            ClearWorldTriggers();
            g_TriggerBoxPlacement.step = -1;
            editorTool = EDITOR_TOOL_NONE;
            m_pHarness.reset();
        }
        std::unique_ptr<CWorldHarness> m_pHarness;
    };
}

TEST_F(TriggerBoxTest, ThreeClicksAddATriggerWithPositiveExtentsWhicheverWayItIsDragged)
{
    const D3DXVECTOR3 first(500.0f, 1523.5f, 300.0f);
    // The first click, with B held, starts a box at this point (step 0) and switches the tool to
    // the bounding box tool.
    UpdateTriggerBoxPlacement(true, true, first, 1000.0);
    EXPECT_EQ(g_TriggerBoxPlacement.step, 0);
    EXPECT_EQ(editorTool, EDITOR_TOOL_BOUNDING_BOX);

    // Dragged toward -x and -z.
    UpdateTriggerBoxPlacement(true, false, D3DXVECTOR3(300.0f, 1523.5f, 200.0f), 1100.0);
    // A reference to the global, so the later checks see the box as each update changes it.
    const OrientedBox& box = g_TriggerBoxPlacement.box;
    EXPECT_EQ(box.halfExtents, D3DXVECTOR3(101.0f, 1.0f, 51.0f));
    EXPECT_EQ(box.transform.m[3][0], 400.0f);
    EXPECT_EQ(box.transform.m[3][2], 250.0f);

    // 200 ms after the first click, so the click is ignored and the step stays 0.
    UpdateTriggerBoxPlacement(true, true, D3DXVECTOR3(300.0f, 1523.5f, 200.0f), 1200.0);   // within 250 ms
    EXPECT_EQ(g_TriggerBoxPlacement.step, 0);
    // Exactly 250 ms after the first click is enough to move on to step 1.
    UpdateTriggerBoxPlacement(true, true, D3DXVECTOR3(300.0f, 1523.5f, 200.0f), 1250.0);
    EXPECT_EQ(g_TriggerBoxPlacement.step, 1);
    UpdateTriggerBoxPlacement(true, false, D3DXVECTOR3(500.0f, 1583.5f, 300.0f), 1300.0);
    EXPECT_EQ(box.halfExtents.y, 10.0f);   // the mean of 0, 30 and 0
    const int before = GetWorldTriggerCount();
    // The third click returns true, appends a trigger named from the new count, reports it on the
    // console and makes the placement idle again.
    EXPECT_TRUE(UpdateTriggerBoxPlacement(true, true, D3DXVECTOR3(500.0f, 1583.5f, 300.0f), 1500.0));
    ASSERT_EQ(GetWorldTriggerCount(), before + 1);
    EXPECT_EQ(GetWorldTrigger(before)->m_Name, "Trigger_" + std::to_string(before + 1));
    EXPECT_GT(GetWorldTrigger(before)->m_Extents.x, 0.0f);
    EXPECT_GT(GetWorldTrigger(before)->m_Extents.z, 0.0f);
    EXPECT_TRUE(ConsoleHas("Added gameplay trigger " + std::to_string(before + 1) + " to world."));
    EXPECT_EQ(g_TriggerBoxPlacement.step, -1);
}

TEST_F(TriggerBoxTest, ReleasingBAbandonsTheBox)
{
    UpdateTriggerBoxPlacement(true, true, D3DXVECTOR3(0.0f, 1523.5f, 0.0f), 1000.0);
    UpdateTriggerBoxPlacement(true, true, D3DXVECTOR3(50.0f, 1523.5f, 0.0f), 1300.0);
    EXPECT_EQ(g_TriggerBoxPlacement.step, 1);
    const int before = GetWorldTriggerCount();
    // Passing false for B while the box is half made drops it: idle again and no trigger added.
    UpdateTriggerBoxPlacement(false, false, D3DXVECTOR3(50.0f, 1523.5f, 0.0f), 1400.0);
    EXPECT_EQ(g_TriggerBoxPlacement.step, -1);
    EXPECT_EQ(GetWorldTriggerCount(), before);
}

TEST_F(TriggerBoxTest, ScreenshotsTakeTheNextUnusedNumberUnderAnyExtension)
{
    // The smallest number with no screenshot file of any extension: 0, 1 and 3 taken gives 2, then
    // 2 taken gives 4.
    EXPECT_EQ(NextEditorScreenshotNumber(), 0);
    m_pHarness->Root().WriteFile("data/screenshots/WorldEditor_Screenshot0.png", "x");
    m_pHarness->Root().WriteFile("data/screenshots/WorldEditor_Screenshot1.bmp", "x");
    m_pHarness->Root().WriteFile("data/screenshots/WorldEditor_Screenshot3.jpg", "x");
    EXPECT_EQ(NextEditorScreenshotNumber(), 2);
    m_pHarness->Root().WriteFile("data/screenshots/WorldEditor_Screenshot2.png", "x");
    EXPECT_EQ(NextEditorScreenshotNumber(), 4);
}
