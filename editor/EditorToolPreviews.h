// editor/EditorToolPreviews.h
//
// What the current tool is about to do, drawn into each editor view with the
// editor's model shading before it is done:
//
// - the entity tool shows the entity that INSERT would place: the spawn
//   type at the picked point with the placement heading, while no entity is
//   hovered and none is being turned;
// - the navigation test tool shows its start point in red and its end point
//   in green (each once set), every active crowd agent in yellow and every
//   obstacle of the tile cache in orange, sized as the navigation layer
//   sees them.
//
// The previews are gathered as a list first (type, place, heading, colour,
// scale); each is then drawn through a temporary entity that lives only for
// its draw and is never entered in the entity table.
//
// Threads: main thread only, inside the editor's viewport rendering.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int   kMaxEditorToolPreviews = 1024 + 512 + 2;
const int   kNavPointPreviewType = 122;
const int   kNavBodyPreviewType = 109;
const float kNavPointPreviewScale = 1.8f;
const float kObstaclePreviewRadius = 0.9f;

struct EditorToolPreview
{
    int32_t     type;
    D3DXVECTOR3 position;
    float       heading;   // degrees
    D3DXVECTOR3 colour;
    D3DXVECTOR3 scale;
};

// The previews of the current tool into `out` (at most `capacity`); returns
// how many.
int GatherEditorToolPreviews(EditorToolPreview* out, int capacity);

// Draws them with the model flags of the view being rendered.
void RenderEditorToolPreviews(int modelFlags);

// The scale that makes a marker model `type` span `width` across and
// `height` up in world units; the type's own model scale when it has no
// model or no extent.
D3DXVECTOR3 MarkerScaleFor(int type, float width, float height);
