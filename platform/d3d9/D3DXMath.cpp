// platform/d3d9/D3DXMath.cpp
#include "platform/d3d9/D3DXMath.h"

#include "platform/system/Log.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    // Below this a length, determinant or denominator counts as zero.
    const float kTiny = 1e-20f;

    // Finds the position at the given index in an interleaved vertex array: it starts index *
    // stride bytes after first. The product is widened to size_t so it cannot wrap in 32 bits.
    // Example: stride 32 and index 3 give an offset of 96 bytes.
    const D3DXVECTOR3& PositionAt(const D3DXVECTOR3* first, uint32_t index, uint32_t stride)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(first) + static_cast<size_t>(index) * stride;
        return *reinterpret_cast<const D3DXVECTOR3*>(bytes);
    }

    // Checks the arguments shared by the bounding functions. A null array is allowed only when
    // count is zero, and both outputs must be non-null. A non-zero count needs a stride of at
    // least one position so the strided reads cover whole positions. Each failure is logged under
    // the caller's name.
    bool CheckPositions(const char* name, const D3DXVECTOR3* first, uint32_t count, uint32_t stride,
                        const void* out1, const void* out2)
    {
        if ((first == nullptr && count > 0) || out1 == nullptr || out2 == nullptr)
        {
            sys::LogError("%s::[Null argument]", name);
            return false;
        }
        if (count > 0 && stride < sizeof(D3DXVECTOR3))
        {
            sys::LogError("%s::[Stride %u is smaller than a position]", name, stride);
            return false;
        }
        return true;
    }

    // Starts from identity and multiplies by world, then view, then projection, skipping any that
    // are null. With row vectors this applies world first. If all three are null the result is
    // identity.
    D3DXMATRIX CombineTransforms(const D3DXMATRIX* world, const D3DXMATRIX* view, const D3DXMATRIX* projection)
    {
        D3DXMATRIX combined;
        D3DXMatrixIdentity(&combined);
        if (world != nullptr)
            combined = combined * *world;
        if (view != nullptr)
            combined = combined * *view;
        if (projection != nullptr)
            combined = combined * *projection;
        return combined;
    }
}

// ----------------------------------------------------------- 2D vectors

D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, float s)
{
    *out = D3DXVECTOR2(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y));
    return out;
}

D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(std::fmin(a->x, b->x), std::fmin(a->y, b->y));
    return out;
}

D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(std::fmax(a->x, b->x), std::fmax(a->y, b->y));
    return out;
}

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v)
{
    // Any vector whose length is at most kTiny becomes the zero vector instead of being divided by
    // a near-zero length.
    const float length = D3DXVec2Length(v);
    *out = length > kTiny ? *v / length : D3DXVECTOR2();
    return out;
}

// Treats the point as (x, y, 0, 1) so the matrix's translation row applies. All four results are
// returned, with no divide by w.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    float r[4];
    D3DXMathDetail::TransformRow(r, v->x, v->y, 0.0f, 1.0f, m);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    float r[4];
    D3DXMathDetail::TransformRow(r, v->x, v->y, 0.0f, 1.0f, m);
    // A w of exactly 0 is replaced by 1, so a point at infinity comes back undivided instead of as
    // infinities. Any other w divides x and y as usual.
    const float w = r[3] != 0.0f ? r[3] : 1.0f;
    *out = D3DXVECTOR2(r[0] / w, r[1] / w);
    return out;
}

D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    float r[4];
    // A w of 0 ignores the translation row, so only the matrix's rotation and scale reach the
    // direction.
    D3DXMathDetail::TransformRow(r, v->x, v->y, 0.0f, 0.0f, m);
    *out = D3DXVECTOR2(r[0], r[1]);
    return out;
}

// ----------------------------------------------------------- 3D vectors

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s)
{
    *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
    return out;
}

D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z));
    return out;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z));
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float length = D3DXVec3Length(v);
    *out = length > kTiny ? *v / length : D3DXVECTOR3();
    return out;
}

