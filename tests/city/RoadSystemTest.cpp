/*
 * Checks the loader that turns an SVG road plan into the global tables g_RoadPaths,
 * g_RoadIntersections and g_RoadPlanViewBox, and the console lines it writes while doing so. Each
 * test loads a plan through the fixture, either as a list of path data strings or as a whole
 * document, and then inspects the tables. A later load replaces the tables of an earlier one, so
 * cases in one loop run in sequence on the same globals. The refusal tests therefore load a good
 * plan first, which shows that a failed load empties the tables. The geometry helpers are also
 * called directly: Bezier evaluation, perpendiculars, segment crossing, intersection lookups,
 * exits and circle crossings.
 */
#include "city/RoadSystem.h"

#include "tests/city/RoadPlanFixture.h"

#include "engine/Console.h"
#include "platform/d3d9/D3DXMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace
{
    // Empty, so each test runs the RoadPlanFixture setup under this suite's name.
    class RoadSystemTest : public RoadPlanFixture
    {
    };

    // Distance on the ground plane only, with y ignored, so points at kRoadHeight can be compared
    // with points at height 0; for example (3,7,4) to (0,0,0) gives 5.
    float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return std::hypot(a.x - b.x, a.z - b.z);
    }

    // The four points of one expected segment as plan x,y pairs; the test compares each pair with
    // the world vector (x, 0, y), so plan y lands on z.
    struct SegmentPoints
    {
        float start[2], control1[2], control2[2], end[2];
    };

    // How the path data of one road is read: the segments and their plan points.
    struct ParseCase
    {
        // Path data given as the single path of the plan.
        const char*                d;
        std::vector<SegmentPoints> segments;
        // Printed with every failed expectation so the failing case can be found.
        const char*                why;
    };
}

TEST_F(RoadSystemTest, PathDataIsReadAsLeadingMoveAndAbsoluteCubics)
{
    // Each case is one plan with one path; the expected points show which commands count (absolute
    // M and C) and how badly formed numbers fall back to 0.
    const ParseCase kCases[] = {
        {"M1,2 C3,4 5,6 7,8", {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}}, "one cubic"},
        {"M1,2 C3,4 5,6 7,8 C9,10 11,12 13,14", {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {{7, 8}, {9, 10}, {11, 12}, {13, 14}}},
         "the next cubic starts where the last ended"},
        {"M1,2 C3,4 5,6 7,8 9,10 11,12 13,14", {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
         "pairs that continue a cubic without its letter add nothing"},
        {"m5,5 C1,1 2,2 3,3", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, "a relative move leaves the start at the origin"},
        {"M0,0 L10,10", {}, "lines only: a road without segments"},
        {"M0,0 c1,1 2,2 3,3 L4,4 C5,5 6,6 7,7", {{{0, 0}, {5, 5}, {6, 6}, {7, 7}}},
         "relative cubics and lines neither add nor move"},
        {"M0,0 C1 2 3,4 5,6", {{{0, 0}, {1, 0}, {0, 0}, {0, 0}}}, "a blank for the comma ends the command's numbers"},
        {"M0,0 C1,2 3,4 5 ,6", {{{0, 0}, {1, 2}, {3, 4}, {5, 0}}}, "no blank allowed before the comma"},
        {"M1,1 Cx,1 2,3 4,5", {{{1, 1}, {0, 0}, {0, 0}, {0, 0}}}, "an unreadable number leaves the rest at 0"},
        {"M0,0 C1,1 2,2 1e30,3", {{{0, 0}, {1, 1}, {2, 2}, {0, 3}}}, "a number beyond the plan's range counts as 0"},
        {"M0,0 C1,1 2,2 nan,3", {{{0, 0}, {1, 1}, {2, 2}, {0, 3}}}, "so does one that is not a number"},
        {"M 3,4 C5,6 7,8 9,10", {{{3, 4}, {5, 6}, {7, 8}, {9, 10}}}, "blanks before a number are allowed"},
        {"M1.5,-2.25 C0.5e1,6 7,8 9,10", {{{1.5f, -2.25f}, {5, 6}, {7, 8}, {9, 10}}}, "decimals, signs, exponents"},
    };
    for (const ParseCase& c : kCases)
    {
        // Every case loads afresh, replacing the table left by the case before.
        ASSERT_TRUE(LoadPaths({c.d})) << c.why;
        ASSERT_EQ(g_RoadPaths.size(), 1u) << c.why;
        const std::vector<RoadSegment>& segments = g_RoadPaths[0].segments;
        ASSERT_EQ(segments.size(), c.segments.size()) << c.why;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const SegmentPoints& e = c.segments[i];
            const RoadSegment& s = segments[i];
            // Segment points stay in plan coordinates, not mapped through PlanToWorld: "M1,2" is
            // stored as (1, 0, 2).
            EXPECT_EQ(s.start, D3DXVECTOR3(e.start[0], 0, e.start[1])) << c.why;
            EXPECT_EQ(s.control1, D3DXVECTOR3(e.control1[0], 0, e.control1[1])) << c.why;
            EXPECT_EQ(s.control2, D3DXVECTOR3(e.control2[0], 0, e.control2[1])) << c.why;
            EXPECT_EQ(s.end, D3DXVECTOR3(e.end[0], 0, e.end[1])) << c.why;
        }
    }
}

