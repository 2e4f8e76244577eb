// engine/ProcessMemory.h
//
// The process's memory figures, sampled at the start of every frame, of every
// loading screen and right before each log line. The figure kept is the
// working set: the bytes of the process that are resident in memory, held
// in the engine as an unsigned 32-bit number (clamped at 4 GB - 1) in its
// int32 field m_ProcessMemory. The log prints it in GBytes.
//
// Threads: main thread only.
#pragma once

class CGameEngine;

void LogProcessMemory(CGameEngine* engine);
