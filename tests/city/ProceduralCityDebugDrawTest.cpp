// The procedural city's debug drawing: which groups each switch draws, in
// which colours and where, read from the lines handed to the line-list draw.
#include "city/ProceduralCityDebugDraw.h"

#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/city/DebugLineCapture.h"
#include "world/LineLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
    // Packed ARGB colours the drawing is expected to emit. Lines are told apart by colour alone,
    // so each group a test counts needs a colour that no other enabled group uses.
    const D3DCOLOR kWhite         = 0xFFFFFFFFu;
    const D3DCOLOR kVehicle       = 0xFF80C8FFu;
    const D3DCOLOR kCivilian      = 0xFFFFC880u;
    const D3DCOLOR kHumanLink     = 0x80FFC880u;
    const D3DCOLOR kCursorLot     = 0x80FFFFFFu;
    const D3DCOLOR kRed           = 0xFFFF0000u;
    const D3DCOLOR kYellow        = 0xFFFFFF00u;
    const D3DCOLOR kGreen         = 0xFF00FF00u;

    // Everything the capture receives during a test. SetUp clears both, so each test starts with
    // no lines and no draws.
    std::vector<DebugLine>    g_Lines;
    std::vector<int32_t> g_DrawSizes;   // lines per draw

    // Stands in for the line-list draw. Each call is one hand-over of `lines` lines of two
    // vertices each; it is recorded once as a size for the overflow check and once as decoded
    // lines.
    void Capture(const LineVertex* vertices, int32_t lines)
    {
        g_DrawSizes.push_back(lines);
        AppendDebugLines(vertices, lines, &g_Lines);
    }

    // Editor state read back through the debug services. SetUp resets it to all false, so only the
    // editor test opens the city window.
    struct Editor
    {
        bool cityWindow = false;
        bool lots = false;
        bool footprints = false;
        bool cursor = false;
        float cursorX = 0.0f;
        float cursorZ = 0.0f;
    };
    Editor g_Editor;

    // Puts the viewer at x 100, z -200. Its height of 50 does not carry into the rings, which the
    // ring test expects at 1523.5.
    void Viewer(D3DXVECTOR3* p) { *p = D3DXVECTOR3(100.0f, 50.0f, -200.0f); }
    // Writes the cursor position even when it reports that there is no cursor.
    bool Cursor(float* x, float* z)
    {
        *x = g_Editor.cursorX;
        *z = g_Editor.cursorZ;
        return g_Editor.cursor;
    }
    bool CityWindow() { return g_Editor.cityWindow; }
    bool LotsBox() { return g_Editor.lots; }
    bool FootprintsBox() { return g_Editor.footprints; }

    // Allows 0.01 on each axis, enough to absorb float error from rotations and matrix transforms.
    bool Near(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
    }

    // Builds a square lot with corners in order from (x0, z0) and bounds padded 5 beyond the
    // outline on every side. The cursor test relies on that padding: lot 1's bounds run from -5 to
    // 105.
    CityLot SquareLot(float x0, float z0, float side, const D3DXCOLOR& colour)
    {
        CityLot lot{};
        lot.points = { { x0, z0 }, { x0 + side, z0 }, { x0 + side, z0 + side }, { x0, z0 + side } };
        lot.color = colour;
        lot.minX = x0 - 5.0f;
        lot.minZ = z0 - 5.0f;
        lot.maxX = x0 + side + 5.0f;
        lot.maxZ = z0 + side + 5.0f;
        return lot;
    }

    class ProceduralCityDebugDrawTest : public testing::Test
    {
    protected:
        // Saves every switch before zeroing it, so TearDown can restore them by position. The
        // population distances are then set to 2000 and 200, because the ring test derives its
        // radii from them.
        void SetUp() override
        {
            for (float* v : Switches())
                m_Saved.push_back(*v);
            for (float* v : Switches())
                *v = 0.0f;
            gv_traffic_vehicle_population_distance = 2000.0f;
            gv_traffic_civilian_population_distance = 200.0f;
            // Routes line-list draws to Capture, and the viewer, cursor and editor queries to the
            // fakes above. TearDown puts the game's services back.
            g_LineListServices = { &Capture };
            g_ProceduralCityDebugServices = { &Viewer, &Cursor, &CityWindow, &LotsBox, &FootprintsBox };
            g_Editor = Editor();
            g_Lines.clear();
            g_DrawSizes.clear();
            EmptyCity();
        }

        // Restores by index, which works only while Switches() returns the same list in the same
        // order on every call.
        void TearDown() override
        {
            for (size_t i = 0; i < Switches().size(); ++i)
                *Switches()[i] = m_Saved[i];
            g_LineListServices = kDefaultLineListServices;
            g_ProceduralCityDebugServices = kGameProceduralCityDebugServices;
            EmptyCity();
        }

        // Holds the four debug levels and the two population distances. Each test turns on only
        // the switches it checks.
        static std::vector<float*> Switches()
        {
            return { &gv_debug_dynamic_traffic, &gv_debug_traffic_light_controllers, &gv_debug_human_and_vehicle_nodes,
                     &gv_debug_procedural_city, &gv_traffic_vehicle_population_distance,
                     &gv_traffic_civilian_population_distance };
        }

        // A LargestLotIndex of -1 marks that no lot is the land outside the roads.
        static void EmptyCity()
        {
            g_HumanNodes.clear();
            g_VehicleNodes.clear();
            g_TrafficLightControllers.clear();
            g_CityLots.clear();
            g_ProceduralBuildings.clear();
            g_RoadIntersections.clear();
            LargestLotIndex = -1;
        }

        // Two pedestrian nodes linked both ways, and three vehicle nodes on
        // sides 1, 2 and 7: the first linked forward to the second, the
        // second back to the first, the third forward to the first.
        static void AddNodes()
        {
            HumanNode h{};
            h.forwardNode = 1;
            h.backwardNode = -1;
            h.x = 10.0f;
            h.y = 1523.5f;
            g_HumanNodes.push_back(h);
            h.forwardNode = -1;
            h.backwardNode = 0;
            h.x = 20.0f;
            g_HumanNodes.push_back(h);

            // The vehicle nodes keep x at 0 and differ only in z (0, 30 and 60), so their crosses
            // and links never coincide.
            VehicleNode v{};
            v.y = 1523.5f;
            v.forwardNode = 1;
            v.backwardNode = -1;
            v.side = 1;
            g_VehicleNodes.push_back(v);
            v.z = 30.0f;
            v.forwardNode = -1;
            v.backwardNode = 0;
            v.side = 2;
            g_VehicleNodes.push_back(v);
            v.z = 60.0f;
            v.backwardNode = -1;
            v.side = 7;
            v.forwardNode = 0;
            g_VehicleNodes.push_back(v);
        }

        // Lots: 0 is the land outside the roads; 1 a square with one sub-lot
        // and two triangles; 2 a lot of a single point.
        static void AddLots()
        {
            // Lot 0 is 10000 on a side and is set as LargestLotIndex. The lot tests expect its
            // blue lines never to appear, even though its bounds contain every cursor position
            // used.
            CityLot outside = SquareLot(-5000.0f, -5000.0f, 10000.0f, D3DXCOLOR(0.0f, 0.0f, 1.0f, 1.0f));
            g_CityLots.push_back(outside);
            LargestLotIndex = 0;
            CityLot lot = SquareLot(0.0f, 0.0f, 100.0f, D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
            CitySubLot sub{};
            sub.points = { { 10.0f, 10.0f }, { 40.0f, 10.0f }, { 40.0f, 40.0f } };
            sub.color = D3DXCOLOR(0.0f, 1.0f, 0.0f, 1.0f);
            lot.subLots.push_back(sub);
            lot.triangles.push_back({ { { 0.0f, 0.0f }, { 100.0f, 0.0f }, { 100.0f, 100.0f } } });
            lot.triangles.push_back({ { { 0.0f, 0.0f }, { 100.0f, 100.0f }, { 0.0f, 100.0f } } });
            // One cross street along z 50 from x 0 to 100, with 30 as its last value. The cursor
            // test expects strip edges 30 either side of it, at z 20 and z 80.
            lot.crossStreets.push_back({ 0.0f, 50.0f, 100.0f, 50.0f, 30.0f });
            g_CityLots.push_back(lot);
            CityLot point = SquareLot(500.0f, 500.0f, 10.0f, D3DXCOLOR(1.0f, 0.0f, 1.0f, 1.0f));
            // Cut to a single point, so its outline yields no line. Its one point cross is 3 of
            // the 15 cross lines the lot test expects at level 2.
            point.points.resize(1);
            g_CityLots.push_back(point);
        }

        static void AddBuilding()
        {
            ProceduralBuilding b{};
            b.x = 200.0f;
            b.y = 1523.5f;
            b.z = 300.0f;
            // Size 40 on each axis. The footprint test expects half of it, 20, along each local
            // axis from the centre.
            b.scale = D3DXVECTOR3(40.0f, 40.0f, 40.0f);
            b.angle = 90.0f;
            g_ProceduralBuildings.push_back(b);
        }

        std::vector<float> m_Saved;
    };
}

