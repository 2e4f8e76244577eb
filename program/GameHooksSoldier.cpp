// The program's answers to what the soldier asks of the world around it
// (entities/SoldierServices.h). The table is constant-initialised, so it
// holds before any code runs; tests replace it and put the game's back.
#include "render/DecalPool.h"
#include "entities/SoldierServices.h"

#include "net/Server.h"
#include "net/Steamworks.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "net/Client.h"
#include "render/Camera.h"
#include "terrain/Sky.h"
#include "terrain/Water.h"
#include "engine/EngineTimer.h"
#include "ui/GangHUD.h"
#include "world/ProjectileHits.h"
#include "world/ProjectilePool.h"
#include "world/WorldPicking.h"

namespace
{
    const float kGroundProbeLength = 1000.0f;   // how far below the soldier the ground is looked for

    // While connected the soldier's shots, reloads and drops are the server's.
    void SendUseItem(int32_t slot, const D3DXVECTOR3& point, const D3DXVECTOR3& direction)
    {
        g_Client.SendUseItem(point, direction, slot);
    }

    void SendReloadItemRequest(int32_t)
    {
        g_Client.SendReloadItemRequest();
    }

    void SendDropItemRequest(int32_t)
    {
        g_Client.SendDropItemRequest();
    }

    void BroadcastShot(CServer* server, int32_t slot, const D3DXVECTOR3& start, const D3DXVECTOR3& direction,
                       int32_t clip, int32_t reserve)
    {
        server->BroadcastShot(slot, start, direction, clip, reserve);
    }

    void CountOfflineShotFired()
    {
        CSteamworks::CountOfflineShotFired();
    }

    void PlayCue(const char* name)
    {
        g_Engine.m_XAudio.PlayCue(name);
    }

    void Play3DCue(const char* name, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.Play3DCue(name, &position);
    }

    void PlayFootstep(int32_t material, const D3DXVECTOR3& position, float speed)
    {
        g_Engine.m_XAudio.PlayFootstep(material, &position, speed);
    }

    bool IsUnderWater(const D3DXVECTOR3& point)
    {
        float height = 0.0f;
        return IsPointUnderWater(point.x, point.y, point.z, &height);
    }

    // A downward world ray: the hit value of the ground, park or building
    // below is the material.
    bool SampleGround(const D3DXVECTOR3& from, int32_t* material, float* distance)
    {
        RayCastFlags flags = {};
        flags.m_bGround = true;
        flags.m_bBuildings = true;
        flags.m_bParks = true;
        int32_t value = kRayHitGround;
        const D3DXVECTOR3 below(from.x, from.y - kGroundProbeLength, from.z);
        const D3DXVECTOR3 hit = RayCastWorld(from, below, -1, flags, &value, nullptr);
        if (hit.y == kPickNoPoint)
            return false;
        *material = value;
        *distance = from.y - hit.y;
        return true;
    }

    bool IsIndoorLevel()
    {
        return g_Sky.m_IsIndoorLevel;
    }

    float SnowFactor()
    {
        return g_Sky.m_World.snowAmount;
    }

    // The buildings and special buildings between the eye and the camera
    // (the ground is a vertical probe, not an obstacle on this segment).
    bool RayCastCamera(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DXVECTOR3* hit)
    {
        RayCastFlags flags = {};
        flags.m_bBuildings = true;
        flags.m_bSpecial = true;
        const D3DXVECTOR3 point = RayCastWorld(from, to, -1, flags, nullptr, nullptr);
        if (point.y == kPickNoPoint)
            return false;
        *hit = point;
        return true;
    }
}

namespace
{
    // Blood on the ground under a wounded soldier: the atlas's blood column.
    void AddBloodDecal(const D3DXVECTOR3& centre, float size, float rotation)
    {
        AddEntityImpactDecal(DecalHit{ centre, D3DXVECTOR3(0.0f, 1.0f, 0.0f), -1, kDecalNoBone, kDecalBloodKind, size,
                                       rotation });
    }

    // The gang HUD's blood splatter fades from the last damage.
    void StampScreenBlood()
    {
        g_dLastDamageMs = GetTimerTime();
    }
}

constexpr SoldierServices kGameSoldierServices = {
    &FireProjectile, &IsNearHeadquarters, &SendUseItem, &SendReloadItemRequest, &SendDropItemRequest,
    &BroadcastShot, &CountOfflineShotFired, &PlayCue, &Play3DCue, &PlayFootstep, &IsUnderWater, &SampleGround,
    &IsIndoorLevel, &SnowFactor,
    &RayCastCamera, &CycleCameraType, &AddBloodDecal, &StampScreenBlood,
};
constinit SoldierServices g_SoldierServices = kGameSoldierServices;
