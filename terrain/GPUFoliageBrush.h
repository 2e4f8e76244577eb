// terrain/GPUFoliageBrush.h
//
// The world editor's foliage brush: PaintFoliageMarkers adds one marker of
// the brush's type at a random point of its disc, on dry ground inside the
// map and outside the teams' spawn areas, trying at most 100 points. What
// the brush needs of the world (its ground heights, the water level, the
// spawn areas) the caller gives it, so that the terrain does not reach into
// the world. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

const int   kFoliageBrushTries        = 100;
const int   kFoliageBrushExcludedMax  = 2;
const float kFoliageBrushMapBound     = 25549.9755859375f;
const float kFoliageBrushAboveWater   = 10.0f;

struct FoliageBrushArea       // from (x0, z0) inclusive to (x1, z1) exclusive
{
    float x0, z0, x1, z1;
};

struct FoliageBrush
{
    float radius = 100.0f;
    int   type = 0;                                   // 0..13
    float waterHeight = 1050.0f;
    int   excludedCount = 0;
    FoliageBrushArea excluded[kFoliageBrushExcludedMax] = {};
    float (*groundHeight)(float x, float z) = nullptr;   // world height of the ground
};

// The area a team's spawn keeps free: side = cells x 25.012207 + 50.0244140625
// rounded down, h = side / 2 rounded down, x and z from spawn - h to
// spawn - h + side.
FoliageBrushArea SpawnAreaOf(const D3DXVECTOR3& spawn, float cells);

// Adds one marker at the first acceptable point; false (logged) after 100
// refused points, a bad type or no ground-height source.
bool PaintFoliageMarkers(const D3DXVECTOR3& centre, const FoliageBrush& brush);
