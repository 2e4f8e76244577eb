// editor/EditorDebugOverlay.h
//
// The editor's line overlay of one viewport: world bounds, reference grid,
// entity boxes, visibility cells and portals, gameplay volumes and triggers,
// the box under the cursor, camera paths, brush ring, move and turn guides,
// world axes and cursor cross, and the debug drawings that other subsystems
// own (road network, navigation mesh, procedural city). Each viewport draws
// it twice: pass 0 before the scene, pass 1 after it. The View Elements
// switches, the current editor tool and the kind of view decide what appears.
//
// Threads: main thread only, inside the editor's viewport rendering.
#pragma once

// viewIndex: -1 perspective, 0 "Top", 1 "Left", 2 "Front"; pass 0 or 1.
void RenderEditorDebugOverlay(int viewIndex, int pass);
