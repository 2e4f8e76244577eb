/*
 * Provides the game's answers for the combat service table and defines the combat values the HUD
 * and round rules share. Each entry forwards one call to the sound engine, the HUD, the help
 * pop-ups, police dispatch, the offline statistics, the physics layer or the seat table.
 * kGameEntityCombatServices gathers them in the struct's field order. g_EntityCombatServices
 * starts as a copy of it, so callers reach these functions until the table is reassigned.
 */
#include "entities/EntityCombatServices.h"

#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/PlayerView.h"
#include "entities/PoliceDispatch.h"
#include "net/Steamworks.h"
#include "physics/Havok.h"
#include "ui/GameHUD.h"
#include "ui/HelpPopups.h"
#include "ui/ScreenMessages.h"
#include "world/VehicleSeats.h"

namespace
{
    void PlayCue(const char* name)
    {
        g_Engine.m_XAudio.PlayCue(name);
    }

    void Play3DCue(const char* name, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.Play3DCue(name, &position);
    }

    void PlayPoliceChatter(int32_t kind)
    {
        g_Engine.m_XAudio.PlayPoliceChatter(kind);
    }

    void ShowMessage(const char* text, double durationMs, float scale, int32_t kind)
    {
        ShowHUDMessage(text, durationMs, scale, kind);
    }

    // The HUD's function takes the kind first, while the table's signature puts it last.
    void ShowPopupMessage(const char* text, int32_t value, double durationMs, int32_t kind)
    {
        ::ShowPopupMessage(kind, text, value, durationMs);
    }

    void QueueHelp(int32_t id, double delayMs)
    {
        QueueHelpPopup(&g_Engine, id, delayMs);
    }

    void ReportToPolice(int32_t report, const D3DXVECTOR3& position, int32_t attacker)
    {
        DispatchPolice(report, position.x, position.y, position.z, attacker);
    }

    void CountOfflineKill(int32_t victimType)
    {
        CSteamworks::CountOfflineKill(victimType);
    }

    void CountOfflineDeath()
    {
        CSteamworks::CountOfflineDeath();
    }

    void AddOfflineXP(int32_t award)
    {
        CSteamworks::AddOfflineXP(award);
    }

    int32_t SpawnRagdoll(CBaseEntity* entity, int32_t hitLocation, float a, float b, bool hard,
                         const D3DXVECTOR3& direction)
    {
        // Without a physics world no ragdoll can be made, and the answer is -1, the table's value
        // for no ragdoll.
        if (CHavok::m_pWorld == nullptr)
            return -1;
        return CHavok::SpawnRagdoll(entity->m_ID, direction.x, direction.y, direction.z, hitLocation, a, b, hard);
    }

    void RemoveRagdoll(int32_t ragdoll)
    {
        // Without a world the removal is skipped and the slot number is not passed on.
        if (CHavok::m_pWorld != nullptr)
            CHavok::RemoveRagdoll(ragdoll);
    }

    int32_t FindSeatOccupant(int32_t vehicleSlot)
    {
        // A vehicle with no seat entry answers -1.
        const int32_t row = FindSeatByVehicle(vehicleSlot);
        return row < 0 ? -1 : g_SeatTable[row].m_Occupant;
    }

    // Frames a second from the last frame's step (1 at 30 frames a second).
    float GetFrameRate()
    {
        // A zero or negative step falls back to 30 instead of dividing. Example: a step of 2 gives
        // 15.
        return g_FrameStep > 0.0 ? static_cast<float>(30.0 / g_FrameStep) : 30.0f;
    }

    void ClearPlayerDeathView()
    {
        ::ClearDeathView();
    }

    bool IsHUDHidden()
    {
        return false;
    }

    void DeathScreen(const char* countdown, const char* summary, bool box)
    {
        DrawDeathScreen(countdown, summary, box);
    }
}

// Aggregate initialisation fills the fields by position, so this order must match the struct's
// members one for one.
const EntityCombatServices kGameEntityCombatServices = {
    &PlayCue, &Play3DCue, &ShowMessage, &ShowPopupMessage, &QueueHelp, &ReportToPolice, &PlayPoliceChatter,
    &CountOfflineKill, &CountOfflineDeath, &AddOfflineXP, &SpawnRagdoll, &RemoveRagdoll, &FindSeatOccupant,
    &GetFrameRate, &ClearPlayerDeathView, &IsHUDHidden, &DeathScreen,
};

// g_EntityCombatServices is a copy, so assigning another table swaps every entry at once and the
// constant stays available to restore it.
EntityCombatServices g_EntityCombatServices = kGameEntityCombatServices;

// No killer at start.
int32_t g_PlayerKillerSlot = kKillerNone;
double  g_PlayerLastHitTime = 0.0;
// Both teams start with an unset point and a side of 30 cells until the world's start fills them
// in.
TeamSpawnSquare g_TeamSpawnSquares[2] = {
    { D3DXVECTOR3(kSpawnPointUnset, 0.0f, 0.0f), kDefaultSpawnCells },
    { D3DXVECTOR3(kSpawnPointUnset, 0.0f, 0.0f), kDefaultSpawnCells },
};
// One count per team, indexed like g_TeamSpawnSquares.
int32_t g_TeamLossCounts[2] = { 0, 0 };
