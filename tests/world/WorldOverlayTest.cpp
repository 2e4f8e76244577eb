// The world overlay pass on the recording device: what it leaves alone in
// the editor, the device state and the other drawings it runs, the switch
// table of its own groups with their colours, and output free of NaNs.
#include "tests/world/WorldOverlayTestFixture.h"

#include "engine/OrientedBox.h"
#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "render/Lights.h"
#include "render/VisibilityCells.h"
#include "world/GameplayEventTriggers.h"

#include <cstring>
#include <functional>

namespace
{
    OrientedBox UnitBox(const D3DXVECTOR3& centre)
    {
        D3DXMATRIX transform;
        D3DXMatrixTranslation(&transform, centre.x, centre.y, centre.z);
        // A box of size (1, 1, 1), of which each drawn box has 12 edges.
        return OrientedBox(transform, D3DXVECTOR3(1, 1, 1));
    }

    class LightTable
    {
    public:
        // Saves the global light records and zeroes them. The destructor copies them back, so the
        // table is restored even if the test stops early.
        LightTable() { memcpy(m_Saved, g_LightRecords, sizeof m_Saved); memset(g_LightRecords, 0, sizeof m_Saved); }
        ~LightTable() { memcpy(g_LightRecords, m_Saved, sizeof m_Saved); }

    private:
        LightRecord m_Saved[kMaxLights];
    };
}

TEST_F(WorldOverlayTest, InTheEditorNothingIsDrawnAndNoStateChanges)
{
    m_World.editor = true;
    gv_debug_entity_obb = gv_render_debuglines = gv_debug_vehicles = 1.0f;
    Run();
    // In the editor the pass makes no device calls, calls no world service and captures no lines.
    EXPECT_EQ(m_PassCalls, 0u) << m_pHarness->Journal()->Dump();
    EXPECT_TRUE(m_World.calls.empty());
    EXPECT_TRUE(Batches().empty());
}

TEST_F(WorldOverlayTest, WithEverySwitchOffOnlyTheOtherDrawingsRun)
{
    Run();
    // With every switch off, the pass still calls road, navmesh and city in that order, but draws
    // no lines.
    EXPECT_EQ(m_World.calls, (std::vector<std::string>{ "road", "navmesh", "city" }));
    EXPECT_TRUE(Batches().empty());
    CGraphicsJournal& journal = *m_pHarness->Journal();
    EXPECT_EQ(journal.Count("DrawPrimitiveUP"), 0);
    // The device state is set up anyway: the line vertex format, no texture, alpha reference 0,
    // and lighting and depth turned off and later back on.
    const int fvf = journal.Find("SetFVF", { kLineVertexFVF });
    const int lightingOff = journal.Find("SetRenderState", { D3DRS_LIGHTING, 0 });
    const int depthOff = journal.Find("SetRenderState", { D3DRS_ZENABLE, 0 });
    const int lightingOn = journal.Find("SetRenderState", { D3DRS_LIGHTING, 1 });
    const int depthOn = journal.Find("SetRenderState", { D3DRS_ZENABLE, 1 });
    EXPECT_GE(fvf, 0);
    EXPECT_GE(journal.Find("SetTexture", { 0, 0 }), 0);
    EXPECT_GE(journal.Find("SetRenderState", { D3DRS_ALPHAREF, 0 }), 0);
    EXPECT_TRUE(lightingOff >= 0 && depthOff >= 0 && lightingOff < lightingOn && depthOff < depthOn)
        << journal.Dump();

    gv_debug_vehicles = 1.0f;
    Run();
    // The vehicles switch adds its call between road and navmesh.
    EXPECT_EQ(m_World.calls, (std::vector<std::string>{ "road", "vehicles", "navmesh", "city" }));
}

