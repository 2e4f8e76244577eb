// physics/NavBuildContext.h
//
// The Recast build context of the navigation build (g_NavBuildContext): it
// keeps up to 1000 log messages of the build in a fixed text pool, each
// stored as its category byte, the text and a terminating zero, and one
// accumulator per Recast timer, in microseconds of the steady clock. The log
// is never shown in the game, which reports through the console instead;
// tests read it back. One global object for the whole run, bound to the builder by
// CreateNavMesh. Main thread only; a worker thread builds with a context of
// its own, which the main thread then takes in.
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

    bool        TimersEnabled() const { return m_timerEnabled; }
    int         GetLogCount() const;
    const char* GetLogText(int index) const;   // without its category byte
    // Appends another context's log lines and adds its timers to these (a
    // tile built on a worker thread with a context of its own).
    void        TakeFrom(const CNavBuildContext& other);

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