// At s = 0 this gives v1 and at s = 1 it gives v2. v0 and v3 only shape the tangents. Check for s
// = 1: the bracket sums to 2 * v2, and halving leaves v2.
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    *out = (*v1 * 2.0f + (*v2 - *v0) * s + (*v0 * 2.0f - *v1 * 5.0f + *v2 * 4.0f - *v3) * s2 +
            (*v1 * 3.0f - *v0 - *v2 * 3.0f + *v3) * s3) *
           0.5f;
    return out;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The four Hermite basis weights. At s = 0 only h1 is non-zero (value 1), and at s = 1 only h2
    // is (value 1). So the curve starts at v1 and ends at v2, and t1 and t2 set the slopes there.
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h2 = -2.0f * s3 + 3.0f * s2;
    const float h3 = s3 - 2.0f * s2 + s;
    const float h4 = s3 - s2;
    *out = *v1 * h1 + *v2 * h2 + *t1 * h3 + *t2 * h4;
    return out;
}

// f = g = 0 gives v1, f = 1 with g = 0 gives v2, and f = 0 with g = 1 gives v3. Values outside the
// triangle's range extrapolate along its edges.
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                 const D3DXVECTOR3* v3, float f, float g)
{
    *out = *v1 + (*v2 - *v1) * f + (*v3 - *v1) * g;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* v,
                                         uint32_t vStride, const D3DXMATRIX* m, uint32_t count)
{
    // Input and output are each stepped by their own stride, so either may be interleaved with
    // other vertex data. Each result is copied in with memcpy at its byte offset, and count 0
    // writes nothing.
    uint8_t* target = reinterpret_cast<uint8_t*>(out);
    for (uint32_t i = 0; i < count; ++i)
    {
        D3DXVECTOR3 result;
        D3DXVec3TransformCoord(&result, &PositionAt(v, i, vStride), m);
        memcpy(target + static_cast<size_t>(i) * outStride, &result, sizeof(result));
    }
    return out;
}

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    // The point is taken through world, view and projection and divided by w. The result is then
    // mapped from NDC to viewport pixels. With no viewport the NDC point itself is returned.
    const D3DXMATRIX combined = CombineTransforms(world, view, projection);
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, v, &combined);
    if (viewport == nullptr)
    {
        *out = clip;
        return out;
    }
    // NDC -1 to 1 maps to pixels X to X + Width, and y is flipped so NDC +1 is the top row.
    // Example: Width 640, X 0, clip.x 0 gives 320. Depth is mapped linearly from 0–1 into
    // MinZ–MaxZ.
    out->x = static_cast<float>(viewport->X) + (1.0f + clip.x) * static_cast<float>(viewport->Width) * 0.5f;
    out->y = static_cast<float>(viewport->Y) + (1.0f - clip.y) * static_cast<float>(viewport->Height) * 0.5f;
    out->z = viewport->MinZ + clip.z * (viewport->MaxZ - viewport->MinZ);
    return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    const D3DXMATRIX combined = CombineTransforms(world, view, projection);
    D3DXMATRIX inverse;
    // A combined matrix that cannot be inverted makes the function return nullptr and leaves out
    // unwritten.
    if (D3DXMatrixInverse(&inverse, nullptr, &combined) == nullptr)
        return nullptr;
    D3DXVECTOR3 clip = *v;
    if (viewport != nullptr)
    {
        const float depthRange = viewport->MaxZ - viewport->MinZ;
        // Undoes the viewport mapping used by D3DXVec3Project. Example: x 320, X 0, Width 640
        // gives 320 * 2 / 640 - 1 = 0. A zero depth range maps every depth to 0 instead of
        // dividing by zero.
        clip.x = (v->x - static_cast<float>(viewport->X)) * 2.0f / static_cast<float>(viewport->Width) - 1.0f;
        clip.y = 1.0f - (v->y - static_cast<float>(viewport->Y)) * 2.0f / static_cast<float>(viewport->Height);
        clip.z = depthRange != 0.0f ? (v->z - viewport->MinZ) / depthRange : 0.0f;
    }
    D3DXVec3TransformCoord(out, &clip, &inverse);
    return out;
}

// ----------------------------------------------------------- 4D vectors

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = *a + *b;
    return out;
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = *a - *b;
    return out;
}

D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s)
{
    *out = *v * s;
    return out;
}

D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, float s)
{
    *out = *a + (*b - *a) * s;
    return out;
}

D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z), std::fmin(a->w, b->w));
    return out;
}

