// world/WorldPicking.h
//
// Where a ray meets the world. PickWorldUnderCursor runs every frame from
// the user interface's mouse handling and fills the cursor results: the
// world point under the mouse, the nearest entity, the nearest living unit
// and the nearest networked target. The pick ray leaves the camera through
// the mouse (the view and projection matrices of the view step), or, while
// an entity is under direct control, along its weapon ray. The point is the
// nearest of the physics world's hit, the meshes of the city's placed
// buildings and the water plane; only crossings ahead of the camera count,
// and a ray parallel to the water plane never crosses it.
//
// RayCastWorld tests one segment against the ground (a vertical probe below
// or above the origin), the parks, the placed buildings, the entities and
// the special buildings, as its flags ask, keeping the nearest hit.
//
// Threads: main thread only. The cursor results are rewritten every frame.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const float kPickNoPoint = -9999.0f;
const float kPickCastLength = 5000.0f;     // the physics cast and the point when nothing is met
const float kPickSegmentLength = 9999.0f;  // the segment that the box tests use
const float kPickModelReach = 0.225f;      // model size to world units beyond the point

// Hit values of RayCastWorld.
const int32_t kRayHitPark = 0;
const int32_t kRayHitGround = 5;
const float kRayGroundHeight = 1523.5f;
const int kRayBuildingCells = 32;
const int kRayEntityCells = 128;
const int kRaySpecialCells = 16;

struct CursorPick
{
    D3DXVECTOR3 m_vPoint;     // (-9999, -9999, -9999): none
    int32_t     m_Entity;     // nearest entity of any kind, -1 none
    int32_t     m_Unit;       // nearest living unit (not a building, not a prop), -1 none
    int32_t     m_Target;     // nearest networked non-building, -1 none
    D3DXVECTOR3 m_vSegment[2];
};

extern CursorPick g_CursorPick;

// The mouse position in window pixels.
void PickWorldUnderCursor(int32_t x, int32_t y);

// The pick ray through a window point: from the camera (the inverse view's
// translation) through the point on the far side of the projection. False
// (and nothing written) when a matrix cannot be inverted or the screen has
// no size.
bool BuildPickRay(float x, float y, float width, float height, const D3DXMATRIX& view,
                  const D3DXMATRIX& projection, D3DXVECTOR3* origin, D3DXVECTOR3* direction);

// Steps after the ray: fills g_CursorPick from the ray (direction of unit
// length).
void PickWorldAlongRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);

// The distance along the ray at which it crosses the level plane y = height;
// false for a ray parallel to it or a crossing behind the origin.
bool CrossLevelPlane(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float height, float* along);

struct RayCastFlags
{
    bool m_bEntities;
    bool m_bGround;
    bool m_bBuildings;
    bool m_bSpecial;
    bool m_bParks;
};

// The hit point, or (-9999, -9999, -9999); writes the hit value and normal
// when given.
D3DXVECTOR3 RayCastWorld(const D3DXVECTOR3& origin, const D3DXVECTOR3& target, int32_t ignore,
                         const RayCastFlags& flags, int32_t* hitValue, D3DXVECTOR3* normal);
