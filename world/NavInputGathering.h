// world/NavInputGathering.h
//
// Before every navigation build the world becomes one triangle soup for
// Recast: the terrain around the centre of the map, the foliage markers, the
// building and environment entities, the GPU buildings and the fences around
// the territory zones, all inside a box of +-3500 m around the world centre.
// BuildNavInputGeometry walks these sources twice (counting, then writing)
// into the navigation's input buffers (physics/NavInputGeometry.h), whose
// arrays are allocated once at the counted sizes, and hands them to the
// input geometry; the navigation build calls it through its services. Every triangle is written as three
// fresh vertices with the normal (0, 1, 0).
//
// Main thread only, inside ComputeNavMesh.
#pragma once

#include "physics/NavInputGeometry.h"
#include "platform/d3d9/D3D9Types.h"

class CBaseEntity;

// The terrain cells taken: x and z from the first cell up to (not including)
// the end cell minus the sample step.
const int   kNavTerrainFirstCell  = 885;
const int   kNavTerrainEndCell    = 1163;
const float kNavTerrainCellSize   = 25.01220703125f;
const float kNavCullMinY          = -5000.0f;    // entity culling height
const float kNavCullMaxY          = 10000.0f;
const float kNavModelScale        = 0.225f;
const float kNavSoldierModelScale = 0.405f;
const int   kNavKeyframedJointKind = 21;        // triangles on such joints stay out
const int   kNavFenceModelType    = 254;
const float kNavFenceGateHalfWidth = 15.0f;     // the closing side keeps a 30 m opening
const float kNavFenceHeightScale  = 15.0f;

// The two world options of the interface that keep the foliage markers out
// of the input when either is on.
const int kNavFoliageWorldOptions = 2;
extern bool g_NavFoliageWorldOptions[kNavFoliageWorldOptions];

void BuildNavInputGeometry(bool showLoadingScreen);

// Pass 0 counts, pass 1 writes. False when the entity lies outside the
// navigation box or its model cannot be used.
bool AddEntityToNavInputGeometry(CBaseEntity* entity, float scale, int pass, int* triangleCounter);
// The triangles of an entity model at a place: an entity's, or a marker's
// standing in for a temporary entity.
bool AddModelToNavInputGeometry(int model, const D3DXMATRIX& orientation, const D3DXVECTOR3& position, float scale,
                                int pass, int* triangleCounter);
int  CountNavTerrainTriangles();   // what the terrain gives with the current settings
void AddFenceSegmentToNavInputGeometry(float startX, float startY, float startZ, float endX, float endY,
                                       float endZ, float widthScale, float heightScale, int pass,
                                       int* triangleCounter);
