// engine/ProcessMemory.h
//
// The process's memory figures, sampled at the start of every frame, of every
// loading screen and right before each log line. The figure kept is the
// working set: the bytes of the process that are resident in memory, held
// in the engine as an unsigned 32-bit number (clamped at 4 GB - 1) in its
// int32 field m_ProcessMemory. The log prints it in GBytes. The machine's
// available physical memory (the kernel's MemAvailable) is kept beside it.
//
// Every sample also enters the engine's history of 500 working-set figures
// (m_MemoryHistory, GB, newest first) that the memory graph draws; a sample
// taken 10 ms or less after the last one that entered is dropped, so the
// history spans time rather than log lines.
//
// Threads: main thread only.
#pragma once

class CEngineCore;

extern double g_AvailableMemoryGB;      // the machine's available physical memory
extern double g_LastMemorySampleTime;   // engine timer, ms, of the last history entry

void LogProcessMemory(CEngineCore* engine);
// Adds a sample (GB) at the engine timer's time.
void PushMemorySample(double gigabytes, CEngineCore* engine);
// The same at a given time (ms): nothing when it is 10 ms or less after the last entry.
void PushMemorySampleAt(double gigabytes, CEngineCore* engine, double nowMs);
