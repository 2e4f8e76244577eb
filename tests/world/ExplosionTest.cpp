// Explosions on the world harness: damage by falloff, the team rules, the
// push, the sounds by distance and the particles by size.
#include "entities/EntityTable.h"
#include "tests/support/WorldHarness.h"
#include "world/Explosions.h"
#include "world/ProjectileServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
    std::vector<std::string>* g_pCues = nullptr;

    const ProjectileServices kRecordingServices = {
        [](int32_t, const D3DXVECTOR3&) {},
        [](const char* name) { g_pCues->push_back(name); },
        [](const char* name, const D3DXVECTOR3&) { g_pCues->push_back(name); },
        [](const D3DXVECTOR3&, const D3DXVECTOR3&, int32_t, float, float) {},
        [](const D3DXVECTOR3&, const D3DXVECTOR3&, int32_t, int32_t, int32_t, float, float) {},
        [](float, float, float) {},
    };

    const D3DXVECTOR3 kCentre(200.0f, 1523.5f, 300.0f);
    const float kReach = 66.0f;   // size 1
    char g_ImpulseSink;           // stands for a character body, which collects pushes
}

class ExplosionTest : public EntityHarnessTest
{
protected:
    void SetUp() override
    {
        EntityHarnessTest::SetUp();
        g_pCues = &m_Cues;
        g_ProjectileServices = kRecordingServices;
        m_pHarness->SetCamera(D3DXVECTOR3(10000.0f, 1600.0f, 10000.0f));   // far: no particles, no sound
    }

    void TearDown() override
    {
        for (const auto& e : m_Entities)
        {
            e->m_pCharacterBody = nullptr;
            if (e->m_ID >= 0 && g_pEntities[e->m_ID] == e.get())
                g_pEntities[e->m_ID] = nullptr;
        }
        g_ProjectileServices = kGameProjectileServices;
        g_pCues = nullptr;
        EntityHarnessTest::TearDown();
    }

    // An entity of the class at a ground distance east of the centre, with
    // 2000 health, whose pushes are collected in m_vPendingImpulse.
    CTestEntity* Entity(int32_t slot, int physics, float distance, uint8_t team = 2)
    {
        m_Entities.push_back(std::make_unique<CTestEntity>(physics));
        CTestEntity* e = m_Entities.back().get();
        m_pHarness->Place(e, slot, 50, kCentre + D3DXVECTOR3(distance, 0.0f, 0.0f));
        e->m_Team = team;
        e->m_Health = 2000;
        e->m_bUseCharacterBody = true;
        e->m_pCharacterBody = reinterpret_cast<CCharacterBody*>(&g_ImpulseSink);
        e->m_vPendingImpulse = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return e;
    }

    static void Explode(float size, int32_t attacker = -1, int32_t effectsOnly = 0,
                        const D3DXVECTOR3& at = kCentre)
    {
        CreateExplosion(ExplosionInfo{ at, D3DXVECTOR3(0.0f, 1.0f, 0.0f), size, effectsOnly, attacker, 1.0f });
    }

    std::vector<std::string>                  m_Cues;
    std::vector<std::unique_ptr<CTestEntity>> m_Entities;
};

// 1000 damage at the centre falling to nothing at the reach, with a push up
// and away that falls the same way.
TEST_F(ExplosionTest, DamageFallsOffToTheReach)
{
    const struct { float distance; int32_t damage; } kCases[] = {
        { 0.0f, 1000 }, { kReach / 2.0f, 500 }, { kReach, 0 }, { kReach * 1.5f, 0 },
    };
    int32_t slot = 20;
    for (const auto& c : kCases)
    {
        CTestEntity* e = Entity(slot++, kPhysicsWheeled, c.distance);
        Explode(1.0f);
        EXPECT_EQ(e->m_Health, 2000 - c.damage) << c.distance;
        const float falloff = static_cast<float>(c.damage) / 1000.0f;
        EXPECT_NEAR(e->m_vPendingImpulse.y, 2500.0f * falloff * (c.distance > 0.0f ? 1.0f : 2.0f), 0.5f)
            << c.distance;
        g_pEntities[e->m_ID] = nullptr;
    }
}

// An entity exactly at the centre is pushed straight up, never by a vector
// of no length.
TEST_F(ExplosionTest, EntityAtTheCentreIsPushedUp)
{
    CTestEntity* e = Entity(20, kPhysicsWheeled, 0.0f);
    e->m_vPosition = kCentre;
    Explode(1.0f);
    EXPECT_TRUE(std::isfinite(e->m_vPendingImpulse.x) && std::isfinite(e->m_vPendingImpulse.y) &&
                std::isfinite(e->m_vPendingImpulse.z));
    EXPECT_FLOAT_EQ(e->m_vPendingImpulse.x, 0.0f);
    EXPECT_FLOAT_EQ(e->m_vPendingImpulse.y, 5000.0f);
    EXPECT_EQ(e->m_Health, 1000);
}

