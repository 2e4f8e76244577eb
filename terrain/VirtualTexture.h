// terrain/VirtualTexture.h
//
// The terrain's virtual texturing: the ground layers are splatted into a
// diffuse and a normal atlas, one tile at a time, from the terrain's colour,
// normals, mask and projected textures. The system owns the atlases, the list
// of tile records, the tile quad and its buffers, and the layer textures; the
// road, ground and rock renderers sample them.
//
// A tile record is free (state 0) or requested (state 1). Each frame the
// terrain walks its quadtree (RequestVirtualTextureTiles) and every leaf of
// the requested set becomes a requested record: the record already showing
// that corner and size is kept alive, else the first free record from index 1
// takes it. Record i owns the atlas cell i (row-major, tile size pixels a
// side), so its atlas position never changes while it lives. The update
// (UpdateVirtualTextureSystem) ages the records, a record requested in two
// ageing steps without being asked for again going free, and splats at most
// gv_virtual_texture_update_limit due tiles (never drawn, or drawn more than
// 10 s ago) in one instanced pass that writes both atlases at once. Each
// walk's output holds at most 1024 leaves; further leaves are dropped.
//
// The splat draws without a depth surface: the shared projected depth
// surface is smaller than the larger atlases, and the splat needs no depth.
// The layers other than the grass are bound to one neutral grey texture,
// which the splat effect reads as "no detail".
//
// Initialised at every world load, flushed by map loading and the editor,
// released on device reset and teardown. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class CEngineCore;

struct VirtualTextureTile
{
    uint8_t state;            // 1 requested (dirty), 0 free
    double  lastRenderTime;   // milliseconds
    int64_t spare;
    int32_t age;
    int32_t atlasX;
    int32_t atlasY;
    float   tileX;            // terrain unit space
    float   tileY;
    float   tileSize;
    int32_t flag;             // only records with 0 are found
};

extern std::vector<VirtualTextureTile> g_VirtualTextureTiles;

// One parameter set of the atlases, chosen by gv_virtual_texture_detail_level
// truncated to an integer.
struct VirtualTextureParameters
{
    int32_t set;
    int32_t width;
    int32_t height;
    int32_t tileSize;
};
VirtualTextureParameters ChooseVirtualTextureParameters(float detailLevel);

// One leaf of the request walk and one instance of the update (20 bytes:
// the tile's corner and size in terrain unit space, its atlas corner in
// pixels).
struct VirtualTextureRequest
{
    float u, v, size;
};
struct VirtualTextureInstance
{
    float tileX, tileY, tileSize;
    float atlasX, atlasY;
};
static_assert(sizeof(VirtualTextureInstance) == 20, "the tile update stride");

const int    kVirtualTextureSets        = 4;
const int    kMaxVirtualTextureRequests = 1024;   // per set's output
const int    kVirtualTextureLayers      = 6;
const int    kVirtualTextureKinds       = 3;      // colour, normal, specular
const double kVirtualTextureRedrawMs    = 10000.0;
const int    kVirtualTextureQuadPixels  = 128;

enum VirtualTextureLayer
{
    VT_LAYER_GRASS = 0,
    VT_LAYER_CRACKED_GROUND,
    VT_LAYER_GROUND_PEBBLES,
    VT_LAYER_SHEER_ROCK_FACE,
    VT_LAYER_ROCK_WALL,
    VT_LAYER_COVERAGE_BLEND,
};

void InitializeVirtualTextureSystem(CEngineCore* engine);
// Releases the atlases, layer textures, declarations and buffers and clears
// every tile record.
void ReleaseVirtualTextureSystem();
void FlushVirtualTextures();
int  CountDirtyVirtualTextureTiles();
int  FindVirtualTextureTile(float x, float y, float size);   // -1 when none
int  FindFreeVirtualTextureTile();                           // from index 1; -1 when none
void ClearVirtualTextureTile(int index);
// The ageing step of the update, on its own.
void AgeVirtualTextureTiles();
// Turns one leaf into a requested record; the record's index, or -1 when
// every record is taken.
int  RequestVirtualTextureTile(float u, float v, float size);

// The walk of one level set; leaves go to out (room for 1024) and are
// counted in the set's request count.
void RequestVirtualTextureTiles(float minU, float minV, float maxU, float maxV, float size, float level,
                                int32_t set, VirtualTextureRequest* out);
int  GetVirtualTextureRequestCount(int set);
void ResetVirtualTextureRequestCounts();
// The terrain frame's step: walks the nearest set from the whole terrain and
// turns its leaves into requested records.
void RequestFrameVirtualTextureTiles();

// Splats the due tiles into both atlases. beginScene: wrap the pass in
// BeginScene and EndScene. The number of tiles written, 0 when nothing ran.
int  UpdateVirtualTextureSystem(CEngineCore* engine, bool beginScene);
// One splat pass over the level-0 terrain block with the given matrix.
void GenerateProcedurallySplattedTexture(const D3DXMATRIX& matrix, float biasU, float biasV, float scale);

// The diffuse atlas's clear colour: the sky's ambient colour, each channel
// at least 0.001, opaque.
D3DXCOLOR VirtualTextureClearColour(const D3DXCOLOR& ambient);

// Accessors.
IDirect3DTexture9* GetVirtualTextureAtlas(int index);   // 0 diffuse, 1 normal
int  GetVirtualTextureAreaTimes8();
int  GetVirtualTextureTileSize();
int  GetVirtualTextureTileCountTimes8();
VirtualTextureParameters GetVirtualTextureParameters();
IDirect3DTexture9* GetVirtualTextureLayer(int layer, int kind);
