// platform/d3d9/D3DXMath.h
//
// The D3DX mathematics the game uses, over the value types of D3D9Types.h:
// vectors of two, three and four floats, 4x4 matrices, quaternions, planes
// and colours, plus bounding volumes of point sets and half floats.
//
// Conventions, the same everywhere:
//   - Row vectors: a point p becomes p * M, so M1 * M2 applies M1 first. A
//     matrix keeps its translation in the fourth row.
//   - Left-handed coordinates: x right, y up, z into the screen; a positive
//     angle about an axis turns clockwise when looking along the axis towards
//     the origin (RotationY by +90 degrees takes +z to +x).
//   - The projection builders map the visible depth range to 0..1 (near 0,
//     far 1), as the graphics layer's clip control expects.
//   - Each function writes its out argument and returns it, so calls chain;
//     the out argument may be one of the inputs. Optional matrix arguments
//     (Vec3Project, Vec3Unproject, MatrixTransformation2D) count as identity
//     when null.
//   - Degenerate input gives a defined result rather than NaN: normalising
//     the zero vector gives the zero vector, a singular matrix has no inverse
//     (MatrixInverse returns null and leaves the out matrix alone), a line
//     parallel to a plane has no intersection (null).
//
// D3DXComputeBoundingSphere takes the centre as the mean of the positions
// and the radius as the largest distance of any position from that centre
// (not the smallest enclosing sphere). D3DXComputeBoundingBox gives the
// componentwise minimum and maximum. Both read positions `stride` bytes
// apart.
//
// Threads: every function is pure and may run on any thread.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cmath>

// A 16-bit float (IEEE half precision), as vertex streams and fp16 textures
// store it.
struct D3DXFLOAT16
{
    uint16_t value;
};

// ----------------------------------------------------------- 2D vectors
// Length, dot product, CCW, add, subtract and scale are inline at the end of
// this header.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, float s);
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);        // (x, y, 0, 1) M
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);   // divided by w
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);  // (x, y, 0, 0) M

// ----------------------------------------------------------- 3D vectors
// Length, dot and cross products, add, subtract, scale and the three single
// transforms are inline at the end of this header.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s);
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// The Catmull-Rom spline through v1 (s = 0) and v2 (s = 1), v0 and v3 shaping it.
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, float s);
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s);
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                 const D3DXVECTOR3* v3, float f, float g);   // v1 + f (v2 - v1) + g (v3 - v1)
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* v,
                                         uint32_t vStride, const D3DXMATRIX* m, uint32_t count);
// Object space to the viewport: world, view and projection, the divide by w,
// then x = X + (1 + x) W / 2, y = Y + (1 - y) H / 2, z = MinZ + z (MaxZ - MinZ).
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);
// The inverse of D3DXVec3Project; null when the combined matrix is singular.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);

// ----------------------------------------------------------- 4D vectors
// Length and dot product are inline at the end of this header.
D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s);
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, float s);
D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// ----------------------------------------------------------- matrices
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// The identity as a value, for initialisers.
inline D3DXMATRIX IdentityMatrix() { D3DXMATRIX m; D3DXMatrixIdentity(&m); return m; }
bool        D3DXMatrixIsIdentity(const D3DXMATRIX* m);
float       D3DXMatrixDeterminant(const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);   // a then b
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Null, with out untouched, when m is singular; determinant may be null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float radians);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float radians);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float radians);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float radians);   // axis normalised first
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar);
// The 2D transform: scaling about scalingCentre along axes turned by
// scalingRotation, then rotation about rotationCentre, then translation.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCentre, float scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre,
                                       float rotation, const D3DXVECTOR2* translation);
// Flattens geometry onto the plane as seen from the light (w = 0: a
// direction, w = 1: a point).
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane);
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);

// ----------------------------------------------------------- quaternions
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
float           D3DXQuaternionLength(const D3DXQUATERNION* q);
float           D3DXQuaternionLengthSq(const D3DXQUATERNION* q);
float           D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b);
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);   // zero stays zero
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                       const D3DXQUATERNION* b);   // the rotation a, then b
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float radians);
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);   // the rotation part
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll);
void            D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* radians);
// Along the shorter arc: b is negated when the two quaternions point apart.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t);

