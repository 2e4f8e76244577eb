/*
 * Spawning takes the record at the rotating write index, fills the common defaults and then
 * applies the type's spawn rule, which reads the spawn time the defaults stored and overwrites
 * some of them. UpdateParticlePool moves every active record by a motion unit taken from the
 * elapsed time, and the removal rules free records for later writes. Distances and the sort put
 * the active records first, farthest first, and move the write index to the first free record. The
 * pool, the write index and the last step time are shared by all of these functions.
 */
#include "render/ParticlePool.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>

DeferredParticle g_DeferredParticles[kMaxDeferredParticles];
int32_t          g_ParticleWriteIndex = 0;
double           g_LastParticleStepTime = 0.0;
double           g_LastParticleSortTime = 0.0;
int32_t          g_ParticleDistanceWindow = 0;
bool (*g_pfnParticlesAreOff)() = nullptr;

namespace
{
    const float kDegreesToRadians = 3.14159265f / 180.0f;
    const float kMinRisingSpeed = 0.0001f;   // below this the spray's spread does not divide by it

    bool ParticlesAreOff() { return g_pfnParticlesAreOff && g_pfnParticlesAreOff(); }

    // The world speed as a divisor of lifetimes: paused (0 or below) divides by 1.
    float LifetimeDivisor() { return gv_worldspeed > 0.0f ? gv_worldspeed : 1.0f; }

    DeferredParticle& TakeWriteRecord()
    {
        // An index left out of range elsewhere restarts at record 0 instead of writing past the
        // array.
        if (g_ParticleWriteIndex < 0 || g_ParticleWriteIndex >= kMaxDeferredParticles)
            g_ParticleWriteIndex = 0;
        DeferredParticle& p = g_DeferredParticles[g_ParticleWriteIndex];
        ++g_ParticleWriteIndex;
        // The wrap test follows the increment, so an index the sort left at 4990 writes record
        // 4990 once and then jumps to 0.
        if (g_ParticleWriteIndex >= kParticleWriteWrap)
            g_ParticleWriteIndex = 0;
        return p;
    }

    void WriteDefaults(DeferredParticle& p, int32_t type, const D3DXVECTOR3& position, float size)
    {
        p.active = 1;
        p.type = type;
        p.position = position;
        // Fade starts at a whole number 0..3, and the angle at a whole degree 0..359 converted to
        // radians.
        p.fade = static_cast<float>(sys::rand() % 4);
        p.scale = 0.1f;
        p.angle = static_cast<float>(sys::rand() % 360) * kDegreesToRadians;
        p.endTime = 0.0;
        // The spawn time is read here, so a spawn rule's end time counts from this instant.
        p.spawnTime = GetTimerTime();
        p.velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        p.growthRate = 0.5f;
        p.sizeArgument = size;
        p.usesVelocity = 0;
        p.slowGrowth = 1;
        p.moves = 1;
        p.grows = 0;
        p.fades = 0;
        p.batched = 0;
        p.falls = 1;
    }

    void SetFlags(DeferredParticle& p, uint8_t usesVelocity, uint8_t slowGrowth, uint8_t moves, uint8_t grows,
                  uint8_t fades, uint8_t falls)
    {
        p.usesVelocity = usesVelocity;
        p.slowGrowth = slowGrowth;
        p.moves = moves;
        p.grows = grows;
        p.fades = fades;
        p.falls = falls;
    }

    // The three random spreads of a type's velocity: r1, r2, r3 in 0..99.
    struct Spread { float r1, r2, r3; };
    Spread DrawSpread()
    {
        Spread s;
        s.r1 = static_cast<float>(sys::rand() % 100);
        s.r2 = static_cast<float>(sys::rand() % 100);
        s.r3 = static_cast<float>(sys::rand() % 100);
        return s;
    }

    D3DXVECTOR3 SparkVelocity(const D3DXVECTOR3& v)        // rule A
    {
        const Spread s = DrawSpread();
        // The sideways spread (r - 50) * 0.01 runs from -0.5 to 0.49, and the upward push adds 2
        // to 2.97 to the given y speed.
        return D3DXVECTOR3(v.x + (s.r1 - 50.0f) * 0.01f, v.y + s.r2 * 0.03f + 2.0f, v.z + (s.r3 - 50.0f) * 0.01f);
    }

