// The particle pool and its emitters: what each type's spawn rule writes,
// the rotation of the write index, lifetimes at the world speed, the motion
// unit, removal after batching, the sort, and the emitters' timing.
#include "render/ParticleEmitters.h"
#include "render/ParticlePool.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "platform/system/Random.h"
#include "tests/support/HarnessClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Each test drives the particle pool and emitter functions directly against their globals. It
    // spawns records with SpawnParticle or AddParticleEmitter, advances the fixture's harness
    // clock by hand, then calls UpdateParticlePool, UpdateParticleEmitters,
    // ComputeParticleDistances or SortParticlePool and inspects g_DeferredParticles,
    // g_ParticleEmitters and the engine's active count. The fixture fixes the state those calls
    // share: world speed 1, the clock at 10000 ms with the last step time equal to it, the view at
    // the origin, empty tables, write index 0 and the generator seeded with 7. Because all of
    // these are globals, SetUp and TearDown reset them so no test sees another's records. Tests
    // that loop over cases reset the write index themselves so that each spawn lands in slot 0.
    class ParticlePool : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The world speed is a global read both when spawning and by the motion unit, so it is
            // saved here and put back in TearDown; a test that changes it leaves nothing behind.
            m_SavedSpeed = gv_worldspeed;
            gv_worldspeed = 1.0f;
            m_Clock.m_Now = 10000.0;
            g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            ClearParticlePool();
            ClearParticleEmitters();
            g_ParticleWriteIndex = 0;
            // Setting the last step time equal to the clock makes each update measure only the
            // time a test adds, so a 20 ms advance is a 20 ms step.
            g_LastParticleStepTime = m_Clock.m_Now;
            // A fixed seed keeps the random spreads of spawns repeatable; NextSpreads reseeds per
            // case for the same reason.
            sys::srand(7);
        }
        void TearDown() override
        {
            gv_worldspeed = m_SavedSpeed;
            ClearParticlePool();
            ClearParticleEmitters();
            g_ParticleWriteIndex = 0;
        }
        // Sums the active flags over the whole pool, so it counts live records anywhere, not only
        // those below the write index.
        int ActiveCount() const
        {
            int n = 0;
            for (const DeferredParticle& p : g_DeferredParticles)
                n += p.active;
            return n;
        }

        CHarnessClock m_Clock;
        float         m_SavedSpeed = 1.0f;
    };

    // The random spreads that the next spawn will draw after the defaults'
    // two values (fade and angle).
    struct Spreads { float r1, r2, r3; };
    // Seeds, skips two draws, takes the next three modulo 100 (each 0..99), then reseeds with the
    // same seed so the following SpawnParticle draws exactly this sequence. It must be called
    // right before the spawn, with no other draw in between.
    Spreads NextSpreads(unsigned seed)
    {
        sys::srand(seed);
        sys::rand();
        sys::rand();
        Spreads s;
        s.r1 = float(sys::rand() % 100);
        s.r2 = float(sys::rand() % 100);
        s.r3 = float(sys::rand() % 100);
        sys::srand(seed);
        return s;
    }
}

