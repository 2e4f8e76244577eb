// render/HemisphereSamples.h
//
// Points on a hemisphere read from a text file: a point count ("%d"), then
// one "%f %f %f" triple per point. The file is checked before anything is
// kept: a count outside 1..kMaxHemisphereSamples, a missing value or a
// file that cannot be read leaves no points (null, count 0) and logs why.
// Loading again releases the points of the previous load first.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

const int32_t kMaxHemisphereSamples = 65536;

extern D3DXVECTOR3* g_pHemispherePoints;
extern int32_t      g_HemispherePointCount;

bool LoadHemisphereSamples(const char* fileName);
void ReleaseHemisphereSamples();
