// render/ParticleRing.h
//
// The particle ring: 200 simple particles held by the engine object as its
// member m_ParticleRing, written in rotation by the effect code of other
// subsystems (robot weapons, unit shot effects) through AddParticleRingEntry
// and moved and aged once per frame by UpdateParticleRing, which the engine
// frame calls after the entity update, only while the game runs unpaused. A
// full ring never refuses: the 201st spawn replaces the oldest record, alive
// or not. The engine's constructor and destructor both clear the ring.
//
// A particle may follow its spawner: every update adds the spawner's offset
// vector to its position. The ring never keeps the spawner's memory: it keeps
// a handle (a resolver and a key) and asks for the vector at each update; a
// spawner that is gone answers null and the particle stops following.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const int kRingParticleCount = 200;

// The spawner's offset vector for a key, or null when the spawner is gone.
typedef const D3DXVECTOR3* (*RingFollowResolver)(int32_t key);

struct RingFollow
{
    RingFollowResolver resolve = nullptr;   // null: the particle follows nothing
    int32_t            key = -1;
};

struct RingParticle
{
    uint8_t      active;      // in use
    uint8_t      alive;       // the last update found life above 0
    uint8_t      kind;        // kinds 2, 6 and 7 spin; kind 6 fades its own way
    float        life;        // 1.0 at spawn
    float        decay;       // life lost per frame step
    D3DXVECTOR3  colour;      // red, green, blue in 0..1
    float        alpha;       // recomputed every update
    D3DXVECTOR3  position;
    D3DXVECTOR3  velocity;    // world units per 400 frame steps
    D3DXVECTOR3  extra;       // three further spawn values, kept unchanged
    float        spin;
    RingFollow   follow;      // the spawner's offset vector, asked for at each update
};

// Nothing is written before the engine has started logging.
void AddParticleRingEntry(RingParticle* ring, float x, float y, float z, float red, float green,
                          float blue, float alpha, float vx, float vy, float vz, float extra0,
                          float extra1, float extra2, float decay, uint8_t kind, float spin,
                          RingFollow follow);
void UpdateParticleRing(RingParticle* ring, float frameStep);   // frameStep: g_FrameStep
void ClearParticleRing(RingParticle* ring);                     // also resets the write index

extern int32_t g_ParticleRingWriteIndex;   // 0..199

// The ring, a member table of the engine object (program/Globals.cpp).
extern RingParticle g_ParticleRing[kRingParticleCount];
