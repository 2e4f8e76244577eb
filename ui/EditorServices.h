// ui/EditorServices.h
//
// What the world editor's windows and actions ask of the folders above and
// beside the GUI: the editor's current tool, its camera path and views, the
// spawn-model stepping, the terrain's textures and shape, the virtual
// textures, the roads, the procedural rocks and city and the environment
// cache. The program fills the table (program/GameHooksEditorGUI.cpp); a
// test assigns a table of its own and puts kGameEditorServices back when it
// ends. A null entry does nothing.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct SavedWorldState;

// The procedural rock generator's settings as its tool window shows them.
struct RockToolValues
{
    bool    skeletonView = false;      // the generator's cubes shown as boxes
    float   rockScale = 50.0f;         // 5..100
    float   heightOffset = 0.5f;       // -1..1
    float   cubeSize = 0.05f;          // 0.01..0.5
    float   raycastDistance = 0.25f;   // 0.01..1
    int32_t iterations = 3;            // 2..6
    float   noiseScale = 0.45f;        // 0.01..2
};

struct EditorServices
{
    // The editor.
    void (*m_pfnSetEditorTool)(int tool);
    void (*m_pfnClearCameraPath)();
    void (*m_pfnCenterViewsOn)(float x, float y, float z, float zoom);
    void (*m_pfnSelectNextSpawnModel)();
    void (*m_pfnSelectPreviousSpawnModel)();
    // A switch of the editor's, the navigation builder's or the road
    // drawing's by the label of its check box ("Road Render Style": on for
    // the spline curve); a label without a switch is left.
    void (*m_pfnSetEditorSwitch)(const char* label, bool on);
    bool (*m_pfnGetEditorSwitch)(const char* label);    // false for a label without a switch
    void (*m_pfnUpdateEntityTool)();                   // the Entity Tool window's frame
    const char* (*m_pfnSpawnTypeName)();               // the type INSERT places, as text
    int (*m_pfnEntityType)(int slot);                  // -1 for an empty slot
    void (*m_pfnEntityPosition)(int slot, float* xyz);  // a filled slot's position
    void (*m_pfnSetHoveredEntity)(int slot);           // the entity the views highlight; -1 none
    void (*m_pfnResetNavigationTest)();                // both test-path points unset
    float* (*m_pfnPlacementRadius)();                  // the foliage brush's radius
    // The sky: the fog distance, the storm switch and the moving clock.
    float (*m_pfnGetFogDistance)();
    float (*m_pfnGetStorm)();
    void (*m_pfnSetSky)(float fogDistance, float storm, bool dynamicTime);
    // The terrain: its textures, its shape and the virtual textures drawn from it.
    void (*m_pfnFlushVirtualTextures)();
    void (*m_pfnReleaseTerrainTextures)();
    bool (*m_pfnImportTerrainTextures)(const char* prefix);   // false: refused or no colour file
    float (*m_pfnGetTerrainMaxElevation)();
    void (*m_pfnSetTerrainMaxElevation)(float elevation);
    void (*m_pfnApplyTerrainBlockSize)();
    void (*m_pfnRenderProjectiveTextures)();
    // The roads, the rocks, the city and its cache.
    void (*m_pfnRebuildRoadGeometry)();
    void (*m_pfnInitProceduralRocks)();
    void (*m_pfnPopulateRockGenePool)();
    void (*m_pfnGenerateProceduralRock)();
    void (*m_pfnGenerateProceduralCity)(bool useCachedEnvironment);
    void (*m_pfnPlaceCityEntities)(const SavedWorldState& state);
    void (*m_pfnSaveCachedEnvironment)();
    void (*m_pfnLoadCachedEnvironment)(const char* path);
    // What "Clear Current World" resets beside the entities and the world's
    // settings: the coverage markers and the water points are emptied and
    // the editor's grid lines shown.
    void (*m_pfnClearEditorWorld)();
    // The Entity Tool's preview: the type INSERT places (-1 none), the
    // preview target (made when missing; null without a device), one model
    // drawn into it with the given matrices, and the target let go.
    int (*m_pfnSpawnType)();
    IDirect3DTexture9* (*m_pfnEntityPreviewTexture)();
    void (*m_pfnRenderEntityPreview)(IDirect3DTexture9* target, int type, const D3DXMATRIX& world,
                                     const D3DXMATRIX& view, const D3DXMATRIX& projection);
    void (*m_pfnReleaseEntityPreview)();
    // The world seen from the last saved camera, in the screen rectangle;
    // nothing while no camera is saved.
    void (*m_pfnRenderSavedCameraView)(float left, float top, float right, float bottom);
    void (*m_pfnDrawGraphPanel)(float x, float y);   // the entities browser's background
    // The rock generator: its settings, and its three noise offsets.
    void (*m_pfnGetRockTool)(RockToolValues* out);
    void (*m_pfnSetRockTool)(const RockToolValues& values);
    void (*m_pfnSetRockNoiseOffsets)(float x, float y, float z);
};

extern EditorServices       g_EditorServices;
extern const EditorServices kGameEditorServices;
