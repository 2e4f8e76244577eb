/*
 * Pins down the behaviour of the polygon partitioner through its static interface: the geometric
 * predicates the algorithms build on, ear clipping, minimum-weight triangulation and the merging
 * of holes into outlines. Most tests run a table of cases and compare pieces by their text form
 * from Describe. Vertex order and the choice among tied ears or splits are therefore checked, not
 * only the areas. Shapes and the area and corner checks come from the shared test-shapes helpers,
 * and Pieces turns a result list into strings so one EXPECT_EQ compares a whole list and prints
 * every piece on failure.
 */
#include "city/PolygonPartitioner.h"

#include "tests/city/PolygonTestShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    typedef PolygonPartitioner PP;

    // Keeps the list's order, so comparing the vectors also checks the order in which the
    // partitioner emitted its pieces.
    std::vector<std::string> Pieces(const PartitionPolygonList& list)
    {
        std::vector<std::string> pieces;
        for (const PartitionPolygon& polygon : list)
            pieces.push_back(Describe(polygon));
        return pieces;
    }
}

// ------------------------------------------------------------------ predicates

struct TurnCase
{
    PartitionPoint a, b, c;
    // Two expected answers are kept apart because a collinear triple is neither convex nor reflex.
    bool           convex, reflex;
};

TEST(PolygonPredicates, TurnsCompareTheCrossProductWithZero)
{
    // The turn (0,0) to (1,0) to (1,1) has cross product 1 and is convex, and reversed it is
    // reflex. The last row's cross product is only 1e-12 and still counts as convex, so no
    // tolerance that large is applied.
    const TurnCase kCases[] = {
        {{0, 0}, {1, 0}, {1, 1}, true, false},
        {{1, 1}, {1, 0}, {0, 0}, false, true},
        {{0, 0}, {1, 1}, {2, 2}, false, false},   // collinear: neither
        {{0, 0}, {1, 0}, {1, 1e-12}, true, false},
    };
    // Both predicates run on every triple, so the collinear row checks that neither of them claims
    // it.
    for (const TurnCase& c : kCases)
    {
        EXPECT_EQ(PP::IsConvexTurn(c.a, c.b, c.c), c.convex);
        EXPECT_EQ(PP::IsReflexTurn(c.a, c.b, c.c), c.reflex);
    }
}

struct InsideCase
{
    PartitionPoint p;
    bool           inside;
    const char*    why;
};

TEST(PolygonPredicates, InsideTriangleCountsEdgesAndCorners)
{
    // Right triangle with legs of 4 whose long edge is x + y = 4, so (2,2) lies on that edge and
    // (3,3) lies beyond it.
    const PartitionPoint a{0, 0}, b{4, 0}, c{0, 4};
    // Points on an edge or at a corner count as inside, so the test is closed rather than strict.
    const InsideCase kCases[] = {
        {{1, 1}, true, "inside"},     {{2, 0}, true, "on an edge"}, {{2, 2}, true, "on the long edge"},
        {{0, 0}, true, "a corner"},   {{3, 3}, false, "outside"},   {{-1, 1}, false, "beside"},
    };
    for (const InsideCase& k : kCases)
        EXPECT_EQ(PP::IsInsideTriangle(a, b, c, k.p), k.inside) << k.why;
}

struct ConeCase
{
    // p2 is the corner, p1 the point before it and p3 the point after it; p is the point whose
    // direction from p2 is tested.
    PartitionPoint p1, p2, p3, p;
    bool           inCone;
    const char*    why;
};

