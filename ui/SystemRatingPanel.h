// ui/SystemRatingPanel.h
//
// The "SYSTEM RATING" window's panel (kind 58): the video memory as a
// rating out of 10 (4000 MB and more is 10, less than 400 MB still 1), a
// bar from red to green as long as the rating, and the text
// "%0.1f out of 10" under it. With gv_force_low_quality set the memory
// counts as none.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

// The rating 0.1..1.0 for a video memory in megabytes.
float SystemRating(double videoMegabytes);

extern const MenuPanel kSystemRatingPanels[];
extern const int       kSystemRatingPanelCount;
