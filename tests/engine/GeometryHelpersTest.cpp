/*
 * Checks the engine's geometry helpers against cases worked by hand: the seven-bit square root and
 * its table, random ranges, headings, timed extrapolation, rectangle, polygon, segment, circle,
 * box and ray tests, normals and tangents, screen-to-ground picking and the free-look camera step.
 * Tests that read the engine clock borrow it through EngineClock, which swaps a ManualTimer into
 * g_Engine.m_pTimer and restores the old timer when it is destroyed, so a case calls Set before
 * each helper call. The camera tests run under FreeLookFixture, which saves the view, the camera
 * flags and two console variables in SetUp and restores them in TearDown, so no case leaks state
 * into the next.
 */
#include "engine/GeometryHelpers.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "ui/CameraConfinement.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Absolute tolerance for results that should be exact up to float rounding; cases that build
    // up more error pass their own looser bound.
    const float kTolerance = 1e-5f;

    // Returns the raw IEEE-754 bit pattern of x; memcpy copies the bytes without the aliasing
    // trouble of a pointer cast, so mantissa bits can be masked and compared directly.
    uint32_t Bits(float x)
    {
        uint32_t bits;
        memcpy(&bits, &x, sizeof(bits));
        return bits;
    }

    // A clock the test sets by hand, standing in for the engine timer.
    class ManualTimer : public VX_Timer
    {
    public:
        // The time moves only when a test writes m_Now, so Pause and Resume have nothing to do and
        // Reset just returns it to zero.
        void   Reset() override { m_Now = 0.0; }
        double GetTime() override { return m_Now; }
        void   Pause() override {}
        void   Resume() override {}
        // The value GetTime returns; it is public so EngineClock::Set can write it.
        double m_Now = 0.0;
    };

    // Lends the engine a manual timer for the life of the object.
    class EngineClock
    {
    public:
        // The engine's current timer is saved in the initializer list before the body points
        // g_Engine at m_Timer, so the destructor has the right pointer to put back.
        EngineClock() : m_Saved(g_Engine.m_pTimer) { g_Engine.m_pTimer = &m_Timer; }
        // Restores the saved timer, so g_Engine holds the address of m_Timer only while this
        // object lives.
        ~EngineClock() { g_Engine.m_pTimer = m_Saved; }
        void Set(double now) { m_Timer.m_Now = now; }

    private:
        // The timer lent to the engine; its address is what g_Engine.m_pTimer holds between
        // construction and destruction.
        ManualTimer m_Timer;
        VX_Timer*   m_Saved;
    };
}

