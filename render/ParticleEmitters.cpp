/*
 * Keeps a fixed table of particle emitters that spawn particles into the particle pool over time.
 * AddParticleEmitter fills the first inactive slot with a position, a kind, limits and a start
 * time. Each UpdateParticleEmitters call then retires emitters past their lifetime or emission
 * count. Due emitters, including those just retired, spawn particles by kind through Emit.
 * ClearParticleEmitters only drops the active flags.
 */
#include "render/ParticleEmitters.h"

#include "engine/EngineTimer.h"
#include "render/ParticlePool.h"

ParticleEmitter g_ParticleEmitters[kMaxParticleEmitters];

namespace
{
    const int kBurstParticles = 150;

    int32_t FirstFreeEmitter()
    {
        for (int32_t i = 0; i < kMaxParticleEmitters; ++i)
        {
            if (!g_ParticleEmitters[i].active)
                return i;
        }
        // When every slot is active this returns 0, so AddParticleEmitter overwrites the emitter
        // in slot 0.
        return 0;
    }

    void Emit(const ParticleEmitter& e)
    {
        const D3DXVECTOR3& p = e.position;
        switch (e.kind)
        {
        case 1: SpawnDefaultParticle(1, p); break;
        case 2: SpawnParticle(3, p.x, p.y, p.z, 2.0f, 50, 0.0f, 0.0f, 0.0f); break;
        case 3:
            // Size and lifetime -1, as the kind has always had them.
            for (int i = 0; i < kBurstParticles; ++i)
                SpawnParticle(9, p.x, p.y, p.z, -1.0f, -1, 0.0f, 0.0f, 0.0f);
            break;
        // Kinds 4 to 6 spawn nothing; any kind not listed spawns default particle 0.
        case 4: case 5: case 6: break;
        default: SpawnDefaultParticle(0, p); break;
        }
    }
}

int32_t AddParticleEmitter(float x, float y, float z, float value0, float value1, float value2, int32_t kind,
                           float lifetimeMs, int32_t maxEmissions, int32_t ownerValue0, int32_t ownerValue1,
                           uint8_t ownerByte, double intervalMs)
{
    const int32_t index = FirstFreeEmitter();
    ParticleEmitter& e = g_ParticleEmitters[index];
    e.active = 1;
    e.kind = kind;
    e.position = D3DXVECTOR3(x, y, z);
    e.values = D3DXVECTOR3(value0, value1, value2);
    e.zero = 0.0f;
    e.lifetimeMs = lifetimeMs;
    e.startTime = GetTimerTime();
    e.ownerValue0 = ownerValue0;
    e.ownerValue1 = ownerValue1;
    e.ownerByte = ownerByte;
    e.intervalMs = intervalMs;
    e.maxEmissions = maxEmissions;
    e.emissions = 0;
    // The last emission time of 0 makes the first update emit at once unless the interval exceeds
    // the timer's current time.
    e.lastEmissionTime = 0.0;
    return index;
}

void UpdateParticleEmitters()
{
    const double now = GetTimerTime();
    for (ParticleEmitter& e : g_ParticleEmitters)
    {
        if (!e.active)
            continue;
        // An emitter that ran out still emits in this pass when it is due.
        if (e.lifetimeMs != -1.0f && now - e.startTime > e.lifetimeMs)
            e.active = 0;
        // A maximum of -1 means no limit on emissions.
        if (e.maxEmissions != -1 && e.emissions >= e.maxEmissions)
            e.active = 0;
        // An emitter emits at most once per call, so an interval shorter than the update period
        // gives one emission per update.
        if (now - e.lastEmissionTime < e.intervalMs)
            continue;
        e.lastEmissionTime = now;
        ++e.emissions;
        Emit(e);
    }
}

void ClearParticleEmitters()
{
    // Only the flags are cleared; AddParticleEmitter rewrites every field when a slot is reused.
    for (ParticleEmitter& e : g_ParticleEmitters)
        e.active = 0;
}
