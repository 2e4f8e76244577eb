// The program's answers to what the self-moving craft, the props and the
// monsters ask of the world around them (entities/WatercraftServices.h).
// The sky's HUD text colour, the projectile pool's decal ring, the camera's
// cinematic toggle, the window's cursor and the water's coastline size
// answer where they exist; the gameplay type of the running map is its game
// mode. A dedicated server makes no
// particles.
#include "entities/WatercraftServices.h"

#include "engine/GameEngine.h"
#include "render/Camera.h"
#include "terrain/Sky.h"
#include "terrain/Water.h"
#include "world/GameRules.h"
#include "world/ProjectileServices.h"
#include "net/Server.h"

namespace
{
    // The running map's gameplay type is the game mode it was started in.
    int32_t GetGameplayType()
    {
        return g_CurrentGameplayMode;
    }

    float GetWaterOffset()
    {
        return g_CoastlineWaterSize;
    }

    D3DXCOLOR GetWeatherPresetColour()
    {
        return g_Sky.m_Lighting.hudText;
    }

    bool IsDedicatedServer()
    {
        return g_bDedicatedServer != 0;
    }

    void AddGroundDecal(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, int32_t kind, float size,
                        float rotationDegrees)
    {
        g_ProjectileServices.m_pfnAddEntityImpactDecal(position, normal, -1, 0, kind, size, rotationDegrees);
    }

    void RecenterCursor()
    {
        g_Engine.RecenterCursor();
    }
}

constexpr WatercraftServices kGameWatercraftServices = {
    &GetGameplayType,  &GetWaterOffset,         &GetWeatherPresetColour, &IsDedicatedServer,
    &AddGroundDecal,   &ToggleCinematicCamera,  &RecenterCursor,
};
constinit WatercraftServices g_WatercraftServices = kGameWatercraftServices;
