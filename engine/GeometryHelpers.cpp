/*
 * Math and camera helpers: angle conversions and interpolation, a lookup table for fast square
 * roots, and 2D tests for rectangles, polygons, segments and circles. It also covers triangle
 * normals and tangent frames, screen-to-ground picking, and the free-look camera move with its
 * confinement rules. The timed blends read the engine timer through BlendFactor, which turns two
 * sample times into a clamped extrapolation factor. ScreenToWorldPoint and IsWorldPointOnScreen
 * read the display mode and the D3D device from the global engine and quietly give nothing when
 * either is missing. MoveCameraAlongView writes the engine's view position and the two free-look
 * globals.
 */
#include "engine/EngineTimer.h"
#include "engine/GeometryHelpers.h"
#include "engine/ViewServices.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Filled by BuildFastSqrtTable: the first half holds the top seven mantissa bits of the roots of
// the low samples, and the second half those of the high samples.
uint16_t    FastSqrtTable[kFastSqrtTableSize];
// FindTableCode binary-searches this array, so it must be in ascending order.
double      g_TableCodeValues[kTableCodeCount];
// The view position before the latest MoveCameraAlongView, saved before any confinement; the next
// global holds the timer time of that move.
D3DXVECTOR3 g_vFreeLookPreviousPosition;
double      g_FreeLookLastMoveTime = 0.0;

namespace
{
    const double kDegreesPerRadian = 57.29577951309679;
    const double kPi = 3.141592653589;

    // The extrapolation factor's range: one interval back, two ahead of the newer sample.
    const double kBlendMin = -1.0;
    const double kBlendMax = 3.0;

    const float kConfinedCameraRadius = 68.0f;
    const float kScenarioCameraRadius = 303.0f;
    const float kScenarioCentreDepth = 1523.5f;   // the scenario centre is (0, -1523.5, 0)
    // The lowest y the scenario camera may reach, one radius below the centre: -1523.5 - 303 =
    // -1826.5.
    const float kScenarioCameraFloor = -1826.5f;
    // How far along the view ray ScreenToGroundPoint places its far point.
    const float kGroundPickDistance = 5000.0f;

    // memcpy reads the float's bits without breaking the aliasing rules.
    uint32_t FloatBits(float x)
    {
        uint32_t bits;
        memcpy(&bits, &x, sizeof(bits));
        return bits;
    }

    float BitsToFloat(uint32_t bits)
    {
        float x;
        memcpy(&x, &bits, sizeof(x));
        return x;
    }

    // The table is ready before any other code can ask for a root, even when
    // start-up has not reached BuildFastSqrtTable yet; building it again
    // writes the same values.
    [[maybe_unused]] const bool s_FastSqrtTableBuilt = (BuildFastSqrtTable(), true);

    // (now - tB) / (tA - tB), a divisor of 1 for equal times, clamped to [-1, 3].
    double BlendFactor(double timeA, double timeB)
    {
        const double divisor = timeA == timeB ? 1.0 : timeA - timeB;
        const double f = (GetTimerTime() - timeB) / divisor;
        // Example: with tB = 100, tA = 200 and the timer at 250, the factor is 1.5; with the timer
        // at 600, the raw 5 is clamped to 3.
        return std::clamp(f, kBlendMin, kBlendMax);
    }

    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        D3DXVECTOR3 out;
        return *D3DXVec3Cross(&out, &a, &b);
    }

    float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        return D3DXVec3Dot(&a, &b);
    }

    D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 out;
        return *D3DXVec3Normalize(&out, &v);
    }

    // False for an index outside the mode table or for a mode of zero size, so callers never
    // divide by a zero width or height.
    bool CurrentScreenSize(float* width, float* height)
    {
        const int index = g_pEngineCore->m_DisplayModeIndex;
        if (index < 0 || index >= kMaxDisplayModes)
            return false;
        *width = static_cast<float>(g_DisplayModes[index].width);
        *height = static_cast<float>(g_DisplayModes[index].height);
        return *width > 0.0f && *height > 0.0f;
    }
}

// ----------------------------------------------------------- scalars

