// The world editor's object browser over a world the test fills: a press on
// an entity row opens the inspector on it and the header names it; a
// campaign event dragged onto a trigger renames the trigger to the event,
// cut to its length; a drop on an entity is refused; a drop outside the
// panel drops nothing; rows scrolled out of the panel take no press; the
// down arrow scrolls one pixel a frame down to the last row, and a short
// list snaps back to the top.
#include "tests/support/WorldHarness.h"
#include "tests/ui/GUITestSupport.h"

#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "ui/EditorObjectBrowser.h"
#include "ui/EditorServices.h"
#include "ui/MenuWindows.h"
#include "ui/ScreenMessages.h"
#include "world/Campaign.h"
#include "world/WorldTriggers.h"

#include <string>

namespace
{
    class ObjectBrowser : public EntityHarnessTest
    {
    protected:
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            ASSERT_TRUE(m_pHarness->Ready());
            m_pHarness->MakeDescriptionList(kMaxEntityTypes);
            m_SavedTimer = g_Engine.m_pTimer;
            g_Engine.m_pTimer = &m_Clock;
            g_GUIFrameServices.m_pfnGetCursor = [](POINT* out) { *out = TestMouse::cursor; };
            g_GUIFrameServices.m_pfnIsLeftButtonHeld = [] { return TestMouse::held; };
            g_EditorServices.m_pfnSetHoveredEntity = [](int slot) { s_Hovered = slot; };
            lastClickTime = 0.0;
            ClearWorldTriggers();
            ResetCampaign(&g_Campaign);
            g_ObjectBrowser = ObjectBrowserState();
            g_EditorObjectSelection = EditorObjectSelection();
            Gui().CloseAllWindows();
            Gui().OpenMenuWindow(MENU_WINDOW_WORLD_GRAPH, -1.0f, -1.0f);
            m_Slot = Gui().TopmostWindow();
            ASSERT_GE(m_Slot, 0);
        }
        void TearDown() override
        {
            Gui().CloseAllWindows();
            ClearWorldTriggers();
            ResetCampaign(&g_Campaign);
            g_ObjectBrowser = ObjectBrowserState();
            g_EditorObjectSelection = EditorObjectSelection();
            g_EditorSelectionText = "NONE";
            g_EditorServices = kGameEditorServices;
            g_GUIFrameServices = kGameGUIFrameServices;
            g_Engine.m_pTimer = m_SavedTimer;
            EntityHarnessTest::TearDown();
        }
        static CGUI& Gui() { return g_Engine.m_GUI; }

        // One frame of the browser with the mouse at a point of its window.
        void Frame(float dx, float dy, bool held, double advanceMs = 300.0)
        {
            m_Clock.m_Time += advanceMs;
            const CGUIWindow& w = Gui().windows[m_Slot];
            TestMouse::cursor = POINT{ static_cast<int32_t>(w.x + dx), static_cast<int32_t>(w.y + dy) };
            TestMouse::held = held;
            RenderEditorObjectBrowser(false, m_Slot, w.x, w.y);
        }
        // Row r of the first section sits 80 + 13 r below the window's top.
        static float EntityRowY(int row) { return 80.0f + 13.0f * row + 5.0f; }
        // The trigger rows follow the entity rows and the second header.
        static float TriggerRowY(int entityRows, int row) { return 80.0f + 13.0f * entityRows + 2 + 15 + 13.0f * row + 5.0f; }

        static inline int s_Hovered = -2;
        ManualClock m_Clock;
        VX_Timer*   m_SavedTimer = nullptr;
        int         m_Slot = -1;
    };
}

