/*
 * Tests the Hertel-Mehlhorn and optimal convex partitions of PolygonPartitioner on small
 * counterclockwise shapes. For each case it checks the part count, that the areas add up to the
 * input's, that every corner is an input point, and that each part is convex with positive area.
 * Partition picks the method, and a return of 1 means success. Clockwise and two-point inputs must
 * return 0 and append nothing, as must a hole that lies in no outline, and the optimal method must
 * never need more parts than Hertel-Mehlhorn.
 */
#include "city/PolygonPartitioner.h"

#include "tests/city/PolygonTestShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    typedef PolygonPartitioner PP;

    // A counterclockwise L with one reflex corner at (1,1), so two convex parts is the fewest
    // possible.
    const PartitionPolygon kL = MakePolygon({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});

    enum Method
    {
        HERTEL_MEHLHORN,
        OPTIMAL,
    };

    // Returns the partitioner's result, which these tests expect to be 1 on success and 0 on
    // failure.
    int Partition(Method method, const PartitionPolygon& polygon, PartitionPolygonList* parts)
    {
        return method == HERTEL_MEHLHORN ? PP::ConvexPartitionByHertelMehlhorn(polygon, parts)
                                         : PP::ConvexPartitionOptimal(polygon, parts);
    }

    struct PartitionCase
    {
        Method           method;
        PartitionPolygon polygon;
        size_t           parts;
        const char*      why;
    };
}

TEST(PolygonConvexPartition, PartsAreConvexCoverThePolygonAndNumberAsExpected)
{
    // The comb has three reflex notch bottoms, and its count of 5 follows the case's own
    // reasoning: three tips that cannot share a part, plus the base.
    const PartitionCase kCases[] = {
        {HERTEL_MEHLHORN, kL, 2, "L: two parts"},
        {OPTIMAL, kL, 2, "L: two parts"},
        {OPTIMAL, MakePolygon({{1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}}), 2, "L from its reflex vertex"},
        {OPTIMAL, MakePolygon({{0, 0}, {2, 0}, {2, 2}, {1, 1.5}, {0, 2}}), 2,
         "a square with one side pushed in; vertex 0 convex but handled as reflex"},
        {HERTEL_MEHLHORN, MakePolygon({{0, 0}, {2, 0}, {2, 2}, {1, 1.5}, {0, 2}}), 2, "the same by diagonals"},
        {OPTIMAL, MakePolygon({{0, 0}, {6, 0}, {6, 3}, {5, 1}, {4, 3}, {3, 1}, {2, 3}, {1, 1}, {0, 3}}), 5,
         "a comb of three notches: no two tips share a part, and the base needs one more"},
        {OPTIMAL, UnitSquare(), 1, "a convex polygon"},
        {OPTIMAL, MakePolygon({{0, 0}, {3, 0}, {0, 4}}), 1, "a triangle is its own part"},
    };
    for (const PartitionCase& c : kCases)
    {
        PartitionPolygonList parts;
        ASSERT_EQ(Partition(c.method, c.polygon, &parts), 1) << c.why;
        EXPECT_EQ(parts.size(), c.parts) << c.why << ": " << Describe(parts);
        // Equal total and input area, together with the positive area of each part, shows the
        // parts cover the polygon without overlap in area.
        EXPECT_DOUBLE_EQ(TotalArea(parts), SignedArea(c.polygon)) << c.why;
        EXPECT_TRUE(CornersAreInputPoints(parts, {c.polygon})) << c.why;
        for (const PartitionPolygon& part : parts)
        {
            EXPECT_TRUE(IsConvex(part, false)) << c.why << ": " << Describe(part);
            EXPECT_GT(SignedArea(part), 0.0) << c.why << ": " << Describe(part);
        }
    }
}

