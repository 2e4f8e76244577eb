// engine/EngineTimer.h
//
// The engine's clock, reachable without the engine object: milliseconds
// since the timers started, 0 before the engine made its timer. Tests drive
// it by replacing the engine's timer with one of their own.
#pragma once

double GetTimerTime();
