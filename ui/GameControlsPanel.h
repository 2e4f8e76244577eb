// ui/GameControlsPanel.h
//
// The "Game Controls" window's panel (kind 52): the mouse options follow the
// window's "Mouse Sensitivity" slider (control 3, 0.01 per slider unit, its
// label showing the value) and "Invert Mouse Y-Axis" box (control 4), and
// the key table lists every binding in four sections, fixed rows in a darker
// grey, remappable ones lighter and lit under the cursor.
//
// The table scrolls with the thumb right of it (0..256 thumb pixels, 2.11
// list pixels each) inside a 310 x 310 clip. A double click on a remappable
// row (the second press 75 to 200 ms after the first on the same row) makes
// that action wait for a key: its key column reads "PRESS KEY TO SET..."
// and the row pulses red until the input layer takes a key (Escape and the
// console key cancel). The clicks are counted by presses of the button, so
// holding it down over slow frames never starts a rebinding.
//
// The scroll position survives closing the window; opening it sets no
// action waiting. Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

#include <cstdint>

const int   kKeyHelpScrollMax = 256;
const float kKeyHelpScrollStep = 2.11f;
const char* const kPressKeyText = "PRESS KEY TO SET...";

extern int32_t keyHelpScroll;     // 0..256
extern uint8_t keyHelpDragging;   // the thumb is being dragged
extern int32_t keyHelpDragY;      // the cursor's y at the drag's last frame
extern double  keyRowClickTime;   // ms of the last press on a remappable row
extern int32_t keyRowClicked;     // that row's action, -1 none

// The whole list with its top-left corner at (x, y); the sprite pass draws
// the backgrounds and takes the thumb drag and the row clicks, the text pass
// the texts.
void DrawKeyBindingHelp(CGUI& gui, int x, int y, bool textPass);

extern const MenuPanel kGameControlsPanels[];
extern const int       kGameControlsPanelCount;
