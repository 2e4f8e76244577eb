// render/ParticleEmitters.h
//
// Particle emitters: 256 records that spawn particles into the pool at an
// interval, for a lifetime and up to a number of emissions. The deferred
// particle pass advances them once per frame while the game runs unpaused,
// before the pool's motion step. AddParticleEmitter fills the first free
// emitter, or emitter 0 when all are active. What the three further values,
// the two integers and the byte mean is the owner's; the emitters keep them.
//
// Kinds: 1 one default particle of type 1; 2 a flash of type 3 (size 2,
// 50 ms); 3 a burst of 150 type-9 particles with size and lifetime -1 (so
// they shrink and are due at once: they live until batched); 4, 5 and 6
// nothing; any other kind one default particle of type 0.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

const int kMaxParticleEmitters = 256;

struct ParticleEmitter
{
    uint8_t     active;
    int32_t     kind;
    D3DXVECTOR3 position;
    D3DXVECTOR3 values;            // three further values, the owner's
    float       zero;              // set to 0
    float       lifetimeMs;        // -1 = unlimited
    double      startTime;         // ms
    int32_t     ownerValue0;
    int32_t     ownerValue1;
    uint8_t     ownerByte;
    double      intervalMs;
    int32_t     maxEmissions;      // -1 = unlimited
    int32_t     emissions;
    double      lastEmissionTime;  // ms
};

extern ParticleEmitter g_ParticleEmitters[kMaxParticleEmitters];

// Returns the emitter's index.
int32_t AddParticleEmitter(float x, float y, float z, float value0, float value1, float value2, int32_t kind,
                           float lifetimeMs, int32_t maxEmissions, int32_t ownerValue0, int32_t ownerValue1,
                           uint8_t ownerByte, double intervalMs);
void UpdateParticleEmitters();
void ClearParticleEmitters();