D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z), std::fmax(a->w, b->w));
    return out;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v)
{
    // Uses the same rule as the 2D and 3D versions: all four components count toward the length,
    // and a length at most kTiny gives the zero vector.
    const float length = D3DXVec4Length(v);
    *out = length > kTiny ? *v / length : D3DXVECTOR4();
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    float r[4];
    // Uses all four components as given, so the caller's w decides whether translation applies.
    D3DXMathDetail::TransformRow(r, v->x, v->y, v->z, v->w, m);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

// ----------------------------------------------------------- matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

bool D3DXMatrixIsIdentity(const D3DXMATRIX* m)
{
    D3DXMATRIX identity;
    // Builds a fresh identity and compares with the matrix type's equality operator, so the result
    // is only as tolerant as that operator.
    return *m == *D3DXMatrixIdentity(&identity);
}

namespace
{
    // The cofactors of a 4x4 matrix, from the 2x2 minors of its upper and
    // lower halves; the determinant is the dot of row 0 with cofactor row 0.
    void Cofactors(const D3DXMATRIX& a, float c[4][4], float* determinant)
    {
        const float (&m)[4][4] = a.m;
        // Each sN is a 2x2 minor from rows 0–1. The cN with the matching index uses the other two
        // columns of rows 2–3: s0 takes columns 0,1 and c5 takes 2,3, s1 takes 0,2 and c4 takes
        // 1,3, and so on. The six paired products, with signs + - + + - +, add up to the
        // determinant.
        const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
        const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
        const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
        const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
        const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
        const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
        const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
        const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
        const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
        const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
        const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
        const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
        *determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
        // c[i][j] is the adjugate's entry (i, j), the inverse before the divide.
        c[0][0] = m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3;
        c[0][1] = -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3;
        c[0][2] = m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3;
        c[0][3] = -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3;
        c[1][0] = -m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1;
        c[1][1] = m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1;
        c[1][2] = -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1;
        c[1][3] = m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1;
        c[2][0] = m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0;
        c[2][1] = -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0;
        c[2][2] = m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0;
        c[2][3] = -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0;
        c[3][0] = -m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0;
        c[3][1] = m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0;
        c[3][2] = -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0;
        c[3][3] = m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0;
    }
}

float D3DXMatrixDeterminant(const D3DXMATRIX* m)
{
    float c[4][4];
    float determinant;
    // Computes the whole adjugate as well, then keeps only the determinant.
    Cofactors(*m, c, &determinant);
    return determinant;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    *out = *a * *b;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // The product goes into a local first, so out may be the same matrix as a or b.
    const D3DXMATRIX product = *a * *b;
    return D3DXMatrixTranspose(out, &product);
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    // The transpose is built in a local and copied at the end, so out may be the same matrix as m.
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = m->m[column][row];
    *out = result;
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    float c[4][4];
    float det;
    Cofactors(*m, c, &det);
    // The determinant is written out even when inversion then fails.
    if (determinant != nullptr)
        *determinant = det;
    // Only an exact zero or a non-finite determinant counts as singular, and kTiny is not used
    // here. A nearly singular matrix is inverted and gets very large entries. On failure out is
    // left unwritten.
    if (det == 0.0f || !std::isfinite(det))
        return nullptr;
    const float inverse = 1.0f / det;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out->m[row][column] = c[row][column] * inverse;
    return out;
}

// Translation sits in the bottom row because points are row vectors multiplied on the left, as in
// p * M.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z)
{
    *out = D3DXMATRIX(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float radians)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                      0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    const float xx = q->x * q->x, yy = q->y * q->y, zz = q->z * q->z;
    const float xy = q->x * q->y, xz = q->x * q->z, yz = q->y * q->z;
    const float wx = q->w * q->x, wy = q->w * q->y, wz = q->w * q->z;
    *out = D3DXMATRIX(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0,
                      2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0,
                      2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0,
                      0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    D3DXMATRIX rollMatrix, pitchMatrix, yawMatrix;
    D3DXMatrixRotationZ(&rollMatrix, roll);
    D3DXMatrixRotationX(&pitchMatrix, pitch);
    D3DXMatrixRotationY(&yawMatrix, yaw);
    *out = rollMatrix * pitchMatrix * yawMatrix;
    return out;
}

namespace
{
    // The view matrix whose rows hold the camera axes in its columns.
    D3DXMATRIX ViewFromAxes(const D3DXVECTOR3& xAxis, const D3DXVECTOR3& yAxis, const D3DXVECTOR3& zAxis,
                            const D3DXVECTOR3& eye)
    {
        // The bottom row is minus each axis dotted with the eye. The eye therefore goes to the
        // origin, and each world point becomes its coordinates along the camera axes.
        return D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0, xAxis.y, yAxis.y, zAxis.y, 0, xAxis.z, yAxis.z, zAxis.z, 0,
                          -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye), 1);
    }
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up)
{
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    const D3DXVECTOR3 forward = *at - *eye;
    // The z axis points from eye to target. x = up × z and y = z × x complete the basis. If up is
    // parallel to the view direction, the cross product is zero and Normalize turns x into the
    // zero vector, so the matrix is degenerate.
    D3DXVec3Normalize(&zAxis, &forward);
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = ViewFromAxes(xAxis, yAxis, zAxis, *eye);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up)
{
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    const D3DXVECTOR3 backward = *eye - *at;
    // The same construction as LookAtLH, except that z points from the target back toward the eye.
    D3DXVec3Normalize(&zAxis, &backward);
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = ViewFromAxes(xAxis, yAxis, zAxis, *eye);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar)
{
    // fovY is the full vertical angle in radians, and half of it sets the scale. The 1 in row 2,
    // column 3 copies view z into w. Example: zNear 1, zFar 101 gives q = 1.01. View z 1 maps to
    // (1.01 - 1.01) / 1 = 0, and view z 101 maps to (102.01 - 1.01) / 101 = 1.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    const float q = zFar / (zFar - zNear);
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar)
{
    // width and height are the size of the view volume at the near plane. They take the place of
    // the field of view and aspect ratio used by PerspectiveFovLH.
    const float q = zFar / (zFar - zNear);
    *out = D3DXMATRIX(2 * zNear / width, 0, 0, 0, 0, 2 * zNear / height, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar)
{
    // Maps view z linearly, from zNear to 0 and from zFar to 1. w stays 1, and x and y are centred
    // on the view axis.
    const float depth = 1.0f / (zFar - zNear);
    *out = D3DXMATRIX(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, depth, 0, 0, 0, -zNear * depth, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar)
{
    const float depth = 1.0f / (zFar - zNear);
    *out = D3DXMATRIX(2 / (right - left), 0, 0, 0, 0, 2 / (top - bottom), 0, 0, 0, 0, depth, 0,
                      (left + right) / (left - right), (top + bottom) / (bottom - top), -zNear * depth, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCentre, float scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre,
                                       float rotation, const D3DXVECTOR2* translation)
{
    // A null argument means no offset: centres at the origin, unit scale, no translation. The
    // rotation angles are always used.
    const D3DXVECTOR2 sc = scalingCentre != nullptr ? *scalingCentre : D3DXVECTOR2();
    const D3DXVECTOR2 s = scaling != nullptr ? *scaling : D3DXVECTOR2(1, 1);
    const D3DXVECTOR2 rc = rotationCentre != nullptr ? *rotationCentre : D3DXVECTOR2();
    const D3DXVECTOR2 t = translation != nullptr ? *translation : D3DXVECTOR2();

    D3DXMATRIX toScalingCentre, scalingFrame, scale, scalingFrameBack, fromScalingCentre;
    D3DXMatrixTranslation(&toScalingCentre, -sc.x, -sc.y, 0);
    D3DXMatrixRotationZ(&scalingFrame, -scalingRotation);
    D3DXMatrixScaling(&scale, s.x, s.y, 1);
    D3DXMatrixRotationZ(&scalingFrameBack, scalingRotation);
    D3DXMatrixTranslation(&fromScalingCentre, sc.x, sc.y, 0);

    D3DXMATRIX toRotationCentre, turn, fromRotationCentre, move;
    D3DXMatrixTranslation(&toRotationCentre, -rc.x, -rc.y, 0);
    D3DXMatrixRotationZ(&turn, rotation);
    D3DXMatrixTranslation(&fromRotationCentre, rc.x, rc.y, 0);
    D3DXMatrixTranslation(&move, t.x, t.y, 0);

    *out = toScalingCentre * scalingFrame * scale * scalingFrameBack * fromScalingCentre * toRotationCentre * turn *
           fromRotationCentre * move;
    return out;
}

D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane)
{
    D3DXPLANE p;
    // The plane is normalised first. d is the plane dotted with the homogeneous light. Each entry
    // is d on the diagonal minus the plane component of its row times the light component of its
    // column.
    D3DXPlaneNormalize(&p, plane);
    const float d = p.a * light->x + p.b * light->y + p.c * light->z + p.d * light->w;
    const float n[4] = {p.a, p.b, p.c, p.d};
    const float l[4] = {light->x, light->y, light->z, light->w};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out->m[row][column] = (row == column ? d : 0.0f) - n[row] * l[column];
    return out;
}

D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane)
{
    D3DXPLANE p;
    // Uses the normalised plane, so each point p maps to p - 2(n·p + d)n. A point on the plane
    // stays put, and a point at distance k ends up at distance -k.
    D3DXPlaneNormalize(&p, plane);
    *out = D3DXMATRIX(1 - 2 * p.a * p.a, -2 * p.b * p.a, -2 * p.c * p.a, 0,
                      -2 * p.a * p.b, 1 - 2 * p.b * p.b, -2 * p.c * p.b, 0,
                      -2 * p.a * p.c, -2 * p.b * p.c, 1 - 2 * p.c * p.c, 0,
                      -2 * p.a * p.d, -2 * p.b * p.d, -2 * p.c * p.d, 1);
    return out;
}

// ----------------------------------------------------------- quaternions

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out)
{
    *out = D3DXQUATERNION(0, 0, 0, 1);
    return out;
}