    D3DXVECTOR3 CasingVelocity(const D3DXVECTOR3& v)       // rule B
    {
        const Spread s = DrawSpread();
        // Casings spread a quarter as wide sideways (-0.125..0.1225) and rise by 5 to 6.485 on top
        // of the given y speed.
        return D3DXVECTOR3(v.x + (s.r1 - 50.0f) * 0.0025f, v.y + s.r2 * 0.015f + 5.0f,
                           v.z + (s.r3 - 50.0f) * 0.0025f);
    }

    // Rule C: the sideways spread shrinks as the spray rises faster. A spray
    // that does not rise would divide by zero; it spreads as one rising at 1.
    D3DXVECTOR3 SprayVelocity(const D3DXVECTOR3& v)
    {
        const Spread s = DrawSpread();
        // Example: v.y of 0.5 gives a spread of 0.012 / 0.5 = 0.024, so r1 of 0 shifts x by -1.2;
        // v.y of 0 uses 0.012.
        const float rise = std::fabs(v.y) < kMinRisingSpeed ? 1.0f : v.y;
        const float spread = 0.01f * 1.2f / rise;
        return D3DXVECTOR3(v.x + (s.r1 - 50.0f) * spread, v.y + s.r2 * 0.03f + 2.0f, v.z + (s.r3 - 50.0f) * spread);
    }

    // The spawn rules of the types that have one; the others keep the defaults.
    void ApplyTypeRule(DeferredParticle& p, float size, double endTime, const D3DXVECTOR3& v)
    {
        // Types 0, 1, 2, 7 and 18 have no case and keep the defaults: slow growth and a random
        // upward drift.
        switch (p.type)
        {
        case 3:
            SetFlags(p, 0, 0, 0, 1, 0, 1); p.scale = size; p.growthRate = 2.0f; p.velocity = v; p.endTime = endTime;
            break;
        case 4: case 5: case 10: case 17:
            SetFlags(p, 0, 0, 1, 1, 0, 1); p.scale = 1.5f; p.growthRate = size; p.velocity = v; p.endTime = endTime;
            break;
        case 6:
            SetFlags(p, 1, 1, 1, 0, 0, 1); p.scale = size; p.velocity = SparkVelocity(v); p.endTime = endTime;
            break;
        case 8:
            // Type 8 keeps a zero velocity and grows by its own 0.025 per motion unit in
            // StepParticle, not by a growth rate.
            SetFlags(p, 0, 0, 1, 0, 1, 0); p.scale = size; p.growthRate = 0.0f; p.endTime = endTime;
            break;
        case 9: case 21:
            SetFlags(p, 1, 0, 1, 1, 0, 1); p.scale = size; p.growthRate = 2.0f * size; p.velocity = v;
            p.endTime = endTime;
            break;
        case 11:
            SetFlags(p, 1, 0, 1, 0, 0, 1); p.scale = size; p.velocity = SparkVelocity(v); p.endTime = endTime;
            break;
        case 12:
            SetFlags(p, 0, 0, 0, 1, 0, 1); p.scale = 1.0f; p.growthRate = 50.5f;
            // Type 12 ignores the given lifetime: 250 ms divided by the world speed, e.g. 125 ms
            // at speed 2.
            p.endTime = p.spawnTime + 250.0 / LifetimeDivisor();
            break;
        case 13: case 19: case 20:
            SetFlags(p, 1, 0, 1, 0, 0, 1); p.scale = size; p.velocity = CasingVelocity(v); p.endTime = endTime;
            break;
        case 14:
            SetFlags(p, 1, 0, 1, 0, 0, 1); p.scale = size; p.velocity = SprayVelocity(v); p.endTime = endTime;
            break;
        case 15:
            SetFlags(p, 0, 0, 0, 1, 0, 1); p.scale = size; p.growthRate = size; p.velocity = v; p.endTime = endTime;
            break;
        case 16:
            SetFlags(p, 1, 0, 1, 1, 1, 0); p.scale = 1.0f; p.growthRate = size; p.velocity = v; p.endTime = endTime;
            break;
        case 22:
            SetFlags(p, 1, 0, 1, 1, 1, 0); p.scale = 1.5f; p.growthRate = size; p.velocity = v; p.endTime = endTime;
            break;
        case 23: case 24: case 25:
            SetFlags(p, 1, 0, 1, 1, 1, 0); p.scale = 1.0f; p.growthRate = 0.0f; p.velocity = v; p.endTime = endTime;
            break;
        default:
            break;
        }
    }