TEST_F(RoadSystemTest, OnlyPathsDirectlyUnderTheRootAreRoads)
{
    // One path sits inside a g element, two sit directly under svg, and a rect stands between
    // them; only the two direct paths become roads.
    const std::string plan = "<svg viewBox=\"0 0 1 1\"><g><path d=\"M0,0 C1,1 2,2 3,3\"/></g>"
                             "<path d=\"M0,0 C1,1 2,2 3,3\"/><rect/><path d=\"M9,9 C1,1 2,2 3,3\"/></svg>";
    ASSERT_TRUE(LoadPlan(plan));
    ASSERT_EQ(g_RoadPaths.size(), 2u);
    // The second stored road is the one that starts at M9,9, so roads keep the order of the
    // document.
    EXPECT_EQ(g_RoadPaths[1].segments[0].start, D3DXVECTOR3(9, 0, 9));   // document order
}

// expected holds the four viewBox numbers after the load; warned says whether the missing-viewBox
// warning must appear.
struct ViewBoxCase
{
    const char* viewBox;
    float       expected[4];
    bool        warned;
};

TEST_F(RoadSystemTest, ViewBoxIsKeptAndAMissingOneReadsAsZeros)
{
    // The nullptr case builds the plan without a viewBox and is the only one that expects the
    // warning.
    const ViewBoxCase kCases[] = {
        {"0 0 40 30", {0, 0, 40, 30}, false},
        {"-1.5 2 100.25 50", {-1.5f, 2, 100.25f, 50}, false},
        {"0 0 abc 7", {0, 0, 0, 0}, false},   // reading stops at the bad number
        {nullptr, {0, 0, 0, 0}, true},
    };
    for (const ViewBoxCase& c : kCases)
    {
        // Index 2 is set to 99 before each load; seeing 0 afterwards for "0 0 abc 7" shows that
        // the loader writes numbers it could not read as 0 rather than leaving old values.
        g_RoadPlanViewBox[2] = 99.0f;
        // Cleared so that Logged sees only the lines of this load.
        g_Console.Clear();
        ASSERT_TRUE(LoadPlan(Plan({"M0,0 C1,1 2,2 3,3"}, c.viewBox)));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g_RoadPlanViewBox[i], c.expected[i]) << (c.viewBox ? c.viewBox : "none") << " " << i;
        EXPECT_EQ(Logged("WARNING! SVG road system 'Data\\Terrain\\test_vectors.svg' has no viewBox!"), c.warned);
        EXPECT_EQ(g_RoadPaths.size(), 1u);   // the roads load either way
    }
}

TEST_F(RoadSystemTest, PathWithoutDataIsAnEmptyRoadWithAWarning)
{
    // The middle path has an empty d.
    ASSERT_TRUE(LoadPaths({"M0,0 C1,1 2,2 3,3", "", "M0,0 C4,4 5,5 6,6"}));
    ASSERT_EQ(g_RoadPaths.size(), 3u);
    EXPECT_TRUE(g_RoadPaths[1].segments.empty());
    // With no segment to widen them, the empty road's bounds keep the start values of 99999 and
    // -99999, yet it is still counted among the 3 stored roads.
    EXPECT_EQ(g_RoadPaths[1].boundsMin, D3DXVECTOR3(99999, 99999, 99999));
    EXPECT_EQ(g_RoadPaths[1].boundsMax, D3DXVECTOR3(-99999, -99999, -99999));
    EXPECT_TRUE(Logged("WARNING! Road 1 of SVG road system 'Data\\Terrain\\test_vectors.svg' has no path data!"));
    EXPECT_TRUE(Logged("    3 roads stored"));
}

TEST_F(RoadSystemTest, PlanWithoutPathsLoadsEmptyWithTheSummary)
{
    // A plan with no path at all still loads successfully: the error line is written, the tables
    // stay empty and the summary reports zeros.
    ASSERT_TRUE(LoadPlan("<svg viewBox=\"0 0 1 1\"><rect/></svg>"));
    EXPECT_TRUE(g_RoadPaths.empty());
    EXPECT_TRUE(g_RoadIntersections.empty());
    const std::vector<std::string> expected = {
        "Loading SVG Road System 'Data\\Terrain\\test_vectors.svg'...",
        "ERROR! Unable to find any path nodes!",
        "Loaded SVG Road system file 'Data\\Terrain\\test_vectors.svg'!",
        "    0 roads found",
        "    0 cubic splines found",
        "    0 roads stored",
        "    0 intersections stored",
        "    0 road splines stored ( 0 pre-calculated data points )",
        "    0.00 kB memory used by road splines",
    };
    // The whole log is compared, so the order of these lines is part of what is checked.
    EXPECT_EQ(ConsoleLines(), expected);
}

TEST_F(RoadSystemTest, SummaryCountsRoadsSplinesAndSamples)
{
    // The middle road has only a line, so it is found and stored with no spline: 2 + 0 + 1 = 3
    // cubic splines.
    ASSERT_TRUE(LoadPaths({"M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6", "M0,9 L5,5", "M9,0 C8,1 7,2 6,4"}));
    EXPECT_TRUE(Logged("    3 roads found"));
    EXPECT_TRUE(Logged("    3 cubic splines found"));
    EXPECT_TRUE(Logged("    3 roads stored"));
    // Each spline keeps 41 samples, so 3 × 41 = 123.
    EXPECT_TRUE(Logged("    3 road splines stored ( 123 pre-calculated data points )"));
    // The figure divides bytes by 1024: 8592 / 1024 = 8.39.
    EXPECT_TRUE(Logged("    8.39 kB memory used by road splines"));   // 3 x 2864 bytes
}

