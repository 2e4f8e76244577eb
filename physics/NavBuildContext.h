// physics/NavBuildContext.h
//
// The Recast build context of the navigation build (g_NavBuildContext): it
// keeps up to 1000 log messages of the build in a fixed text pool, each
// stored as its category byte, the text and a terminating zero, and one
// accumulator per Recast timer. Its clock counts start/stop pairs rather than
// time. The log is never shown; the build reports through the console
// instead. One global object for the whole run, bound to the builder by
// CreateNavMesh. Main thread only.
#pragma once

#include <Recast.h>

#include <cstdint>

class CNavBuildContext : public rcContext
{
public:
    CNavBuildContext();
    ~CNavBuildContext() override;

    static const int kMaxTimers    = 28;     // one per Recast timer label
    static const int kMaxMessages  = 1000;
    static const int kTextPoolSize = 8000;

protected:
    void doResetLog() override;
    void doLog(const rcLogCategory category, const char* message, const int length) override;
    void doResetTimers() override;
    void doStartTimer(const rcTimerLabel label) override;
    void doStopTimer(const rcTimerLabel label) override;
    int  doGetAccumulatedTime(const rcTimerLabel label) const override;

    int64_t     m_StartTime[kMaxTimers];
    int         m_AccumulatedTime[kMaxTimers];   // -1: never stopped
    const char* m_Messages[kMaxMessages];
    int         m_MessageCount;
    char        m_TextPool[kTextPoolSize];
    int         m_TextPoolSize;
};

static_assert(CNavBuildContext::kMaxTimers == RC_MAX_TIMERS, "one accumulator per Recast timer");

extern CNavBuildContext g_NavBuildContext;
