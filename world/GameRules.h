// world/GameRules.h
//
// The rules of the offline rounds. When the game is not connected to a
// server it runs the rounds of its game modes itself: every frame the world
// update counts the living units of each side, decides whether the round is
// won or lost, ends it with an outcome text (EndGame), and 20 seconds later
// repopulates the city for the next round. While connected the server
// decides the rounds.
//
// The game mode is chosen by the user interface before a world starts and by
// the server console's "gameplay_mode". Each team has a score that starts at
// the starting score and falls with every kill of one of its members.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Game modes; 4 and above are custom.
const int kGameModeVigilante = 0;
const int kGameModeBankHeist = 1;
const int kGameModeGangWar = 2;
const int kGameModeOpenCity = 3;

const int32_t kDefaultStartingScore = 1000;

extern int32_t g_CurrentGameplayMode;
extern uint8_t g_GameOverFlag;      // set when a game ends, cleared when a new one starts
extern int32_t g_StartingScore;     // the campaign's victory score replaces it
extern int32_t g_TeamScores[2];     // teams 0 and 1

// Ends the round with an outcome text: the console shows "*****END OF
// GAME*****" and the text, the round is over and direct control is dropped.
void EndGame(const char* text);

// The base whose rectangle holds the point (0 or 1), -1 for none.
int32_t GetBaseZoneAtPoint(D3DXVECTOR3 point);
