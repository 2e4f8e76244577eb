// city/PolygonPartitioner.cpp
//
// The polygon record, orientation and the exact predicates every algorithm
// of the partitioner shares.
#include "city/CityFloatRules.h"

#include "city/PolygonPartitioner.h"

#include <algorithm>
#include <cmath>

void PartitionPolygon::InitPoints(int32_t count)
{
    // A negative count is clamped to 0 and gives an empty polygon; otherwise every point starts at
    // (0, 0) and the hole flag is cleared.
    points.assign(static_cast<size_t>(std::max(count, 0)), PartitionPoint());
    isHole = false;
}

void PartitionPolygon::MakeTriangle(const PartitionPoint& a, const PartitionPoint& b, const PartitionPoint& c)
{
    points = {a, b, c};
    isHole = false;
}

void PartitionPolygon::ClearPolygon()
{
    points.clear();
    points.shrink_to_fit();
    isHole = false;
}

int32_t PolygonPartitioner::GetOrientation(const PartitionPolygon& polygon)
{
    // Shoelace sum of the doubled signed area. For (0,0), (1,0), (1,1), (0,1) the terms are 0, 1,
    // 1, 0, so area is 2 and the result is counter-clockwise; an empty polygon skips the loop and
    // is degenerate.
    const int32_t n = polygon.Count();
    double area = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const PartitionPoint& a = polygon[i];
        const PartitionPoint& b = polygon[(i + 1) % n];
        area += a.x * b.y - a.y * b.x;
    }
    if (area > 0.0)
        return kCounterClockwise;
    if (area < 0.0)
        return kClockwise;
    return kDegenerate;
}

void PolygonPartitioner::SetOrientation(PartitionPolygon* polygon, int32_t wanted)
{
    const int32_t orientation = GetOrientation(*polygon);
    // A zero-area polygon has no turning sense to compare, so it is left as it is.
    if (orientation != kDegenerate && orientation != wanted)
        Invert(polygon);
}

void PolygonPartitioner::Invert(PartitionPolygon* polygon)
{
    std::reverse(polygon->points.begin(), polygon->points.end());
}

bool PolygonPartitioner::IsConvexTurn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
{
    // Cross product of p2 - p1 and p3 - p1, positive for a left turn: (0,0), (1,0), (1,1) gives 1.
    // Collinear points give 0, which is neither convex nor reflex.
    return (p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y) > 0.0;
}

bool PolygonPartitioner::IsReflexTurn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
{
    return (p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y) < 0.0;
}

bool PolygonPartitioner::IsInsideTriangle(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                                          const PartitionPoint& p)
{
    // p counts as inside when it is not strictly right of any edge p1→p2, p2→p3 or p3→p1, so a
    // zero cross product on an edge keeps it inside.
    return !IsConvexTurn(p1, p, p2) && !IsConvexTurn(p2, p, p3) && !IsConvexTurn(p3, p, p1);
}

bool PolygonPartitioner::IsInCone(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                                  const PartitionPoint& p)
{
    // At a convex corner p must be strictly left of both edges; at a reflex corner the cone is
    // wider than a half-plane, so either edge is enough.
    if (IsConvexTurn(p1, p2, p3))
        return IsConvexTurn(p1, p2, p) && IsConvexTurn(p2, p3, p);
    return IsConvexTurn(p1, p2, p) || IsConvexTurn(p2, p3, p);
}

bool PolygonPartitioner::IsInCone(const RingVertex& vertex, const PartitionPoint& p)
{
    return IsInCone(vertex.previous->point, vertex.point, vertex.next->point, p);
}

int PolygonPartitioner::SegmentsIntersect(const PartitionPoint& a1, const PartitionPoint& a2, const PartitionPoint& b1,
                                          const PartitionPoint& b2)
{
    // A shared end is reported as no crossing, so an edge never counts against a neighbour it
    // meets at a vertex.
    if (a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2)
        return 0;
    const PartitionPoint na = {a2.y - a1.y, a1.x - a2.x};
    const PartitionPoint nb = {b2.y - b1.y, b1.x - b2.x};
    const auto dot = [](const PartitionPoint& u, const PartitionPoint& v) { return u.x * v.x + u.y * v.y; };
    // na is a normal of segment a; b misses a's line when both ends have the same strict sign.
    // Collinear segments give 0 in both tests, so they are never rejected.
    if (dot(b1 - a1, na) * dot(b2 - a1, na) > 0.0)
        return 0;
    if (dot(a1 - b1, nb) * dot(a2 - b1, nb) > 0.0)
        return 0;
    return 1;
}

double PolygonPartitioner::Distance(const PartitionPoint& a, const PartitionPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

PartitionPoint PolygonPartitioner::Normalize(const PartitionPoint& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length == 0.0)
        return {0.0, 0.0};
    return {v.x / length, v.y / length};
}

bool PolygonPartitioner::IsBelow(const PartitionPoint& a, const PartitionPoint& b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}
