/*
 * Runs the world's fixed pool of projectiles. AddProjectile zeroes the first inactive record and
 * fills it in, and UpdateProjectiles advances each active record once a frame. Per projectile,
 * UpdateProjectile moves it in a straight line and, once its test interval has passed, TestStretch
 * checks everything from m_vTestStart to the current position, first with UpdateProjectileHits and
 * then with a physics ray. Only after that are the lifetime and world-box limits checked, and then
 * the test start moves forward. The frame step comes from g_LastProjectileUpdate, and the loop
 * sits between BeginProjectileHitFrame and EndProjectileHitFrame.
 */
#include "world/ProjectilePool.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "world/Explosions.h"
#include "world/GameWorld.h"
#include "world/ProjectileHits.h"
#include "world/ProjectileServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    const float kMinimumWorldSpeed = 0.01f;
    // Caps one frame's step. The first call measures from 0, and a long stall can do the same, so
    // either would otherwise give a huge step; with the cap, dt is at most 1 s.
    const double kMaxStepMs = 1000.0;
    // Shell scorch sizes are min + (rand % 1000) / 1000 × 8, so they run from 25 up to 32.992.
    const float kShellDecalMinSize = 25.0f;
    const float kShellDecalMaxSize = 33.0f;
    const int kGroundDebris = 25;

    double g_LastProjectileUpdate = 0.0;   // the previous call of the driver

    // The world speed divides times and multiplies speeds; 0 or below would
    // stop the projectiles for good or fly them backwards.
    float WorldSpeed()
    {
        return std::max(gv_worldspeed, kMinimumWorldSpeed);
    }

    // Gives -1 for an owner index out of range or an empty slot. The team is read as a signed
    // byte, so a stored value above 127 comes out negative.
    int32_t OwnerTeam(int32_t owner)
    {
        if (owner < 0 || owner >= kMaxEntities || g_pEntities[owner] == nullptr)
            return -1;
        return static_cast<int8_t>(g_pEntities[owner]->m_Team);
    }

    void SpawnParticle(int32_t kind, const D3DXVECTOR3& position, float size, float lifeMs,
                       const D3DXVECTOR3& velocity)
    {
        g_EntityWorldServices.m_pfnSpawnParticle(kind, position, size, lifeMs, velocity, 0.0f, 0.0f);
    }

    // Bullets leave a crater decal and a puff of dirt; heavy bullets twice
    // as large. A shell leaves a scorch and explodes.
    void MakeGroundImpact(const Projectile& p, const D3DXVECTOR3& hit, const D3DXVECTOR3& n)
    {
        // A random decal rotation from 0 to 359 degrees.
        const float rotation = static_cast<float>(sys::rand() % 360);
        switch (p.m_Kind)
        {
        case PROJECTILE_KIND_BULLET:
        case PROJECTILE_KIND_HEAVY_BULLET:
        {
            // A heavy bullet doubles the decal scale and the particle sizes, and lifts the decal
            // 0.2 rather than 0.15 along the normal.
            const bool heavy = p.m_Kind == PROJECTILE_KIND_HEAVY_BULLET;
            g_ProjectileServices.m_pfnPlayBulletImpact(IMPACT_SURFACE_EARTH, p.m_vPosition);
            g_ProjectileServices.m_pfnAddWorldDecal(hit + n * (heavy ? 0.2f : 0.15f), n, 3, heavy ? 2.0f : 1.0f,
                                                     rotation);
            SpawnParticle(10, hit, heavy ? 2.0f : 1.0f, 500.0f, n);
            for (int i = 0; i < kGroundDebris; ++i)
                SpawnParticle(11, hit, heavy ? 0.2f : 0.1f, 1000.0f, n * 1.5f);
            break;
        }
        case PROJECTILE_KIND_SHELL:
        {
            const float size = kShellDecalMinSize +
                               static_cast<float>(sys::rand() % 1000) / 1000.0f * (kShellDecalMaxSize - kShellDecalMinSize);
            // The scorch is lifted one unit along the normal. Slot and bone -1 put it on the
            // world, not on an entity.
            g_ProjectileServices.m_pfnAddEntityImpactDecal(hit + n, n, -1, -1, 3, size, rotation);
            CreateExplosion(ExplosionInfo{ hit, n, 1.0f, 0, p.m_Owner, 1.0f });
            break;
        }
        default:
            g_Console.Printf("Warning! DEFAULT un-handled projectile collision with terrain case!");
            break;
        }
    }

    // The physics world along the tested stretch, when the stretch is long
    // enough to reach the ground height. True when it ended the projectile.
    bool CastAgainstPhysics(Projectile& p)
    {
        const D3DXVECTOR3 flown = p.m_vPosition - p.m_vTestStart;
        // The ray is skipped when the end point is farther from the base ground height than the
        // stretch is long. For example, y = 2000 with a 300-unit stretch gives 476.5 > 300, so
        // there is no cast.
        if (std::fabs(p.m_vPosition.y - kProjectileGroundHeight) > D3DXVec3Length(&flown))
            return false;
        D3DXVECTOR3 normal(0.0f, 1.0f, 0.0f);
        const D3DXVECTOR3 hit = CHavok::CastRay(p.m_vTestStart.x, p.m_vTestStart.y, p.m_vTestStart.z,
                                                p.m_vPosition.x, p.m_vPosition.y, p.m_vPosition.z, &normal);
        // A y equal to kRayMiss means the ray hit nothing.
        if (hit.y == CHavok::kRayMiss)
            return false;
        // The position snaps to the hit point before the impact, so the impact sound plays where
        // the projectile landed.
        p.m_vPosition = hit;
        p.m_bActive = 0;
        MakeGroundImpact(p, hit, normal);
        return true;
    }

    bool HasExpired(const Projectile& p, double now)
    {
        const D3DXVECTOR3& v = p.m_vPosition;
        // The lifetime shrinks as the world speeds up: at world speed 2 it is 7500 ms. Reaching
        // alpha 0 or the floor at y = 0 also ends the projectile.
        return now - p.m_StartTime >= kProjectileLifeMs / WorldSpeed() || p.m_Alpha <= 0.0f ||
               v.x >= kProjectileWorldEdge || v.x <= -kProjectileWorldEdge || v.y >= kProjectileCeiling ||
               v.y <= 0.0f || v.z >= kProjectileWorldEdge || v.z <= -kProjectileWorldEdge;
    }

    // A hit test over the stretch since the last one; true when it ended the
    // projectile.
    bool TestStretch(Projectile& p, double now)
    {
        // The test clock and the frame counter restart before the test, whatever it finds.
        p.m_LastTestTime = now;
        p.m_FramesSinceTest = 0;
        D3DXVECTOR3 unit;
        // The stored direction keeps the length the caller gave, so the hit test gets a unit copy
        // instead.
        D3DXVec3Normalize(&unit, &p.m_vDirection);
        const int32_t hit = UpdateProjectileHits(p.m_vTestStart, p.m_vPosition, p.m_Owner, p.m_Kind, unit,
                                                 p.m_Damage);
        // -1 means nothing on the stretch was hit.
        if (hit != -1)
        {
            p.m_bActive = 0;
            return true;
        }
        return CastAgainstPhysics(p);
    }

    void UpdateProjectile(Projectile& p, float dt, double now)
    {
        // Velocity is recomputed every frame, so a change of world speed applies at once. A
        // direction that is not unit length scales the speed too.
        p.m_vVelocity = p.m_vDirection * p.m_Speed * WorldSpeed();
        p.m_vPrevPosition = p.m_vPosition;
        p.m_vPosition += p.m_vVelocity * dt;
        // Compares squares to avoid a square root; height plays no part.
        if (p.m_vPosition.x * p.m_vPosition.x + p.m_vPosition.z * p.m_vPosition.z >=
            kProjectileCutRadius * kProjectileCutRadius)
        {
            p.m_bActive = 0;
            return;
        }
        // AddProjectile zeroes m_LastTestTime, so a new projectile is always tested on its first
        // update.
        const bool testNow = now - p.m_LastTestTime >= kProjectileTestIntervalMs;
        if (!testNow)
            ++p.m_FramesSinceTest;
        else if (TestStretch(p, now))
            return;
        // Expiry is checked after the test, so a hit on the last stretch still counts.
        if (HasExpired(p, now))
        {
            p.m_bActive = 0;
            return;
        }
        // The test start moves only after a test, so between tests the stretch grows over several
        // frames.
        if (testNow)
            p.m_vTestStart = p.m_vPosition;
    }
}

