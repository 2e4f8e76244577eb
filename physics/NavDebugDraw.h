// physics/NavDebugDraw.h
//
// The navigation debug drawing: the input bounds and the edges of the
// navigation mesh's polygons as lines over the scene, while gv_debug_ai_nav
// is above 0. The world overlay and the editor overlay call
// RenderNavMeshDebugLines once per frame inside their own overlay state; it
// fills one fixed buffer of line vertices, flushing it as a line list
// whenever it runs full, and leaves the depth test off. Main thread only.
#pragma once

#include "physics/DebugLines.h"

#include <cstdint>

class CNavInputGeometry;

const int kNavDebugLineCapacity  = 1000;   // vertices
const int kNavDebugFlushAt       = 984;    // a part flushes at this many vertices
const int kNavDebugPolyFlushAt   = 968;    // the polygon loop flushes earlier
const D3DCOLOR kNavDebugPolyColour = 0x80FF4040;

extern LineVertex g_NavDebugLines[kNavDebugLineCapacity];
extern int32_t    g_NavDebugLineCount;

void RenderNavMeshDebugLines();
void FlushNavDebugLines();   // draws the buffered lines and empties the buffer

// The twelve edges of a box, in a colour of four components 0..1.
void AddNavDebugBox(const float* boundsMin, const float* boundsMax, const float* colour);

// The off-mesh links of the input: marks at their ends, circles of their
// radius and, when asked, an arc between the ends; no caller.
void DrawNavOffMeshLinks(const CNavInputGeometry* geometry, bool drawArcs);
