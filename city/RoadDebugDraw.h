// city/RoadDebugDraw.h
//
// The debug drawing of the road network: coloured lines over the scene that
// show every road's centre line, edges, side vectors and bounds, and every
// intersection with its circle, cross lines, corners and exits, switched by
// the console variable gv_debug_roads:
//   0 or below  nothing
//   1           centre lines, segment crosses, edges, intersections
//   2           and road boxes and side vectors
//   3           centre lines, crosses, edges and side vectors; no intersections
//   4           centre lines, crosses and edges
//   above 4     centre lines and crosses
// With the road tool's detail switch off, only every 40th sample is visited.
//
// The lines gather in the road drawing's own line list (capacity
// kRoadDebugLineCapacity vertices, appended through city/CityDebugLines.h) and
// are drawn as one line-list draw whenever kRoadDebugFlushVertices have
// gathered, so a large network never overflows the list, and at the end.
//
// What the drawing reads of its neighbours (the ground point under the
// cursor, the camera) and how it hands a full list to the device go through
// g_RoadDebugServices; the defaults ask the engine, and a test assigns a
// table of its own and puts kDefaultRoadDebugServices back when it ends.
//
// Threads: main thread, inside the frame's render (the world overlay pass and
// the editor's scene), while a scene is open.
#pragma once

#include "physics/DebugLines.h"   // LineVertex
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int32_t kRoadDebugLineCapacity  = 25000;
const int32_t kRoadDebugFlushVertices = 20000;
const int     kRoadDebugCircleLines   = 90;      // one every 4 degrees

struct RoadDebugServices
{
    // The ground point under the cursor (x, z); false when there is none.
    bool (*m_pfnGetCursorGroundPoint)(float* x, float* z);
    // The camera's position in the world.
    void (*m_pfnGetCameraPosition)(D3DXVECTOR3* position);
    // Draws count / 2 lines of the list (stride 52) with the device.
    void (*m_pfnDrawLines)(const LineVertex* vertices, int32_t count);
};

extern RoadDebugServices       g_RoadDebugServices;
extern const RoadDebugServices kDefaultRoadDebugServices;

// The road tool's detail switch (visit every sample); on at program start,
// set by the world editor's road-system tool.
extern bool  g_bRoadToolDetail;
// The road tool's "Render Road AABBs" and "Render Spline AABBs" add the
// roads' and the segments' bounds where bounds are drawn at all, at
// gv_debug_roads 1 and 2. Off at start.
extern bool  g_bRoadBoxView;
extern bool  g_bSplineBoxView;
// Half sizes of the crosses at intersection corners and exits.
extern float g_fRoadDebugCornerCrossSize;   // 10
extern float g_fRoadDebugExitCrossSize;     // 25

// The road drawing's line list.
extern LineVertex g_RoadDebugLines[kRoadDebugLineCapacity];
extern int32_t    g_RoadDebugLineCount;

void DrawRoadNetworkDebug();

// Adds the 90 lines of a circle in the ground plane at the centre's height;
// the colour components (0..1) are clamped and rounded to bytes.
void DrawCircleXZ(const D3DXVECTOR3& centre, float radius, float red, float green, float blue, float alpha);

// Hands the list to the device (when it holds a line) and empties it.
void FlushRoadDebugLines();