TEST(PolygonPredicates, ConeOfAConvexCornerNeedsBothSidesAReflexOneEither)
{
    // For the convex corner (0,1),(0,0),(1,0) the point must be strictly inside both edges, so
    // (1,0) on an edge fails. Swapping the neighbours makes the corner reflex, and then lying
    // beyond either edge is enough: (-1,-1) is in, while (0.5,0.5) in the outer wedge is not.
    const ConeCase kCases[] = {
        {{0, 1}, {0, 0}, {1, 0}, {0.5, 0.5}, true, "convex corner, point inside"},
        {{0, 1}, {0, 0}, {1, 0}, {-1, 0.5}, false, "convex corner, point outside"},
        {{0, 1}, {0, 0}, {1, 0}, {1, 0}, false, "on the cone's edge: not strictly inside"},
        {{1, 0}, {0, 0}, {0, 1}, {-1, -1}, true, "reflex corner: beyond one edge is enough"},
        {{1, 0}, {0, 0}, {0, 1}, {0.5, 0.5}, false, "reflex corner, the outside wedge"},
    };
    for (const ConeCase& c : kCases)
        EXPECT_EQ(PP::IsInCone(c.p1, c.p2, c.p3, c.p), c.inCone) << c.why;

    // The RingVertex overload reaches the neighbours through the previous and next pointers, so
    // linking three locals is enough; it must agree with the first row of the table.
    RingVertex previous, vertex, next;
    previous.point = {0, 1};
    vertex.point = {0, 0};
    next.point = {1, 0};
    vertex.previous = &previous;
    vertex.next = &next;
    EXPECT_TRUE(PP::IsInCone(vertex, {0.5, 0.5}));
}

struct SegmentCase
{
    PartitionPoint a1, a2, b1, b2;
    int            expected;
    const char*    why;
};

TEST(PolygonPredicates, SegmentsIntersectTableIncludingCollinearGaps)
{
    // A touch inside a segment counts, but a shared end point never does, not even for two
    // identical segments. Collinear segments count as intersecting whether they overlap or not, as
    // the last row with a gap from 1 to 5 shows.
    const SegmentCase kCases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, "crossing"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 5}, 1, "touching counts"},
        {{0, 0}, {2, 0}, {2, 0}, {3, 5}, 0, "a shared end never does"},
        {{0, 0}, {2, 0}, {0, 0}, {2, 0}, 0, "the same segment shares its ends"},
        {{0, 0}, {1, 1}, {3, 0}, {4, 1}, 0, "apart"},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, 0, "parallel apart"},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, 1, "collinear overlapping"},
        {{0, 0}, {1, 0}, {5, 0}, {6, 0}, 1, "collinear with a gap between them: counts as intersecting"},
    };
    for (const SegmentCase& c : kCases)
    {
        EXPECT_EQ(PP::SegmentsIntersect(c.a1, c.a2, c.b1, c.b2), c.expected) << c.why;
        // Each row runs again with the segments swapped, so the answer must not depend on argument
        // order.
        EXPECT_EQ(PP::SegmentsIntersect(c.b1, c.b2, c.a1, c.a2), c.expected) << c.why << " (swapped)";
    }
}

TEST(PolygonPredicates, DistanceNormalizeAndBelow)
{
    // (1,1) to (4,5) is a 3-4-5 triangle, and (3,-4) has length 5, so its unit vector is
    // (0.6,-0.8).
    EXPECT_DOUBLE_EQ(PP::Distance({1, 1}, {4, 5}), 5.0);
    const PartitionPoint unit = PP::Normalize({3, -4});
    EXPECT_DOUBLE_EQ(unit.x, 0.6);
    EXPECT_DOUBLE_EQ(unit.y, -0.8);
    // A zero vector normalizes to zero.
    EXPECT_EQ(PP::Normalize({0, 0}), (PartitionPoint{0, 0}));
    // IsBelow orders by y first and by x only on a tie, and it is strict. (5,0) is below (0,1)
    // despite its larger x, and no point is below itself.
    EXPECT_TRUE(PP::IsBelow({5, 0}, {0, 1}));
    EXPECT_TRUE(PP::IsBelow({0, 1}, {1, 1}));   // equal heights: the smaller x is lower
    EXPECT_FALSE(PP::IsBelow({1, 1}, {1, 1}));
    EXPECT_FALSE(PP::IsBelow({2, 1}, {1, 1}));
}

