/*
 * Checks the D3DX-style math against numbers worked by hand: left-handed rotations on row vectors,
 * view and projection matrices, projecting through a viewport, inverses, quaternions and slerp,
 * planes, normalising, bounding volumes, splines, half floats and colours. Row vectors multiply on
 * the left, so a product a * b applies a first and b second, and every composed expectation below
 * depends on that order. The helpers compare component by component within a tolerance, and
 * TransformCoord applies a matrix to a point including the divide by w.
 */
#include "platform/d3d9/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    const float kPi = 3.14159265358979f;
    // The default tolerance; chained operations such as inverses, round trips and unprojection
    // loosen it where they are checked.
    const float kTolerance = 1e-5f;

    void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = kTolerance)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    // Failures name the row and column that differ.
    void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = kTolerance)
    {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance) << row << "," << column;
    }

    // The vector is treated as (x, y, z, 1) and divided by the resulting w, so a projection matrix
    // yields device coordinates.
    D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m)
    {
        D3DXVECTOR3 out;
        return *D3DXVec3TransformCoord(&out, &v, &m);
    }

    D3DXMATRIX Identity()
    {
        D3DXMATRIX m;
        return *D3DXMatrixIdentity(&m);
    }
}

TEST(D3DXMath, RotationsAreLeftHandedWithRowVectors)
{
    struct Case { const char* name; D3DXMATRIX (*make)(float); D3DXVECTOR3 in, out; };
    const Case cases[] = {
        {"Y takes +z to +x", [](float a) { D3DXMATRIX m; return *D3DXMatrixRotationY(&m, a); }, {0, 0, 1}, {1, 0, 0}},
        {"X takes +y to +z", [](float a) { D3DXMATRIX m; return *D3DXMatrixRotationX(&m, a); }, {0, 1, 0}, {0, 0, 1}},
        {"Z takes +x to +y", [](float a) { D3DXMATRIX m; return *D3DXMatrixRotationZ(&m, a); }, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A quarter turn must carry the first axis onto the second.
        ExpectNear(TransformCoord(c.in, c.make(kPi / 2)), c.out);
    }

    // Translation lives in the fourth row and applies after the rotation.
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationY(&rotation, kPi / 2);
    D3DXMatrixTranslation(&translation, 10, 20, 30);
    // (0, 0, 1) turns to (1, 0, 0) and then moves by (10, 20, 30) to (11, 20, 30).
    ExpectNear(TransformCoord(D3DXVECTOR3(0, 0, 1), rotation * translation), D3DXVECTOR3(11, 20, 30));
    // With row vectors, the translation sits in m[3][0..2].
    EXPECT_EQ(translation.m[3][0], 10.0f);
}

TEST(D3DXMath, AxisYawPitchRollAndQuaternionAgreeWithTheAxisRotations)
{
    const float yaw = 0.7f, pitch = -0.4f, roll = 1.1f;
    D3DXMATRIX z, x, y, combined;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    D3DXMatrixRotationYawPitchRoll(&combined, yaw, pitch, roll);
    // The combined rotation is roll about Z first, then pitch about X, then yaw about Y.
    ExpectNear(combined, z * x * y);

    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
    D3DXMATRIX fromQuaternion;
    D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
    ExpectNear(fromQuaternion, combined);

    const D3DXVECTOR3 axis(1, 2, -3);
    D3DXMATRIX aboutAxis, fromAxisQuaternion;
    D3DXQUATERNION axisQuaternion;
    // The axis (1, 2, -3) is not of unit length, so the matrix and quaternion functions must treat
    // its length alike.
    D3DXMatrixRotationAxis(&aboutAxis, &axis, 0.9f);
    D3DXQuaternionRotationAxis(&axisQuaternion, &axis, 0.9f);
    D3DXMatrixRotationQuaternion(&fromAxisQuaternion, &axisQuaternion);
    ExpectNear(aboutAxis, fromAxisQuaternion);
    const D3DXVECTOR3 xAxis(1, 0, 0);
    D3DXMatrixRotationAxis(&aboutAxis, &xAxis, 0.9f);
    D3DXMatrixRotationX(&x, 0.9f);
    // Rotating about the unit x axis must equal RotationX.
    ExpectNear(aboutAxis, x);

    // The quaternion product chains like the matrix product: a, then b.
    D3DXQUATERNION a, b, ab;
    D3DXQuaternionRotationAxis(&a, &axis, 0.5f);
    D3DXQuaternionRotationAxis(&b, &xAxis, -1.3f);
    D3DXQuaternionMultiply(&ab, &a, &b);
    D3DXMATRIX ma, mb, mab;
    D3DXMatrixRotationQuaternion(&ma, &a);
    D3DXMatrixRotationQuaternion(&mb, &b);
    D3DXMatrixRotationQuaternion(&mab, &ab);
    ExpectNear(mab, ma * mb);

    // And back from the matrix, for every branch of the conversion.
    const float angles[] = {0.0f, 0.5f, 2.0f, 3.1f};
    const D3DXVECTOR3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (float angle : angles)
        for (const D3DXVECTOR3& each : axes)
        {
            D3DXQUATERNION original, recovered;
            D3DXMATRIX m, back;
            D3DXQuaternionRotationAxis(&original, &each, angle);
            D3DXMatrixRotationQuaternion(&m, &original);
            D3DXQuaternionRotationMatrix(&recovered, &m);
            D3DXMatrixRotationQuaternion(&back, &recovered);
            ExpectNear(back, m, 1e-4f);
        }
}

TEST(D3DXMath, LookAtWorkedByHand)
{
    // An eye at (0, 0, -10) looking at the origin with y up: the view is a
    // plain translation by +10 along z.
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMATRIX expected = Identity();
    expected.m[3][2] = 10.0f;
    ExpectNear(view, expected);

    // Looking along +x from (5, 0, 0): world +x becomes view +z, world +z becomes view -x.
    const D3DXVECTOR3 eye2(5, 0, 0), at2(6, 0, 0);
    D3DXMatrixLookAtLH(&view, &eye2, &at2, &up);
    // (7, 0, 0) is 2 ahead of the eye along the view direction, so it lands at view z = 2.
    ExpectNear(TransformCoord(D3DXVECTOR3(7, 0, 0), view), D3DXVECTOR3(0, 0, 2));
    ExpectNear(TransformCoord(D3DXVECTOR3(5, 0, 1), view), D3DXVECTOR3(-1, 0, 0));
    // Height is unchanged because up stays +y.
    ExpectNear(TransformCoord(D3DXVECTOR3(5, 3, 0), view), D3DXVECTOR3(0, 3, 0));
}

TEST(D3DXMath, PerspectiveMapsNearAndFarToZeroAndOne)
{
    // fov 90 degrees, aspect 2: x scale 0.5, y scale 1; near 1, far 101.
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 2, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(projection.m[0][0], 0.5f, kTolerance);
    EXPECT_NEAR(projection.m[1][1], 1.0f, kTolerance);
    // m22 = far / (far - near) = 101 / 100, and m32 = -near * far / (far - near) = -101 / 100.
    EXPECT_NEAR(projection.m[2][2], 101.0f / 100.0f, kTolerance);
    // m23 = 1 copies view z into w, which TransformCoord then divides by.
    EXPECT_EQ(projection.m[2][3], 1.0f);
    EXPECT_NEAR(projection.m[3][2], -101.0f / 100.0f, kTolerance);
    EXPECT_EQ(projection.m[3][3], 0.0f);

    // At z = 1: (1 * 1.01 - 1.01) / 1 = 0; at z = 101: (101 * 1.01 - 1.01) / 101 = 1.
    EXPECT_NEAR(TransformCoord(D3DXVECTOR3(0, 0, 1), projection).z, 0.0f, kTolerance);
    EXPECT_NEAR(TransformCoord(D3DXVECTOR3(0, 0, 101), projection).z, 1.0f, kTolerance);
    // The top edge of the view at depth 10 is y = 10, x = 20 on the right.
    ExpectNear(TransformCoord(D3DXVECTOR3(20, 10, 10), projection), D3DXVECTOR3(1, 1, (10 - 1) * 101.0f / (100 * 10)));

    D3DXMATRIX ortho, offCentre;
    // Width 800, height 600 and depth 0..100 scale x by 1/400, y by 1/300 and z by 1/100, so (400,
    // -300, 50) becomes (1, -1, 0.5).
    D3DXMatrixOrthoLH(&ortho, 800, 600, 0, 100);
    ExpectNear(TransformCoord(D3DXVECTOR3(400, -300, 50), ortho), D3DXVECTOR3(1, -1, 0.5f));
    D3DXMatrixOrthoOffCenterLH(&offCentre, 0, 800, 600, 0, 1, 2);   // screen-like: y down
    // The left-top corner at the near plane maps to x = -1, y = +1 and z = 0.
    ExpectNear(TransformCoord(D3DXVECTOR3(0, 0, 1), offCentre), D3DXVECTOR3(-1, 1, 0));
    ExpectNear(TransformCoord(D3DXVECTOR3(800, 600, 2), offCentre), D3DXVECTOR3(1, -1, 1));
}

TEST(D3DXMath, ProjectAndUnprojectThroughTheViewport)
{
    D3DXMATRIX projection, view, world;
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 2, 1.0f, 1.0f, 101.0f);
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixIdentity(&world);
    // The viewport's origin is (100, 50), it is 640 by 480, and its depth runs 0..1.
    const D3DVIEWPORT9 viewport = {100, 50, 640, 480, 0.0f, 1.0f};

    // The origin is 10 in front of the eye, in the middle of the viewport;
    // a point at the top-left of the view at that depth lands on the corner.
    const D3DXVECTOR3 origin(0, 0, 0), corner(-10, 10, 0);
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &origin, &viewport, &projection, &view, &world);
    // The origin is at view depth 10, so z = (10 * 1.01 - 1.01) / 10 = 9 * 101 / 1000; x and y
    // fall at the viewport's centre, 100 + 320 and 50 + 240.
    ExpectNear(screen, D3DXVECTOR3(100 + 320, 50 + 240, 9 * 101.0f / 1000), 1e-3f);
    D3DXVec3Project(&screen, &corner, &viewport, &projection, &view, nullptr);
    // With a 90-degree fov and aspect 1, the view at depth 10 is 10 high on each side, so (-10,
    // 10) is device (-1, 1), which is the viewport's left-top at (100, 50).
    EXPECT_NEAR(screen.x, 100.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 50.0f, 1e-3f);

    const D3DXVECTOR3 point(3, -4, 25);
    D3DXVECTOR3 projected, back;
    D3DXVec3Project(&projected, &point, &viewport, &projection, &view, &world);
    ASSERT_NE(D3DXVec3Unproject(&back, &projected, &viewport, &projection, &view, &world), nullptr);
    // A point at depth 25 in the 1..101 range loses precision on the way back, hence 1e-2.
    ExpectNear(back, point, 1e-2f);
}

