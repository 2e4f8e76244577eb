/*
 * Answers point and crossing questions about g_RoadPaths: it picks random or nearest road points,
 * reads a segment's samples, finds where a line or circle crosses segment centre lines or edges,
 * and appends a straight one-segment road. Except for the single-segment helpers, the searches
 * walk every road and segment in table order, and only FindNearestRoadSample skips any by their
 * bounds. Crossings are tested piece by piece along each sample polyline with the shared 2D
 * segment and circle helpers. Returned heights come either from a piece's start sample or from
 * kRoadHeight.
 */
#include "city/CityFloatRules.h"

#include "city/RoadQueries.h"

#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
    // The starting best distances: a sample or crossing farther away than these is never taken.
    const float kNoNearestSample   = 99999.0f;
    const float kNoNearestCrossing = 999999.0f;
    // Side 1 selects the left edge or side; any other value selects the right.
    const int   kLeftSide          = 1;

    // Clamps an index into the sample range, so an index of -3 reads sample 0.
    int ClampSample(int index) { return std::clamp(index, 0, kRoadSegmentSamples - 1); }

    bool HoldsXZ(const D3DXVECTOR3& low, const D3DXVECTOR3& high, float x, float z)
    {
        return low.x <= x && x <= high.x && low.z <= z && z <= high.z;
    }

    float GroundDistance(float x1, float z1, float x2, float z2)
    {
        const float dx = x2 - x1, dz = z2 - z1;
        return std::sqrt(dx * dx + dz * dz);
    }

    // The nearest crossing of (x1, z1)-(x2, z2) with a polyline of 41 points.
    void NearestPolylineCrossing(const D3DXVECTOR3* line, float x1, float z1, float x2, float z2,
                                 D3DXVECTOR3* point, float* best, bool* found)
    {
        // Piece k runs from point k to point k + 1. Only a strictly nearer crossing replaces the
        // best one, so on a tie the first one found is kept, and its height comes from the piece's
        // start point.
        for (int k = 0; k < kRoadSegmentPieces; ++k)
        {
            const D3DXVECTOR3& a = line[k];
            const D3DXVECTOR3& b = line[k + 1];
            D3DXVECTOR2 hit;
            if (!IntersectSegments2D(&hit, a.x, a.z, b.x, b.z, x1, z1, x2, z2))
                continue;
            const float distance = GroundDistance(x1, z1, hit.x, hit.y);
            if (distance < *best)
            {
                *best = distance;
                *point = D3DXVECTOR3(hit.x, a.y, hit.y);
                *found = true;
            }
        }
    }
}

// If the table is empty or the chosen road has no segments, out keeps kNoRoadNode in all three
// coordinates.
void GetRandomRoadNode(D3DXVECTOR3* out)
{
    *out = D3DXVECTOR3(kNoRoadNode, kNoRoadNode, kNoRoadNode);
    if (g_RoadPaths.empty())
        return;
    const RoadPath& road = g_RoadPaths[static_cast<size_t>(sys::rand()) % g_RoadPaths.size()];
    if (road.segments.empty())
        return;
    const RoadSegment& segment = road.segments[static_cast<size_t>(sys::rand()) % road.segments.size()];
    // Only the first kRandomRoadSamples samples can be drawn, and the height is replaced by
    // kRoadHeight.
    const D3DXVECTOR3& sample = segment.samples[sys::rand() % kRandomRoadSamples];
    *out = D3DXVECTOR3(sample.x, kRoadHeight, sample.z);
}

// If no sample lies within kNoNearestSample, or the point lies outside every bounds box, out stays
// at the input point; otherwise it takes the nearest sample, including that sample's own height.
void FindNearestRoadSample(D3DXVECTOR3* out, float x, float y, float z)
{
    *out = D3DXVECTOR3(x, y, z);
    float best = kNoNearestSample;
    for (const RoadPath& road : g_RoadPaths)
    {
        if (!HoldsXZ(road.boundsMin, road.boundsMax, x, z))
            continue;
        for (const RoadSegment& segment : road.segments)
        {
            if (!HoldsXZ(segment.boundsMin, segment.boundsMax, x, z))
                continue;
            for (const D3DXVECTOR3& sample : segment.samples)
            {
                const float distance = GroundDistance(x, z, sample.x, sample.z);
                if (distance < best)
                {
                    best = distance;
                    *out = sample;
                }
            }
        }
    }
}

void GetSegmentPoint(D3DXVECTOR3* out, int index, const RoadSegment& segment)
{
    *out = segment.samples[ClampSample(index)];
}

void GetSegmentEdgePoint(D3DXVECTOR3* out, int index, const RoadSegment& segment, int side)
{
    const int k = ClampSample(index);
    *out = side == kLeftSide ? segment.leftEdge[k] : segment.rightEdge[k];
}

void GetSegmentSideEntry(D3DXVECTOR4* out, int index, const RoadSegment& segment, int side)
{
    const int k = ClampSample(index);
    *out = side == kLeftSide ? segment.leftSide[k] : segment.rightSide[k];
}

bool IntersectSegmentWithLine(const RoadSegment& segment, float x1, float z1, float x2, float z2,
                              D3DXVECTOR3* point)
{
    // Returns the first crossing along the samples, which is not necessarily the nearest one.
    for (int k = 0; k < kRoadSegmentPieces; ++k)
    {
        const D3DXVECTOR3& a = segment.samples[k];
        const D3DXVECTOR3& b = segment.samples[k + 1];
        D3DXVECTOR2 hit;
        if (IntersectSegments2D(&hit, a.x, a.z, b.x, b.z, x1, z1, x2, z2))
        {
            *point = D3DXVECTOR3(hit.x, a.y, hit.y);
            return true;
        }
    }
    return false;
}

