// ui/CreditsPanel.h
//
// The "Credits" window's panel (kind 71): the lines of "Credits.dat" scroll
// upwards at 25 pixels a second inside the window's text area, starting
// 440 pixels below its top when the credits open. Each line is centred,
// with a soft shadow one pixel to its left; a line that starts with "*" is
// a heading, drawn without the star in the heading font and in white, the
// others in the body font a little transparent.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

const double kCreditsPixelsPerMs = 0.025;

extern const MenuPanel kCreditsPanels[];
extern const int       kCreditsPanelCount;
