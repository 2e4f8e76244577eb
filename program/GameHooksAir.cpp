// The program's answers to what the self-moving craft, the props and the
// monsters ask of the world around them (entities/WatercraftServices.h).
// The sky's HUD text colour, the projectile pool's decal ring, the camera's
// cinematic toggle and the window's cursor answer where they exist; the
// gameplay type of the running map is its game mode; the terrain's water
// offset waits for its owner and records its call. A dedicated server makes no
// particles.
#include "entities/WatercraftServices.h"

#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "render/Camera.h"
#include "terrain/Sky.h"
#include "world/GameRules.h"
#include "world/ProjectileServices.h"
#include "net/Server.h"

namespace
{
    const float kDefaultWaterOffset = 14.0f;

    // The running map's gameplay type is the game mode it was started in.
    int32_t GetGameplayType()
    {
        return g_CurrentGameplayMode;
    }

    float GetWaterOffset()
    {
        RecordCall("GetWaterOffset");
        return kDefaultWaterOffset;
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
