/*
 * Checks the road network's debug drawing through a captured hand-over. SetUp swaps
 * g_RoadDebugServices for functions that read the cursor and camera from a Capture and decode each
 * flushed vertex list into lines. Roads come from path strings loaded through RoadPlanFixture.
 * Each test counts lines per colour to see which groups gv_debug_roads, g_bRoadToolDetail and the
 * road tool's box flags produce. The circle helper is checked directly on g_RoadDebugLines, and
 * the default hand-over against a recording device.
 */
#include "city/RoadDebugDraw.h"

#include "tests/city/DebugLineCapture.h"
#include "tests/city/RoadPlanFixture.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
    // Packed ARGB colours. The level table counts each group by its colour alone, so shared
    // colours are summed in the expectations.
    const D3DCOLOR kWhite      = 0xFFFFFFFFu;
    const D3DCOLOR kLightRed   = 0xFFFF8080u;
    const D3DCOLOR kGreen      = 0xFF00FF00u;
    const D3DCOLOR kLightGreen = 0xFF80FF80u;
    const D3DCOLOR kMagenta    = 0xFFFF00FFu;
    const D3DCOLOR kBlue       = 0xFF0000FFu;
    const D3DCOLOR kCyan       = 0xFF00FFFFu;
    const D3DCOLOR kYellow     = 0xFFFFFF00u;

    // What the drawing hands over, flush by flush, and what it reads of its
    // neighbours.
    struct Capture
    {
        // Keeps one entry per hand-over, so tests can check both totals and the size of each
        // flush.
        std::vector<std::vector<DebugLine>> flushes;
        bool                           hasCursor = false;
        float                          cursorX = 0.0f, cursorZ = 0.0f;
        D3DXVECTOR3                    camera;
    };
    Capture* g_Capture = nullptr;

    // These read through g_Capture, which points at the fixture's member only between SetUp and
    // TearDown.
    bool CaptureCursor(float* x, float* z)
    {
        *x = g_Capture->cursorX;
        *z = g_Capture->cursorZ;
        return g_Capture->hasCursor;
    }
    void CaptureCamera(D3DXVECTOR3* position) { *position = g_Capture->camera; }
    // Here the count is of vertices and is halved into lines, unlike the city capture, which
    // receives a line count.
    void CaptureLines(const LineVertex* vertices, int32_t count)
    {
        std::vector<DebugLine> lines;
        AppendDebugLines(vertices, count / 2, &lines);
        g_Capture->flushes.push_back(lines);
    }

    class RoadDebugDrawTest : public RoadPlanFixture
    {
    protected:
        void SetUp() override
        {
            // Runs the base SetUp first, then saves and replaces the debug switches. Setting
            // g_bRoadToolDetail makes the drawing visit every sample.
            RoadPlanFixture::SetUp();
            m_SavedLevel = gv_debug_roads;
            m_SavedDetail = g_bRoadToolDetail;
            g_Capture = &m_Capture;
            g_RoadDebugServices = {&CaptureCursor, &CaptureCamera, &CaptureLines};
            g_RoadDebugLineCount = 0;
            g_bRoadToolDetail = true;
            UseUnitMapping();
        }
        void TearDown() override
        {
            g_RoadDebugServices = kDefaultRoadDebugServices;
            g_Capture = nullptr;
            gv_debug_roads = m_SavedLevel;
            g_bRoadToolDetail = m_SavedDetail;
            g_RoadDebugLineCount = 0;
            RoadPlanFixture::TearDown();
        }

        // Clears earlier flushes so each call's counts stand alone, then tallies colours across
        // all flushes.
        std::map<D3DCOLOR, int> Draw(float level)
        {
            m_Capture.flushes.clear();
            gv_debug_roads = level;
            DrawRoadNetworkDebug();
            return CountByColour(AllLines());
        }

        std::vector<DebugLine> AllLines() const
        {
            std::vector<DebugLine> all;
            for (const std::vector<DebugLine>& flush : m_Capture.flushes)
                all.insert(all.end(), flush.begin(), flush.end());
            return all;
        }

        Capture m_Capture;

    private:
        float m_SavedLevel = 0.0f;
        bool  m_SavedDetail = true;
    };

    // Two roads of one segment each crossing once at the origin.
    const std::vector<std::string> kCross = {"M-500,0 C-150,0 200,0 540,0", "M0,-500 C0,-150 0,200 0,530"};

    // Per segment with every sample visited: 41 centre lines (21 of them at
    // even samples), a cross of 3, 39 edge lines per side, 80 side entries.
    struct Groups
    {
        // Marks which groups a level should draw: centre lines with crosses, edges, side entries,
        // road boxes, and the intersection's circle, exits and corners.
        bool centre, edges, sides, boxes, intersections;
    };

    struct LevelCase
    {
        float       level;
        Groups      groups;
        const char* why;
    };
}