TEST(D3DXMath, InverseWorkedByHandAndSingularMatrices)
{
    // Scale by (2, 4, 8) then move by (1, 2, 3): the inverse moves back, then
    // scales by the reciprocals.
    D3DXMATRIX scale, move, inverse;
    D3DXMatrixScaling(&scale, 2, 4, 8);
    D3DXMatrixTranslation(&move, 1, 2, 3);
    const D3DXMATRIX m = scale * move;
    float determinant = 0.0f;
    ASSERT_NE(D3DXMatrixInverse(&inverse, &determinant, &m), nullptr);
    // Scaling by 2, 4 and 8 gives a determinant of 2 * 4 * 8 = 64.
    EXPECT_NEAR(determinant, 64.0f, kTolerance);
    // The inverse translation row is -1/2, -2/4, -3/8 = (-0.5, -0.5, -0.375).
    const D3DXMATRIX expected(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1);
    ExpectNear(inverse, expected);

    // A general matrix: M * inverse(M) is the identity, in place as well.
    D3DXMATRIX general(2, -1, 0, 3, 1, 3, -2, 0, 0, 4, 1, -1, 5, 0, 2, 1);
    D3DXMATRIX generalInverse;
    ASSERT_NE(D3DXMatrixInverse(&generalInverse, nullptr, &general), nullptr);
    ExpectNear(general * generalInverse, Identity(), 1e-4f);
    D3DXMATRIX inPlace = general;
    // The output and the input are the same matrix.
    D3DXMatrixInverse(&inPlace, nullptr, &inPlace);
    ExpectNear(inPlace, generalInverse);
    // det(M^-1) = 1 / det(M).
    EXPECT_NEAR(D3DXMatrixDeterminant(&general), 1.0f / D3DXMatrixDeterminant(&generalInverse), 1e-2f);

    // A singular matrix has no inverse and leaves the out matrix alone.
    D3DXMATRIX flat;
    // A zero y scale makes the determinant 0.
    D3DXMatrixScaling(&flat, 1, 0, 1);
    D3DXMATRIX untouched = general;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &determinant, &flat), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(untouched, general);

    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &general);
    // The transpose swaps m[i][j] with m[j][i].
    EXPECT_EQ(transposed.m[0][3], general.m[3][0]);
    EXPECT_EQ(transposed.m[2][1], general.m[1][2]);
}

