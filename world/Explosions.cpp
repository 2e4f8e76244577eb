/*
 * Builds an explosion in three steps: a sound chosen by the viewer's ground-plane distance, land
 * or water particles chosen by a water test below the centre, then, unless effects-only, a pass
 * over the entity table that pushes and damages each entity by its distance falloff. Particles go
 * to the engine through a spawn service; a direction of (-1, -1, -1) asks EnsureDirection for a
 * new random direction per particle.
 */
#include "world/Explosions.h"

#include "engine/ConsoleVariables.h"
#include "engine/GUIServices.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDamage.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "terrain/Water.h"
#include "world/ProjectileServices.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Floor on the world speed, so particle lifetimes divided by it stay finite; at speed 0 they
    // last 100 times longer.
    const float kMinimumWorldSpeed = 0.01f;
    const int kMaxFireParticles = 400;
    const float kFireParticlesPerSize = 800.0f;
    const float kDebrisPerSize = 24.0f;
    const int kSprayParticles = 18;
    const float kWaterMarkRadius = 17.0f;
    const float kPushImpulse = 2500.0f;
    const float kPushSecond = 1000.0f;
    const float kDamageForce = 20000.0f;

    float WorldSpeed() { return std::max(gv_worldspeed, kMinimumWorldSpeed); }
    int   Rand() { return sys::rand(); }

    bool IsRandomDirection(const D3DXVECTOR3& d)
    {
        return d.x == -1.0f && d.y == -1.0f && d.z == -1.0f;
    }

    // The direction of one particle: the explosion's, or a fresh random one.
    D3DXVECTOR3 ParticleDirection(const D3DXVECTOR3& given)
    {
        D3DXVECTOR3 d = given;
        EnsureDirection(&d);
        return d;
    }

    D3DXVECTOR3 Jitter(float upward)
    {
        // x and z lie in -2.5 to 2.4, y in 0 to 49 times upward, so the jitter never points
        // downward.
        const float x = (Rand() % 50 - 25) * 0.1f;
        const float y = (Rand() % 50) * upward;
        const float z = (Rand() % 50 - 25) * 0.1f;
        return D3DXVECTOR3(x, y, z);
    }

    void Particle(int32_t kind, const D3DXVECTOR3& at, float size, float lifeMs, const D3DXVECTOR3& velocity,
                  float rotation = 0.0f, float variant = 0.0f)
    {
        g_EntityWorldServices.m_pfnSpawnParticle(kind, at, size, lifeMs, velocity, rotation, variant);
    }

    float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const float dx = a.x - b.x, dz = a.z - b.z;
        return std::sqrt(dx * dx + dz * dz);
    }

    void PlaySound(const ExplosionInfo& info, bool underWater, float d)
    {
        if (g_GUIServices.m_pfnIsMenuScreen())
            return;
        if (underWater)
        {
            if (d < kExplosionWaterSound)
                g_ProjectileServices.m_pfnPlay3DCue("WaterExplosion", info.m_vPosition);
        }
        else if (d < kExplosionNearSound)
            g_ProjectileServices.m_pfnPlay3DCue("Explosion", info.m_vPosition);
        else if (d < kExplosionFarSound)
            g_ProjectileServices.m_pfnPlayCue("Distant_Explosion");
    }

    void LandParticles(const ExplosionInfo& info, float d)
    {
        const float size = info.m_Size;
        if (d < kExplosionParticleReach)
        {
            // 800 per unit size, capped at 400: size 0.25 gives 200, size 1 or more gives 400.
            const int fire = std::min(static_cast<int>(kFireParticlesPerSize * size), kMaxFireParticles);
            for (int i = 0; i < fire; ++i)
            {
                const D3DXVECTOR3 at = info.m_vPosition + Jitter(0.1f);
                const D3DXVECTOR3 velocity = (ParticleDirection(info.m_vDirection) * 4.0f + Jitter(0.1f)) *
                                             ((0.33f + (Rand() % 10) * 0.1f) * size);
                Particle(11, at, 0.5f + (Rand() % 10) * 0.1f, 1700.0f, velocity);
            }
        }
        // Debris is spawned at any viewer distance; the count truncates, so size 1 gives 24 and
        // sizes below 1/24 give none.
        const int debris = static_cast<int>(kDebrisPerSize * size);
        for (int i = 0; i < debris; ++i)
        {
            const D3DXVECTOR3 at = info.m_vPosition + Jitter(0.1f);
            const D3DXVECTOR3 velocity = (ParticleDirection(info.m_vDirection) + Jitter(0.1f)) *
                                         ((0.5f + (Rand() % 10) * 0.1f) * size);
            // 2700 to 3199 ms scaled by world speed: at speed 0.5 they last 5400 to 6398 ms.
            const float life = (2700.0f + Rand() % 500) / WorldSpeed();
            Particle(10, at, 2.0f + Rand() % 3, life, velocity, static_cast<float>(Rand() % 360),
                     static_cast<float>(Rand() % 4));
        }
    }

    void WaterParticles(const ExplosionInfo& info, float d)
    {
        const float size = info.m_Size;
        // The water mark is placed at any viewer distance, before the distance test.
        g_ProjectileServices.m_pfnAddExplosionMark(kWaterMarkRadius, info.m_vPosition.x, info.m_vPosition.z);
        if (d < kExplosionParticleReach)
        {
            // The splash count falls with viewer distance: 1024 within 500, 512 within 1000, 128
            // up to the particle reach.
            const int splash = d <= 500.0f ? 1024 : d <= 1000.0f ? 512 : 128;
            for (int i = 0; i < splash; ++i)
            {
                const D3DXVECTOR3 at = info.m_vPosition + Jitter(0.075f);
                const D3DXVECTOR3 velocity = (ParticleDirection(info.m_vDirection) * 2.0f + Jitter(0.075f)) *
                                             ((0.75f + (Rand() % 10) * 0.1f) * size);
                Particle(14, at, (Rand() % 50) / 50.0f + 0.01f, 1500.0f, velocity);
            }
        }
        for (int i = 0; i < kSprayParticles; ++i)
        {
            const D3DXVECTOR3 at = info.m_vPosition + Jitter(0.06f);
            const D3DXVECTOR3 velocity = (ParticleDirection(info.m_vDirection) + Jitter(0.06f)) *
                                         ((1.4f + (Rand() % 10) * 0.11f) * size);
            const float life = (1000.0f + Rand() % 500) / WorldSpeed();
            Particle(15, at, 2.0f + Rand() % 3, life, velocity);
        }
    }

    // Away from the centre, or straight up for an entity standing on it.
    D3DXVECTOR3 PushDirection(const D3DXVECTOR3& centre, const D3DXVECTOR3& position)
    {
        D3DXVECTOR3 away = position - centre;
        const float length = D3DXVec3Length(&away);
        // An entity at the centre gets (0, 1, 0), so the result is (0, 2, 0); one level and due
        // east gets (1, 1, 0).
        away = length > 1e-4f ? away / length : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        return away + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    }

    CBaseEntity* CountingAttacker(int32_t attacker)
    {
        // Slot 0, negative slots and slots past the table are never credited and protect nobody.
        if (attacker < 1 || attacker >= kMaxEntities)
            return nullptr;
        return g_pEntities[attacker];
    }

    void Strike(const ExplosionInfo& info, CBaseEntity* e, float reach)
    {
        // Ground-plane distance, capped at reach so the falloff stays within 0 to 1. At size 1 the
        // reach is 120 x 0.55 = 66; at 33 the falloff is 0.5, giving 500 damage and half the push.
        const float distance = std::min(GroundDistance(info.m_vPosition, e->m_vPosition), reach);
        const float falloff = 1.0f - distance / reach;
        const float damage = falloff * kExplosionDamage;
        const D3DXVECTOR3 p = PushDirection(info.m_vPosition, e->m_vPosition);
        const int32_t physics = e->GetPhysicsType();
        if (physics != kPhysicsBuilding && physics != kPhysicsHuman)
        {
            const D3DXVECTOR3 a = p * (kPushImpulse * falloff * info.m_PushScale);
            const D3DXVECTOR3 b = p * (kPushSecond * falloff * info.m_PushScale);
            ApplyImpulseToEntity(a.x, a.y, a.z, b.x, b.y, b.z, e);
        }
        CBaseEntity* attacker = CountingAttacker(info.m_Attacker);
        // The push above has already been applied, so the attacker's team and props are still
        // shoved.
        if (attacker != nullptr && (attacker->m_Team == e->m_Team || physics == kPhysicsProp))
            return;
        // Also stops a NaN damage; an entity at or past reach gets nothing here.
        if (!(damage > 0.0f))
            return;
        int32_t credited = info.m_Attacker;
        // Credit passes to the linked entity when the attacker has one.
        if (attacker != nullptr && attacker->m_pLink4 != nullptr)
            credited = attacker->m_pLink4->m_ID;
        e->ApplyDamage(static_cast<int32_t>(damage), credited, p * kDamageForce, 255, 1, falloff, 1.0f);
    }

    void DamageAndPush(const ExplosionInfo& info)
    {
        const float reach = info.m_Size * kExplosionRadiusPerSize * kExplosionReachFactor;
        if (!(reach > 0.0f))
            return;
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            if (e == nullptr)
                continue;
            // Dead entities are skipped except props, which can still be pushed and damaged.
            if (e->m_State == kStateDead && e->GetPhysicsType() != kPhysicsProp)
                continue;
            Strike(info, e, reach);
        }
    }
}