TEST_F(ParticlePool, EveryTypeWritesItsSpawnRule)
{
    // Flags: usesVelocity, slowGrowth, moves, grows, fades, falls. Velocity
    // rule: 'v' the argument, 'A', 'B', 'C' the spreads, '0' none. End time:
    // 'T' spawn + lifetime, 'Q' spawn + 250, '0' none.
    struct Row { int type; uint8_t f[6]; float scale; float growth; char velocity; char end; };
    const float size = 0.4f;
    // Types 0, 1, 2, 7 and 18 share one row (no velocity, no end time, scale 0.1), and types 23 to
    // 25 fade and grow at rate 0. The 'size' entries show where the size argument becomes the
    // scale or the growth rate; for example, type 9 grows at 2 * 0.4 = 0.8.
    const Row kRows[] = {
        { 0, { 0, 1, 1, 0, 0, 1 }, 0.1f, 0.5f, '0', '0' },   { 1, { 0, 1, 1, 0, 0, 1 }, 0.1f, 0.5f, '0', '0' },
        { 2, { 0, 1, 1, 0, 0, 1 }, 0.1f, 0.5f, '0', '0' },   { 3, { 0, 0, 0, 1, 0, 1 }, size, 2.0f, 'v', 'T' },
        { 4, { 0, 0, 1, 1, 0, 1 }, 1.5f, size, 'v', 'T' },   { 5, { 0, 0, 1, 1, 0, 1 }, 1.5f, size, 'v', 'T' },
        { 6, { 1, 1, 1, 0, 0, 1 }, size, 0.5f, 'A', 'T' },   { 7, { 0, 1, 1, 0, 0, 1 }, 0.1f, 0.5f, '0', '0' },
        { 8, { 0, 0, 1, 0, 1, 0 }, size, 0.0f, '0', 'T' },   { 9, { 1, 0, 1, 1, 0, 1 }, size, 2 * size, 'v', 'T' },
        { 10, { 0, 0, 1, 1, 0, 1 }, 1.5f, size, 'v', 'T' },  { 11, { 1, 0, 1, 0, 0, 1 }, size, 0.5f, 'A', 'T' },
        { 12, { 0, 0, 0, 1, 0, 1 }, 1.0f, 50.5f, '0', 'Q' }, { 13, { 1, 0, 1, 0, 0, 1 }, size, 0.5f, 'B', 'T' },
        { 14, { 1, 0, 1, 0, 0, 1 }, size, 0.5f, 'C', 'T' },  { 15, { 0, 0, 0, 1, 0, 1 }, size, size, 'v', 'T' },
        { 16, { 1, 0, 1, 1, 1, 0 }, 1.0f, size, 'v', 'T' },  { 17, { 0, 0, 1, 1, 0, 1 }, 1.5f, size, 'v', 'T' },
        { 18, { 0, 1, 1, 0, 0, 1 }, 0.1f, 0.5f, '0', '0' },  { 19, { 1, 0, 1, 0, 0, 1 }, size, 0.5f, 'B', 'T' },
        { 20, { 1, 0, 1, 0, 0, 1 }, size, 0.5f, 'B', 'T' },  { 21, { 1, 0, 1, 1, 0, 1 }, size, 2 * size, 'v', 'T' },
        { 22, { 1, 0, 1, 1, 1, 0 }, 1.5f, size, 'v', 'T' },  { 23, { 1, 0, 1, 1, 1, 0 }, 1.0f, 0.0f, 'v', 'T' },
        { 24, { 1, 0, 1, 1, 1, 0 }, 1.0f, 0.0f, 'v', 'T' },  { 25, { 1, 0, 1, 1, 1, 0 }, 1.0f, 0.0f, 'v', 'T' },
    };
    const D3DXVECTOR3 v(0.5f, 2.0f, -1.0f);
    for (const Row& r : kRows)
    {
        // The seed differs per type, so each row checks the spread rules with different draws;
        // because NextSpreads reseeds, the spawn below draws s.r1 to s.r3 as its spreads.
        const Spreads s = NextSpreads(100 + r.type);
        g_ParticleWriteIndex = 0;
        SpawnParticle(r.type, 1.0f, 1600.0f, 3.0f, size, 800, v.x, v.y, v.z);
        const DeferredParticle& p = g_DeferredParticles[0];
        const uint8_t flags[6] = { p.usesVelocity, p.slowGrowth, p.moves, p.grows, p.fades, p.falls };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(flags[i], r.f[i]) << "type " << r.type << " flag " << i;
        EXPECT_FLOAT_EQ(p.scale, r.scale) << r.type;
        EXPECT_FLOAT_EQ(p.growthRate, r.growth) << r.type;
        EXPECT_FLOAT_EQ(p.sizeArgument, size) << r.type;
        D3DXVECTOR3 expected(0.0f, 0.0f, 0.0f);
        // The rules recentre r1 and r3 on 50 for sideways jitter and add r2 upward with a lift.
        // With v.y = 2 and r2 = 50, rule 'A' expects 2 + 1.5 + 2 = 5.5 and rule 'B' 2 + 0.75 + 5 =
        // 7.75; rule 'C' also divides the sideways jitter by v.y.
        if (r.velocity == 'v')
            expected = v;
        else if (r.velocity == 'A')
            expected = D3DXVECTOR3(v.x + (s.r1 - 50) * 0.01f, v.y + s.r2 * 0.03f + 2, v.z + (s.r3 - 50) * 0.01f);
        else if (r.velocity == 'B')
            expected = D3DXVECTOR3(v.x + (s.r1 - 50) * 0.0025f, v.y + s.r2 * 0.015f + 5,
                                   v.z + (s.r3 - 50) * 0.0025f);
        else if (r.velocity == 'C')
            expected = D3DXVECTOR3(v.x + (s.r1 - 50) * 0.012f / v.y, v.y + s.r2 * 0.03f + 2,
                                   v.z + (s.r3 - 50) * 0.012f / v.y);
        EXPECT_NEAR(p.velocity.x, expected.x, 1e-5f) << r.type;
        EXPECT_NEAR(p.velocity.y, expected.y, 1e-5f) << r.type;
        EXPECT_NEAR(p.velocity.z, expected.z, 1e-5f) << r.type;
        // With lifetime 800 at world speed 1, 'T' gives 10000 + 800 = 10800, while 'Q' ignores the
        // lifetime and gives 10000 + 250.
        const double end = r.end == 'T' ? 10800.0 : r.end == 'Q' ? 10250.0 : 0.0;
        EXPECT_DOUBLE_EQ(p.endTime, end) << r.type;
        // Every spawn leaves its record active and not yet batched, whatever its type.
        EXPECT_EQ(p.active, 1);
        EXPECT_EQ(p.batched, 0);
    }
}