// Every kind of content is present, so anything drawn regardless of the switches would show up as
// a line, a draw call or a leftover line count.
TEST_F(ProceduralCityDebugDrawTest, WithEverySwitchOffNothingIsDrawn)
{
    AddNodes();
    AddLots();
    AddBuilding();
    g_TrafficLightControllers.push_back(TrafficLightController{});
    DrawProceduralCityDebug();
    EXPECT_TRUE(g_Lines.empty());
    EXPECT_TRUE(g_DrawSizes.empty());
    EXPECT_EQ(g_CityDebugLineCount, 0);
}

TEST_F(ProceduralCityDebugDrawTest, PopulationRingsCircleTheViewerAtBothDistancesAndTheirRims)
{
    // Dynamic traffic alone draws four circles around the viewer: one at each population distance
    // and a smaller rim inside each.
    gv_debug_dynamic_traffic = 1.0f;
    DrawProceduralCityDebug();
    ASSERT_EQ(g_Lines.size(), 4u * kCityDebugCircleChords);
    const std::map<D3DCOLOR, int> counts = CountByColour(g_Lines);
    EXPECT_EQ(counts.at(kVehicle), 2 * kCityDebugCircleChords);
    EXPECT_EQ(counts.at(kCivilian), 2 * kCityDebugCircleChords);
    // The circles come in this order: vehicle distance, its rim, civilian distance, its rim. The
    // rims of 1850 and 180 are what the drawing yields for distances of 2000 and 200.
    const float radii[4] = { 2000.0f, 1850.0f, 200.0f, 180.0f };
    for (int circle = 0; circle < 4; ++circle)
        for (int i = 0; i < kCityDebugCircleChords; ++i)
        {
            const DebugLine& line = g_Lines[circle * kCityDebugCircleChords + i];
            EXPECT_FLOAT_EQ(line.from.y, 1523.5f);
            // Measures the radius from the viewer's x 100 and z -200, using the end point of each
            // chord.
            const float r = std::hypot(line.to.x - 100.0f, line.to.z + 200.0f);
            EXPECT_NEAR(r, radii[circle], 0.05f) << circle << " " << i;
        }
    // The first chord runs from 4 degrees back to 0.
    EXPECT_TRUE(Near(g_Lines[0].to, D3DXVECTOR3(2100.0f, 1523.5f, -200.0f)));
}

