/*
 * Checks the oriented-box geometry helpers against hand-placed boxes, each case carrying its
 * expected answer and a label printed on failure. MakeBox builds a box from three axis rows, a
 * centre row and half extents, and UnitBox is the axis-aligned case spanning its centre plus or
 * minus 1 on each axis. Turned boxes are tried at the same points as unturned ones, so a helper
 * that ignored the rotation would fail at least one case.
 */
#include "entities/GeometryTests.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Rows 0 to 2 hold the box's axes and row 3 its centre, the D3DX row-vector layout where
    // translation sits in the last row; m(3,3) is set to 1 for that row.
    OrientedBox MakeBox(D3DXVECTOR3 x, D3DXVECTOR3 y, D3DXVECTOR3 z, D3DXVECTOR3 centre, D3DXVECTOR3 half)
    {
        const D3DXVECTOR3 rows[4] = { x, y, z, centre };
        D3DXMATRIX m;
        for (int r = 0; r < 4; ++r)
        {
            m(r, 0) = rows[r].x;
            m(r, 1) = rows[r].y;
            m(r, 2) = rows[r].z;
        }
        m(3, 3) = 1.0f;
        OrientedBox box;
        box.transform = m;
        box.halfExtents = half;
        return box;
    }

    OrientedBox UnitBox(D3DXVECTOR3 centre)
    {
        return MakeBox(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1), centre,
                       D3DXVECTOR3(1, 1, 1));
    }
}

TEST(SegmentIntersectsOrientedBox, MeetsOnlyWhatTheSegmentReaches)
{
    const OrientedBox box = UnitBox(D3DXVECTOR3(0, 0, 0));
    // Turned 45 degrees about y: its corners reach z = 1.414 on the z axis.
    const OrientedBox turned = MakeBox(D3DXVECTOR3(0.7071068f, 0, 0.7071068f), D3DXVECTOR3(0, 1, 0),
                                       D3DXVECTOR3(-0.7071068f, 0, 0.7071068f), D3DXVECTOR3(0, 0, 0),
                                       D3DXVECTOR3(1, 1, 1));
    struct Case { D3DXVECTOR3 a, b; const OrientedBox* box; bool meets; const char* what; };
    // The segment from (3, 0, 0) to (1, 0, 0) stops exactly on the face x = 1, so touching counts
    // as meeting; at z = 1.2 the line passes the unturned box, which reaches only z = 1.
    const Case kCases[] = {
        { { -0.5f, 0, 0 }, { 0.5f, 0, 0 }, &box, true, "wholly inside" },
        { { 3, 0, 0 }, { 1, 0, 0 }, &box, true, "ends on a face" },
        { { -2, 1.01f, 0 }, { 2, 1.01f, 0 }, &box, false, "parallel just outside" },
        { { -3, -3, 0 }, { 3, 3, 0 }, &box, true, "through the diagonal" },
        { { 0, 3, 0 }, { 3, 0, 0 }, &box, false, "past a corner" },
        { { -3, 0, 1.2f }, { 3, 0, 1.2f }, &turned, true, "across a turned box's corner" },
        { { -3, 0, 1.2f }, { 3, 0, 1.2f }, &box, false, "beside the same box unturned" },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(SegmentIntersectsOrientedBox(c.a, c.b, *c.box), c.meets) << c.what;
}

TEST(OrientedBoxesIntersect, TouchingOverlapsAndEveryAxisCanSeparate)
{
    EXPECT_TRUE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), UnitBox(D3DXVECTOR3(0, 0, 0))));
    // Centres 2 apart with half extents 1 put the faces together at x = 1, which counts as
    // intersecting; 2.001 apart leaves a gap of 0.001.
    EXPECT_TRUE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), UnitBox(D3DXVECTOR3(2, 0, 0))));
    EXPECT_FALSE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), UnitBox(D3DXVECTOR3(2.001f, 0, 0))));

    // Only the product of A's third axis and B's third axis separates these.
    auto turned = [](D3DXVECTOR3 centre) {
        return MakeBox(D3DXVECTOR3(0.7071f, 0, -0.7071f), D3DXVECTOR3(0.5f, 0.7071f, 0.5f),
                       D3DXVECTOR3(0.5f, -0.7071f, 0.5f), centre, D3DXVECTOR3(1, 1, 1));
    };
    // At 2.1 along x and y the boxes are apart and at 1.9 they overlap, so this pair is answered
    // correctly only if the cross-product axes are tested.
    EXPECT_FALSE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), turned(D3DXVECTOR3(2.1f, 2.1f, 0))));
    EXPECT_TRUE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), turned(D3DXVECTOR3(1.9f, 1.9f, 0))));
}