void BuildFastSqrtTable()
{
    // i is placed in the top mantissa bits of 1.0f and of 2.0f, giving the sample points noted
    // inline; one pass fills one entry in each half.
    for (uint32_t i = 0; i < kFastSqrtTableSize / 2; ++i)
    {
        const float low = std::sqrt(BitsToFloat((0x3F80u | i) << 16));    // 1 + i/128
        const float high = std::sqrt(BitsToFloat((0x4000u | i) << 16));   // 2 + i/64
        // Only the root's top seven mantissa bits are kept, with exponent and sign dropped;
        // sqrt(1) = 1.0f stores 0.
        FastSqrtTable[i] = static_cast<uint16_t>((FloatBits(low) >> 16) & 0x7F);
        FastSqrtTable[i + kFastSqrtTableSize / 2] = static_cast<uint16_t>((FloatBits(high) >> 16) & 0x7F);
    }
}

float RandomFloat(float a, float b)
{
    // For a non-negative draw, the modulus caps the step at 32766, so unit stays below 1 and the
    // result runs from a toward b.
    const float unit = static_cast<float>(sys::rand() % 32767) / 32767.0f;
    return a + (b - a) * unit;
}

// Heading of point 1 as seen from point 2. atan covers -90..90 from dz/dx, 180 is added when x1 <
// x2, then 90 is added. Examples: (1, 0) from the origin gives 90, and (-1, 0) gives 270.
float GetHeadingDegrees(float x1, float z1, float x2, float z2)
{
    const float dx = x1 - x2;
    const float dz = z1 - z2;
    double heading = 0.0;   // equal points face along the angle 0
    if (dx != 0.0f || dz != 0.0f)
        heading = std::atan(dz / dx) * kDegreesPerRadian;
    if (x1 < x2)
        heading += 180.0;
    return static_cast<float>(heading + 90.0);
}

double Lerp(double a, double b, double t)
{
    return (1.0 - t) * a + t * b;
}

// The factor f = k*t - k/2 is 0 at t = 0.5 and 1 at t = 0.5 + 1/k. With k = 4, t = 0.5 returns a,
// t = 0.625 returns the midpoint, and t >= 0.75 returns b.
double LerpRamp(double a, double b, double t, double k)
{
    const double f = k * t - k * 0.5;
    if (f <= 0.0)
        return a;
    if (f >= 1.0)
        return b;
    return (1.0 - f) * a + f * b;
}

double RadiansToDegrees(double x)
{
    return x * kDegreesPerRadian;
}

double DegreesToRadians(double x)
{
    return x * kPi / 180.0;
}

// Gaussian falloff with distance from the origin, scaled by 1/sqrt(2*pi*s*s); s must be non-zero.
float GaussianWeight(float x, float y, float s)
{
    const float twoPi = 6.2831855f;
    return (1.0f / std::sqrt(twoPi * s * s)) * std::exp(-(x * x + y * y) / (2.0f * s * s));
}

// Returns the smallest index from 1 upward whose entry is at least value, or kTableCodeCount when
// none is, minus 128. Entry 0 is never chosen, so a value below every entry gives 1 - 128 = -127.
int FindTableCode(double value)
{
    int low = 0;
    int high = kTableCodeCount;
    while (high - low > 1)
    {
        const int mid = (low + high) / 2;
        if (value > g_TableCodeValues[mid])
            low = mid;
        else
            high = mid;
    }
    return high - 128;
}

// ----------------------------------------------------------- timed blending

void ExtrapolatePosition(float ax, float ay, float az, float bx, float by, float bz, double timeA,
                         double timeB, D3DXVECTOR3* out)
{
    // The step is the factor minus 1; for example, a factor of 1.5 gives step 0.5, so out lies
    // halfway from b to a.
    const double step = BlendFactor(timeA, timeB) - 1.0;
    out->x = static_cast<float>(bx + (ax - bx) * step);
    out->y = static_cast<float>(by + (ay - by) * step);
    out->z = static_cast<float>(bz + (az - bz) * step);
}

// Factor 0 returns a and factor 1 returns c; up to factor 3, the result extrapolates beyond c.
float InterpolateTimed(float a, double timeA, float c, double timeC)
{
    const double f = BlendFactor(timeA, timeC);
    return static_cast<float>((1.0 - f) * a + f * c);
}

void InterpolateTimed2D(float ax, float ay, float bx, float by, double timeA, double timeB,
                        D3DXVECTOR2* out)
{
    const double step = BlendFactor(timeA, timeB) - 1.0;
    out->x = static_cast<float>(bx + (ax - bx) * step);
    out->y = static_cast<float>(by + (ay - by) * step);
}

