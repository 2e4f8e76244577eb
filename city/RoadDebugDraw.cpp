/*
 * Draws the road network as coloured debug lines over the scene. DrawRoadNetworkDebug reads
 * gv_debug_roads once and folds it with the road tool's switches into a DrawModes value. It then
 * walks every road, segment and sample, and at 2 or below every intersection and the cursor ray.
 * Every helper appends to the shared list g_RoadDebugLines through g_CityDebugLineServices. Only a
 * flush hands the list to g_RoadDebugServices' drawer and resets the count, so FlushRoadDebugLines
 * runs after the roads and again at the end.
 */
#include "city/CityFloatRules.h"

#include "city/RoadDebugDraw.h"

#include "city/CityDebugLines.h"
#include "city/CityMath.h"
#include "city/RoadSystem.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "engine/GeometryHelpers.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Opaque ARGB colours; each draw helper below picks the colour for its own element.
    const D3DCOLOR kWhite      = D3DCOLOR_ARGB(255, 255, 255, 255);
    const D3DCOLOR kLightRed   = D3DCOLOR_ARGB(255, 255, 128, 128);
    const D3DCOLOR kGreen      = D3DCOLOR_ARGB(255, 0, 255, 0);
    const D3DCOLOR kLightGreen = D3DCOLOR_ARGB(255, 128, 255, 128);
    const D3DCOLOR kMagenta    = D3DCOLOR_ARGB(255, 255, 0, 255);
    const D3DCOLOR kBlue       = D3DCOLOR_ARGB(255, 0, 0, 255);
    const D3DCOLOR kCyan       = D3DCOLOR_ARGB(255, 0, 255, 255);
    const D3DCOLOR kYellow     = D3DCOLOR_ARGB(255, 255, 255, 0);

    // Half size of the white cross at each segment's first sample.
    const float kSegmentCrossSize  = 20.0f;
    const int   kDetailStep        = 1;
    // With kCoarseStep the sample loop visits k = 0, 40, 80 and so on; a segment of 40 samples or
    // fewer then shows only its first sample.
    const int   kCoarseStep        = 40;
    const int   kLastEdgeSample    = 39;   // edges are drawn for samples below this
    // Ninety chords of 4 degrees each make 360 degrees, so the last chord ends where the first one
    // starts.
    const float kCircleStepDegrees = 4.0f;

    // The default cursor hook reports no ground point, so DrawCursorRay draws nothing until a
    // table with a real hook is assigned.
    bool NoCursorPoint(float*, float*) { return false; }

    // The engine keeps the view position negated.
    void EngineCameraPosition(D3DXVECTOR3* position) { *position = -g_pEngineCore->m_vViewPosition; }

    // The default drawer returns without drawing when there is no device. Vertices are taken in
    // pairs, so an odd count drops the last one.
    void DrawWithDevice(const LineVertex* vertices, int32_t count)
    {
        if (g_pD3DDevice == nullptr)
            return;
        // The format adds up to 52 bytes: 12 for position, 12 for normal, 4 for colour and three
        // 8-byte texture pairs. That is the stride the header gives for LineVertex.
        g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3);
        g_pD3DDevice->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<uint32_t>(count / 2), vertices, sizeof(LineVertex));
    }

    // Both appenders pass this file's own list, count and capacity to the shared city line
    // services; what happens at capacity is up to those services.
    void AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour)
    {
        g_CityDebugLineServices.m_pfnAddLine(&g_RoadDebugLineCount, g_RoadDebugLines, from, to, colour,
                                             kRoadDebugLineCapacity);
    }

    void AddCross(const D3DXVECTOR3& centre, float halfSize, D3DCOLOR colour)
    {
        g_CityDebugLineServices.m_pfnAddCross(&g_RoadDebugLineCount, g_RoadDebugLines, centre, halfSize, colour,
                                              kRoadDebugLineCapacity);
    }

    // Checked after each sample and each intersection. At most one sample's or one intersection's
    // lines are therefore added past kRoadDebugFlushVertices before the list is drawn and emptied.
    void FlushWhenFull()
    {
        if (g_RoadDebugLineCount >= kRoadDebugFlushVertices)
            FlushRoadDebugLines();
    }

    // Clamps to 0..1, then rounds by adding 0.5 before truncating. For example, 0.5 gives 127.5 +
    // 0.5 = 128, and 1.5 clamps to 255.
    int ColourByte(float component)
    {
        return static_cast<int>(std::clamp(component, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    // A box in the ground plane at the mean of its heights.
    void AddBoundsBox(const D3DXVECTOR3& low, const D3DXVECTOR3& high, D3DCOLOR colour)
    {
        const float y = (low.y + high.y) / 2.0f;
        const D3DXVECTOR3 a(low.x, y, low.z), b(high.x, y, low.z), c(high.x, y, high.z), d(low.x, y, high.z);
        AddLine(a, b, colour);
        AddLine(b, c, colour);
        AddLine(c, d, colour);
        AddLine(d, a, colour);
    }

    // The last edge points drawn. It is carried from segment to segment of one road, so the green
    // and magenta edge lines of a road join end to end.
    struct EdgeTrail
    {
        D3DXVECTOR3 left;
        D3DXVECTOR3 right;
    };

    // For sample k, each side entry's xyz scaled by its w gives a tip; a blue line joins tip and
    // sample, right side first.
    void DrawSideEntries(const RoadSegment& segment, int k)
    {
        const D3DXVECTOR3& sample = segment.samples[k];
        for (const D3DXVECTOR4* entry : {&segment.rightSide[k], &segment.leftSide[k]})
        {
            const D3DXVECTOR3 tip(sample.x + entry->x * entry->w, sample.y + entry->y * entry->w,
                                  sample.z + entry->z * entry->w);
            AddLine(tip, sample, kBlue);
        }
    }

    // What one call draws, from gv_debug_roads as it stands (2.5 is above 2)
    // and the road tool's switches.
    struct DrawModes
    {
        // gv_debug_roads exactly as read, compared against the level limits in the draw helpers.
        float value;
        bool  roadBoxes;      // at least 2, or the road box view
        bool  segmentBoxes;   // at least 3, or the spline box view
        int   step;           // samples between drawn points
    };

    // The centre line starts at samples[0], so with any step the first line has zero length. After
    // it, each visited sample extends the polyline from the previously visited one.
    void DrawSegment(const RoadSegment& segment, const DrawModes& modes, EdgeTrail* trail)
    {
        if (modes.segmentBoxes && modes.value <= 2.0f)   // only the spline box view shows them
            AddBoundsBox(segment.boundsMin, segment.boundsMax, kGreen);
        AddCross(segment.samples[0], kSegmentCrossSize, kWhite);
        D3DXVECTOR3 previous = segment.samples[0];
        for (int k = 0; k < kRoadSegmentSamples; k += modes.step)
        {
            // Colour follows sample parity. With step 40 every visited k is even, so the whole
            // centre line is light red.
            AddLine(previous, segment.samples[k], k % 2 == 0 ? kLightRed : kWhite);
            previous = segment.samples[k];
            // The trail moves to each drawn sample's edges. With step 40 only k = 0 passes the
            // limit, so edge lines jump from one segment's start to the next.
            if (modes.value <= 4.0f && k < kLastEdgeSample)
            {
                AddLine(trail->left, segment.leftEdge[k], kGreen);
                AddLine(trail->right, segment.rightEdge[k], kMagenta);
                trail->left = segment.leftEdge[k];
                trail->right = segment.rightEdge[k];
            }
            // Side entries are drawn only between 2 and 3 inclusive and only for indices below
            // kRoadSegmentPieces.
            if (modes.value >= 2.0f && modes.value <= 3.0f && k < kRoadSegmentPieces)
                DrawSideEntries(segment, k);
            FlushWhenFull();
        }
    }

    // A road without segments has nothing to draw.
    void DrawRoad(const RoadPath& road, const DrawModes& modes)
    {
        if (road.segments.empty())
            return;
        if (modes.roadBoxes && modes.value <= 2.0f)
            AddBoundsBox(road.boundsMin, road.boundsMax, kLightGreen);
        // Seeding the trail with the first segment's first edge points makes the first edge lines
        // zero length. The trail never starts from an unset point.
        EdgeTrail trail = {road.segments[0].leftEdge[0], road.segments[0].rightEdge[0]};
        for (const RoadSegment& segment : road.segments)
            DrawSegment(segment, modes, &trail);
    }

    void DrawIntersection(const RoadIntersection& intersection)
    {
        // Green, fully opaque circle in the ground plane at the intersection's height.
        DrawCircleXZ(intersection.position, intersection.radius, 0.0f, 1.0f, 0.0f, 1.0f);
        // Counts are clamped to the array sizes; a negative count draws none.
        const int exits = std::clamp(intersection.exitCount, 0, kMaxIntersectionExits);
        const int corners = std::clamp(intersection.cornerCount, 0, kMaxIntersectionCorners);
        for (int i = 0; i < exits; ++i)
            AddLine(intersection.crossLines[i][0], intersection.crossLines[i][1], kMagenta);
        for (int i = 0; i < corners; ++i)
            AddCross(intersection.corners[i], g_fRoadDebugCornerCrossSize, kCyan);
        for (int i = 0; i < exits; ++i)
            AddCross(intersection.exits[i], g_fRoadDebugExitCrossSize, kYellow);
        FlushWhenFull();
    }

    // A line from the cursor's ground point to the camera's, with a cross where
    // it meets each intersection's circle.
    void DrawCursorRay()
    {
        float cursorX = 0.0f, cursorZ = 0.0f;
        // With the default hook this returns at once and no ray is drawn.
        if (!g_RoadDebugServices.m_pfnGetCursorGroundPoint(&cursorX, &cursorZ))
            return;
        D3DXVECTOR3 camera;
        g_RoadDebugServices.m_pfnGetCameraPosition(&camera);
        // Both ends are put at kRoadHeight, so the camera's height is dropped and the ray lies
        // flat.
        const D3DXVECTOR3 from(cursorX, kRoadHeight, cursorZ);
        const D3DXVECTOR3 to(camera.x, kRoadHeight, camera.z);
        AddLine(from, to, kWhite);
        for (const RoadIntersection& intersection : g_RoadIntersections)
        {
            PointXZ points[2];
            // n is the number of the two points that were filled, and only those get crosses.
            const int n = IntersectSegmentCircleXZ(points, intersection.position.x, intersection.position.z,
                                                   intersection.radius, from.x, from.z, to.x, to.z);
            for (int i = 0; i < n; ++i)
                AddCross(D3DXVECTOR3(points[i].x, kRoadHeight, points[i].z), g_fRoadDebugExitCrossSize, kYellow);
        }
    }
}

// The engine-backed hooks; a test restores g_RoadDebugServices from this table.
const RoadDebugServices kDefaultRoadDebugServices = {&NoCursorPoint, &EngineCameraPosition, &DrawWithDevice};
// The live table starts as a copy of the defaults and is what every call reads.
RoadDebugServices       g_RoadDebugServices = kDefaultRoadDebugServices;

bool  g_bRoadToolDetail = true;
bool  g_bRoadBoxView = false;
bool  g_bSplineBoxView = false;
float g_fRoadDebugCornerCrossSize = 10.0f;
float g_fRoadDebugExitCrossSize = 25.0f;

LineVertex g_RoadDebugLines[kRoadDebugLineCapacity];
// Counted in vertices, two per line.
int32_t    g_RoadDebugLineCount = 0;

void DrawRoadNetworkDebug()
{
    const float value = gv_debug_roads;
    // Written as a negated greater-than so that a NaN value also draws nothing.
    if (!(value > 0.0f))
        return;
    // Example at 2.5: roadBoxes is true, but boxes are drawn only at 2 or below, so no bounds
    // appear. Side vectors still appear because 2.5 is within 2..3.
    const DrawModes modes = {value, value >= 2.0f || g_bRoadBoxView, value >= 3.0f || g_bSplineBoxView,
                             g_bRoadToolDetail ? kDetailStep : kCoarseStep};
    for (const RoadPath& road : g_RoadPaths)
        DrawRoad(road, modes);
    // Roads are flushed before intersections are added, so both parts start from an empty list.
    FlushRoadDebugLines();

    // Above 2 there are no intersections or cursor ray; exactly 2 still gets them.
    if (value > 2.0f)
        return;
    for (const RoadIntersection& intersection : g_RoadIntersections)
        DrawIntersection(intersection);
    DrawCursorRay();
    FlushRoadDebugLines();
}

void DrawCircleXZ(const D3DXVECTOR3& centre, float radius, float red, float green, float blue, float alpha)
{
    const D3DCOLOR colour = D3DCOLOR_ARGB(ColourByte(alpha), ColourByte(red), ColourByte(green), ColourByte(blue));
    for (int i = 0; i < kRoadDebugCircleLines; ++i)
    {
        // For i = 89, a is 356 degrees and b is 360, which closes the circle onto the point at i =
        // 0.
        const float a = static_cast<float>(i) * kCircleStepDegrees * kCityDegreesToRadians;
        const float b = static_cast<float>(i + 1) * kCircleStepDegrees * kCityDegreesToRadians;
        const D3DXVECTOR3 from(centre.x + std::cos(a) * radius, centre.y, centre.z + std::sin(a) * radius);
        const D3DXVECTOR3 to(centre.x + std::cos(b) * radius, centre.y, centre.z + std::sin(b) * radius);
        AddLine(from, to, colour);
    }
}

// The count is reset even when nothing was drawn, so calling this on an empty list does nothing.
void FlushRoadDebugLines()
{
    if (g_RoadDebugLineCount > 0)
        g_RoadDebugServices.m_pfnDrawLines(g_RoadDebugLines, g_RoadDebugLineCount);
    g_RoadDebugLineCount = 0;
}