TEST_F(WorldOverlayTest, EachSwitchDrawsItsGroupInItsColours)
{
    LightTable lights;
    CTestEntity vehicle(3);
    // Slot 5 holds an entity, so dragging it draws a marker. Slot 6 is empty and draws nothing.
    m_pHarness->Place(&vehicle, 5, 0, D3DXVECTOR3(40, 0, 0));
    VisibilityCell cell = {};
    cell.box = UnitBox(D3DXVECTOR3(0, 0, 0));
    cell.portalCount = 2;
    // Both portals are unit boxes, so a cell gives 12 lines and its two portals give 24.
    cell.portals[0] = cell.portals[1] = UnitBox(D3DXVECTOR3(3, 0, 0));
    GameplayEventTrigger trigger;
    trigger.m_Box = UnitBox(D3DXVECTOR3(9, 0, 0));

    struct Case
    {
        const char*              name;
        std::function<void()>    arrange;
        std::vector<std::pair<D3DCOLOR, int>> lines;   // colour, count
        int                      draws;                // DrawPrimitiveUP calls
    };
    // Each case gives a name, a setup step, the expected line count per colour and the number of
    // line-list draws.
    const std::vector<Case> kCases = {
        { "drag marker",
          [&] { m_World.dragged = 5; },
          { { kOverlayWhite, 6 }, { kDragLineColour, 1 } }, 1 },
        { "drag of an empty slot",
          [&] { m_World.dragged = 6; }, {}, 0 },
        { "lights 10 and 11, and the lights of an entity",
          [&] {
              gv_debug_lighting = 1.0f;
              g_LightRecords[10].active = g_LightRecords[11].active = 1;
              m_World.firstLight = 10;
              m_World.secondLight = 11;
          },
          { { kLowLightCrossColour, 3 }, { kHighLightCrossColour, 3 }, { kOverlayWhite, 2 },
            { kFirstLightLineColour, 1 }, { kSecondLightLineColour, 1 } }, 1 },
        { "lights by the View Elements box",
          [&] { g_LightRecords[3].active = 1; m_World.view.lighting = true; },
          { { kLowLightCrossColour, 3 }, { kOverlayWhite, 1 } }, 1 },
        { "triggers",
          [&] { gv_debug_triggers = 1.0f; g_GameplayEventTriggers.m_Triggers.push_back(trigger); },
          { { kTriggerColour, 12 } }, 1 },
        { "cameras at 0.5",
          [&] { gv_debug_cameras = 0.5f; }, {}, 0 },
        { "cells at 0.5, viewer inside",
          [&] { gv_debug_portals = 0.5f; cell.cameraInside = 1; cell.visible = 1; g_VisibilityCells.push_back(cell); },
          { { kOverlayWhite, 12 }, { kViewerPortalColour, 24 } }, 1 },
        { "cells, visible",
          [&] { m_World.view.cells = true; cell.cameraInside = 0; cell.visible = 1; g_VisibilityCells.push_back(cell); },
          { { kVisibleCellColour, 12 }, { kPortalColour, 24 } }, 1 },
        { "cells, hidden",
          [&] { gv_debug_portals = 1.0f; cell.cameraInside = 0; cell.visible = 0; g_VisibilityCells.push_back(cell); },
          { { kHiddenCellColour, 12 }, { kPortalColour, 24 } }, 1 },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        c.arrange();
        Run();
        int expected = 0;
        for (const auto& [colour, count] : c.lines)
        {
            EXPECT_EQ(CountLines(colour), count) << std::hex << colour;
            expected += count;
        }
        // The total must equal the sum of the listed counts, so any line in an unlisted colour
        // fails the case.
        EXPECT_EQ(TotalLines(), expected);
        // Each case's lines go out in one line-list draw, or in none when nothing is drawn.
        EXPECT_EQ(m_pHarness->Journal()->Count("DrawPrimitiveUP", { D3DPT_LINELIST }), c.draws);
        // Back to every switch off.
        gv_debug_lighting = gv_debug_triggers = gv_debug_cameras = gv_debug_portals = 0.0f;
        // m_World is replaced by a fresh OverlayWorld and the global tables are emptied, so no
        // case sees what an earlier case arranged.
        m_World = OverlayWorld();
        memset(g_LightRecords, 0, sizeof g_LightRecords);
        g_GameplayEventTriggers.m_Triggers.clear();
        g_VisibilityCells.clear();
    }
    gv_debug_cameras = 1.0f;
    Run();
    // With the cameras switch at 1, the Cameras call comes last.
    EXPECT_EQ(m_World.calls.back(), "cameras");
}

TEST_F(WorldOverlayTest, TheClosingGroupDrawsTheCursorTheSamplesAndTheRayTestPoints)
{
    gv_render_debuglines = 2.0f;
    m_World.cursor = D3DXVECTOR3(10, 20, 30);
    // A zero sample has no direction: it is skipped rather than drawn as NaNs.
    m_World.samples = { D3DXVECTOR3(0, 2, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(3, 0, 4) };
    for (int i = 0; i < 10; ++i)
        g_RayTestPoints[i] = D3DXVECTOR3(static_cast<float>(i), 0, 0);
    g_RayTestPointCount = 10;
    Run();
    EXPECT_TRUE(AllFinite());
    EXPECT_EQ(CountLines(kCursorCrossColour), 3);
    // Of the three samples, the zero one is skipped, which leaves two rays.
    EXPECT_EQ(CountLines(kHemisphereRayColour), 2);
    EXPECT_EQ(CountLines(kRayTestTriangleColour), 5);
    EXPECT_EQ(CountLines(kMeshHitCrossColour), 0) << "only at 6";
    const LineVertex* ray = FirstLine(kHemisphereRayColour);
    ASSERT_NE(ray, nullptr);
    // The sample (0, 2, 0) has direction (0, 1, 0). Four units from the cursor's y of 20 gives 24.
    EXPECT_FLOAT_EQ(ray[1].m_vPosition.y, 24.0f);   // four units along the sample
    EXPECT_EQ(g_RayTestPointCount, 0) << "the pass empties the point list";
    // The closing group sends its lines in two line-list draws.
    EXPECT_EQ(m_pHarness->Journal()->Count("DrawPrimitiveUP", { D3DPT_LINELIST }), 2);
}

TEST_F(WorldOverlayTest, AtSixTheMeshHitIsMarkedAndThePointListStartsEmpty)
{
    gv_render_debuglines = 6.0f;
    m_World.meshHit = D3DXVECTOR3(1, 2, 3);
    g_RayTestPointCount = 10;   // left over from tests elsewhere in the frame
    Run();
    EXPECT_EQ(CountLines(kMeshHitCrossColour), 3);
    // At 6 no triangle lines are drawn even though ten points were left over.
    EXPECT_EQ(CountLines(kRayTestTriangleColour), 0);
    EXPECT_TRUE(AllFinite());
}