    void RemoveParticle(DeferredParticle& p)
    {
        p.active = 0;
        p.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        p.scale = 0.0f;
        p.fade = 0.0f;
    }

    void MoveParticle(DeferredParticle& p, float k)
    {
        if (!p.usesVelocity)
        {
            // Without velocity the particle drifts: x and z by -0.05..0.049 and y upward by
            // 0.25..0.2725, each times k.
            p.position.x += (static_cast<float>(sys::rand() % 100) / 1000.0f - 0.05f) * k;
            p.position.y += (static_cast<float>(sys::rand() % 10) / 400.0f + 0.25f) * k;
            p.position.z += (static_cast<float>(sys::rand() % 100) / 1000.0f - 0.05f) * k;
            return;
        }
        p.position += p.velocity * k;
        // Type 16 keeps its velocity undamped.
        if (p.type != 16)
            DampParticleVelocity(&p.velocity, k);
        if (p.falls)
            p.position.y -= 4.5f * k;
    }

    // The share of the lifetime still to come, 0..1; a lifetime of 0 has none left.
    float RemainingLife(const DeferredParticle& p, double now)
    {
        // Example: spawned at 1000 ms and ending at 1500 ms, at 1250 ms half remains, 0.5; past
        // the end it clamps to 0, and an end time of 0 or a truncated span of 0 gives 0.
        const double span = p.endTime - p.spawnTime;
        if (span <= 0.0)
            return 0.0f;
        return static_cast<float>(std::clamp((p.endTime - now) / span, 0.0, 1.0));
    }

    void StepParticle(DeferredParticle& p, float k, double now)
    {
        if (p.moves)
            MoveParticle(p, k);
        // Types 9 and 21 fade even though their spawn rule clears fades.
        if (p.fades || p.type == 9 || p.type == 21)
            p.fade = RemainingLife(p, now);
        if (p.type == 8)
            p.scale += 0.025f * k;
        else if (p.type == 23 || p.type == 25)
            p.scale = 1.0f + (1.0f - p.fade) * p.sizeArgument;
        if (p.slowGrowth)
        {
            p.scale += 0.0015f * k;
            // Removal waits for batched, so the deferred pass draws the particle at least once;
            // until then its scale keeps growing past 1.
            if (p.scale >= 1.0f && p.batched)
                RemoveParticle(p);
        }
        else if (p.grows)
        {
            p.scale += p.growthRate * k;
            p.position += p.velocity * k;
            if (p.type != 16 && p.type != 17)
                DampParticleVelocity(&p.velocity, k);
            // An unbatched particle whose end time has passed stays, and keeps growing, until the
            // pass batches it.
            if (p.endTime < now && p.batched)
                RemoveParticle(p);
        }
        // Checked last, for every flag combination and whether or not the particle was batched.
        if (p.position.y <= kParticleRemovalHeight)
            RemoveParticle(p);
    }
}

void SpawnParticle(int32_t type, float x, float y, float z, float size, int32_t lifetimeMs, float vx, float vy,
                   float vz)
{
    if (ParticlesAreOff())
        return;
    // Truncation: 1000 ms at world speed 3 gives 333; a paused world leaves 1000 unchanged.
    const int32_t life = static_cast<int32_t>(static_cast<float>(lifetimeMs) / LifetimeDivisor());
    DeferredParticle& p = TakeWriteRecord();
    WriteDefaults(p, type, D3DXVECTOR3(x, y, z), size);
    // The end time counts from the spawn time WriteDefaults just stored; a rule that does not use
    // it keeps 0 or sets its own.
    ApplyTypeRule(p, size, p.spawnTime + life, D3DXVECTOR3(vx, vy, vz));
}