TEST(PolygonPredicates, OrientationIsTheSignOfTheArea)
{
    // UnitSquare is counter-clockwise. Setting clockwise reverses its points to
    // (0,1)(1,1)(1,0)(0,0), and a second call with the same orientation leaves them unchanged.
    PartitionPolygon square = UnitSquare();
    EXPECT_EQ(PP::GetOrientation(square), PP::kCounterClockwise);
    PP::SetOrientation(&square, PP::kClockwise);
    EXPECT_EQ(Describe(square), "[(0,1)(1,1)(1,0)(0,0)]");
    EXPECT_EQ(PP::GetOrientation(square), PP::kClockwise);
    PP::SetOrientation(&square, PP::kClockwise);   // already so: unchanged
    EXPECT_EQ(Describe(square), "[(0,1)(1,1)(1,0)(0,0)]");

    // Three collinear points enclose zero area, so the orientation is degenerate and
    // SetOrientation keeps their order.
    PartitionPolygon flat = MakePolygon({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_EQ(PP::GetOrientation(flat), PP::kDegenerate);
    PP::SetOrientation(&flat, PP::kClockwise);   // degenerate: left alone
    EXPECT_EQ(Describe(flat), "[(0,0)(1,1)(2,2)]");
}

TEST(PolygonPredicates, PolygonRecordCopiesAndClears)
{
    // Changing copy[0] must leave the hole's first point at (0,0), so the copy owns its points.
    // InitPoints then sizes the copy to five points and clears the hole flag, MakeTriangle
    // replaces its points with three, and ClearPolygon empties it.
    PartitionPolygon hole = MakePolygon({{0, 0}, {0, 1}, {1, 0}}, true);
    PartitionPolygon copy = hole;
    copy[0] = {9, 9};
    EXPECT_EQ(hole[0], (PartitionPoint{0, 0}));
    EXPECT_TRUE(copy.isHole);
    copy.InitPoints(5);
    EXPECT_EQ(copy.Count(), 5);
    EXPECT_FALSE(copy.isHole);
    copy.MakeTriangle({1, 2}, {3, 4}, {5, 6});
    EXPECT_EQ(Describe(copy), "[(1,2)(3,4)(5,6)]");
    copy.ClearPolygon();
    EXPECT_EQ(copy.Count(), 0);
}

// ---------------------------------------------------------------- ear clipping

struct EarCase
{
    PartitionPolygon         polygon;
    // 1 on success and 0 on failure, as the rows below expect.
    int                      result;
    std::vector<std::string> triangles;
    const char*              why;
};

TEST(PolygonEarClipping, CutsTheSharpestEarFirstAndTheLowestIndexOnATie)
{
    // In the unit square every corner is 90 degrees, so the tie goes to vertex 0, and its ear is
    // listed as previous, corner, next: (0,1)(0,0)(1,0). A clockwise square has only reflex
    // corners, so it has no ear and fails, as does a polygon of fewer than three points.
    const EarCase kCases[] = {
        {UnitSquare(), 1, {"[(0,1)(0,0)(1,0)]", "[(0,1)(1,0)(1,1)]"}, "unit square: every angle ties, vertex 0 first"},
        {MakePolygon({{0, 0}, {4, 0}, {0, 3}}), 1, {"[(0,0)(4,0)(0,3)]"}, "a triangle comes back as it is"},
        {MakePolygon({{0, 0}, {0, 3}, {4, 0}}), 1, {"[(0,0)(0,3)(4,0)]"}, "also when clockwise"},
        {MakePolygon({{0, 1}, {1, 1}, {1, 0}, {0, 0}}), 0, {}, "a clockwise square has no ear"},
        {MakePolygon({{0, 0}, {4, 0}}), 0, {}, "fewer than three points"},
        // (2,2) lies on the diagonal of the ear at (4,0) and blocks it.
        {MakePolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}}), 1,
         {"[(2,2)(0,0)(4,0)]", "[(2,2)(4,0)(4,4)]", "[(2,2)(4,4)(0,4)]"}, "a point on an ear's edge blocks it"},
    };
    for (const EarCase& c : kCases)
    {
        PartitionPolygonList triangles;
        // Both the result and the pieces are compared, so a failing case must also leave the list
        // empty.
        EXPECT_EQ(PP::TriangulateByEarClipping(c.polygon, &triangles), c.result) << c.why;
        EXPECT_EQ(Pieces(triangles), c.triangles) << c.why;
    }
}

