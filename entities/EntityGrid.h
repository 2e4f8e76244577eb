// entities/EntityGrid.h
//
// The entity spatial grid: a coarse grid of 2049 x 2049 cells over the world's
// x and z that answers which entity is near a point or on a line (bullets and
// projectiles, line-of-fire checks of soldiers and turrets, vehicles pushing
// units aside, light gathering, cursor picking). The grid is not stored: each
// entity keeps its own cell (written every frame by its common update through
// GetBroadphaseCell), and each query scans the 918 shared entity slots,
// keeping only candidates within a few cells before the exact box, segment or
// mesh test.
//
// Main thread only; the queries read the entity table without locks.
#pragma once

#include "engine/OrientedBox.h"
#include "platform/d3d9/D3D9Types.h"

// Cell of a world coordinate: trunc((v + 25600) / 24.9877986907959), clamped
// to 0..2048. The divisor is 51200 / 2049, not the terrain cell size.
const float kEntityGridOrigin   = 25600.0f;
const float kEntityGridCellSize = 24.9877986907959f;
const int   kEntityGridMaxCell  = 2048;

const int kEntityGridSlots      = 918;   // the shared entity slots 0..917
const int kEntityGridNearCells  = 5;     // reach of the push-away queries
const int kEntityGridFireCells  = 128;   // reach of the line-of-fire query
const int kPushAwayContactKind  = 4;

// A box about to move by its velocity, as the zeppelin's input hands it over.
struct MovingBox
{
    OrientedBox m_Box;
    D3DXVECTOR3 m_Velocity;
};

void GetBroadphaseCell(int* cellX, int* cellZ, float x, float z);

// The first soldier with health or treaded vehicle whose box a short vertical
// probe at the point hits; fills the push-away direction, kind and slot.
bool FindEntityAlongSegment(float x, float y, float z, int skipIndex, D3DXVECTOR3* direction, int* kind,
                            int* index);

// The first soldier or treaded vehicle whose box the moved box overlaps.
bool TestBoxAgainstEntities(MovingBox box, int skipIndex, D3DXVECTOR3* direction, int* kind, int* index);

// True when the target is the nearest entity that the segment hits (or the
// target is -1).
bool FindNearestEntityOnSegment(float startX, float startY, float startZ, float endX, float endY, float endZ,
                                int sourceIndex, int targetIndex);

void LogBroadphaseNodes();          // the "Deleting" and "Built" lines, with 0 nodes
void LogBroadphaseNodesDeleted();   // the "Deleting" lines only; no caller

// The first live entity near the start whose box the segment hits, or -1; no caller.
int FindFirstEntityOnSegment(float startX, float startY, float startZ, float endX, float endY, float endZ,
                             int reachCells);

// Whether a building stands near the cell; no caller.
bool IsCellNearBuilding(int cellX, int cellZ, float margin, int* flag);