DeferredParticle* SpawnDefaultParticle(int32_t type, const D3DXVECTOR3& position)
{
    // Returns null when particles are off, so callers must check before writing into the record.
    if (ParticlesAreOff())
        return nullptr;
    DeferredParticle& p = TakeWriteRecord();
    WriteDefaults(p, type, position, 0.0f);
    return &p;
}

float ParticleMotionUnit(double elapsedMs)
{
    // Negative elapsed time gives 0, and long frames are capped at 40 ms. Example: 16 ms at speed
    // 1 gives 0.32; 100 ms gives 0.8.
    const double capped = std::clamp(elapsedMs, 0.0, kParticleMaxStepMs);
    return static_cast<float>(capped / 1000.0 * 20.0 * gv_worldspeed);
}

void UpdateParticlePool()
{
    const double now = GetTimerTime();
    const float k = ParticleMotionUnit(now - g_LastParticleStepTime);
    // The step time advances even while paused, so resuming does not count the paused span as
    // elapsed time.
    g_LastParticleStepTime = now;
    // The count is reset before the pause test, so a paused world reports 0. Otherwise it counts
    // the records active before their step, including those removed during it.
    g_Engine.m_ActiveParticleCount = 0;
    if (gv_worldspeed <= 0.0f)
        return;   // a stopped world is a paused one
    for (DeferredParticle& p : g_DeferredParticles)
    {
        if (!p.active)
            continue;
        StepParticle(p, k, now);
        ++g_Engine.m_ActiveParticleCount;
    }
}

void DampParticleVelocity(D3DXVECTOR3* velocity, float k)
{
    *velocity -= *velocity * (0.05f * k);
}

void ClearParticlePool()
{
    // These are the same starting fade and scale a fresh record gets from its defaults.
    for (DeferredParticle& p : g_DeferredParticles)
    {
        p.active = 0;
        p.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        p.fade = static_cast<float>(sys::rand() % 4);
        p.distance = 0.0f;
        p.angle = 0.0f;
        p.scale = 0.1f;
    }
    // Every position is now zero, so all distances become the camera's distance from the origin in
    // the x-z plane.
    ComputeParticleDistances(0, kMaxDeferredParticles);
}

void ComputeParticleDistances(int32_t first, int32_t count)
{
    // The view position is the negated camera position.
    const float cx = -g_Engine.m_vViewPosition.x, cz = -g_Engine.m_vViewPosition.z;
    const int32_t begin = std::clamp(first, 0, kMaxDeferredParticles);
    // A negative count gives an empty range, and an end past the pool is cut off: first 4500 with
    // count 1000 stops after record 4999.
    const int32_t end = std::clamp(begin + std::max(count, 0), 0, kMaxDeferredParticles);
    for (int32_t i = begin; i < end; ++i)
    {
        DeferredParticle& p = g_DeferredParticles[i];
        const float dx = cx - p.position.x, dz = cz - p.position.z;
        p.distance = std::sqrt(dx * dx + dz * dz);
    }
}

bool CompareParticles(const DeferredParticle& a, const DeferredParticle& b)
{
    // Active records sort before inactive ones, and among the active ones the farther record comes
    // first.
    if (a.active != b.active)
        return a.active > b.active;
    // Two inactive records compare equal, which keeps this a strict weak ordering for std::sort.
    if (!a.active)
        return false;
    return a.distance > b.distance;
}

void SortParticlePool()
{
    std::sort(std::begin(g_DeferredParticles), std::end(g_DeferredParticles), CompareParticles);
    // After the sort the active records fill the front, so the first inactive one marks where free
    // space starts; a pool with none free leaves the write index unchanged.
    for (int32_t i = 0; i < kMaxDeferredParticles; ++i)
    {
        if (!g_DeferredParticles[i].active)
        {
            g_ParticleWriteIndex = i;
            return;
        }
    }
}
