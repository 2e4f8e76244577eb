// entities/GeometryTests.h
//
// The overlap tests on the shared OrientedBox that decide hits, picking,
// collisions and interactions for the whole game: whether a segment passes
// through a box and whether two boxes overlap. Both are separating-axis
// tests in single precision without a tolerance, so touching counts as
// meeting. They take the box axes (rows 0 to 2 of the transform) as unit
// vectors, as their owners build them, and the centre from row 3.
//
// Functions of their arguments only: no state, no allocation. Main thread
// only while their calls are journalled.
#pragma once

#include "engine/OrientedBox.h"
#include "platform/d3d9/D3D9Types.h"

// True when the segment a-b meets the box.
bool SegmentIntersectsOrientedBox(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const OrientedBox& box);

// True when the two boxes overlap (fifteen candidate axes).
bool OrientedBoxesIntersect(const OrientedBox& boxA, const OrientedBox& boxB);
