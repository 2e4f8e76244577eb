// world/ProjectilePool.h
//
// The projectile pool: 1200 Projectile records inside the world object
// (CGameWorld::m_Projectiles, world/Projectile.h). The firing code of
// soldiers, tanks and turrets adds a projectile with AddProjectile; once a
// frame the world update calls UpdateProjectiles, which moves every
// projectile in a straight line (no gravity, no drag) and, at most every
// 33 ms per projectile, tests the whole stretch flown since its last test
// (UpdateProjectileHits, world/ProjectileHits.h), so a fast projectile never
// jumps over a target. When nothing on the stretch is hit and the stretch
// can reach the ground height, the physics world is cast along it; a ground
// hit leaves a decal and particles by kind (a shell explodes).
//
// A projectile ends at its first hit, on leaving the circle of
// kProjectileCutRadius around the world centre (measured in x and z), after
// 15000 ms of world time (halved at world speed 2), and outside the world's
// box. A full pool drops the new projectile: the shot is lost.
//
// What the values callers pass mean:
//
//   caller                          speed  kind  damage
//   soldier gun (fire kind 0)       1500   0     25 for a real shot, else 0
//   soldier gun (fire kind 1)       2500   1     as above
//   tank cannon                     3500   6     1000
//   tank machine gun, turret        2500   1     50
//
// Threads: main thread only.
#pragma once

#include "world/Projectile.h"

#include <cstdint>

class CGameWorld;

// Projectile kinds.
enum ProjectileKind : int32_t
{
    PROJECTILE_KIND_BULLET       = 0,   // small arms
    PROJECTILE_KIND_HEAVY_BULLET = 1,   // machine guns, turrets: twice the marks, hurts tanks
    PROJECTILE_KIND_SHELL        = 6,   // cannon: explodes where it lands
};

const float kProjectileWorldEdge = 25600.0f;     // x and z
// A projectile this far or farther from the world centre (x and z) ends at
// once, wherever it was fired. The circle reaches the world's edge: the
// city's outer streets (its ring road runs 8640 units out, the Vigilante
// headquarters stand near it) are played on, and shots there must fly.
const float kProjectileCutRadius = kProjectileWorldEdge;
const double kProjectileTestIntervalMs = 33.0;   // per projectile, between two hit tests
const double kProjectileLifeMs = 15000.0;        // divided by the world speed
const float kProjectileGroundHeight = 1523.5f;   // the base ground height
const float kProjectileCeiling = 7000.0f;        // y; and the floor is 0
const float kProjectileStartAlpha = 255.0f;

// Adds a projectile at the first free record; the owner's team is taken now
// (-1 for no owner or an empty slot). Does nothing when the pool is full.
// This is the one way the firing code of soldiers, vehicles and turrets
// adds a shot.
void AddProjectile(float x, float y, float z, float dx, float dy, float dz, float speed, int32_t kind,
                   int32_t owner, int32_t damage);
// The same from a start point and a direction, the form the firing code's
// service tables take.
void FireProjectile(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, float speed, int32_t kind, int32_t owner,
                    int32_t damage);

// Every record zero (the game server's world start and the world's spawns).
void ClearProjectiles();

// The per-frame driver; the world update calls it unless the editor is on.
void UpdateProjectiles(CGameWorld* world);

// Records in flight, for the overlay and the tests.
int CountActiveProjectiles(const CGameWorld* world);