TEST_F(ParticlePool, TheRotationReturnsToTheStartBeforeTheLastSixteenRecords)
{
    // kParticleWriteWrap spawns fill slots 0 to kParticleWriteWrap - 1 and bring the write index
    // back to 0; the slot at the wrap itself is left unwritten.
    for (int i = 0; i < kParticleWriteWrap; ++i)
        SpawnParticle(0, float(i), 1600.0f, 0.0f, 1.0f, 100, 0, 0, 0);
    EXPECT_EQ(g_ParticleWriteIndex, 0);
    EXPECT_EQ(g_DeferredParticles[kParticleWriteWrap].active, 0);
    SpawnParticle(4, -7.0f, 1600.0f, 0.0f, 1.0f, 100, 0, 0, 0);   // the 4985th
    // The next spawn overwrites slot 0 in place, replacing its type and position, and advances the
    // index to 1.
    EXPECT_EQ(g_DeferredParticles[0].type, 4);
    EXPECT_FLOAT_EQ(g_DeferredParticles[0].position.x, -7.0f);
    EXPECT_EQ(g_ParticleWriteIndex, 1);
}

TEST_F(ParticlePool, LifetimesShrinkWithTheWorldSpeed)
{
    // The end time is the spawn time plus the lifetime divided by the world speed. 1000 / 2 gives
    // 10500, and 1000 / 3 gives exactly 10333, so the quotient is cut to whole milliseconds; speed
    // 0 is expected to count as 1.
    struct Case { float speed; int32_t life; double end; };
    const Case kCases[] = { { 1.0f, 1000, 11000.0 }, { 2.0f, 1000, 10500.0 }, { 3.0f, 1000, 10333.0 },
                            { 0.0f, 1000, 11000.0 } };   // a stopped world does not divide by 0
    for (const Case& c : kCases)
    {
        gv_worldspeed = c.speed;
        g_ParticleWriteIndex = 0;
        // Slot 0 is rewritten in each case because the write index is reset; type 10 takes its end
        // time from the lifetime.
        SpawnParticle(10, 0, 1600.0f, 0, 1.0f, c.life, 0, 0, 0);
        EXPECT_DOUBLE_EQ(g_DeferredParticles[0].endTime, c.end) << c.speed;
        EXPECT_TRUE(std::isfinite(g_DeferredParticles[0].endTime));
    }
}

