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

struct SavedWorldState;

struct EditorServices
{
    // The editor.
    void (*m_pfnSetEditorTool)(int tool);
    void (*m_pfnClearCameraPath)();
    void (*m_pfnCenterViewsOn)(float x, float y, float z, float zoom);
    void (*m_pfnSelectNextSpawnModel)();
    void (*m_pfnSelectPreviousSpawnModel)();
    // A switch of the editor's by the label of its check box; a label the
    // editor keeps no switch for is left.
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
};

extern EditorServices       g_EditorServices;
extern const EditorServices kGameEditorServices;
