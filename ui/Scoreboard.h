// ui/Scoreboard.h
//
// The scoreboard is shown while the scoreboard key is held: the engine's
// input step sets g_bShowScoreboard to 1 in every frame in which the key is
// held (the console closed, the round running and no start or end screen up)
// and to 0 otherwise; the GUI clears it on a reset. The HUD passes, the
// next-game screen and the pop-up notification read it.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

extern uint8_t g_bShowScoreboard;