TEST(D3DXMath, SlerpWorkedByHand)
{
    const D3DXVECTOR3 yAxis(0, 1, 0);
    D3DXQUATERNION zero, ninety, halfway;
    D3DXQuaternionIdentity(&zero);
    D3DXQuaternionRotationAxis(&ninety, &yAxis, kPi / 2);
    // Halfway between identity and 90 degrees about y is 45 degrees about y.
    D3DXQuaternionSlerp(&halfway, &zero, &ninety, 0.5f);
    // 45 degrees about y: (0, sin 22.5, 0, cos 22.5).
    EXPECT_NEAR(halfway.x, 0.0f, kTolerance);
    EXPECT_NEAR(halfway.y, 0.38268343f, kTolerance);
    EXPECT_NEAR(halfway.z, 0.0f, kTolerance);
    EXPECT_NEAR(halfway.w, 0.92387953f, kTolerance);

    D3DXQUATERNION ends[2];
    // t = 0 gives the first quaternion and t = 1 the second.
    D3DXQuaternionSlerp(&ends[0], &zero, &ninety, 0.0f);
    D3DXQuaternionSlerp(&ends[1], &zero, &ninety, 1.0f);
    EXPECT_NEAR(ends[0].w, 1.0f, kTolerance);
    EXPECT_NEAR(ends[1].y, ninety.y, kTolerance);

    // The negated quaternion is the same rotation: slerp takes the short way.
    const D3DXQUATERNION negated = -ninety;
    D3DXQuaternionSlerp(&halfway, &zero, &negated, 0.5f);
    // Compared without sign, since either q or -q is an acceptable answer.
    EXPECT_NEAR(std::fabs(halfway.y), 0.38268343f, kTolerance);
    EXPECT_NEAR(std::fabs(halfway.w), 0.92387953f, kTolerance);

    // Nearly equal rotations blend without NaN.
    D3DXQUATERNION tiny, blended;
    // A 1e-5 radian difference puts the two rotations almost together, where the angle between
    // them is nearly 0.
    D3DXQuaternionRotationAxis(&tiny, &yAxis, 1e-5f);
    D3DXQuaternionSlerp(&blended, &zero, &tiny, 0.5f);
    EXPECT_TRUE(std::isfinite(blended.w));
    EXPECT_NEAR(blended.w, 1.0f, kTolerance);
}