// An explosion of no size, a negative one, or one for show only touches
// nobody.
TEST_F(ExplosionTest, NoSizeOrEffectsOnlyTouchNobody)
{
    CTestEntity* e = Entity(20, kPhysicsWheeled, 10.0f);
    const struct { float size; int32_t effectsOnly; } kCases[] = { { 0.0f, 0 }, { -1.0f, 0 }, { 1.0f, 1 } };
    for (const auto& c : kCases)
    {
        Explode(c.size, -1, c.effectsOnly);
        EXPECT_EQ(e->m_Health, 2000) << c.size;
        EXPECT_EQ(e->m_vPendingImpulse, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << c.size;
    }
}

// An attacker that counts (slots 1 to 1023) spares its own team, itself
// included, though they are pushed; slot 0 and -1 protect nobody. The
// attacker's link is credited with the damage.
TEST_F(ExplosionTest, TeamTable)
{
    const struct { int32_t attackerSlot; bool teamSpared; } kCases[] = { { 5, true }, { 0, false } };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attackerSlot);
        CTestEntity* attacker = Entity(c.attackerSlot, kPhysicsWheeled, 20.0f, 1);
        CTestEntity* mate = Entity(6, kPhysicsWheeled, 20.0f, 1);
        CTestEntity* enemy = Entity(7, kPhysicsWheeled, 20.0f, 2);
        Explode(1.0f, c.attackerSlot);
        const int32_t hurt = 2000 - static_cast<int32_t>((1.0f - 20.0f / kReach) * 1000.0f);
        EXPECT_EQ(attacker->m_Health, c.teamSpared ? 2000 : hurt);
        EXPECT_EQ(mate->m_Health, c.teamSpared ? 2000 : hurt);
        EXPECT_EQ(enemy->m_Health, hurt);
        EXPECT_GT(mate->m_vPendingImpulse.y, 0.0f);
        for (int32_t slot : { c.attackerSlot, 6, 7 })
            g_pEntities[slot] = nullptr;
    }
    CTestEntity* enemy = Entity(7, kPhysicsWheeled, 20.0f, 2);
    Explode(1.0f, -1);
    EXPECT_LT(enemy->m_Health, 2000);
    EXPECT_EQ(enemy->m_LastAttacker, -1);

    CTestEntity* shooter = Entity(5, kPhysicsWheeled, 5000.0f, 1);
    CTestEntity* link = Entity(9, kPhysicsWheeled, 5000.0f, 1);
    shooter->m_pLink4 = link;
    enemy->m_Health = 2000;
    Explode(1.0f, 5);
    EXPECT_LT(enemy->m_Health, 2000);
    EXPECT_EQ(enemy->m_LastAttacker, 9);
    shooter->m_pLink4 = nullptr;
}

// The sound by the viewer's distance in the ground plane, and the fire and
// debris on land by size.
TEST_F(ExplosionTest, SoundAndParticlesOnLand)
{
    const struct { float viewer; const char* cue; } kSounds[] = {
        { 279.0f, "Explosion" }, { 280.0f, "Distant_Explosion" }, { 4999.0f, "Distant_Explosion" }, { 5000.0f, nullptr },
    };
    for (const auto& c : kSounds)
    {
        m_Cues.clear();
        m_pHarness->SetCamera(kCentre + D3DXVECTOR3(0.0f, 500.0f, c.viewer));
        Explode(1.0f, -1, 1);
        if (c.cue)
            EXPECT_EQ(m_Cues, std::vector<std::string>{ c.cue }) << c.viewer;
        else
            EXPECT_TRUE(m_Cues.empty()) << c.viewer;
    }
    const struct { float size; int fire; int debris; } kParticles[] = { { 0.25f, 200, 6 }, { 1.0f, 400, 24 } };
    m_pHarness->SetCamera(kCentre + D3DXVECTOR3(0.0f, 100.0f, 100.0f));
    for (const auto& c : kParticles)
    {
        Services().particles.clear();
        Explode(c.size, -1, 1);
        EXPECT_EQ(Services().CountParticles(11), c.fire) << c.size;
        EXPECT_EQ(Services().CountParticles(10), c.debris) << c.size;
    }
}

// A random direction is a fresh unit vector; any other is kept.
TEST(EnsureDirection, ReplacesOnlyTheRandomMark)
{
    D3DXVECTOR3 d(-1.0f, -1.0f, -1.0f);
    EnsureDirection(&d);
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-4f);
    D3DXVECTOR3 kept(-1.0f, -1.0f, 0.0f);
    EnsureDirection(&kept);
    EXPECT_EQ(kept, D3DXVECTOR3(-1.0f, -1.0f, 0.0f));
}
