// ui/Scoreboard.h
//
// The scoreboard is shown while the scoreboard key is held: the engine's
// input step sets g_bShowScoreboard to 1 in every frame in which the key is
// held (the console closed, the round running and no start or end screen up)
// and to 0 otherwise; the GUI clears it on a reset. The HUD passes, the
// next-game screen and the pop-up notification read it.
//
// RenderScoreboard draws three overlays in two passes, as every HUD overlay
// is drawn: pass 0 the backgrounds and pictures, pass 1 the texts, so a
// caller runs pass 0 first.
// - The time-of-day clock ("Time is 1:07 PM"), for 1500 ms after the time of
//   day last changed (the developers' clock keys, the sun's transitions).
// - On an outdoor level, while the key is held, the 960 x 540 scoreboard
//   centred on the screen: online one row per present player (avatar, name,
//   kills, deaths, XP, ping and frames a second coloured by their bounds),
//   highest XP first and spectators last; offline the round panel.
//   With scoreboardOnly set it stops after the scoreboard.
// - On an arena level, the two teams' point counters at the lower right.
// The world's values come through g_GameHUDServices (ui/GameHUDServices.h).
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/D3D9Types.h"

struct ScoreboardRow;

extern uint8_t g_bShowScoreboard;

const double kClockShownMs = 1500.0;

void RenderScoreboard(uint8_t pass, uint8_t scoreboardOnly);

// The round panel (the local player's name and avatar, the round's length,
// the XP) in the box at (x, y) of the given size; the round-over screen
// draws it too.
void RenderRoundInfoPanel(int pass, float x, float y, float width, float height);

// "Time is 12:05 AM": hours 0 and 24 read 12 AM, 12 reads 12 PM.
void FormatClockText(int hour, int minute, char* out, size_t size);
// "Round Length: ..." in its five wordings for a length in whole seconds.
void FormatRoundLength(int seconds, char* out, size_t size);
D3DCOLOR PingColour(int pingMs);   // green below 100, yellow to 249, red from 250
D3DCOLOR FpsColour(int fps);       // green above 45, yellow 30..45, red below 30
// Negative when a comes first: players before spectators, then higher XP;
// two spectators are ordered by XP like players, so the order is strict.
int CompareScoreboardRows(const ScoreboardRow& a, const ScoreboardRow& b);
// The present rows of the player table, sorted; returns their count.
int CollectScoreboardRows(int32_t* slots, ScoreboardRow* rows, int capacity);