// ----------------------------------------------------------- distances

// ----------------------------------------------------------- planar tests

bool IsPointInRect(float x, float y, float left, float top, float width, float height)
{
    // Edges are inclusive; a negative width or height fails for every point.
    return left <= x && x <= left + width && top <= y && y <= top + height;
}

bool RectsOverlap(float leftA, float topA, float rightA, float bottomA, float leftB, float topB,
                  float rightB, float bottomB)
{
    // Touching edges count as overlap; each rectangle needs left <= right and top <= bottom.
    return !(leftA > rightB || rightA < leftB || topA > bottomB || bottomA < topB);
}

// Crossings of a ray towards +x; an edge counts at its upper end, not at its
// lower end, and a level edge never counts.
bool IsPointInPolygon(int count, const D3DXVECTOR2* vertices, float x, float y)
{
    if (count < 3 || vertices == nullptr)
        return false;
    int crossings = 0;
    D3DXVECTOR2 p1 = vertices[0];
    // i runs up to count so that i % count closes the ring with the edge from the last vertex back
    // to vertex 0.
    for (int i = 1; i <= count; ++i)
    {
        const D3DXVECTOR2 p2 = vertices[i % count];
        // The max-x test skips edges lying wholly left of the point, and leaving out level edges
        // keeps the division below from being by zero.
        if (y > std::min(p1.y, p2.y) && y <= std::max(p1.y, p2.y) && x <= std::max(p1.x, p2.x) && p1.y != p2.y)
        {
            if (p1.x == p2.x)
                ++crossings;
            else
            {
                const float crossX = (y - p1.y) * (p2.x - p1.x) / (p2.y - p1.y) + p1.x;
                if (x <= crossX)
                    ++crossings;
            }
        }
        p1 = p2;
    }
    // An odd count means inside. Example: for the square (0,0), (2,0), (2,2), (0,2) and point
    // (1,1), only the right edge counts, giving 1, so the point is inside.
    return (crossings & 1) != 0;
}

float ComputePolygonArea(const D3DXVECTOR2* vertices, int count)
{
    if (count < 3 || vertices == nullptr)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 1; i <= count; ++i)
    {
        const D3DXVECTOR2& previous = vertices[i - 1];
        const D3DXVECTOR2& current = vertices[i % count];
        sum += previous.x * current.y - current.x * previous.y;
    }
    // Shoelace sum; fabs drops the sign that the winding order gives. For the unit square the sum
    // is 2, so the area is 1.
    return std::fabs(sum * 0.5f);
}

bool IntersectSegments2D(D3DXVECTOR2* out, float x1, float y1, float x2, float y2, float x3, float y3,
                         float x4, float y4)
{
    // a is the determinant of the two directions; zero means the lines are parallel or collinear,
    // which is reported as no point.
    const float a = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (a == 0.0f)
        return false;
    const float b = x1 * y2 - y1 * x2;
    const float c = x3 * y4 - y3 * x4;
    // The crossing of the two infinite lines; the box checks below keep it only when it lies
    // within both segments, and out is written only then.
    const float px = (b * (x3 - x4) - (x1 - x2) * c) / a;
    const float py = (b * (y3 - y4) - (y1 - y2) * c) / a;
    if (px < std::min(x1, x2) || px > std::max(x1, x2))
        return false;
    if (px < std::min(x3, x4) || px > std::max(x3, x4))
        return false;
    if (py < std::min(y1, y2) || py > std::max(y1, y2))
        return false;
    if (py < std::min(y3, y4) || py > std::max(y3, y4))
        return false;
    out->x = px;
    out->y = py;
    return true;
}

bool SegmentsIntersect2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    const float den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    const float na = (x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3);
    const float nb = (x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3);
    if (den == 0.0f)
        return na == 0.0f && nb == 0.0f;   // collinear segments count as crossing
    // ua and ub place the crossing along each segment; both must lie in 0..1, ends included.
    const float ua = na / den;
    const float ub = nb / den;
    return ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f;
}

