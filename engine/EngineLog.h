// engine/EngineLog.h
//
// The HTML log of this run, reachable without the engine object: one
// formatted line, written only while logging is on. The console's own lines
// go through g_Console.Printf (engine/Console.h), which also logs them.
//
// Threads: main thread only.
#pragma once

void WriteLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