TEST(PolygonConvexPartition, ConvexPolygonComesBackUnchangedAsOnePart)
{
    const PartitionPolygon pentagon = MakePolygon({{0, 0}, {3, 0}, {4, 2}, {2, 4}, {0, 2}});
    PartitionPolygonList parts;
    ASSERT_EQ(PP::ConvexPartitionByHertelMehlhorn(pentagon, &parts), 1);
    ASSERT_EQ(parts.size(), 1u);
    // Comparing the descriptions checks that the same points come back in the same order.
    EXPECT_EQ(Describe(parts.front()), Describe(pentagon));
}

// Joining two pieces across a diagonal that ends in a straight angle would
// make a corner of 180 degrees: the strict test keeps them apart.
TEST(PolygonConvexPartition, HertelMehlhornNeverJoinsAcrossAStraightAngle)
{
    // (1,0) lies on the straight bottom edge between (0,0) and (2,0), so it is a 180-degree
    // corner.
    const PartitionPolygon notched = MakePolygon({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}});
    PartitionPolygonList parts;
    ASSERT_EQ(PP::ConvexPartitionByHertelMehlhorn(notched, &parts), 1);
    for (const PartitionPolygon& part : parts)
        EXPECT_TRUE(IsConvex(part, true)) << Describe(part);
    EXPECT_DOUBLE_EQ(TotalArea(parts), SignedArea(notched));
}

TEST(PolygonConvexPartition, ListFormMergesHoles)
{
    PartitionPolygonList parts;
    ASSERT_EQ(PP::ConvexPartitionByHertelMehlhorn(SquareWithHole(), &parts), 1);
    // 84 is the outline's area less the hole's.
    EXPECT_DOUBLE_EQ(TotalArea(parts), 84.0);
    for (const PartitionPolygon& part : parts)
        EXPECT_TRUE(IsConvex(part, true)) << Describe(part);
    // The hole at (3,3)-(4,4) lies outside the unit square, so no outline can take it in and the
    // list form returns 0.
    const PartitionPolygonList unreachable = {UnitSquare(), MakePolygon({{3, 3}, {3, 4}, {4, 4}, {4, 3}}, true)};
    PartitionPolygonList none;
    EXPECT_EQ(PP::ConvexPartitionByHertelMehlhorn(unreachable, &none), 0);
    EXPECT_TRUE(none.empty());
}

TEST(PolygonConvexPartition, OptimalFailsWithNothingAppendedWithoutAPartition)
{
    PartitionPolygonList parts;
    // This is kL traversed clockwise.
    const PartitionPolygon clockwiseL = MakePolygon({{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}});
    EXPECT_EQ(PP::ConvexPartitionOptimal(clockwiseL, &parts), 0);
    EXPECT_EQ(PP::ConvexPartitionOptimal(MakePolygon({{0, 0}, {1, 0}}), &parts), 0);
    EXPECT_EQ(PP::ConvexPartitionByHertelMehlhorn(MakePolygon({{0, 0}, {1, 0}}), &parts), 0);
    // The list stays empty across all three failed calls, so a failure appends nothing.
    EXPECT_TRUE(parts.empty());
}

TEST(PolygonConvexPartition, OptimalNeverUsesMorePartsThanHertelMehlhorn)
{
    // The third shape has notches cut in from both the left and the right.
    const PartitionPolygon shapes[] = {
        kL,
        MakePolygon({{0, 0}, {6, 0}, {6, 3}, {5, 1}, {4, 3}, {3, 1}, {2, 3}, {1, 1}, {0, 3}}),
        MakePolygon({{0, 0}, {4, 0}, {4, 1}, {2, 2}, {4, 3}, {4, 4}, {0, 4}, {1, 2}}),
    };
    for (const PartitionPolygon& shape : shapes)
    {
        PartitionPolygonList fewest, quick;
        ASSERT_EQ(PP::ConvexPartitionOptimal(shape, &fewest), 1) << Describe(shape);
        ASSERT_EQ(PP::ConvexPartitionByHertelMehlhorn(shape, &quick), 1) << Describe(shape);
        EXPECT_LE(fewest.size(), quick.size()) << Describe(shape);
        EXPECT_DOUBLE_EQ(TotalArea(fewest), SignedArea(shape));
    }
}
