// terrain/GPUBuildings.h
//
// The city's ordinary buildings are not entities: each is a building marker,
// an instance of one of 16 building types, drawn in instanced batches at two
// levels of detail and into the shadow maps. The markers are made from the
// procedural city's buildings after every city generation; the navigation
// build and the physics world read them with their types' entity models.
//
// The markers are a fixed array of 16384 with a count, alive for the whole
// run. Each type with both models gets three instance pages (low, high and
// shadow, 16384 instances of 28 bytes each) and a mesh per level of detail
// (terrain/InstancedModelMesh.h). UpdateGPUBuildings refreshes a tenth of the
// markers' camera distances per call and refills the pages every 250 ms: the
// low page takes the type's markers at or beyond the type's high-detail
// distance, the high page at most 1024 nearer ones (a surplus is drawn at
// neither level), the shadow page all of them. Each draw then sends only the
// page's instances whose box meets the frustum of the pass's own
// view-projection: the demo city has thousands of buildings and most of
// them lie behind or beside any one camera. A failed creation is logged and
// leaves that type undrawn. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "terrain/InstancedModelMesh.h"

#include <cstdint>
#include <vector>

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
// Set when the ground under the buildings changed (the editor's terrain
// brush); the next page refill first resets the markers.
extern bool           g_BuildingsChanged;

// The entity model of each building type; 0 for the types without a model.
extern const int32_t kBuildingTypeModels[kBuildingTypes];

const int   kMaxHighBuildingInstances = 1024;
const int   kBuildingInstanceBytes    = 28;
const float kBuildingModelScale       = 0.225f;
const double kBuildingRefillMs        = 250.0;

struct BuildingInstance            // stream 1 of the instanced draws
{
    float x, y, z, angle;          // angle in radians
    float instanceVector[3];
};
static_assert(sizeof(BuildingInstance) == kBuildingInstanceBytes, "the building instance stride");

struct IDirect3DVertexBuffer9;
struct IDirect3DVertexDeclaration9;
struct ID3DXEffect;

struct BuildingTypeResources
{
    IDirect3DVertexBuffer9* lowPage = nullptr;
    IDirect3DVertexBuffer9* highPage = nullptr;
    IDirect3DVertexBuffer9* shadowPage = nullptr;
    int32_t                 lowCount = 0;
    int32_t                 highCount = 0;
    int32_t                 shadowCount = 0;
    InstancedModelMesh      high;
    InstancedModelMesh      low;
    // What the last refill put in each page; every draw sends the page only
    // the instances inside its own pass's frustum (the world, each shadow
    // map, each cube face and the reflection look at different parts of the
    // city), so the page is rewritten from these before each draw.
    std::vector<BuildingInstance> lowInstances;
    std::vector<BuildingInstance> highInstances;
    std::vector<BuildingInstance> shadowInstances;
};
extern BuildingTypeResources        g_BuildingTypes[kBuildingTypes];
extern ID3DXEffect*                 g_pBuildingEffect;
extern IDirect3DVertexDeclaration9* g_pBuildingDeclaration;

// The distance below which a type is drawn at high detail.
float GetBuildingHighDistance(int type);

// Which pass a draw is for: at most one of the flags is set, else the plain
// world pass.
struct BuildingPass
{
    bool shadow = false;
    bool postProcess = false;
    int  local = 0;           // shadow: 0 the far (global) map, else the near one
    bool cubeMap = false;
    bool reflection = false;
    bool heightTexture = false;
};
const char* GetBuildingTechnique(bool high, const BuildingPass& pass, bool night);

void InitGPUBuildings();
void ReleaseGPUBuildings();
// Appends a marker; ignored when the table is full.
void AddBuildingMarker(float angleDegrees, int type, float x, float z);
void FillBuildingInstanceBuffers(int type);
void UpdateBuildingMarkerDistances(int first, int count);
// Every marker back on the ground, standing upright, its type's pages
// refilled; clears g_BuildingsChanged.
void ResetBuildingMarkers();
// Once per world pass: distances, then the pages when due (time in ms).
void UpdateGPUBuildings(const D3DXVECTOR3& eye, double now);
void RenderHighBuildings(const BuildingPass& pass);
void RenderLowBuildings(const BuildingPass& pass);

// The list of placed buildings: the count (0 when never filled), and the
// marker at an index below it.
int             GetBuildingCount();
BuildingMarker* GetBuilding(int index);
