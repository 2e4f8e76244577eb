#include "city/PolygonPartitioner.h"

#include "tests/city/PolygonTestShapes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
    typedef PolygonPartitioner PP;

    bool IsYMonotone(const PartitionPolygon& polygon)
    {
        // Walking the ring, the direction in y changes at most twice.
        const int32_t n = polygon.Count();
        int changes = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const bool downBefore = PP::IsBelow(polygon[i], polygon[(i + n - 1) % n]);
            const bool downAfter = PP::IsBelow(polygon[(i + 1) % n], polygon[i]);
            changes += downBefore != downAfter;
        }
        return changes <= 2;
    }

    bool InsideHole(const PartitionPoint& p) { return p.x > 3 && p.x < 7 && p.y > 3 && p.y < 7; }
}

TEST(PolygonMonotone, TriangleComesBackAsItsOwnTriangle)
{
    const PartitionPolygon triangle = MakePolygon({{0, 0}, {4, 1}, {1, 3}});
    PartitionPolygonList triangles;
    ASSERT_EQ(PP::TriangulateByMonotonePieces(triangle, &triangles), 1);
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_EQ(Describe(triangles.front()), Describe(triangle));
}

TEST(PolygonMonotone, ConvexPolygonIsOnePiece)
{
    const PartitionPolygonList hexagon = {MakePolygon({{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}})};
    PartitionPolygonList pieces;
    ASSERT_EQ(PP::SplitIntoMonotonePieces(hexagon, &pieces), 1);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(Describe(pieces.front()), Describe(hexagon.front()));
}

// Equal heights: the larger x counts as higher, in the sweep as in the chains.
TEST(PolygonMonotone, EqualHeightsOrderByX)
{
    const PartitionPolygon rectangle = MakePolygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
    PartitionPolygonList pieces;
    ASSERT_EQ(PP::SplitIntoMonotonePieces({rectangle}, &pieces), 1);
    EXPECT_EQ(pieces.size(), 1u);
    // The top is (4,2), the bottom (0,0); (0,2) is on the forward chain, (4,0) on the backward one.
    PartitionPolygonList triangles;
    ASSERT_EQ(PP::TriangulateMonotonePiece(rectangle, &triangles), 1);
    EXPECT_EQ(Describe(triangles), "[(4,2)(0,2)(4,0)] [(4,0)(0,2)(0,0)] ");
}

struct PieceCase
{
    PartitionPolygon polygon;
    int              result;
    const char*      why;
};

TEST(PolygonMonotone, PieceTriangulationRejectsWhatIsNotMonotone)
{
    const PieceCase kCases[] = {
        {MakePolygon({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}), 0, "a notch from the top"},
        {MakePolygon({{0, 0}, {4, 0}}), 0, "two points"},
        {MakePolygon({{0, 0}, {4, 0}, {3, 2}, {4, 4}, {0, 4}}), 1, "a notch from the side is y-monotone"},
    };
    for (const PieceCase& c : kCases)
    {
        PartitionPolygonList triangles;
        EXPECT_EQ(PP::TriangulateMonotonePiece(c.polygon, &triangles), c.result) << c.why;
        if (c.result == 0)
            EXPECT_TRUE(triangles.empty()) << c.why;
        else
            EXPECT_DOUBLE_EQ(TotalArea(triangles), SignedArea(c.polygon)) << c.why;
    }
}

