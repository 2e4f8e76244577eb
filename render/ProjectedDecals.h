// render/ProjectedDecals.h
//
// The projected decals: soft round reveals drawn from above into the engine's
// 2049 x 2049 projected-lighting texture by the fog-of-war pass
// (render/FogOfWar.h). Each decal is a square of two triangles (six
// ProjectedDecalVertex records) in a list of room for 25000 vertices; a full
// list drops further decals until it is drawn and emptied.
//
// Decal coordinates: callers pass a = -world z and b = -world x. The decal's
// centre in projection space is u = (a + 25.01220703125) / 51200 and
// v = (b + 25.01220703125) / 51200, each about -0.5 .. 0.5 over the world;
// the size (at most 1) is a share of the world's width, and the square drawn
// is size / 2 a side.
//
// A marking decal also marks the cells under its square as visible in the
// 2048 x 2048 visibility grid (row = sample x, column = sample z; 1 visible,
// 0 in the fog) and sets the fog-revealed bit of the foliage table
// (row x 2049 + column). The grid is the world's cell map and the foliage
// table the terrain's: both live above this folder, so the program hands
// their storage over in g_ProjectedDecalTargets (null: nothing is marked).
// Cells past the grid's edge are left out.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

const int   kMaxProjectedDecalVertices = 25000;
const int   kProjectedDecalCorners = 6;          // two triangles
const int   kVisibilityGridSize = 2048;
const int   kProjectedFoliageStride = 2049;      // a foliage-table row
const uint8_t kProjectedFoliageRevealed = 0x20;
const float kProjectedDecalOffset = 25.01220703125f;
const float kProjectedDecalWorldWidth = 51200.0f;

// One corner of a decal: the terrain effect's projected declaration (28 bytes).
struct ProjectedDecalVertex
{
    float x;          // corner, -0.5 or 0.5
    float intensity;
    float z;          // corner, -0.5 or 0.5
    float u;          // centre in projection space
    float v;
    float size;
    float rotation;   // radians, or 0
};
static_assert(sizeof(ProjectedDecalVertex) == 28, "the projected declaration's stride");

struct ProjectedDecalList
{
    ProjectedDecalVertex vertices[kMaxProjectedDecalVertices];
    int32_t              triangleCount;
};

struct ProjectedDecalTargets
{
    uint8_t* visibilityGrid;   // kVisibilityGridSize x kVisibilityGridSize bytes, row by row
    uint8_t* foliageTable;     // kProjectedFoliageStride x kProjectedFoliageStride bytes
};

extern ProjectedDecalList    g_ProjectedDecals;
extern ProjectedDecalTargets g_ProjectedDecalTargets;

// Appends one decal (unless the list is full) and, with markVisible, marks
// its cells.
void AddProjectedDecal(float a, float b, float size, float intensity, float data, bool markVisible);
void ClearProjectedDecals();

// Sets every cell of the visibility grid to the value (0 at the start of a
// fog-of-war update, 1 while the fog is off).
void FillVisibilityGrid(uint8_t value);
