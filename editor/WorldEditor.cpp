/*
 * Defines the world editor's shared state and three helpers. One appends a saved camera to a
 * fixed-size list, one empties both camera lists, and one turns the editor's debug views off and
 * restores the entity tool's defaults.
 */
#include "editor/WorldEditor.h"

#include "engine/Console.h"
#include "terrain/Terrain.h"
#include "ui/StrategyView.h"

uint8_t g_WorldEditorActive = 0;
int32_t editorTool = EDITOR_TOOL_NONE;
uint8_t g_physicsEditorActive = 0;
EditorSwitches g_EditorSwitches = {};
CameraNodeList g_CameraPathNodes = {};
CameraNodeList g_FavoriteCameraNodes = {};

bool AddCameraNode(CameraNodeList* list, const CameraPathNode& node)
{
    // A negative count is treated as full as well, so the write below never indexes outside nodes.
    // At a count of 256 the node is dropped, a line is printed and false is returned.
    if (list->count < 0 || list->count >= kMaxCameraPathNodes)
    {
        g_Console.Printf("WorldEditor::[The camera list is full (%d nodes); the camera is not saved]",
                         kMaxCameraPathNodes);
        return false;
    }
    list->nodes[list->count++] = node;
    return true;
}

void ClearEditorCameraLists()
{
    g_CameraPathNodes.count = 0;
    g_FavoriteCameraNodes.count = 0;
}

void ResetEditorViewFlags()
{
    g_Terrain.m_bWireframe = 0;
    EditorSwitches& s = g_EditorSwitches;
    s.displayCollisionNodes = 0;
    s.displayEntityCenterAxis = 0;
    s.displayEntitySelectionBox = 0;
    s.displayCapturePointSpheres = 0;
    s.displayRespawnZones = 0;
    s.displayCellsPortals = 0;
    s.displayLightingDebugLines = 0;
    s.displayGameplayTriggers = 0;
    s.snapEntityToGround = 1;
    s.canSelectLockedEntities = 0;
    g_iOrderMode = kNoOrderMode;
}