TEST(GeometryHelpers, FastSqrtKeepsSevenMantissaBits)
{
    // Each test that uses the table builds it itself, so no test depends on another having run
    // first.
    BuildFastSqrtTable();
    struct Case { float in, out; };
    // Results keep seven mantissa bits and round down: sqrt(2) = 1.41421 becomes 1.4140625, which
    // is 1 + 53/128, and 1e6 gives 996 rather than 1000 because the input's mantissa is also cut
    // to seven bits before the root is taken.
    const Case cases[] = {
        {0.0f, 0.0f}, {-0.0f, 0.0f}, {4.0f, 2.0f}, {2.0f, 1.4140625f}, {0.25f, 0.5f}, {0.5f, 0.70703125f},
        {1.0f, 1.0f}, {1e6f, 996.0f}, {-4.0f, 0.0f}, {1e-40f, 0.0f},   // negative and denormal give 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastSqrt(c.in), c.out) << c.in;
    // Infinity comes back unchanged instead of being cut like a finite value.
    EXPECT_EQ(FastSqrt(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());

    // Over many magnitudes: the low 16 mantissa bits are clear, and the root,
    // of the input cut to seven bits and itself cut to seven bits, is never
    // above the true one and less than 1/64 below it.
    for (float x = 1e-30f; x < 1e30f; x *= 1.37f)
    {
        const float root = FastSqrt(x);
        const float exact = std::sqrt(x);
        // Seven of the 23 mantissa bits are kept, so the low 16 must be zero.
        ASSERT_EQ(Bits(root) & 0xFFFFu, 0u) << x;
        // Both cuts only drop bits, so the result can only fall short. Cutting the input loses
        // under 1/128 of it, which the root halves to under 1/256, and cutting the root loses
        // under 1/128 more, so the total stays under 1/64.
        ASSERT_LE(root, exact) << x;
        ASSERT_GT(root, exact * (1.0f - 1.0f / 64.0f)) << x;
    }
    // A 3-4-5 triangle gives an exact answer here: 25 and its root 5 both fit in seven mantissa
    // bits.
    EXPECT_EQ(GetDistance3DFast(0, 0, 0, 3, 4, 0), 5.0f);
    // Offsets 3, 4 and 12 give 9 + 16 + 144 = 169, whose root is exactly 13.
    EXPECT_DOUBLE_EQ(GetDistance3D(1, 2, 3, 4, 6, 15), 13.0);
}

// The root is computed without the table but must be what the table gives:
// the table entry for the input's top mantissa bits (its upper half for odd
// exponents) under half the exponent, for every normal positive exponent.
TEST(GeometryHelpers, FastSqrtAgreesWithTheTableForEveryEntry)
{
    BuildFastSqrtTable();
    for (uint32_t exponent = 1; exponent < 255; ++exponent)
        for (uint32_t top = 0; top < 128; ++top)
        {
            // A positive normal float with the given exponent field and top seven mantissa bits;
            // the low 16 bits get a nonzero filler, which the root must ignore.
            const uint32_t bits = (exponent << 23) | (top << 16) | 0xBEEFu;
            const int unbiased = static_cast<int>(exponent) - 127;
            // Odd unbiased exponents read the upper half of the table: exponent field 128
            // (unbiased 1) with top bits 5 gives index 133.
            const uint32_t index = top | ((unbiased & 1) ? 128u : 0u);
            // In C++20 a right shift of a negative int rounds toward minus infinity: unbiased -3
            // gives -2 and a root exponent field of 125, while the odd leftover is carried by the
            // upper table half.
            const uint32_t rootExponent = static_cast<uint32_t>((unbiased >> 1) + 127);
            // The entry goes in at bit 16, where the input's kept bits were, under the halved
            // exponent; the sign bit stays clear.
            const uint32_t expected = (static_cast<uint32_t>(FastSqrtTable[index]) << 16) | (rootExponent << 23);
            ASSERT_EQ(Bits(FastSqrt(std::bit_cast<float>(bits))), expected) << exponent << " " << top;
        }
}

TEST(GeometryHelpers, RandomFloatStaysInItsHalfOpenRange)
{
    // A fixed seed makes any failure repeat on the next run.
    sys::srand(12345);
    for (int i = 0; i < 20000; ++i)
    {
        // Bounds given low to high yield the half-open range [2, 5).
        const float up = RandomFloat(2.0f, 5.0f);
        ASSERT_GE(up, 2.0f);
        ASSERT_LT(up, 5.0f);
        const float down = RandomFloat(5.0f, 2.0f);   // reversed bounds: (2, 5]
        ASSERT_GT(down, 2.0f);
        ASSERT_LE(down, 5.0f);
    }
}

TEST(GeometryHelpers, HeadingsAndTheirDegenerateCase)
{
    // The first four cases show the scale: +z is 0, -x is 90, -z is 180 and +x is 270, so (0,0) to
    // (-1,-1), between -x and -z, is 135.
    struct Case { float x1, z1, x2, z2, heading; };
    const Case cases[] = {
        {1, 0, 0, 0, 90},    // the second point at smaller x
        {0, 0, 1, 0, 270},   // at larger x: plus 180
        {0, 0, 0, 1, 0},     // straight along +z
        {0, 1, 0, 0, 180},
        {0, 0, -1, -1, 135},
        {3, 3, 3, 3, 90},    // the same point: a defined heading, not NaN
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetHeadingDegrees(c.x1, c.z1, c.x2, c.z2), c.heading, 1e-4f)
            << c.x1 << "," << c.z1 << " -> " << c.x2 << "," << c.z2;
}

TEST(GeometryHelpers, ExtrapolationRunsAheadForTwoIntervalsAtMost)
{
    // Every Set below is the time ExtrapolatePosition and the interpolation helpers read through
    // g_Engine.m_pTimer.
    EngineClock clock;
    struct Case { double now, tA, tB; float x; };
    // A = (10, 4, -6) at tA and B = origin at tB. With f = (now - tB)/(tA - tB), x is expected to
    // be 10(f - 1), capped at two intervals ahead. For now = 3000, f = 2 and x = 10; for 1e7 the
    // cap gives 20. With equal times the divisor becomes 1, so f = 1.5 and x = 5. y and z are 0.4
    // and -0.6 of x.
    const Case cases[] = {
        {2000, 2000, 1000, 0},      // at the newer time: the older position
        {3000, 2000, 1000, 10},     // one interval later: the newer position
        {1e7, 2000, 1000, 20},      // long after: stops at B + 2 (A - B)
        {0, 2000, 1000, -20},       // long before: B - 2 (A - B)
        {1001.5, 1000, 1000, 5},    // equal times divide by 1: f = 1.5
    };
    for (const Case& c : cases)
    {
        clock.Set(c.now);
        D3DXVECTOR3 out;
        ExtrapolatePosition(10, 4, -6, 0, 0, 0, c.tA, c.tB, &out);
        EXPECT_NEAR(out.x, c.x, 1e-4f) << c.now;
        EXPECT_NEAR(out.y, c.x * 0.4f, 1e-4f) << c.now;
        EXPECT_NEAR(out.z, c.x * -0.6f, 1e-4f) << c.now;
        D3DXVECTOR2 flat;
        // The 2D form takes the same x and z pairs and is expected to give the same x.
        InterpolateTimed2D(10, 4, 0, 0, c.tA, c.tB, &flat);
        EXPECT_NEAR(flat.x, c.x, 1e-4f) << c.now;
    }
    clock.Set(1500);
    // Halfway between 1000 and 2000 the two-value form is expected to give the midpoint of 20 and
    // 10.
    EXPECT_NEAR(InterpolateTimed(10.0f, 2000, 20.0f, 1000), 15.0f, 1e-4f);
}

TEST(GeometryHelpers, RectanglesIncludeTheirEdges)
{
    // The rectangle below starts at (10, 20) and spans 20 by 40, so it covers x 10..30 and y
    // 20..60, with every edge and corner inside.
    struct Case { float x, y; bool inside; };
    const Case cases[] = {
        {15, 25, true}, {10, 20, true}, {30, 60, true}, {30, 25, true}, {15, 60, true},
        {30.01f, 25, false}, {9.99f, 25, false}, {15, 60.01f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInRect(c.x, c.y, 10, 20, 20, 40), c.inside) << c.x << "," << c.y;
    EXPECT_TRUE(RectsOverlap(0, 0, 10, 10, 10, 10, 20, 20));   // touching corners
    // A gap of 0.5 in x, or of 1 in y in the next case, separates the rectangles; only touching
    // edges count as overlap.
    EXPECT_FALSE(RectsOverlap(0, 0, 10, 10, 10.5f, 0, 20, 10));
    EXPECT_FALSE(RectsOverlap(0, 0, 10, 10, 0, 11, 10, 20));
}

TEST(GeometryHelpers, PointInPolygonCountsCrossingsAtUpperEnds)
{
    // The expected results show that points on the right and top edges count as inside and points
    // on the left and bottom edges do not, so any change to how edge crossings are counted changes
    // these cases.
    const D3DXVECTOR2 square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    struct Case { float x, y; bool inside; const char* why; };
    const Case cases[] = {
        {2, 2, true, "inside"},
        {5, 2, false, "right of it"},
        {-1, 2, false, "left of it"},
        {2, 0, false, "on the bottom edge: level edges never count, the sides count at their upper ends"},
        {2, 4, true, "on the top edge: the right side counts at its upper end"},
        {4, 2, true, "on the right edge"},
        {0, 2, false, "on the left edge: both sides count"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInPolygon(4, square, c.x, c.y), c.inside) << c.why;

    const D3DXVECTOR2 concave[] = {{0, 0}, {6, 0}, {6, 6}, {3, 2}, {0, 6}};
    EXPECT_TRUE(IsPointInPolygon(5, concave, 1, 3));
    EXPECT_FALSE(IsPointInPolygon(5, concave, 3, 4));   // in the notch

    // With only two vertices the square shrinks to its bottom edge, which encloses nothing.
    EXPECT_FALSE(IsPointInPolygon(2, square, 2, 2));
    EXPECT_FALSE(IsPointInPolygon(0, nullptr, 0, 0));   // no vertex is read
}

TEST(GeometryHelpers, PolygonAreaInEitherWinding)
{
    const D3DXVECTOR2 square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const D3DXVECTOR2 reversed[] = {{0, 4}, {4, 4}, {4, 0}, {0, 0}};
    const D3DXVECTOR2 triangle[] = {{0, 0}, {6, 0}, {0, 3}};
    // The path runs out and back along the same diagonal twice, so it encloses no area.
    const D3DXVECTOR2 degenerate[] = {{0, 0}, {2, 2}, {0, 0}, {2, 2}};
    EXPECT_FLOAT_EQ(ComputePolygonArea(square, 4), 16.0f);
    // Reversed winding must give the same positive area as the forward one, so the sign of the
    // winding never reaches the caller.
    EXPECT_FLOAT_EQ(ComputePolygonArea(reversed, 4), 16.0f);
    // A right triangle with legs 6 and 3: 6 × 3 / 2 = 9.
    EXPECT_FLOAT_EQ(ComputePolygonArea(triangle, 3), 9.0f);
    EXPECT_FLOAT_EQ(ComputePolygonArea(degenerate, 4), 0.0f);
    // A count of 2 reads only the first two vertices, a segment with no area.
    EXPECT_FLOAT_EQ(ComputePolygonArea(square, 2), 0.0f);
}

TEST(GeometryHelpers, SegmentIntersectionsIncludeTheirEnds)
{
    struct Case { float x1, y1, x2, y2, x3, y3, x4, y4; bool hit; float px, py; const char* why; };
    const Case cases[] = {
        {0, 0, 2, 2, 0, 2, 2, 0, true, 1, 1, "an X"},
        {0, 0, 2, 0, 1, 0, 1, 5, true, 1, 0, "a T on the first segment"},
        {0, 0, 2, 0, 2, 0, 2, 5, true, 2, 0, "end to end"},
        {0, 0, 1, 1, 0, 3, 3, 0, false, 0, 0, "the lines meet past the first segment"},
        {0, 0, 2, 0, 0, 1, 2, 1, false, 0, 0, "parallel"},
        {0, 0, 2, 0, 1, 0, 3, 0, false, 0, 0, "collinear and overlapping: no single point"},
        {0, 0, 0, 0, 0, 0, 1, 1, false, 0, 0, "a point for a segment"},
    };
    for (const Case& c : cases)
    {
        // The sentinel lets a miss be checked to leave the output untouched.
        D3DXVECTOR2 out(-7, -7);
        EXPECT_EQ(IntersectSegments2D(&out, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.hit) << c.why;
        if (c.hit)
        {
            EXPECT_NEAR(out.x, c.px, kTolerance) << c.why;
            EXPECT_NEAR(out.y, c.py, kTolerance) << c.why;
        }
        else
            EXPECT_EQ(out, D3DXVECTOR2(-7, -7)) << c.why;
    }

    // The yes/no form agrees with the point form in every case but collinear overlap, which it
    // counts as a hit even though there is no single point to report.
    EXPECT_TRUE(SegmentsIntersect2D(0, 0, 2, 2, 0, 2, 2, 0));
    EXPECT_TRUE(SegmentsIntersect2D(0, 0, 2, 0, 2, 0, 2, 5));
    EXPECT_FALSE(SegmentsIntersect2D(0, 0, 1, 1, 0, 3, 3, 0));
    EXPECT_FALSE(SegmentsIntersect2D(0, 0, 2, 0, 0, 1, 2, 1));
    EXPECT_TRUE(SegmentsIntersect2D(0, 0, 2, 0, 1, 0, 3, 0));   // collinear counts
    // The expected 1 is 1·1 - 0·0 from the vectors to (1, 0) and (0, 1).
    EXPECT_FLOAT_EQ(CrossProduct2D(0, 0, 1, 0, 0, 1), 1.0f);
}

TEST(GeometryHelpers, SegmentAndCircle)
{
    // Circle at the origin with radius 1; roots are measured along the segment in multiples of its
    // length. From 0.5 to 3 (length 2.5) the roots fall at 0.2 and -0.6, both counted. From -3 to
    // -2 (length 1) they fall at 2 and 4, both rejected.
    struct Case { float x1, z1, x2, z2; int count; PointXZ first, second; const char* why; };
    const Case cases[] = {
        {-2, 0, 2, 0, 2, {1, 0}, {-1, 0}, "through the middle: the far root first"},
        {-2, 1, 2, 1, 1, {0, 1}, {0, 0}, "a tangent: one point"},
        {0.5f, 0, 3, 0, 2, {1, 0}, {-1, 0}, "a root behind the start, within one length, counts"},
        {-3, 0, -2, 0, 0, {0, 0}, {0, 0}, "both roots farther than one length"},
        {-2, 3, 2, 3, 0, {0, 0}, {0, 0}, "a miss"},
        {0, 0, 1e-4f, 0, 0, {0, 0}, {0, 0}, "too short a segment"},
    };
    for (const Case& c : cases)
    {
        // Sentinels show which slots a call wrote.
        PointXZ out[2] = {{-9, -9}, {-9, -9}};
        ASSERT_EQ(IntersectSegmentCircleXZ(out, 0, 0, 1, c.x1, c.z1, c.x2, c.z2), c.count) << c.why;
        if (c.count >= 1)
        {
            EXPECT_NEAR(out[0].x, c.first.x, 1e-3f) << c.why;
            EXPECT_NEAR(out[0].z, c.first.z, 1e-3f) << c.why;
        }
        // When fewer than two points are found, the second slot must keep its sentinel.
        if (c.count == 2)
        {
            EXPECT_NEAR(out[1].x, c.second.x, 1e-3f) << c.why;
            EXPECT_NEAR(out[1].z, c.second.z, 1e-3f) << c.why;
        }
        else
            EXPECT_EQ(out[1].x, -9.0f) << c.why;
    }
}

TEST(GeometryHelpers, BoxOverlapIsInclusive)
{
    const D3DXVECTOR3 minA(0, 0, 0), maxA(1, 1, 1);
    struct Case { D3DXVECTOR3 minB, maxB; bool overlap; };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, {2, 2, 2}, true},
        {{1, 1, 1}, {2, 2, 2}, true},   // touching at a corner
        {{1.01f, 0, 0}, {2, 1, 1}, false},
        {{0, -2, 0}, {1, -0.01f, 1}, false},
    };
    // The argument order is max of A, min of B, min of A, max of B; shared faces and corners count
    // as overlap.
    for (const Case& c : cases)
        EXPECT_EQ(AabbTest(maxA, c.minB, minA, c.maxB), c.overlap) << c.minB.x << " " << c.minB.y;
}

TEST(GeometryHelpers, RayTriangleFromBothSides)
{
    const D3DXVECTOR3 v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    struct Case { D3DXVECTOR3 origin, direction; bool hit; float t; const char* why; };
    // The triangle lies in z = 0 with its right angle at the origin. A hit is reported from either
    // face and for negative t: with origin z = -1 and direction (0, 0, -2), t = -0.5. Callers that
    // want only forward hits must check the sign of t.
    const Case cases[] = {
        {{0.25f, 0.25f, -1}, {0, 0, 1}, true, 1, "front face"},
        {{0.25f, 0.25f, 1}, {0, 0, -1}, true, 1, "back face"},
        {{0.25f, 0.25f, -1}, {0, 0, -2}, true, -0.5f, "pointing away: t negative"},
        {{0.5f, 0.5f, -1}, {0, 0, 1}, true, 1, "on the long edge"},
        {{0, 0, -1}, {0, 0, 1}, true, 1, "on a vertex"},
        {{0.6f, 0.6f, -1}, {0, 0, 1}, false, 0, "outside"},
        {{0.25f, 0.25f, -1}, {1, 0, 0}, false, 0, "parallel"},
    };
    for (const Case& c : cases)
    {
        float t = 0, u = 0, v = 0;
        ASSERT_EQ(IntersectRayTriangle(v0, v1, v2, c.origin, c.direction, &t, &u, &v), c.hit) << c.why;
        if (!c.hit)
            continue;
        EXPECT_NEAR(t, c.t, kTolerance) << c.why;
        // The returned u and v are checked by rebuilding the point from them and comparing it with
        // the point on the ray.
        const D3DXVECTOR3 onRay = c.origin + c.direction * t;
        const D3DXVECTOR3 onTriangle = v0 + (v1 - v0) * u + (v2 - v0) * v;
        EXPECT_NEAR(onRay.x, onTriangle.x, kTolerance) << c.why;
        EXPECT_NEAR(onRay.y, onTriangle.y, kTolerance) << c.why;
    }
    float t, u, v;
    const D3DXVECTOR3 origin(0.25f, 0.25f, -1), direction(0, 0, 1);
    // With (2, 0, 0) as the third vertex all three lie on the x axis, and a zero-area triangle
    // gives no hit.
    EXPECT_FALSE(IntersectRayTriangle(v0, v1, D3DXVECTOR3(2, 0, 0), origin, direction, &t, &u, &v));
}

TEST(GeometryHelpers, NormalsTangentsAndMatrixAxes)
{
    D3DXVECTOR3 normal;
    // (p1 - p0) × (p2 - p0) = (1,0,0) × (0,0,1) = (0,-1,0), already unit length.
    ComputeTriangleNormal(&normal, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(normal, D3DXVECTOR3(0, -1, 0));
    ComputeTriangleNormal(&normal, 1, 1, 1, 1, 1, 1, 1, 1, 1);   // degenerate: zero, not NaN
    EXPECT_EQ(normal, D3DXVECTOR3(0, 0, 0));

    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), up(0, 0, 1), down(0, 0, -1);
    // w is the handedness and is -1 when u is mirrored. When all texture coordinates are equal the
    // u direction is undefined: +x is expected and w takes the sign of the normal's z.
    struct Case { D3DXVECTOR2 t0, t1, t2; D3DXVECTOR3 n; D3DXVECTOR4 tangent; const char* why; };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 1}, up, {1, 0, 0, 1}, "plain mapping"},
        {{0, 0}, {-1, 0}, {0, 1}, up, {-1, 0, 0, -1}, "mirrored in u"},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, up, {1, 0, 0, 1}, "equal coordinates, normal +z"},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, down, {1, 0, 0, -1}, "equal coordinates, normal -z"},
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR4 tangent;
        ComputeTangentBasis(p0, p1, p2, c.t0, c.t1, c.t2, c.n, &tangent);
        EXPECT_NEAR(tangent.x, c.tangent.x, kTolerance) << c.why;
        EXPECT_NEAR(tangent.y, c.tangent.y, kTolerance) << c.why;
        EXPECT_NEAR(tangent.z, c.tangent.z, kTolerance) << c.why;
        // w is exactly 1 or -1, so an exact compare is used.
        EXPECT_EQ(tangent.w, c.tangent.w) << c.why;
    }

    // Rows scaled by 2, 5 and -3 with a translation in the last row; the axes come back
    // normalized, the -3 turns forward into -z, and the translation is ignored.
    const D3DXMATRIX m(2, 0, 0, 0, 0, 5, 0, 0, 0, 0, -3, 0, 7, 8, 9, 1);
    D3DXVECTOR3 axis;
    GetMatrixRightVector(&axis, m);
    EXPECT_EQ(axis, D3DXVECTOR3(1, 0, 0));
    GetMatrixForwardVector(&axis, m);
    EXPECT_EQ(axis, D3DXVECTOR3(0, 0, -1));
    GetMatrixUpVector(&axis, m);
    EXPECT_EQ(axis, D3DXVECTOR3(0, 1, 0));
}