int FindSegmentCircleCrossings(D3DXVECTOR3* points, const RoadSegment& segment, float cx, float cz, float radius,
                               int capacity)
{
    int count = 0;
    for (int k = 0; k < kRoadSegmentPieces; ++k)
    {
        const D3DXVECTOR3& a = segment.samples[k];
        const D3DXVECTOR3& b = segment.samples[k + 1];
        PointXZ found[2];
        const int n = IntersectSegmentCircleXZ(found, cx, cz, radius, a.x, a.z, b.x, b.z);
        // A piece with two hits is added only if both fit; otherwise both are dropped, although a
        // later piece with one hit may still fit. For example, with a capacity of 3 and a count of
        // 2, a two-hit piece is skipped.
        if (n == 1 && count < capacity)
            points[count++] = D3DXVECTOR3(found[0].x, kRoadHeight, found[0].z);
        else if (n == 2 && count <= capacity - 2)
        {
            points[count++] = D3DXVECTOR3(found[0].x, kRoadHeight, found[0].z);
            points[count++] = D3DXVECTOR3(found[1].x, kRoadHeight, found[1].z);
        }
    }
    return count;
}

bool FindNearestEdgeCrossing(float x1, float z1, float x2, float z2, D3DXVECTOR3* point, float* distance)
{
    float best = kNoNearestCrossing;
    bool found = false;
    for (const RoadPath& road : g_RoadPaths)
        for (const RoadSegment& segment : road.segments)
        {
            NearestPolylineCrossing(segment.leftEdge, x1, z1, x2, z2, point, &best, &found);
            NearestPolylineCrossing(segment.rightEdge, x1, z1, x2, z2, point, &best, &found);
        }
    // Only improvements overwrite the point, and the distance is written only when a crossing was
    // found.
    if (found)
        *distance = best;
    return found;
}

bool FindNearestCentreLineCrossing(float x1, float z1, float x2, float z2, D3DXVECTOR3* point, float* distance)
{
    float best = kNoNearestCrossing;
    bool found = false;
    for (const RoadPath& road : g_RoadPaths)
        for (const RoadSegment& segment : road.segments)
            NearestPolylineCrossing(segment.samples, x1, z1, x2, z2, point, &best, &found);
    if (found)
        *distance = best;
    return found;
}

bool FindRoadCircleCrossing(const RoadPath& road, const D3DXVECTOR3& centre, float radius, D3DXVECTOR3* entry,
                            D3DXVECTOR3* inner)
{
    bool found = false;
    for (const RoadSegment& segment : road.segments)
    {
        // The length is finite and below the plan's range; the clamp only
        // keeps the conversion defined.
        const int steps = static_cast<int>(std::clamp(segment.length, 0.0f, static_cast<float>(INT_MAX / 2)));
        // The segment is walked in steps of about one length unit, so a segment shorter than 1
        // contributes nothing. Later steps overwrite earlier results, so the last crossing along
        // the road is the one returned.
        for (int i = 0; i < steps; ++i)
        {
            const D3DXVECTOR3 p = SvgToWorld(static_cast<float>(i) / static_cast<float>(steps), segment);
            const D3DXVECTOR3 q = SvgToWorld(static_cast<float>(i + 1) / static_cast<float>(steps), segment);
            const float dp = GroundDistance(centre.x, centre.z, p.x, p.z);
            const float dq = GroundDistance(centre.x, centre.z, q.x, q.z);
            const D3DXVECTOR3 middle = (p + q) * 0.5f;
            // The step enters the circle (for example radius 10, dp 10.5, dq 9.5): entry is the
            // step's midpoint, and inner lies 2 x radius further along the step's direction.
            if (radius < dp && radius >= dq)
            {
                const D3DXVECTOR3 step = q - p;
                D3DXVECTOR3 along;
                D3DXVec3Normalize(&along, &step);
                *entry = middle;
                *inner = middle + along * (2.0f * radius);
                found = true;
            }
            else if (radius >= dp && radius < dq)
            {
                *inner = middle;
                found = true;
            }
        }
    }
    return found;
}

void AddStraightRoad(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    // Converts to road-plan coordinates; the plan's Y offset is subtracted from the world z.
    const float fromX = from.x - g_fRoadPlanOffsetX, fromZ = from.z - g_fRoadPlanOffsetY;
    const float toX = to.x - g_fRoadPlanOffsetX, toZ = to.z - g_fRoadPlanOffsetY;
    const D3DXVECTOR3 back(from.x - to.x, 0.0f, from.z - to.z);
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &back);

    RoadPath road;
    RoadSegment segment = {};
    // The last four arguments are both end points moved one unit along from minus to. The road's
    // bounds are then copied from the segment's bounds.
    InitRoadSegment(&segment, fromX, fromZ, toX, toZ, fromX + unit.x, fromZ + unit.z, toX + unit.x, toZ + unit.z);
    road.boundsMin = segment.boundsMin;
    road.boundsMax = segment.boundsMax;
    road.segments.push_back(segment);
    g_RoadPaths.push_back(std::move(road));
}