TEST(PolygonEarClipping, MiddleOfAStraightEdgeIsNeverAnEar)
{
    // The middle point (1,0) of the straight bottom edge is collinear with its neighbours, and
    // clipping it would leave a triangle of zero area. Six points give four triangles, each with
    // positive area, and their areas add up to the polygon's.
    const PartitionPolygon polygon = MakePolygon({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 2}, {0, 1}});
    PartitionPolygonList triangles;
    ASSERT_EQ(PP::TriangulateByEarClipping(polygon, &triangles), 1);
    EXPECT_EQ(triangles.size(), 4u);
    for (const PartitionPolygon& triangle : triangles)
    {
        EXPECT_GT(SignedArea(triangle), 0.0) << Describe(triangle);   // no flat triangle
    }
    EXPECT_DOUBLE_EQ(TotalArea(triangles), SignedArea(polygon));
}

TEST(PolygonEarClipping, ListFormMergesHolesFirst)
{
    // The 10 by 10 outline and 4 by 4 hole merge into 8 points plus the two repeated bridge ends,
    // which makes 10 points, 8 triangles and a total area of 100 - 16 = 84.
    const PartitionPolygonList input = SquareWithHole();
    PartitionPolygonList triangles;
    ASSERT_EQ(PP::TriangulateByEarClipping(input, &triangles), 1);
    EXPECT_EQ(triangles.size(), 8u);   // 10 points: 8 triangles
    EXPECT_DOUBLE_EQ(TotalArea(triangles), 100.0 - 16.0);
    for (const PartitionPolygon& triangle : triangles)
        EXPECT_GT(SignedArea(triangle), 0.0) << Describe(triangle);
    // Every corner must be an input point, so no piece may use a point that the merge made up.
    EXPECT_TRUE(CornersAreInputPoints(triangles, input));
}

// ------------------------------------------------------------ minimum weight

struct WeightCase
{
    PartitionPolygon         polygon;
    std::vector<std::string> triangles;
    const char*              why;
};

TEST(PolygonMinimumWeight, ChoosesTheShortestDiagonalsAndTheLowestSplitOnATie)
{
    // The kite's diagonal 0-2 is 2 long and 1-3 is 4 long, so 0-2 wins, and starting one vertex
    // later turns the same short diagonal into 1-3. In the unit square both diagonals are sqrt 2,
    // and the split at vertex 1, giving (0,0)(1,0)(0,1), wins the tie.
    const WeightCase kCases[] = {
        {UnitSquare(), {"[(0,0)(1,0)(0,1)]", "[(1,0)(1,1)(0,1)]"}, "both diagonals tie: split at vertex 1"},
        {MakePolygon({{0, -1}, {2, 0}, {0, 1}, {-2, 0}}), {"[(0,-1)(0,1)(-2,0)]", "[(0,-1)(2,0)(0,1)]"},
         "the short diagonal 0-2"},
        {MakePolygon({{-2, 0}, {0, -1}, {2, 0}, {0, 1}}), {"[(-2,0)(0,-1)(0,1)]", "[(0,-1)(2,0)(0,1)]"},
         "the short diagonal 1-3"},
        {MakePolygon({{0, 0}, {3, 0}, {0, 4}}), {"[(0,0)(3,0)(0,4)]"}, "a triangle"},
    };
    for (const WeightCase& c : kCases)
    {
        PartitionPolygonList triangles;
        ASSERT_EQ(PP::TriangulateByMinimumWeight(c.polygon, &triangles), 1) << c.why;
        EXPECT_EQ(Pieces(triangles), c.triangles) << c.why;
    }
}

