/*
 * Checks the 2-D hull routines and the ray and segment box helpers against tables of small cases.
 * The local Hull helper sorts the points by x and then y before calling the exact routine. It
 * passes them unsorted to the strip-based near routine, which the second test feeds reversed
 * input. Both routines write into a padded buffer that is then cut to the returned count. Same
 * compares point lists exactly, in order, and Text prints them for failure messages. The box tests
 * check the hit flag and, for rays, whether the output point was written.
 */
#include "engine/ConvexHull.h"

#include "engine/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // Runs one routine on a copy of the points and returns only the points it wrote; strips is
    // passed to the near routine only.
    std::vector<HullPoint> Hull(std::vector<HullPoint> points, bool near = false, int strips = 8)
    {
        // One slot more than the input, because the exact hull repeats its first corner at the
        // end: four square corners come back as five points. The -99 fill marks slots that were
        // never written.
        std::vector<HullPoint> out(points.size() + 1, HullPoint{-99, -99});
        int count;
        if (near)
            count = ComputeNearHull2D(points.data(), static_cast<int>(points.size()), strips, out.data());
        else
        {
            // Orders by x first, with y breaking ties, so {3,5},{3,1},{3,2} becomes
            // {3,1},{3,2},{3,5} before the exact routine sees it.
            std::sort(points.begin(), points.end(),
                      [](const HullPoint& a, const HullPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
            // The exact routine takes the count before the arrays, the reverse of the near
            // routine's argument order.
            count = ComputeConvexHull2D(static_cast<int>(points.size()), points.data(), out.data());
        }
        // Drops the unwritten tail; a count of zero leaves an empty hull.
        out.resize(static_cast<size_t>(count));
        return out;
    }

    // Order matters: the same corners starting elsewhere or wound the other way count as
    // different.
    bool Same(const std::vector<HullPoint>& a, const std::vector<HullPoint>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y)
                return false;
        return true;
    }

    // Prints {{0,0},{1,0}} as (0,0)(1,0).
    std::string Text(const std::vector<HullPoint>& points)
    {
        std::string text;
        for (const HullPoint& p : points)
            text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        return text;
    }
}