TEST(SphereIntersectsOrientedBox, MeasuresTheDistanceOutsideEachFace)
{
    const OrientedBox box = UnitBox(D3DXVECTOR3(10, 0, -5));
    // Half extents (2, 1, 0.5), turned 90 degrees about y: its first axis
    // runs along world z and its third along world -x.
    const OrientedBox turned = MakeBox(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(-1, 0, 0),
                                       D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 1, 0.5f));
    struct Case { D3DXVECTOR3 centre; const OrientedBox* box; float radius; bool meets; const char* what; };
    // For the turned box, (0, 0, 2.9) lies 0.9 beyond the half extent 2 of its first axis, while
    // (2.9, 0, 0) lies 2.4 beyond the half extent 0.5 of its third axis, well past the radius 1.
    const Case kCases[] = {
        { { 10, 0, -5 }, &box, 0.0f, true, "centre inside, no radius" },
        { { 11.9f, 0.5f, -5 }, &box, 1.0f, true, "0.9 beyond one face" },
        { { 11.7f, 1.7f, -5 }, &box, 1.0f, true, "0.7 beyond two faces: 0.98 <= 1" },
        { { 11.9f, 1.9f, -3.1f }, &box, 1.0f, false, "0.9 beyond on all three axes: 2.43 > 1" },
        { { 12, 0, -5 }, &box, 1.0f, true, "exactly 1 beyond a face touches" },
        { { 12.01f, 0, -5 }, &box, 1.0f, false, "just past touching" },
        { { 8, 0, -5 }, &box, 1.0f, true, "beyond the opposite face: distance is taken unsigned" },
        { { 0, 0, 2.9f }, &turned, 1.0f, true, "along world z the turned box reaches 2" },
        { { 2.9f, 0, 0 }, &turned, 1.0f, false, "along world x the turned box reaches only 0.5" },
        { { 1.4f, 0, 0 }, &turned, 1.0f, true, "0.9 beyond its thin side" },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(SphereIntersectsOrientedBox(c.centre, *c.box, c.radius), c.meets) << c.what;
}

TEST(IsPointInOrientedBox, OnlyStrictlyInside)
{
    const OrientedBox turned = MakeBox(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(-1, 0, 0),
                                       D3DXVECTOR3(5, 5, 5), D3DXVECTOR3(2, 1, 0.5f));
    struct Case { D3DXVECTOR3 point; bool inside; const char* what; };
    // Near the corner, (5.4, 5.9, 3.1) is offset (0.4, 0.9, -1.9) from the centre, which projects
    // onto the three axes as -1.9, 0.9 and -0.4, each strictly below its half extent 2, 1 and 0.5;
    // the point (6.9, 5, 5) projects to -1.9 on the third axis, past 0.5.
    const Case kCases[] = {
        { { 5, 5, 5 }, true, "the centre" },
        { { 5, 5, 6.9f }, true, "inside along the long axis (world z)" },
        { { 5, 5, 7 }, false, "on the face of the long axis" },
        { { 5.5f, 5, 5 }, false, "on the face of the thin axis (world x)" },
        { { 5.4f, 5.9f, 3.1f }, true, "inside near a corner" },
        { { 6.9f, 5, 5 }, false, "inside only if the box were not turned" },
        { { 5, 4, 5 }, false, "on the bottom face" },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsPointInOrientedBox(c.point, turned), c.inside) << c.what;
}

TEST(IsPointInGroundCorners, ReadsTheFourWrittenCornersOnly)
{
    // A trapezoid footprint like a vehicle's: narrow at the back, wide at the
    // front. The fifth pair is never written; fill it with what an unwritten
    // record may hold and the answers must not change.
    const float kUnset[][2] = {
        { 0.0f, 0.0f },
        { 1000.0f, -1000.0f },
        { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() },
        { 2.0f, 30.0f },
    };
    struct Case { float x, z; bool inside; const char* what; };
    // The half-width grows from 8.75 at z = 0 to 17.5 at z = 35, so at z = 34 it is 8.75 + 8.75 ×
    // 34 / 35 = 17.25 and x = -16 lies inside, while at z = 2 it is 9.25 and x = -10 lies outside.
    const Case kCases[] = {
        { 0, 10, true, "middle" },
        { -16, 34, true, "near a front corner" },
        { -10, 2, false, "beside the narrow back" },
        { 0, -1, false, "behind the back edge" },
        { 0, 36, false, "before the front edge" },
        { 20, 10, false, "right of it" },
        { 2, 30, true, "where an unwritten fifth corner might point" },
        { 500, -500, false, "out towards a stray fifth corner" },
    };
    for (const auto& unset : kUnset)
    {
        // The four written corners run back left, front left, front right, back right, and the
        // array is rebuilt for each fifth pair so only that pair differs between runs.
        float corners[5][2] = {
            { -8.75f, 0.0f }, { -17.5f, 35.0f }, { 17.5f, 35.0f }, { 8.75f, 0.0f }, { unset[0], unset[1] },
        };
        for (const Case& c : kCases)
            EXPECT_EQ(IsPointInGroundCorners(corners, c.x, c.z), c.inside)
                << c.what << " with the fifth pair at " << unset[0] << "," << unset[1];
    }
}
