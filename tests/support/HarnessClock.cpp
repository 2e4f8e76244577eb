/*
 * Swaps itself in as the engine's timer and restores the saved timer when destroyed.
 */
#include "tests/support/HarnessClock.h"

#include "engine/EngineCore.h"

CHarnessClock::CHarnessClock(double startMs)
    : m_Now(startMs), m_pSaved(g_pEngineCore->m_pTimer)
{
    g_pEngineCore->m_pTimer = this;
}

CHarnessClock::~CHarnessClock()
{
    g_pEngineCore->m_pTimer = m_pSaved;
}
