// ui/GangOrderPanel.h
//
// The strategy view's panels for commanding gangsters: the order panel at
// the left edge (twelve order buttons in three columns of four, growing and
// brightening while the cursor is over it, an area drag on the ground for
// the area orders, and a help text beside the cursor that also tells who
// holds the territory of the building under it), and a row of five command
// tabs at the lower right. Both draw in the HUD's two passes (0 pictures, 1
// texts). Nothing draws them yet; the GUI's mouse pass reads the chosen
// order (its world clicks wait while one is chosen) and starting or leaving
// a game clears the tabs.
//
// Threads: main thread only. Times are engine milliseconds.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CGUI;

const int kGangOrders = 12;
const int kCommandTabs = 5;

extern int32_t     g_iGangOrder;          // -1 none
extern int32_t     g_iGangOrderHover;     // -1 none
extern uint8_t     g_bGangAreaDrag;
extern D3DXVECTOR3 g_vGangAreaStart;
extern float       g_fGangAreaHalf[2];    // x and z, 10..200
extern float       g_fGangPanelScale;     // 0.5..1
extern int32_t     g_iGangPanelAlpha;     // 150..255
extern int32_t     g_iSelectedCommandTab; // -1 none
extern int32_t     g_iHoveredCommandTab;  // -1 none

void RenderGangOrderPanel(CGUI& gui, int pass);
void RenderCommandTabs(CGUI& gui);

// An area order's half size for a drag reaching `distance` from its start.
float GangAreaHalfSize(float distance);
// True for the orders given by dragging an area on the ground.
bool IsAreaOrder(int32_t order);
// The text beside the cursor over a building: its territory's owner (-1
// none) against the local gang; the colour of the owner's gang.
const char* TerritoryText(int32_t owner, int32_t localGang, bool basement, D3DCOLOR* colour);
