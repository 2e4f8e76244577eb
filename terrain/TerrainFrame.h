// terrain/TerrainFrame.h
//
// The terrain's front end towards the rest of the game: initialising it for a
// world (InitGPUTerrain, from the world start and the environment reload),
// its per-frame work (RenderTerrainFrame: the shader parameters and the
// block selection, the self-shadow map, the near shadow map, the water, the
// statistics the HUD shows), drawing the selected blocks in the world pass,
// and the console services: the level-of-detail distance (`terrain_lod`) and
// wireframe drawing (`terrain_wireframe`), which the road and rock renderers
// follow as well.
//
// What the terrain needs of the folders above it (the camera, the other
// effects that share its parameters, the near shadow map, the shadow
// casters, the minimap) comes through g_TerrainFrameInputs and
// g_TerrainFrameServices, which the program fills; an empty service is
// skipped, so tests run the terrain alone.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

class CEngineCore;
class Terrain;

// What the frame reads of the camera and the water, set by the program
// before the terrain frame.
struct TerrainFrameInputs
{
    D3DXVECTOR3  eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);   // world position of the eye
    float        pitchDegrees = 0.0f;                   // negative looking down
    float        cameraReferenceHeight = 0.0f;
    float        waterHeight = 0.0f;
    float        waterClipHeight = 1050.0f;
    float        waterDepthScale = 0.15f;
    bool         cameraUnderwater = false;              // the eye is under water (the HDR frame's test)
    D3DXMATRIX   reflect;                               // the water's reflection matrix
    ID3DXEffect* robotEffect = nullptr;                 // the shared object effect
    ID3DXEffect* characterEffect = nullptr;
    ID3DXEffect* buildingEffect = nullptr;
    ID3DXEffect* foliageEffect = nullptr;
    IDirect3DSurface9* projectedDepth = nullptr;        // the shared depth surface of the projected passes
};
extern TerrainFrameInputs g_TerrainFrameInputs;

struct TerrainFrameServices
{
    void (*m_pfnRenderNearShadowMap)();           // the near shadow map of the scene
    void (*m_pfnRenderSelfShadowCasters)();       // entities, low buildings and fence walls in shadow form
    void (*m_pfnGenerateMiniMap)();               // the GUI's minimap from the terrain
};
extern TerrainFrameServices g_TerrainFrameServices;

// The statistics the HUD shows, copied by the frame.
struct TerrainFrameStatistics
{
    int32_t blockSize;
    uint8_t frustumCulling;
    uint8_t wireframe;
    int32_t culledBlocks;
    int32_t quadtreeDepth;
    int32_t visibleTriangles;
    int32_t drawCalls;
    float   statisticsTime;
    int32_t spareValue;
    float   lodDistance;
    double  selectionTimeMs;
};
extern TerrainFrameStatistics g_TerrainFrameStatistics;
extern bool g_TerrainMiniMapRequested;

// The program's fill of g_TerrainFrameInputs before the terrain frame, and
// the world pass's terrain step: the shared effect's constants with the
// terrain frame, the near shadow's entities, then the terrain's blocks
// (program/GameEngineTerrain.cpp).
void FillTerrainFrameInputs();
void RenderTerrainWorldStep();

// Initialises the terrain for a world and loads its map file; a terrain that
// cannot be initialised on a device ends the program as a fatal failure.
void InitGPUTerrain(CEngineCore* engine, const char* binaryWorldFileName);
// The map file's heights and the tables derived from its images, without a
// device and without textures (the dedicated server's terrain); false, with
// the map loader's lines, when the file does not load.
bool LoadWorldStateTables(const char* binaryWorldFileName);
// The engine's map file save and load (the editor's, the world start's):
// the heights, the four images and the navigation set, with the loading
// bar; false, logged, when the file cannot be written or read. Without a
// device the load makes no texture.
bool SaveWorldStateBinary(CEngineCore* core, const char* path);
bool LoadWorldStateBinary(CEngineCore* core, const char* path);
void UpdateGPUTerrain();
void RenderTerrainFrame();
// Draws the blocks selected this frame (set 0) with "GPUTerrainInstanced".
void DrawTerrainBlocks();
// The same blocks' depth from the sun into the bound shadow target (the
// self-shadow map and the near shadow map), placed by the light's matrix.
void DrawTerrainBlocksShadow(const D3DXMATRIX& lightViewProjection);
// The same blocks for the water's reflection and refraction targets: under
// the given view and projection, only the ground above (side 1) or below
// (side -1) the water's clip height.
void DrawTerrainBlocksForWater(const char* technique, const D3DXMATRIX& viewProjection, float side);

// Sets the terrain's level-of-detail distance and prints it; the console
// accepts 100 <= distance < 20000.
void SetTerrainLOD(float distance);

// Toggles wireframe drawing of the terrain and prints the new mode.
void ToggleTerrainWireframe();

// The per-frame shader parameters and sun shadows (terrain/TerrainShadows.cpp).
void UpdateTerrainShaderParameters(Terrain* terrain, double time);

// The near sun shadow's pitch factor and radius.
float NearShadowPitchFactor(float pitchDegrees);
float NearShadowRadius(float eyeHeight, float waterHeight, float cameraReferenceHeight, float pitchDegrees);
float NearShadowFarPlane(float radius);
// Whether the self-shadow map is redrawn now.
bool  SelfShadowMapDue(bool indoor, bool dynamicTimeOfDay, double now, double last);
// The light-direction values (g_Terrain.m_LightDir, w = 1) from the sky's
// sun position: the negated sun direction, unit length; straight down when
// the sun has no position yet.
D3DXVECTOR4 TerrainLightDirection(const D3DXVECTOR3& sunPosition);
