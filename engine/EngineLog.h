// engine/EngineLog.h
//
// The HTML log of this run, reachable without the engine object: one
// formatted line, written only while logging is on. The console's own lines
// go through g_Console.Printf (engine/Console.h), which also logs them.
//
// The process's memory figure that every log line and the frame's statistics
// show is read at most once a second (RefreshProcessMemory): reading it is a
// system call, and a figure a second old is as good for a log line.
//
// Threads: main thread only.
#pragma once

void WriteLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads the process's memory figure into the engine when a second of engine
// time has passed since the last reading (or the clock went back, or it was
// never read); otherwise keeps the last figure.
void RefreshProcessMemory();

const double kProcessMemoryIntervalMs = 1000.0;

// Whether a new reading is due at `nowMs`, the last having been at `lastMs`
// (`everRead` false: none yet).
bool ProcessMemoryReadingDue(bool everRead, double lastMs, double nowMs);
