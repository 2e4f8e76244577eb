// city/RoadMeshes.h
//
// The road and ground-surface meshes: the city's roads and the ground between
// its buildings are triangle meshes of their own, laid on the ground and
// drawn with the terrain's road techniques. Two builders make them once per
// world by stamping small piece models along the road curves and lot
// outlines and by copying lot triangles:
//
//   - Create3DRoadVertexBuffers: the 3D road, the corners and sidewalks, the
//     road intersections and the road extras, from the road tables
//     (city/RoadSystem.h). While it lays the road and junction pieces it
//     appends every road-surface triangle to RoadSurfacePoints, from which
//     the city cuts its lots; it appends again on every build, until the
//     road tables are emptied.
//   - CreateGroundSurfaceVertexBuffers: road alleys, grass, plazas, parking
//     lots and four fence types, from the city lots (city/CityLots.h).
//
// Each builder walks its input twice: the first pass counts the vertices of
// every buffer, each buffer is then created with room for its count plus 16
// ((count + 16) x 48 bytes, write-only, default pool) and locked, and the
// second pass writes. The second pass never writes more vertices into a
// buffer than the first pass reserved: a vertex past the reservation is
// dropped, counted in `refused` and reported once per buffer. The 3D road is
// drawn through its draw calls (one per road); every other buffer's count is
// set to the vertices actually written.
//
// Piece models are level of detail 0 of the entity model table
// (pEntityModels) at fixed numbers (kRoadPieceModel...), read as their
// unrolled triangle-list vertices with each vertex's group number. A missing
// model lays none of its pieces. Without a device no declaration or buffer is
// made and nothing is written, but the road builder still fills
// RoadSurfacePoints so that the city can be cut without rendering. A buffer
// whose creation fails is logged and left out; the build goes on.
//
// Buffers live until the next build or release (device reset, world start,
// environment reload). Main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

// The vertex of every buffer here: 48 bytes on stream 0.
struct RoadVertex
{
    float position[3];
    float texCoord[2];
    float normal[3];
    float tangent[4];
};
static_assert(sizeof(RoadVertex) == 48, "the road vertex declaration's stride");

enum RoadMeshBufferId : int
{
    ROAD_MESH_3D_ROAD      = 0,
    ROAD_MESH_CORNERS      = 1,    // corners and sidewalks
    ROAD_MESH_INTERSECTION = 2,
    ROAD_MESH_EXTRAS       = 3,
    ROAD_MESH_ALLEY        = 4,
    ROAD_MESH_GRASS        = 5,
    ROAD_MESH_PLAZA        = 6,
    ROAD_MESH_PARKING      = 7,
    ROAD_MESH_FENCE_0      = 8,    // the wall round the land outside the roads
    ROAD_MESH_FENCE_1      = 9,    // the park fences
    ROAD_MESH_FENCE_2      = 10,
    ROAD_MESH_FENCE_3      = 11,
    ROAD_MESH_BUFFERS      = 12,
};
const int kRoadMeshFirstGround = ROAD_MESH_ALLEY;
const int kFenceTypes          = 4;
const int kRoadMeshSpareVertices = 16;

// Piece models (entity model numbers).
const int kRoadPieceModel        = 233;
const int kJunctionCornerModel   = 234;
const int kJunctionPieceModel    = 235;
const int kSidewalkStripModel    = 245;
const int kCrossingModel         = 246;
const int kStreetExtrasModel     = 247;
const int kFencePostModel        = 253;
extern const int kFencePanelModels[kFenceTypes];   // 251, 252, 251, 251

const int kStreetExtraKinds = 5;   // groups 0..4 of the street-extras model
const int kStreetExtraVertices = 6;

struct RoadMeshBuffer
{
    IDirect3DVertexBuffer9* buffer   = nullptr;
    int32_t                 count    = 0;   // vertices to draw
    int32_t                 reserved = 0;   // counted by the first pass
    int32_t                 written  = 0;   // written by the second pass
    int32_t                 refused  = 0;   // second-pass vertices beyond the reservation
    RoadVertex*             locked   = nullptr;
};

// One per road: the 3D road is drawn a road at a time.
struct RoadDrawCall
{
    int32_t firstVertex;
    int32_t triangleCount;
    int32_t enabled;
};

extern RoadMeshBuffer               g_RoadMeshBuffers[ROAD_MESH_BUFFERS];
extern std::vector<RoadDrawCall>    g_RoadDrawCalls;
extern IDirect3DVertexDeclaration9* g_pRoadVertexDeclaration;
extern const D3DVERTEXELEMENT9      kRoadVertexElements[5];

// How a buffer is made; tests put a failing maker here.
typedef HRESULT (*RoadMeshBufferMaker)(IDirect3DDevice9* device, uint32_t length, IDirect3DVertexBuffer9** buffer);
extern RoadMeshBufferMaker g_pMakeRoadMeshBuffer;

void Create3DRoadVertexBuffers();
void CreateGroundSurfaceVertexBuffers();
void Release3DRoadVertexBuffers();
void ReleaseGroundSurfaceVertexBuffers();
void ResetRoadWidth();   // the road width value to 110

// The piece stamps of the writing pass. Each writes the piece's vertices
// into the buffer and returns how many it wrote: none without a device (the
// buffer unlocked) or without the model, and none past the reservation.
// The counting pass adds the vertex counts itself (PieceVertexCount).
int PieceVertexCount(int model);                 // 0 when the model is missing
int PieceGroupVertexCount(int model, int group); // the vertices of one group
int AppendRotatedModelTriangles(int buffer, const D3DXVECTOR3& position, float scale, float angleDegrees, int group);
int AppendStretchedModelTriangles(int buffer, const D3DXVECTOR3& start, const D3DXVECTOR3& end, int model,
                                  float width, float vScale);
int AppendRotatedGroundTriangles(int buffer, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                 float flatScale, float upScale);
int AppendStretchedGroundTriangles(int buffer, const D3DXVECTOR3& start, const D3DXVECTOR3& end, int model,
                                   float width, float height, float uScale);
