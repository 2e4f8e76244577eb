// world/LineLists.h
//
// The debug line lists. Every debug drawing of world-space lines (the world
// overlay, the editor's viewport overlay, the navigation, road, city,
// vehicle and camera debug drawings) appends line segments to a plain,
// statically allocated array of LineVertex records, counting the vertices it
// has written, then draws the whole array with one line-list draw (count / 2
// lines, stride 52) and sets the count back to 0.
//
// A list is an array of fixed capacity, a signed vertex count (always even;
// vertices 2k and 2k + 1 are the ends of line k) and the capacity, passed to
// every append. An append that does not fit is dropped without a message; a
// full array never grows, and nothing is allocated while drawing.
//
// Threads: main thread only (frame rendering).
#pragma once

#include "physics/DebugLines.h"   // LineVertex
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Appends the line from-to, both ends in the colour, while count + 4 stays
// below the capacity.
void AddLineToList(int32_t* count, LineVertex* vertices, D3DXVECTOR3 from, D3DXVECTOR3 to,
                   D3DCOLOR colour, int32_t capacity);

// Appends a three-axis cross (the x, z and y lines, in that order) of the
// half size around the centre, while count + 6 stays below the capacity.
void AddCrossToLineList(int32_t* count, LineVertex* vertices, D3DXVECTOR3 centre, float halfSize,
                        D3DCOLOR colour, int32_t capacity);