void AddProjectile(float x, float y, float z, float dx, float dy, float dz, float speed, int32_t kind,
                   int32_t owner, int32_t damage)
{
    for (Projectile& p : g_GameWorld.m_Projectiles)
    {
        if (p.m_bActive != 0)
            continue;
        // Zeroing the record clears every field the lines below do not set, including the test
        // clock and the frame counter.
        memset(static_cast<void*>(&p), 0, sizeof(p));
        p.m_bActive = 1;
        p.m_StartTime = GetTimerTime();
        p.m_Kind = kind;
        p.m_vPosition = D3DXVECTOR3(x, y, z);
        p.m_vDirection = D3DXVECTOR3(dx, dy, dz);
        p.m_Speed = speed;
        p.m_Alpha = kProjectileStartAlpha;
        // The team is captured at firing time and does not follow later team changes.
        p.m_OwnerTeam = OwnerTeam(owner);
        p.m_Owner = owner;
        p.m_Damage = damage;
        p.m_vTestStart = p.m_vPosition;
        return;
    }
}

void FireProjectile(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, float speed, int32_t kind, int32_t owner,
                    int32_t damage)
{
    AddProjectile(start.x, start.y, start.z, direction.x, direction.y, direction.z, speed, kind, owner, damage);
}

void ClearProjectiles()
{
    // All records become inactive at once.
    memset(static_cast<void*>(g_GameWorld.m_Projectiles), 0, sizeof(g_GameWorld.m_Projectiles));
}

void UpdateProjectiles(CGameWorld* world)
{
    const double now = GetTimerTime();
    const double stepMs = std::min(now - g_LastProjectileUpdate, kMaxStepMs);
    g_LastProjectileUpdate = now;
    // The clamp also turns a negative step into 0, should the timer ever go backwards.
    const float dt = std::clamp(static_cast<float>(stepMs / 1000.0), 0.0f, 1.0f);
    BeginProjectileHitFrame();
    for (Projectile& p : world->m_Projectiles)
    {
        if (p.m_bActive == 1)
            UpdateProjectile(p, dt, now);
    }
    EndProjectileHitFrame();
}

int CountActiveProjectiles(const CGameWorld* world)
{
    int count = 0;
    // Counts any nonzero flag as active.
    for (const Projectile& p : world->m_Projectiles)
        count += p.m_bActive != 0 ? 1 : 0;
    return count;
}
