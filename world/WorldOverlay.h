// world/WorldOverlay.h
//
// The world overlay pass draws the game's world-space debugging and editing
// aids as coloured lines over the 3D scene: lights, gameplay triggers,
// visibility cells and portals, the dragged entity, the cursor point, the
// triangles examined by a mesh ray test, the navigation and physics debug
// lines, the entity diagnostics, and a marker for every entity render record
// of a kind other than 0. Every group is switched by its own console
// variable or editor check box, all off by default, so in ordinary play the
// pass draws nothing of its own. It does nothing while the world editor is
// active.
//
// Threads: main thread, inside the frame's render.
#pragma once

void RenderWorldOverlay();
