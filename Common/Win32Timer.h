// Common/Win32Timer.h
//
// The engine's millisecond clock on the monotonic high-resolution counter.
// Times are computed in double: a float scale would lose millisecond
// resolution after a few hours, which long-running servers reach.
//
// While paused the clock shows the time it had when the first pause began. A
// reset during a pause keeps showing that time and, on the last resume, the
// clock goes on from it; a reset of a running clock restarts it at 0.
#pragma once

#include "engine/VX_Timer.h"

#include <cstdint>

class Win32Timer : public VX_Timer
{
public:
    Win32Timer();

    void   Reset() override;
    double GetTime() override;
    void   Pause() override;
    void   Resume() override;

private:
    double CountsToMs(int64_t counts) const;

    int64_t m_Frequency;      // counts per second
    double  m_MsPerCount;
    int64_t m_StartCount;     // counter value at the last reset
    int32_t m_pauseCount;     // pause nesting depth; 0 = running
    double  m_HeldTime;       // the time shown while paused
};
