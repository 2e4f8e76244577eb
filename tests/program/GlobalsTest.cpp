#include "engine/GameEngine.h"
#include "tests/support/ProgramStart.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    long IndexOf(const std::vector<std::string>& journal, const char* call)
    {
        auto it = std::find(journal.begin(), journal.end(), call);
        return it == journal.end() ? -1 : static_cast<long>(it - journal.begin());
    }
}

// The engine is constructed before every other global object, so it is
// destroyed after them: its constructor clears the particle ring (which
// records nothing) and starts the timer (see below).
TEST(Globals, EngineIsConstructedFirst)
{
    const std::vector<std::string>& journal = GetProgramStartSnapshot().journal;
    EXPECT_EQ(IndexOf(journal, "ClearParticleRing"), -1);
}

TEST(Globals, EngineTimerRunsBeforeMain)
{
    const ProgramStartSnapshot& start = GetProgramStartSnapshot();
    ASSERT_TRUE(start.timerPresent);
    EXPECT_GE(start.timerMs, 0.0);
    EXPECT_GE(g_Engine.m_pTimer->GetTime(), start.timerMs);
}
