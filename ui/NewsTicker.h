// ui/NewsTicker.h
//
// Two texts the GUI pass shows from the online services.
//
// The news ticker: while the online scene and the server browser are up, the
// client's news text scrolls right to left along a dark strip at the foot of
// the GUI texture, 75 pixels a second, starting again once it has left the
// screen. A long gap between refreshes moves it by at most 400 ms worth (30
// pixels), so it never jumps.
//
// The server tooltip: while the cursor is over a window and a server row of
// the server finder, a box beside the cursor shows the row's address, game
// port, game name and netcode version; it is drawn every frame, over the GUI
// texture.
//
// Both texts come from outside the game and are drawn as data only.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CGameEngine;

extern double g_fNewsTickerOffset;   // pixels scrolled
extern double g_dNewsTickerLastMs;

const double kNewsTickerPixelsPerMs = 0.075;
const double kNewsTickerLongestStepMs = 400.0;

// The server-finder row under the cursor, as the tooltip shows it.
struct ServerTooltipRow
{
    const char* addressText;
    int32_t     gamePort;
    const char* gameName;
    int32_t     netcodeVersion;
};

// Scrolls the ticker for a refresh at `now` and draws it in a W x H texture.
void DrawNewsTicker(CGameEngine& engine, const char* news, double now, int W, int H);
// Draws the tooltip of `row` beside the cursor at (x, y).
void DrawServerTooltip(CGameEngine& engine, const ServerTooltipRow& row, int x, int y);
