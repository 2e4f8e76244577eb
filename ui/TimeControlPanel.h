// ui/TimeControlPanel.h
//
// The "Time Adjustment" window's panel (kind 18): each input pass the game
// speed follows the window's speed slider (control 0), from 1 at its left
// end to 9 at its right, and the world speed is held at 1.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

extern double g_dGameSpeedFactor;   // 1..9, set by the panel

extern const MenuPanel kTimeControlPanels[];
extern const int       kTimeControlPanelCount;