// A root is kept when its point lies within one segment length of the first
// end, whichever side of it.
int IntersectSegmentCircleXZ(PointXZ out[2], float cx, float cz, float radius, float x1, float z1,
                             float x2, float z2)
{
    const float dx = x2 - x1;
    const float dz = z2 - z1;
    const double length = GetDistance3D(x1, 0.0, z1, x2, 0.0, z2);
    const float a = dx * dx + dz * dz;
    // A segment of near-zero length has no direction, so no roots are sought.
    if (a <= 1e-7f)
        return 0;
    // Coefficients of a*s^2 + b*s + c = 0 for the point (x1 + s*dx, z1 + s*dz) lying on the
    // circle.
    const float b = 2.0f * (dz * (z1 - cz) + dx * (x1 - cx));
    const float c = (z1 - cz) * (z1 - cz) + (x1 - cx) * (x1 - cx) - radius * radius;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return 0;

    int written = 0;
    // Example: for a circle of radius 1 at the origin and the segment (0,0)-(2,0), s = 0.5 and s =
    // -0.5 give (1,0) and (-1,0); both lie within length 2 of the first end, so both are written.
    auto keep = [&](float s) {
        const PointXZ p = {x1 + s * dx, z1 + s * dz};
        if (GetDistance3D(x1, 0.0, z1, p.x, 0.0, p.z) <= length)
            out[written++] = p;
    };
    if (disc == 0.0f)
    {
        keep(-b / (2.0f * a));
        return written;
    }
    const float root = FastSqrt(disc);
    // The larger s is tried first, so when both roots are kept it lands in out[0].
    keep((root - b) / (2.0f * a));
    keep((-b - root) / (2.0f * a));
    return written;
}

float CrossProduct2D(float x0, float y0, float x1, float y1, float x2, float y2)
{
    // Twice the signed area of p0, p1, p2; it is positive when p2 lies counter-clockwise of p0->p1
    // with x right and y up.
    return (y2 - y0) * (x1 - x0) - (y1 - y0) * (x2 - x0);
}

// ----------------------------------------------------------- boxes, rays and triangles

bool AabbTest(const D3DXVECTOR3& p, const D3DXVECTOR3& q, const D3DXVECTOR3& r, const D3DXVECTOR3& s)
{
    // With p and r as one box's min and max, and q and s as another's, true means the first box
    // lies inside the second, faces touching included.
    return p.x >= q.x && p.y >= q.y && p.z >= q.z && r.x <= s.x && r.y <= s.y && r.z <= s.z;
}

void ComputeTriangleNormal(D3DXVECTOR3* out, float x0, float y0, float z0, float x1, float y1, float z1,
                           float x2, float y2, float z2)
{
    // The normal is (p0 - p1) x (p1 - p2), normalised; reversing the vertex order flips it.
    const D3DXVECTOR3 p0(x0, y0, z0), p1(x1, y1, z1), p2(x2, y2, z2);
    *out = Normalized(Cross(p0 - p1, p1 - p2));
}

