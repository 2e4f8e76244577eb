// world/ProjectileServices.h
//
// What projectiles and explosions ask of the world around them that has no
// owner below the world to call directly: the bullet-impact sound (at most
// one a frame, within 150 units of the listener, kept by the sound engine),
// the explosion cues, the two ways of leaving a decal (written straight into
// the decal ring as a world decal, or through the entity impact decal that
// may stick to an entity's bone) and the explosion marks on the water.
// Particles go through the entity world's particle service
// (entities/EntityWorldServices.h), so one seam counts every particle.
//
// The program's answers are kGameProjectileServices, filled in
// program/GameHooksProjectiles.cpp. A test that wants to see the calls
// assigns a table of its own to g_ProjectileServices and puts
// kGameProjectileServices back when it ends.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Surface codes of the bullet-impact sound.
enum BulletImpactSurface : int32_t
{
    IMPACT_SURFACE_EARTH  = 0,
    IMPACT_SURFACE_BODY   = 1,
    IMPACT_SURFACE_WATER  = 2,
    IMPACT_SURFACE_METAL  = 3,
    IMPACT_SURFACE_SHIELD = 4,
    IMPACT_SURFACE_GLASS  = 5,
    IMPACT_SURFACE_CAR    = 7,
};

struct ProjectileServices
{
    void (*m_pfnPlayBulletImpact)(int32_t surface, const D3DXVECTOR3& position);
    void (*m_pfnPlayCue)(const char* name);
    void (*m_pfnPlay3DCue)(const char* name, const D3DXVECTOR3& position);
    // A decal written into the ring, stuck to no entity (key -1), alpha 255.
    void (*m_pfnAddWorldDecal)(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, int32_t type, float scale,
                               float rotationDegrees);
    // A decal on an entity's bone, or on the world for slot -1.
    void (*m_pfnAddEntityImpactDecal)(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, int32_t slot,
                                      int32_t bone, int32_t type, float size, float rotationDegrees);
    void (*m_pfnAddExplosionMark)(float radius, float x, float z);
};

extern ProjectileServices       g_ProjectileServices;
extern const ProjectileServices kGameProjectileServices;
