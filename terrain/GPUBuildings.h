// terrain/GPUBuildings.h
//
// The city's ordinary buildings are not entities: each is a building marker,
// an instance of one of 16 building types, drawn in instanced batches at two
// levels of detail and into the shadow maps. The markers are made from the
// procedural city's buildings after every city generation; the navigation
// build and the physics world read them with their types' entity models.
//
// The markers are a fixed array of 16384 with a count, alive for the whole
// run. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kMaxBuildingMarkers = 16384;
const int kBuildingTypes      = 16;

struct BuildingMarker                 // a 120-byte record
{
    float       x;
    float       y;                    // always 1523.5
    float       z;
    float       angle;                // about the vertical axis, radians
    D3DXVECTOR3 instanceVector;       // (0, 1, 0)
    float       angleDegrees;
    int32_t     type;                 // 0..15
    float       distance;             // flat distance to the camera
    uint8_t     inHighSet;
    uint8_t     reserved[79];
};

extern BuildingMarker g_BuildingMarkers[kMaxBuildingMarkers];
extern int32_t        g_BuildingMarkerCount;

// The entity model of each building type; 0 for the types without a model.
extern const int32_t kBuildingTypeModels[kBuildingTypes];

// The list of placed buildings: the count (0 when never filled), and the
// marker at an index below it.
int             GetBuildingCount();
BuildingMarker* GetBuilding(int index);
