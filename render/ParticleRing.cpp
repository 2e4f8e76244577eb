/*
 * The caller supplies the ring of 200 particles. Each spawn overwrites the slot at the shared
 * write index, which then steps on modulo 200. Each update moves every active particle, lowers its
 * life, recomputes its alpha, applies its kind's spin and adds its spawner's offset.
 */
#include "render/ParticleRing.h"

#include "engine/GameEngine.h"

int32_t g_ParticleRingWriteIndex = 0;

namespace
{
    const float kRingVelocityDivisor = 400.0f;

    void SpinAndFade(RingParticle& p, float s)
    {
        switch (p.kind)
        {
        case 6:
            p.spin += 0.6f * s;
            // Kind 6 replaces the life-based alpha with 0.05 - 0.1 * life, which is 0 until life
            // falls below 0.5 and reaches 0.05 at life 0; e.g. life 0.3 gives 0.02.
            p.alpha = 0.05f - 0.1f * p.life;
            // The negated test also turns a NaN alpha into 0.
            if (!(p.alpha > 0.0f))
                p.alpha = 0.0f;
            break;
        case 2: p.spin += 2.0f * s; break;
        case 7: p.spin += 0.075f * s; break;
        default: break;
        }
    }

    void Follow(RingParticle& p)
    {
        if (!p.follow.resolve)
            return;
        const D3DXVECTOR3* offset = p.follow.resolve(p.follow.key);
        if (offset)
            p.position += *offset;
        else
            p.follow = RingFollow{};   // the spawner is gone
    }
}

void AddParticleRingEntry(RingParticle* ring, float x, float y, float z, float red, float green, float blue,
                          float alpha, float vx, float vy, float vz, float extra0, float extra1, float extra2,
                          float decay, uint8_t kind, float spin, RingFollow follow)
{
    if (!g_Engine.m_LoggingOn || !ring)
        return;
    if (g_ParticleRingWriteIndex < 0 || g_ParticleRingWriteIndex >= kRingParticleCount)
        g_ParticleRingWriteIndex = 0;
    RingParticle& p = ring[g_ParticleRingWriteIndex];
    p.position = D3DXVECTOR3(x, y, z);
    p.colour = D3DXVECTOR3(red, green, blue);
    p.alpha = alpha;
    p.velocity = D3DXVECTOR3(vx, vy, vz);
    p.extra = D3DXVECTOR3(extra0, extra1, extra2);
    p.decay = decay;
    p.kind = kind;
    p.spin = spin;
    p.follow = follow;
    p.life = 1.0f;
    p.active = 1;
    p.alive = 1;
    g_ParticleRingWriteIndex = (g_ParticleRingWriteIndex + 1) % kRingParticleCount;
}

void UpdateParticleRing(RingParticle* ring, float frameStep)
{
    // Reset even for a null ring, so the count then reads 0.
    g_Engine.m_ActiveParticleCount = 0;
    if (!ring)
        return;
    const float s = frameStep;
    for (int i = 0; i < kRingParticleCount; ++i)
    {
        RingParticle& p = ring[i];
        if (p.active != 1)
            continue;
        ++g_Engine.m_ActiveParticleCount;
        // Example: a velocity of 400 at a frame step of 1 moves the particle 1 unit.
        p.position += p.velocity * (s / kRingVelocityDivisor);
        p.life -= p.decay * s;
        p.alpha = p.life;
        SpinAndFade(p, s);
        // Following comes after the velocity step, so each update adds both the step and the
        // spawner's offset.
        Follow(p);
        if (p.life > 0.0f)
            p.alive = 1;
        else
            p.active = p.alive = 0;
    }
}

void ClearParticleRing(RingParticle* ring)
{
    g_ParticleRingWriteIndex = 0;
    if (!ring)
        return;
    for (int i = 0; i < kRingParticleCount; ++i)
    {
        RingParticle& p = ring[i];
        p.active = p.alive = p.kind = 0;
        p.life = 1.0f;
        p.decay = 0.0f;
        p.spin = 0.0f;
        p.follow = RingFollow{};
        p.position = p.colour = p.velocity = p.extra = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        p.alpha = 0.0f;
    }
}
