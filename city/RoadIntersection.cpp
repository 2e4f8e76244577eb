// city/RoadIntersection.cpp
//
// The search over the road tables for intersections: exact matches, the
// points where centre lines cross a circle, the exits of an intersection
// and the nearest intersection to a point.
#include "city/CityFloatRules.h"

#include "city/RoadSystem.h"

#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstddef>

// Compares positions with exact float equality per component and returns the first match. A point
// off by any rounding gives -1.
int FindIntersectionAt(const D3DXVECTOR3& point)
{
    for (size_t i = 0; i < g_RoadIntersections.size(); ++i)
        if (g_RoadIntersections[i].position == point)
            return static_cast<int>(i);
    return -1;
}

// Scans every segment of every road in table order. Once points is full it keeps scanning but
// stores nothing more; the return value is the number stored.
int FindCircleCrossings(const D3DXVECTOR3& centre, float radius, D3DXVECTOR3 points[kMaxCircleCrossings])
{
    int count = 0;
    for (const RoadPath& road : g_RoadPaths)
        for (const RoadSegment& segment : road.segments)
            AddCircleCrossings(segment, centre, radius, points, &count);
    return count;
}

void AddCircleCrossings(const RoadSegment& segment, const D3DXVECTOR3& centre, float radius,
                        D3DXVECTOR3 points[kMaxCircleCrossings], int* count)
{
    // Each chord joins samples k and k + 1, so samples must hold kRoadSegmentPieces + 1 points.
    for (int k = 0; k < kRoadSegmentPieces; ++k)
    {
        const D3DXVECTOR3& a = segment.samples[k];
        const D3DXVECTOR3& b = segment.samples[k + 1];
        PointXZ found[2];
        const int n = IntersectSegmentCircleXZ(found, centre.x, centre.z, radius, a.x, a.z, b.x, b.z);
        // Heights are replaced with kRoadHeight, so the results lie on the road plane.
        if (n == 1 && *count < kMaxCircleCrossings)
            points[(*count)++] = D3DXVECTOR3(found[0].x, kRoadHeight, found[0].z);
        else if (n == 2 && *count <= kMaxCircleCrossings - 2)
        {
            points[(*count)++] = D3DXVECTOR3(found[0].x, kRoadHeight, found[0].z);
            points[(*count)++] = D3DXVECTOR3(found[1].x, kRoadHeight, found[1].z);
        }
    }
}

// A full list, or a point within kMinExitSpacing (3D distance) of an existing exit, is ignored. Of
// a close group, the first point kept wins.
void AddIntersectionExit(RoadIntersection* intersection, const D3DXVECTOR3& point)
{
    if (intersection->exitCount >= kMaxIntersectionExits)
        return;
    for (int i = 0; i < intersection->exitCount; ++i)
    {
        const D3DXVECTOR3 gap = intersection->exits[i] - point;
        if (D3DXVec3Length(&gap) <= kMinExitSpacing)
            return;
    }
    intersection->exits[intersection->exitCount++] = point;
}

// With no intersections it returns kNoIntersectionDistance and leaves *index unchanged. On ties
// the lower index stays, since only a strictly smaller distance replaces it.
float FindNearestIntersection(const D3DXVECTOR3& point, int* index)
{
    float best = kNoIntersectionDistance;
    bool found = false;
    for (size_t i = 0; i < g_RoadIntersections.size(); ++i)
    {
        const D3DXVECTOR3 gap = g_RoadIntersections[i].position - point;
        const float distance = D3DXVec3Length(&gap);
        if (!found || distance < best)
        {
            found = true;
            best = distance;
            *index = static_cast<int>(i);
        }
    }
    return best;
}
