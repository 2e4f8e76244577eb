/*
 * Keeps per-identifier bit counts of incoming messages. AddNetStatsSample adds into the current
 * row. UpdateNetStatsHistory pushes that row to the front of the history once a step has passed,
 * then starts a fresh row and message count.
 */
#include "net/NetStatsHistory.h"
#include "engine/Console.h"
#include "engine/EngineTimer.h"

#include <cstring>

namespace
{
    const double kHistoryStepMs = 50.0;

    void ClearRow(NetStatsRow& row)
    {
        memset(&row, 0, sizeof(row));
    }
}

void ResetNetStatsHistory(CNetStatsHistory* history)
{
    for (NetStatsRow& row : history->m_History)
        ClearRow(row);
    ClearRow(history->m_Current);
    // The message count is cleared with the rows, so it counts only messages since the last push
    // or reset.
    history->m_MessageCount = 0;
}

void UpdateNetStatsHistory(CNetStatsHistory* history)
{
    double now = GetTimerTime();
    // The step needs strictly more than 50 ms. A call 50.0 ms after the last push waits, and one
    // at 50.1 ms pushes. A long gap still pushes only one row.
    if (now - history->m_LastStep <= kHistoryStepMs)
        return;
    history->m_LastStep = now;
    // Rows 0..122 move down one; the row at 123 is dropped, 124 stays.
    memmove(&history->m_History[1], &history->m_History[0], sizeof(NetStatsRow) * (kNetStatsHistoryRows - 2));
    history->m_History[0] = history->m_Current;
    ClearRow(history->m_Current);
    history->m_MessageCount = 0;
}

void AddNetStatsSample(CNetStatsHistory* history, uint32_t identifier, int32_t bits)
{
    // Identifiers 0..254 are counted; 255 and above are logged and dropped without touching the
    // row.
    if (identifier > 254)
    {
        g_Console.Printf("OVERFLOW ERROR");
        return;
    }
    history->m_Current.counted = 1;
    history->m_Current.bitsReceived[identifier] += bits;
    history->m_Current.lastCountTime = GetTimerTime();
    ++history->m_MessageCount;
}
