// The program's answers to what the procedural rocks and the fence markers
// ask of the world above the terrain: the rock's debug boxes as entities,
// the arena test, and the teams' spawn squares that fences keep out of.
// Installed before main runs; tests replace the tables.
#include "terrain/GPUFences.h"
#include "terrain/ProceduralRocks.h"

#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "world/SavedWorldState.h"

namespace
{
    struct DebugBox
    {
        int          slot;
        CBaseEntity* entity;
    };
    DebugBox s_Boxes[kMaxEntities];
    int      s_BoxCount = 0;

    int SpawnDebugBox(int type, const D3DXVECTOR3& position, float size)
    {
        CBaseEntity* e = SpawnEntity(-1, type, position.x, position.y, position.z, true);
        if (e == nullptr || s_BoxCount >= kMaxEntities)
            return -1;
        e->m_Size = size;
        for (int slot = 0; slot < kMaxEntities; ++slot)
            if (g_pEntities[slot] == e)
            {
                s_Boxes[s_BoxCount++] = { slot, e };
                return slot;
            }
        return -1;
    }

    // Removes the box only while its slot still holds the entity spawned for it.
    void RemoveDebugBox(int slot)
    {
        for (int i = 0; i < s_BoxCount; ++i)
            if (s_Boxes[i].slot == slot)
            {
                if (slot >= 0 && slot < kMaxEntities && g_pEntities[slot] == s_Boxes[i].entity)
                    RemoveEntity(g_pEntities[slot], false);
                s_Boxes[i] = s_Boxes[--s_BoxCount];
                return;
            }
    }

    bool IsArenaLevel() { return g_SavedWorldState.IsArenaLevel; }

    bool GetTeamSpawnArea(int team, float* x, float* z, float* cells)
    {
        if (team < 0 || team > 1 || g_TeamSpawnSquares[team].m_vPoint.x == kSpawnPointUnset)
            return false;
        *x = g_TeamSpawnSquares[team].m_vPoint.x;
        *z = g_TeamSpawnSquares[team].m_vPoint.z;
        *cells = g_TeamSpawnSquares[team].m_Cells;
        return true;
    }

    [[maybe_unused]] const bool s_RockServicesInstalled =
        (g_RockWorldServices = { &SpawnDebugBox, &RemoveDebugBox, &IsArenaLevel }, true);
    [[maybe_unused]] const bool s_FenceServicesInstalled = (g_FenceWorldServices = { &GetTeamSpawnArea }, true);
}
