// entities/EntityCombatServices.h
//
// What damage, kills, respawn and the inventory ask of the world around the
// entities: sounds, the HUD's messages and pop-ups, the police, the offline
// statistics, ragdolls, the seat table and the frame rate. The program's
// answers are kGameEntityCombatServices: the sound engine and the physics
// layer where they are built, and for the HUD message, the pop-up, the
// police, the offline statistics and the seat lookup the stand-ins that wait
// for their owners (each records its call in the call journal). A test that
// wants other answers assigns a table of its own to g_EntityCombatServices
// and puts kGameEntityCombatServices back when it ends.
//
// Beside the table live the combat values that the HUD and the round rules
// read: the player's killer and last hit, the team spawn squares and the
// offline loss counts.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

// The kinds of HUD message the combat code shows.
enum HUDMessageKind : int32_t
{
    HUD_MESSAGE_PICKUP = 1,   // "Picked up %s"
    HUD_MESSAGE_KILLED = 5,   // "Killed by ..."
};

const int32_t kHelpPopupWeapon = 5;   // queued when the player is given a weapon

struct EntityCombatServices
{
    void    (*m_pfnPlayCue)(const char* name);
    void    (*m_pfnPlay3DCue)(const char* name, const D3DXVECTOR3& position);
    void    (*m_pfnShowHUDMessage)(const char* text, double durationMs, float scale, int32_t kind);
    void    (*m_pfnShowPopupMessage)(const char* text, int32_t value, double durationMs, int32_t kind);
    void    (*m_pfnQueueHelpPopup)(int32_t id, double delayMs);
    void    (*m_pfnDispatchPolice)(int32_t report, const D3DXVECTOR3& position, int32_t attacker);
    void    (*m_pfnPlayPoliceChatter)(int32_t kind);
    void    (*m_pfnCountOfflineKill)(int32_t victimType);
    void    (*m_pfnCountOfflineDeath)();
    void    (*m_pfnAddOfflineXP)(int32_t award);
    // The ragdoll slot made for the entity, -1 when none was free.
    int32_t (*m_pfnSpawnRagdoll)(CBaseEntity* entity, int32_t hitLocation, float a, float b, bool hard,
                                 const D3DXVECTOR3& direction);
    void    (*m_pfnRemoveRagdoll)(int32_t ragdoll);
    // The occupant slot of the vehicle's seat entry, -1 none.
    int32_t (*m_pfnFindSeatOccupant)(int32_t vehicleSlot);
    float   (*m_pfnGetFrameRate)();
    // The player's view leaves its dead state (a flag and a factor).
    void    (*m_pfnClearDeathView)();
    bool    (*m_pfnIsHUDHidden)();
    // Draws the death screen's countdown line (centred, 200 pixels above the
    // screen centre) and its summary (top left), on dark boxes with the box
    // flag, else over a black shadow.
    void    (*m_pfnDrawDeathScreen)(const char* countdown, const char* summary, bool box);
};

extern EntityCombatServices       g_EntityCombatServices;
extern const EntityCombatServices kGameEntityCombatServices;

// The player's killer for the HUD: a slot, -1 when the killer slot was
// empty, -2 when there was no killer.
const int32_t kKillerEmptySlot = -1;
const int32_t kKillerNone = -2;
extern int32_t g_PlayerKillerSlot;
extern double  g_PlayerLastHitTime;   // when the player last hit something (the HUD's marker)

// A team's spawn square: the point and its side in terrain cells. A point
// whose x is kSpawnPointUnset is not set. The world's start fills them from
// the saved world state (BlueTeamSpawn for team 0, RedTeamSpawn for team 1).
const float kSpawnPointUnset = -999999.0f;
const float kDefaultSpawnCells = 30.0f;
struct TeamSpawnSquare
{
    D3DXVECTOR3 m_vPoint;
    float       m_Cells;
};
extern TeamSpawnSquare g_TeamSpawnSquares[2];
extern int32_t         g_TeamLossCounts[2];   // offline members lost per team