void ComputeTangentBasis(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                         const D3DXVECTOR2& t0, const D3DXVECTOR2& t1, const D3DXVECTOR2& t2,
                         const D3DXVECTOR3& normal, D3DXVECTOR4* outTangent)
{
    // Both position and UV edges are normalised first, so only their directions shape the tangent.
    const D3DXVECTOR3 q1 = Normalized(p1 - p0);
    const D3DXVECTOR3 q2 = Normalized(p2 - p0);
    D3DXVECTOR2 s1, s2;
    const D3DXVECTOR2 e1 = t1 - t0, e2 = t2 - t0;
    D3DXVec2Normalize(&s1, &e1);
    D3DXVec2Normalize(&s2, &e2);

    const float det = s1.x * s2.y - s2.x * s1.y;
    D3DXVECTOR4 tangent(1.0f, 0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 bitangent(0.0f, 1.0f, 0.0f);
    // Nearly parallel UV edges keep the default frame: tangent +x, bitangent +y.
    if (std::fabs(det) >= 1e-6f)
    {
        const float r = 1.0f / det;
        const D3DXVECTOR3 t = (q1 * s2.y - q2 * s1.y) * r;
        tangent = D3DXVECTOR4(t, 0.0f);
        D3DXVec4Normalize(&tangent, &tangent);
        bitangent = Normalized((q2 * s1.x - q1 * s2.x) * r);
    }
    const D3DXVECTOR3 t3(tangent.x, tangent.y, tangent.z);
    // w is -1 when normal x tangent points away from the bitangent, and +1 otherwise.
    tangent.w = Dot(Cross(normal, t3), bitangent) < 0.0f ? -1.0f : 1.0f;
    *outTangent = tangent;
}

// Row 0 of the matrix, normalised; the forward vector below uses row 2.
void GetMatrixRightVector(D3DXVECTOR3* out, D3DXMATRIX matrix)
{
    *out = Normalized(D3DXVECTOR3(matrix.m[0][0], matrix.m[0][1], matrix.m[0][2]));
}

void GetMatrixForwardVector(D3DXVECTOR3* out, D3DXMATRIX matrix)
{
    *out = Normalized(D3DXVECTOR3(matrix.m[2][0], matrix.m[2][1], matrix.m[2][2]));
}

// Always world up, whatever the matrix holds.
void GetMatrixUpVector(D3DXVECTOR3* out, D3DXMATRIX /*matrix*/)
{
    *out = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
}

// ----------------------------------------------------------- screen and camera

bool ScreenToGroundPoint(D3DXVECTOR3* out, float screenX, float screenY, float width, float height,
                         const D3DXMATRIX& projection, const D3DXMATRIX& view)
{
    *out = D3DXVECTOR3();
    // Each of these would make a divisor below zero.
    if (width <= 0.0f || height <= 0.0f || projection.m[0][0] == 0.0f || projection.m[1][1] == 0.0f)
        return false;
    // The screen point becomes a view-space point at depth kGroundPickDistance. The centre
    // (screenX = width / 2) gives vx = 0, the right edge gives 5000 / m[0][0], and y is flipped.
    const float vx = (2.0f * screenX / width - 1.0f) / projection.m[0][0] * kGroundPickDistance;
    const float vy = -(2.0f * screenY / height - 1.0f) / projection.m[1][1] * kGroundPickDistance;

    D3DXMATRIX inverseView;
    if (D3DXMatrixInverse(&inverseView, nullptr, &view) == nullptr)
        return false;
    const D3DXVECTOR3 cameraPoint(vx, vy, kGroundPickDistance);
    D3DXVECTOR3 farPoint;
    D3DXVec3TransformCoord(&farPoint, &cameraPoint, &inverseView);
    // The camera's world position is the translation row of the inverse view.
    const D3DXVECTOR3 nearPoint(inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2]);

    // Three points with y = 0 define the ground plane y = 0.
    const D3DXVECTOR3 a(1, 0, 1), b(1, 0, 0), c(0, 0, 1);
    D3DXPLANE ground;
    D3DXPlaneFromPoints(&ground, &a, &b, &c);
    D3DXVECTOR3 hit;
    // A ray parallel to the ground gives no hit, and non-finite coordinates are refused as well;
    // on any failure out stays at zero.
    if (D3DXPlaneIntersectLine(&hit, &ground, &nearPoint, &farPoint) == nullptr || !std::isfinite(hit.x) ||
        !std::isfinite(hit.z))
        return false;
    *out = D3DXVECTOR3(hit.x, 0.0f, hit.z);
    return true;
}

void ScreenToWorldPoint(D3DXVECTOR3* out, float screenX, float screenY)
{
    *out = D3DXVECTOR3();
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    float width, height;
    if (device == nullptr || !CurrentScreenSize(&width, &height))
        return;
    D3DXMATRIX projection, view;
    if (FAILED(device->GetTransform(D3DTS_PROJECTION, &projection)) || FAILED(device->GetTransform(D3DTS_VIEW, &view)))
        return;
    ScreenToGroundPoint(out, screenX, screenY, width, height, projection, view);
}

bool IsWorldPointOnScreen(float x, float y, float z, float margin)
{
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    float width, height;
    if (device == nullptr || !CurrentScreenSize(&width, &height))
        return false;
    D3DVIEWPORT9 viewport;
    D3DXMATRIX projection, view, world;
    if (FAILED(device->GetViewport(&viewport)) || FAILED(device->GetTransform(D3DTS_PROJECTION, &projection)) ||
        FAILED(device->GetTransform(D3DTS_VIEW, &view)))
        return false;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 point(x, y, z);
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &point, &viewport, &projection, &view, &world);
    // margin widens the accepted area on every side in pixels; a negative margin narrows it.
    return screen.x >= -margin && screen.x <= width + margin && screen.y >= -margin && screen.y <= height + margin;
}

namespace
{
    bool InsideConfinedSphere(const D3DXVECTOR3& p)
    {
        // The confined camera must stay within 68 units of the world origin.
        return D3DXVec3Length(&p) <= kConfinedCameraRadius;
    }

