// The frame's own bookkeeping, on a clock the test holds: the three
// animation clocks, the once-a-second statistics with their smoothing, the
// timing copy and the table drawn from it.
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXFont.h"
#include "platform/system/Clock.h"
#include "tests/support/TextRecordingFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    int64_t g_FakeNs = 0;
    int64_t FakeCounter() { return g_FakeNs; }

    // The engine clock moves only when the test says, and only forward.
    class FrameClock : public testing::Test
    {
    protected:
        void SetUp() override
        {
            g_FakeNs = std::max(g_FakeNs, sys::ReadCounter()) + 100'000'000'000;
            sys::SetCounterSource(FakeCounter);
            m_SavedWorldSpeed = gv_worldspeed;
        }
        void TearDown() override
        {
            gv_worldspeed = m_SavedWorldSpeed;
            g_FrameStep = 1.0;
            sys::SetCounterSource(nullptr);
        }
        static void Advance(double ms) { g_FakeNs += static_cast<int64_t>(ms * 1'000'000.0); }

        float m_SavedWorldSpeed = 1.0f;
    };

    void ResetClocks()
    {
        g_Engine.m_Clock1 = g_Engine.m_Clock2 = g_Engine.m_Clock3 = 0.0f;
        g_Engine.m_Clock3Direction = 0;
    }
}

// With the world stopped nothing moves, clock 3 included; clock 1 never
// shows 32; clock 2 grows one degree (in radians) per 30 Hz frame.
TEST_F(FrameClock, AnimationClocksFollowWorldSpeedAndFrameTime)
{
    struct Case { float worldSpeed; double step; int frames; float clock1, clock2, clock3; int direction; };
    const Case kCases[] = {
        { 0.0f, 1.0, 50, 0.0f, 0.0f, 0.0f, 0 },
        { 1.0f, 1.0, 31, 31.0f, 31 * 0.0174532925f, 31 * 0.0033f, 0 },
        { 1.0f, 1.0, 32, 0.0f, 32 * 0.0174532925f, 32 * 0.0033f, 0 },        // reaching 32 shows 0
        { 1.0f, 2.0, 10, 20.0f, 20 * 0.0174532925f, 10 * 0.0033f, 0 },       // clock 3 steps per frame, not per time
        { 2.0f, 1.0, 46, 28.0f, 92 * 0.0174532925f, 0.3036f, 1 },           // reached 0.3: turns down
    };
    for (const Case& c : kCases)
    {
        ResetClocks();
        gv_worldspeed = c.worldSpeed;
        g_FrameStep = c.step;
        for (int frame = 0; frame < c.frames; ++frame)
            g_Engine.AdvanceAnimationClocks();
        EXPECT_NEAR(g_Engine.m_Clock1, c.clock1, 1e-3f) << c.worldSpeed << " x " << c.frames;
        EXPECT_NEAR(g_Engine.m_Clock2, c.clock2, 1e-3f) << c.worldSpeed << " x " << c.frames;
        EXPECT_NEAR(g_Engine.m_Clock3, c.clock3, 1e-3f) << c.worldSpeed << " x " << c.frames;
        EXPECT_EQ(g_Engine.m_Clock3Direction, c.direction) << c.worldSpeed << " x " << c.frames;
    }
    // Clock 3 swings between -0.3 and 0.3 for good.
    ResetClocks();
    gv_worldspeed = 1.0f;
    float lowest = 0.0f, highest = 0.0f;
    for (int frame = 0; frame < 1000; ++frame)
    {
        g_Engine.AdvanceAnimationClocks();
        lowest = std::min(lowest, g_Engine.m_Clock3);
        highest = std::max(highest, g_Engine.m_Clock3);
        ASSERT_LT(g_Engine.m_Clock1, 32.0f);
    }
    EXPECT_NEAR(highest, 0.3f, 0.004f);
    EXPECT_NEAR(lowest, -0.3f, 0.004f);
}

