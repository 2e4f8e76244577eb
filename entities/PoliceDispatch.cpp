#include "entities/PoliceDispatch.h"

#include "city/StreetNodes.h"
#include "engine/Console.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "platform/system/Random.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/WeaponDefinition.h"

#include <cmath>

namespace
{
    struct ScannerRow
    {
        const char* message;   // null: none
        float       radius;    // 0: no response
    };

    const ScannerRow kScanner[] = {
        { "POLICE SCANNER: Civilian murdered! Sending police!", 300.0f },
        { "POLICE SCANNER: Officer down! Sending police!", 500.0f },
        { nullptr, 200.0f },
        { nullptr, 0.0f },
        { "POLICE SCANNER: Backup requested, sending additional units!", 0.0f },
        { "POLICE SCANNER: SWAT requested!", 0.0f },
        { "POLICE SCANNER: SWAT backup requested! Sending more SWAT!", 0.0f },
        { "POLICE SCANNER: Robbery reported! Sending police!", 150.0f },
    };
    const int kScannerKinds = static_cast<int>(sizeof(kScanner) / sizeof(kScanner[0]));

    // The car an officer down brings.
    const float kOfficerDownClearance = 100.0f;
    const float kOfficerDownMinDistance = 500.0f;
    const float kOfficerDownMaxDistance = 550.0f;

    float GroundDistance(float ax, float az, float bx, float bz)
    {
        return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz));
    }

    bool IsOfficer(const CBaseEntity& e)
    {
        return e.m_Type == POLICE_TYPE_OFFICER_A || e.m_Type == POLICE_TYPE_OFFICER_B;
    }

    bool IsPoliceCar(const CBaseEntity& e)
    {
        return e.m_Type == POLICE_TYPE_CAR || e.m_Type == POLICE_TYPE_VAN;
    }

    // The offender when it is the entity under direct control, else null.
    CBaseEntity* ControlledOffender(int32_t offender)
    {
        if (offender < 0 || offender >= kMaxEntities)
            return nullptr;
        CBaseEntity* entity = g_pEntities[offender];
        return entity != nullptr && entity == g_pControlledEntity ? entity : nullptr;
    }

    // Every officer within the radius of the point turns on the offender.
    void TurnOfficers(const D3DXVECTOR3& point, float radius, CBaseEntity* offender)
    {
        for (CBaseEntity* e : g_pEntities)
        {
            if (e == nullptr || !IsOfficer(*e))
                continue;
            const D3DXVECTOR3 d = e->m_vPosition - point;
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > radius)
                continue;
            e->m_Team = kPoliceTeam;
            e->SetTarget(offender, 1);
        }
        if (g_EntityCombatServices.m_pfnPlayPoliceChatter != nullptr)
            g_EntityCombatServices.m_pfnPlayPoliceChatter(kPoliceChatterIncident);
    }

    bool PoliceCarWithin(float x, float z, float clearance)
    {
        for (const CBaseEntity* e : g_pEntities)
            if (e != nullptr && IsPoliceCar(*e) && GroundDistance(e->m_vPosition.x, e->m_vPosition.z, x, z) <= clearance)
                return true;
        return false;
    }

    // A spot for one car: a vehicle node in the ring around the point,
    // jittered, clear of police cars; false when the tries run out.
    bool FindPoliceSpot(const D3DXVECTOR3& point, float clearance, float minDistance, float maxDistance,
                        VehicleNode* spot)
    {
        const int32_t count = static_cast<int32_t>(g_VehicleNodes.size());
        for (int tries = 0; tries < kPoliceNodeTries; ++tries)
        {
            VehicleNode node = g_VehicleNodes[static_cast<size_t>(sys::rand() % count)];
            const float d = GroundDistance(node.x, node.z, point.x, point.z);
            if (d < minDistance || d > maxDistance)
                continue;
            node.x += (sys::rand() % 2001 - 1000) * (kPoliceJitter / 1000.0f);
            node.z += (sys::rand() % 2001 - 1000) * (kPoliceJitter / 1000.0f);
            if (PoliceCarWithin(node.x, node.z, clearance))
                continue;
            *spot = node;
            return true;
        }
        return false;
    }

    void SpawnOfficer(int32_t type, float x, float y, float z, bool hostile)
    {
        CBaseEntity* officer = SpawnTeamEntity(-1, type, x, y, z, kPoliceTeam, true);
        if (officer == nullptr)
            return;
        officer->GiveWeapon(-1, WEAPON_USP_PISTOL, false);
        if (hostile && g_pControlledEntity != nullptr)
            officer->SetTarget(g_pControlledEntity, 1);
    }

    void SpawnPoliceCar(const VehicleNode& spot, bool van, bool hostile)
    {
        CBaseEntity* car = SpawnTeamEntity(-1, van ? POLICE_TYPE_VAN : POLICE_TYPE_CAR, spot.x, spot.y, spot.z, 255,
                                           true);
        if (car == nullptr)
            return;
        car->SetHeading(spot.heading);
        SpawnOfficer(POLICE_TYPE_OFFICER_A, spot.x + kOfficerSideOffset, spot.y, spot.z, hostile);
        SpawnOfficer(POLICE_TYPE_OFFICER_B, spot.x - kOfficerSideOffset, spot.y, spot.z, hostile);
    }
}

void DispatchPolice(int32_t kind, float x, float y, float z, int32_t offender)
{
    if (g_CurrentGameplayMode == kGameModeGangWar)
        return;
    if (kind < 0 || kind >= kScannerKinds)
    {
        g_Console.Printf("POLICE SCANNER WARNING: Unhandled Police Report: %d", kind);
        return;
    }
    const ScannerRow& row = kScanner[kind];
    if (row.message != nullptr)
        g_Console.Printf("%s", row.message);
    if (kind == POLICE_REPORT_OFFICER_DOWN)
        SpawnTrafficAroundPoint(x, y, z, kOfficerDownClearance, kOfficerDownMinDistance, kOfficerDownMaxDistance, 1,
                                false, true);
    if (row.radius <= 0.0f)
        return;
    CBaseEntity* culprit = ControlledOffender(offender);
    if (culprit == nullptr)
        return;
    TurnOfficers(D3DXVECTOR3(x, y, z), row.radius, culprit);
}

void SpawnTrafficAroundPoint(float x, float y, float z, float clearance, float minDistance, float maxDistance,
                             int32_t count, bool vans, bool hostile)
{
    if (g_CurrentGameplayMode == kGameModeGangWar)
        return;
    if (g_VehicleNodes.empty())
    {
        g_Console.Printf("WARNING: The city has no vehicle nodes; no police sent to (%0.1f, %0.1f)", x, z);
        return;
    }
    const D3DXVECTOR3 point(x, y, z);
    for (int32_t i = 0; i < count; ++i)
    {
        VehicleNode spot;
        if (!FindPoliceSpot(point, clearance, minDistance, maxDistance, &spot))
        {
            g_Console.Printf("WARNING: No vehicle node %0.0f to %0.0f from (%0.1f, %0.1f) for a police car", minDistance,
                             maxDistance, x, z);
            continue;
        }
        const bool van = vans && i < kPoliceVanCandidates && sys::rand() % kPoliceVanChance == 0;
        SpawnPoliceCar(spot, van, hostile);
    }
}