TEST_F(RoadDebugDrawTest, LevelsChooseWhatIsDrawn)
{
    ASSERT_TRUE(LoadPaths(kCross));
    ASSERT_EQ(g_RoadIntersections.size(), 1u);
    const RoadIntersection& n = g_RoadIntersections[0];
    // The cursor line runs far from the intersection: it crosses no circle.
    m_Capture.hasCursor = true;
    m_Capture.cursorX = 2000.0f;
    m_Capture.cursorZ = 2000.0f;
    m_Capture.camera = D3DXVECTOR3(2500.0f, 300.0f, 2100.0f);

    // 1.5 draws as 1 and 2.5 as 3, so a fractional level takes the groups of the whole level next
    // to it in each case shown. Zero and negative levels draw nothing.
    const LevelCase kCases[] = {
        {0.0f, {false, false, false, false, false}, "off"},
        {-1.0f, {false, false, false, false, false}, "below 0: off"},
        {1.0f, {true, true, false, false, true}, "centre lines, crosses, edges, intersections"},
        {1.5f, {true, true, false, false, true}, "boxes only from 2"},
        {2.0f, {true, true, true, true, true}, "and road boxes and side entries"},
        {2.5f, {true, true, true, false, false}, "above 2: no boxes, no intersections"},
        {3.0f, {true, true, true, false, false}, "side entries and edges, no intersections"},
        {4.0f, {true, true, false, false, false}, "centre lines, crosses and edges"},
        {5.0f, {true, false, false, false, false}, "centre lines and crosses"},
    };
    // kCross loads two roads of one segment each.
    const int segments = 2;
    for (const LevelCase& c : kCases)
    {
        std::map<D3DCOLOR, int> counts = Draw(c.level);
        const Groups& g = c.groups;
        const int circle = g.intersections ? kRoadDebugCircleLines : 0;
        EXPECT_EQ(counts[kLightRed], g.centre ? 21 * segments : 0) << c.why;
        // White holds the 20 odd-sample centre lines and the 3-line cross of each segment, plus
        // the cursor line when the intersection is drawn. At level 1 that is 2 x 23 + 1 = 47.
        EXPECT_EQ(counts[kWhite], g.centre ? (20 + 3) * segments + (g.intersections ? 1 : 0) : 0) << c.why;
        // Green mixes left edges with the intersection circle, and magenta mixes right edges with
        // one line per exit.
        EXPECT_EQ(counts[kGreen], (g.edges ? 39 * segments : 0) + circle) << c.why;
        EXPECT_EQ(counts[kMagenta], (g.edges ? 39 * segments : 0) + (g.intersections ? n.exitCount : 0)) << c.why;
        EXPECT_EQ(counts[kBlue], g.sides ? 80 * segments : 0) << c.why;
        EXPECT_EQ(counts[kLightGreen], g.boxes ? 4 * 2 : 0) << c.why;
        EXPECT_EQ(counts[kCyan], g.intersections ? 3 * n.cornerCount : 0) << c.why;
        EXPECT_EQ(counts[kYellow], g.intersections ? 3 * n.exitCount : 0) << c.why;
        EXPECT_EQ(g_RoadDebugLineCount, 0) << c.why;   // every list handed over and emptied
        // When nothing is drawn no flush happens at all, not even an empty one.
        if (!g.centre)
            EXPECT_TRUE(m_Capture.flushes.empty()) << c.why;
    }
}

