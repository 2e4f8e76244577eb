// render/MemoryGraph.h
//
// The memory graph: the last 500 samples of the process working set that the
// engine keeps, drawn as a 500 x 200 pixel plot (1.5 GB fills the height)
// between two lines, on the HUD status line and on the loading screen. The
// samples are taken by the engine's memory sampling; this unit only draws.
//
// Threads: main thread only, inside a sprite pass.
#pragma once

void DrawMemoryGraph(float x, float y);   // top-left corner in screen pixels
