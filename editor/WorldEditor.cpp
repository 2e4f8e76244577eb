#include "editor/WorldEditor.h"

#include "engine/Console.h"

uint8_t g_WorldEditorActive = 0;
int32_t editorTool = EDITOR_TOOL_NONE;
uint8_t g_physicsEditorActive = 0;
EditorSwitches g_EditorSwitches = {};
CameraNodeList g_CameraPathNodes = {};
CameraNodeList g_FavoriteCameraNodes = {};

bool AddCameraNode(CameraNodeList* list, const CameraPathNode& node)
{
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
