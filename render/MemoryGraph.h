// render/MemoryGraph.h
//
// The memory graph: the last 500 samples of the process working set that the
// engine keeps (engine/ProcessMemory.h), drawn as a 500 x 200 pixel plot
// between two lines, on the HUD status line and on the loading screen. The
// oldest sample stands on the left, the newest at x + 499; 1.5 GB fills the
// height, so 0.75 GB stands 100 pixels above the bottom line (y + 200).
//
// Also the background panel of the GUI's world-graph control: a dark
// rectangle cleared inside a viewport of its own, the device's viewport
// restored afterwards.
//
// Threads: main thread only, inside a sprite pass.
#pragma once

#include "platform/d3d9/D3DXMath.h"

const int   kMemoryGraphWidth  = 500;
const float kMemoryGraphHeight = 200.0f;
const float kMemoryGraphFullGB = 1.5f;

// The screen point of sample `age` (0 newest) for a graph at (x, y).
D3DXVECTOR2 MemoryGraphPoint(int age, double gigabytes, float x, float y);

void DrawMemoryGraph(float x, float y);   // top-left corner in screen pixels
void DrawGraphPanel(bool hidden, float x, float y);
