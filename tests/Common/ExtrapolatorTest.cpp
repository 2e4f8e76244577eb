// The position extrapolator: the planned window after a reset, the running
// estimates, the plan each sample makes, and the samples it refuses.
#include "Common/VEZA/Extrapolator.h"

#include "engine/Console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // The sample position and velocity shared by the cases.
    const D3DXVECTOR3 kP(100.0f, 20.0f, -50.0f);
    const D3DXVECTOR3 kV(3.0f, 0.5f, -2.0f);

    void ExpectVector(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const char* what)
    {
        EXPECT_NEAR(got.x, want.x, 1e-4) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4) << what;
        EXPECT_NEAR(got.z, want.z, 1e-4) << what;
    }

    // Compares the nine fields these tests read: a refused sample must leave all of them as they
    // were, and a fresh extrapolator must match a zero reset.
    void ExpectSameState(const Extrapolator& a, const Extrapolator& b)
    {
        EXPECT_EQ(a.SnapshotPosition, b.SnapshotPosition);
        EXPECT_EQ(a.SnapshotVelocity, b.SnapshotVelocity);
        EXPECT_EQ(a.AimPosition, b.AimPosition);
        EXPECT_EQ(a.LastPacketPosition, b.LastPacketPosition);
        EXPECT_EQ(a.SnapshotTime, b.SnapshotTime);
        EXPECT_EQ(a.AimTime, b.AimTime);
        EXPECT_EQ(a.LastPacketTime, b.LastPacketTime);
        EXPECT_EQ(a.Latency, b.Latency);
        EXPECT_EQ(a.UpdateTime, b.UpdateTime);
    }

    // True if any line on the console contains the text.
    bool ConsoleHas(const char* text)
    {
        for (const auto& line : g_Console.m_Lines)
            if (strstr(line, text) != nullptr)
                return true;
        return false;
    }
}

TEST(Extrapolator, ReadsAlongThePlanAndClampsOutsideItsWindow)
{
    // After a reset the plan runs from the current time for one update
    // interval (current minus packet time), and may be read one more
    // interval past its end.
    struct Case { double packet, current, read; float steps; bool inWindow; const char* what; };
    // With packet 8 and current 10 the interval is 2. The plan starts at 10 at kP, aims at 12 (kP
    // + 2kV) and may be read up to 14; steps is the read time minus 10, clamped to 0..4. With
    // packet 10 and current 10 the window is the single instant 10.
    const Case kCases[] = {
        { 10, 10, 11, 0, false, "no interval: held at the start" },
        { 10, 10, 10, 0, true,  "no interval: the start itself" },
        { 8,  10, 10, 0, true,  "the window's start" },
        { 8,  10, 12, 2, true,  "the aim time" },
        { 8,  10, 13, 3, true,  "past the aim, inside the window" },
        { 8,  10, 14, 4, true,  "the window's end" },
        { 8,  10, 15, 4, false, "after the window: held at its end" },
        { 8,  10, 9,  0, false, "before the window: held at its start" },
    };
    for (const Case& c : kCases)
    {
        Extrapolator extrapolator;
        extrapolator.Reset(c.packet, c.current, kP, kV);
        // The velocity starts at (9, 9, 9) so the check sees ReadPosition write it: kV inside the
        // window, zero outside.
        D3DXVECTOR3 position, velocity(9, 9, 9);
        EXPECT_EQ(extrapolator.ReadPosition(c.read, &position, &velocity), c.inWindow) << c.what;
        ExpectVector(position, kP + kV * c.steps, c.what);
        ExpectVector(velocity, c.inWindow ? kV : D3DXVECTOR3(), c.what);
    }
}

