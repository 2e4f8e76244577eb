/*
 * Checks how OrientedBox::Set builds a box from bounds given as max, the owner's transform, then
 * min. The centre is (max+min)/2, added to the owner's translation without being turned by its
 * axes, and the half extents are (max-min)/2. It also checks the two-argument constructor, that
 * Init resets to identity and zero, and that TranslateTransform adds up.
 */
#include "engine/OrientedBox.h"

#include "platform/d3d9/D3DXMath.h"

#include <gtest/gtest.h>

TEST(OrientedBox, SetCentresTheBoxOnTheBoundsInWorldSpace)
{
    D3DXMATRIX identity, moved;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixTranslation(&moved, 100, 0, -50);
    struct Case { D3DXVECTOR3 max; const D3DXMATRIX* transform; D3DXVECTOR3 min, centre, half; const char* why; };
    // Traced: max (3,2,1) and min (-1,-2,-3) give centre (1,0,-1) and half extents (2,2,2). Under
    // the moved transform, the local centre (0,2,0) plus (100,0,-50) gives (100,2,-50).
    const Case cases[] = {
        {{3, 2, 1}, &identity, {-1, -2, -3}, {1, 0, -1}, {2, 2, 2}, "off-centre bounds"},
        {{5, 5, 5}, &identity, {5, 5, 5}, {5, 5, 5}, {0, 0, 0}, "a point: no extent, centre on it"},
        {{1, 4, 1}, &moved, {-1, 0, -1}, {100, 2, -50}, {1, 2, 1}, "added to the owner's translation"},
    };
    for (const Case& c : cases)
    {
        OrientedBox box;
        box.Set(c.max, *c.transform, c.min);
        D3DXVECTOR3 centre;
        GetTransformPosition(&centre, box.transform);
        EXPECT_EQ(centre, c.centre) << c.why;
        EXPECT_EQ(box.halfExtents, c.half) << c.why;
        EXPECT_EQ(box.transform.m[0][0], 1.0f) << c.why;   // the axes are the owner's
    }

    // The local centre is not turned by the axes.
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, 1.0f);
    OrientedBox box;
    box.Set(D3DXVECTOR3(4, 0, 0), turned, D3DXVECTOR3(2, 0, 0));
    // Bounds from 2 to 4 on x give a local centre of 3, which lands unturned in the translation
    // row.
    EXPECT_EQ(box.transform.m[3][0], 3.0f);
    EXPECT_EQ(box.transform.m[3][2], 0.0f);
    EXPECT_EQ(box.transform.m[0][2], turned.m[0][2]);
}

TEST(OrientedBox, InitAndPartsAndTranslation)
{
    OrientedBox box(D3DXMATRIX(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(box.halfExtents, D3DXVECTOR3(1, 2, 3));
    box.Init();
    EXPECT_TRUE(D3DXMatrixIsIdentity(&box.transform));
    EXPECT_EQ(box.halfExtents, D3DXVECTOR3(0, 0, 0));

    TranslateTransform(&box.transform, D3DXVECTOR3(1, 2, 3));
    // Each call adds to the translation, so two steps of (1,2,3) reach (2,4,6).
    TranslateTransform(&box.transform, D3DXVECTOR3(1, 2, 3));
    D3DXVECTOR3 position;
    GetTransformPosition(&position, box.transform);
    EXPECT_EQ(position, D3DXVECTOR3(2, 4, 6));
}