float D3DXQuaternionLength(const D3DXQUATERNION* q)
{
    return std::sqrt(D3DXQuaternionLengthSq(q));
}

float D3DXQuaternionLengthSq(const D3DXQUATERNION* q)
{
    return D3DXQuaternionDot(q, q);
}

float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    const float length = D3DXQuaternionLength(q);
    *out = length > kTiny ? *q * (1.0f / length) : D3DXQUATERNION(0, 0, 0, 0);
    return out;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    // Divides the conjugate by the squared length, so a unit quaternion's inverse is its
    // conjugate. A length squared at most kTiny gives all zeros.
    const float lengthSq = D3DXQuaternionLengthSq(q);
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, q);
    *out = lengthSq > kTiny ? conjugate * (1.0f / lengthSq) : D3DXQUATERNION(0, 0, 0, 0);
    return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    *out = *a * *b;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float radians)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // Uses half the angle. Example: a half turn (pi) gives w = cos(pi / 2) = 0, and the vector
    // part equals the axis. A zero axis normalises to zero and leaves only w = cos(radians / 2).
    const float s = std::sin(radians * 0.5f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f));
    return out;
}

// From the largest of w, x, y and z outwards, so that the divisor is never small.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* matrix)
{
    const float (&m)[4][4] = matrix->m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    D3DXQUATERNION q;
    if (trace > 0.0f)
    {
        // Example: the identity matrix has trace 3, so s = 4, w = 1, and x, y and z are all 0.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;   // 4 w
        q = D3DXQUATERNION((m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s);
    }
    else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2])
    {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;   // 4 x
        q = D3DXQUATERNION(0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s);
    }
    else if (m[1][1] >= m[2][2])
    {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;   // 4 y
        q = D3DXQUATERNION((m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s);
    }
    else
    {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;   // 4 z
        q = D3DXQUATERNION((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s);
    }
    *out = q;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll)
{
    const D3DXVECTOR3 xAxis(1, 0, 0), yAxis(0, 1, 0), zAxis(0, 0, 1);
    D3DXQUATERNION qRoll, qPitch, qYaw;
    D3DXQuaternionRotationAxis(&qRoll, &zAxis, roll);
    D3DXQuaternionRotationAxis(&qPitch, &xAxis, pitch);
    D3DXQuaternionRotationAxis(&qYaw, &yAxis, yaw);
    *out = qRoll * qPitch * qYaw;
    return out;
}

void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* radians)
{
    if (axis != nullptr)
        *axis = D3DXVECTOR3(q->x, q->y, q->z);
    if (radians != nullptr)
        *radians = 2.0f * std::acos(std::fmax(-1.0f, std::fmin(1.0f, q->w)));
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t)
{
    float cosine = D3DXQuaternionDot(a, b);
    D3DXQUATERNION target = *b;
    // q and -q stand for the same rotation. Flipping the target when the dot product is negative
    // makes the blend take the shorter arc, so t = 1 gives -b instead of b.
    if (cosine < 0.0f)
    {
        cosine = -cosine;
        target = -target;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Nearly equal rotations: the arc is too short for a stable sine, so blend linearly.
    if (cosine < 0.9999f)
    {
        const float angle = std::acos(cosine);
        const float inverseSine = 1.0f / std::sin(angle);
        wa = std::sin((1.0f - t) * angle) * inverseSine;
        wb = std::sin(t * angle) * inverseSine;
    }
    *out = *a * wa + target * wb;
    return out;
}

// ----------------------------------------------------------- planes

float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v)
{
    // Uses the vector's own w. DotCoord below uses w = 1 (a point) and DotNormal uses w = 0 (a
    // direction).
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}