TEST(Extrapolator, ResetStartsTheEstimatesFromTheSample)
{
    Extrapolator extrapolator;
    extrapolator.Reset(8, 10, kP, kV);
    // Interval and latency are both current minus packet, 10 - 8 = 2, and the aim time is 10 + 2.
    EXPECT_EQ(extrapolator.GetUpdateTime(), 2.0);
    EXPECT_EQ(extrapolator.GetLatency(), 2.0);
    EXPECT_EQ(extrapolator.AimTime, 12.0);
    ExpectVector(extrapolator.AimPosition, kP + kV * 2.0f, "aim position");
    EXPECT_EQ(extrapolator.LastPacketTime, 8.0);
    EXPECT_EQ(extrapolator.LastPacketPosition, kP);

    // Packet 20 read at 25 gives latency 5. A position-only reset has no velocity, so the aim is
    // the position itself.
    extrapolator.ResetPosition(20, 25, kP);
    EXPECT_EQ(extrapolator.SnapshotVelocity, D3DXVECTOR3());
    EXPECT_EQ(extrapolator.AimPosition, kP);
    EXPECT_EQ(extrapolator.GetLatency(), 5.0);

    // A fresh extrapolator is the zero reset.
    Extrapolator fresh, zero;
    zero.Reset(0, 0, D3DXVECTOR3(), D3DXVECTOR3());
    ExpectSameState(fresh, zero);
}

TEST(Extrapolator, ResetWithAPacketFromTheFutureTakesTheCurrentTime)
{
    Extrapolator extrapolator;
    // A packet time of 12, past the current 10, is logged and taken as 10. That makes the interval
    // and latency 0 and puts the aim at the current time.
    extrapolator.Reset(12, 10, kP, kV);
    EXPECT_TRUE(ConsoleHas("Extrapolator reset with packet time"));
    EXPECT_EQ(extrapolator.LastPacketTime, 10.0);
    EXPECT_EQ(extrapolator.GetUpdateTime(), 0.0);
    EXPECT_EQ(extrapolator.GetLatency(), 0.0);
    EXPECT_EQ(extrapolator.AimTime, 10.0);
}

TEST(Extrapolator, EstimatesFollowARiseQuicklyAndAFallSlowly)
{
    // Starting estimates come from a reset at packet time 0 (latency =
    // update interval = its current time); the next sample arrives at the
    // given times, so its interval is its packet time.
    struct Case { double latency0, packet, current; double latency, update; const char* what; };
    // A rise moves an estimate halfway to the new value; a fall moves it an eighth of the way.
    // Case three: the interval 2 against 4 gives 4 - 2/8 = 3.75. Case four: latency 0 against 1
    // gives 0.875, and the interval 5 against 1 gives 3. Case five: packet 6 past current 5 counts
    // as latency 0, and the interval 6 against 0 gives 3.
    const Case kCases[] = {
        { 2, 2, 6, 3,     2,    "latency 4 after 2 rises halfway; an equal interval stays" },
        { 8, 8, 8, 7,     8,    "latency 0 after 8 falls by an eighth" },
        { 4, 2, 6, 4,     3.75, "interval 2 after 4 falls by an eighth" },
        { 1, 5, 5, 0.875, 3,    "interval 5 after 1 rises halfway" },
        { 0, 6, 5, 0,     3,    "a packet time past the current time counts as no latency" },
    };
    for (const Case& c : kCases)
    {
        Extrapolator extrapolator;
        extrapolator.Reset(0, c.latency0, kP, kV);
        ASSERT_TRUE(extrapolator.Estimates(c.packet, c.current)) << c.what;
        EXPECT_DOUBLE_EQ(extrapolator.GetLatency(), c.latency) << c.what;
        EXPECT_DOUBLE_EQ(extrapolator.GetUpdateTime(), c.update) << c.what;
        // Estimates only updates the estimates; the reset's packet time 0 stays as the newest.
        EXPECT_EQ(extrapolator.LastPacketTime, 0.0) << "the estimator leaves the newest packet time";
    }
}

TEST(Extrapolator, SamplePlansFromTheShownPositionToTheExtrapolatedAim)
{
    // Old plan: at 0 from the origin with velocity (1, 0, 0) and no interval.
    // The sample at 1 makes the interval 0.5, so the old plan, read at 1 with
    // its window already widened by the new interval, shows x = 0.5.
    Extrapolator extrapolator;
    extrapolator.Reset(0, 0, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    ASSERT_TRUE(extrapolator.AddSample(1, 1, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0)));
    EXPECT_EQ(extrapolator.GetUpdateTime(), 0.5);
    ExpectVector(extrapolator.SnapshotPosition, D3DXVECTOR3(0.5f, 0, 0), "shown position");
    EXPECT_EQ(extrapolator.SnapshotTime, 1.0);
    EXPECT_EQ(extrapolator.AimTime, 1.5);
    ExpectVector(extrapolator.AimPosition, D3DXVECTOR3(1.5f, 0, 0), "sample carried to the aim time");
    // The plan goes from the shown 0.5 to the aim 1.5 within the 0.5 interval: (1.5 - 0.5) / 0.5 =
    // 2.
    ExpectVector(extrapolator.SnapshotVelocity, D3DXVECTOR3(2, 0, 0), "catches up within the interval");
    EXPECT_EQ(extrapolator.LastPacketTime, 1.0);
    EXPECT_EQ(extrapolator.LastPacketPosition, D3DXVECTOR3(1, 0, 0));

    D3DXVECTOR3 position;
    EXPECT_TRUE(extrapolator.ReadPosition(1.25, &position));
    // 0.5 + 2 × (1.25 - 1) = 1.0.
    ExpectVector(position, D3DXVECTOR3(1.0f, 0, 0), "halfway along the plan");
}

