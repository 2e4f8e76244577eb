// terrain/Water.h
//
// The world's water: one vertex buffer of ocean quads (over every terrain
// block with ground below the water height) and of the building groups named
// "*water", a matching list of water triangles for the one under-water test
// that physics, entities and rendering share, the water textures with the
// planar reflection and refraction targets, and a dynamic cube map of the
// surroundings rendered after every present.
//
// The textures and targets are created on entering the game and rebuilt
// around a device reset. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>
#include <vector>

// The water's texture slots; ClearWaterTexturePointers empties them all.
enum WaterTextureSlot
{
    kWaterRainNormal,
    kWaterSeaFoam,
    kWaterRipple,
    kWaterNoise,
    kWaterFresnel,
    kWaterScreenSpaceReflection,
    kWaterRainGround,
    kWaterSnowGround,
    kWaterReflectionTarget,
    kWaterRefractionTarget,
    kWaterTextureSlots
};

struct WaterVertex               // 52 bytes
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    D3DCOLOR    colour;
    D3DXVECTOR2 texture[3];      // only the first pair is written
};

extern IDirect3DTexture9*       g_WaterTextures[kWaterTextureSlots];
extern std::vector<D3DXVECTOR3> WaterPhysicsTriangles;   // three points per triangle

// Set for a measure or a picture of the frame without the water: the
// water's draw then does nothing.
extern bool  g_bWaterDrawSkipped;

extern float WaterSurfaceHeight;     // the mean height of the water vertices; the water clip height
extern float WaterDepthScale;        // "gWaterDepthScaleValue"
extern float g_CoastlineWaterSize;   // "gCoastlineWaterSize"

// The world's water settings (the saved world state), read by the
// generation.
struct WaterWorldSettings
{
    int32_t waterHeight = 1050;      // a world height
    bool    hasWaterPlane = false;   // ocean quads are generated
    bool    arenaLevel = false;      // keeps the arena depth scale
};

// One "*water" group of a building's model: its triangles' corners in model
// space, three a triangle, and the entity's placement.
struct ModelWaterGroup
{
    int32_t                  slot;
    int32_t                  group;
    D3DXMATRIX               orientation;
    D3DXVECTOR3              position;
    std::vector<D3DXVECTOR3> corners;
};

// What the water reads above its layer, filled by the program: the world's
// settings, and the water groups of every building entity's model in slot
// order. An empty entry reads as no plane and no groups.
struct WaterServices
{
    WaterWorldSettings (*m_pfnWorldSettings)();
    void (*m_pfnGatherModelWaterGroups)(std::vector<ModelWaterGroup>* groups);
};
extern WaterServices g_WaterServices;

// The water shader's plane height, 1523.5.
float GetWaterShaderHeight();

// The left-handed view of one face (0 to 5: +x, -x, +y, -y, +z, -z) of a cube
// map centred on (x, y, z).
D3DXMATRIX SetCubeMapFaceView(int face, float x, float y, float z);

// Fills the water vertex buffer and the triangle list.
void GenerateWaterVertexBuffer();

// True when y lies below all three corners of a water triangle whose x-z
// outline holds (x, z); *height becomes the mean corner height, otherwise it
// is left unchanged.
bool IsPointUnderWater(float x, float y, float z, float* height);

// Loads the water textures and creates the reflection targets and depth
// surface; releases them again (the cube map too) and empties the slots.
void CreateWaterResources();
void ReleaseWaterResources();
void ClearWaterTexturePointers();

extern IDirect3DSurface9* g_pWaterDepthSurface;      // 512 x 512 D16, the reflection's depth
extern float              g_WaterTextureScales[4];   // 1.0 after ClearWaterTexturePointers

// The mirror matrices about the water plane (normal up, normal down), read by
// the reflection variants of the landscape and entity passes.
extern D3DXMATRIX g_matWaterReflect;
extern D3DXMATRIX g_matWaterReflectUnder;

