// ui/OptionsPanels.h
//
// The input steps of the settings windows' panels, run while their window is
// topmost:
// - the video settings applier (kind 35): a new "Texture Quality" choice
//   releases the texture bank's textures so that they load again at that
//   quality; "Terrain Quality" and " Display FPS Counter" are stored; a
//   control it cannot find by its label is skipped;
// - the audio settings (kind 53): the three volume sliders;
// - the brightness and contrast sliders (kind 55): gv_brightness,
//   gv_contrast, gv_filmgrain and gv_saturation;
// - the gameplay settings (kind 73): the crosshair list into gv_cursor_type.
// "Settings.xml" is written only when a stored value changed, never on a
// pass that changed nothing.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

extern const MenuPanel kOptionsPanels[];
extern const int       kOptionsPanelCount;
