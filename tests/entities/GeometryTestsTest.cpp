#include "entities/GeometryTests.h"

#include <gtest/gtest.h>

namespace
{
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
    EXPECT_TRUE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), UnitBox(D3DXVECTOR3(2, 0, 0))));
    EXPECT_FALSE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), UnitBox(D3DXVECTOR3(2.001f, 0, 0))));

    // Only the product of A's third axis and B's third axis separates these.
    auto turned = [](D3DXVECTOR3 centre) {
        return MakeBox(D3DXVECTOR3(0.7071f, 0, -0.7071f), D3DXVECTOR3(0.5f, 0.7071f, 0.5f),
                       D3DXVECTOR3(0.5f, -0.7071f, 0.5f), centre, D3DXVECTOR3(1, 1, 1));
    };
    EXPECT_FALSE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), turned(D3DXVECTOR3(2.1f, 2.1f, 0))));
    EXPECT_TRUE(OrientedBoxesIntersect(UnitBox(D3DXVECTOR3(0, 0, 0)), turned(D3DXVECTOR3(1.9f, 1.9f, 0))));
}