TEST(D3DXMath, PlanesFromPointsAndLineIntersection)
{
    // The ground plane as the mouse picking builds it: normal up, through the origin.
    const D3DXVECTOR3 a(1, 0, 1), b(1, 0, 0), c(0, 0, 1);
    D3DXPLANE ground;
    // The order a, b, c fixes the sign of the normal, here +y.
    D3DXPlaneFromPoints(&ground, &a, &b, &c);
    EXPECT_NEAR(ground.a, 0.0f, kTolerance);
    EXPECT_NEAR(ground.b, 1.0f, kTolerance);
    EXPECT_NEAR(ground.c, 0.0f, kTolerance);
    EXPECT_NEAR(ground.d, 0.0f, kTolerance);

    // The line, not the segment: the crossing lies beyond both points.
    const D3DXVECTOR3 p1(2, 5, 3), p2(4, 4, 3);
    D3DXVECTOR3 hit;
    ASSERT_NE(D3DXPlaneIntersectLine(&hit, &ground, &p1, &p2), nullptr);
    // From (2, 5, 3), y drops 1 for every 2 in x, so y reaches 0 after 5 drops, at x = 2 + 10 =
    // 12.
    ExpectNear(hit, D3DXVECTOR3(12, 0, 3));
    const D3DXVECTOR3 level(7, 5, 3);
    // Both points have y = 5, so the line is parallel to the plane and there is no crossing.
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &ground, &p1, &level), nullptr);

    const D3DXVECTOR3 point(0, 3, 0), normal(0, 2, 0);
    D3DXPLANE raised, normalised;
    D3DXPlaneFromPointNormal(&raised, &point, &normal);
    // The normal of length 2 becomes 1, so the plane reads y - 3 and (1, 5, 1) gives 2.
    D3DXPlaneNormalize(&normalised, &raised);
    const D3DXVECTOR3 above(1, 5, 1);
    EXPECT_NEAR(D3DXPlaneDotCoord(&normalised, &above), 2.0f, kTolerance);
}

