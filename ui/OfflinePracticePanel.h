// ui/OfflinePracticePanel.h
//
// The map select of "OFFLINE PRACTICE" (panel kind 32): four cards one above
// the other, the first three the offline modes (Vigilante, Bank Heist, Gang
// War) with their preview pictures, titles and descriptions, the fourth
// "Load Custom Scenario", which does not react. The card under the cursor
// is `hoveredScenario` (-1 off the cards); a held left button on one of the
// first three, more than 500 ms after the window opened, chooses its mode
// and runs menu action 63, which closes the window and starts the game.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

const int    kPracticeCards = 4;
const double kPracticeClickGuardMs = 500.0;

// The card under a point of the screen for a panel at (x, y); -1 for none.
int PracticeCardAt(float x, float y, float pointX, float pointY);

extern const MenuPanel kOfflinePracticePanels[];
extern const int       kOfflinePracticePanelCount;
