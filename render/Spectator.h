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
// While spectating, the HUD shows DrawSpectatorHud instead of the unit's HUD:
// in its picture pass (0) a border strip along the top and, mirrored, the
// bottom edge of the screen, in its text pass (1) the shadowed "SPECTATING"
// banner near the bottom; each pass ends with the scoreboard's same pass.
// The GUI's HUD font, border picture and scoreboard are reached through
// g_CameraServices; a missing font or picture leaves out its piece.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CGameEngine;
class CGUI;

void EnterSpectatorMode(CGameEngine& engine);
void ExitSpectatorMode(CGameEngine& engine);
void UpdateSpectator();
void UpdateSpectatorCameras();              // the global camera's input and movement
void ApplySpectatorView(CGameEngine& engine);   // the camera into the view state, then the culling set-up
void DrawSpectatorHud(const CGUI& gui, int pass);   // pass 0 pictures, 1 texts

extern uint8_t g_bForceViewRefresh;
