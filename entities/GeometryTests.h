// entities/GeometryTests.h
//
// The overlap tests that decide hits, picking, collisions, lights and
// interactions for the whole game, on the shared OrientedBox: whether a
// segment passes through a box (projectile hits, ray picking, light
// gathering), whether a sphere touches a box (interior lights against
// entities), whether a point lies inside a box (visibility portals) and
// whether two boxes overlap (vehicle collisions, interactions, portal cells).
//
// All work in single precision in the box's own frame: a point p becomes
// local_i = (p - centre) . axis_i, with the axes taken from rows 0 to 2 of the
// box's transform and the centre from row 3. The axes must be unit vectors,
// as their owners build them; nothing here normalises. The segment and box
// tests are separating-axis tests without a tolerance, so touching counts as
// meeting; the sphere test compares squares (touching meets too); the point
// test is strict, so a point on a face is outside.
//
// Beside the boxes, the ground footprint of a treaded vehicle: four corners
// (x, z) around the vehicle, which pedestrians and traffic test points
// against.
//
// Functions of their arguments only: no state, no allocation, no square roots;
// each stops at the first separating axis.
#pragma once

#include "engine/OrientedBox.h"
#include "platform/d3d9/D3D9Types.h"

// True when the segment a-b meets the box.
bool SegmentIntersectsOrientedBox(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const OrientedBox& box);

// True when the sphere meets the box (a centre inside the box always does).
bool SphereIntersectsOrientedBox(const D3DXVECTOR3& centre, const OrientedBox& box, float radius);

// True when the point lies strictly inside the box.
bool IsPointInOrientedBox(const D3DXVECTOR3& point, const OrientedBox& box);

// True when the two boxes overlap (fifteen candidate axes).
bool OrientedBoxesIntersect(const OrientedBox& boxA, const OrientedBox& boxB);

// The corners of a ground footprint, in order around it. The entity record
// keeps a fifth pair after them, a copy of the first; the footprint test
// reads the four corners only and closes the outline from the last back to
// the first itself.
const int kGroundCorners = 4;

// True when (x, z) lies inside the footprint (crossing count on x and z).
bool IsPointInGroundCorners(const float corners[][2], float x, float z);
