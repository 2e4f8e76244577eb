// The program's answers to what the buildings ask of the world around them
// (entities/BuildingServices.h): the sound engine plays the turret's cues
// at their place, and the projectile pool takes its rounds.
#include "entities/BuildingServices.h"

#include "engine/GameEngine.h"
#include "world/ProjectilePool.h"

namespace
{
    void Play3DCue(const char* name, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.Play3DCue(name, &position);
    }
}

constexpr BuildingServices kGameBuildingServices = {
    &Play3DCue,
    &FireProjectile,
};
constinit BuildingServices g_BuildingServices = kGameBuildingServices;
