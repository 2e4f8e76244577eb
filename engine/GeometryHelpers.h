// engine/GeometryHelpers.h
//
// Small, stateless numeric and geometric operations shared by every
// subsystem: a table-driven square root, random numbers in a range,
// distances, headings, timed blending of networked positions, planar tests
// (rectangles, polygons, segments, circles), the box overlap test, ray and
// triangle tests, triangle normals and tangents, the axes of a transform,
// the mouse-to-ground mapping and the free-look camera step.
//
// Conventions of the whole family:
//   - Scalars are 32-bit floats unless a signature says double. The vertical
//     axis is y; the ground plane is x/z, and a point in it is a PointXZ.
//     The polygon helpers take the same two-float layout as D3DXVECTOR2 and
//     call the second component y.
//   - Angles passed in or out are degrees (57.29577951309679 degrees per
//     radian, pi taken as 3.141592653589).
//   - Every range test is inclusive: a point on an edge or a segment end
//     counts as inside or crossing, unless a function says otherwise.
//
// Each call is independent except FastSqrt, which reads FastSqrtTable, built
// once at start-up before the first frame and only read afterwards, and the
// few that read the engine timer, the Direct3D device or the free-look
// camera. The free-look camera is the engine's view position and angles
// (pitch in x, yaw in y, degrees); MoveCameraAlongView keeps the previous
// position and the time of the last move beside them.
//
// Degenerate input has a defined answer: the heading between two equal
// points is 90, a polygon of fewer than three vertices contains nothing,
// FastSqrt of a negative number, zero or a denormal is 0 (infinity passes
// through), and a ground pick along a ray parallel to the ground gives the
// origin. Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A point in the ground plane.
struct PointXZ
{
    float x;
    float z;
};

const int kFastSqrtTableSize = 256;

// Entries 0 to 127: the top seven mantissa bits of the root of 1 + i/128;
// entries 128 to 255: those of the root of 2 + i/64.
extern uint16_t FastSqrtTable[kFastSqrtTableSize];

// The table FindTableCode searches: 256 ascending values, filled by its owner.
const int kTableCodeCount = 256;
extern double g_TableCodeValues[kTableCodeCount];

// The free-look camera's record of its last move.
extern D3DXVECTOR3 g_vFreeLookPreviousPosition;
extern double      g_FreeLookLastMoveTime;   // engine timer, ms

// Scalars.
void   BuildFastSqrtTable();
float  RandomFloat(float a, float b);      // in [a, b)
float  GetHeadingDegrees(float x1, float z1, float x2, float z2);
double Lerp(double a, double b, double t);
double LerpRamp(double a, double b, double t, double k);
double RadiansToDegrees(double x);
double DegreesToRadians(double x);
float  GaussianWeight(float x, float y, float s);
int    FindTableCode(double value);

// Timed blending against the engine timer; times in milliseconds.
void  ExtrapolatePosition(float ax, float ay, float az, float bx, float by, float bz, double timeA,
                          double timeB, D3DXVECTOR3* out);
float InterpolateTimed(float a, double timeA, float c, double timeC);
void  InterpolateTimed2D(float ax, float ay, float bx, float by, double timeA, double timeB,
                         D3DXVECTOR2* out);

// Distances.
// GetDistance3D and GetDistance3DFast are inline at the end of this header.

// Planar tests.
bool  IsPointInRect(float x, float y, float left, float top, float width, float height);
bool  RectsOverlap(float leftA, float topA, float rightA, float bottomA, float leftB, float topB,
                   float rightB, float bottomB);
bool  IsPointInPolygon(int count, const D3DXVECTOR2* vertices, float x, float y);
float ComputePolygonArea(const D3DXVECTOR2* vertices, int count);
bool  IntersectSegments2D(D3DXVECTOR2* out, float x1, float y1, float x2, float y2, float x3, float y3,
                          float x4, float y4);   // out untouched when there is no crossing
bool  SegmentsIntersect2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
int   IntersectSegmentCircleXZ(PointXZ out[2], float cx, float cz, float radius, float x1, float z1,
                               float x2, float z2);   // the number of points written
float CrossProduct2D(float x0, float y0, float x1, float y1, float x2, float y2);

// Boxes, rays and triangles.
bool AabbTest(const D3DXVECTOR3& p, const D3DXVECTOR3& q, const D3DXVECTOR3& r, const D3DXVECTOR3& s);
// IntersectRayTriangle is inline at the end of this header.
void ComputeTriangleNormal(D3DXVECTOR3* out, float x0, float y0, float z0, float x1, float y1, float z1,
                           float x2, float y2, float z2);