void EnsureDirection(D3DXVECTOR3* direction)
{
    if (!IsRandomDirection(*direction))
        return;
    D3DXVECTOR3 d(RandomFloat(-1.0f, 1.0f), RandomFloat(-1.0f, 1.0f), RandomFloat(-1.0f, 1.0f));
    // Only an all-zero draw has no length; up is used then, so normalising never divides by zero.
    if (D3DXVec3Length(&d) <= 0.0f)
        d = D3DXVECTOR3(0.0f, 1.0f, 0.0f);   // the one draw with no direction
    D3DXVec3Normalize(direction, &d);
}

void CreateExplosion(const ExplosionInfo& info)
{
    const D3DXVECTOR3& c = info.m_vPosition;
    float surface = 0.0f;
    // The water test uses a point one unit below the centre, not the centre itself.
    const bool underWater = IsPointUnderWater(c.x, c.y - 1.0f, c.z, &surface);
    // The engine stores the view position negated.
    const D3DXVECTOR3 viewer = -g_Engine.m_vViewPosition;
    const float d = GroundDistance(viewer, c);
    PlaySound(info, underWater, d);
    if (underWater)
        WaterParticles(info, d);
    else
        LandParticles(info, d);
    if (info.m_EffectsOnly != 1)
        DamageAndPush(info);
}
