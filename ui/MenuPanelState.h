// ui/MenuPanelState.h
//
// The GUI-wide values the front-end panels share, one instance each: the
// main menu's highlighted entry and its key and cue pacing, the card under
// the cursor in "OFFLINE PRACTICE" with the chosen offline mode and the time
// that window opened, and the time the credits opened. The menu actions set
// the opening times; the panels read them. Main thread only.
#pragma once

#include <cstdint>

extern int32_t mainMenuHighlight;    // 0..4
extern double  mainMenuKeyTime;      // ms of the last keyboard or pad step
extern double  mainMenuCueTime;      // ms of the last highlight-change cue
extern int32_t hoveredScenario;      // -1 none
extern int32_t practiceGameMode;     // 0 Vigilante, 1 Bank Heist, 2 Gang War
extern double  practiceWindowTime;   // ms when "OFFLINE PRACTICE" opened
extern double  creditsStartTime;     // ms when the credits opened
