// entities/EntityDamage.h
//
// Damage, kills and respawn. Every hit in the game ends in
// CBaseEntity::ApplyDamage (bullets, projectiles, explosions, physics
// impacts gathered by CBaseEntity::AddImpactDamage, melee), which scales a
// soldier's damage by body part, plays the player's hit cue, keeps the
// entity's damage history (at most 64 records), honours god mode and hands a
// fatal hit to KillEntity. KillEntity turns an entity into a corpse or a
// wreck: it records the kill, drops the soldier's weapon and a gangster's
// cash, reports crimes to the police, credits the player, tells the player
// who killed him, counts the offline team losses, screams and makes a
// ragdoll. RespawnEntity brings a dead entity back at a given point or in its
// team's spawn square. RenderRespawnScreen is the dead player's countdown
// and performance summary.
//
// While connected to a server, damage and kills are the server's business:
// ApplyDamage then only plays the hit cue, and god mode (an offline cheat)
// never refuses a kill the server orders.
//
// The world outside the entities is reached through g_EntityCombatServices
// (entities/EntityCombatServices.h).
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>

class CBaseEntity;

// Where a soldier was hit: the skeleton's joints, named by body part.
enum HitLocation : int32_t
{
    HIT_PELVIS       = 0,    // 0 and 1
    HIT_PELVIS_2     = 1,
    HIT_CHEST        = 2,    // 2 to 4
    HIT_CHEST_2      = 3,
    HIT_CHEST_3      = 4,
    HIT_NECK         = 5,
    HIT_HEAD         = 6,    // 6 and 7
    HIT_HEAD_2       = 7,
    HIT_LEFT_ARM     = 8,    // 8 to 10
    HIT_LEFT_HAND    = 11,
    HIT_RIGHT_ARM    = 12,   // 12 to 14
    HIT_RIGHT_HAND   = 15,
    HIT_LEFT_LEG     = 16,   // 16 and 17
    HIT_LEFT_FOOT    = 18,   // 18 to 20
    HIT_RIGHT_LEG    = 21,   // 21 and 22
    HIT_RIGHT_FOOT   = 23,   // 23 to 25
};

// Entity types the kill singles out.
enum KillVictimType : int32_t
{
    VICTIM_GANGSTER_WITH_CASH = 139,   // drops cash
    VICTIM_POLICE_FIRST       = 160,   // 160 and 161
    VICTIM_POLICE_LAST        = 161,
    VICTIM_CIVILIAN_FIRST     = 165,   // 165 to 168
    VICTIM_CIVILIAN_LAST      = 168,
};

const int32_t kGodModeValue = 99;            // gv_god_mode that protects the player
const double  kRespawnCountdownMs = 15000.0;
const float   kRespawnHeight = 1524.5f;      // respawn height outside an arena

// The damage a hit does after the soldier's body-part scaling: x2 for hit
// locations 0 to 3, x4 for the head (6, 7), else unscaled; other classes
// unscaled.
int32_t ScaleDamageForLocation(int32_t damage, int32_t hitLocation, bool soldier);

void KillEntity(CBaseEntity* entity, D3DXVECTOR3 hitDirection, uint8_t hitLocation, int32_t attacker,
                bool silent, float impulseA, float impulseB, bool hardHit);
// Brings the entity back; y = -1 asks for a spawn point. The position used
// is written to out (when given) and returned.
D3DXVECTOR3* RespawnEntity(D3DXVECTOR3* out, CBaseEntity* entity, float x, float y, float z);
void ApplyImpulseToEntity(float ix, float iy, float iz, float ax, float ay, float az, CBaseEntity* entity);
void ClearDamageHistory(CBaseEntity* entity);

// The death screen: the countdown line and the performance summary, drawn
// only for a dead entity and not while the HUD is hidden.
void RenderRespawnScreen(CBaseEntity* entity, bool box);
// Its texts, for the time now and the game mode.
std::string GetRespawnCountdownText(CBaseEntity* entity, double now, int32_t gameMode);
std::string GetPerformanceSummaryText(CBaseEntity* entity, double now);
