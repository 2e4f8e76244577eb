// engine/VX_Timer.h
//
// All periodic work compares a millisecond time with stored times. VX_Timer is
// the pausable millisecond clock behind that time; Win32Timer
// (Common/Win32Timer.h) is its one implementation. Every live timer stands in
// one process-wide list, newest first, so that all of them can be paused and
// resumed together. Pauses nest: a clock paused twice runs again only after
// two resumes.
//
// Threads: main thread only; the list has no lock.
#pragma once

class VX_Timer
{
public:
    VX_Timer();
    virtual ~VX_Timer();

    virtual void   Reset() = 0;     // restart the clock at 0
    virtual double GetTime() = 0;   // milliseconds since the last reset
    virtual void   Pause() = 0;
    virtual void   Resume() = 0;

    VX_Timer(const VX_Timer&) = delete;
    VX_Timer& operator=(const VX_Timer&) = delete;
};

struct TimerLink
{
    VX_Timer*  pTimer;
    TimerLink* pNext;
};

VX_Timer*        CreateWin32Timer();
void             PauseAllTimers();
void             ResumeAllTimers();
const TimerLink* GetTimerListHead();
