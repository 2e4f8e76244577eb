// program/WinMain.h
//
// The process entry of the game: one running copy, the switches (two of which
// run an offline job and end the process), the keyboard lock-down, the
// engine's start-up, the main loop that runs one frame whenever no window
// message waits, and the shutdown of the platform services in a fixed order.
#pragma once

#include "engine/GameEngine.h"
#include "platform/system/Win32Types.h"

int wWinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

// The main loop; returns when the engine state is -1 or the quit message came.
bool EndOnTerminationRequest(CGameEngine& engine);   // true (and the state set to -1) once SIGTERM came
void RunMainLoop(CGameEngine& engine);

// The process's code once the loop has ended: the quit message's wParam, or
// 0 when the loop ended on a requested exit.
int MainLoopExitCode(const CGameEngine& engine);

// Keyboard lock-down and its removal; the record says whether it was installed.
struct KeyboardLockdown
{
    bool installed;
};
void InstallKeyboardLockdown(CGameEngine& engine, KeyboardLockdown* lockdown);
void ShutdownServices(CGameEngine& engine, const KeyboardLockdown& lockdown, HMODULE crashTrap);

// The minimised-window warning is logged at most once a second.
bool ShouldWarnMinimized(double now, double* lastWarningTime);