// Each expected hull starts at the lowest-x, lowest-y point, goes counter-clockwise and repeats
// its start. So a single point comes back twice, and a line comes back as its two ends plus the
// start again.
TEST(ConvexHull, MonotoneChainWritesTheCornersClosed)
{
    struct Case { std::vector<HullPoint> in, out; const char* why; };
    const Case cases[] = {
        {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, "a square"},
        {{{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {2, 2}, {0, 0}}, "collinear: the ends and the closing point"},
        {{{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 0}, {1, 2}},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, "inner and edge points dropped"},
        {{{3, 1}, {3, 5}, {3, 2}}, {{3, 1}, {3, 5}, {3, 1}}, "one vertical line"},
        {{{3, 1}}, {{3, 1}, {3, 1}}, "a single point"},
        {{{0, 0}, {4, 0}, {2, 3}}, {{0, 0}, {4, 0}, {2, 3}, {0, 0}}, "a triangle"},
    };
    for (const Case& c : cases)
    {
        const std::vector<HullPoint> hull = Hull(c.in);
        EXPECT_TRUE(Same(hull, c.out)) << c.why << ": " << Text(hull);
    }
    // An empty input returns zero without needing any buffer.
    EXPECT_EQ(ComputeConvexHull2D(0, nullptr, nullptr), 0);
}

TEST(ConvexHull, NearHullAgreesWithTheExactHullOnCornersWideApart)
{
    // Eight corners of an octagon, with points inside and on edges; with one
    // strip per corner column the approximate hull finds every corner.
    std::vector<HullPoint> points = {
        {0, 2}, {0, 4}, {2, 0}, {4, 0}, {6, 2}, {6, 4}, {2, 6}, {4, 6},
        {3, 3}, {1, 3}, {5, 3}, {3, 1}, {3, 5}, {2, 2},
    };
    const std::vector<HullPoint> exact = Hull(points);
    std::reverse(points.begin(), points.end());   // any order will do
    // Six strips over the octagon's x range of 0 to 6 is enough for the near hull to match the
    // exact one, closing point included.
    const std::vector<HullPoint> near = Hull(points, true, 6);
    EXPECT_TRUE(Same(near, exact)) << Text(near) << " vs " << Text(exact);

    // For collinear input the near hull gives only the two ends, without the repeated start that
    // the exact hull adds.
    EXPECT_TRUE(Same(Hull({{3, 1}, {3, 5}, {3, 2}}, true), {{3, 1}, {3, 5}}));   // one line: not closed
    EXPECT_EQ(Hull({{1, 1}, {5, 5}, {9, 9}}, true, 0).size(), 3u);   // no strips still works
}

TEST(ConvexHull, RayAgainstABox)
{
    const double boxMin[3] = {0, 0, 0}, boxMax[3] = {2, 2, 2};
    struct Case { double origin[3], direction[3]; bool hit; double point[3]; const char* why; };
    const Case cases[] = {
        {{-1, 1, 1}, {1, 0, 0}, true, {0, 1, 1}, "straight at a face"},
        {{-1, -1, 1}, {1, 1, 0}, true, {0, 0, 1}, "through an edge"},
        {{-1, 1, 1}, {-1, 0, 0}, false, {}, "pointing away"},
        {{-1, 3, 1}, {1, 0, 0}, false, {}, "passing above"},
        {{-1, 1, 1}, {1, 2, 0}, false, {}, "leaving through the top first"},
        {{3, 1, 1}, {-1, 0.25, 0}, true, {2, 1.25, 1}, "from the far side"},
    };
    // Worked case "from the far side": the origin (3,1,1) moves by (-1,0.25,0), reaches x = 2 at t
    // = 1 and hits at y = 1.25. In "leaving through the top first", y is already 3 when x reaches
    // 0, so the ray misses.
    for (const Case& c : cases)
    {
        // The -7 sentinel shows whether the routine wrote the point; on a miss it must survive.
        double point[3] = {-7, -7, -7};
        // ASSERT stops the case on a wrong flag, so the point is never compared against the wrong
        // expectation.
        ASSERT_EQ(RayBoxIntersect(boxMin, boxMax, c.origin, c.direction, point), c.hit) << c.why;
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(point[i], c.hit ? c.point[i] : -7) << c.why;
    }
    const double inside[3] = {1, 1, 1}, direction[3] = {1, 0, 0};
    double point[3] = {-7, -7, -7};
    EXPECT_TRUE(RayBoxIntersect(boxMin, boxMax, inside, direction, point));
    EXPECT_EQ(point[0], -7);   // inside: true, the point left alone
}

// A hit means crossing a face, not lying inside the box: a segment wholly inside is false, and one
// that ends exactly on a face is true.
TEST(ConvexHull, SegmentsAgainstABox)
{
    const D3DXVECTOR3 boxMin(0, 0, 0), boxMax(2, 2, 2);
    struct Case { D3DXVECTOR3 p0, p1; bool hit; const char* why; };
    const Case cases[] = {
        {{-1, 1, 1}, {3, 1, 1}, true, "through, along x"},
        {{1, -1, 1}, {1, 1, 1}, true, "into it through the bottom"},
        {{1, 1, 3}, {1, 1, 1}, true, "into it through the back"},
        {{-1, 3, 1}, {3, 3, 1}, false, "above it"},
        {{0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, false, "wholly inside crosses no face"},
        {{-1, 1, 1}, {0, 1, 1}, true, "ending on a face"},
        {{-3, 1, 1}, {-1, 1, 1}, false, "short of it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentHitsBox(c.p0, c.p1, boxMin, boxMax), c.hit) << c.why;

    // The arguments are both ends, then the plane coordinate, then the face bounds in the other
    // two axes. This segment lies in the plane x = 1, so it has no single crossing point.
    EXPECT_FALSE(SegmentCrossesBoxFaceX(1, 0, 0, 1, 5, 5, 1, -9, 9, -9, 9));   // along the plane: no crossing
    EXPECT_TRUE(SegmentCrossesBoxFaceY(0, 0, 0, 2, 4, 2, 2, 0, 1, 0, 1));     // meets y = 2 at (1, 2, 1)
    // Halfway along, at z = 2, the segment is at (1,1,2); x = 1 is past the face's 0.9 bound, so
    // there is no crossing.
    EXPECT_FALSE(SegmentCrossesBoxFaceZ(0, 0, 0, 2, 2, 4, 2, 0, 0.9f, 0, 2));
}
