/*
 * Builds two-dimensional convex hulls and tests segments and rays against axis-aligned boxes.
 * ComputeConvexHull2D builds an exact hull from points already sorted by x and then y.
 * ComputeNearHull2D takes points in any order, keeps only the lowest and highest point of each
 * vertical strip, and builds its outline from those. Both build a lower chain left to right and
 * then an upper chain right to left on a HullStack that writes straight into the caller's buffer;
 * when the points span more than one x, the result is a counter-clockwise outline that repeats its
 * first point at the end. RayBoxIntersect finds where a ray enters a box, and SegmentHitsBox
 * checks a segment against the box's six faces through one shared plane test.
 */
#include "engine/ConvexHull.h"

#include "engine/GeometryHelpers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace
{
    // > 0 when p2 lies left of the line p0-p1, 0 on it, < 0 right of it.
    float IsLeft(const HullPoint& p0, const HullPoint& p1, const HullPoint& p2)
    {
        // Gives twice the signed area of the triangle p0 p1 p2. For p0 (0,0), p1 (1,0) and p2
        // (0,1) it is 1*1 - 0*0 = 1, so p2 is on the left.
        return (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    }

    // The hull under construction: a stack whose entries below `floor` are
    // never popped.
    struct HullStack
    {
        // This is the caller's output buffer and is not owned; nothing checks its size, so it must
        // hold every point pushed.
        HullPoint* points;
        int        top = -1;

        void Push(const HullPoint& p) { points[++top] = p; }
        // Pops while p is not strictly left of the top edge, then pushes p.
        void PushConvex(const HullPoint& p, int floor)
        {
            // Popping on zero also removes collinear points: with (0,0) and (1,0) on the stack, p
            // = (2,0) gives 0, so (1,0) is removed. The test top > floor keeps the entry at index
            // floor and everything below it.
            while (top > floor && IsLeft(points[top - 1], points[top], p) <= 0.0f)
                --top;
            Push(p);
        }
        int Count() const { return top + 1; }
    };

    // Marks a strip that has no point below or above its band yet.
    const int kNoPoint = -1;

    struct StripExtremes
    {
        // Indices into p: the lowest point below the line through the two lowest extremes, and the
        // highest point above the line through the two highest.
        int lowest = kNoPoint;
        int highest = kNoPoint;
    };

    struct Extremes
    {
        // Indices of the lowest and highest y among the points at x = xmin (minmin, minmax) and at
        // x = xmax (maxmin, maxmax).
        int   minmin = 0, minmax = 0, maxmin = 0, maxmax = 0;
        float xmin = 0.0f, xmax = 0.0f;
    };

    // Needs count >= 1, because p[0] seeds the scan. A new extreme x resets both of its indices to
    // that point, and a tie on x only moves the low or high index outward; with one point, all
    // four indices stay 0.
    Extremes FindExtremes(const HullPoint* p, int count)
    {
        Extremes e;
        e.xmin = e.xmax = p[0].x;
        for (int i = 1; i < count; ++i)
        {
            if (p[i].x < e.xmin)
            {
                e.xmin = p[i].x;
                e.minmin = e.minmax = i;
            }
            else if (p[i].x == e.xmin)
            {
                if (p[i].y < p[e.minmin].y)
                    e.minmin = i;
                else if (p[i].y > p[e.minmax].y)
                    e.minmax = i;
            }
            if (p[i].x > e.xmax)
            {
                e.xmax = p[i].x;
                e.maxmin = e.maxmax = i;
            }
            else if (p[i].x == e.xmax)
            {
                if (p[i].y < p[e.maxmin].y)
                    e.maxmin = i;
                else if (p[i].y > p[e.maxmax].y)
                    e.maxmax = i;
            }
        }
        return e;
    }
}

int ComputeConvexHull2D(int count, const HullPoint* p, HullPoint* outHull)
{
    // An empty or null input returns 0 and writes nothing.
    if (count <= 0 || p == nullptr || outHull == nullptr)
        return 0;
    HullStack hull{outHull};

    // Relies on p being sorted by x and then by y, so the extremes are read from the ends instead
    // of searched for: p[0] is the lowest point at the smallest x, and the run of equal x after it
    // ends at the highest.
    const int minmin = 0;
    int minmax = 0;
    while (minmax + 1 < count && p[minmax + 1].x == p[0].x)
        ++minmax;
    // When every point shares one x, the outline is bottom, top (if distinct) and bottom again, so
    // a single point returns 2 entries. In general outHull needs room for count + 1 points.
    if (minmax == count - 1)   // one vertical line
    {
        hull.Push(p[minmin]);
        if (p[minmax].y != p[minmin].y)
            hull.Push(p[minmax]);
        hull.Push(p[minmin]);
        return hull.Count();
    }
    const int maxmax = count - 1;
    int maxmin = count - 1;
    // Walks back over the final run of equal x to its lowest point; p[count - 1] is the highest.
    while (maxmin - 1 >= 0 && p[maxmin - 1].x == p[count - 1].x)
        --maxmin;

    // Lower chain, left to right, over the points below the line minmin-maxmin.
    hull.Push(p[minmin]);
    for (int i = minmax + 1; i <= maxmin; ++i)
    {
        // Points on or above the line from minmin to maxmin cannot be on the lower chain and are
        // skipped; maxmin itself is always pushed to end the chain.
        if (i < maxmin && IsLeft(p[minmin], p[maxmin], p[i]) >= 0.0f)
            continue;
        hull.PushConvex(p[i], 0);
    }
    // Upper chain, right to left, over the points above the line maxmax-minmax.
    if (maxmax != maxmin)
        hull.Push(p[maxmax]);
    // The lower chain sits at or below this index, so pops made by the upper chain cannot reach
    // into it.
    const int floor = hull.top;
    for (int i = maxmin - 1; i >= minmax; --i)
    {
        // This line runs right to left, so keeping points to its right keeps points above it;
        // minmax is always pushed.
        if (i > minmax && IsLeft(p[maxmax], p[minmax], p[i]) >= 0.0f)
            continue;
        hull.PushConvex(p[i], floor);
    }
    // Closes the outline. When minmax equals minmin, the loop's last push was already p[minmin].
    if (minmax != minmin)
        hull.Push(p[minmin]);
    return hull.Count();
}

int ComputeNearHull2D(const HullPoint* p, int count, int stripCount, HullPoint* outHull)
{
    if (count <= 0 || p == nullptr || outHull == nullptr)
        return 0;
    // A strip count below 1 is treated as 1.
    const int k = std::max(stripCount, 1);
    HullStack hull{outHull};
    const Extremes e = FindExtremes(p, count);
    // When all x are equal, returns the bottom point and the top point if distinct, without
    // repeating the first; this also avoids dividing by xmax - xmin = 0 below.
    if (e.xmin == e.xmax)
    {
        hull.Push(p[e.minmin]);
        if (e.minmax != e.minmin)
            hull.Push(p[e.minmax]);
        return hull.Count();
    }

    // Strips 0 and k + 1 hold the extreme columns; points strictly between xmin and xmax go to the
    // inner strips 1 to k.
    std::vector<StripExtremes> strips(static_cast<size_t>(k) + 2);
    strips[0] = {e.minmin, e.minmax};
    strips[k + 1] = {e.maxmin, e.maxmax};
    for (int i = 0; i < count; ++i)
    {
        const HullPoint& c = p[i];
        if (c.x == e.xmin || c.x == e.xmax)
            continue;
        // Rounding may put a point just left of xmax at k + 1; it stays in the last inner strip.
        const int b = std::min(static_cast<int>(k * (c.x - e.xmin) / (e.xmax - e.xmin)) + 1, k);
        // For k = 4, xmin 0, xmax 10 and x 6: 4 * 0.6 = 2.4, which cuts to 2, so the point goes to
        // strip 3.
        StripExtremes& strip = strips[b];
        // Points between the two extreme lines cannot be on the hull and are dropped.
        if (IsLeft(p[e.minmin], p[e.maxmin], c) < 0.0f)
        {
            if (strip.lowest == kNoPoint || c.y < p[strip.lowest].y)
                strip.lowest = i;
        }
        else if (IsLeft(p[e.minmax], p[e.maxmax], c) > 0.0f)
        {
            if (strip.highest == kNoPoint || c.y > p[strip.highest].y)
                strip.highest = i;
        }
    }

    // Only one low and one high point per strip survive, so the result has at most 2k + 5 entries.
    // A hull point within a strip's width of a kept point can be left out.
    for (int b = 0; b <= k + 1; ++b)
        if (strips[b].lowest != kNoPoint)
            hull.PushConvex(p[strips[b].lowest], 0);
    if (e.maxmax != e.maxmin)
        hull.Push(p[e.maxmax]);
    const int floor = hull.top;
    // Starts at k: strip k + 1's highest is maxmax, which was already pushed.
    for (int b = k; b >= 0; --b)
        if (strips[b].highest != kNoPoint)
            hull.PushConvex(p[strips[b].highest], floor);
    // When minmax equals minmin, strip 0's highest has already pushed p[minmin].
    if (e.minmax != e.minmin)
        hull.Push(p[e.minmin]);
    return hull.Count();
}

// Woo's method: the entry face is on the axis whose candidate plane the ray
// reaches last.
bool RayBoxIntersect(const double boxMin[3], const double boxMax[3], const double origin[3],
                     const double direction[3], double outPoint[3])
{
    // An origin exactly on a face counts as between its slabs, because the tests are strict.
    enum Side { kBelow, kAbove, kBetween };
    Side side[3];
    double candidate[3] = {0.0, 0.0, 0.0};
    bool inside = true;
    for (int i = 0; i < 3; ++i)
    {
        side[i] = kBetween;
        if (origin[i] < boxMin[i])
        {
            side[i] = kBelow;
            candidate[i] = boxMin[i];
            inside = false;
        }
        else if (origin[i] > boxMax[i])
        {
            side[i] = kAbove;
            candidate[i] = boxMax[i];
            inside = false;
        }
    }
    // An origin inside or on the box returns true without writing outPoint.
    if (inside)
        return true;

    double t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = side[i] != kBetween && direction[i] != 0.0 ? (candidate[i] - origin[i]) / direction[i] : -1.0;
    int plane = 0;
    // The largest t wins, and a tie goes to the lower axis. For a box from 0 to 1 on each axis,
    // origin (-1, 0.5, 0.5) and direction (1, 0, 0), t is 1 on x and -1 on y and z, so the hit
    // point is (0, 0.5, 0.5).
    for (int i = 1; i < 3; ++i)
        if (t[plane] < t[i])
            plane = i;
    // A negative largest t means every candidate face is behind the origin.
    if (t[plane] < 0.0)
        return false;

    double point[3];
    for (int i = 0; i < 3; ++i)
    {
        if (i == plane)
        {
            // Uses the face value itself rather than origin + t * direction, so rounding cannot
            // move the point off the face.
            point[i] = candidate[i];
            continue;
        }
        point[i] = origin[i] + t[plane] * direction[i];
        if (point[i] < boxMin[i] || point[i] > boxMax[i])
            return false;
    }
    // outPoint is written only on a hit.
    for (int i = 0; i < 3; ++i)
        outPoint[i] = point[i];
    return true;
}

namespace
{
    // The segment a0-a1 (on the plane's axis) with its two other coordinates
    // b and c: where it meets the plane, b and c must lie in their ranges.
    bool SegmentCrossesPlane(float a0, float b0, float c0, float a1, float b1, float c1, float plane, float bMin,
                             float bMax, float cMin, float cMax)
    {
        // A segment parallel to the plane gives false, even one lying in the plane.
        if (a1 == a0)
            return false;
        // For a0 0, a1 4 and plane 1, t is 0.25; a t outside 0 to 1 means the plane lies beyond an
        // end of the segment.
        const float t = (plane - a0) / (a1 - a0);
        if (t < 0.0f || t > 1.0f)
            return false;
        const float b = b0 + t * (b1 - b0);
        const float c = c0 + t * (c1 - c0);
        // The range ends count as inside, so touching an edge of the face is a hit.
        return b >= bMin && b <= bMax && c >= cMin && c <= cMax;
    }
}

bool SegmentCrossesBoxFaceX(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float yMin, float yMax, float zMin, float zMax)
{
    // The plane's axis goes first, so one test serves the faces on every axis.
    return SegmentCrossesPlane(x0, y0, z0, x1, y1, z1, c, yMin, yMax, zMin, zMax);
}

bool SegmentCrossesBoxFaceY(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float xMin, float xMax, float zMin, float zMax)
{
    return SegmentCrossesPlane(y0, x0, z0, y1, x1, z1, c, xMin, xMax, zMin, zMax);
}

bool SegmentCrossesBoxFaceZ(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float xMin, float xMax, float yMin, float yMax)
{
    return SegmentCrossesPlane(z0, x0, y0, z1, x1, y1, c, xMin, xMax, yMin, yMax);
}

bool SegmentHitsBox(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& boxMin,
                    const D3DXVECTOR3& boxMax)
{
    const float xs[2] = {boxMin.x, boxMax.x};
    const float ys[2] = {boxMin.y, boxMax.y};
    const float zs[2] = {boxMin.z, boxMax.z};
    // Stops at the first face crossed. A segment wholly inside the box crosses no face and gives
    // false.
    for (float x : xs)
        if (SegmentCrossesBoxFaceX(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, x, boxMin.y, boxMax.y, boxMin.z, boxMax.z))
            return true;
    for (float y : ys)
        if (SegmentCrossesBoxFaceY(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, y, boxMin.x, boxMax.x, boxMin.z, boxMax.z))
            return true;
    for (float z : zs)
        if (SegmentCrossesBoxFaceZ(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, z, boxMin.x, boxMax.x, boxMin.y, boxMax.y))
            return true;
    return false;
}