TEST(Extrapolator, APlanShorterThanTheMinimumTakesTheSampleVelocity)
{
    Extrapolator extrapolator;
    extrapolator.Reset(10, 10, kP, D3DXVECTOR3());
    // The interval estimate rises halfway from 0 to 0.00005, giving 0.000025, below kMinInterval.
    // So the velocity is the sample's kV, not the catch-up slope.
    ASSERT_TRUE(extrapolator.AddSample(10.00005, 10.00005, kP, kV));
    EXPECT_LT(extrapolator.GetUpdateTime(), Extrapolator::kMinInterval);
    EXPECT_EQ(extrapolator.SnapshotVelocity, kV);
}

TEST(Extrapolator, PositionSamplesDeriveTheirVelocity)
{
    struct Case { double interval; D3DXVECTOR3 velocity; const char* what; };
    const Case kCases[] = {
        { 2.0,     D3DXVECTOR3(5, 0, -1), "the step over the interval" },
        { 0.00005, D3DXVECTOR3(),         "samples closer than the minimum give no velocity" },
    };
    for (const Case& c : kCases)
    {
        Extrapolator extrapolator;
        extrapolator.ResetPosition(10, 10, kP);
        // The step is (10, 0, -2) × interval / 2, so over an interval of 2 the derived velocity is
        // (5, 0, -1).
        const D3DXVECTOR3 next = kP + D3DXVECTOR3(10, 0, -2) * static_cast<float>(c.interval / 2.0);
        ASSERT_TRUE(extrapolator.AddPositionSample(10 + c.interval, 10 + c.interval, next)) << c.what;
        // The plan's aim is the sample carried on by the derived velocity.
        const double carry = extrapolator.AimTime - (10 + c.interval);
        ExpectVector(extrapolator.AimPosition, next + c.velocity * static_cast<float>(carry), c.what);
        EXPECT_EQ(extrapolator.LastPacketPosition, next) << c.what;
    }
}

TEST(Extrapolator, RefusesStaleAndNonFiniteSamplesWithoutChange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // positionToo: the same sample without its velocity is refused as well.
    struct Case { double packet, current; D3DXVECTOR3 position, velocity; bool positionToo; const char* what; };
    // The reset below makes 8 the newest packet time, so packet times 8 and 7 are stale.
    const Case kCases[] = {
        { 8, 12, kP, kV, true, "same packet time as the newest" },
        { 7, 12, kP, kV, true, "older than the newest" },
        { std::nan(""), 12, kP, kV, true, "packet time not a number" },
        { 9, std::numeric_limits<double>::infinity(), kP, kV, true, "current time infinite" },
        { 9, 12, D3DXVECTOR3(nan, 0, 0), kV, true, "position not a number" },
        { 9, 12, kP, D3DXVECTOR3(0, inf, 0), false, "velocity infinite" },
    };
    for (const Case& c : kCases)
    {
        Extrapolator extrapolator;
        extrapolator.Reset(8, 10, kP, kV);
        // A copy taken before the refused calls, so the check can show that nothing changed.
        const Extrapolator before = extrapolator;
        EXPECT_FALSE(extrapolator.AddSample(c.packet, c.current, c.position, c.velocity)) << c.what;
        ExpectSameState(extrapolator, before);
        if (!c.positionToo)
            continue;
        EXPECT_FALSE(extrapolator.AddPositionSample(c.packet, c.current, c.position)) << c.what;
        ExpectSameState(extrapolator, before);
    }
}
