/*
 * Tests the math helpers used by city generation: the seeded random sequence, the axis rotation
 * setters, matrix multiplication order, rotating a placed transform, hashed integer noise and
 * cosine easing. Points are treated as row vectors multiplied on the left of a matrix, with
 * translation in row 3, so a product applies its left matrix first. Each rotation case presets one
 * matrix element and checks that element and another identity element afterwards, showing the
 * setters write only their rotation entries.
 */
#include "city/CityMath.h"

#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    D3DXMATRIX Identity()
    {
        return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    }

    D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m)
    {
        // Row vector times matrix with w taken as 1; no divide by w, so only affine matrices are
        // checked.
        return D3DXVECTOR3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                           p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                           p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
    }
}

// The city is generated from this sequence; a different first draw gives a
// different city for the default seed.
TEST(CityRandom, SeedOneThousandStartsTheKnownSequence)
{
    // The first eight draws after srand(1000); any change to the generator changes these.
    const int kFromSeed1000[] = {3304, 8221, 26849, 14038, 1509, 6367, 7856, 21362};
    sys::srand(1000);
    for (int expected : kFromSeed1000)
        EXPECT_EQ(sys::rand(), expected);
}

struct RotationCase
{
    void (*set)(D3DXMATRIX*, float);
    D3DXVECTOR3 axisIn;
    D3DXVECTOR3 axisOut;   // where 90 degrees takes axisIn
    // The first element is preset to 7 and must stay 7; the second must keep its identity value 1.
    int         untouched[2][2];   // two elements the setter must leave alone
    const char* why;
};

TEST(CityMath, RotationSettersTurnAQuarterAndWriteOnlyTheirElements)
{
    const RotationCase kCases[] = {
        {&SetRotationXDegrees, {0, 1, 0}, {0, 0, 1}, {{0, 0}, {3, 3}}, "about x: y to z"},
        {&SetRotationYDegrees, {0, 0, 1}, {1, 0, 0}, {{1, 1}, {3, 3}}, "about y: z to x"},
        {&SetRotationZDegrees, {1, 0, 0}, {0, 1, 0}, {{2, 2}, {3, 3}}, "about z: x to y"},
    };
    for (const RotationCase& c : kCases)
    {
        D3DXMATRIX m = Identity();
        m.m[c.untouched[0][0]][c.untouched[0][1]] = 7.0f;
        c.set(&m, 90.0f);
        const D3DXVECTOR3 out = TransformPoint(c.axisIn, m);
        EXPECT_NEAR(out.x, c.axisOut.x, 1e-6f) << c.why;
        EXPECT_NEAR(out.y, c.axisOut.y, 1e-6f) << c.why;
        EXPECT_NEAR(out.z, c.axisOut.z, 1e-6f) << c.why;
        EXPECT_EQ(m.m[c.untouched[0][0]][c.untouched[0][1]], 7.0f) << c.why;
        EXPECT_EQ(m.m[c.untouched[1][0]][c.untouched[1][1]], 1.0f) << c.why;
    }
}

TEST(CityMath, MultiplyAppliesTheLeftMatrixFirst)
{
    D3DXMATRIX turn = Identity();
    SetRotationYDegrees(&turn, 90.0f);
    D3DXMATRIX move = Identity();
    move.m[3][0] = 10.0f;
    D3DXMATRIX out;
    // With row vectors, p * turn * move turns (0,0,1) to (1,0,0) and then adds 10 to x, giving 11.
    MultiplyMatrices(&out, turn, move);
    const D3DXVECTOR3 p = TransformPoint(D3DXVECTOR3(0, 0, 1), out);   // turned to (1, 0, 0), then moved
    EXPECT_NEAR(p.x, 11.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);

    // Passing the output as an input must give the same matrix, so the product is not built in
    // place over its operand.
    MultiplyMatrices(&turn, turn, move);   // the output may be an input
    EXPECT_EQ(turn, out);
}

TEST(CityMath, RotateTransformYTurnsByMinusTheAngle)
{
    D3DXMATRIX m = Identity();
    // The result takes x to z, the opposite turn to SetRotationYDegrees, which takes z to x.
    RotateTransformY(&m, 90.0f);
    const D3DXVECTOR3 x = TransformPoint(D3DXVECTOR3(1, 0, 0), m);
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, 0.0f, 1e-6f);
    EXPECT_NEAR(x.z, 1.0f, 1e-6f);

    // The translation of a placed transform turns with it.
    D3DXMATRIX placed = Identity();
    placed.m[3][0] = 5.0f;
    RotateTransformY(&placed, 90.0f);
    EXPECT_EQ(placed.m[3][0], 5.0f);   // the rotation multiplies from the left
    const D3DXVECTOR3 moved = TransformPoint(D3DXVECTOR3(1, 0, 0), placed);
    // (1,0,0) turns to (0,0,1), then the unchanged translation adds 5 to x.
    EXPECT_NEAR(moved.x, 5.0f, 1e-6f);
    EXPECT_NEAR(moved.z, 1.0f, 1e-6f);
}

struct NoiseCase
{
    double x, y;
    float  expected;
    const char* why;
};

TEST(CityMath, IntegerNoiseHashesTheTruncatedSum)
{
    // With y zero, n is the truncated x plus 57: x of 0 gives 57, 1 gives 58, and -58 gives -1.
    const NoiseCase kCases[] = {
        {0.0, 0.0, 0.20434399f, "n = 57"},
        {0.9, 0.0, 0.20434399f, "truncated toward zero: still 57"},
        {1.0, 0.0, 0.22372511f, "n = 58"},
        {-1.0, 0.0, 0.66647881f, "n = 56"},
        {-58.0, 0.0, 0.90012628f, "n = -1: the shift and products wrap in 32 bits"},
    };
    for (const NoiseCase& c : kCases)
    {
        EXPECT_FLOAT_EQ(IntegerNoise2D(c.x, c.y), c.expected) << c.why;
        EXPECT_EQ(IntegerNoise2D(c.x, c.y), IntegerNoise2D(c.x, c.y)) << c.why;
    }
    // Values beyond 32 bits and NaN still give noise within [-1, 1].
    for (double v : {1e12, -1e12, std::nan("")})   // outside 32 bits: still a value in range
    {
        const float noise = IntegerNoise2D(v, 0.0);
        EXPECT_GE(noise, -1.0f);
        EXPECT_LE(noise, 1.0f);
    }
}

TEST(CityMath, CosineInterpolateEasesBetweenTheEnds)
{
    EXPECT_DOUBLE_EQ(CosineInterpolate(3.0, 7.0, 0.0), 3.0);
    EXPECT_NEAR(CosineInterpolate(3.0, 7.0, 1.0), 7.0, 1e-12);
    EXPECT_NEAR(CosineInterpolate(3.0, 7.0, 0.5), 5.0, 1e-6);
    // The linear value at 0.25 is 4; cosine easing starts slower, so it lies below.
    EXPECT_LT(CosineInterpolate(3.0, 7.0, 0.25), 3.0 + 0.25 * 4.0);   // slow at the start
}
