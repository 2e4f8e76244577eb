/*
 * Implements the city's small maths. The rotation setters write four elements of a matrix already
 * holding the identity. MultiplyMatrices forms a row-major product through a temporary.
 * RotateTransformY builds a Y rotation from the identity and multiplies it in on the left.
 * IntegerNoise2D hashes the truncated sum x + 57y + 57, and CosineInterpolate eases between two
 * values.
 */
#include "city/CityFloatRules.h"

#include "city/CityMath.h"

#include <cmath>
#include <cstdint>

namespace
{
    // The hash works on the 32-bit two's-complement pattern of the truncated
    // value; a value outside the 32-bit range (or not a number) takes the
    // pattern the x86 conversion gives it, 0x80000000.
    uint32_t TruncatedBits(double value)
    {
        const double truncated = std::trunc(value);
        if (!(truncated >= -2147483648.0 && truncated < 2147483648.0))
            return 0x80000000u;
        // Examples: 3.7 gives 3, -3.7 gives -3, and -1 gives 0xFFFFFFFF; 3e9 and NaN fail the
        // range test and give 0x80000000.
        return static_cast<uint32_t>(static_cast<int32_t>(truncated));
    }
}

void SetRotationXDegrees(D3DXMATRIX* matrix, float degrees)
{
    const float radians = degrees * kCityDegreesToRadians;
    const float c = std::cos(radians), s = std::sin(radians);
    matrix->m[1][1] = c;
    matrix->m[1][2] = s;
    matrix->m[2][1] = -s;
    matrix->m[2][2] = c;
}

void SetRotationYDegrees(D3DXMATRIX* matrix, float degrees)
{
    const float radians = degrees * kCityDegreesToRadians;
    const float c = std::cos(radians), s = std::sin(radians);
    matrix->m[0][0] = c;
    matrix->m[0][2] = -s;
    matrix->m[2][0] = s;
    matrix->m[2][2] = c;
}

void SetRotationZDegrees(D3DXMATRIX* matrix, float degrees)
{
    const float radians = degrees * kCityDegreesToRadians;
    const float c = std::cos(radians), s = std::sin(radians);
    matrix->m[0][0] = c;
    matrix->m[0][1] = s;
    matrix->m[1][0] = -s;
    matrix->m[1][1] = c;
}

void MultiplyMatrices(D3DXMATRIX* out, const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    // The temporary lets out be the same matrix as a or b.
    D3DXMATRIX product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            product.m[row][column] = a.m[row][0] * b.m[0][column] + a.m[row][1] * b.m[1][column] +
                                     a.m[row][2] * b.m[2][column] + a.m[row][3] * b.m[3][column];
    *out = product;
}

void RotateTransformY(D3DXMATRIX* matrix, float degrees)
{
    // Identity first, since SetRotationYDegrees writes only its four elements.
    D3DXMATRIX rotation(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    SetRotationYDegrees(&rotation, -degrees);
    MultiplyMatrices(matrix, rotation, *matrix);
}

float IntegerNoise2D(double x, double y)
{
    uint32_t n = TruncatedBits(x + 57.0 * y + 57.0);
    n = n ^ (n << 13);
    // The unsigned arithmetic wraps modulo 2^32, and the mask keeps 31 bits, so m runs from 0 to
    // 2^31 - 1.
    const uint32_t m = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    // m = 0 gives 1 and m = 2^31 - 1 gives just above -1.
    return static_cast<float>(1.0 - static_cast<double>(m) / 1073741824.0);
}

double CosineInterpolate(double a, double b, double t)
{
    // At t = 0.5, f = 0.5 and the result is the midpoint of a and b.
    const double f = (1.0 - std::cos(t * 3.1415927)) * 0.5;
    return a * (1.0 - f) + b * f;
}
