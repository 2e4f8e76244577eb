// entities/EntityDamage.h
//
// Damage, kills and respawn. Every hit in the game ends in
// CBaseEntity::ApplyDamage (bullets, projectiles, explosions, physics
// impacts gathered by CBaseEntity::AddImpactDamage, melee), which scales the
// damage by body part and hands a fatal hit to KillEntity. KillEntity turns
// an entity into a corpse or a wreck: it records the kill, drops the
// soldier's weapon and cash, reports crimes to the police, credits the
// player, updates the offline team scores, screams and makes a ragdoll.
// While connected to a server, damage is the server's business.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

void KillEntity(CBaseEntity* entity, D3DXVECTOR3 hitDirection, uint8_t hitLocation, int32_t attacker,
                bool silent, float impulseA, float impulseB, bool hardHit);
