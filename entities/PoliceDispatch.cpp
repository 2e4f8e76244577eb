/*
 * Turns a police report into a scanner message, a police car for an officer down, and officers
 * turned on the offender. DispatchPolice looks up the kind in a table of messages and response
 * radii and lets an officer down call in traffic. Only after that, and only for a positive radius
 * and an offender that is the controlled entity, does it walk the entity table to retarget
 * officers and play chatter.
 */
#include "entities/PoliceDispatch.h"

#include "city/Traffic.h"
#include "engine/Console.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"

#include <cmath>

namespace
{
    struct ScannerRow
    {
        const char* message;   // null: none
        float       radius;    // 0: no response
    };

    // Indexed by the report kind's number, so the rows must stay in PoliceReportKind order. Kind 3
    // has neither message nor radius, so it does nothing past the Gang War check.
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

    bool IsOfficer(const CBaseEntity& e)
    {
        return e.m_Type == POLICE_TYPE_OFFICER_A || e.m_Type == POLICE_TYPE_OFFICER_B;
    }

    // The offender when it is the entity under direct control, else null.
    CBaseEntity* ControlledOffender(int32_t offender)
    {
        // A slot of -1, or any slot out of range, gives no offender before the table is indexed.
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
            // Height counts too: an officer 300 units straight above the point of a murder report
            // is still in range, and one at 301 is not.
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > radius)
                continue;
            e->m_Team = kPoliceTeam;
            e->SetTarget(offender, 1);
        }
        // Chatter plays once per report that reaches this point, even when no officer stood within
        // the radius.
        if (g_EntityCombatServices.m_pfnPlayPoliceChatter != nullptr)
            g_EntityCombatServices.m_pfnPlayPoliceChatter(kPoliceChatterIncident);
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
    // The car is requested before the radius and offender checks, so it comes even when an entity
    // other than the controlled one caused the report.
    if (kind == POLICE_REPORT_OFFICER_DOWN)
        SpawnTrafficAroundPoint(x, y, z, kOfficerDownClearance, kOfficerDownMinDistance, kOfficerDownMaxDistance, 1,
                                0, 1);
    if (row.radius <= 0.0f)
        return;
    CBaseEntity* culprit = ControlledOffender(offender);
    if (culprit == nullptr)
        return;
    TurnOfficers(D3DXVECTOR3(x, y, z), row.radius, culprit);
}