struct BadFileCase
{
    // A null text means the file is written and then deleted, leaving no file.
    const char* text;   // nullptr: no file at all
    // Selects which error line the case must log: the no-root line alone, or the general error
    // followed by the no-roads warning.
    bool        noRoot;
    const char* why;
};

TEST_F(RoadSystemTest, UnreadablePlansFailAndLeaveNoRoads)
{
    const BadFileCase kCases[] = {
        {nullptr, false, "no file"},
        {"", false, "an empty file"},
        {"<svg><path d=\"M0,0 C1,1 2,2 3,3\"></svg>", false, "not well-formed"},
        {"<?xml version=\"1.0\"?><!-- no element -->", true, "no root element"},
    };
    // The loader is asked for this backslashed name, while the test writes the file under the
    // fixture root at the lower-case, forward-slashed path that the name resolves to.
    const std::string name = "Data\\Terrain\\test_vectors.svg";
    for (const BadFileCase& c : kCases)
    {
        // A good plan loaded first shows that the failed load below clears its roads.
        ASSERT_TRUE(LoadPaths({"M0,0 C1,1 2,2 3,3"}));   // a plan loaded before
        // Writing an empty file and then deleting it leaves no file, whatever text the previous
        // case wrote.
        m_Root.WriteFile("data/terrain/Test_Vectors.svg", c.text != nullptr ? c.text : "");
        if (c.text == nullptr)
            std::filesystem::remove(m_Root.Native("data/terrain/Test_Vectors.svg"));
        g_Console.Clear();
        EXPECT_FALSE(LoadSvgRoadSystem(name.c_str())) << c.why;
        EXPECT_TRUE(g_RoadPaths.empty()) << c.why;
        if (c.noRoot)
            EXPECT_TRUE(Logged("ERROR! Unable to load SVG road system '" + name + "', no vaid root!")) << c.why;
        else
        {
            EXPECT_TRUE(Logged("ERROR! Unable to load SVG road system '" + name + "'!")) << c.why;
            EXPECT_TRUE(Logged("WARNING! No roads in this world!")) << c.why;
        }
    }
}

// What stands where the plan belongs may be no file at all, or XML nested
// past the parser's stack: each is refused before it is parsed, promptly, and
// the world goes on without roads.
TEST_F(RoadSystemTest, PlansThatAreNotFilesOrNestTooDeepAreRefused)
{
    // A named pipe, a symlink to a device, and a document nested too deep: each must be refused
    // before parsing.
    enum Kind { kPipe, kDevice, kDeep };
    struct Case { Kind kind; const char* logged; };
    const Case kCases[] = {
        {kPipe, "DataFile::[Refusing 'Data\\Terrain\\test_vectors.svg': not a regular file]"},
        {kDevice, "DataFile::[Refusing 'Data\\Terrain\\test_vectors.svg': not a regular file]"},
        {kDeep, "DataFile::[Refusing 'Data\\Terrain\\test_vectors.svg': elements nested 100002 deep, more than 256]"},
    };
    const std::string name = "Data\\Terrain\\test_vectors.svg";
    const std::string file = m_Root.Native("data/terrain/Test_Vectors.svg");
    for (const Case& c : kCases)
    {
        std::filesystem::remove(file);   // a pipe left by the last case would hold the writer
        ASSERT_TRUE(LoadPaths({"M0,0 C1,1 2,2 3,3"}));
        // The good plan's file is removed again so that the pipe or link can be created at its
        // path; mkfifo and create_symlink both fail if something already stands there.
        std::filesystem::remove(file);
        if (c.kind == kPipe)
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else if (c.kind == kDevice)
            std::filesystem::create_symlink("/dev/zero", file);
        else
        {
            // svg, then 100000 g elements, then the path makes 100002 levels, the count the
            // refusal line names against the limit of 256; the elements are never closed, yet the
            // file is refused on depth alone.
            std::string deep = "<svg>";
            for (int i = 0; i < 100000; ++i)
                deep += "<g>";
            m_Root.WriteFile("data/terrain/Test_Vectors.svg", deep + "<path d=\"M0,0 C1,1 2,2 3,3\"/>");
        }
        g_Console.Clear();
        EXPECT_FALSE(LoadSvgRoadSystem(name.c_str())) << c.logged;
        EXPECT_TRUE(g_RoadPaths.empty()) << c.logged;
        EXPECT_TRUE(Logged(c.logged)) << c.logged;
        EXPECT_TRUE(Logged("WARNING! No roads in this world!")) << c.logged;
    }
}

