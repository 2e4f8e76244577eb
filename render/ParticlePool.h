// render/ParticlePool.h
//
// The particle pool: most visible effects (smoke, sparks, fire, blood, water
// spray, shell casings, debris, exhaust) are records of one global pool of
// 5000 particles. Game code writes them with SpawnParticle, giving a type
// (0..25), a position, a size, a lifetime and a velocity; the type decides,
// once at spawn time, how the particle moves, grows and fades (the table in
// ParticlePool.cpp), and at draw time its mesh, technique, colour and texture
// (the deferred particle pass).
//
// Rotation: the write index runs from 0 to 4983 and returns to 0, so a full
// pool replaces its oldest records and never refuses. Records 4984..4999 are
// written only when the periodic sort (SortParticlePool, at most four times a
// second) points the write index at the first free record; after any write an
// index at or beyond 4984 returns to 0.
//
// Time: the engine timer in milliseconds. Lifetimes shrink with the console
// variable gv_worldspeed; a world speed of 0 or below counts as paused: the
// motion step does nothing and lifetimes are not divided by it.
//
// Removal: a particle leaves when the motion step finds its end time passed
// (or, for slowly growing particles, its scale at 1) after the deferred pass
// has batched it at least once, so every particle is drawn at least once;
// and whenever its height falls to 1522.5 or below.
//
// Dedicated server: nothing is written (g_pfnParticlesAreOff answers true).
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

const int kMaxDeferredParticles = 5000;
const int kParticleWriteWrap = 4984;       // the rotation's end
const int kParticleTypeCount = 26;
const int kParticleDistanceWindow = 1000;  // records refreshed per frame
const double kParticleSortIntervalMs = 250.0;
const double kParticleMaxStepMs = 40.0;    // a longer frame moves the particles as 40 ms
const float kParticleRemovalHeight = 1522.5f;

struct DeferredParticle
{
    uint8_t     active;
    int32_t     type;            // 0..25
    D3DXVECTOR3 position;
    float       fade;            // at spawn rand() mod 4; fading particles: remaining share of life, 0..1
    float       distance;        // from the camera in the x-z plane
    float       angle;           // radians
    float       scale;
    D3DXVECTOR3 velocity;        // per motion unit
    uint8_t     usesVelocity;    // 0: drifts upward at random
    uint8_t     slowGrowth;      // grows by 0.0015 per motion unit, leaves at scale 1
    uint8_t     moves;
    uint8_t     grows;           // grows by its growth rate and moves by its velocity
    uint8_t     fades;           // fade follows the remaining lifetime
    double      spawnTime;       // ms
    double      endTime;         // ms, 0 = none
    uint8_t     batched;         // written into a draw batch at least once
    uint8_t     falls;           // sinks by 4.5 per motion unit
    float       growthRate;
    float       sizeArgument;    // the size given at spawn
};

extern DeferredParticle g_DeferredParticles[kMaxDeferredParticles];
extern int32_t          g_ParticleWriteIndex;        // 0..4999
extern double           g_LastParticleStepTime;      // ms
extern double           g_LastParticleSortTime;      // ms
extern int32_t          g_ParticleDistanceWindow;    // 0, 1000, ... 4000

// Whether particles are made at all (null: they are); the dedicated server
// answers true.
extern bool (*g_pfnParticlesAreOff)();

// Writes one particle at the write index; lifetimeMs is divided by the world
// speed and truncated to whole milliseconds.
void SpawnParticle(int32_t type, float x, float y, float z, float size, int32_t lifetimeMs, float vx, float vy,
                   float vz);
// Writes the defaults of a new particle of a type without a spawn rule
// (the emitters' kinds 1 and default); returns the record.
DeferredParticle* SpawnDefaultParticle(int32_t type, const D3DXVECTOR3& position);
void UpdateParticlePool();                      // one motion step; sets the engine's particle count
void ClearParticlePool();                       // every record inactive, distances recomputed
void ComputeParticleDistances(int32_t first, int32_t count);   // from the camera; never past record 4999
bool CompareParticles(const DeferredParticle& a, const DeferredParticle& b);   // a before b
void SortParticlePool();                        // sorts and points the write index at the first free record
void DampParticleVelocity(D3DXVECTOR3* velocity, float k);
// The motion unit of a frame of elapsedMs at the world speed (40 ms at most).
float ParticleMotionUnit(double elapsedMs);
