// render/Spectator.h
//
// Spectator mode: a player who does not take part flies the global camera
// freely over the world. The engine's input step runs UpdateSpectator once a
// frame while the mode is on: with a GUI window or the next-game screen up it
// only keeps the cursor free; otherwise it re-centres the cursor, runs the
// global camera's input and movement and copies it into the view.
//
// g_bForceViewRefresh asks the next view update to rebuild the visible city
// tiles; entering and leaving the mode set it.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

void UpdateSpectator();

extern uint8_t g_bForceViewRefresh;
