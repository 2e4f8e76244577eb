// engine/GameEngine.h
//
// The one engine object of the program, a static instance (g_Engine) that
// exists before main runs and is destroyed after it returns. It owns the
// window (through CWindowsInterface), the console and the engine timer, runs
// the start-up sequence, one frame at a time from the main loop, and keeps the
// engine state: -99 after construction, 1 in the game, -1 to quit.
//
// Ending: main calls Shutdown() while every global object is still alive;
// the destructor then has nothing left that reaches another object.
#pragma once

#include "engine/Console.h"
#include "engine/VX_Timer.h"
#include "engine/WindowsInterface.h"
#include "engine/XAudio.h"

#include <cstdint>
#include <cstdio>

// Exit code of a fatal failure; 0 stays for normal ends and the offline jobs,
// 1 for a second copy of the program.
const int kExitFatal = 2;

class CGameEngine : public CWindowsInterface
{
public:
    CGameEngine();
    ~CGameEngine();

    void Initialize();
    void Frame();
    void Shutdown();
    void SetEngineState(int state);
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteVersionFile(FILE* file);

    // The HTML log of this run (engine/GameEngineLog.cpp).
    void WriteLogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CreateLogFileName();   // builds m_LogFileName from the local time and the root folder
    void WriteLogBanner();      // the banner lines at the top of every log

    CXAudio   m_XAudio;
    CConsole  m_Console;
    VX_Timer* m_pTimer;
    int       m_EngineState;
    bool      m_LoggingOn;               // nothing is logged while false
    char      m_RootDirectory[256];      // the working folder at start-up
    char      m_LogFileName[256];        // full path of this run's HTML log
    int32_t   m_ProcessMemory;           // working-set bytes, sampled by LogProcessMemory
};

extern CGameEngine g_Engine;