// Paths that give no road (no length; the same points as an earlier path)
// are dropped with a line; numbers that are no plan coordinate are named.
TEST_F(RoadSystemTest, DegenerateAndRepeatedPathsAreDroppedAndSaid)
{
    // Road 0 has no length, road 2 repeats road 1, and road 4 holds a nan and 1e308. Roads 1, 3
    // and 4 are kept, and the viewBox width is nan.
    ASSERT_TRUE(LoadPlan(Plan({"M5,5 C5,5 5,5 5,5", "M0,0 C1,1 2,2 3,3", "M0,0 C1,1 2,2 3,3", "M0,1 C1,1 2,1 3,1",
                               "M0,0 C1,1 2,2 nan,3 C1e308,1 2,2 3,3"}, "0 0 nan 30")));
    // Three roads remain, so stored index 1 is plan road 3, which starts at (0,1); the warnings
    // use plan indices.
    ASSERT_EQ(g_RoadPaths.size(), 3u);
    EXPECT_EQ(g_RoadPaths[1].segments[0].start, D3DXVECTOR3(0, 0, 1));
    EXPECT_TRUE(Logged("WARNING! Road 0 of SVG road system 'Data\\Terrain\\test_vectors.svg' has no length "
                       "(every point is 5,5); dropped"));
    EXPECT_TRUE(Logged("WARNING! Road 2 of SVG road system 'Data\\Terrain\\test_vectors.svg' repeats an earlier "
                       "road point for point; dropped"));
    // Both the nan and 1e308 lie beyond the 1e+06 range, and the line names the first of them.
    EXPECT_TRUE(Logged("WARNING! Road 4 of SVG road system 'Data\\Terrain\\test_vectors.svg': 2 coordinates not "
                       "finite or beyond 1e+06 (the first nan); read as 0"));
    EXPECT_TRUE(Logged("WARNING! SVG road system 'Data\\Terrain\\test_vectors.svg': viewBox \"0 0 nan 30\" holds "
                       "nan, not a plan number; read as 0"));
    EXPECT_TRUE(Logged("    5 roads found"));
}

// A plan beyond the work limits (curves of one path, curves in all) is
// refused whole, before its roads are made, with a line naming the limit.
TEST_F(RoadSystemTest, PlansBeyondTheWorkLimitsAreRefusedWhole)
{
    // Builds a path of count cubics; cubic i ends at (i+1, 0), so each one starts where the last
    // ended and no two are alike.
    auto curves = [](int count) {
        std::string d = "M0,0";
        for (int i = 0; i < count; ++i)
            d += " C" + std::to_string(i) + ",1 " + std::to_string(i) + ",2 " + std::to_string(i + 1) + ",0";
        return d;
    };
    struct Case { int paths; int curvesEach; bool loaded; const char* logged; };
    // The cases cover exactly the per-road limit of 4096, one curve over it, and 33 roads of 4096
    // curves, which is 135168 and over the plan's limit of 131072.
    const Case kCases[] = {
        { 1, kMaxRoadSegments, true, nullptr },
        { 1, kMaxRoadSegments + 1, false, "refused: road 0 has 4097 curves, more than the 4096 a road may have" },
        { kMaxPlanSegments / kMaxRoadSegments + 1, kMaxRoadSegments, false,
          "refused: more than the 131072 curves a plan may have" },
    };
    for (const Case& c : kCases)
    {
        std::vector<std::string> paths(c.paths, curves(c.curvesEach));
        for (int p = 0; p < c.paths; ++p)
            paths[p] = "M" + std::to_string(p * 10) + ",0" + paths[p].substr(4);   // no path repeats another
        EXPECT_EQ(LoadPaths(paths), c.loaded) << c.curvesEach;
        // A refused plan leaves no roads at all, not the first ones that fit.
        EXPECT_EQ(g_RoadPaths.empty(), !c.loaded) << c.curvesEach;
        if (c.logged)
        {
            EXPECT_TRUE(Logged(std::string("ERROR! SVG road system 'Data\\Terrain\\test_vectors.svg' ") + c.logged));
            EXPECT_TRUE(Logged("WARNING! No roads in this world!"));
        }
    }
}

// The crossing search looks only at segments whose bounds meet, yet finds
// what comparing every segment of every road with every other finds, in the
// same order and to the last bit: a tangle of crossing roads against that
// plain search over the loaded segments.
TEST_F(RoadSystemTest, TheCrossingSearchFindsWhatComparingEveryPairFinds)
{
    UseUnitMapping();
    uint32_t seed = 12345;
    // A linear congruential step on a fixed seed, so the same tangle is built on every run, with
    // coordinates from 0 to 5999.
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return static_cast<int>((seed >> 8) % 6000); };
    std::vector<std::string> paths;
    for (int r = 0; r < 40; ++r)
    {
        std::string d = "M" + std::to_string(next()) + "," + std::to_string(next());
        // Road r has 1 + r % 3 cubics, cycling through 1, 2 and 3, each given as three point pairs
        // after one C.
        for (int c = 0; c < 1 + r % 3; ++c)
            for (int k = 0; k < 3; ++k)
                d += (k == 0 ? " C" : " ") + std::to_string(next()) + "," + std::to_string(next());
        paths.push_back(d);
    }
    ASSERT_TRUE(LoadPaths(paths));
    std::vector<D3DXVECTOR3> expected;
    // The plain search goes over every ordered pair of distinct roads and every pair of their
    // segments, and keeps each point only the first time it appears; the loader must list its
    // intersections in this same order.
    for (size_t i = 0; i < g_RoadPaths.size(); ++i)
        for (size_t j = 0; j < g_RoadPaths.size(); ++j)
            for (const RoadSegment& a : g_RoadPaths[i].segments)
                for (const RoadSegment& b : g_RoadPaths[j].segments)
                {
                    D3DXVECTOR3 point, directionA, directionB;
                    if (i != j && IntersectRoadSegments(a, b, &point, &directionA, &directionB) &&
                        std::find(expected.begin(), expected.end(), point) == expected.end())
                        expected.push_back(point);
                }
    // At least 21 crossings make sure the tangle really exercises the search.
    ASSERT_GT(expected.size(), 20u);
    ASSERT_EQ(g_RoadIntersections.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
        EXPECT_EQ(g_RoadIntersections[n].position, expected[n]) << n;
}

