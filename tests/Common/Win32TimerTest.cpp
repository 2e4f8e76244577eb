/*
 * Tests Win32Timer against a counter the test moves by hand. The fixture installs FakeCounter as
 * the system counter source, so every reading equals g_FakeCount. AdvanceMs moves that counter by
 * a millisecond amount times 1e6. The tests cover starting at zero, nested pauses, Reset while
 * paused, precision after ten days, the global pause and resume, the list of live timers, and
 * death on a Resume with no matching Pause.
 */
#include "Common/Win32Timer.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    int64_t g_FakeCount = 0;
    int64_t FakeCounter() { return g_FakeCount; }
    // The cast truncates toward zero. For example, 1500.25 ms adds exactly 1500250000 counts, so
    // every amount these tests use lands on a whole count.
    void    AdvanceMs(double ms) { g_FakeCount += static_cast<int64_t>(ms * 1e6); }

    // A timer driven by a counter the test moves by hand.
    class FakeClockTimer : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The counter starts far from zero, so readings only come out right when the timer
            // measures from its own start.
            g_FakeCount = 5000000000;
            sys::SetCounterSource(&FakeCounter);
        }
        // Uninstalls FakeCounter so that it drives no timer after this test.
        void TearDown() override { sys::SetCounterSource(nullptr); }
    };
}

TEST_F(FakeClockTimer, StartsAtZeroAndCountsMilliseconds)
{
    Win32Timer timer;
    EXPECT_EQ(timer.GetTime(), 0.0);
    AdvanceMs(1500.25);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1500.25);
    timer.Reset();
    EXPECT_EQ(timer.GetTime(), 0.0);
}

// Trace: 100 ms pass before the first Pause. Two Pauses need two Resumes, so the 150 ms spent
// paused are never counted. The 10 ms after the second Resume give 110.
TEST_F(FakeClockTimer, PausesNest)
{
    Win32Timer timer;
    AdvanceMs(100);
    timer.Pause();
    AdvanceMs(50);
    timer.Pause();
    AdvanceMs(50);
    timer.Resume();
    AdvanceMs(50);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 100.0);   // still paused after one resume
    timer.Resume();
    AdvanceMs(10);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 110.0);   // goes on from the first pause
}

// A Reset while paused keeps the held 300 ms rather than zeroing it, and after Resume the count
// goes on from there: 300 + 5 = 305.
TEST_F(FakeClockTimer, ResetDuringAPauseKeepsTheHeldTime)
{
    Win32Timer timer;
    AdvanceMs(300);
    timer.Pause();
    AdvanceMs(1000);
    timer.Reset();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 300.0);
    timer.Resume();
    AdvanceMs(5);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 305.0);
}

TEST_F(FakeClockTimer, KeepsMillisecondsAfterDaysOfRunning)
{
    Win32Timer timer;
    // Ten days are 864000000 ms; the extra 1 ms must still show in the double result.
    AdvanceMs(10.0 * 24 * 3600 * 1000 + 1.0);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 10.0 * 24 * 3600 * 1000 + 1.0);
}

TEST_F(FakeClockTimer, PauseAllAndResumeAllReachEveryTimer)
{
    Win32Timer first;
    Win32Timer second;
    AdvanceMs(20);
    // Reaches both timers: the 20 ms before the pause count, and the 20 ms during it don't.
    PauseAllTimers();
    AdvanceMs(20);
    EXPECT_DOUBLE_EQ(first.GetTime(), 20.0);
    EXPECT_DOUBLE_EQ(second.GetTime(), 20.0);
    ResumeAllTimers();
    AdvanceMs(1);
    EXPECT_DOUBLE_EQ(second.GetTime(), 21.0);
}

TEST(TimerList, HoldsExactlyTheLiveTimersNewestFirst)
{
    // Counts the links from the head down to the first one holding `until` (or to the end), which
    // is the number of timers created since `before` was read.
    auto countFrom = [](const TimerLink* link, const VX_Timer* until) {
        int n = 0;
        for (; link && link->pTimer != until; link = link->pNext)
            ++n;
        return n;
    };
    // Other live timers may already sit in the list, so the test counts only the entries added
    // above this old head.
    const TimerLink* before = GetTimerListHead();
    const VX_Timer* oldest = before ? before->pTimer : nullptr;

    std::unique_ptr<VX_Timer> timers[4];
    for (auto& timer : timers)
        timer.reset(CreateWin32Timer());
    // Newest first: the last timer created is at the head.
    EXPECT_EQ(GetTimerListHead()->pTimer, timers[3].get());
    EXPECT_EQ(countFrom(GetTimerListHead(), oldest), 4);

    // Unlinks a middle entry and then the head, which leaves timers[2] and timers[0], with
    // timers[2] as the new head.
    timers[1].reset();    // from the middle
    timers[3].reset();    // the head
    EXPECT_EQ(GetTimerListHead()->pTimer, timers[2].get());
    EXPECT_EQ(countFrom(GetTimerListHead(), oldest), 2);
    timers[0].reset();
    timers[2].reset();
    // Once all four are destroyed, the list is back to exactly what it was before.
    EXPECT_EQ(GetTimerListHead(), before);
}

TEST(TimerDeathTest, UnbalancedResumeIsAProgrammingError)
{
    // EXPECT_DEATH runs the block in a child process and matches the failure output against the
    // assertion text "m_pauseCount > 0".
    EXPECT_DEATH({
        Win32Timer timer;
        timer.Resume();
    }, "m_pauseCount > 0");
}
