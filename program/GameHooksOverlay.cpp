// The program's answers to what the world overlay, the robots and the player
// avatars ask of the subsystems they may not include or that are not built
// yet. Each table is constant-initialised, so it holds before any code runs;
// tests replace a table and put the game's back.
//
// Answers that stand in for an owner not built yet say so: they give the
// neutral answer (nothing to draw, nothing found).
#include "world/PlayerAvatars.h"
#include "world/WorldOverlay.h"

#include "city/ProceduralCityDebugDraw.h"
#include "city/RoadDebugDraw.h"
#include "editor/WorldEditor.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "entities/ServerModelCache.h"
#include "net/Client.h"
#include "net/SteamStats.h"
#include "net/Steamworks.h"
#include "physics/Havok.h"
#include "physics/NavDebugDraw.h"
#include "world/WorldPicking.h"

#include <cmath>

namespace
{
    const float kWorldClockPeriod = 32.0f;

    bool IsEditorActive() { return g_WorldEditorActive != 0; }
    void RenderVehicleLines() { CHavok::RenderVehicleDebugLines(); }
    void RenderNavMeshLines() { RenderNavMeshDebugLines(); }

    bool IsPeerConnected() { return g_Client.IsConnected(); }

    bool GetReceivedPosition(int32_t slot, D3DXVECTOR3* position)
    {
        if (slot < 0 || slot >= kNetEntityRows)
            return false;
        *position = g_Client.m_CurrentStates[slot].position;
        return true;
    }

    void GetRagdollBoneMatrices(D3DXMATRIX* matrices, int32_t ragdoll, int32_t slot)
    {
        CHavok::GetRagdollBoneMatricesForEntity(matrices, ragdoll, slot);
    }

    // Stands in for the engine's cyclic world clock: the engine time,
    // seconds, in the same 32-second cycle.
    float CyclicWorldClock()
    {
        return static_cast<float>(std::fmod(GetTimerTime() / 1000.0, static_cast<double>(kWorldClockPeriod)));
    }

    // Stand-ins for the owners not built yet.
    void NoDrawing() {}
    void NoLights(CBaseEntity*, int32_t* first, int32_t* second) { *first = *second = -1; }
    bool NoDrag(int32_t* slot)
    {
        *slot = -1;
        return false;
    }
    OverlayViewElements NoViewElements() { return OverlayViewElements(); }
    int32_t NoHemisphereSamples(const D3DXVECTOR3** points)
    {
        *points = nullptr;
        return 0;
    }
    D3DXVECTOR3 NoMeshHit() { return D3DXVECTOR3(0.0f, 0.0f, 0.0f); }
    void NoProjectileSegment(D3DXVECTOR3* from, D3DXVECTOR3* to) { *from = *to = D3DXVECTOR3(0.0f, 0.0f, 0.0f); }
    bool NoDecal(int32_t, OverlayDecal*) { return false; }
    bool NoTireTrack(int32_t, D3DXVECTOR3*, D3DXVECTOR3*) { return false; }
}

namespace
{
    // The mouse pass's pick of this frame.
    void GetCursor(D3DXVECTOR3* point, int32_t* entity)
    {
        *point = g_CursorPick.m_vPoint;
        *entity = g_CursorPick.m_Entity;
    }

    bool GetServerJointPosition(int32_t type, int32_t joint, D3DXVECTOR3* position)
    {
        if (type < 0 || type >= kMaxEntityTypes || joint < 0)
            return false;
        const ServerModelData& row = g_ServerModelData[type];
        if (joint >= row.m_JointCount || joint >= kMaxServerModelJoints)
            return false;
        *position = row.m_JointPositions[joint];
        return true;
    }

    // The look ray meets entities, buildings and special buildings; the
    // ground's vertical probe is no answer along a look.
    void RayCastLook(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t ignore, D3DXVECTOR3* hit,
                     D3DXVECTOR3* normal)
    {
        RayCastFlags flags = {};
        flags.m_bEntities = true;
        flags.m_bBuildings = true;
        flags.m_bSpecial = true;
        *hit = RayCastWorld(from, to, ignore, flags, nullptr, normal);
    }
}

constexpr WorldOverlayServices kGameWorldOverlayServices = {
    &IsEditorActive,
    &DrawRoadNetworkDebug,       // the road drawing
    &RenderVehicleLines,
    &RenderNavMeshLines,
    &DrawProceduralCityDebug,    // the procedural city's drawing
    &NoDrawing,                  // the camera drawing: not built yet
    &NoLights,                   // the light query: not built yet
    &GetCursor,
    &NoDrag,                     // the strategy view's drag: not built yet
    &NoViewElements,             // the "View Elements" window: not built yet
    &NoHemisphereSamples,        // the ambient-occlusion samples: not built yet
    &NoMeshHit,                  // the mesh ray test's last hit: not kept yet
    &NoProjectileSegment,        // the projectile hit test's last segment: not kept yet
    &IsPeerConnected,
    &GetReceivedPosition,
    &NoDecal,                    // the decal pool's records: not published yet
    &NoTireTrack,                // the tire-track pool's records: not published yet
    &GetRagdollBoneMatrices,
    &GetServerJointPosition,
    &CyclicWorldClock,
    &RayCastLook,
};
constinit WorldOverlayServices g_WorldOverlayServices = kGameWorldOverlayServices;

namespace
{
    int32_t GetPlayerTableXP(int32_t slot)
    {
        return slot >= 0 && slot < kMaxPlayerSlots ? g_Client.m_PlayerOnlineXP[slot] : 0;
    }

    // Stand-in: the client does not publish the local player's slot yet.
    int32_t NoLocalPlayerSlot() { return -1; }

    // The local player's offline experience from the platform's statistics.
    bool GetStatisticsXP(int32_t* xp)
    {
        *xp = g_pSteamStats ? g_pSteamStats->m_Counters[STEAM_OFFLINE_XP] : 0;
        return g_pSteamStats != nullptr;
    }
}

constexpr AvatarServices kGameAvatarServices = { &IsPeerConnected, &NoLocalPlayerSlot, &GetPlayerTableXP,
                                                 &GetStatisticsXP };
constinit AvatarServices g_AvatarServices    = kGameAvatarServices;
