// ui/Scoreboard.h
//
// The scoreboard is shown while the scoreboard key is held: the engine's
// input step sets g_bShowScoreboard to 1 in every frame in which the key is
// held (the console closed, the round running and no start or end screen up)
// and to 0 otherwise; the GUI clears it on a reset. The HUD passes, the
// next-game screen and the pop-up notification read it.
//
// RenderScoreboard draws the scoreboard's overlays (the time-of-day clock,
// the scoreboard itself, the round panel) in two passes, as every HUD
// overlay is drawn: pass 0 the backgrounds and pictures, pass 1 the texts,
// so a caller runs pass 0 first. With scoreboardOnly set it stops after the
// scoreboard. The HUD label pass, the GUI's render step, the spectator HUD
// and the next-game screen call it.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

extern uint8_t g_bShowScoreboard;

void RenderScoreboard(uint8_t pass, uint8_t scoreboardOnly);

// The round panel (the mode's scores and times) in the box at (x, y) of the
// given size; the round-over screen draws it too.
void RenderRoundInfoPanel(int pass, float x, float y, float width, float height);
