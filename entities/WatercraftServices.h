// entities/WatercraftServices.h
//
// What the self-moving craft (the watercraft, the airship and the
// helicopter), the props and the monsters ask of the world around them
// beyond the entity world's and the vehicles' services: the gameplay type
// of the running map (the boats and airships fight only in type 1), the
// terrain's water offset, the colour of the weather preset, whether the
// program runs as a dedicated server, blood decals on the ground, the
// cinematic camera toggle and the cursor's re-centring. One table holds
// every such question, so that these classes have one seam and a test
// replaces it in one place.
//
// The program's answers are kGameWatercraftServices, filled in the
// program's hooks (program/GameHooksAir.cpp): the owners' functions where
// they exist, and where an owner has none yet the least answer, which
// records its call in the call journal. A test that wants other answers
// assigns a table of its own to g_WatercraftServices and puts
// kGameWatercraftServices back when it ends.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// The gameplay type in which boats and airships search for enemies.
const int32_t kNavalGameplayType = 1;

struct WatercraftServices
{
    int32_t   (*m_pfnGetGameplayType)();         // of the running map
    float     (*m_pfnGetWaterOffset)();          // the terrain's water offset, 14 by default
    D3DXCOLOR (*m_pfnGetWeatherPresetColour)();  // four channels 0..1
    bool      (*m_pfnIsDedicatedServer)();       // no particles are made then
    // A decal on the ground, stuck to no entity: centre, normal, decal kind,
    // size and rotation in degrees.
    void      (*m_pfnAddGroundDecal)(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, int32_t kind,
                                     float size, float rotationDegrees);
    void      (*m_pfnToggleCinematicCamera)();
    void      (*m_pfnRecenterCursor)();
};

extern WatercraftServices       g_WatercraftServices;
extern const WatercraftServices kGameWatercraftServices;
