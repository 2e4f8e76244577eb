// editor/EditorTools.h
//
// The per-frame tool handlers of the world editor, acting at the world point
// under the cursor: the terrain brush raises and lowers the height map and
// then refreshes the physics height field and re-grounds the entities in the
// brushed cells; the navigation test tool sets the test path's start and end
// points, adds crowd agents and tile-cache obstacles (each at most once per
// 100 ms) and recomputes the test path once both points are set. The editor's
// input step calls each handler for the current tool.
//
// Threads: main thread only.
#pragma once

void UpdateTerrainBrush();
void UpdateNavigationTestTool();
