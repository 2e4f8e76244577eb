// editor/EditorDebugOverlay.h
//
// The editor's line overlay of one viewport: world bounds, reference grid,
// entity boxes, visibility cells and portals, gameplay volumes and triggers,
// the box under the cursor, camera paths, brush ring, move and turn guides,
// world axes and cursor cross. Each viewport draws it twice: pass 0 before
// the scene, pass 1 after it. The View Elements switches, the current editor
// tool and the kind of view decide what appears; most elements are always
// drawn in the orthographic views and only on their switch in the
// perspective view.
//
// The lines gather in one buffer of 25000 vertices; a line that would bring
// the count to within 4 of it is dropped, so a crowded view loses lines, never
// memory. The buffer is drawn and emptied twice per pass 1.
//
// In the active orthographic view the entity boxes are tested against a
// segment through the cursor's point; the last box hit in slot order becomes
// the hover result (g_orthoHoveredEntity), which the cursor pick uses.
//
// Threads: main thread only, inside the editor's viewport rendering.
#pragma once

#include "physics/DebugLines.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct OrientedBox;
class CGameEngine;

const int32_t kEditorLineCapacity = 25000;
const int32_t kEntityBoxLineCapacity = 17500;
const int     kBrushRingSegments = 180;

extern LineVertex g_editorLineVertices[kEditorLineCapacity];
extern int32_t    g_editorLineCount;
extern int32_t    g_orthoHoveredEntity;

// viewIndex: -1 perspective, 0 "Top", 1 "Left", 2 "Front"; pass 0 or 1.
void RenderEditorDebugOverlay(int viewIndex, int pass);

// The main view's own box pass, in its own buffer of 17500 vertices: with
// "Display Entity AABBs" the box of every entity that is not a human in
// translucent red, then a small white cross at the picked point. Only in
// the editor and while the cursor is over no GUI window.
void RenderEditorEntityBoxes(CGameEngine& engine);

// The hover result of an orthographic view for its cursor point as it is
// now (g_EditorViews.orthoPickPoint): the last box in slot order that the
// segment through the point along the view's depth meets, -1 for none.
int FindOrthoHoveredEntity(int viewIndex);

// The grid step of an extent measure (1, 10, 100, 1000 or 10000), and a
// value snapped to it (toward zero).
float EditorGridStep(float measure);
float SnapToGridStep(float value, float step);

// Pass 1's first gathering (world bounds to world triggers) into the buffer,
// without drawing it.
void GatherEditorOverlayLines(int viewIndex);

// The pulsing colour of the hovered box at animation clock t.
D3DCOLOR HoveredBoxColour(float t);

// The 12 edges of a box into the overlay's buffer, or into any line buffer.
void AddEditorBoxLines(const OrientedBox& box, D3DCOLOR colour);
void AddBoxLinesTo(int32_t* count, LineVertex* vertices, int32_t capacity, const OrientedBox& box, D3DCOLOR colour);