// What the reflection draws above this layer, filled by the program: the
// entities' reflection pass into the bound reflection target, whether the
// main menu's scene is shown (then nothing is drawn), the ground's wetness
// from the weather (the pass runs only above 0) and the fence walls under
// the frame's (mirrored) view. Empty entries draw nothing and read as no
// menu and dry ground.
struct WaterReflectionServices
{
    void (*m_pfnDrawEntityReflections)();
    bool (*m_pfnMainMenuShown)();
    float (*m_pfnGroundWetness)();
    void (*m_pfnDrawFenceReflections)();
};
extern WaterReflectionServices g_WaterReflectionServices;

// Whether the reflection and refraction targets hold this world's picture:
// set by the reflection pass that drew them, cleared when the ground dries
// or the targets are made again. The water reads them only while set.
extern bool g_bWaterTargetsDrawn;

// The sky colour the reflection is cleared to: SkyColor moved toward 128/255
// by the larger of the rain and snow amounts, as 8-bit channels.
D3DXCOLOR WaterReflectionClearColour(const D3DXCOLOR& sky, float rain, float snow);

// Draws the mirrored world (sky, the ground above the water, 3-D foliage,
// buildings, fence walls and entities in their reflection variants) into
// the reflection target, and the ground under the water seen from the eye
// into the refraction target: the frame's water reflection pass. With the
// eye under the water the reflection holds the ground below the water
// mirrored and the refraction the ground above it. It runs only while the
// ground is wet; nothing happens while a window is open or before the
// targets exist.
void GenerateWaterReflectionTexture();

// The water render group's triangles with the shared effect's water
// technique for the eye's side of the surface (the engine's RenderWater,
// called by the terrain frame); nothing with fewer than three vertices.
class CEngineCore;
void RenderWater(CEngineCore* core, IDirect3DTexture9* dataMap);

// The water's plane at the height as one quad over the whole world, with the
// shared effect's "RenderWaterPostProcess", into the bound target: the early
// depth pass's water. A failing technique or begin is returned.
HRESULT RenderWaterPostProcessQuad(float height);

// What the cube map draws and places above this layer, filled by the
// program: the road layers and fence walls in their cube-map form, the GPU
// entities and humans into the bound face, whether the game is connected to
// a server, and the reflection test entity (type 264): spawned at a point
// (its slot, or -1), removed, and its position (false once its slot no
// longer holds it). Empty entries draw nothing and place nothing.
struct WaterEnvMapServices
{
    void (*m_pfnDrawCubeRoads)();
    void (*m_pfnDrawCubeEntities)(IDirect3DSurface9* face);
    bool (*m_pfnConnected)();
    int32_t (*m_pfnSpawnTestEntity)(const D3DXVECTOR3& position);
    void (*m_pfnRemoveTestEntity)(int32_t slot);
    bool (*m_pfnEntityPosition)(int32_t slot, D3DXVECTOR3* position);
};
extern WaterEnvMapServices g_WaterEnvMapServices;

// Renders the dynamic environment cube map; called after every present. With
// saveFlag the cube is written to "data\cache\dynamic_cubemap_output.dds"
// at most once a second.
void RenderToEnvMap(bool saveFlag);
extern IDirect3DCubeTexture9* g_pDynamicCubeTexture;   // 128 per face, null while unused
extern IDirect3DSurface9*     g_pCubeDepthSurface;     // 128 x 128 D16, the cube's depth
extern int32_t                g_ReflectionTestEntity;  // the test entity's slot, -1 none
void ReleaseEnvironmentCube();

// The occlusion surface: a 320 x 240 target of the back buffer's format with
// a D16 depth surface. Made, cleared and released on request; nothing in the
// game asks for it.
struct WaterOcclusionServices
{
    int32_t (*m_pfnFlaggedCellCount)();   // the visibility cells flagged this frame
};
extern WaterOcclusionServices g_WaterOcclusionServices;
HRESULT CreateOcclusionRenderSurface();
void    RenderOcclusionQueries();
void    ReleaseOcclusionResources();
extern IDirect3DTexture9* g_pOcclusionTexture;
extern IDirect3DSurface9* g_pOcclusionSurface;
extern IDirect3DSurface9* g_pOcclusionDepthSurface;