TEST(GeometryHelpers, ScreenPixelsMeetTheGround)
{
    // A camera 100 above the origin looking straight down, +z up the screen,
    // a 90 degree square view on a 100 by 100 screen.
    D3DXMATRIX projection, view;
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 2, 1.0f, 1.0f, 1000.0f);
    const D3DXVECTOR3 eye(0, 100, 0), at(0, 0, 0), north(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &north);
    struct Case { float sx, sy; D3DXVECTOR3 ground; };
    // With a 90 degree view from 100 above the ground, a screen edge lies 100 from the centre on
    // the ground: pixel (100, 50) is the right edge at x 100, (50, 0) the top at z 100, and (25,
    // 75), halfway left and down, gives (-50, -50).
    const Case cases[] = {
        {50, 50, {0, 0, 0}}, {100, 50, {100, 0, 0}}, {50, 0, {0, 0, 100}}, {25, 75, {-50, 0, -50}},
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR3 out;
        ASSERT_TRUE(ScreenToGroundPoint(&out, c.sx, c.sy, 100, 100, projection, view));
        EXPECT_NEAR(out.x, c.ground.x, 1e-2f) << c.sx << "," << c.sy;
        // Points are placed on the ground plane itself, so y is compared exactly.
        EXPECT_EQ(out.y, 0.0f);
        EXPECT_NEAR(out.z, c.ground.z, 1e-2f) << c.sx << "," << c.sy;
    }

    // Looking level: the middle row never meets the ground.
    const D3DXVECTOR3 level(10, 100, 0), yUp(0, 1, 0);
    // The target is level with the eye, so the centre ray runs parallel to the ground.
    D3DXMatrixLookAtLH(&view, &eye, &level, &yUp);
    D3DXVECTOR3 out(5, 5, 5);
    EXPECT_FALSE(ScreenToGroundPoint(&out, 50, 50, 100, 100, projection, view));
    // A miss writes the origin instead of leaving the previous value.
    EXPECT_EQ(out, D3DXVECTOR3(0, 0, 0));

    // Without a device the answer is the origin.
    ASSERT_EQ(g_Engine.m_D3D.m_pDevice, nullptr);
    out = D3DXVECTOR3(5, 5, 5);
    // With no device, ScreenToWorldPoint is expected to give the origin and IsWorldPointOnScreen
    // false.
    ScreenToWorldPoint(&out, 10, 10);
    EXPECT_EQ(out, D3DXVECTOR3(0, 0, 0));
    EXPECT_FALSE(IsWorldPointOnScreen(0, 0, 0, 10));
}