// ----------------------------------------------------------- planes
float      D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v);
float      D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v);    // a x + b y + c z + d
float      D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v);   // a x + b y + c z
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);         // unit normal
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);
// The normal is normalise((v2 - v1) x (v3 - v1)).
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                               const D3DXVECTOR3* v3);
// Where the infinite line through v1 and v2 meets the plane; null when the
// line is parallel to it.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2);
// m must be the inverse transpose of the transform that moves the points.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m);

// ----------------------------------------------------------- colours
D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b);
D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b);
D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, float s);
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b);   // per channel
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, float s);
D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, const D3DXCOLOR* c);                 // 1 - r, g, b; alpha kept
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR* c, float s);

// ----------------------------------------------------------- bounds
// D3DERR_INVALIDCALL (and a log line) for null pointers or a stride smaller
// than a position; no positions give the centre (0, 0, 0) and radius 0.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, uint32_t count, uint32_t stride,
                                  D3DXVECTOR3* centre, float* radius);
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* firstPosition, uint32_t count, uint32_t stride,
                               D3DXVECTOR3* min, D3DXVECTOR3* max);
// Whether the ray (origin, direction; any length but zero) meets the sphere,
// in front of the origin or with the origin inside.
bool D3DXSphereBoundProbe(const D3DXVECTOR3* centre, float radius, const D3DXVECTOR3* rayOrigin,
                          const D3DXVECTOR3* rayDirection);
bool D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* rayOrigin,
                       const D3DXVECTOR3* rayDirection);

// ----------------------------------------------------------- half floats
// Round to nearest even; too large values become infinity, NaN stays NaN.
D3DXFLOAT16* D3DXFloat32To16Array(D3DXFLOAT16* out, const float* in, uint32_t count);
float*       D3DXFloat16To32Array(float* out, const D3DXFLOAT16* in, uint32_t count);

// ----------------------------------------------------------- inline helpers
// The small vector helpers the frame calls in its inner loops are defined
// here, so that every caller can inline them.

namespace D3DXMathDetail
{
    // (x, y, z, w) M, written to four floats.
    inline void TransformRow(float out[4], float x, float y, float z, float w, const D3DXMATRIX* m)
    {
        for (int column = 0; column < 4; ++column)
            out[column] = x * m->m[0][column] + y * m->m[1][column] + z * m->m[2][column] + w * m->m[3][column];
    }
}

inline float D3DXVec2LengthSq(const D3DXVECTOR2* v)
{
    return v->x * v->x + v->y * v->y;
}

inline float D3DXVec2Length(const D3DXVECTOR2* v)
{
    return std::sqrt(D3DXVec2LengthSq(v));
}

inline float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    return a->x * b->x + a->y * b->y;
}

// The z of the 3D cross product.
inline float D3DXVec2CCW(const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    return a->x * b->y - a->y * b->x;
}

inline D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = *a + *b;
    return out;
}

inline D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = *a - *b;
    return out;
}

inline D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s)
{
    *out = *v * s;
    return out;
}

inline float D3DXVec3LengthSq(const D3DXVECTOR3* v)
{
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

inline float D3DXVec3Length(const D3DXVECTOR3* v)
{
    return std::sqrt(D3DXVec3LengthSq(v));
}

inline float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

inline D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

inline D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = *a + *b;
    return out;
}

inline D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = *a - *b;
    return out;
}

inline D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s)
{
    *out = *v * s;
    return out;
}

// (x, y, z, 1) M.
inline D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    float r[4];
    D3DXMathDetail::TransformRow(r, v->x, v->y, v->z, 1.0f, m);
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

// (x, y, z, 1) M divided by w; a w of 0 (a point at infinity) is left
// undivided rather than made infinite.
inline D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    float r[4];
    D3DXMathDetail::TransformRow(r, v->x, v->y, v->z, 1.0f, m);
    const float w = r[3] != 0.0f ? r[3] : 1.0f;
    *out = D3DXVECTOR3(r[0] / w, r[1] / w, r[2] / w);
    return out;
}

// (x, y, z, 0) M.
inline D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    float r[4];
    D3DXMathDetail::TransformRow(r, v->x, v->y, v->z, 0.0f, m);
    *out = D3DXVECTOR3(r[0], r[1], r[2]);
    return out;
}

inline float D3DXVec4LengthSq(const D3DXVECTOR4* v)
{
    return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w;
}

inline float D3DXVec4Length(const D3DXVECTOR4* v)
{
    return std::sqrt(D3DXVec4LengthSq(v));
}

inline float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
