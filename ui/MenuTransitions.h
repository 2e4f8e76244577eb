// ui/MenuTransitions.h
//
// The game-flow transitions that menu actions run (ui/MenuActions.cpp):
// - EnterMainMenu (action 9; start-up, the in-game "Main Menu", a lost
//   connection): disconnects, cleans the world up, opens "Main Menu" as a
//   menu screen and, the first time in a run, the early-access notice;
// - StartOfflinePractice (action 6) and StartHoveredScenario (action 63,
//   which closes the scenario window first): spawns the world of the chosen
//   practice mode and shows the start-game screen;
// - StartMultiplayerMap (action 33, from the client): the same for a
//   server's map; the log names the map "Map Name";
// - EnterWorldEditor (action 2) and LeaveWorldEditor (action 59);
// - LeaveFinishedGame (action 32): while connected, the menu scene waits
//   for the server's next map; otherwise as EnterMainMenu;
// - ShowStartGameScreenAgain (action 139).
// Only offline practice, a multiplayer map and the editor reset the GUI.
//
// Threads: main thread only.
#pragma once

class CGUI;

void EnterMainMenu(CGUI& gui);
void StartOfflinePractice(CGUI& gui);
void StartHoveredScenario(CGUI& gui);
void StartMultiplayerMap(CGUI& gui, int mapNumber, int gameMode);
void EnterWorldEditor(CGUI& gui);
void LeaveWorldEditor(CGUI& gui);
void LeaveFinishedGame(CGUI& gui);
void ShowStartGameScreenAgain(CGUI& gui);