namespace
{
    // Saves and restores everything the free-look step reads and writes.
    class FreeLookFixture : public ::testing::Test
    {
    protected:
        // Both camera flags are cleared, so each test starts in plain free movement and turns on
        // only the mode it checks.
        void SetUp() override
        {
            m_Position = g_Engine.m_vViewPosition;
            m_Angles = g_Engine.m_vViewAngles;
            m_Confined = g_ConfinedCameraFlag;
            m_Scenario = g_ScenarioCameraFlag;
            m_FreeLook = gv_freelook;
            m_SpawnScenario = gv_spawn_scenario;
            g_ConfinedCameraFlag = 0;
            g_ScenarioCameraFlag = 0;
        }
        void TearDown() override
        {
            g_Engine.m_vViewPosition = m_Position;
            g_Engine.m_vViewAngles = m_Angles;
            g_ConfinedCameraFlag = m_Confined;
            g_ScenarioCameraFlag = m_Scenario;
            gv_freelook = m_FreeLook;
            gv_spawn_scenario = m_SpawnScenario;
        }
        // Pitch and yaw are in degrees; roll is always zero.
        void Place(const D3DXVECTOR3& position, float pitch, float yaw)
        {
            g_Engine.m_vViewPosition = position;
            g_Engine.m_vViewAngles = D3DXVECTOR3(pitch, yaw, 0);
        }
        // Every test in the fixture runs on the manual clock, because the move step records the
        // time it reads.
        EngineClock m_Clock;

