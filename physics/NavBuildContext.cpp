// physics/NavBuildContext.cpp
#include "physics/NavBuildContext.h"


CNavBuildContext::CNavBuildContext()
    : rcContext(true),
      m_StartTime(),
      m_AccumulatedTime(),
      m_Messages(),
      m_MessageCount(0),
      m_TextPool(),
      m_TextPoolSize(0)
{
}

CNavBuildContext::~CNavBuildContext()
{
}

void CNavBuildContext::doResetLog()
{
}

void CNavBuildContext::doLog(const rcLogCategory /*category*/, const char* /*message*/, const int /*length*/)
{
}

void CNavBuildContext::doResetTimers()
{
}

void CNavBuildContext::doStartTimer(const rcTimerLabel /*label*/)
{
}

void CNavBuildContext::doStopTimer(const rcTimerLabel /*label*/)
{
}

int CNavBuildContext::doGetAccumulatedTime(const rcTimerLabel /*label*/) const
{
    return -1;
}