float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v)
{
    // For a normalised plane this is the signed distance of the point from the plane, positive on
    // the side the normal points to.
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v)
{
    return p->a * v->x + p->b * v->y + p->c * v->z;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p)
{
    // All four terms are divided by the length of (a, b, c), so d becomes a distance while the
    // plane stays the same. A normal of length at most kTiny turns the whole plane to zeros.
    const float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    const float inverse = length > kTiny ? 1.0f / length : 0.0f;
    *out = D3DXPLANE{p->a * inverse, p->b * inverse, p->c * inverse, p->d * inverse};
    return out;
}

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal)
{
    *out = D3DXPLANE{normal->x, normal->y, normal->z, -D3DXVec3Dot(normal, point)};
    return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                               const D3DXVECTOR3* v3)
{
    const D3DXVECTOR3 e1 = *v2 - *v1;
    const D3DXVECTOR3 e2 = *v3 - *v1;
    D3DXVECTOR3 normal;
    // The normal is (v2 - v1) × (v3 - v1), so the winding of the three points sets which side is
    // positive. Collinear points give a zero normal, and then a plane of all zeros.
    D3DXVec3Cross(&normal, &e1, &e2);
    D3DXVec3Normalize(&normal, &normal);
    return D3DXPlaneFromPointNormal(out, v1, &normal);
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2)
{
    const D3DXVECTOR3 direction = *v2 - *v1;
    const float denominator = D3DXPlaneDotNormal(p, &direction);
    if (denominator == 0.0f)
        return nullptr;
    // t is measured along v1→v2, with v1 at 0 and v2 at 1, and is not limited to that range. Only
    // a denominator of exactly zero (a line parallel to the plane) returns nullptr.
    const float t = -D3DXPlaneDotCoord(p, v1) / denominator;
    *out = *v1 + direction * t;
    return out;
}