TEST_F(ParticlePool, TheMotionUnitCountsAtMostFortyMilliseconds)
{
    struct Case { double ms; float speed; float k; };
    // The unit is min(ms, 40) * speed / 50. So 50 ms gives 0.8, 200 ms is capped to the same 0.8,
    // 25 ms gives 0.5 (1.0 at speed 2), and 10 ms at speed 0.5 gives 0.1.
    const Case kCases[] = { { 50.0, 1.0f, 0.8f }, { 200.0, 1.0f, 0.8f }, { 25.0, 1.0f, 0.5f },
                            { 25.0, 2.0f, 1.0f }, { 10.0, 0.5f, 0.1f } };
    for (const Case& c : kCases)
    {
        gv_worldspeed = c.speed;
        EXPECT_NEAR(ParticleMotionUnit(c.ms), c.k, 1e-6f) << c.ms << " " << c.speed;
    }
}

TEST_F(ParticlePool, AFrameOfTwoHundredMillisecondsMovesAsForty)
{
    SpawnParticle(16, 0.0f, 1600.0f, 0.0f, 0.0f, 5000, 1.0f, 0.0f, 0.0f);   // undamped, does not fall
    // The 200 ms step is capped at 40 ms, so the motion unit is 0.8, not 4.
    m_Clock.m_Now += 200.0;
    UpdateParticlePool();
    // Type 16 grows, so it moves by its velocity twice a step.
    EXPECT_NEAR(g_DeferredParticles[0].position.x, 2 * 0.8f, 1e-5f);
    // The update also reports the number of live records to the engine.
    EXPECT_EQ(g_Engine.m_ActiveParticleCount, 1);
}

TEST_F(ParticlePool, ParticlesLeaveOnlyAfterTheyWereBatched)
{
    SpawnParticle(4, 0.0f, 1600.0f, 0.0f, 0.1f, -1, 0, 0, 0);   // due at once
    m_Clock.m_Now += 20.0;
    // The end time has passed, but the record stays active while batched is 0; removal waits until
    // batched is set.
    UpdateParticlePool();
    EXPECT_EQ(g_DeferredParticles[0].active, 1);
    // Marking the record batched lets the next update remove it.
    g_DeferredParticles[0].batched = 1;
    m_Clock.m_Now += 20.0;
    UpdateParticlePool();
    EXPECT_EQ(g_DeferredParticles[0].active, 0);
    EXPECT_EQ(g_Engine.m_ActiveParticleCount, 1);   // counted in the pass that removed it
}

TEST_F(ParticlePool, ASparkBelowTheSeaLeavesInTheFirstStep)
{
    // Type 6 is spawned at height 1520 instead of the 1600 used elsewhere, and the first update is
    // expected to remove it despite 1000 ms of life left.
    SpawnParticle(6, 0.0f, 1520.0f, 0.0f, 0.1f, 1000, 0, 0, 0);
    m_Clock.m_Now += 20.0;
    UpdateParticlePool();
    EXPECT_EQ(g_DeferredParticles[0].active, 0);
}

TEST_F(ParticlePool, FireGrowsInPlaceAndFadesOverItsLife)
{
    // Type 8 keeps no velocity (its row expects zero), so the 3, 3, 3 passed here must not move
    // it.
    SpawnParticle(8, 5.0f, 1600.0f, 5.0f, 1.0f, 1000, 3.0f, 3.0f, 3.0f);
    const float startScale = g_DeferredParticles[0].scale;
    // Five 40 ms steps are five units of 0.8 and 200 ms of a 1000 ms life. Scale grows by 0.025
    // per unit (5 * 0.8 * 0.025 = 0.1), and fade ends at 0.8, matching 1 - 200 / 1000.
    for (int step = 1; step <= 5; ++step)
    {
        m_Clock.m_Now += 40.0;
        UpdateParticlePool();
    }
    const DeferredParticle& p = g_DeferredParticles[0];
    EXPECT_NEAR(p.scale, startScale + 5 * 0.025f * 0.8f, 1e-5f);
    EXPECT_NEAR(p.fade, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(p.velocity.x, 0.0f);
    EXPECT_GT(p.position.y, 1600.0f);   // it drifts up, never falls by velocity
}

TEST_F(ParticlePool, DivisionsByZeroGiveFiniteParticles)
{
    // A spray that does not rise, and a fading particle of no lifetime.
    SpawnParticle(14, 0.0f, 1600.0f, 0.0f, 0.5f, 500, 1.0f, 0.0f, 1.0f);
    // Type 14 uses spread rule 'C', which divides by the y velocity, here 0; type 16 fades over a
    // lifetime of 0.
    SpawnParticle(16, 0.0f, 1600.0f, 0.0f, 0.5f, 0, 1.0f, 0.0f, 1.0f);
    m_Clock.m_Now += 20.0;
    UpdateParticlePool();
    for (int i = 0; i < 2; ++i)
    {
        const DeferredParticle& p = g_DeferredParticles[i];
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.z)) << i;
        EXPECT_TRUE(std::isfinite(p.fade)) << i;
    }
    // The fader with no lifetime is expected to come out fully faded, with a fade of 0 rather than
    // a non-finite value.
    EXPECT_FLOAT_EQ(g_DeferredParticles[1].fade, 0.0f);
}

