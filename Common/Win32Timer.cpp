/*
 * Turns the high-resolution counter into milliseconds since the last reset, holding the value
 * taken at the first of any nested pauses and resuming from it.
 */
#include "Common/Win32Timer.h"
#include "platform/system/Assert.h"
#include "platform/system/Clock.h"

Win32Timer::Win32Timer()
    : m_Frequency(sys::CounterFrequency()),
      m_MsPerCount(1000.0 / static_cast<double>(sys::CounterFrequency())),
      m_StartCount(sys::ReadCounter()),
      m_pauseCount(0),
      m_HeldTime(0.0)
{
}

double Win32Timer::CountsToMs(int64_t counts) const
{
    return static_cast<double>(counts) * m_MsPerCount;
}

double Win32Timer::GetTime()
{
    if (m_pauseCount > 0)
        return m_HeldTime;
    return CountsToMs(sys::ReadCounter() - m_StartCount);
}

void Win32Timer::Reset()
{
    m_StartCount = sys::ReadCounter();
    // While paused this returns the held time unchanged; while running it reads about zero.
    m_HeldTime = GetTime();
}

void Win32Timer::Pause()
{
    if (m_pauseCount == 0)
        m_HeldTime = GetTime();
    ++m_pauseCount;
}

void Win32Timer::Resume()
{
    SK_ASSERT(m_pauseCount > 0, "Common\\Win32Timer");
    --m_pauseCount;
    if (m_pauseCount == 0)
        m_StartCount = sys::ReadCounter() - static_cast<int64_t>(m_HeldTime / m_MsPerCount);
}

VX_Timer* CreateWin32Timer()
{
    return new Win32Timer();
}
