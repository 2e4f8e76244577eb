// tests/support/HarnessClock.h
//
// A clock that stands still until the test moves it (m_Now, in ms). While
// it lives it is the engine's timer, so everything that reads the engine's
// time reads it; it puts the timer it replaced back when it goes. It needs
// none of the game: the world harness drives one, and so do tests of the
// layers below the game.
//
// One at a time; main thread only.
#pragma once

#include "engine/VX_Timer.h"

class CHarnessClock : public VX_Timer
{
public:
    explicit CHarnessClock(double startMs = 0.0);
    ~CHarnessClock() override;
    CHarnessClock(const CHarnessClock&) = delete;
    CHarnessClock& operator=(const CHarnessClock&) = delete;

    void   Reset() override { m_Now = 0.0; }
    double GetTime() override { return m_Now; }
    void   Pause() override {}
    void   Resume() override {}

    double m_Now;

private:
    VX_Timer* m_pSaved;
};