TEST_F(RoadSystemTest, NoPathNameLeavesTheTablesAlone)
{
    ASSERT_TRUE(LoadPaths({"M0,0 C1,1 2,2 3,3"}));
    // A null or empty name fails and leaves the road loaded above in place.
    EXPECT_FALSE(LoadSvgRoadSystem(nullptr));
    EXPECT_FALSE(LoadSvgRoadSystem(""));
    EXPECT_EQ(g_RoadPaths.size(), 1u);
}

TEST_F(RoadSystemTest, SegmentSamplesTheCurveAtFortyOneSteps)
{
    // A straight cubic along plan x from 0 to 10.
    ASSERT_TRUE(LoadPaths({"M0,0 C3,0 6,0 10,0"}));
    const RoadSegment& s = g_RoadPaths[0].segments[0];
    // The first sample is the exact start point mapped into the world.
    EXPECT_EQ(s.samples[0], PlanToWorld(0, 0));
    // The 41st sample lies at t = 0.99999958, just short of the end.
    EXPECT_NE(s.samples[40], PlanToWorld(10, 0));
    EXPECT_LT(s.samples[40].x, PlanToWorld(10, 0).x);
    EXPECT_GT(s.samples[40].x, PlanToWorld(10, 0).x - 0.05f);
    // The last sample is the curve evaluated at that t, not the end point itself.
    EXPECT_EQ(s.samples[40], SvgToWorld(0.99999958f, s));
    for (const D3DXVECTOR3& sample : s.samples)
        EXPECT_EQ(sample.y, kRoadHeight);
    // The bounds hold the samples widened by the road width; the length runs along them.
    EXPECT_EQ(s.boundsMin.x, PlanToWorld(0, 0).x - kInitialRoadWidth);
    // Bounds are widened in height too, below kRoadHeight by the road width.
    EXPECT_EQ(s.boundsMin.y, kRoadHeight - kInitialRoadWidth);
    EXPECT_NEAR(s.length, 8000.0f, 0.1f);
    // With one segment, the road's bounds equal that segment's bounds.
    EXPECT_EQ(g_RoadPaths[0].boundsMin, s.boundsMin);
    EXPECT_EQ(g_RoadPaths[0].boundsMax, s.boundsMax);
}

// The bounds of a segment and of its road hold its samples widened by the
// road width wherever the plan puts them, also more than 100 km out, where
// bounds that started from a fixed far value were cut there and overlapped
// every other road beyond it.
TEST_F(RoadSystemTest, BoundsHoldTheSamplesFarFromTheOrigin)
{
    // Four short roads, one near the origin and three more than 100 km out, two of them on the far
    // positive side.
    const char* kPaths[] = { "M1,1 C1.2,1 1.4,1 1.6,1", "M150,150 C150.2,150 150.4,150 150.6,150",
                             "M-150,-150 C-150.2,-150 -150.4,-150 -150.6,-150", "M170,170 C170.2,170 170.4,170 170.6,170" };
    ASSERT_TRUE(LoadPaths(std::vector<std::string>(std::begin(kPaths), std::end(kPaths))));
    ASSERT_EQ(g_RoadPaths.size(), 4u);
    for (const RoadPath& road : g_RoadPaths)
    {
        const RoadSegment& s = road.segments[0];
        // Finds the sample extremes directly, so the stored bounds are checked against the samples
        // and not against fixed start values.
        float lowX = s.samples[0].x, highX = lowX, lowZ = s.samples[0].z, highZ = lowZ;
        for (const D3DXVECTOR3& p : s.samples)
        {
            lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
            lowZ = std::min(lowZ, p.z), highZ = std::max(highZ, p.z);
        }
        EXPECT_EQ(s.boundsMin.x, lowX - kInitialRoadWidth);
        EXPECT_EQ(s.boundsMax.x, highX + kInitialRoadWidth);
        EXPECT_EQ(s.boundsMin.z, lowZ - kInitialRoadWidth);
        EXPECT_EQ(s.boundsMax.z, highZ + kInitialRoadWidth);
        EXPECT_EQ(road.boundsMin, s.boundsMin);
        EXPECT_EQ(road.boundsMax, s.boundsMax);
    }
    // The two roads far out lie 16 km apart: their bounds do not meet.
    EXPECT_LT(g_RoadPaths[1].boundsMax.x, g_RoadPaths[3].boundsMin.x);
}