D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m)
{
    float r[4];
    // Multiplies (a, b, c, d) as a row vector by m exactly as given. No inverse or transpose is
    // applied here.
    D3DXMathDetail::TransformRow(r, p->a, p->b, p->c, p->d, m);
    *out = D3DXPLANE{r[0], r[1], r[2], r[3]};
    return out;
}

// ----------------------------------------------------------- colours

D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b)
{
    *out = *a + *b;
    return out;
}

D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b)
{
    *out = *a - *b;
    return out;
}

D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, float s)
{
    *out = *c * s;
    return out;
}

D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b)
{
    *out = D3DXCOLOR(a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a);
    return out;
}

D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, float s)
{
    *out = *a + (*b - *a) * s;
    return out;
}

D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, const D3DXCOLOR* c)
{
    *out = D3DXCOLOR(1.0f - c->r, 1.0f - c->g, 1.0f - c->b, c->a);
    return out;
}

// Blends each channel with the colour's grey (Rec. 601 luminance) by s.
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR* c, float s)
{
    // s = 0 gives the grey, s = 1 leaves the colour unchanged, and s above 1 pushes channels away
    // from the grey. Results are not clamped and alpha is kept.
    const float grey = c->r * 0.2125f + c->g * 0.7154f + c->b * 0.0721f;
    *out = D3DXCOLOR(grey + s * (c->r - grey), grey + s * (c->g - grey), grey + s * (c->b - grey), c->a);
    return out;
}