    private:
        D3DXVECTOR3 m_Position, m_Angles;
        uint8_t     m_Confined = 0, m_Scenario = 0;
        float       m_FreeLook = 0, m_SpawnScenario = 0;
    };
}

TEST_F(FreeLookFixture, FreeMovesAlongTheViewAndRecordsTheMove)
{
    m_Clock.Set(4321);
    Place(D3DXVECTOR3(1, 2, 3), 0, 90);   // yaw 90: along +x; pitch 0: level
    MoveCameraAlongView(10);
    EXPECT_NEAR(g_Engine.m_vViewPosition.x, 11, 1e-4f);
    EXPECT_NEAR(g_Engine.m_vViewPosition.y, 2, 1e-4f);
    EXPECT_NEAR(g_Engine.m_vViewPosition.z, 3, 1e-4f);
    // The step records where it started and when, at the clock time set above.
    EXPECT_EQ(g_vFreeLookPreviousPosition, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(g_FreeLookLastMoveTime, 4321.0);

    Place(D3DXVECTOR3(0, 0, 0), 0, 180);   // yaw 180: along +z
    MoveCameraAlongView(-4);
    EXPECT_NEAR(g_Engine.m_vViewPosition.z, -4, 1e-4f);
    Place(D3DXVECTOR3(0, 0, 0), 50, 90);   // pitched: (1.3 x 50 + 90) degrees from +y
    MoveCameraAlongView(10);
    // 1.3 × 50 + 90 = 155 degrees from +y, so the y change is 10·cos 155° ≈ -9.06.
    EXPECT_NEAR(g_Engine.m_vViewPosition.y, 10 * std::cos(155.0 * 3.141592653589 / 180), 1e-4f);
}

TEST_F(FreeLookFixture, ConfinedStepsDropOnlyTheAxisThatWouldLeave)
{
    g_ConfinedCameraFlag = 1;
    Place(D3DXVECTOR3(0, 0, 60), 0, 135);   // yaw 135: equal steps along +x and +z
    MoveCameraAlongView(12);
    // Yaw 135 splits the step evenly: 12·√0.5 ≈ 8.49 along each of x and z.
    const float step = 12 * std::sqrt(0.5f);
    EXPECT_NEAR(g_Engine.m_vViewPosition.x, step, 1e-3f);   // (8.5, 0, 60) stays inside
    EXPECT_NEAR(g_Engine.m_vViewPosition.z, 60, 1e-4f);     // (8.5, 0, 68.5) would not

    // Random pitches, headings and step lengths; whatever they combine to, the position must stay
    // within 68 of the origin.
    sys::srand(7);
    for (int i = 0; i < 500; ++i)
    {
        g_Engine.m_vViewAngles = D3DXVECTOR3(RandomFloat(-65, 65), RandomFloat(0, 360), 0);
        MoveCameraAlongView(RandomFloat(-20, 20));
        ASSERT_LE(D3DXVec3Length(&g_Engine.m_vViewPosition), 68.0f) << i;
    }
}

TEST_F(FreeLookFixture, ScenarioCameraKeepsToItsCylinderAndFloor)
{
    g_ScenarioCameraFlag = 1;
    gv_freelook = 0;
    gv_spawn_scenario = 1;
    Place(D3DXVECTOR3(0, -1523.5f, 0), 0, 90);
    // The 400-unit step along +x is cut short at the cylinder's reach while the height is kept.
    MoveCameraAlongView(400);
    EXPECT_NEAR(g_Engine.m_vViewPosition.x, 303, 1e-3f);
    EXPECT_NEAR(g_Engine.m_vViewPosition.y, -1523.5f, 1e-3f);

    // A pitched step from this height goes down and is stopped at the floor.
    Place(D3DXVECTOR3(0, -1820, 0), 50, 90);
    MoveCameraAlongView(10);
    EXPECT_EQ(g_Engine.m_vViewPosition.y, -1826.5f);
    EXPECT_LT(g_Engine.m_vViewPosition.x, 10.0f);   // pulled back into the 303-unit reach

    gv_freelook = 1;   // free look lifts the scenario's limits
    Place(D3DXVECTOR3(0, -1523.5f, 0), 0, 90);
    MoveCameraAlongView(400);
    EXPECT_NEAR(g_Engine.m_vViewPosition.x, 400, 1e-3f);
}

TEST(GeometryHelpers, SmallVectorHelpers)
{
    using namespace Vec3Helpers;
    // The near-zero cut-off lies between 5e-7 and 2e-6.
    EXPECT_TRUE(IsNearZero(5e-7f));
    EXPECT_FALSE(IsNearZero(2e-6f));
    EXPECT_EQ(SafeLength(D3DXVECTOR3(3, 0, 4)), 5.0f);
    // A length below the cut-off reads as zero, and normalizing such a vector gives zero instead
    // of dividing by a tiny length.
    EXPECT_EQ(SafeLength(D3DXVECTOR3(1e-4f, 0, 0)), 0.0f);
    EXPECT_EQ(SafeNormalize(D3DXVECTOR3(1e-4f, 0, 0)), D3DXVECTOR3(0, 0, 0));
    const D3DXVECTOR3 unit = SafeNormalize(D3DXVECTOR3(0, 0, 9));
    EXPECT_NEAR(unit.z, 1.0f, kTolerance);
    // A quarter turn about x takes +y to +z; about y it takes +x to -z.
    const D3DXVECTOR3 aboutX = RotateAboutX(D3DXVECTOR3(0, 1, 0), 3.14159265f / 2);
    EXPECT_NEAR(aboutX.z, 1.0f, kTolerance);
    const D3DXVECTOR3 aboutY = RotateAboutY(D3DXVECTOR3(1, 0, 0), 3.14159265f / 2);
    EXPECT_NEAR(aboutY.z, -1.0f, kTolerance);

    // The fraction is clamped to [0, 1] before blending 2 into 4: -0.2 gives 2, 0.5 gives 3, and a
    // fraction past 1 gives 4.
    EXPECT_DOUBLE_EQ(LerpRamp(2, 4, 0.4, 2), 2.0);   // f = -0.2
    EXPECT_DOUBLE_EQ(LerpRamp(2, 4, 0.75, 2), 3.0);  // f = 0.5
    EXPECT_DOUBLE_EQ(LerpRamp(2, 4, 2, 2), 4.0);
    // The table is filled with 0, 1, 2, … so the results can be traced: 100.5 is expected at index
    // 101, the first entry not below it, and -5 at index 1 rather than 0, each returned minus 128.
    for (int i = 0; i < kTableCodeCount; ++i)
        g_TableCodeValues[i] = i;
    EXPECT_EQ(FindTableCode(100.5), 101 - 128);
    EXPECT_EQ(FindTableCode(-5), 1 - 128);
}
