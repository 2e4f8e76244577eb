// entities/BuildingServices.h
//
// What the buildings ask of the world around them beyond the entity world's
// services: the sound engine for the turret's alarm and shots, and the
// projectile pool for its rounds. One table of functions holds both, so
// that the buildings have one seam and a test replaces it in one place.
//
// The program's answers are kGameBuildingServices, filled in the program's
// hooks (program/GameHooksBuildings.cpp). A test that wants other answers
// assigns a table of its own to g_BuildingServices and puts
// kGameBuildingServices back when it ends.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct BuildingServices
{
    void (*m_pfnPlay3DCue)(const char* name, const D3DXVECTOR3& position);
    // A projectile of the pool: start, direction, speed (units a second),
    // kind, owner slot and damage value.
    void (*m_pfnAddProjectile)(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float speed,
                               int32_t kind, int32_t owner, int32_t value);
};

extern BuildingServices       g_BuildingServices;
extern const BuildingServices kGameBuildingServices;