TEST_F(RoadSystemTest, BezierPassesItsEndsAndIsNotLimitedToTheUnitRange)
{
    // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, giving x = (0 + 3·1 + 3·3 + 4) / 8 = 2 and
    // z = (0 + 3·2 + 3·2 + 0) / 8 = 1.5.
    const D3DXVECTOR3 p0(0, 0, 0), c1(1, 0, 2), c2(3, 0, 2), p3(4, 0, 0);
    EXPECT_EQ(EvaluateBezier(0.0f, p0, c1, c2, p3), p0);
    EXPECT_EQ(EvaluateBezier(1.0f, p0, c1, c2, p3), p3);
    const D3DXVECTOR3 middle = EvaluateBezier(0.5f, p0, c1, c2, p3);
    EXPECT_FLOAT_EQ(middle.x, 2.0f);
    EXPECT_FLOAT_EQ(middle.z, 1.5f);
    // At t = -0.5 the x terms are 0, -3.375, 3.375 and -0.5, summing to -0.5, so the curve
    // continues past p0.
    EXPECT_LT(EvaluateBezier(-0.5f, p0, c1, c2, p3).x, 0.0f);
}

TEST_F(RoadSystemTest, PerpendicularTurnsTheGroundDirectionAQuarter)
{
    // Both cases fit a result of (dz, 0, -dx) normalised: +x gives (0, 0, -1) and +z gives (1, 0,
    // 0).
    const D3DXVECTOR3 side = GetRoadPerpendicular(D3DXVECTOR3(0, 5, 0), D3DXVECTOR3(10, -3, 0));
    EXPECT_NEAR(side.x, 0.0f, 1e-6f);   // +x turns to -z; heights ignored
    EXPECT_EQ(side.y, 0.0f);
    EXPECT_NEAR(side.z, -1.0f, 1e-6f);
    const D3DXVECTOR3 along = GetRoadPerpendicular(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 4));
    EXPECT_NEAR(along.x, 1.0f, 1e-6f);
    EXPECT_NEAR(along.z, 0.0f, 1e-6f);
}

TEST_F(RoadSystemTest, EdgesLieARoadWidthToEachSideAndWidthsAreOneWithoutIntersections)
{
    // The road runs along +x, so the right edge lies towards -z and the left edge towards +z.
    ASSERT_TRUE(LoadPaths({"M0,0 C3,0 6,0 10,0"}));   // runs towards +x
    const RoadSegment& s = g_RoadPaths[0].segments[0];
    for (int k = 0; k < kRoadSegmentSamples; ++k)
    {
        EXPECT_NEAR(s.rightEdge[k].z, s.samples[k].z - kInitialRoadWidth, 1e-3f) << k;
        EXPECT_NEAR(s.leftEdge[k].z, s.samples[k].z + kInitialRoadWidth, 1e-3f) << k;
        EXPECT_EQ(s.rightEdge[k].y, kRoadHeight);
        EXPECT_NEAR(s.rightSide[k].z, -1.0f, 1e-6f) << k;
        EXPECT_NEAR(s.leftSide[k].z, 1.0f, 1e-6f) << k;
        EXPECT_NEAR(s.rightSide[k].x, 0.0f, 1e-6f) << k;
        // w is 1 at every sample when the plan has no intersections.
        EXPECT_EQ(s.rightSide[k].w, 1.0f) << k;
        EXPECT_EQ(s.leftSide[k].w, 1.0f) << k;
    }
}

TEST_F(RoadSystemTest, ReloadAfterTheRoadWidthChangedGivesNarrowerEdgesAndBounds)
{
    const std::vector<std::string> plan = {"M0,0 C3,0 6,0 10,0"};
    ASSERT_TRUE(LoadPaths(plan));
    // Copied, because the second load below replaces g_RoadPaths and with it the referenced
    // segment.
    const RoadSegment first = g_RoadPaths[0].segments[0];
    // The next load uses this width, while the first load used the initial width of 131.5.
    g_fRoadWidth = 110.0f;   // as the 3D road builder leaves it
    ASSERT_TRUE(LoadPaths(plan));
    const RoadSegment& second = g_RoadPaths[0].segments[0];
    EXPECT_EQ(second.samples[7], first.samples[7]);
    EXPECT_NEAR(second.leftEdge[7].z - second.samples[7].z, 110.0f, 1e-3f);
    EXPECT_NEAR(first.leftEdge[7].z - first.samples[7].z, 131.5f, 1e-3f);
    // The bounds shrink by the difference in width: 131.5 - 110 = 21.5.
    EXPECT_NEAR(second.boundsMax.z, first.boundsMax.z - 21.5f, 0.01f);
}

// Crossings are found on the sample polylines with the shared segment test,
// whose point must fall inside both pieces' coordinate ranges as computed:
// roads along plan x = 0 and y = 0 under the unit mapping keep those
// coordinates exactly, so touching and crossing there is found for certain.
struct CrossingCase
{
    std::vector<std::string> paths;
    // The number of intersections expected in the plan.
    int                      intersections;
    int                      exits;     // of the first
    int                      corners;   // of the first
    const char*              why;
};

// A road along plan y = 0 that passes through the origin.
const char* const kAlongX = "M-500,0 C-150,0 200,0 540,0";

