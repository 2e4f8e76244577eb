// ui/HealthBars.h
//
// The small health bars over the game world's units: for every unit record
// that is active, not of kind 3 and in front of the camera, its position
// 1.4 units up is projected with the transforms the GUI captured this frame
// (ui/GUIFrame.h) and the screen point is written back to the record; a
// unit seen well enough (visibility 5 or more), with its bar switched on and
// not under a GUI window, gets a black bar 17 x 3 pixels with a green bar
// inside it whose width is its health, 0..100 percent of 15 pixels.
//
// CGUI::RenderHealthBars also empties the debug line list, every time it
// runs, and leaves the alpha reference at 136.
//
// The unit records belong to the game world, which sits beside the GUI, so
// they are read through g_HealthBarServices; the program fills it
// (program/GameHooksGUI.cpp) and a test replaces it.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int   kHealthBarUnitRecords  = 300;
const int   kHealthBarHiddenKind   = 3;
const int   kHealthBarMinVisibility = 5;
const float kHealthBarRaise        = 1.4f;

// What a health bar needs of one unit record.
struct HealthBarUnit
{
    uint8_t     active;
    uint8_t     showHealthBar;
    int32_t     kind;
    int32_t     visibility;
    float       healthPercent;
    D3DXVECTOR3 position;
};

struct HealthBarServices
{
    bool (*m_pfnGetUnit)(int index, HealthBarUnit* out);              // false for a record the world lacks
    void (*m_pfnStoreScreenPoint)(int index, float x, float y);
};

extern HealthBarServices g_HealthBarServices;
extern const HealthBarServices kGameHealthBarServices;

// The green bar's width in pixels: health clamped to 0..100, of 15 pixels.
float HealthBarWidth(float healthPercent);
