// terrain/ProceduralRocks.h
//
// Procedural rocks grown as a set of cubes by a small L-system: a gene pool of
// rule numbers, five random rules that say which rule each of a cube's eight
// octants follows, and a recursive evolution that subdivides a starting cube
// to a fixed depth. The editor's rock tool and the console command `rocktool`
// regenerate the rock. The settings are shared with the editor's rock tool
// window.
//
// The cubes are meant to be wrapped in a mesh (ShrinkWrapRockMesh: rays from
// a source model's vertices towards the rock, hits pushed out by Perlin
// noise) and drawn with the terrain effect in the world pass and the near
// shadow map. Nothing in the game builds that mesh, so the rock draws
// nothing; UploadProceduralRockMesh copies a built mesh to the device for
// whoever builds one. The rules come from the process's generator and are
// not reproducible.
//
// Debug entities (one box a cube, asked for by gv_debug_procedural_rock_system
// or the editor) are spawned once per generation; the previous generation's
// boxes are removed first. Entities live above the terrain, so the program
// gives the spawn and removal, and the arena test, through g_RockWorldServices.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class CEngineCore;

struct RockSettings
{
    float   rockSize        = 50.0f;
    int32_t evolutionDepth  = 3;
    float   centerX         = -100.0f;
    float   centerZ         = 0.0f;     // the centre's height is always 1523.5
    float   debugEntitySize = 0.05f;
    float   cubeLift        = 0.5f;
    float   noiseDisplacement = 0.45f;
    // The editor's rock tool: the cubes shown as boxes, the longest wrap
    // ray as a fraction of the rock, and where the wrap samples its noise.
    uint8_t skeletonView    = 0;
    float   raycastDistance = 0.25f;
    float   noiseOffset[3]  = { 0.0f, 0.0f, 0.0f };
};

struct RockCube
{
    int32_t rule;
    float   x;
    float   y;
    float   z;
    float   size;
};

struct RockVertex                      // the rock mesh's 48-byte vertex
{
    float position[3];
    float texCoord[2];
    float normal[3];
    float tangent[4];
};
static_assert(sizeof(RockVertex) == 48, "the rock vertex stride");

const int   kRockGenePoolSize  = 200;
const int   kRockRules         = 5;
const int   kRockRuleChildren  = 8;
const int   kMaxEmptyChildren  = 4;
const float kRockCentreHeight  = 1523.5f;
const int   kRockDebugEntityType = 110;

extern RockSettings          g_RockSettings;
extern std::vector<RockCube> g_RockCubes;
extern int32_t               g_RockGenePool[kRockGenePoolSize];
extern int32_t               g_RockRules[kRockRules][kRockRuleChildren];
extern D3DXMATRIX            g_RockTransform;

// The rock mesh in memory and its counts.
struct RockMesh
{
    std::vector<RockVertex>       vertices;
    int32_t                       vertexCount = 0;
    int32_t                       indexCount = 0;
    int32_t                       triangleCount = 0;
    IDirect3DVertexBuffer9*       buffer = nullptr;
    IDirect3DVertexDeclaration9*  declaration = nullptr;
    IDirect3DTexture9*            textures[3] = {};   // colour, normal, specular
};
extern RockMesh g_RockMesh;

struct RockWorldServices
{
    // Spawns a box entity at the point with the size; its slot, or -1.
    int  (*m_pfnSpawnDebugBox)(int type, const D3DXVECTOR3& position, float size);
    void (*m_pfnRemoveDebugBox)(int slot);
    bool (*m_pfnIsArenaLevel)();
};
extern RockWorldServices g_RockWorldServices;

// Resets the rock transform, fills the gene pool and draws the rules.
void PopulateLSystemGenePool();
// Grows one rock from a random rule, then makes its debug entities when
// they are asked for.
void GenerateProceduralRock();
void EvolveRockCell(int rule, float size, float x, float y, float z, int depth, int maximum);
void RegenerateProceduralRock();

void InitProceduralRocks(CEngineCore* engine);
void ReleaseProceduralRocks();
void LoadRockTextures(CEngineCore* engine, int lod);
void RenderProceduralRocks(CEngineCore* engine, bool shadow);

// The nearest hit of the segment on the rock's lifted cubes; false, out
// untouched, when nothing is hit.
bool RaycastRockCubes(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DXVECTOR3* out);
// editorAsks: the editor's rock tool wants the boxes shown.
void CreateRockDebugEntities(bool editorAsks);
int  GetRockDebugEntityCount();

// Wraps the source vertices (positions and texture coordinates, as triangle
// corners) round the rock and appends the result to the rock mesh.
void ShrinkWrapRockMesh(const std::vector<RockVertex>& source, const D3DXVECTOR3& position, float scale);
// Copies the rock mesh in memory into a device buffer; false when there is
// nothing to copy or the buffer cannot be made.
bool UploadProceduralRockMesh(IDirect3DDevice9* device);
