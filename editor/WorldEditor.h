// editor/WorldEditor.h
//
// The world editor is a mode of the running game: menu action 2 enters it and
// menu action 59 leaves it. While g_WorldEditorActive is set the GUI draws the
// editor's menu bar and tool windows straight to the back buffer, the HDR
// frame composes the scene into the editor's perspective view, the headset
// projection keeps the full aspect ratio, and music and the world ambience
// are silent.
//
// The editor's shared state lives here: the current tool (editorTool, which
// the GUI's control pass resets every frame and the topmost tool window
// sets), the physics editor's banner flag, the switches of the View Elements
// and Entity Tool windows' check boxes (their panels write them; the
// viewports, the overlay and the tools read them), and the loaded world's two
// lists of saved cameras, the camera path and the favourite cameras.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

extern uint8_t g_WorldEditorActive;

// Tool numbers (the status line's table, editor/EditorMenuBar.h).
enum EditorTool : int32_t
{
    EDITOR_TOOL_NONE              = -1,
    EDITOR_TOOL_TERRAIN           = 1,
    EDITOR_TOOL_ENTITY            = 2,
    EDITOR_TOOL_FARMLAND          = 3,
    EDITOR_TOOL_FOLIAGE_ADD       = 4,
    EDITOR_TOOL_FOLIAGE_REMOVE    = 5,
    EDITOR_TOOL_GAMEPLAY          = 6,
    EDITOR_TOOL_ROAD_SYSTEM       = 7,
    EDITOR_TOOL_BOUNDING_BOX      = 8,
    EDITOR_TOOL_PATHFINDING       = 9,
    EDITOR_TOOL_BUILDINGS         = 10,
};

extern int32_t editorTool;             // -1: no tool
extern uint8_t g_physicsEditorActive;  // shows the "PHYSICS EDITOR" banner

// Check boxes of the editor's windows, and the panel's toggles. All clear at
// start; the grid lines are cleared on entering the editor.
struct EditorSwitches
{
    // View Elements
    uint8_t displayEntityAABBs;
    uint8_t displayCellsPortals;
    uint8_t displayGameplayTriggers;
    uint8_t displayEntitySelectionBox;
    uint8_t displaySavedWorldCameras;
    uint8_t displayRespawnZones;
    uint8_t displayEntityCenterAxis;
    uint8_t displayLightingDebugLines;
    uint8_t displayResourceClusters;
    uint8_t displayBoundingSpheres;
    uint8_t displayTerrainInTopViewport;
    uint8_t displayCollisionNodes;
    uint8_t displayCapturePointSpheres;
    // the four-view panel's buttons
    uint8_t gridLines;
    uint8_t wireframe;
    uint8_t singleView;
    uint8_t sky;
    // Entity Tool
    uint8_t snapEntityToGround;
    uint8_t randomizeRotation;
    uint8_t debugEntityPosition;
    uint8_t onlyShowBuildings;
    uint8_t canSelectLockedEntities;
    // Procedural Buildings: what the city's debug drawing shows while that
    // window is on top
    uint8_t visualizeCityLots;
    uint8_t visualizeBuildingFootprints;
};
extern EditorSwitches g_EditorSwitches;

// A saved camera: the view position as the engine keeps it (negated), the
// view angles and the view matrix.
struct CameraPathNode
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 angles;
    D3DXMATRIX  view;
};

const int kMaxCameraPathNodes = 256;

struct CameraNodeList
{
    CameraPathNode nodes[kMaxCameraPathNodes];
    int32_t        count;
};
extern CameraNodeList g_CameraPathNodes;
extern CameraNodeList g_FavoriteCameraNodes;

// Appends a node; false, logged, when the list is full.
bool AddCameraNode(CameraNodeList* list, const CameraPathNode& node);

// Empties both lists (the world start and the world's reset).
void ClearEditorCameraLists();

// The menus' game-flow transitions leave the editor's debug views off when
// they move the game on: the terrain's wireframe, the View Elements
// switches of the collision nodes, entity axes and selection box, capture
// spheres, respawn zones, cells and portals, lighting lines and gameplay
// triggers all off; "Snap Entity To Ground" on, "Can Select Locked
// Entities" off; the strategy view back to no order mode.
void ResetEditorViewFlags();
