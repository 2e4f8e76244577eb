// city/RoadSegment.cpp
//
// One road segment: its cubic curve, its 41 world-space samples with their
// bounds and length, and the crossing of two segments' sample polylines.
#include "city/CityFloatRules.h"

#include "city/RoadSystem.h"

#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>

namespace
{
    D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 out;
        D3DXVec3Normalize(&out, &v);
        return out;
    }

    // The test is inclusive on all three axes, so boxes that only touch count as overlapping.
    bool BoxesOverlap(const RoadSegment& a, const RoadSegment& b)
    {
        return b.boundsMax.x >= a.boundsMin.x && b.boundsMin.x <= a.boundsMax.x &&
               b.boundsMax.y >= a.boundsMin.y && b.boundsMin.y <= a.boundsMax.y &&
               b.boundsMax.z >= a.boundsMin.z && b.boundsMin.z <= a.boundsMax.z;
    }

    // The bounds grow by the margin on every axis, height included.
    void GrowBounds(RoadSegment* segment, const D3DXVECTOR3& sample, float margin)
    {
        D3DXVECTOR3& low = segment->boundsMin;
        D3DXVECTOR3& high = segment->boundsMax;
        high.x = std::max(high.x, sample.x + margin);
        high.y = std::max(high.y, sample.y + margin);
        high.z = std::max(high.z, sample.z + margin);
        low.x = std::min(low.x, sample.x - margin);
        low.y = std::min(low.y, sample.y - margin);
        low.z = std::min(low.z, sample.z - margin);
    }
}

// Cubic Bernstein weights: t = 0 gives p0, t = 1 gives p3. At t = 0.5 the weights are 1/8, 3/8,
// 3/8 and 1/8.
D3DXVECTOR3 EvaluateBezier(float t, const D3DXVECTOR3& p0, const D3DXVECTOR3& c1, const D3DXVECTOR3& c2,
                           const D3DXVECTOR3& p3)
{
    const float u = 1.0f - t;
    const float w0 = u * u * u;
    const float w1 = 3.0f * t * u * u;
    const float w2 = 3.0f * t * t * u;
    const float w3 = t * t * t;
    return p0 * w0 + c1 * w1 + c2 * w2 + p3 * w3;
}

// The plan's x and z, plus the plan offsets and times the scale, become world x and negated world
// z. Height is always kRoadHeight. For example, plan x 16.872 with offset -16.872 lands at world x
// 0.
D3DXVECTOR3 SvgToWorld(float t, const RoadSegment& segment)
{
    const D3DXVECTOR3 plan = EvaluateBezier(t, segment.start, segment.control1, segment.control2, segment.end);
    const float x = plan.x + g_fRoadPlanOffsetX;
    const float y = plan.z + g_fRoadPlanOffsetY;
    return D3DXVECTOR3(x * g_fRoadPlanScale, kRoadHeight, -y * g_fRoadPlanScale);
}

// The plan points sit in x and z with y zero. The length is the sum of the chord lengths between
// consecutive samples, not the curve's true arc length.
void InitRoadSegment(RoadSegment* segment, float startX, float startY, float endX, float endY, float control1X,
                     float control1Y, float control2X, float control2Y)
{
    segment->start = D3DXVECTOR3(startX, 0.0f, startY);
    segment->end = D3DXVECTOR3(endX, 0.0f, endY);
    segment->control1 = D3DXVECTOR3(control1X, 0.0f, control1Y);
    segment->control2 = D3DXVECTOR3(control2X, 0.0f, control2Y);
    segment->length = 0.0f;

    // The bounds start at the first sample, so that they hold the samples
    // wherever the plan puts them.
    const float margin = g_fRoadWidth;
    float t = 0.0f;
    for (int k = 0; k < kRoadSegmentSamples; ++k, t += kRoadSampleStep)
    {
        const D3DXVECTOR3 sample = SvgToWorld(t, *segment);
        segment->samples[k] = sample;
        if (k == 0)
            segment->boundsMin = segment->boundsMax = sample;
        GrowBounds(segment, sample, margin);
        if (k > 0)
        {
            const D3DXVECTOR3 step = sample - segment->samples[k - 1];
            segment->length += D3DXVec3Length(&step);
        }
    }
}

// The direction p→q is turned in the ground plane to (dz, 0, -dx). A road running along +x gives
// (0, 0, -1). The second normalize keeps the result at unit length.
D3DXVECTOR3 GetRoadPerpendicular(const D3DXVECTOR3& p, const D3DXVECTOR3& q)
{
    const D3DXVECTOR3 d = Normalized(D3DXVECTOR3(q.x - p.x, 0.0f, q.z - p.z));
    return Normalized(D3DXVECTOR3(d.z, 0.0f, -d.x));
}

// Returns the first crossing found, walking a's pieces in the outer loop and b's in the inner. The
// height is the mean of the two crossed pieces' start heights. Each direction points from a
// piece's later sample back to its earlier one.
bool IntersectRoadSegments(const RoadSegment& a, const RoadSegment& b, D3DXVECTOR3* point,
                           D3DXVECTOR3* directionA, D3DXVECTOR3* directionB)
{
    if (!BoxesOverlap(a, b))
        return false;
    for (int k = 0; k < kRoadSegmentPieces; ++k)
    {
        const D3DXVECTOR3& a0 = a.samples[k];
        const D3DXVECTOR3& a1 = a.samples[k + 1];
        for (int m = 0; m < kRoadSegmentPieces; ++m)
        {
            const D3DXVECTOR3& b0 = b.samples[m];
            const D3DXVECTOR3& b1 = b.samples[m + 1];
            D3DXVECTOR2 hit;
            if (!IntersectSegments2D(&hit, a0.x, a0.z, a1.x, a1.z, b0.x, b0.z, b1.x, b1.z))
                continue;
            *point = D3DXVECTOR3(hit.x, (a0.y + b0.y) / 2.0f, hit.y);
            *directionA = Normalized(a0 - a1);
            *directionB = Normalized(b0 - b1);
            return true;
        }
    }
    return false;
}