TEST_F(RoadDebugDrawTest, CoarseStepVisitsEveryFortiethSample)
{
    ASSERT_TRUE(LoadPaths({kCross[0]}));
    // With detail off the drawing steps 40 samples at a time. One segment then visits only samples
    // 0 and 40, and groups that stop below sample 39 or 40 keep sample 0 alone.
    g_bRoadToolDetail = false;
    std::map<D3DCOLOR, int> counts = Draw(2.0f);
    EXPECT_EQ(counts[kLightRed], 2);   // samples 0 and 40
    EXPECT_EQ(counts[kWhite], 3);      // the segment's cross
    EXPECT_EQ(counts[kGreen], 1);      // edges below sample 39: sample 0 only
    EXPECT_EQ(counts[kBlue], 2);       // side entries below sample 40: sample 0 only
}

// The road tool's two boxes add the roads' (light green) and the segments'
// (green) bounds at the levels that draw bounds at all.
TEST_F(RoadDebugDrawTest, TheRoadToolsBoxViewsAddBoundsWhereBoundsAreDrawn)
{
    ASSERT_TRUE(LoadPaths({kCross[0]}));   // one road of one segment
    struct Case
    {
        bool        roadBox, splineBox;
        float       level;
        int         roadLines, segmentLines;   // beyond what the level draws alone
        const char* why;
    };
    // At level 1 each view adds its own 4-line box. At level 2 the road bounds are already drawn,
    // so only the segment box adds lines. Above 2 and at 0 neither view adds anything.
    const Case kCases[] = {
        {true, false, 1.0f, 4, 0, "the road's bounds at 1"},
        {false, true, 1.0f, 0, 4, "the segment's bounds at 1"},
        {true, true, 2.0f, 0, 4, "2 draws road bounds itself"},
        {true, true, 3.0f, 0, 0, "above 2 no bounds"},
        {true, true, 0.0f, 0, 0, "nothing at 0"},
    };
    // Clears both box views when the test leaves scope, so later tests start with both views off.
    struct Restore
    {
        ~Restore() { g_bRoadBoxView = g_bSplineBoxView = false; }
    } restore;
    for (const Case& c : kCases)
    {
        g_bRoadBoxView = g_bSplineBoxView = false;
        // Each case draws once without the box views and once with them, so only the lines the
        // views add are compared.
        std::map<D3DCOLOR, int> alone = Draw(c.level);
        g_bRoadBoxView = c.roadBox;
        g_bSplineBoxView = c.splineBox;
        std::map<D3DCOLOR, int> boxed = Draw(c.level);
        EXPECT_EQ(boxed[kLightGreen] - alone[kLightGreen], c.roadLines) << c.why;
        EXPECT_EQ(boxed[kGreen] - alone[kGreen], c.segmentLines) << c.why;
    }
}

