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

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct IDirect3DResource9;

const int kTerrainLevels        = 4;    // levels of detail of the block meshes
const int kTerrainSelectionSets = 4;
const int kTerrainBufferSlots   = 2;    // double-buffered instance data
const int kTerrainFrustumPlanes = 6;
const int kMaxTerrainInstances  = 1024; // per selection set and slot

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

class Terrain
{
public:
    HRESULT InitializeEffect();               // reloads both effect files
    void    OnDestroyDevice();                // releases every device resource
    bool    GenerateTerrainSelfShadowMap();   // false on a resource failure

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
};

extern Terrain g_Terrain;
