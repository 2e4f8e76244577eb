// ui/EditorToolPanels.h
//
// The panels of the world editor's tool windows. While its window is the
// topmost, a panel copies the window's boxes, lists, sliders and entries
// into the editor's and the world's settings on every input pass, rewrites
// the sliders' captions with the values they give, and names the editor's
// current tool; so a setting changed elsewhere is overwritten while that
// window has the focus. Some panels also draw: the file-operations hint,
// the Entity Tool's turning preview of the model to place, the map texture,
// the world seen from the last saved camera, the entities browser's
// background, the pathfinding and navigation status.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct MenuPanel;

extern int32_t g_MapViewMode;              // the map texture's view, 0 "Render" .. 7 "Interior"
extern uint8_t g_EditorRealTimeLights;     // "Update Lights In Real-time"
extern float   entityPreviewAngle;         // radians
extern float   entityPreviewZoom;

// What the navigation tool places, and the pathfinding build's own figures.
struct NavigationToolSettings
{
    float   agentSizeScale = 1.0f;
    float   agentSpeedScale = 1.0f;
    float   obstacleScale = 1.0f;
    int32_t nearEntityBuffer = 24;
    float   areaSide = 2000.0f;
    float   buildHeight = 1000.0f;
};
extern NavigationToolSettings g_NavigationToolSettings;

extern const MenuPanel kEditorToolPanels[];
extern const int kEditorToolPanelCount;

// The slider values the panels turn positions into.
int   TileSizeOfSlider(float position);                 // 8..128 in steps of 8
void  TimeOfDayCaption(int hour, int minute, char* out, int size);   // "8:00", "13:45"
// The Entity Tool's preview of a model of the type with its bounding-sphere
// radius: turned by entityPreviewAngle about the vertical, seen from above
// one corner, framed by entityPreviewZoom.
void EntityPreviewMatrices(int type, float radius, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection);
