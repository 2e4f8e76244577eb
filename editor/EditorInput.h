// editor/EditorInput.h
//
// The editor's own input step, which the engine's input step runs instead of
// the game's while the editor is active: it reads the devices, leaves the
// editor on Escape, opens the console, takes F5 screenshots, hands the mouse
// to the current tool (entity tool, terrain and foliage brushes, navigation
// test tool) while the cursor is over the world, places trigger boxes with B,
// and ends with the GUI's mouse pass, which the engine then does not run
// again.
//
// A trigger box is placed in three clicks, at most one accepted per 250 ms,
// while B is held: the first corner, then the extent on the ground, then the
// height; releasing B abandons the box. The box always has positive half
// extents, centred between the first corner and the cursor, whichever way
// it is dragged.
//
// A screenshot takes the next number whose file does not exist yet
// ("data\screenshots\WorldEditor_Screenshot%d" with any of the extensions the
// device writes), so no earlier screenshot is ever overwritten.
//
// Threads: main thread only.
#pragma once

#include "engine/OrientedBox.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CGameEngine;

const double kTriggerClickMs = 250.0;
const double kEditorMessageMs = 1000.0;
const int    kMaxScreenshotNumber = 100000;

struct TriggerBoxPlacement
{
    int32_t     step;          // -1 idle, 0 first corner placed, 1 height being set
    D3DXVECTOR3 firstCorner;
    OrientedBox box;
    double      lastClick;
};
extern TriggerBoxPlacement g_TriggerBoxPlacement;

void HandleEditorInput(CGameEngine& engine);

// The input step's tool part, with the cursor it read: the pick is taken
// under the cursor as it is now (PickUnderEditorCursor), then the current
// tool runs while the cursor is over the world, and B places trigger boxes
// while it is over no window.
void UseEditorTools(CGameEngine& engine, const POINT& cursor, double now);

// One frame of the trigger-box placement with B held (`held`) at the picked
// point p; `click` is the left button. Returns true when a trigger was added.
bool UpdateTriggerBoxPlacement(bool held, bool click, const D3DXVECTOR3& p, double now);

// The smallest number n from 0 whose screenshot file exists under no
// extension; -1 when every number up to the limit is taken.
int NextEditorScreenshotNumber();