    // Held within the scenario's cylinder around (0, -1523.5, 0) and above its floor.
    void ConfineToScenario(D3DXVECTOR3* p)
    {
        const D3DXVECTOR3 offset(p->x, p->y + kScenarioCentreDepth, p->z);
        // The distance is three-dimensional, but only x and z are pulled in, each scaled by radius
        // / distance around the axis x = z = 0.
        const float distance = D3DXVec3Length(&offset);
        if (distance > kScenarioCameraRadius)
        {
            p->x = kScenarioCameraRadius * offset.x / distance;
            p->z = kScenarioCameraRadius * offset.z / distance;
        }
        if (p->y < kScenarioCameraFloor)
            p->y = kScenarioCameraFloor;
    }
}

void MoveCameraAlongView(float distance)
{
    const double pitch = g_pEngineCore->m_vViewAngles.x;
    const double yaw = g_pEngineCore->m_vViewAngles.y;
    const double yawRadians = (yaw - 90.0) * kPi / 180.0;
    // Pitch is scaled by 1.3 and shifted by a fixed offset before its cosine gives the vertical
    // step.
    const double pitchRadians = (pitch * 1.3 * kPi + 282.74333882301) / 180.0;
    // Yaw minus 90 degrees sets the horizontal direction, so yaw 90 moves along +x.
    const D3DXVECTOR3 delta(static_cast<float>(std::cos(yawRadians) * distance),
                            static_cast<float>(std::cos(pitchRadians) * distance),
                            static_cast<float>(std::sin(yawRadians) * distance));

    D3DXVECTOR3 position = g_pEngineCore->m_vViewPosition;
    // Saved before any confinement, so it records where the camera actually was.
    g_vFreeLookPreviousPosition = position;
    if (g_ViewServices.m_pfnConfinedCameraFlag() == 1)
    {
        // Each axis is moved alone and kept only if the point stays inside the sphere, so the
        // camera slides along the boundary instead of stopping.
        for (int axis = 0; axis < 3; ++axis)
        {
            D3DXVECTOR3 moved = position;
            static_cast<float*>(moved)[axis] += static_cast<const float*>(delta)[axis];
            if (InsideConfinedSphere(moved))
                position = moved;
        }
    }
    else if (gv_freelook <= 0.0f && g_ViewServices.m_pfnScenarioCameraFlag() == 1 && gv_spawn_scenario == 1.0f)
    {
        position += delta;
        ConfineToScenario(&position);
    }
    else
        position += delta;
    g_pEngineCore->m_vViewPosition = position;
    // The move time is stamped even when confinement held the camera still.
    g_FreeLookLastMoveTime = GetTimerTime();
}

// ----------------------------------------------------------- three-float vectors

namespace Vec3Helpers
{
    const float kNearZero = 1e-6f;

    bool IsNearZero(float x)
    {
        return std::fabs(x) < kNearZero;
    }

    float SafeLength(const D3DXVECTOR3& v)
    {
        const float lengthSq = D3DXVec3LengthSq(&v);
        // A squared length under 1e-6, that is a length under 0.001, counts as zero.
        return std::fabs(lengthSq) < kNearZero ? 0.0f : std::sqrt(lengthSq);
    }

    D3DXVECTOR3 SafeNormalize(const D3DXVECTOR3& v)
    {
        const float lengthSq = D3DXVec3LengthSq(&v);
        const float length = std::sqrt(lengthSq);
        if (lengthSq < kNearZero || length == 0.0f)
            return D3DXVECTOR3();
        return v * (1.0f / length);
    }

    D3DXVECTOR3 RotateAboutX(const D3DXVECTOR3& v, float radians)
    {
        const float c = std::cos(radians), s = std::sin(radians);
        // Right-handed turn about x: (0, 1, 0) turned by pi/2 becomes (0, 0, 1).
        return D3DXVECTOR3(v.x, v.y * c - v.z * s, v.z * c + v.y * s);
    }

    D3DXVECTOR3 RotateAboutY(const D3DXVECTOR3& v, float radians)
    {
        const float c = std::cos(radians), s = std::sin(radians);
        // Turn about y: (1, 0, 0) turned by pi/2 becomes (0, 0, -1).
        return D3DXVECTOR3(v.x * c + v.z * s, v.y, v.z * c - v.x * s);
    }
}