TEST_F(ParticlePool, AStoppedWorldMovesNothing)
{
    SpawnParticle(16, 0.0f, 1600.0f, 0.0f, 0.0f, 5000, 1.0f, 0.0f, 0.0f);
    // The speed is set to 0 after the spawn, so only the motion unit sees it: min(20, 40) * 0 / 50
    // = 0.
    gv_worldspeed = 0.0f;
    m_Clock.m_Now += 20.0;
    UpdateParticlePool();
    EXPECT_FLOAT_EQ(g_DeferredParticles[0].position.x, 0.0f);
}

TEST_F(ParticlePool, TheSortPutsFarBeforeNearAndFreeRecordsLast)
{
    // Three type 0 records at x 10, 50 and 30 on z 0; with the view at the origin their distances
    // are 10, 50 and 30.
    const float xs[] = { 10.0f, 50.0f, 30.0f };
    for (float x : xs)
        SpawnParticle(0, x, 1600.0f, 0.0f, 1.0f, 100, 0, 0, 0);
    g_DeferredParticles[1].active = 0;   // 50 leaves
    // Distances are computed over the whole pool, inactive records included, before the sort.
    ComputeParticleDistances(0, kMaxDeferredParticles);
    // The sort puts active records in order of distance, largest first, with inactive ones after
    // them. It sets the write index to the active count, here 2, so the next spawn takes the first
    // free slot.
    SortParticlePool();
    EXPECT_FLOAT_EQ(g_DeferredParticles[0].position.x, 30.0f);
    EXPECT_FLOAT_EQ(g_DeferredParticles[1].position.x, 10.0f);
    EXPECT_EQ(g_DeferredParticles[2].active, 0);
    EXPECT_EQ(g_ParticleWriteIndex, 2);
}

TEST_F(ParticlePool, DistancesIgnoreHeightAndStopAtTheLastRecord)
{
    g_Engine.m_vViewPosition = D3DXVECTOR3(-3.0f, -500.0f, 0.0f);   // the camera at (3, 500, 0)
    // The particle at (0, 1600, 4) is 3 across and 4 deep from the camera, giving 5; the 1100
    // height difference is ignored.
    SpawnParticle(0, 0.0f, 1600.0f, 4.0f, 1.0f, 100, 0, 0, 0);
    // Record 4999 is placed directly at 10 along z and level in x with the camera, so its expected
    // distance is 10.
    g_DeferredParticles[4999].position = D3DXVECTOR3(3.0f, 0.0f, 10.0f);
    // A range of 2000 from record 4000 runs past the pool's end, and the call is expected to stop
    // at record 4999; the second call covers record 0 alone.
    ComputeParticleDistances(4000, 2000);
    ComputeParticleDistances(0, 1);
    EXPECT_FLOAT_EQ(g_DeferredParticles[0].distance, 5.0f);
    EXPECT_FLOAT_EQ(g_DeferredParticles[4999].distance, 10.0f);
}

