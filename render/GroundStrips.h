// render/GroundStrips.h
//
// Flat coloured marker strips in the ground plane: a ring of a given radius
// and a closed rounded loop around a rectangle, each made of quads (six
// vertices, two triangles) appended to one shared triangle list of at most
// kMaxGroundStripVertices vertices. The list is emptied once a frame outside
// the main menu. No pass draws it yet; one that does treats it as a plain
// triangle list of LineVertex records. The strips lie at height 0 whatever
// the centre's height is.
//
// Threads: main thread only.
#pragma once

#include "physics/DebugLines.h"

#include <cstdint>

const int32_t kMaxGroundStripVertices = 4000;

extern LineVertex g_GroundStripVertices[kMaxGroundStripVertices];
extern int32_t    g_iGroundStripCount;

// Empties the list unless the main-menu scene shows.
void ResetGroundStrips();
void AddGroundRing(float cx, float cy, float cz, float radius, float r, float g, float b, float a);
void AddGroundLoop(float cx, float cy, float cz, float width, float depth, float r, float g, float b, float a);
// A colour channel as a byte: 255 from 1 up, 0 from 0 down, else value x 255
// rounded half up.
uint8_t GroundStripChannel(float value);
