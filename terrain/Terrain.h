// terrain/Terrain.h
//
// The GPU terrain: one static object (g_Terrain) that lives for the whole
// run. It owns the terrain's device resources: the four terrain textures
// filled from the map file, the terrain effect (whose road and fence
// techniques the road renderers use as well) and the splatting effect, three
// vertex declarations, the block meshes of four levels of detail and eight
// dynamic instance buffers. Each frame it walks a quadtree of terrain blocks
// with frustum culling and distance-based level of detail, and it keeps the
// frame's frustum planes that entity and portal culling test against.
//
// Terrain unit space runs from 0 to 1 along x and z over the whole height
// field; the terrain world matrix maps it to world metres.
//
// Lifetime: constructed before the program's entry; initialised at every
// world load after OnDestroyDevice; released on device loss and reset and
// rebuilt by the environment reload. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DXEffect.h"

#include <cstdint>
#include <vector>

struct IDirect3DResource9;

const int kTerrainLevels        = 4;    // levels of detail of the block meshes
const int kTerrainSelectionSets = 4;
const int kTerrainBufferSlots   = 2;    // double-buffered instance data
const int kTerrainFrustumPlanes = 6;
const int kMaxTerrainInstances  = 1024; // per selection set and slot
const int kTerrainInstanceBytes = 20;
const int kTerrainVertexBytes   = 12;   // float3 position in unit space
const float kTerrainWorldOffset = -25600.0f;
const float kTerrainWorldBase   = 1000.0f;    // world height of a height sample of 0
const float kTerrainUnitMetres  = 25.0f;      // world metres per sample
const float kTerrainHeightScale = 65.44f;     // TerrainMaxElevation once the height field is set up
const float kTerrainLODDistance = 750.0f;     // after the height field is set up
const float kWorldLODDistance   = 1000.0f;    // after a world is loaded

// The index or vertex mesh of one level of detail.
struct TerrainBlockMesh
{
    IDirect3DResource9* buffer;   // the index or vertex buffer (owned)
    int32_t rows;
    int32_t columns;
    int32_t count;                // vertices, or indices
    uint8_t flag;                 // vertex mesh: has a skirt; index mesh: is a strip
};

// One selected block, the per-instance data of stream 1 (20 bytes).
struct TerrainBlockInstance
{
    float u;
    float v;
    float size;
    float spare[2];   // written as 0
};

// The level-of-detail table: vertices a side, skirt height (0: no skirt).
struct TerrainLevel
{
    int32_t verticesASide;
    float   skirtHeight;
};
const TerrainLevel kTerrainLevelTable[kTerrainLevels] = {
    { 17, 0.925f }, { 9, 0.975f }, { 3, 0.993f }, { 1, 0.0f },
};

// The vertices and the strip indices of one block mesh, as the device
// buffers hold them. A skirted level with n vertices a side has the n x n grid
// at height 1 and a ring of 4n - 4 skirt vertices below it; the strip walks
// the grid row by row (joined by degenerate pairs), then the skirt ring,
// and closes it at the first corner. The one-vertex level is a quad of four
// vertices and the indices 0, 1, 2, 3.
void BuildTerrainBlockVertices(int verticesASide, bool skirt, float skirtHeight, std::vector<float>* xyz);
void BuildTerrainBlockStrip(int verticesASide, std::vector<uint16_t>* indices);

// The quadtree depth for a height field of this width: the doublings from 1
// needed to reach (width - 1) / 16 blocks; 0 while no texture is loaded.
int32_t QuadtreeDepthFor(int32_t width);

class Terrain
{
public:
    ~Terrain();                               // deletes the mesh records
    HRESULT Initialize(IDirect3DDevice9* device);
    HRESULT CheckCapabilities(IDirect3DDevice9* device);
    HRESULT InitializeEffect();               // reloads both effect files
    HRESULT InitializeHeightfield();
    HRESULT SetBlockSize();
    void    OnDestroyDevice();                // releases every device resource
    bool    GenerateTerrainSelfShadowMap();   // false on a resource failure
    int32_t GetInstanceCount() const;         // records of the four sets in slot 0