TEST(PolygonMinimumWeight, NonConvexPolygonsUseOnlyInnerDiagonals)
{
    // An L of area 3 with a reflex corner at (1,1). A diagonal such as (2,1) to (1,2) passes
    // outside it, so the four triangles must all have positive area and add up to 3.
    const PartitionPolygon l = MakePolygon({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    PartitionPolygonList triangles;
    ASSERT_EQ(PP::TriangulateByMinimumWeight(l, &triangles), 1);
    EXPECT_EQ(triangles.size(), 4u);
    EXPECT_DOUBLE_EQ(TotalArea(triangles), 3.0);
    for (const PartitionPolygon& triangle : triangles)
        EXPECT_GT(SignedArea(triangle), 0.0) << Describe(triangle);

    // Neither failing call may write to the list: two points cannot form a triangle, and the
    // clockwise square has no diagonal inside its cones.
    PartitionPolygonList none;
    EXPECT_EQ(PP::TriangulateByMinimumWeight(MakePolygon({{0, 0}, {1, 1}}), &none), 0);
    // Clockwise: no diagonal lies in its cones, so the whole cannot be split.
    EXPECT_EQ(PP::TriangulateByMinimumWeight(MakePolygon({{0, 1}, {1, 1}, {1, 0}, {0, 0}}), &none), 0);
    EXPECT_TRUE(none.empty());
}

// ------------------------------------------------------------------- holes

TEST(PolygonHoles, SquareHoleMergesThroughABridgeWalkedBothWays)
{
    PartitionPolygonList merged;
    ASSERT_EQ(PP::MergeHolesIntoOutlines(SquareWithHole(), &merged), 1);
    ASSERT_EQ(merged.size(), 1u);
    // The hole's rightmost point (7,7) (the first of equal x) bridges to the
    // outline point leaning most to its right, (10,10).
    EXPECT_EQ(Describe(merged.front()), "[(0,0)(10,0)(10,10)(7,7)(7,3)(3,3)(3,7)(7,7)(10,10)(0,10)]");
    // Four outline points, four hole points and the bridge ends (7,7) and (10,10) repeated make
    // 10. The hole is walked from the bridge point in its own order.
    EXPECT_EQ(merged.front().Count(), 10);
}

TEST(PolygonHoles, ListsWithoutHolesPassThroughAsCopies)
{
    // Without a hole, each polygon is appended in input order after whatever the result list
    // already held.
    const PartitionPolygonList input = {UnitSquare(), MakePolygon({{5, 5}, {6, 5}, {5, 6}})};
    PartitionPolygonList result = {MakePolygon({{9, 9}, {9, 8}, {8, 9}})};   // kept: results are appended
    ASSERT_EQ(PP::MergeHolesIntoOutlines(input, &result), 1);
    EXPECT_EQ(Pieces(result),
              (std::vector<std::string>{"[(9,9)(9,8)(8,9)]", "[(0,0)(1,0)(1,1)(0,1)]", "[(5,5)(6,5)(5,6)]"}));
}

TEST(PolygonHoles, HoleWithoutAVisibleOutlinePointFailsAndAppendsNothing)
{
    PartitionPolygonList result;
    // A hole alone, with no outline to bridge to, fails.
    const PartitionPolygonList lonely = {MakePolygon({{3, 3}, {3, 7}, {7, 7}, {7, 3}}, true)};
    EXPECT_EQ(PP::MergeHolesIntoOutlines(lonely, &result), 0);
    // A hole to the right of its outline sees no point further right.
    const PartitionPolygonList outside = {UnitSquare(), MakePolygon({{3, 3}, {3, 4}, {4, 4}, {4, 3}}, true)};
    EXPECT_EQ(PP::MergeHolesIntoOutlines(outside, &result), 0);
    EXPECT_TRUE(result.empty());
    // The list form of ear clipping fails the same way when a hole cannot be merged, and it
    // appends no triangle.
    PartitionPolygonList triangles;
    EXPECT_EQ(PP::TriangulateByEarClipping(outside, &triangles), 0);
    EXPECT_TRUE(triangles.empty());
}

TEST(PolygonHoles, TwoHolesMergeOneAfterTheOther)
{
    // Two holes in a 20 by 10 outline. Each merge repeats two bridge points, giving 4 + 4 + 2 + 4
    // + 2 = 16 points. The signed area 200 - 24 - 16 = 160 shows that the holes run opposite to
    // the outline in the merged ring.
    const PartitionPolygonList input = {MakePolygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}}),
                                        MakePolygon({{2, 2}, {2, 8}, {6, 8}, {6, 2}}, true),
                                        MakePolygon({{12, 3}, {12, 7}, {16, 7}, {16, 3}}, true)};
    PartitionPolygonList merged;
    ASSERT_EQ(PP::MergeHolesIntoOutlines(input, &merged), 1);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged.front().Count(), 4 + 4 + 2 + 4 + 2);
    EXPECT_DOUBLE_EQ(SignedArea(merged.front()), 200.0 - 24.0 - 16.0);
    PartitionPolygonList triangles;
    ASSERT_EQ(PP::TriangulateByEarClipping(input, &triangles), 1);
    EXPECT_DOUBLE_EQ(TotalArea(triangles), 160.0);
}
