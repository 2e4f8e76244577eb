// engine/ConvexHull.h
//
// Geometric routines beside the shared geometry helpers: two planar
// convex-hull builders (Andrew's monotone chain on sorted points, and the
// Bentley-Faust-Preparata approximate hull over vertical strips), a ray
// against an axis-aligned box and segments against box faces. They follow
// the conventions of the geometry helpers (floats, y up, inclusive range
// tests) unless a signature says double.
//
// Points on a hull edge are left out: only corners are written. The
// approximate hull keeps, per strip, the lowest point below the line between
// the leftmost points and the rightmost ones and the highest point above it,
// so it may cut a corner by at most one strip's width.
//
// The hull builders write a closed polygon, the first point repeated at the
// end, so the output array holds room for n + 1 points for n inputs.
//
// Threads: any; they keep no state.
#pragma once

#include "platform/d3d9/D3D9Types.h"

struct HullPoint
{
    float x;
    float y;
};

// The number of hull points written, the closing point included.
int ComputeConvexHull2D(int count, const HullPoint* sortedPoints, HullPoint* outHull);   // sorted by x, then y
int ComputeNearHull2D(const HullPoint* points, int count, int stripCount, HullPoint* outHull);   // any order

// The entry point of the ray into the box; the out point is left alone when
// the origin lies inside.
bool RayBoxIntersect(const double boxMin[3], const double boxMax[3], const double origin[3],
                     const double direction[3], double outPoint[3]);

// Whether the segment P0-P1 crosses the plane x = c (y = c, z = c) inside the
// given ranges of the other two axes.
bool SegmentCrossesBoxFaceX(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float yMin, float yMax, float zMin, float zMax);
bool SegmentCrossesBoxFaceY(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float xMin, float xMax, float zMin, float zMax);
bool SegmentCrossesBoxFaceZ(float x0, float y0, float z0, float x1, float y1, float z1, float c,
                            float xMin, float xMax, float yMin, float yMax);
// A segment wholly inside the box crosses no face: false.
bool SegmentHitsBox(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& boxMin,
                    const D3DXVECTOR3& boxMax);
