// render/SkyCubeImage.h
//
// The clear-day sky cube the demo data ships as "blue_sky_clear.dds": an fp16
// (A16B16G16R16F) cube map with a sky gradient (deep blue overhead, pale at
// the horizon, a dim ground below) and a sun whose core is far brighter than
// the sky, so the HDR chain has something to adapt to and bloom from. The
// generator in tools/ writes it; tests make small ones the same way.
//
// Directions follow the cube's faces in file order +X, -X, +Y, -Y, +Z, -Z
// with y up; the sun stands 35 degrees above the horizon towards +Z, turned
// 30 degrees towards +X.
#pragma once

#include "platform/d3d9/DdsFile.h"

// Fills `image` with a cube of `edge` texels a side (edge 1..1024); false for
// another edge.
bool MakeSkyCubeImage(int edge, d3dx::DdsImage* image);
