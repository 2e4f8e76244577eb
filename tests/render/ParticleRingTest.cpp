// The particle ring: rotation, motion and ageing, the kinds' spin and fade,
// and following a spawner that may go away.
#include "render/ParticleRing.h"

#include "engine/GameEngine.h"

#include <gtest/gtest.h>

namespace
{
    // AddParticleRingEntry writes at g_ParticleRingWriteIndex and wraps after kRingParticleCount
    // entries. UpdateParticleRing moves every entry by a step size, ages it by its decay, sets its
    // kind's alpha and spin and follows an optional spawner. ClearParticleRing empties the ring.
    // The tests drive all three on this one static array, which every test shares, so the fixture
    // clears it before and after each test. The fixture also turns engine logging on, because adds
    // are expected to write nothing while logging is off.
    RingParticle s_Ring[kRingParticleCount];

    class ParticleRing : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedLogging = g_Engine.m_LoggingOn;
            g_Engine.m_LoggingOn = true;
            ClearParticleRing(s_Ring);
        }
        void TearDown() override
        {
            g_Engine.m_LoggingOn = m_SavedLogging;
            ClearParticleRing(s_Ring);
        }
        // Adds one entry at x with every other argument fixed, so a test varies only position,
        // decay, kind and the follow link; the 7, 8, 9 show up in extra, for example extra.z is 9.
        static void Add(float x, float decay, uint8_t kind, RingFollow follow = RingFollow{})
        {
            AddParticleRingEntry(s_Ring, x, 0, 0, 1, 1, 1, 0.5f, 400, 0, 0, 7, 8, 9, decay, kind, 0.0f, follow);
        }
        bool m_SavedLogging = false;
    };

    // The spawner's offset and liveness are globals so that ResolveSpawner, a plain function
    // pointer, can read them.
    D3DXVECTOR3 s_Offset(0.0f, 1.0f, 0.0f);
    bool        s_SpawnerAlive = true;
    // Resolves key 5 only, and only while s_SpawnerAlive is true; any other key or a dead spawner
    // yields nullptr.
    const D3DXVECTOR3* ResolveSpawner(int32_t key) { return key == 5 && s_SpawnerAlive ? &s_Offset : nullptr; }
}

TEST_F(ParticleRing, The201stSpawnReplacesTheFirst)
{
    // kRingParticleCount adds fill every slot and bring the index back to 0, so the next add lands
    // in slot 0.
    for (int i = 0; i < kRingParticleCount; ++i)
        Add(float(i), 0.0f, 0);
    Add(-1.0f, 0.0f, 3);
    EXPECT_FLOAT_EQ(s_Ring[0].position.x, -1.0f);
    EXPECT_EQ(s_Ring[0].kind, 3);
    // The replaced slot starts with a fresh life of 1.
    EXPECT_FLOAT_EQ(s_Ring[0].life, 1.0f);
    EXPECT_EQ(g_ParticleRingWriteIndex, 1);
}

TEST_F(ParticleRing, NothingIsWrittenBeforeTheEngineStarted)
{
    // With logging off, the add is expected to leave both the slot and the write index untouched.
    g_Engine.m_LoggingOn = false;
    Add(1.0f, 0.1f, 0);
    EXPECT_EQ(s_Ring[0].active, 0);
    EXPECT_EQ(g_ParticleRingWriteIndex, 0);
}

TEST_F(ParticleRing, KindsSpinAndFadeTheirOwnWay)
{
    // Life after one step of s = 1 is 1 - decay.
    struct Case { uint8_t kind; float decay; float alpha; float spin; };
    // Kinds 2, 7 and 0 take an alpha equal to their life (0.5, 0.5 and 0.75); kind 2 spins by 2,
    // kind 7 by 0.075 and kind 0 not at all.
    const Case kCases[] = {
        { 6, 0.7f, 0.02f, 0.6f },   // life 0.3
        { 6, 0.4f, 0.0f, 0.6f },    // life 0.6: 0.05 - 0.06 is below 0
        { 2, 0.5f, 0.5f, 2.0f },    { 7, 0.5f, 0.5f, 0.075f }, { 0, 0.25f, 0.75f, 0.0f },
    };
    for (const Case& c : kCases)
    {
        ClearParticleRing(s_Ring);
        Add(0.0f, c.decay, c.kind);
        UpdateParticleRing(s_Ring, 1.0f);
        EXPECT_NEAR(s_Ring[0].alpha, c.alpha, 1e-6f) << int(c.kind) << " " << c.decay;
        EXPECT_NEAR(s_Ring[0].spin, c.spin, 1e-6f) << int(c.kind);
        EXPECT_FLOAT_EQ(s_Ring[0].position.x, 1.0f);   // 400 per 400 steps
        EXPECT_FLOAT_EQ(s_Ring[0].extra.z, 9.0f);
    }
}

TEST_F(ParticleRing, ParticlesDieWhenTheirLifeIsSpentAndAreCounted)
{
    // An update over an empty ring reports 0 live entries.
    UpdateParticleRing(s_Ring, 1.0f);
    EXPECT_EQ(g_Engine.m_ActiveParticleCount, 0);
    Add(0.0f, 0.5f, 0);
    Add(0.0f, 0.1f, 0);
    // A step of 2 spends 2 * 0.5 = 1 of the first entry's life, so it dies, while the second keeps
    // 1 - 0.2 = 0.8. The count of 2 includes the entry that died in this pass.
    UpdateParticleRing(s_Ring, 2.0f);
    EXPECT_EQ(g_Engine.m_ActiveParticleCount, 2);
    EXPECT_EQ(s_Ring[0].active, 0);
    EXPECT_EQ(s_Ring[0].alive, 0);
    EXPECT_EQ(s_Ring[1].alive, 1);
    // The dead entry is no longer counted.
    UpdateParticleRing(s_Ring, 1.0f);
    EXPECT_EQ(g_Engine.m_ActiveParticleCount, 1);
}

TEST_F(ParticleRing, AParticleFollowsItsSpawnerOnlyWhileItLives)
{
    s_SpawnerAlive = true;
    Add(0.0f, 0.01f, 0, RingFollow{ &ResolveSpawner, 5 });
    // After a step of 3, the entry has risen by exactly the offset's 1.
    UpdateParticleRing(s_Ring, 3.0f);
    EXPECT_FLOAT_EQ(s_Ring[0].position.y, 1.0f);   // the offset is not scaled by the step
    s_SpawnerAlive = false;
    // With the spawner gone, the entry stays where it is.
    UpdateParticleRing(s_Ring, 1.0f);
    EXPECT_FLOAT_EQ(s_Ring[0].position.y, 1.0f);
    s_SpawnerAlive = true;
    UpdateParticleRing(s_Ring, 1.0f);
    EXPECT_FLOAT_EQ(s_Ring[0].position.y, 1.0f);   // it let go for good
    // s_SpawnerAlive is shared, so it is left true for the other tests.
    s_SpawnerAlive = true;
}