    IDirect3DDevice9*            device;                  // not owned
    IDirect3DTexture9*           m_pColorHeightMap;       // "ColorRGB_HeightA_Map"
    IDirect3DTexture9*           m_pNormalLightingMap;    // "NormalRGB_LightingA_Map"
    IDirect3DTexture9*           m_pMaskMap;              // "MaskRGBA_Map"
    IDirect3DTexture9*           m_pHeightMap16;          // L16 heights
    IDirect3DTexture9*           m_pSpareTexture;
    ID3DXEffect*                 m_pEffect;
    ID3DXEffect*                 m_pSplattingEffect;
    IDirect3DVertexDeclaration9* m_pStandardDecl;
    IDirect3DVertexDeclaration9* m_pProjectedDecl;
    IDirect3DVertexDeclaration9* m_pInstancedDecl;
    IDirect3DVertexBuffer9*      m_pInstancedDataVBs[kTerrainSelectionSets][kTerrainBufferSlots];
    D3DCAPS9                     m_Caps;
    D3DSURFACE_DESC              m_HeightfieldDesc;       // width and height: the height-field size
    D3DXVECTOR4                  m_LightDir = D3DXVECTOR4(2.0f / 3.0f, -2.0f / 3.0f, 1.0f / 3.0f, 0.0f);
    TerrainBlockMesh*            m_pBlockIndices[kTerrainLevels];   // owned
    TerrainBlockMesh*            m_pBlockVertices[kTerrainLevels];  // owned
    D3DXPLANE                    m_WorldFrustum[kTerrainFrustumPlanes];
    D3DXPLANE                    m_TerrainFrustum[kTerrainFrustumPlanes];
    D3DXMATRIX                   m_matWorld;
    int32_t                      m_QuadtreeDepth;
    int32_t                      m_BlockSize[kTerrainLevels];       // 17, 9, 3, 1

    // Rendering statistics, shown by the HUD.
    int32_t                      m_VisibleTriangles;
    int32_t                      m_DrawCalls;
    int32_t                      m_StatisticsValue;
    double                       m_StatisticsTime;

    float                        m_fLODDistance = 1500.0f;
    uint8_t                      m_bWireframe;
    uint8_t                      m_SpareByte;
    uint8_t                      m_bFrustumCulling = 1;
    int32_t                      m_CulledBlocks;
    int32_t                      m_SpareValue;
    int32_t                      m_InstanceCount[kTerrainSelectionSets][kTerrainBufferSlots];
    int32_t                      m_VirtualTileCount[kTerrainBufferSlots];
    int32_t                      m_CurrentBuffer;     // the slot filled this frame

    D3DXVECTOR3                  m_EyePosition;       // the frame's eye, for the level of detail
    double                       m_LastSelfShadowTime = -1.0e9;   // ms
};

// Selects the blocks of one set into its locked instance buffer (out, room
// for 1024 records) for the slot m_CurrentBuffer.
void SelectTerrainBlocks(Terrain* terrain, float minU, float minV, float maxU, float maxV, int32_t depth,
                         float size, int32_t set, TerrainBlockInstance* out);

// The six planes of a row-vector view-projection matrix (clip depth 0..1):
// left, right, top, bottom, near, far, each normalised.
void ExtractFrustumPlanes(const D3DXMATRIX& matrix, D3DXPLANE* planes);
// True when all eight corners of the box lie behind one plane.
bool IsBoxOutsideFrustum(const D3DXPLANE* planes, float minX, float minY, float minZ, float maxX, float maxY,
                         float maxZ);
// Binds the level-0 mesh with the standard declaration; false when anything
// is missing or a call fails.
bool BindTerrainBlockStreams();

extern Terrain g_Terrain;
