// terrain/GPUFences.h
//
// Placed fence and wall pieces: up to 64 fence markers of two fence types,
// each drawn as an instance at high or low detail and into a shadow page, in
// the manner of the GPU buildings. Besides the fence walls that the ground
// builder lays along lot outlines, these are single pieces: generated in a
// row, added one by one (away from the water and the teams' spawn areas), and
// kept in a marker file.
//
// Marker file ("data\cache\FenceMarkers.dat"): the count as decimal text, a
// line break, then all 64 records of 40 bytes (the FenceMarker layout below,
// little-endian), whatever the count. A reader takes the count's digits and
// exactly one delimiter byte; a file written without the line break is still
// read when the byte after the digits is not itself a digit. A file that is
// short, whose count lies outside 0..64 or whose records name a fence type
// other than 0 and 1 is refused whole with a log line, and the markers in
// memory stay as they were.
//
// GPU side: InitGPUFences loads "data\shaders\GPUFences.shader", the two
// vertex declarations (stream 0 the model, stream 1 the 28-byte instance),
// the types' model meshes (entity models 251 and 252, level 0 high, level 1
// low) and three instance pages a type (64 low, 1024 high, 8 shadow).
// RenderLowFences refreshes the pages every 750 ms; the passes draw nothing
// without the set-up. Nothing in the frame calls the passes.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "terrain/InstancedModelMesh.h"

#include <cstddef>
#include <cstdint>

class CEngineCore;
struct ID3DXEffect;
struct IDirect3DVertexDeclaration9;

const int   kMaxFenceMarkers       = 64;
const int   kFenceTypes            = 2;
const int   kFenceMarkerBytes      = 40;
const int   kFenceInstanceBytes    = 28;
const int   kMaxLowFenceInstances  = 64;
const int   kMaxHighFenceInstances = 1024;
const int   kMaxShadowFenceInstances = 8;
const float kFenceGroundHeight     = 1523.5f;
const float kFenceLowCutoff        = 9000.0f;   // markers at or beyond are not drawn
const float kFenceShadowCutoff     = 4000.0f;
const double kFenceRefreshMs       = 750.0;
const char  kFenceMarkerFile[]     = "data\\cache\\FenceMarkers.dat";

struct FenceMarker                    // a 40-byte record, written field by field
{
    float   x, y, z;                  // y: the ground height
    float   facing;                   // 0..3, one of the four fence directions
    float   instanceVector[3];        // (0, 1, 0)
    int32_t type;                     // 0 or 1
    float   distance;                 // flat distance to the camera
    uint8_t inHighSet;
    uint8_t removed;                  // 1: never drawn
    uint8_t reserved[2];
};
static_assert(sizeof(FenceMarker) == kFenceMarkerBytes, "the fence marker record");

struct FenceInstance                  // stream 1: the first 28 bytes of a marker
{
    float x, y, z, facing;
    float instanceVector[3];
};
static_assert(sizeof(FenceInstance) == kFenceInstanceBytes, "the fence instance stride");

struct FenceTypeResources
{
    IDirect3DVertexBuffer9* lowPage = nullptr;
    IDirect3DVertexBuffer9* highPage = nullptr;
    IDirect3DVertexBuffer9* shadowPage = nullptr;
    int32_t                 lowCount = 0;
    int32_t                 highCount = 0;
    int32_t                 shadowCount = 0;
    InstancedModelMesh      high;
    InstancedModelMesh      low;
};

extern FenceMarker                  g_FenceMarkers[kMaxFenceMarkers];
extern int32_t                      g_FenceMarkerCount;      // 16 at start-up
extern bool                         g_FencesChanged;
extern FenceTypeResources           g_FenceTypes[kFenceTypes];
extern ID3DXEffect*                 g_pFenceEffect;
extern IDirect3DVertexDeclaration9* g_pFenceDeclaration;          // model + instance
extern IDirect3DVertexDeclaration9* g_pFenceInstanceDeclaration;  // the instance stream alone

// The entity model of each fence type and the distance below which it is
// drawn at high detail.
extern const int32_t kFenceTypeModels[kFenceTypes];
float GetFenceHighDistance(int type);

// What the markers ask of the world above the terrain: a team's spawn area
// (false when the team has none). Filled by the program; empty in tests that
// set no areas.
struct FenceWorldServices
{
    bool (*m_pfnGetTeamSpawnArea)(int team, float* x, float* z, float* cells);
};
extern FenceWorldServices g_FenceWorldServices;

void GenerateFenceMarkerPositions();
// False (nothing added) when 64 markers exist or the point is refused.
bool AddFenceMarker(float x, float z, int facing, int type);
// The direction and angle (degrees) a marker faces from the point; false for
// an index outside 0..63 or a removed marker.
bool GetFenceFacing(int index, float x, float z, D3DXVECTOR3* direction, float* angle);
bool GetFenceMarkerRemoved(int index);                 // false outside 0..63
void SetFenceMarkerRemoved(int index);                 // ignores an index outside 0..63
void SetFenceMarkerRemovedChecked(int index);
void ResetFenceMarkers();
void UpdateFenceMarkerDistances(int first, int count);
void SetFenceCamera(const D3DXVECTOR3& eye);           // the eye the distances measure from

// The file: ReadFenceMarkers and WriteFenceMarkers log their lines and say
// whether they succeeded. ParseFenceMarkers reads bytes already in memory
// into out (all 64 records) and the count; false leaves both untouched.
bool ReadFenceMarkers(const char* path);
bool WriteFenceMarkers(const char* path);
bool ParseFenceMarkers(const uint8_t* data, size_t size, FenceMarker* out, int32_t* count);

void GenerateFenceCollisionNodes();

// The pages: the first filling, and the three refresh steps of one type.
void FillFenceInstanceBuffers(int type);
void FillShadowFenceInstances(int type);
void FillHighFenceInstances(int type);
void FillLowFenceInstances(int type);
// The page refresh of RenderLowFences (time in ms), on its own.
void RefreshFencePages(double now);

void InitGPUFences();
void ReleaseGPUFences();
void RenderLowFences(CEngineCore* engine, bool shadow);
void RenderHighFences(CEngineCore* engine, bool shadow);
