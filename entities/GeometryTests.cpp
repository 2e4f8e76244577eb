/*
 * Each box test first moves points into the box's frame: subtract the centre from transform row 3,
 * then dot the offset with rows 0 to 2. The segment test then uses the segment's midpoint and
 * half-vector, the sphere test the squared distance to the box, and the two-box test boxB's axes
 * and centre expressed in boxA's frame. The footprint test copies four corners into an outline for
 * the polygon test.
 */
#include "entities/GeometryTests.h"

#include "engine/GeometryHelpers.h"

#include <cmath>

namespace
{
    // Dots v with row `row` of m, which holds one box axis.
    float Dot(const D3DXVECTOR3& v, const D3DXMATRIX& m, int row)
    {
        return v.x * m(row, 0) + v.y * m(row, 1) + v.z * m(row, 2);
    }

    D3DXVECTOR3 Centre(const OrientedBox& box)
    {
        return D3DXVECTOR3(box.transform(3, 0), box.transform(3, 1), box.transform(3, 2));
    }

    // The point in the box's frame: its offset from the centre along each axis.
    void ToBoxFrame(const D3DXVECTOR3& p, const OrientedBox& box, float out[3])
    {
        const D3DXVECTOR3 c = Centre(box);
        const D3DXVECTOR3 d(p.x - c.x, p.y - c.y, p.z - c.z);
        for (int i = 0; i < 3; ++i)
            out[i] = Dot(d, box.transform, i);
    }
}

bool SegmentIntersectsOrientedBox(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const OrientedBox& box)
{
    float la[3], lb[3], m[3], d[3];
    ToBoxFrame(a, box, la);
    ToBoxFrame(b, box, lb);
    for (int i = 0; i < 3; ++i)
    {
        // m is the segment's local midpoint and d its half-vector. For example, a at (0,0,0) and b
        // at (4,0,0) give m (2,0,0) and d (2,0,0). On an x half extent of 1, |2| > 1 + 2 is false,
        // so the x axis does not separate.
        m[i] = (la[i] + lb[i]) * 0.5f;
        d[i] = lb[i] - m[i];
    }
    const float e[3] = { box.halfExtents.x, box.halfExtents.y, box.halfExtents.z };
    for (int i = 0; i < 3; ++i)
    {
        // Each face axis compares the midpoint's distance with the half extent plus the segment's
        // half-length along that axis.
        if (fabsf(m[i]) > e[i] + fabsf(d[i]))
            return false;
    }
    // These are the three remaining axes: the segment direction crossed with the box's x, y and z
    // axes.
    if (fabsf(m[1] * d[2] - m[2] * d[1]) > e[1] * fabsf(d[2]) + e[2] * fabsf(d[1]))
        return false;
    if (fabsf(m[0] * d[2] - m[2] * d[0]) > e[0] * fabsf(d[2]) + e[2] * fabsf(d[0]))
        return false;
    if (fabsf(m[0] * d[1] - m[1] * d[0]) > e[0] * fabsf(d[1]) + e[1] * fabsf(d[0]))
        return false;
    return true;
}

bool SphereIntersectsOrientedBox(const D3DXVECTOR3& centre, const OrientedBox& box, float radius)
{
    float q[3];
    ToBoxFrame(centre, box, q);
    const float e[3] = { box.halfExtents.x, box.halfExtents.y, box.halfExtents.z };
    float distanceSquared = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Only axes where the point lies outside add to the sum. For example, q (3,0,0), extents
        // (1,1,1) and radius 2 give 2² = 4 <= 4, so they meet. A centre inside sums 0.
        const float outside = fabsf(q[i]) - e[i];
        if (outside > 0.0f)
            distanceSquared += outside * outside;
    }
    return distanceSquared <= radius * radius;
}

bool IsPointInOrientedBox(const D3DXVECTOR3& point, const OrientedBox& box)
{
    float q[3];
    ToBoxFrame(point, box, q);
    // The test is strict, so |q| equal to the half extent, a point on a face, counts as outside.
    return fabsf(q[0]) < box.halfExtents.x && fabsf(q[1]) < box.halfExtents.y && fabsf(q[2]) < box.halfExtents.z;
}

bool OrientedBoxesIntersect(const OrientedBox& boxA, const OrientedBox& boxB)
{
    // r[i][j] is boxA axis i dotted with boxB axis j. absR holds the magnitudes used to project
    // boxB's extents onto boxA's axes and the reverse.
    float r[3][3], absR[3][3], t[3];
    for (int i = 0; i < 3; ++i)
    {
        const D3DXVECTOR3 axisA(boxA.transform(i, 0), boxA.transform(i, 1), boxA.transform(i, 2));
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = Dot(axisA, boxB.transform, j);
            absR[i][j] = fabsf(r[i][j]);
        }
    }
    // t is boxB's centre in boxA's frame.
    ToBoxFrame(Centre(boxB), boxA, t);
    const float a[3] = { boxA.halfExtents.x, boxA.halfExtents.y, boxA.halfExtents.z };
    const float b[3] = { boxB.halfExtents.x, boxB.halfExtents.y, boxB.halfExtents.z };

    // These are boxA's three face axes: t against boxA's extent plus boxB's extents projected onto
    // them.
    for (int i = 0; i < 3; ++i)
    {
        if (fabsf(t[i]) > a[i] + b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2])
            return false;
    }
    // These are boxB's three face axes, onto which t is projected through the columns of r.
    for (int j = 0; j < 3; ++j)
    {
        const float projected = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (fabsf(projected) > a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j] + b[j])
            return false;
    }
    // These are the nine axes formed by crossing boxA axis i with boxB axis j, taking 6 of the 15
    // axes so far to all 15.
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float distance = fabsf(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const float reach = a[i1] * absR[i2][j] + a[i2] * absR[i1][j] +
                                b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            if (distance > reach)
                return false;
        }
    }
    return true;
}

bool IsPointInGroundCorners(const float corners[][2], float x, float z)
{
    // corners must hold at least kGroundCorners rows. Only those rows are read.
    D3DXVECTOR2 outline[kGroundCorners];
    for (int i = 0; i < kGroundCorners; ++i)
        outline[i] = D3DXVECTOR2(corners[i][0], corners[i][1]);
    return IsPointInPolygon(kGroundCorners, outline, x, z);
}
