// physics/NavBuildContext.cpp
#include "physics/NavBuildContext.h"

#include <chrono>
#include <cstring>

CNavBuildContext g_NavBuildContext;

namespace
{
    int64_t NowMicroseconds()
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
}

// rcContext(true) turns timing on. doResetTimers sets every accumulator to -1, meaning never
// stopped.
CNavBuildContext::CNavBuildContext()
    : rcContext(true),
      m_StartTime(),
      m_AccumulatedTime(),
      m_Messages(),
      m_MessageCount(0),
      m_TextPool(),
      m_TextPoolSize(0)
{
    doResetTimers();
}

CNavBuildContext::~CNavBuildContext()
{
}

void CNavBuildContext::doResetLog()
{
    // Only the counters are rewound. Old text stays in the pool but can no longer be reached.
    m_MessageCount = 0;
    m_TextPoolSize = 0;
}

// Stores the category byte, the text and its zero; a message that does not
// fit the pool or the message table is dropped.
void CNavBuildContext::doLog(const rcLogCategory category, const char* message, const int length)
{
    if (m_MessageCount >= kMaxMessages || length < 0)
        return;
    const int room = kTextPoolSize - m_TextPoolSize;
    if (room < 2)
        return;
    // The room left must also hold the category byte and the zero. With 10 bytes free, a
    // 20-character message keeps its first 8 characters and the pool grows by 10.
    const int textLength = length < room - 2 ? length : room - 2;
    char* entry = m_TextPool + m_TextPoolSize;
    entry[0] = static_cast<char>(category);
    std::memcpy(entry + 1, message, static_cast<size_t>(textLength));
    entry[1 + textLength] = '\0';
    m_TextPoolSize += textLength + 2;
    m_Messages[m_MessageCount++] = entry;
}

int CNavBuildContext::GetLogCount() const
{
    return m_MessageCount;
}

const char* CNavBuildContext::GetLogText(int index) const
{
    // The +1 skips the stored category byte. An index out of range gives null.
    return index >= 0 && index < m_MessageCount ? m_Messages[index] + 1 : nullptr;
}

void CNavBuildContext::doResetTimers()
{
    for (int i = 0; i < kMaxTimers; ++i)
    {
        m_StartTime[i] = 0;
        m_AccumulatedTime[i] = -1;
    }
}

void CNavBuildContext::doStartTimer(const rcTimerLabel label)
{
    m_StartTime[label] = NowMicroseconds();
}

void CNavBuildContext::doStopTimer(const rcTimerLabel label)
{
    // Elapsed microseconds since the matching start. The first stop replaces -1, and later stops
    // add to the total.
    const int elapsed = static_cast<int>(NowMicroseconds() - m_StartTime[label]);
    m_AccumulatedTime[label] = m_AccumulatedTime[label] < 0 ? elapsed : m_AccumulatedTime[label] + elapsed;
}

// Microseconds, or -1 for a timer never stopped.
int CNavBuildContext::doGetAccumulatedTime(const rcTimerLabel label) const
{
    return m_AccumulatedTime[label];
}

void CNavBuildContext::TakeFrom(const CNavBuildContext& other)
{
    for (int i = 0; i < other.m_MessageCount; ++i)
    {
        const char* entry = other.m_Messages[i];
        // Each message is replayed through log, so this context's log switch and doLog's pool
        // limits apply again. "%s" keeps any percent signs in the text from being read as formats.
        log(static_cast<rcLogCategory>(entry[0]), "%s", entry + 1);
    }
    if (!m_timerEnabled)
        return;
    for (int i = 0; i < kMaxTimers; ++i)
        if (other.m_AccumulatedTime[i] >= 0)
            m_AccumulatedTime[i] = (m_AccumulatedTime[i] < 0 ? 0 : m_AccumulatedTime[i]) + other.m_AccumulatedTime[i];
}