TEST_F(RoadDebugDrawTest, LinesFollowTheTables)
{
    ASSERT_TRUE(LoadPaths({kCross[0]}));
    Draw(2.0f);
    const RoadSegment& s = g_RoadPaths[0].segments[0];
    const std::vector<DebugLine> lines = AllLines();
    const auto has = [&](const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const DebugLine& l) { return l.from == from && l.to == to && l.colour == colour; });
    };
    // The centre line from sample 4 is white and the one from sample 5 light red. Edge lines
    // follow the left (green) and right (magenta) edge tables at the same indices.
    EXPECT_TRUE(has(s.samples[4], s.samples[5], kWhite));
    EXPECT_TRUE(has(s.samples[5], s.samples[6], kLightRed));
    EXPECT_TRUE(has(s.leftEdge[4], s.leftEdge[5], kGreen));
    EXPECT_TRUE(has(s.rightEdge[4], s.rightEdge[5], kMagenta));
    const D3DXVECTOR4& side = s.rightSide[6];
    // The side entry starts at the sample moved by the side vector's xyz scaled by its w, and ends
    // at the sample itself.
    const D3DXVECTOR3 tip(s.samples[6].x + side.x * side.w, s.samples[6].y + side.y * side.w,
                          s.samples[6].z + side.z * side.w);
    EXPECT_TRUE(has(tip, s.samples[6], kBlue));
    // The road box lies at the mean of its heights.
    const float y = (g_RoadPaths[0].boundsMin.y + g_RoadPaths[0].boundsMax.y) / 2.0f;
    EXPECT_TRUE(has(D3DXVECTOR3(g_RoadPaths[0].boundsMin.x, y, g_RoadPaths[0].boundsMin.z),
                    D3DXVECTOR3(g_RoadPaths[0].boundsMax.x, y, g_RoadPaths[0].boundsMin.z), kLightGreen));
}

TEST_F(RoadDebugDrawTest, RoadsWithoutSegmentsAreSkipped)
{
    ASSERT_TRUE(LoadPaths({kCross[0]}));
    const std::map<D3DCOLOR, int> alone = Draw(2.0f);
    // A road of straight lines only and an empty path add no lines, so the counts match those of
    // the single curved road.
    ASSERT_TRUE(LoadPaths({"M0,0 L5,5", kCross[0], ""}));   // a road of lines only, one without data
    EXPECT_EQ(Draw(2.0f), alone);
}

TEST_F(RoadDebugDrawTest, CursorLineMarksWhereItMeetsIntersectionCircles)
{
    ASSERT_TRUE(LoadPaths(kCross));
    const RoadIntersection& n = g_RoadIntersections[0];
    m_Capture.hasCursor = true;
    m_Capture.cursorX = -400.0f;
    m_Capture.cursorZ = 30.0f;
    m_Capture.camera = D3DXVECTOR3(400.0f, 250.0f, 30.0f);
    const std::map<D3DCOLOR, int> counts = Draw(1.0f);
    const std::vector<DebugLine> lines = AllLines();
    // The cursor line runs from the cursor point to the camera's x and z, both at kRoadHeight.
    const D3DXVECTOR3 from(-400.0f, kRoadHeight, 30.0f), to(400.0f, kRoadHeight, 30.0f);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const DebugLine& l) { return l.from == from && l.to == to && l.colour == kWhite; }));
    // Yellow beyond 3 per exit counts the crossing marks, 3 lines each. A line at z 30 through a
    // circle centred at the origin meets it at least twice.
    const int crossings = counts.at(kYellow) / 3 - n.exitCount;
    EXPECT_GE(crossings, 2);
    // The extra yellow crosses sit on the circle, on the cursor line.
    int onCircle = 0;
    for (const DebugLine& l : lines)
    {
        // Takes each line's midpoint as a mark's centre. Yellow lines on z 30 whose centre lies
        // within 2 of the radius are crossing marks.
        const D3DXVECTOR3 centre = (l.from + l.to) * 0.5f;
        if (l.colour == kYellow && std::fabs(centre.z - 30.0f) < 0.01f &&
            std::fabs(std::hypot(centre.x, centre.z) - n.radius) < 2.0f)
            ++onCircle;
    }
    EXPECT_EQ(onCircle, 3 * crossings);

    m_Capture.hasCursor = false;   // no cursor point: no line, no marks
    const std::map<D3DCOLOR, int> without = Draw(1.0f);
    // Without a cursor one white line disappears, and yellow falls back to the exits alone.
    EXPECT_EQ(without.at(kWhite), counts.at(kWhite) - 1);
    EXPECT_EQ(without.at(kYellow), 3 * n.exitCount);
}