TEST_F(ObjectBrowser, APressOnAnEntityOpensTheInspectorOnIt)
{
    ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    ASSERT_NE(SpawnEntity(40, 7, 1.0f, 2.0f, 3.0f, true), nullptr);
    Frame(100, EntityRowY(1), false);
    EXPECT_EQ(s_Hovered, 40);
    Frame(100, EntityRowY(1), true);
    EXPECT_EQ(g_EditorObjectSelection.kind, kSelectedEntity);
    EXPECT_EQ(g_EditorObjectSelection.index, 40);
    ASSERT_GE(Gui().TopmostWindow(), 0);
    EXPECT_STREQ(Gui().windows[Gui().TopmostWindow()].title, "Object Inspector");
    EXPECT_EQ(ObjectInspectorHeaderText(),
              std::string("Entity (") + GetTextNameFromEntityEnum(7) + ") Index 40");
}

TEST_F(ObjectBrowser, AnEventDroppedOnATriggerRenamesItAndElsewhereIsRefused)
{
    ASSERT_NE(SpawnEntity(5, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    AddWorldTrigger(InitWorldTrigger("Gate", WorldTrigger().m_Transform, D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
    g_Campaign.m_bLoaded = true;
    g_Campaign.m_Missions.resize(1);
    g_Campaign.m_Missions[0].m_Objectives.resize(1);
    g_Campaign.m_Missions[0].m_Objectives[0].m_Triggers.resize(1);
    g_Campaign.m_Missions[0].m_Objectives[0].m_Triggers[0].m_Name = "OpenVault" + std::string(300, 'x');
    // Sections: entities (1 row), triggers (1), camera paths, spawn points
    // (their empty texts), the campaign: four lines, the mission, the objective, the event.
    const float eventY = TriggerRowY(1, 1) + 2 + 15 + 13 + 2 + 15 + 13 + 2 + 15 + 13.0f * 6;

    Frame(100, eventY, true);   // the press on the event starts a drag
    ASSERT_EQ(g_ObjectBrowser.dragging, 1);
    Frame(100, TriggerRowY(1, 0), true, 20.0);
    Frame(100, TriggerRowY(1, 0), false, 20.0);   // the release is the drop
    EXPECT_STREQ(g_szScreenMessage, "SUCESSFULLY associated gameplay event with trigger!");
    EXPECT_EQ(GetWorldTrigger(0)->m_Name, ("OpenVault" + std::string(300, 'x')).substr(0, 127));
    EXPECT_EQ(g_EditorSelectionText, "NONE");

    Frame(100, eventY, true);
    Frame(100, EntityRowY(0), true, 20.0);
    Frame(100, EntityRowY(0), false, 20.0);
    EXPECT_STREQ(g_szScreenMessage, "Cannot Drag-Drop onto this object type!");

    GetWorldTrigger(0)->m_Name = "Gate";
    Frame(100, eventY, true);
    Frame(600, TriggerRowY(1, 0), true, 20.0);    // out of the panel: the drag ends
    Frame(100, TriggerRowY(1, 0), false, 20.0);
    EXPECT_EQ(GetWorldTrigger(0)->m_Name, "Gate");
    EXPECT_EQ(g_ObjectBrowser.dragging, 0);
}

TEST_F(ObjectBrowser, TheDownArrowScrollsToTheLastRowAndShortListsSnapBack)
{
    for (int slot = 100; slot < 160; ++slot)
        ASSERT_NE(SpawnEntity(slot, 3, 10.0f, 2.0f, 30.0f, true), nullptr);
    Frame(-100, -100, false);   // lays the rows out once
    const int content = g_ObjectBrowser.contentHeight;
    ASSERT_GT(content, 326);
    for (int frame = 0; frame < content; ++frame)
        Frame(344, 65 + 316 + 4, true, 16.0);
    EXPECT_EQ(g_ObjectBrowser.scrollOffset, static_cast<double>(326 - content));
    // Row 0 has left the panel: a press where it would be takes nothing.
    Frame(100, EntityRowY(0) + static_cast<float>(g_ObjectBrowser.scrollOffset), true);
    EXPECT_EQ(g_EditorObjectSelection.index, -1);

    RemoveAllEntities();
    Frame(-100, -100, false);
    Frame(-100, -100, false);
    EXPECT_EQ(g_ObjectBrowser.scrollOffset, 0.0);
}
