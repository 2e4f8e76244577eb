// entities/EntityServerServices.h
//
// What the entity code tells a game server running in this process: a
// damaged entity (for the hit notice of the player who controls it), a kill
// (which the server counts and announces) and a respawn (which it
// announces). Outside a dedicated server there is no server to tell, and the
// table's entries do nothing; the dedicated server's start installs its own
// (program/GameHooksServer.cpp). Tests assign a table of their own and put
// kNoEntityServerServices back when they end.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct EntityServerServices
{
    // The damaged entity and the attacker's displayed weapon model (-1 without an attacker).
    void (*m_pfnEntityDamaged)(int32_t entity, int32_t attackerWeaponModel);
    // The kill's details as the entity kill operation takes them.
    void (*m_pfnEntityKilled)(int32_t victim, int32_t killer, const D3DXVECTOR3& hitDirection, uint8_t hitLocation,
                              float impulseA, float impulseB, bool hardHit);
    void (*m_pfnEntityRespawned)(int32_t entity, const D3DXVECTOR3& position);
};

extern EntityServerServices       g_EntityServerServices;
extern const EntityServerServices kGameEntityServerServices;