TEST_F(RoadDebugDrawTest, LargeNetworksAreHandedOverBeforeTheListFills)
{
    // One road of 200 segments along x: 202 lines each at level 2.
    std::string d = "M0,0";
    for (int i = 0; i < 200; ++i)
    {
        // Each segment spans 100 in x, with its control points nudged to z 5 and z -5.
        const int x = 100 * i;
        d += " C" + std::to_string(x + 30) + ",5 " + std::to_string(x + 60) + ",-5 " + std::to_string(x + 100) + ",0";
    }
    ASSERT_TRUE(LoadPaths({d}));
    const std::map<D3DCOLOR, int> counts = Draw(2.0f);
    ASSERT_GT(m_Capture.flushes.size(), 1u);
    for (const std::vector<DebugLine>& flush : m_Capture.flushes)
        EXPECT_LE(static_cast<int>(flush.size()) * 2, kRoadDebugLineCapacity);
    int total = 0;
    for (const auto& entry : counts)
        total += entry.second;
    // Each segment draws 202 lines, broken down as in kCross's per-segment counts, plus the road's
    // 4-line box at the end.
    EXPECT_EQ(total, 200 * (41 + 3 + 39 + 39 + 80) + 4);   // nothing dropped
}

TEST_F(RoadDebugDrawTest, CircleHasNinetyLinesAtItsRadiusInTheGivenColour)
{
    const D3DXVECTOR3 centre(10.0f, 20.0f, 30.0f);
    // The four values after the radius act as red, green, blue and alpha, giving 0xFFFF8000.
    DrawCircleXZ(centre, 50.0f, 1.5f, 0.5f, -1.0f, 1.0f);
    // The lines are only appended, not flushed, so the vertices stay readable in g_RoadDebugLines.
    ASSERT_EQ(g_RoadDebugLineCount, 2 * kRoadDebugCircleLines);
    for (int i = 0; i < g_RoadDebugLineCount; ++i)
    {
        const LineVertex& v = g_RoadDebugLines[i];
        EXPECT_EQ(v.m_Colour, 0xFFFF8000u);   // clamped, and 0.5 rounds to 128
        EXPECT_EQ(v.m_vPosition.y, 20.0f);
        EXPECT_NEAR(std::hypot(v.m_vPosition.x - 10.0f, v.m_vPosition.z - 30.0f), 50.0f, 1e-3f);
    }
    // Line k joins the points at 4k and 4k + 4 degrees; the last closes the circle.
    EXPECT_NEAR(g_RoadDebugLines[0].m_vPosition.x, 60.0f, 1e-3f);
    EXPECT_NEAR(g_RoadDebugLines[2 * kRoadDebugCircleLines - 1].m_vPosition.x, 60.0f, 1e-3f);
    EXPECT_NEAR(g_RoadDebugLines[2 * kRoadDebugCircleLines - 1].m_vPosition.z, 30.0f, 1e-3f);
    // Empties the list by hand, since nothing flushed it.
    g_RoadDebugLineCount = 0;
}

TEST_F(RoadDebugDrawTest, DefaultHandOverDrawsALineListWithTheDevice)
{
    // Puts back the default services to exercise the real hand-over through g_pD3DDevice, which is
    // swapped for the recording device and restored afterwards.
    g_RoadDebugServices = kDefaultRoadDebugServices;
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording)) << device.Error();
    IDirect3DDevice9* saved = g_pD3DDevice;
    g_pD3DDevice = device.Device();
    DrawCircleXZ(D3DXVECTOR3(0, 0, 0), 10.0f, 1, 1, 1, 1);
    FlushRoadDebugLines();
    // Expects a single DrawPrimitiveUP call as a line list, with one primitive per circle line.
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP", {D3DPT_LINELIST, kRoadDebugCircleLines, 52}), 1);
    EXPECT_EQ(g_RoadDebugLineCount, 0);
    FlushRoadDebugLines();   // an empty list draws nothing
    EXPECT_EQ(device.Journal()->Count("DrawPrimitiveUP"), 1);
    g_pD3DDevice = saved;
}