TEST_F(ProceduralCityDebugDrawTest, TrafficLightsShowTheirStateFromStopZoneToTheLitLamp)
{
    RoadIntersection junction{};
    junction.position = D3DXVECTOR3(500.0f, 1523.5f, 500.0f);
    g_RoadIntersections.push_back(junction);
    TrafficLightController controller{};
    controller.intersectionIndex = 0;
    controller.lightCount = 4;
    // State 9 matches no named state; the expected counts draw it white.
    const int32_t states[4] = { kTrafficLightRed, kTrafficLightYellow, kTrafficLightGreen, 9 };
    for (int i = 0; i < 4; ++i)
    {
        TrafficLight& light = controller.lights[i];
        light.state = states[i];
        light.lampCount = 2;
        // Light i has lamps at x 10i with heights 1540 and 1545. Its stop zone is centred at (10i,
        // 1523.5, 0) through the translation row of an identity matrix.
        light.lamps[0] = D3DXVECTOR3(10.0f * i, 1540.0f, 0.0f);
        light.lamps[1] = D3DXVECTOR3(10.0f * i, 1545.0f, 0.0f);
        D3DXMatrixIdentity(&light.stopZoneTransform);
        light.stopZoneTransform.m[3][0] = 10.0f * i;
        light.stopZoneTransform.m[3][1] = 1523.5f;
        light.stopZoneHalfExtents = D3DXVECTOR3(4.0f, 1.0f, 2.0f);
    }
    // A controller without an intersection, and one whose index is not one.
    g_TrafficLightControllers.push_back(controller);
    controller.intersectionIndex = -1;
    g_TrafficLightControllers.push_back(controller);
    controller.intersectionIndex = 5;
    controller.lightCount = 0;
    g_TrafficLightControllers.push_back(controller);

    gv_debug_traffic_light_controllers = 1.0f;
    DrawProceduralCityDebug();
    const std::map<D3DCOLOR, int> counts = CountByColour(g_Lines);
    // Each colour gets 2 lines plus the 12 edges of its zone box, enough for one light. If the
    // controller with index -1 drew its identical lights, every total would double, so only the
    // first controller's lights are drawn.
    EXPECT_EQ(counts.at(kRed), 2 + 12);
    EXPECT_EQ(counts.at(kYellow), 2 + 12);
    EXPECT_EQ(counts.at(kGreen), 2 + 12);
    EXPECT_EQ(counts.at(kWhite), 3 + 2 + 12);   // the junction's cross and the unknown state

    // Lamp lines start at the zone's centre; yellow ends 2.5 lower, green 5.
    const float drops[3] = { 0.0f, 2.5f, 5.0f };
    const D3DCOLOR colours[3] = { kRed, kYellow, kGreen };
    for (int i = 0; i < 3; ++i)
    {
        bool found = false;
        for (const DebugLine& line : g_Lines)
            found = found || (line.colour == colours[i] && Near(line.from, D3DXVECTOR3(10.0f * i, 1523.5f, 0.0f)) &&
                              Near(line.to, D3DXVECTOR3(10.0f * i, 1540.0f - drops[i], 0.0f)));
        EXPECT_TRUE(found) << i;
    }
    // The zone's edges join its corners, its half extents about the centre.
    for (const DebugLine& line : g_Lines)
        if (line.colour == kRed && !Near(line.from, D3DXVECTOR3(0.0f, 1523.5f, 0.0f)))
        {
            EXPECT_FLOAT_EQ(std::fabs(line.from.x), 4.0f);
            EXPECT_FLOAT_EQ(std::fabs(line.from.z), 2.0f);
            EXPECT_FLOAT_EQ(std::fabs(line.from.y - 1523.5f), 1.0f);
        }
}