void ComputeTangentBasis(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                         const D3DXVECTOR2& t0, const D3DXVECTOR2& t1, const D3DXVECTOR2& t2,
                         const D3DXVECTOR3& normal, D3DXVECTOR4* outTangent);   // w = handedness
void GetMatrixRightVector(D3DXVECTOR3* out, D3DXMATRIX matrix);     // first row, normalised
void GetMatrixForwardVector(D3DXVECTOR3* out, D3DXMATRIX matrix);   // third row, normalised
void GetMatrixUpVector(D3DXVECTOR3* out, D3DXMATRIX matrix);        // always (0, 1, 0)

// Screen and camera.
void ScreenToWorldPoint(D3DXVECTOR3* out, float screenX, float screenY);   // on the plane y = 0
// The same mapping with the transforms and the screen size given; false, with
// out set to the origin, when the ray misses the ground or the view has no
// inverse.
bool ScreenToGroundPoint(D3DXVECTOR3* out, float screenX, float screenY, float width, float height,
                         const D3DXMATRIX& projection, const D3DXMATRIX& view);
bool IsWorldPointOnScreen(float x, float y, float z, float margin);
void MoveCameraAlongView(float distance);

// Helpers for three-float vectors.
namespace Vec3Helpers
{
    bool        IsNearZero(float x);                       // |x| < 1e-6
    float       SafeLength(const D3DXVECTOR3& v);          // 0 for a tiny vector
    D3DXVECTOR3 SafeNormalize(const D3DXVECTOR3& v);       // the zero vector for a tiny vector
    D3DXVECTOR3 RotateAboutX(const D3DXVECTOR3& v, float radians);
    D3DXVECTOR3 RotateAboutY(const D3DXVECTOR3& v, float radians);
}

// ----------------------------------------------------------- inline helpers
// The helpers the frame calls in its inner loops, defined here so that every
// caller can inline them.

// Seven mantissa bits; x not negative. The root of x's top seven mantissa
// bits, cut to seven bits: exactly what FastSqrtTable holds for that
// mantissa (the test walks every entry), computed without the look-up and
// without a branch, so that it costs no more than a plain square root: every
// input that is not a positive normal number or infinity is masked to zero
// before the root, whose root is zero.
inline float FastSqrt(float x)
{
#if defined(__SSE2__)
    // In the vector registers throughout: the top 16 bits kept, everything
    // below the smallest normal number (and NaN) masked to zero.
    const __m128 top = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0xFFFF0000u)));
    const __m128 value = _mm_set_ss(x);
    const __m128 normal = _mm_cmpge_ss(value, _mm_set_ss(FLT_MIN));
    const __m128 root = _mm_sqrt_ss(_mm_and_ps(_mm_and_ps(value, top), normal));
    return _mm_cvtss_f32(_mm_and_ps(root, top));
#else
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    // Positive normal numbers and infinity lie in 0x00800000..0x7F800000.
    const uint32_t keep = 0u - static_cast<uint32_t>(bits - 0x00800000u <= 0x7F000000u);
    const float    root = std::sqrt(std::bit_cast<float>(bits & keep & 0xFFFF0000u));
    return std::bit_cast<float>(std::bit_cast<uint32_t>(root) & 0xFFFF0000u);
#endif
}

inline double GetDistance3D(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline float GetDistance3DFast(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return FastSqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
}

// Two-sided; t may be negative. u and v are the barycentric weights of v1
// and v2.
inline bool IntersectRayTriangle(const D3DXVECTOR3& v0, const D3DXVECTOR3& v1, const D3DXVECTOR3& v2,
                                 const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* t, float* u,
                                 float* v)
{
    const auto cross = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const auto dot = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const D3DXVECTOR3 e1 = v1 - v0;
    const D3DXVECTOR3 e2 = v2 - v0;
    const D3DXVECTOR3 p = cross(direction, e2);
    float det = dot(e1, p);
    const D3DXVECTOR3 toOrigin = det > 0.0f ? origin - v0 : v0 - origin;
    det = std::fabs(det);
    if (det < 0.0001f)
        return false;
    const float uu = dot(toOrigin, p);
    if (uu < 0.0f || uu > det)
        return false;
    const D3DXVECTOR3 q = cross(toOrigin, e1);
    const float vv = dot(direction, q);
    if (vv < 0.0f || uu + vv > det)
        return false;
    const float inverse = 1.0f / det;
    *t = dot(e2, q) * inverse;
    *u = uu * inverse;
    *v = vv * inverse;
    return true;
}
