// The program's answers to what the soldier asks of the world around it
// (entities/SoldierServices.h). The table is constant-initialised, so it
// holds before any code runs; tests replace it and put the game's back.
// Answers whose owners are not built yet record their call in the call
// journal and answer neutrally.
#include "entities/SoldierServices.h"

#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "net/Client.h"
#include "render/Camera.h"
#include "terrain/Sky.h"
#include "terrain/Water.h"
#include "world/ProjectileHits.h"
#include "world/ProjectilePool.h"

namespace
{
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

    void BroadcastShot(CServer*, int32_t, int32_t, int32_t)
    {
        RecordCall("CServer::BroadcastShot");
    }

    void CountOfflineShotFired()
    {
        RecordCall("CSteamworks::CountOfflineShotFired");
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

    // Waits for the world's ray cast: the ground is where the soldier stands.
    bool SampleGround(const D3DXVECTOR3&, int32_t* material, float* distance)
    {
        RecordCall("RayCastWorld");
        *material = 0;
        *distance = 0.0f;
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

    // Waits for the world's ray cast: nothing stands between eye and camera.
    bool RayCastCamera(const D3DXVECTOR3&, const D3DXVECTOR3&, D3DXVECTOR3*)
    {
        return false;
    }
}

namespace
{
    // The decal ring and the screen blood wait for the renderer's own.
    void AddBloodDecal(const D3DXVECTOR3&, float, float)
    {
        RecordCall("AddBloodDecal");
    }

    void StampScreenBlood()
    {
        RecordCall("StampScreenBlood");
    }
}

constexpr SoldierServices kGameSoldierServices = {
    &FireProjectile, &IsNearHeadquarters, &SendUseItem, &SendReloadItemRequest, &SendDropItemRequest,
    &BroadcastShot, &CountOfflineShotFired, &PlayCue, &Play3DCue, &PlayFootstep, &IsUnderWater, &SampleGround,
    &IsIndoorLevel, &SnowFactor,
    &RayCastCamera, &CycleCameraType, &AddBloodDecal, &StampScreenBlood,
};
constinit SoldierServices g_SoldierServices = kGameSoldierServices;
