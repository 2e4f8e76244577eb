// The program's answers to what projectiles and explosions ask of the world
// around them (world/ProjectileServices.h). The sound engine plays the
// impacts and the explosion cues; the decal ring and the explosion marks
// are not kept by the renderer yet, so their stand-ins record the call in
// the call journal and leave nothing behind.
#include "render/DecalPool.h"
#include "world/ProjectileServices.h"

#include "engine/CallJournal.h"
#include "engine/GameEngine.h"

namespace
{
    void PlayBulletImpact(int32_t surface, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.PlayBulletImpact(surface, &position);
    }

    void PlayCue(const char* name)
    {
        g_Engine.m_XAudio.PlayCue(name);
    }

    void Play3DCue(const char* name, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.Play3DCue(name, &position);
    }

    void AddWorldDecal(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, int32_t type, float scale,
                       float rotation)
    {
        AddEntityImpactDecal(DecalHit{ position, normal, -1, kDecalNoBone, type, scale, rotation });
    }

    // A bone of -1 (or any other outside 0..254) is no bone.
    void AddEntityDecal(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, int32_t slot, int32_t bone,
                        int32_t type, float size, float rotation)
    {
        const uint8_t boneIndex = bone >= 0 && bone < kDecalNoBone ? static_cast<uint8_t>(bone) : kDecalNoBone;
        AddEntityImpactDecal(DecalHit{ position, normal, slot, boneIndex, type, size, rotation });
    }

    // Stands in for the explosion-mark ring until the renderer keeps it.
    void AddExplosionMarkWaitingForRenderer(float /*radius*/, float /*x*/, float /*z*/)
    {
        RecordCall("AddExplosionMark");
    }
}

constexpr ProjectileServices kGameProjectileServices = {
    &PlayBulletImpact,
    &PlayCue,
    &Play3DCue,
    &AddWorldDecal,
    &AddEntityDecal,
    &AddExplosionMarkWaitingForRenderer,
};
constinit ProjectileServices g_ProjectileServices = kGameProjectileServices;
