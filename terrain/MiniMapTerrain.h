// terrain/MiniMapTerrain.h
//
// The terrain drawn from above as one quad over the unit square, with one of
// the terrain effect's minimap techniques: the GUI's minimap
// (CGUI::GenerateMiniMapTexture, ui/MiniMap.h) and the editor's inspection of
// the terrain maps. The render type picks what the picture shows:
//
//   0 "MiniMapColor"    the colour map          5 "MiniMapRoad"     the roads of the mask
//   1 "MiniMapNormals"  the normal map          6 "MiniMapRender"   the lit terrain with its roads and water
//   2 "MiniMapHeights"  the heights, as grey    7 "EditorViewportRender"
//   3 "MiniMapLighting" the baked lighting      8 "EditorViewportHeightRender" (the editor's viewport)
//   4 "MiniMapMask"     the mask map            any other: "MiniMapRender"
//
// The quad runs from (-0.5, 0, -0.5) to (0.5, 0, 0.5) in the world space the
// caller's matrices expect; the stage maps it onto the terrain's maps.
// A map that cannot be set is logged and the picture goes on without it.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3DXMath.h"

const int kMiniMapRenderTypes = 9;

const char* MiniMapTechniqueName(int renderType);

void RenderMiniMapTerrain(const D3DXMATRIX* view, const D3DXMATRIX* projection, int renderType,
                          const D3DXMATRIX* world);