TEST(PolygonMonotone, SquareWithHoleSplitsIntoPiecesThatLeaveTheHoleOpen)
{
    const PartitionPolygonList input = SquareWithHole();
    PartitionPolygonList pieces;
    ASSERT_EQ(PP::SplitIntoMonotonePieces(input, &pieces), 1);
    EXPECT_GT(pieces.size(), 1u);
    for (const PartitionPolygon& piece : pieces)
    {
        EXPECT_FALSE(piece.isHole) << Describe(piece);
        EXPECT_TRUE(IsYMonotone(piece)) << Describe(piece);
    }
    EXPECT_DOUBLE_EQ(TotalArea(pieces), 84.0);

    PartitionPolygonList triangles;
    ASSERT_EQ(PP::TriangulateByMonotonePieces(input, &triangles), 1);
    EXPECT_DOUBLE_EQ(TotalArea(triangles), 84.0);
    EXPECT_TRUE(CornersAreInputPoints(triangles, input));
    for (const PartitionPolygon& t : triangles)
    {
        EXPECT_GT(SignedArea(t), 0.0) << Describe(t);
        const PartitionPoint centroid = {(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
        EXPECT_FALSE(InsideHole(centroid)) << Describe(t);
    }
}

TEST(PolygonMonotone, SplitAndMergeVerticesGetDiagonals)
{
    // A "W" outline: a notch from below ends in a split vertex at (2,2); an
    // "M" outline: a notch from above ends in a merge vertex at (2,2).
    const PartitionPolygon w = MakePolygon({{0, 4}, {1, 0}, {2, 2}, {3, 0}, {4, 4}, {2, 5}});
    const PartitionPolygon m = MakePolygon({{0, 0}, {2, -1}, {4, 0}, {3, 4}, {2, 2}, {1, 4}});
    for (const PartitionPolygon& polygon : {w, m})
    {
        PartitionPolygonList pieces;
        ASSERT_EQ(PP::SplitIntoMonotonePieces({polygon}, &pieces), 1) << Describe(polygon);
        EXPECT_EQ(pieces.size(), 2u) << Describe(pieces);
        for (const PartitionPolygon& piece : pieces)
            EXPECT_TRUE(IsYMonotone(piece)) << Describe(piece);
        PartitionPolygonList triangles;
        ASSERT_EQ(PP::TriangulateByMonotonePieces(polygon, &triangles), 1);
        EXPECT_EQ(triangles.size(), 4u);
        EXPECT_DOUBLE_EQ(TotalArea(triangles), SignedArea(polygon));
    }
}

// An outline with two holes merged into it holds each bridge's ends twice,
// at exactly equal points. The sweep takes equal points in index order, so
// the pieces do not depend on how a sort treats ties (taken the other way,
// this outline gives other, also valid, pieces).
TEST(PolygonMonotone, EqualPointsAreSweptInIndexOrder)
{
    const PartitionPolygonList input = {MakePolygon({{4, 11}, {5, 2}, {12, 0}, {11, 7}}),
                                        MakePolygon({{8, 8}, {8, 6}, {6, 8}}, true),
                                        MakePolygon({{10, 6}, {11, 4}, {10, 5}}, true)};
    PartitionPolygonList merged;
    ASSERT_EQ(PP::MergeHolesIntoOutlines(input, &merged), 1);
    ASSERT_EQ(Describe(merged), "[(4,11)(5,2)(12,0)(11,4)(10,5)(10,6)(11,4)(12,0)(11,7)(8,8)(8,6)(6,8)(8,8)(11,7)] ");
    PartitionPolygonList pieces;
    ASSERT_EQ(PP::SplitIntoMonotonePieces(merged, &pieces), 1);
    EXPECT_EQ(Describe(pieces), "[(4,11)(8,8)(11,7)] [(5,2)(12,0)(11,4)(10,5)(8,6)(6,8)(8,8)(4,11)] "
                                "[(10,6)(8,8)(8,6)(10,5)] [(11,4)(12,0)(11,7)(8,8)(10,6)] ");
    PartitionPolygonList triangles;
    for (const PartitionPolygon& piece : pieces)
        EXPECT_EQ(PP::TriangulateMonotonePiece(piece, &triangles), 1) << Describe(piece);
    EXPECT_DOUBLE_EQ(TotalArea(triangles), SignedArea(input.front()) + SignedArea(*std::next(input.begin())) +
                                               SignedArea(input.back()));
}

TEST(PolygonMonotone, CrossedOrWronglyTurnedInputFailsWithNothingAppended)
{
    // Clockwise outline: its split vertex finds no edge to its left.
    const PartitionPolygon clockwiseW = MakePolygon({{2, 5}, {4, 4}, {3, 0}, {2, 2}, {1, 0}, {0, 4}});
    PartitionPolygonList pieces;
    EXPECT_EQ(PP::SplitIntoMonotonePieces({clockwiseW}, &pieces), 0);
    EXPECT_TRUE(pieces.empty());
    PartitionPolygonList triangles;
    EXPECT_EQ(PP::TriangulateByMonotonePieces(clockwiseW, &triangles), 0);
    EXPECT_TRUE(triangles.empty());
}