TEST(D3DXMath, NormalisingNothingGivesNothing)
{
    const D3DXVECTOR2 zero2;
    const D3DXVECTOR3 zero3;
    const D3DXVECTOR4 zero4;
    // Preset to 9, so a zero result shows the output was written.
    D3DXVECTOR2 out2(9, 9);
    D3DXVECTOR3 out3(9, 9, 9);
    D3DXVECTOR4 out4(9, 9, 9, 9);
    EXPECT_EQ(*D3DXVec2Normalize(&out2, &zero2), zero2);
    EXPECT_EQ(*D3DXVec3Normalize(&out3, &zero3), zero3);
    EXPECT_EQ(*D3DXVec4Normalize(&out4, &zero4), zero4);
    const D3DXVECTOR3 v(3, 0, 4);
    // A 3-4-5 triangle: length 5, so the result is (0.6, 0, 0.8).
    ExpectNear(*D3DXVec3Normalize(&out3, &v), D3DXVECTOR3(0.6f, 0, 0.8f));
}

TEST(D3DXMath, BoundingSphereIsTheMeanAndTheFarthestPoint)
{
    // Positions 16 bytes apart, as in a vertex with a trailing float.
    struct Vertex { D3DXVECTOR3 position; float extra; };
    const Vertex vertices[] = {
        {{0, 0, 0}, 99}, {{4, 0, 0}, 99}, {{0, 4, 0}, 99}, {{0, 0, 4}, 99},
    };
    D3DXVECTOR3 centre;
    float radius = 0.0f;
    // The stride is sizeof(Vertex), 16, so the trailing float is skipped.
    ASSERT_EQ(D3DXComputeBoundingSphere(&vertices[0].position, 4, sizeof(Vertex), &centre, &radius), S_OK);
    // The mean (1, 1, 1), not the centre of the smallest sphere; the
    // farthest points are the three at distance sqrt(9 + 1 + 1).
    ExpectNear(centre, D3DXVECTOR3(1, 1, 1));
    EXPECT_NEAR(radius, std::sqrt(11.0f), kTolerance);

    // Lopsided points pull the mean and grow the radius past the half span.
    const D3DXVECTOR3 line[] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {8, 0, 0}};
    ASSERT_EQ(D3DXComputeBoundingSphere(line, 4, sizeof(D3DXVECTOR3), &centre, &radius), S_OK);
    // The mean of 0, 0, 0 and 8 is 2; the farthest point is 8, at distance 6, where half the span
    // would be 4.
    ExpectNear(centre, D3DXVECTOR3(2, 0, 0));
    EXPECT_NEAR(radius, 6.0f, kTolerance);

    // Zero points succeed and give radius 0.
    ASSERT_EQ(D3DXComputeBoundingSphere(line, 0, sizeof(D3DXVECTOR3), &centre, &radius), S_OK);
    EXPECT_EQ(radius, 0.0f);
    // A stride of 8 is smaller than a 12-byte D3DXVECTOR3 and is refused.
    EXPECT_EQ(D3DXComputeBoundingSphere(line, 4, 8, &centre, &radius), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 4, 12, &centre, &radius), D3DERR_INVALIDCALL);

    D3DXVECTOR3 low, high;
    // The box is the per-axis minimum and maximum of the same four positions.
    ASSERT_EQ(D3DXComputeBoundingBox(&vertices[0].position, 4, sizeof(Vertex), &low, &high), S_OK);
    ExpectNear(low, D3DXVECTOR3(0, 0, 0));
    ExpectNear(high, D3DXVECTOR3(4, 4, 4));
}

TEST(D3DXMath, SphereProbeLooksAheadOnly)
{
    // The sphere spans z 8..12 along the axis, radius 2.
    const D3DXVECTOR3 centre(0, 0, 10);
    struct Case { D3DXVECTOR3 origin, direction; bool hit; };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, true},     // straight at it
        {{0, 0, 0}, {0, 0, -1}, false},   // behind the origin
        {{0, 0, 9}, {0, 0, -1}, true},    // starting inside
        {{0, 2, 0}, {0, 0, 1}, true},     // grazing the edge
        {{0, 2.1f, 0}, {0, 0, 1}, false},
    };
    // The probe tests the ray only forward from its origin; an origin inside the sphere hits
    // whatever the direction, and a ray exactly at distance 2 from the centre counts as a hit.
    for (const Case& c : cases)
        EXPECT_EQ(D3DXSphereBoundProbe(&centre, 2.0f, &c.origin, &c.direction), c.hit)
            << c.origin.y << " " << c.origin.z;
}