TEST_F(ParticlePool, EmittersEmitAtTheirIntervalUpToTheirLimit)
{
    // A kind 2 emitter with lifetime -1, a limit of 2 and a 100 ms interval (the last argument);
    // each of its emissions writes one type 3 record.
    AddParticleEmitter(0.0f, 1600.0f, 0.0f, 0, 0, 0, 2, -1.0f, 2, 0, 0, 0, 100.0);
    int spawned[5] = {};
    // The advances add up to clock times of 10000, 10060, 10100, 10200 and 10300.
    const double kSteps[5] = { 0.0, 60.0, 40.0, 100.0, 100.0 };
    for (int pass = 0; pass < 5; ++pass)
    {
        m_Clock.m_Now += kSteps[pass];
        UpdateParticleEmitters();
        spawned[pass] = ActiveCount();
    }
    // Due at 10000 and 10100 (10060 is too early); at 10200 it has reached
    // its limit and is deactivated, still emitting in that pass.
    const int expected[5] = { 1, 1, 2, 3, 3 };
    for (int pass = 0; pass < 5; ++pass)
        EXPECT_EQ(spawned[pass], expected[pass]) << pass;
    EXPECT_EQ(g_ParticleEmitters[0].active, 0);
    EXPECT_EQ(g_DeferredParticles[0].type, 3);
}

TEST_F(ParticlePool, EmitterKindsAndAFullTable)
{
    struct Case { int32_t kind; int spawned; int32_t type; };
    // Kind 3 writes 150 type 9 records in one pass, kinds 4 and 6 write none, and kind 9 writes
    // type 0.
    const Case kCases[] = { { 1, 1, 1 }, { 2, 1, 3 }, { 3, 150, 9 }, { 4, 0, -1 }, { 6, 0, -1 }, { 9, 1, 0 } };
    for (const Case& c : kCases)
    {
        // The tables and write index are reset for each case, so the count and slot 0 belong to
        // this kind alone.
        ClearParticlePool();
        ClearParticleEmitters();
        g_ParticleWriteIndex = 0;
        AddParticleEmitter(0.0f, 1600.0f, 0.0f, 0, 0, 0, c.kind, -1.0f, -1, 0, 0, 0, 10.0);
        UpdateParticleEmitters();
        EXPECT_EQ(ActiveCount(), c.spawned) << c.kind;
        if (c.type >= 0)
            EXPECT_EQ(g_DeferredParticles[0].type, c.type) << c.kind;
    }
    ClearParticleEmitters();
    // While the table has room, each add returns its slot, from 0 up to kMaxParticleEmitters - 1.
    for (int i = 0; i < kMaxParticleEmitters; ++i)
        EXPECT_EQ(AddParticleEmitter(0, 0, 0, 0, 0, 0, 1, -1.0f, -1, 0, 0, 0, 10.0), i);
    // With the table full, the next add is expected to return slot 0 and overwrite it, as the new
    // kind 7 shows.
    EXPECT_EQ(AddParticleEmitter(0, 0, 0, 0, 0, 0, 7, -1.0f, -1, 0, 0, 0, 10.0), 0);
    EXPECT_EQ(g_ParticleEmitters[0].kind, 7);
}

TEST_F(ParticlePool, EmittersOutliveTheirLifetimeByOnePass)
{
    // Lifetime 100 ms with no limit: the pass at 10000 emits, and the pass at 10150, past the
    // lifetime, still emits once before the emitter is deactivated, giving 2 records.
    AddParticleEmitter(0.0f, 1600.0f, 0.0f, 0, 0, 0, 1, 100.0f, -1, 0, 0, 0, 10.0);
    UpdateParticleEmitters();
    m_Clock.m_Now += 150.0;
    UpdateParticleEmitters();
    EXPECT_EQ(g_ParticleEmitters[0].active, 0);
    EXPECT_EQ(ActiveCount(), 2);
}

TEST_F(ParticlePool, NothingIsWrittenWhenParticlesAreOff)
{
    // The hook is a global and is set back to nullptr before the expectation, so a failure cannot
    // leave particles off for later tests.
    g_pfnParticlesAreOff = [] { return true; };
    // Both a direct spawn and an emitter's pass are expected to write nothing while the hook
    // returns true.
    SpawnParticle(4, 0.0f, 1600.0f, 0.0f, 1.0f, 100, 0, 0, 0);
    AddParticleEmitter(0.0f, 1600.0f, 0.0f, 0, 0, 0, 1, -1.0f, -1, 0, 0, 0, 10.0);
    UpdateParticleEmitters();
    g_pfnParticlesAreOff = nullptr;
    EXPECT_EQ(ActiveCount(), 0);
}
