// The program's answers to what the entity code tells a game server
// (entities/EntityServerServices.h): on a dedicated server with a server
// object and no client connection, hit notices go to the players who
// control the damaged entity, kills are counted and announced, and respawns
// are announced. Anywhere else they do nothing.
#include "entities/EntityServerServices.h"

#include "net/Client.h"
#include "net/Server.h"

#include <cstring>

namespace
{
    bool IsServing()
    {
        return g_bDedicatedServer != 0 && g_pServer != nullptr && !g_Client.IsConnected();
    }

    void EntityDamaged(int32_t entity, int32_t attackerWeaponModel)
    {
        if (!IsServing())
            return;
        for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
            if (g_pServer->m_PlayerInUse[slot] && g_pServer->m_PlayerControlledEntity[slot] == entity)
                g_pServer->SendDamageNotice(int16_t(entity), int16_t(attackerWeaponModel), slot);
    }

    // The hit direction travels as the bit patterns of its three floats.
    void EntityKilled(int32_t victim, int32_t killer, const D3DXVECTOR3& hitDirection, uint8_t hitLocation, float impulseA,
                      float impulseB, bool hardHit)
    {
        if (!IsServing())
            return;
        g_pServer->CountKill(victim, killer);
        int32_t direction[3];
        memcpy(&direction[0], &hitDirection.x, 4);
        memcpy(&direction[1], &hitDirection.y, 4);
        memcpy(&direction[2], &hitDirection.z, 4);
        g_pServer->SendKillNotice(victim, killer, direction[0], direction[1], direction[2], hitLocation, impulseA, impulseB,
                                  hardHit ? 1 : 0);
    }

    void EntityRespawned(int32_t entity, const D3DXVECTOR3& position)
    {
        if (!IsServing())
            return;
        const float p[3] = { position.x, position.y, position.z };
        g_pServer->SendRespawn(entity, p);
    }
}

constexpr EntityServerServices kGameEntityServerServices = { &EntityDamaged, &EntityKilled, &EntityRespawned };
constinit EntityServerServices g_EntityServerServices = kGameEntityServerServices;
