// entities/EntityWorldServices.h
//
// What the entity table, the factory and the shared entity update ask of
// the world around them: the client's connection, ping and local control,
// the seat table, the decal pool, explosions, particles, emitter points,
// lights, visibility cells, the single-type display switch, the water
// height and the editor. One table of functions holds every such question,
// so that the entity side has one seam and a test replaces it in one place.
//
// The program's answers are kGameEntityWorldServices, filled in the
// program's hooks (program/GameHooksEngine.cpp): the owners' functions where
// they exist, and where an owner has none yet the least answer, which
// records its call in the call journal. A test that wants other answers
// assigns a table of its own to g_EntityWorldServices and puts
// kGameEntityWorldServices back when it ends.
//
// Threads: main thread only.
#pragma once

#include "engine/OrientedBox.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

struct EntityWorldServices
{
    bool    (*m_pfnIsConnected)();                               // a client connected to a server
    bool    (*m_pfnIsLocallyControlledEntity)(int32_t slot);     // its state is kept on this side
    int32_t (*m_pfnGetServerPing)();                             // ms, at least 1
    bool    (*m_pfnExitVehicle)(int32_t occupant);
    void    (*m_pfnClearEntityDecals)(int32_t slot);
    // An explosion: centre, throw direction ((-1, -1, -1) random per
    // particle), size, effects only (no damage, no push), credited
    // attacker, push scale.
    void    (*m_pfnCreateExplosion)(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float size,
                                    bool effectsOnly, int32_t attacker, float pushScale);
    // One particle of the pool: kind, position, size, life (ms), velocity,
    // start rotation (degrees) and frame variant.
    void    (*m_pfnSpawnParticle)(int32_t kind, const D3DXVECTOR3& position, float size, float lifeMs,
                                  const D3DXVECTOR3& velocity, float rotation, float frame);
    void    (*m_pfnFillEmitterPoints)(CBaseEntity* entity);
    bool    (*m_pfnGatherNearbyLights)(float x, float y, float z, int32_t slot);   // lights reach the point
    int32_t (*m_pfnFindCellAtPoint)(float x, float y, float z);                    // visibility cell, -1 none
    int32_t (*m_pfnFindCellContaining)(const OrientedBox& box);                     // visibility cell, -1 none
    bool    (*m_pfnIsSingleTypeDisplay)();                       // only model type 16 is drawn
    int32_t (*m_pfnGetWaterHeight)();                            // world height of the water plane
    bool    (*m_pfnIsEditorActive)();                            // the world editor skips the class updates
};

extern EntityWorldServices       g_EntityWorldServices;
extern const EntityWorldServices kGameEntityWorldServices;
