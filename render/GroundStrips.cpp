/*
 * Builds flat marker strips in the ground plane and appends them as quads to the shared
 * g_GroundStripVertices triangle list. AddGroundRing walks a circle in equal angle steps, and
 * AddGroundLoop traces a Catmull-Rom curve through a rectangle's four corners. Both hand each
 * piece to AppendSegment, which writes six vertices through PutVertex. Every append is gated by
 * HasRoomForSegment, and ResetGroundStrips empties the list by zeroing the count.
 */
#include "render/GroundStrips.h"

#include "engine/GUIServices.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cmath>

LineVertex g_GroundStripVertices[kMaxGroundStripVertices];
int32_t    g_iGroundStripCount = 0;

namespace
{
    const float kRingMaxSegments = 360.0f;
    const float kRingMaxHalfWidth = 3.0f;
    const float kLoopMaxSteps = 200.0f;
    const float kLoopHalfWidth = 5.0f;
    // A segment is added only while more than this many vertices are free.
    const int32_t kSegmentReserve = 10;
    const float kPi = 3.14159265358979f;

    // A segment writes six vertices, so a reserve of 10 is enough. At count 3989 the test passes
    // and the segment ends at 3995; at 3990 it fails.
    bool HasRoomForSegment() { return g_iGroundStripCount + kSegmentReserve < kMaxGroundStripVertices; }

    D3DCOLOR StripColour(float r, float g, float b, float a)
    {
        return D3DCOLOR(GroundStripChannel(a)) << 24 | D3DCOLOR(GroundStripChannel(r)) << 16 |
               D3DCOLOR(GroundStripChannel(g)) << 8 | D3DCOLOR(GroundStripChannel(b));
    }

    void PutVertex(const D3DXVECTOR3& position, float u, float v, D3DCOLOR colour)
    {
        LineVertex& vertex = g_GroundStripVertices[g_iGroundStripCount++];
        vertex.m_vPosition = position;
        vertex.m_vNormal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        vertex.m_Colour = colour;
        vertex.m_TexCoords[0] = D3DXVECTOR2(u, v);
    }

    // One quad from a to b, halfWidth to each side of the centre line.
    void AppendSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float halfWidth, D3DCOLOR colour)
    {
        // The perpendicular to a→b in the ground plane, (dx, dz) → (-dz, dx), normalised and then
        // scaled to halfWidth.
        D3DXVECTOR3 side(-(b.z - a.z), 0.0f, b.x - a.x);
        D3DXVec3Normalize(&side, &side);
        side *= halfWidth;
        // Two triangles, (a+s, a-s, b+s) and (a-s, b+s, b-s), share the quad's diagonal. u runs
        // along the strip and v runs across it.
        PutVertex(a + side, 0.0f, 0.0f, colour);
        PutVertex(a - side, 0.0f, 1.0f, colour);
        PutVertex(b + side, 1.0f, 0.0f, colour);
        PutVertex(a - side, 0.0f, 1.0f, colour);
        PutVertex(b + side, 1.0f, 0.0f, colour);
        PutVertex(b - side, 1.0f, 1.0f, colour);
    }

    D3DXVECTOR3 RingPoint(float cx, float cz, float radius, float degrees)
    {
        const float radians = degrees * (kPi / 180.0f);
        return D3DXVECTOR3(cx + std::cos(radians) * radius, 0.0f, cz + std::sin(radians) * radius);
    }
}

uint8_t GroundStripChannel(float value)
{
    if (value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    // Rounds half up, for example 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

void ResetGroundStrips()
{
    if (!g_GUIServices.m_pfnIsMenuScreen())
        g_iGroundStripCount = 0;
}

void AddGroundRing(float cx, float /*cy*/, float cz, float radius, float r, float g, float b, float a)
{
    // The segment count grows with the radius and is capped at 360. Radius 10 gives 32 segments of
    // 11.25° with half-width 0.5; radius 200 gives 360 segments of 1° with half-width 3.
    const float segments = std::min(2.0f * radius + 12.0f, kRingMaxSegments);
    const float step = 360.0f / segments;
    const float halfWidth = std::min(radius * 0.05f, kRingMaxHalfWidth);
    const D3DCOLOR colour = StripColour(r, g, b, a);
    const int count = static_cast<int>(segments);
    for (int i = 0; i < count && HasRoomForSegment(); ++i)
        AppendSegment(RingPoint(cx, cz, radius, float(i) * step), RingPoint(cx, cz, radius, float(i + 1) * step),
                      halfWidth, colour);
}

void AddGroundLoop(float cx, float /*cy*/, float cz, float width, float depth, float r, float g, float b, float a)
{
    const D3DXVECTOR3 points[4] = {
        D3DXVECTOR3(cx - width / 2.0f, 0.0f, cz + depth / 2.0f),
        D3DXVECTOR3(cx - width / 2.0f, 0.0f, cz - depth / 2.0f),
        D3DXVECTOR3(cx + width / 2.0f, 0.0f, cz - depth / 2.0f),
        D3DXVECTOR3(cx + width / 2.0f, 0.0f, cz + depth / 2.0f),
    };
    // Segments per side follow the larger dimension, truncated and capped at 200. Width 30 and
    // depth 12 give 30 per side, so 120 segments or 720 vertices; a size below 1 gives none.
    const int steps = static_cast<int>(std::min(std::trunc(std::max(width, depth)), kLoopMaxSteps));
    const D3DCOLOR colour = StripColour(r, g, b, a);
    for (int s = 0; s < 4; ++s)
        for (int j = 0; j < steps && HasRoomForSegment(); ++j)
        {
            // Catmull-Rom runs from p[1] to p[2], with p[0] and p[3] shaping the tangents. Side s
            // therefore joins corners s+1 and s+2, and the four sides close the loop through every
            // corner.
            const D3DXVECTOR3* p[4] = { &points[s], &points[(s + 1) % 4], &points[(s + 2) % 4], &points[(s + 3) % 4] };
            D3DXVECTOR3 from, to;
            D3DXVec3CatmullRom(&from, p[0], p[1], p[2], p[3], float(j) / float(steps));
            D3DXVec3CatmullRom(&to, p[0], p[1], p[2], p[3], float(j + 1) / float(steps));
            AppendSegment(from, to, kLoopHalfWidth, colour);
        }
}
