// world/MainMenuTestHook.h
//
// A test hook for the whole program: when the environment variable
// SKARNHOLD_TEST_MAIN_MENU holds a number of passes (1 to 10000), the first
// world overlay pass enters the main menu through menu action 9 (the main-menu
// window open as a menu screen), so that the frame draws the main-menu scene.
// After that many further overlay passes (two a frame without a headset) it
// logs in how many of them the city had been drawn (the main-menu scene flag
// set) and exits the program the way the console's `exit` does. Without the
// variable it does nothing.
//
// When the frame has no main-menu scene pass installed, the hook installs
// RenderRobots there and says so in the log: the scene can then be seen, and
// the missing installation is not hidden.
//
// Threads: main thread only, from the world overlay pass.
#pragma once

const char kTestMainMenuVariable[] = "SKARNHOLD_TEST_MAIN_MENU";

void RunMainMenuTestHook();
