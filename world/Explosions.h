// world/Explosions.h
//
// An explosion at a point: its sound chosen by the distance from the viewer
// (none while a menu window is open), fire and debris particles on land or a
// splash, spray and a mark under water, and, unless it is for show only,
// damage and a push on every entity within reach. Projectiles, weapons,
// vehicles, props that blow up, the strategy view and the campaign make
// them.
//
// Reach: radius = size x 120 and the damage reach R = radius x 0.55. An
// entity at ground-plane distance e takes the falloff f = 1 - e / R (e capped
// at R) times 1000 damage and is pushed up and away from the centre (straight
// up when it stands at the centre). Buildings and humans are not pushed. An
// attacker in slots 1 to 1023 that exists is credited (or the entity of its
// link) and protects its own team and the props from the damage, though they
// are still pushed. An explosion of size 0 or less damages and pushes
// nothing.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct ExplosionInfo
{
    D3DXVECTOR3 m_vPosition;
    D3DXVECTOR3 m_vDirection;   // main throw of the particles; (-1, -1, -1) a new random one per particle
    float       m_Size;         // 1 a standard explosion
    int32_t     m_EffectsOnly;  // 1: no damage and no push
    int32_t     m_Attacker;     // entity slot credited; only 1..1023 count
    float       m_PushScale;
};

const float kExplosionRadiusPerSize = 120.0f;
const float kExplosionReachFactor = 0.55f;
const float kExplosionDamage = 1000.0f;
const float kExplosionNearSound = 280.0f;      // "Explosion" below it
const float kExplosionFarSound = 5000.0f;      // "Distant_Explosion" below it
const float kExplosionWaterSound = 1200.0f;    // "WaterExplosion" below it
const float kExplosionParticleReach = 2000.0f;

void CreateExplosion(const ExplosionInfo& info);

// Replaces (-1, -1, -1) by a random unit vector; leaves any other alone.
void EnsureDirection(D3DXVECTOR3* direction);
