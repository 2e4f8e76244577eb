// ui/MainMenuPanel.h
//
// The full-screen main menu (panel kind 56, window "Main Menu"): the entries
// from the main-menu atlas in the middle of the screen, the game's logo over
// them, and a darkening over everything while another window is open (the
// main menu is the first window drawn).
//
// The atlas holds seven slots, one 64-pixel row each: 0 offline practice,
// 1 online play, 2 (never shown), 3 options, 4 "World Editor", 5 credits,
// 6 quit; the right half of a row is its highlighted look. Slot 4 shows only
// while gv_enable_map_editor is at least 1, between "Options" and
// "Credits", and enters the world editor; otherwise five entries show.
//
// Input, taken in the sprite stage every refresh: the cursor highlights the
// entry under it; Down and Up (or the pad's D-pad) step the highlight with
// wrap-around, at most one step per 250 ms; Backspace (or the pad's Back)
// closes every window but the main menu; Enter (or the pad's A or Start)
// or a held left button over the highlighted entry runs its action, only
// while the main menu is the one window open and more than 150 ms after
// the last GUI click.
//
// The early-access notice's panel (kind 81) is drawn here too: its picture
// and the bar under it.
//
// Threads: main thread only.
#pragma once

#include "ui/MenuPanelState.h"

const int kMainMenuSlots = 7;

// The entries shown, top to bottom, as atlas slots; the count is returned.
int MainMenuShownSlots(int* slots);
// The action a slot runs; 0 for the slots that run nothing (2, and 4
// without the editor), -1 for a slot above 6 (logged on the console).
int MainMenuSlotAction(int slot);
// One step of the highlight over `count` entries, wrapping.
int StepMainMenuHighlight(int highlight, bool down, int count);

extern const MenuPanel kMainMenuPanels[];
extern const int       kMainMenuPanelCount;