TEST_F(RoadSystemTest, CrossingsBecomeIntersectionsWithExitsCrossLinesAndCorners)
{
    // In the fourth case the third path repeats the first point for point and is dropped, so the
    // plan still has one crossing.
    const CrossingCase kCases[] = {
        {{kAlongX, "M0,-500 C0,-150 0,200 0,530"}, 1, 4, 4, "a right-angled crossing"},
        {{kAlongX, "M-500,-500 C-150,-150 200,200 530,530"}, 1, 4, 2, "a crossing at 45 degrees"},
        {{kAlongX, "M0,0 C0,200 0,400 0,600"}, 1, 3, 2, "a T: the road starts on the other"},
        {{kAlongX, "M0,-500 C0,-150 0,200 0,530", kAlongX}, 1, 4, 4,
         "the same road twice: one intersection, met four times"},
        {{kAlongX, "M-500,300 C-150,300 200,300 540,300"}, 0, 0, 0, "parallel roads never meet"},
        {{"M-500,0 C-150,0 200,0 -500,10"}, 0, 0, 0, "a road never crosses itself"},
    };
    UseUnitMapping();
    const D3DXVECTOR3 origin(0, kRoadHeight, 0);
    for (const CrossingCase& c : kCases)
    {
        ASSERT_TRUE(LoadPaths(c.paths)) << c.why;
        ASSERT_EQ(static_cast<int>(g_RoadIntersections.size()), c.intersections) << c.why;
        if (c.intersections == 0)
            continue;
        const RoadIntersection& n = g_RoadIntersections[0];
        // The radius equals the initial road width of 131.5.
        EXPECT_EQ(n.radius, 131.5f) << c.why;
        EXPECT_NEAR(GroundDistance(n.position, origin), 0.0f, 1e-3f) << c.why;
        EXPECT_EQ(n.position.y, kRoadHeight) << c.why;
        ASSERT_EQ(n.exitCount, c.exits) << c.why;
        EXPECT_EQ(n.cornerCount, c.corners) << c.why;
        for (int i = 0; i < n.exitCount; ++i)
        {
            EXPECT_NEAR(GroundDistance(n.exits[i], n.position), 131.5f, 2.0f) << c.why;   // the shared root is coarse
            for (int j = 0; j < i; ++j)
                EXPECT_GT(GroundDistance(n.exits[i], n.exits[j]), 5.0f) << c.why;
            // The cross line runs through the exit, across the road, 164.375 to each side.
            EXPECT_NEAR(GroundDistance(n.crossLines[i][0], n.exits[i]), 164.375f, 0.01f) << c.why;
            EXPECT_NEAR(GroundDistance(n.crossLines[i][1], n.exits[i]), 164.375f, 0.01f) << c.why;
            const D3DXVECTOR3 across = n.crossLines[i][1] - n.crossLines[i][0];
            const D3DXVECTOR3 out = n.exits[i] - n.position;
            // A ground dot product near 0 means the cross line runs at right angles to the way out
            // from the centre.
            EXPECT_NEAR(across.x * out.x + across.z * out.z, 0.0f, 1.0f) << c.why;
        }
        // Corners are where two cross lines meet, each within reach of both exits.
        for (int i = 0; i < n.cornerCount; ++i)
        {
            int exitsInReach = 0;
            for (int e = 0; e < n.exitCount; ++e)
                exitsInReach += GroundDistance(n.corners[i], n.exits[e]) <= 164.375f + 0.01f;
            EXPECT_GE(exitsInReach, 2) << c.why;
            EXPECT_EQ(n.corners[i].y, n.position.y) << c.why;
        }
    }
}

TEST_F(RoadSystemTest, RingCrossedByARoadGivesTwoIntersections)
{
    // A ring of four quarter curves around the origin and a road through it.
    const std::string ring = "M200,0 C200,110 110,200 0,200 C-110,200 -200,110 -200,0 "
                             "C-200,-110 -110,-200 0,-200 C110,-200 200,-110 200,0";
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths({ring}));
    EXPECT_TRUE(g_RoadIntersections.empty());   // its closing point is no crossing
    // The second road climbs from y = 20 to y = 40 and crosses the ring near x = 200 and x = -200.
    ASSERT_TRUE(LoadPaths({ring, "M-500,20 C-150,25 200,35 540,40"}));
    ASSERT_EQ(g_RoadIntersections.size(), 2u);
    // Found in the ring's order: its first quarter runs through the east side.
    EXPECT_GT(g_RoadIntersections[0].position.x, 150.0f);
    EXPECT_LT(g_RoadIntersections[1].position.x, -150.0f);
}

TEST_F(RoadSystemTest, SideEntriesNarrowToOneNearIntersections)
{
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths({kAlongX, "M0,-500 C0,-150 0,200 0,530"}));
    ASSERT_EQ(g_RoadIntersections.size(), 1u);
    const RoadIntersection& n = g_RoadIntersections[0];
    int narrow = 0;
    for (const RoadSegment& s : g_RoadPaths[0].segments)
        for (int k = 0; k < kRoadSegmentSamples; ++k)
        {
            const D3DXVECTOR3 gap = s.samples[k] - n.position;
            // Samples within one road width of the intersection have w = 1; all others have w
            // equal to the initial width, unlike a plan without intersections, where every w is 1.
            const float expected = D3DXVec3Length(&gap) > kInitialRoadWidth ? kInitialRoadWidth : 1.0f;
            EXPECT_EQ(s.rightSide[k].w, expected) << k;
            EXPECT_EQ(s.leftSide[k].w, expected) << k;
            narrow += expected == 1.0f;
        }
    EXPECT_GT(narrow, 0);
}

