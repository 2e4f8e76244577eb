#include "tests/support/HarnessClock.h"

#include "engine/GameEngine.h"

CHarnessClock::CHarnessClock(double startMs)
    : m_Now(startMs), m_pSaved(g_Engine.m_pTimer)
{
    g_Engine.m_pTimer = this;
}

CHarnessClock::~CHarnessClock()
{
    g_Engine.m_pTimer = m_pSaved;
}
