/*
 * Runs the fighting side of a naval craft's AI. UpdateCraftTarget searches for the nearest enemy
 * on a timer and under a per-frame scan budget; EngageCraftTarget checks range, swings the hull
 * broadside, stores the barrel elevation in the animation speed and fires when the target lies
 * within the broadside band. CraftMayFight gates all of it on aggression, naval gameplay and a
 * non-neutral team.
 */
#include "entities/WatercraftCombat.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/CraftMotion.h"
#include "entities/EntityTable.h"
#include "entities/WatercraftServices.h"
#include "platform/d3d9/D3DXMath.h"

#include <cmath>

namespace
{
    const float kQuarterTurn = 1.5707964f;

    bool IsLive(const CBaseEntity* e)
    {
        return e != nullptr && e->m_State != kStateDead;
    }

    void SearchTarget(CBaseEntity& craft)
    {
        // Each search spends one of the frame's shared scans; the time stamp is set even when
        // nothing is found, so an empty search also waits out the full interval.
        ++g_EntityFrameBudgets.m_TargetScans;
        craft.m_TargetTime = GetTimerTime();
        CBaseEntity* best = nullptr;
        float bestDistance = kCraftSearchRange;
        for (CBaseEntity* other : g_pEntities)
        {
            if (other == nullptr || other == &craft || !IsLive(other) || other->m_Team == 255 ||
                other->m_Team == craft.m_Team || other->GetPhysicsType() == kPhysicsProp)
                continue;
            const D3DXVECTOR3 offset = other->m_vPosition - craft.m_vPosition;
            const float distance = D3DXVec3Length(&offset);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = other;
            }
        }
        craft.SetTarget(best, 1);
    }
}

bool CraftMayFight(const CBaseEntity& craft)
{
    return gv_ai_aggression >= 1.0f && g_WatercraftServices.m_pfnGetGameplayType() == kNavalGameplayType &&
           craft.m_Team != 255;
}

CBaseEntity* UpdateCraftTarget(CBaseEntity& craft)
{
    const bool due = GetTimerTime() - craft.m_TargetTime >= kCraftTargetSearchMs;
    // A missing target searches at once and a held one is refreshed when due, but only while the
    // frame's scans remain; otherwise the old target, possibly null, is returned.
    if ((craft.m_pTarget == nullptr || due) && g_EntityFrameBudgets.m_TargetScans < kMaxAITargetScans)
        SearchTarget(craft);
    return craft.m_pTarget;
}

bool IsCraftTargetInRange(CBaseEntity& craft, CBaseEntity* target)
{
    if (!IsLive(target))
        return false;
    const D3DXVECTOR3 offset = target->m_vPosition - craft.m_vPosition;
    // m_RandomFactor widens each craft's reach by 100 per unit, so crafts open fire at different
    // distances.
    return D3DXVec3Length(&offset) <= kCraftEngageRange + 100.0f * craft.m_RandomFactor;
}

float TurnCraftBroadside(CBaseEntity& craft, CBaseEntity* target, float dt)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, kQuarterTurn);
    craft.m_matOrientation = craft.m_matOrientation * turn;
    D3DXVECTOR3 toTarget(target->m_vPosition.x - craft.m_vPosition.x, 0.0f,
                         target->m_vPosition.z - craft.m_vPosition.z);
    // A target directly above or on the craft leaves a zero vector, giving side 0, which counts as
    // within the band.
    if (D3DXVec3Length(&toTarget) > 0.0f)
        D3DXVec3Normalize(&toTarget, &toTarget);
    const D3DXVECTOR3 right(craft.m_matOrientation(0, 0), craft.m_matOrientation(0, 1), craft.m_matOrientation(0, 2));
    const float side = D3DXVec3Dot(&right, &toTarget);
    // Outside the band the heading moves by the turn rate times dt toward the side that shrinks
    // the dot product.
    if (side > kCraftBroadsideBand)
        craft.m_Heading -= kCraftHullTurnRate * dt;
    else if (side < -kCraftBroadsideBand)
        craft.m_Heading += kCraftHullTurnRate * dt;
    return side;
}

CBaseEntity* EngageCraftTarget(CBaseEntity& craft, const CraftAim& aim, float dt)
{
    CBaseEntity* target = UpdateCraftTarget(craft);
    if (!IsCraftTargetInRange(craft, target))
        return nullptr;
    const float side = TurnCraftBroadside(craft, target, dt);
    craft.m_State = CRAFT_STATE_ENGAGING;
    const D3DXVECTOR3 from = craft.m_vPosition + D3DXVECTOR3(0.0f, aim.aimRaise, 0.0f);
    const D3DXVECTOR3 direction = CraftUnit(target->m_vPosition - from);
    const D3DXVECTOR3 toTarget = target->m_vPosition - craft.m_vPosition;
    // The animation speed carries the barrel elevation: the vertical part of the aim times
    // pitchScale plus distance over engage range times pitchPerRange, so farther targets raise it
    // more.
    craft.m_AnimSpeed =
        aim.pitchScale * direction.y + D3DXVec3Length(&toTarget) / kCraftEngageRange * aim.pitchPerRange;
    // Fires only when the hull is within the broadside band; outside it the craft turns this frame
    // and fires later.
    if (std::fabs(side) < kCraftBroadsideBand)
        craft.UseItem(0, 0, nullptr, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return target;
}