TEST_F(RoadSystemTest, IntersectionLookupsMatchExactlyAndPreferTheFirst)
{
    RoadIntersection a = {}, b = {}, c = {};
    a.position = D3DXVECTOR3(0, 0, 0);
    b.position = D3DXVECTOR3(10, 0, 0);
    c.position = D3DXVECTOR3(-10, 0, 0);
    g_RoadIntersections = {a, b, c};
    EXPECT_EQ(FindIntersectionAt(D3DXVECTOR3(10, 0, 0)), 1);
    // One float step above 10 already misses, so the lookup compares positions exactly.
    EXPECT_EQ(FindIntersectionAt(D3DXVECTOR3(std::nextafter(10.0f, 11.0f), 0, 0)), -1);   // one bit off
    int index = -7;
    // (5,0,0) is 5 from both a and b; the result is the distance and the earlier index.
    EXPECT_EQ(FindNearestIntersection(D3DXVECTOR3(5, 0, 0), &index), 5.0f);
    EXPECT_EQ(index, 0);   // tied with b: the first wins
    EXPECT_EQ(FindNearestIntersection(D3DXVECTOR3(-9, 0, 0), &index), 1.0f);
    EXPECT_EQ(index, 2);
    g_RoadIntersections.clear();
    index = -7;
    // With no intersections the result is -1 and the index is left untouched.
    EXPECT_EQ(FindNearestIntersection(D3DXVECTOR3(5, 0, 0), &index), -1.0f);
    EXPECT_EQ(index, -7);
}

TEST_F(RoadSystemTest, ExitsNeedRoomAndSpacing)
{
    RoadIntersection n = {};
    // The second point is exactly 5 away and merges with the first; the third, at 5.01, is added.
    AddIntersectionExit(&n, D3DXVECTOR3(0, 0, 0));
    AddIntersectionExit(&n, D3DXVECTOR3(5, 0, 0));      // exactly 5 away: the same exit
    AddIntersectionExit(&n, D3DXVECTOR3(5.01f, 0, 0));
    EXPECT_EQ(n.exitCount, 2);
    // This adds exits at 20 through 110, so exit 7 is the one at 70 (after 0, 5.01, 20, 30, 40, 50
    // and 60); any beyond capacity are ignored.
    for (int i = 2; i < 12; ++i)
        AddIntersectionExit(&n, D3DXVECTOR3(10.0f * static_cast<float>(i), 0, 0));
    EXPECT_EQ(n.exitCount, kMaxIntersectionExits);
    EXPECT_EQ(n.exits[7], D3DXVECTOR3(70, 0, 0));
}

TEST_F(RoadSystemTest, CircleCrossingsStopAtTheirCapacity)
{
    // 20 parallel roads through the circle, each crossing it twice.
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
    {
        // y runs from -50 to 45 in steps of 5, so each of the 20 roads passes within the circle of
        // radius 131.5 around (3,2) and crosses it twice.
        const std::string y = std::to_string(-50 + 5 * i);
        paths.push_back("M-500," + y + " C-150," + y + " 200," + y + " 540," + y);
    }
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths(paths));
    D3DXVECTOR3 points[kMaxCircleCrossings];
    const D3DXVECTOR3 centre(3, 0, 2);
    // Up to kMaxCircleCrossings points are written into points, and the count written is returned.
    const int count = FindCircleCrossings(centre, 131.5f, points);
    EXPECT_GE(count, kMaxCircleCrossings - 1);   // a pair that no longer fits is dropped whole
    EXPECT_LE(count, kMaxCircleCrossings);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(points[i].y, kRoadHeight);
        EXPECT_NEAR(GroundDistance(points[i], centre), 131.5f, 2.0f);
    }
}

// Server and clients build the city from their own load of the plan: two
// loads of one plan must give the same tables to the last byte.
TEST_F(RoadSystemTest, SamePlanLoadsToTheSameBytes)
{
    const std::vector<std::string> plan = {
        "M-500,20 C-150,25 200,35 540,40 C700,60 900,200 1000,400",
        "M0,-500 C30,-150 -20,200 10,530",
        "M200,0 C200,110 110,200 0,200 C-110,200 -200,110 -200,0 C-200,-110 -110,-200 0,-200 C110,-200 200,-110 200,0",
    };
    // Appends the raw bytes of every segment, of each road's two bound vectors (read as one block
    // starting at boundsMin), and of every intersection, so all stored bytes, not just chosen
    // fields, must agree.
    const auto bytes = [] {
        std::string all;
        for (const RoadPath& road : g_RoadPaths)
        {
            all.append(reinterpret_cast<const char*>(road.segments.data()), road.segments.size() * sizeof(RoadSegment));
            all.append(reinterpret_cast<const char*>(&road.boundsMin), 2 * sizeof(D3DXVECTOR3));
        }
        all.append(reinterpret_cast<const char*>(g_RoadIntersections.data()),
                   g_RoadIntersections.size() * sizeof(RoadIntersection));
        return all;
    };
    UseUnitMapping();
    ASSERT_TRUE(LoadPaths(plan));
    // At least four intersections, so the comparison covers intersection records as well as roads.
    ASSERT_GE(g_RoadIntersections.size(), 4u);
    const std::string first = bytes();
    ASSERT_TRUE(LoadPaths(plan));
    EXPECT_TRUE(first == bytes());
}
