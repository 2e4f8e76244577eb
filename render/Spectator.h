// render/Spectator.h
//
// Spectator mode: a player who does not take part flies the global camera
// freely over the world. The menu's "Spectate" action enters the mode and
// "Join Game" leaves it; both build the global camera anew and ask the next
// view update to rebuild the visible city tiles (g_bForceViewRefresh).
// Entering again while on starts over from the spectator's start point.
//
// The engine's input step runs UpdateSpectator once a frame while the mode
// is on: with a GUI window or the next-game screen up it only keeps the
// cursor free; otherwise it re-centres the cursor, runs the global camera's
// input and movement and copies the camera into the view.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CGameEngine;

void EnterSpectatorMode(CGameEngine& engine);
void ExitSpectatorMode(CGameEngine& engine);
void UpdateSpectator();
void UpdateSpectatorCameras();              // the global camera's input and movement
void ApplySpectatorView(CGameEngine& engine);   // the camera into the view state, then the culling set-up

extern uint8_t g_bForceViewRefresh;
