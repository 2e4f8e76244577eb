// ui/OptionsPanels.h
//
// The input steps of the settings windows' panels, run while their window is
// topmost:
// - the video settings applier (kind 35): a new "Texture Quality" choice
//   releases the texture bank's textures so that they load again at that
//   quality; "Terrain Quality" and " Display FPS Counter" are stored; a
//   control it cannot find by its label is skipped;
// - the audio settings (kind 53): the three volume sliders, and the sound
//   device's name, whether it started and its speaker layout;
// - the brightness and contrast sliders (kind 55): gv_brightness,
//   gv_contrast, gv_filmgrain and gv_saturation;
// - the gameplay settings (kind 73): the crosshair list into gv_cursor_type,
//   and the chosen crosshair's picture.
// "Settings.xml" is written when a stored value changed (a volume once its
// slider is let go, or when the window closes while it is still held),
// never on a pass that changed nothing.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

// The speaker layout the audio panel shows for a device's channel count.
const char* SpeakerLayoutText(int channels);

extern const MenuPanel kOptionsPanels[];
extern const int       kOptionsPanelCount;