TEST_F(ProceduralCityDebugDrawTest, NodeLevelsChooseCrossesLinksOrBoth)
{
    struct Case
    {
        float level;
        int   humanCrossLines;
        int   vehicleCrossLines;
        int   humanLinks;
        int   sideLinks;   // green, red and white links of the vehicle nodes
    };
    // Two pedestrian nodes give 6 cross lines and three vehicle nodes give 9. Each node draws one
    // link per valid neighbour, giving 2 pedestrian links and 3 vehicle links. Level 4 draws the
    // same as level 2, and the fractional level 1.5 draws neither crosses nor links.
    const Case cases[] = {
        { 1.0f, 6, 9, 0, 0 },
        { 2.0f, 0, 0, 2, 3 },
        { 3.0f, 6, 9, 2, 3 },
        { 4.0f, 0, 0, 2, 3 },
        { 1.5f, 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        // Each case rebuilds the nodes and clears the lines, so counts do not pile up across
        // levels.
        EmptyCity();
        AddNodes();
        g_Lines.clear();
        gv_debug_human_and_vehicle_nodes = c.level;
        DrawProceduralCityDebug();
        std::map<D3DCOLOR, int> counts = CountByColour(g_Lines);
        EXPECT_EQ(counts[kCivilian], c.humanCrossLines) << c.level;
        EXPECT_EQ(counts[kVehicle], c.vehicleCrossLines) << c.level;
        EXPECT_EQ(counts[kHumanLink], c.humanLinks) << c.level;
        // Side 1 green and side 2 red at alpha 128; side 7 opaque white.
        EXPECT_EQ(counts[0x8000FF00u] + counts[0x80FF0000u] + counts[kWhite], c.sideLinks) << c.level;
        EXPECT_EQ(counts[0x8000FF00u], c.sideLinks > 0 ? 1 : 0) << c.level;
        EXPECT_EQ(counts[0x80FF0000u], c.sideLinks > 0 ? 1 : 0) << c.level;
    }
}

TEST_F(ProceduralCityDebugDrawTest, LinksOutsideTheNodeTableAreNotDrawn)
{
    AddNodes();
    // Vehicle node 1 loses both links, since 3 is one past the table and -7 is negative.
    // Pedestrian node 0's forward link points far past the end.
    g_VehicleNodes[1].forwardNode = 3;
    g_VehicleNodes[1].backwardNode = -7;
    g_HumanNodes[0].forwardNode = 100000;
    gv_debug_human_and_vehicle_nodes = 2.0f;
    DrawProceduralCityDebug();
    std::map<D3DCOLOR, int> counts = CountByColour(g_Lines);
    // Only pedestrian node 1's backward link to node 0 survives. Node 1 was the only side-2 node,
    // so no red is left, while the forward links of nodes 0 and 2 remain.
    EXPECT_EQ(counts[kHumanLink], 1);
    EXPECT_EQ(counts[0x80FF0000u], 0);
    EXPECT_EQ(counts[0x8000FF00u] + counts[kWhite], 2);
}

TEST_F(ProceduralCityDebugDrawTest, LotLevelsDrawOutlinesPointsSubLotsTrianglesOrBuildings)
{
    struct Case
    {
        float level;
        int   outlineLines;    // red: the square's outline (4) and triangles (6)
        int   pointCrossLines; // white crosses at the outline points (both lots)
        int   subLotLines;     // green
        int   buildingLines;   // white: the cross (3) and the footprint (4)
    };
    // Level 1 outlines lot 1 with 4 edges. Level 2 adds a 3-line cross at each outline point: 4 on
    // lot 1 and the single point of lot 2, 15 lines. Level 3 draws only the sub-lot's 3 edges,
    // level 4 only the two triangles' 6 edges, and level 5 only the building.
    const Case cases[] = {
        { 1.0f, 4, 0, 0, 0 },
        { 2.0f, 4, 15, 0, 0 },
        { 3.0f, 0, 0, 3, 0 },
        { 4.0f, 6, 0, 0, 0 },
        { 5.0f, 0, 0, 0, 7 },
    };
    for (const Case& c : cases)
    {
        EmptyCity();
        AddLots();
        AddBuilding();
        g_Lines.clear();
        gv_debug_procedural_city = c.level;
        DrawProceduralCityDebug();
        std::map<D3DCOLOR, int> counts = CountByColour(g_Lines);
        EXPECT_EQ(counts[0xFFFF0000u], c.outlineLines) << c.level;
        EXPECT_EQ(counts[kWhite], c.pointCrossLines + c.buildingLines) << c.level;
        EXPECT_EQ(counts[0xFF00FF00u], c.subLotLines) << c.level;
        EXPECT_EQ(counts[0xFF0000FFu], 0) << c.level;   // the land outside the roads is never drawn
        EXPECT_EQ(counts[0xFFFF00FFu], 0) << c.level;   // a single point has no line
    }
}

TEST_F(ProceduralCityDebugDrawTest, TheLotUnderTheCursorShowsItsBoundsAndCrossStreets)
{
    AddLots();
    // At level 2 the cursor at (50, 20) lies inside both lot 1's bounds and lot 0's. Only lot 1 is
    // highlighted, with 4 lines.
    gv_debug_procedural_city = 2.0f;
    g_Editor.cursor = true;
    g_Editor.cursorX = 50.0f;
    g_Editor.cursorZ = 20.0f;
    DrawProceduralCityDebug();
    std::map<D3DCOLOR, int> counts = CountByColour(g_Lines);
    EXPECT_EQ(counts[kCursorLot], 4);
    // The strip's edges, 30 either side of the street, at the cursor height.
    int strips = 0;
    for (const DebugLine& line : g_Lines)
        if (line.colour == kWhite && line.from.y == kCityDebugCursorHeight)
        {
            ++strips;
            EXPECT_FLOAT_EQ(std::fabs(line.from.z - 50.0f), 30.0f);
            EXPECT_FLOAT_EQ(line.from.z, line.to.z);
        }
    EXPECT_EQ(strips, 2);

    // Outside every lot: no highlight.
    g_Lines.clear();
    // x 150 lies past lot 1's padded bound of 105 but still inside lot 0's, and lot 0 is never
    // highlighted.
    g_Editor.cursorX = 150.0f;
    DrawProceduralCityDebug();
    EXPECT_EQ(CountByColour(g_Lines)[kCursorLot], 0);
}

TEST_F(ProceduralCityDebugDrawTest, BuildingFootprintIsTheTurnedSquareOfItsSize)
{
    AddBuilding();
    g_ProceduralBuildings[0].angle = 45.0f;
    gv_debug_procedural_city = 5.0f;
    DrawProceduralCityDebug();
    ASSERT_EQ(g_Lines.size(), 7u);
    // Turned 45 degrees, the corners lie on the axes through the centre, 20 x sqrt 2 away.
    for (size_t i = 3; i < 7; ++i)
    {
        const float dx = g_Lines[i].from.x - 200.0f, dz = g_Lines[i].from.z - 300.0f;
        EXPECT_NEAR(std::hypot(dx, dz), 20.0f * std::sqrt(2.0f), 0.01f);
        EXPECT_NEAR(std::min(std::fabs(dx), std::fabs(dz)), 0.0f, 0.01f);
    }
}

TEST_F(ProceduralCityDebugDrawTest, InTheEditorsCityWindowTheCheckBoxesDecide)
{
    struct Case
    {
        float level;
        bool  lots;
        bool  footprints;
        int   outline;     // red
        int   subLot;      // green
        int   building;    // white
    };
    // In the city window the level alone no longer decides. At level 0 the footprints box draws
    // the building, and the lots box draws the outline and the sub-lot. At level 3 the lots box
    // yields only the sub-lot.
    const Case cases[] = {
        { 5.0f, false, false, 0, 0, 0 },   // footprints clear: no buildings even at level 5
        { 0.0f, false, true, 0, 0, 7 },
        { 0.0f, true, false, 4, 3, 0 },
        { 3.0f, true, false, 0, 3, 0 },
    };
    for (const Case& c : cases)
    {
        EmptyCity();
        AddLots();
        AddBuilding();
        g_Lines.clear();
        g_Editor.cityWindow = true;
        g_Editor.lots = c.lots;
        g_Editor.footprints = c.footprints;
        gv_debug_procedural_city = c.level;
        DrawProceduralCityDebug();
        std::map<D3DCOLOR, int> counts = CountByColour(g_Lines);
        EXPECT_EQ(counts[0xFFFF0000u], c.outline) << c.level << c.lots << c.footprints;
        EXPECT_EQ(counts[0xFF00FF00u], c.subLot) << c.level << c.lots << c.footprints;
        EXPECT_EQ(counts[kWhite], c.building) << c.level << c.lots << c.footprints;
    }
}

TEST_F(ProceduralCityDebugDrawTest, ALargeNodeTableIsDrawnWholeInListsThatNeverOverflow)
{
    // Each node draws a 3-line cross of 6 vertices; links are turned off by setting both to -1.
    const int nodes = 9000;   // 54,000 cross vertices
    for (int i = 0; i < nodes; ++i)
    {
        VehicleNode v{};
        v.x = static_cast<float>(i);
        v.forwardNode = -1;
        v.backwardNode = -1;
        g_VehicleNodes.push_back(v);
    }
    gv_debug_human_and_vehicle_nodes = 1.0f;
    DrawProceduralCityDebug();
    // Every cross must arrive, 27000 lines in all.
    EXPECT_EQ(static_cast<int>(g_Lines.size()), 3 * nodes);
    // 54000 vertices cannot go in one hand-over, so at least three draws are expected.
    ASSERT_GE(g_DrawSizes.size(), 3u);
    for (int32_t lines : g_DrawSizes)
        EXPECT_LE(2 * lines, kCityDebugFlushVertices + 6);
    // The last partial list is handed over as well, leaving the count at zero.
    EXPECT_EQ(g_CityDebugLineCount, 0);
}

TEST_F(ProceduralCityDebugDrawTest, ColourComponentsAreClampedAndRounded)
{
    struct Case
    {
        float    r, g, b, a;
        D3DCOLOR packed;
    };
    // Each component is clamped to 0..1, scaled by 255 and rounded. 0.5 gives 127.5, rounded to
    // 0x80. 2 clamps to 0xFF and -1 to 0. 0.995 gives 253.7, rounded to 0xFE. 0.001 and 0.0019
    // fall under 0.5 and give 0.
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f, 1.0f, 0xFFFF0000u },
        { 2.0f, -1.0f, 0.5f, 0.5f, 0x80FF0080u },
        { 0.001f, 0.995f, 0.0019f, 1.0f, 0xFF00FE00u },
        { 0.5019608f, 0.7843137f, 1.0f, 0.5f, 0x8080C8FFu },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CityDebugColour(c.r, c.g, c.b, c.a), c.packed) << c.r << " " << c.g << " " << c.b << " " << c.a;
}
