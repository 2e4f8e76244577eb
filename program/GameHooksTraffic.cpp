// The program's answers to what the city traffic asks of the entity world
// and the client (city/TrafficServices.h). The table is constant-
// initialised, so it holds before any code runs; tests replace entries and
// put the program's back. On a dedicated server, as in an online game, the
// traffic does not run.
#include "city/TrafficServices.h"

#include "city/Traffic.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "net/Client.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"
#include "net/Server.h"

#include <cmath>

// The traffic names the game modes and weapons it uses by the rounds' and the
// weapon table's own numbers.
static_assert(TRAFFIC_MODE_BANK_HEIST == kGameModeBankHeist && TRAFFIC_MODE_GANG_WAR == kGameModeGangWar);
static_assert(static_cast<int32_t>(TRAFFIC_WEAPON_M4_RIFLE) == static_cast<int32_t>(WEAPON_M4_RIFLE));
static_assert(static_cast<int32_t>(TRAFFIC_WEAPON_USP_PISTOL) == static_cast<int32_t>(WEAPON_USP_PISTOL));

namespace
{
    CBaseEntity* LiveEntity(int32_t slot)
    {
        if (slot < 0 || slot >= kMaxEntities)
            return nullptr;
        CBaseEntity* e = g_pEntities[slot];
        return e != nullptr && e->m_State != kStateDead ? e : nullptr;
    }

    bool IsConnected() { return g_Client.IsConnected(); }

    bool IsDedicatedServer() { return g_bDedicatedServer != 0; }

    bool GetEntity(int32_t slot, TrafficEntity* out)
    {
        const CBaseEntity* e = LiveEntity(slot);
        if (e == nullptr)
            return false;
        out->type = e->m_Type;
        out->x = e->m_vPosition.x;
        out->y = e->m_vPosition.y;
        out->z = e->m_vPosition.z;
        out->traffic = e->m_bFollowsStreetNodes;
        out->controlled = e == g_pControlledEntity;
        out->seated = FindSeatByVehicle(slot) >= 0 || FindSeatByOccupant(slot) >= 0;
        return true;
    }

    void RemoveSlot(int32_t slot)
    {
        if (slot >= 0 && slot < kMaxEntities)
            RemoveEntity(g_pEntities[slot], false);
    }

    bool GetModelSize(int32_t type, float* size)
    {
        if (type < 0 || type >= kMaxEntityModels)
            return false;
        const CD3DSkinnedMesh* mesh = pEntityModels[type][0];
        if (mesh == nullptr)
            return false;
        *size = mesh->m_vBoxMax.y - mesh->m_vBoxMin.y;
        return true;
    }

    int32_t Spawn(int32_t type, float x, float y, float z, uint8_t team)
    {
        CBaseEntity* e = SpawnTeamEntity(-1, type, x, y, z, team, true);
        return e != nullptr ? e->m_ID : -1;
    }

    void SetHeading(int32_t slot, float degrees)
    {
        if (CBaseEntity* e = LiveEntity(slot))
            e->SetHeading(degrees);
    }

    void SetTrafficNode(int32_t slot, int32_t node)
    {
        if (CBaseEntity* e = LiveEntity(slot))
        {
            e->m_bFollowsStreetNodes = true;
            e->m_StreetNode = node;
        }
    }

    void GiveWeapon(int32_t slot, int32_t weapon)
    {
        if (CBaseEntity* e = LiveEntity(slot))
            e->GiveWeapon(-1, weapon, false);
    }

    void TargetPlayer(int32_t slot)
    {
        CBaseEntity* e = LiveEntity(slot);
        if (e != nullptr && g_pControlledEntity != nullptr)
            e->SetTarget(g_pControlledEntity, 1);
    }

    int32_t GetGameplayMode() { return g_CurrentGameplayMode; }
}

constexpr TrafficServices kGameTrafficServices = {
    &IsConnected, &IsDedicatedServer, &GetEntity,      &RemoveSlot, &GetModelSize,
    &Spawn,       &SetHeading,        &SetTrafficNode, &GiveWeapon, &TargetPlayer,
    &GetGameplayMode,
};
constinit TrafficServices g_TrafficServices = kGameTrafficServices;