// ----------------------------------------------------------- bounds

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, uint32_t count, uint32_t stride,
                                  D3DXVECTOR3* centre, float* radius)
{
    // The centre is the mean of the positions, not the smallest enclosing sphere. Example: points
    // at x = 0, 2 and 10 give centre 4 and radius 6, where the smallest sphere would have centre 5
    // and radius 5.
    if (!CheckPositions("D3DXComputeBoundingSphere", firstPosition, count, stride, centre, radius))
        return D3DERR_INVALIDCALL;
    // The mean in double, so that large meshes far from the origin keep their precision.
    double sum[3] = {0.0, 0.0, 0.0};
    for (uint32_t i = 0; i < count; ++i)
    {
        const D3DXVECTOR3& p = PositionAt(firstPosition, i, stride);
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    // With no positions, n falls back to 1 so nothing divides by zero. The result is centre at the
    // origin and radius 0.
    const double n = count > 0 ? static_cast<double>(count) : 1.0;
    const D3DXVECTOR3 mean(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                           static_cast<float>(sum[2] / n));
    // The largest squared distance from the mean is kept, with only one square root at the end.
    float largestSq = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const D3DXVECTOR3 offset = PositionAt(firstPosition, i, stride) - mean;
        largestSq = std::fmax(largestSq, D3DXVec3LengthSq(&offset));
    }
    *centre = mean;
    *radius = std::sqrt(largestSq);
    return S_OK;
}

HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* firstPosition, uint32_t count, uint32_t stride,
                               D3DXVECTOR3* min, D3DXVECTOR3* max)
{
    if (!CheckPositions("D3DXComputeBoundingBox", firstPosition, count, stride, min, max))
        return D3DERR_INVALIDCALL;
    // With no positions both corners come back as the zero vector. Otherwise the box starts from
    // the first point, so its bounds are taken only from actual positions.
    if (count == 0)
    {
        *min = *max = D3DXVECTOR3();
        return S_OK;
    }
    D3DXVECTOR3 low = PositionAt(firstPosition, 0, stride);
    D3DXVECTOR3 high = low;
    for (uint32_t i = 1; i < count; ++i)
    {
        const D3DXVECTOR3& p = PositionAt(firstPosition, i, stride);
        D3DXVec3Minimize(&low, &low, &p);
        D3DXVec3Maximize(&high, &high, &p);
    }
    *min = low;
    *max = high;
    return S_OK;
}

bool D3DXSphereBoundProbe(const D3DXVECTOR3* centre, float radius, const D3DXVECTOR3* rayOrigin,
                          const D3DXVECTOR3* rayDirection)
{
    // |O + t D - C|^2 = r^2 has a root t >= 0.
    const D3DXVECTOR3 offset = *rayOrigin - *centre;
    const float a = D3DXVec3LengthSq(rayDirection);
    const float b = 2.0f * D3DXVec3Dot(&offset, rayDirection);
    const float c = D3DXVec3LengthSq(&offset) - radius * radius;
    // c <= 0 means the origin is on or inside the sphere, which counts as a hit whatever the
    // direction.
    if (c <= 0.0f)
        return true;   // the origin is inside
    // A zero direction whose origin lies outside the sphere never reaches it.
    if (a == 0.0f)
        return false;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return false;
    // a > 0 here, so the sign of the larger root (-b + sqrt) / 2a can be checked without dividing.
    // Example: origin (0,0,-5), direction (0,0,1), unit sphere at the origin: b = -10, c = 24,
    // discriminant 4, and -b + 2 = 12 means a hit. With direction (0,0,-1), b = 10 and -10 + 2 < 0
    // means a miss.
    return -b + std::sqrt(discriminant) >= 0.0f;   // the farther root lies ahead
}