TEST(D3DXMath, CatmullRomPassesThroughTheInnerPoints)
{
    const D3DXVECTOR3 v0(-1, 0, 0), v1(0, 0, 0), v2(1, 1, 0), v3(2, 1, 0);
    D3DXVECTOR3 out;
    ExpectNear(*D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 0.0f), v1);
    ExpectNear(*D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 1.0f), v2);
    // At t = 0.5 the weights give x = 0.5 * (1) = 0.5 and y = 0.5 * (0.5 + 0.75 - 0.25) = 0.5.
    ExpectNear(*D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 0.5f), D3DXVECTOR3(0.5f, 0.5f, 0));
}

TEST(D3DXMath, Transformation2DScalesThenTurnsThenMoves)
{
    // The sprite transform: scale 2 about the origin, a quarter turn about
    // (1, 0), then a move by (10, 20).
    const D3DXVECTOR2 scaling(2, 2), rotationCentre(1, 0), translation(10, 20);
    D3DXMATRIX m;
    // nullptr and 0.0f leave out the scaling centre and scaling rotation.
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &scaling, &rotationCentre, kPi / 2, &translation);
    // (1, 0) scales to (2, 0), turns about (1, 0) to (1, 1), moves to (11, 21).
    ExpectNear(TransformCoord(D3DXVECTOR3(1, 0, 0), m), D3DXVECTOR3(11, 21, 0));
}

TEST(D3DXMath, HalfFloatsRoundTrip)
{
    // Each value is exact in half precision, so the round trip must return it bit for bit.
    const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 65504.0f, 6.1035156e-05f, 5.9604645e-08f, 0.333251953125f};
    const uint16_t bits[] = {0x0000, 0x8000, 0x3C00, 0xC100, 0x7BFF, 0x0400, 0x0001, 0x3555};
    D3DXFLOAT16 halves[8];
    float back[8];
    D3DXFloat32To16Array(halves, values, 8);
    D3DXFloat16To32Array(back, halves, 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(halves[i].value, bits[i]) << i;
        EXPECT_EQ(back[i], values[i]) << i;
    }
    const float large[] = {1e6f, 65520.0f, 1.0009765625f + 0.00048828125f};   // the last is a tie, rounds to even
    D3DXFloat32To16Array(halves, large, 3);
    // Both values above the half range give the same pattern.
    EXPECT_EQ(halves[0].value, 0x7C00);
    EXPECT_EQ(halves[1].value, 0x7C00);
    EXPECT_EQ(halves[2].value, 0x3C02);
}

TEST(D3DXMath, ColoursConvertToTheArgbWord)
{
    const D3DXCOLOR colour(D3DCOLOR_ARGB(255, 128, 0, 64));
    EXPECT_NEAR(colour.r, 128 / 255.0f, kTolerance);
    EXPECT_NEAR(colour.a, 1.0f, kTolerance);
    // Converting back gives the original packed word.
    EXPECT_EQ(static_cast<D3DCOLOR>(colour), D3DCOLOR_ARGB(255, 128, 0, 64));
    // Channels are clamped to 0..1 before scaling, so 2 gives 255, -1 gives 0, 0.5 * 255 = 127.5
    // rounds to 128, and alpha 0 gives 0.
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(2.0f, -1.0f, 0.5f, 0.0f)), D3DCOLOR_ARGB(0, 255, 0, 128));

    const D3DXCOLOR black(0, 0, 0, 1), white(1, 1, 1, 0);
    D3DXCOLOR out;
    D3DXColorLerp(&out, &black, &white, 0.25f);
    // Each channel is black + 0.25 * (white - black), so alpha is 1 + 0.25 * (0 - 1) = 0.75.
    EXPECT_EQ(out, D3DXCOLOR(0.25f, 0.25f, 0.25f, 0.75f));
    D3DXColorModulate(&out, &colour, &white);
    // Modulating multiplies channel by channel, and white's alpha of 0 zeroes the result's alpha.
    EXPECT_EQ(out.a, 0.0f);
}