// The counters become the per-second figures once a second and start again;
// the smoothed figure starts at the first sample and then moves a tenth of
// the way; the triangle total adds the groups' vertices every frame.
TEST_F(FrameClock, StatisticsAreSampledOnceASecondAndSmoothed)
{
    g_Engine.m_LastStatisticsTime = g_Engine.GetTimerTime();
    g_Engine.m_SmoothedRendersPerSecond = 0;
    g_Engine.m_UpdatedFrames = g_Engine.m_RenderedFrames = 0;
    g_Engine.m_TriangleCounters[0] = 100;
    g_Engine.m_TriangleCounters[1] = 20;
    const int32_t savedGroups = g_Engine.m_RenderGroupCount;
    const uint32_t savedVertices = g_Engine.m_RenderGroups[0].m_NumVertices;
    g_Engine.m_RenderGroupCount = 1;
    g_Engine.m_RenderGroups[0].m_NumVertices = 3;

    struct Second { int updates, renders; double after; int perSecond, smoothed; };
    const Second kSeconds[] = {
        { 30, 20, 999.0, -1, 0 },     // not a whole second yet: nothing sampled, the counts go on
        { 30, 20, 1000.0, 40, 40 },   // the first sample starts the smoothing
        { 60, 60, 1000.0, 60, 42 },   // 60 x 0.1 + 40 x 0.9
        { 0, 0, 1500.0, 0, 37 },      // 0 x 0.1 + 42 x 0.9 = 37.8, cut to 37
    };
    int expectedUpdates = 0;
    for (const Second& s : kSeconds)
    {
        g_Engine.m_UpdatedFrames += s.updates;
        g_Engine.m_RenderedFrames += s.renders;
        expectedUpdates += s.updates;
        Advance(s.after);
        g_Engine.UpdateFrameStatistics();
        EXPECT_EQ(g_Engine.m_TriangleTotal, 123);
        if (s.perSecond < 0)
        {
            EXPECT_EQ(g_Engine.m_UpdatedFrames, expectedUpdates);
            continue;
        }
        EXPECT_EQ(g_Engine.m_RendersPerSecond, s.perSecond);
        EXPECT_EQ(g_Engine.m_UpdatesPerSecond, expectedUpdates);
        EXPECT_EQ(g_Engine.m_SmoothedRendersPerSecond, s.smoothed);
        EXPECT_EQ(g_Engine.m_UpdatedFrames, 0);
        EXPECT_EQ(g_Engine.m_RenderedFrames, 0);
        expectedUpdates = 0;
    }
    g_Engine.m_RenderGroupCount = savedGroups;
    g_Engine.m_RenderGroups[0].m_NumVertices = savedVertices;
    g_Engine.m_TriangleCounters[0] = g_Engine.m_TriangleCounters[1] = 0;
}

// The table shows a copy of the timings taken at most four times a second,
// each block at its own offset; the rest of the frame is never negative and
// a share of nothing is 0, never "nan".
TEST_F(FrameClock, TimingTableShowsTheCopyTakenAtMostFourTimesASecond)
{
    TextRecordingFont recorder;
    CD3DFont font("Arial", 8, 0);
    font.m_pFont = &recorder;
    CD3DFont* savedFont = g_Engine.m_D3D.m_pFont;
    g_Engine.m_D3D.m_pFont = &font;
    double saved[kTimingValueCount];
    std::copy(std::begin(g_TimingValues), std::end(g_TimingValues), saved);
    std::fill(std::begin(g_TimingValues), std::end(g_TimingValues), 0.0);

    g_Engine.SampleTimingDiagnostics();   // the previous call's time
    Advance(300.0);
    g_TimingValues[kTimeRender] = 200.0;   // more than the frame: the rest is cut to 0
    g_TimingValues[kTimeUpdate] = 150.0;
    g_TimingValues[kTimeGUIRender] = 50.0;
    g_Engine.SampleTimingDiagnostics();   // copied: the frame took 300 ms
    Advance(100.0);
    g_TimingValues[kTimeRender] = 1.0;
    g_Engine.SampleTimingDiagnostics();   // within 250 ms of the copy: not copied
    g_Engine.DrawTimingDiagnostics(10.0f, 20.0f);

    const auto& texts = recorder.m_Texts;
    ASSERT_EQ(texts.size(), 7u);
    const int32_t kOffsets[] = { 0, 26, 78, 104, 130, 156, 182 };
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(texts[i].x, 10) << i;
        EXPECT_EQ(texts[i].y, 20 + kOffsets[i]) << i;
        EXPECT_EQ(texts[i].colour, 0xFFFFFFFFu) << i;
        EXPECT_EQ(texts[i].text.find("nan"), std::string::npos) << texts[i].text;
        EXPECT_EQ(texts[i].text.find("inf"), std::string::npos) << texts[i].text;
    }
    EXPECT_EQ(texts[0].text.rfind("Engine Timing Diagnostics\n", 0), 0u);
    EXPECT_EQ(texts[1].text, "Engine Render Time 200.000ms (66.667%)\nEngine Update Time 150.000ms (50.000%)\n"
                             "Operating System & Misc Time 0.0000ms (0.000%)\nTOTAL = 300.000ms");
    EXPECT_EQ(texts[2].text, "GUI Render Time 50.000ms (25.00%)\nPost-Process Render Time 0.000ms (0.00%)");

    // A frame with no render time shows shares of 0.
    Advance(300.0);
    std::fill(std::begin(g_TimingValues), std::end(g_TimingValues), 0.0);
    g_Engine.SampleTimingDiagnostics();
    recorder.m_Texts.clear();
    g_Engine.DrawTimingDiagnostics(0.0f, 0.0f);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[6].text, "Robot Render Time 0.000ms (0.00%)\nObject/Prop Render Time 0.000ms (0.00%)");

    std::copy(std::begin(saved), std::end(saved), g_TimingValues);
    g_Engine.m_D3D.m_pFont = savedFont;
    font.m_pFont = nullptr;
}