bool D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* rayOrigin,
                       const D3DXVECTOR3* rayDirection)
{
    // Slabs: the ray's parameter interval inside each pair of faces.
    float entry = 0.0f;
    // entry starts at 0, so a box lying only behind the origin does not count. exit starts
    // unbounded, and each axis narrows the pair.
    float exit = INFINITY;
    const float* low = *min;
    const float* high = *max;
    const float* origin = *rayOrigin;
    const float* direction = *rayDirection;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to a pair of faces never crosses them. It hits only if its origin already
        // lies between them on that axis, and dividing by the zero component is avoided.
        if (direction[axis] == 0.0f)
        {
            if (origin[axis] < low[axis] || origin[axis] > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - origin[axis]) / direction[axis];
        float t1 = (high[axis] - origin[axis]) / direction[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        // Once the latest entry is past the earliest exit, the per-axis intervals do not overlap
        // and the ray misses.
        entry = std::fmax(entry, t0);
        exit = std::fmin(exit, t1);
        if (entry > exit)
            return false;
    }
    return true;
}

// ----------------------------------------------------------- half floats

namespace
{
    uint16_t FloatToHalf(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        // The sign moves from the top bit of the float to the top bit of the half. Every branch
        // below adds it back, so negative zero and negative infinity keep their sign.
        const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
        const uint32_t magnitude = bits & 0x7FFFFFFFu;
        if (magnitude >= 0x7F800000u)   // infinity or NaN
            return static_cast<uint16_t>(sign | 0x7C00u | (magnitude > 0x7F800000u ? 0x200u : 0u));
        if (magnitude >= 0x477FF000u)   // rounds past the largest half
            return static_cast<uint16_t>(sign | 0x7C00u);
        if (magnitude < 0x38800000u)    // below the smallest normal half: a denormal or zero
        {
            // Values too small to round to the smallest half denormal become a zero with the sign
            // kept.
            if (magnitude < 0x33000000u)
                return sign;
            const uint32_t exponent = magnitude >> 23;
            // The hidden leading bit is restored before shifting, so the denormal keeps the
            // value's full precision.
            const uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
            const uint32_t shift = 126 - exponent;   // 14..24
            uint32_t half = mantissa >> shift;
            const uint32_t rest = mantissa & ((1u << shift) - 1);
            const uint32_t halfway = 1u << (shift - 1);
            // Rounds to the nearest value, with an exact tie going to the even one. The same rule
            // is used in the normal-range branch below.
            if (rest > halfway || (rest == halfway && (half & 1u)))
                ++half;
            return static_cast<uint16_t>(sign | half);
        }
        uint32_t half = ((magnitude - 0x38000000u) >> 13);
        const uint32_t rest = magnitude & 0x1FFFu;
        if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
            ++half;   // may carry into the exponent, which is the right rounding
        return static_cast<uint16_t>(sign | half);
    }

    float HalfToFloat(uint16_t half)
    {
        const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
        const uint32_t exponent = (half >> 10) & 0x1Fu;
        const uint32_t mantissa = half & 0x3FFu;
        uint32_t bits;
        // An all-ones exponent gives infinity, or NaN when mantissa bits are set. The mantissa is
        // kept in the top of the float's mantissa field.
        if (exponent == 0x1Fu)
            bits = sign | 0x7F800000u | (mantissa << 13);
        else if (exponent != 0)
            bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
        else if (mantissa == 0)
            bits = sign;
        else
        {
            // A half denormal is its mantissa times 2 to the -24. That value is a normal float, so
            // ldexp builds it exactly and the sign bit is ORed in afterwards.
            const float value = std::ldexp(static_cast<float>(mantissa), -24);
            memcpy(&bits, &value, sizeof(bits));
            bits |= sign;
        }
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
}

D3DXFLOAT16* D3DXFloat32To16Array(D3DXFLOAT16* out, const float* in, uint32_t count)
{
    // Converts one element at a time with round-to-nearest-even. out and in must each hold count
    // elements, and count 0 writes nothing.
    for (uint32_t i = 0; i < count; ++i)
        out[i].value = FloatToHalf(in[i]);
    return out;
}

float* D3DXFloat16To32Array(float* out, const D3DXFLOAT16* in, uint32_t count)
{
    // Each half widens to the exact float of the same value, so sign, zero, infinity and NaN carry
    // over.
    for (uint32_t i = 0; i < count; ++i)
        out[i] = HalfToFloat(in[i].value);
    return out;
}
