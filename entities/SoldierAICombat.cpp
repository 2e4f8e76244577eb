// Goals and fighting of the soldier AI (entities/SoldierAI.h): the flag
// game, the goal entity, roaming, and the target scan, the turn, the burst
// fire and the checks that end an engagement.
#include "entities/SoldierAI.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "entities/EntityTable.h"
#include "entities/SoldierAISteps.h"
#include "entities/SoldierEntity.h"
#include "platform/system/Random.h"
#include "world/GameplayEvents.h"
#include "world/WeaponDefinition.h"

#include <cmath>

namespace
{
    using namespace ai;

    const float kFlagReach = 10.0f;
    const float kGoalReach = 20.0f;
    const int   kGoalScatter = 10;
    const int   kHeadBone = 6;
    const int   kChestBone = 4;

    // Returns the first flag in slot order, walking the whole table on each call; null when there
    // is none, which leaves the flag game out of ChooseGoal.
    CBaseEntity* FindFlag()
    {
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
            if (g_pEntities[slot] != nullptr && g_pEntities[slot]->m_Type == kFlagEntityType)
                return g_pEntities[slot];
        return nullptr;
    }

    // Moves the destination by up to 10 units either way on x and z, so soldiers sent to one goal
    // do not pile onto one point.
    void RequestScattered(CSoldierEntity* s, D3DXVECTOR3 goal)
    {
        goal.x += RandomOffset(kGoalScatter);
        goal.z += RandomOffset(kGoalScatter);
        g_SoldierAIServices.m_pfnRequestPath(s, goal);
    }

    void FetchFlag(AIFrame& f, CBaseEntity* flag)
    {
        CSoldierEntity* s = f.s;
        // Out of reach, the flag becomes the locked goal and the path-end stamp is zeroed, so
        // ChooseGoal's 200 ms wait stops holding it back. Within 10 units the soldier takes the
        // flag only if nobody carries it and SetParent succeeds; either way the flag stays its
        // locked goal.
        if (Distance(flag->m_vPosition, s->m_vPosition) > kFlagReach)
        {
            s->m_pLockedTarget = flag;
            s->m_PathTimers[2] = 0.0;
            return;
        }
        if (flag->m_pParent == nullptr && flag->SetParent(s))
        {
            g_Console.Printf("AI pick up flag %d!", flag->m_ID);
            g_SoldierAIServices.m_pfnShowPopupMessage(s->m_Team == 0 ? "Legion picked up flag!"
                                                                      : "Rebels picked up flag!",
                                                      0, kAIFlagPopupMs, 0);
        }
        s->m_pLockedTarget = flag;
    }

    void Roam(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        // Indoor and arena levels roam around the world origin, others around the soldier; the
        // point lies up to 250 units off on each axis at ground height, and a point on a road lane
        // is dropped until the next due goal.
        const D3DXVECTOR3 centre = g_SoldierAIServices.m_pfnIsIndoorOrArenaLevel() ? D3DXVECTOR3(0.0f, 0.0f, 0.0f)
                                                                                   : s->m_vPosition;
        const int radius = static_cast<int>(kAIRoamRadius);
        const D3DXVECTOR3 point(centre.x + RandomOffset(radius), kAIGroundHeight, centre.z + RandomOffset(radius));
        if (!g_SoldierAIServices.m_pfnIsOnRoadLane(point.x, point.z))
            g_SoldierAIServices.m_pfnRequestPath(s, point);
    }

    void HeadForGoal(AIFrame& f, CBaseEntity* flag)
    {
        CSoldierEntity* s = f.s;
        // A carrier paths to its team's base at ground height, or gets no path when the city has
        // no base.
        if (flag != nullptr && flag->m_pParent == s)
        {
            g_Console.Printf("Entity %d has flag, moving to capture zone!", s->m_ID);
            D3DXVECTOR3 base;
            if (g_SoldierAIServices.m_pfnGetTeamBase(s->m_Team, &base))
                RequestScattered(s, D3DXVECTOR3(base.x, kAIGroundHeight, base.z));
            return;
        }
        if (CBaseEntity* goal = s->m_pLockedTarget)
        {
            // A dead goal is released; a live one within 20 units gets no new path, so the soldier
            // waits beside it.
            if (!IsLive(goal))
                s->m_pLockedTarget = nullptr;
            else if (Distance(goal->m_vPosition, s->m_vPosition) > kGoalReach)
                RequestScattered(s, goal->m_vPosition);
            return;
        }
        if (!f.routeWalker && s->m_bMayRoam)
            Roam(f);
    }
}

void ChooseGoal(AIFrame& f)
{
    CSoldierEntity* s = f.s;
    // A goal is due with no path, or when a locked goal's path stamp is older than 500 ms times
    // the random factor, e.g. 600 ms for a factor of 1.2, so a moving goal is re-pathed.
    const bool due = s->m_pPath == nullptr ||
                     (s->m_pLockedTarget != nullptr && f.now - s->m_PathTimers[0] > s->m_RandomFactor * 500.0);
    // Also held back below aggression 1 and for 200 ms after a path ends. The flag is claimed even
    // by a soldier that is not mobile; only the pathing needs mobility.
    if (!due || gv_ai_aggression < 1.0f || f.now - s->m_PathTimers[2] <= 200.0)
        return;
    CBaseEntity* flag = FindFlag();
    if (flag != nullptr)
        FetchFlag(f, flag);
    if (f.mobile)
        HeadForGoal(f, flag);
}

// ---------------------------------------------------------------------------
// Fighting.

namespace
{
    float EngageRange(CSoldierEntity* s)
    {
        return kAIEngageRange * s->m_RandomFactor;
    }

    D3DXVECTOR3 AimPoint(CBaseEntity* e)
    {
        return e->GetPhysicsType() == kPhysicsHuman ? e->GetBoneWorldPosition(kChestBone) : e->m_vPosition;
    }

    void Retaliate(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        CBaseEntity* attacker = EntityAt(s->m_LastAttacker);
        // Needs a hit within 5000 ms times the random factor, aggression 2, a weapon in hand, and
        // a live attacker that is neither itself, of team 255 nor of its own team; that attacker
        // then replaces any target.
        if (f.now - s->m_LastHitTime >= s->m_RandomFactor * kAIRetaliateMs || gv_ai_aggression < 2.0f ||
            IsEmptyHand(s) || !IsLive(attacker) || attacker == s || attacker->m_Team == 255 ||
            attacker->m_Team == s->m_Team)
            return;
        s->SetTarget(attacker, 1);
    }

    void EndBurst(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        // The burst ends once the row's burst count is reached, e.g. on the fifth shot for a count
        // of 5. Stamping timers 0 and 4 holds off the next scan for the scan gap and the burst
        // rest; zeroing path timer 0 makes a locked goal due at once.
        if (s->m_ShotsAtTarget < f.row->m_Burst)
            return;
        s->m_pTarget = nullptr;
        s->m_SoldierTimers[0] = s->m_SoldierTimers[4] = f.now;
        s->m_ShotsAtTarget = 0;
        s->m_PathTimers[0] = 0.0;
    }

    bool IsScanned(CSoldierEntity* s, CBaseEntity* e)
    {
        if (!IsLive(e) || e == s)
            return false;
        const int32_t physics = e->GetPhysicsType();
        return physics != kPhysicsBuilding && physics != kPhysicsProp && physics != kPhysicsTreaded &&
               physics != kPhysicsWheeled;
    }

    void ScanForTarget(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        const double ws = WorldSpeed();
        // The budget is spent even when nothing is found, and the scan also runs below aggression
        // 2, which keeps the link current.
        if (f.now - s->m_SoldierTimers[0] <= kAIScanMs / ws ||
            g_EntityFrameBudgets.m_TargetScans >= kMaxAITargetScans ||
            f.now - s->m_SoldierTimers[4] <= kAIBurstRestMs / ws)
            return;
        ++g_EntityFrameBudgets.m_TargetScans;
        s->m_SoldierTimers[0] = f.now;
        const D3DXVECTOR3 eye = s->GetBoneWorldPosition(kHeadBone);
        CBaseEntity* candidate = nullptr;
        float candidateDistance = kAIGunmanDistance;
        float linkDistance = kAILinkDistance;
        for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            if (!IsScanned(s, e))
                continue;
            const float d = Distance(AimPoint(e), eye);
            // The nearest scanned entity within 50 units of the eye, of any team, becomes the
            // link.
            if (d < linkDistance)
            {
                linkDistance = d;
                s->m_pLink5 = e;
            }
            // Sight is tested only for an enemy nearer than the best so far; team 255 is never a
            // candidate.
            if (e->m_Team != 255 && e->m_Team != s->m_Team && d < candidateDistance &&
                g_SoldierAIServices.m_pfnIsSightClear(eye, AimPoint(e), s->m_ID, e->m_ID))
            {
                candidateDistance = d;
                candidate = e;
            }
        }
        if (candidate != nullptr && gv_ai_aggression >= 2.0f && !IsEmptyHand(s))
            s->SetTarget(candidate, 1);
    }

    void Engage(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        CBaseEntity* target = s->m_pTarget;
        s->m_SoldierTimers[2] = f.now;
        const D3DXVECTOR3 eye = s->GetBoneWorldPosition(kHeadBone);
        const D3DXVECTOR3 toTarget = AimPoint(target) - eye;
        const float d = Distance(target->m_vPosition, s->m_vPosition);
        f.nearTarget = d <= kAINearDistance;
        // The soldier turns every frame but acts only within 200 units times its random factor.
        const bool aimed = TurnTowards(s, target->m_vPosition, f.dt);
        if (d >= EngageRange(s))
            return;
        s->m_State = AI_STATE_ATTACKING;
        // Zero within 50 units; farther out it is the negated vertical part of the unit aim
        // vector, which is positive for a target below the eye.
        s->m_AnimSpeed = d < kAILinkDistance ? 0.0f : -Unit(toTarget).y;
        // E.g. a range factor of 300, a random factor of 1.2 and a world speed of 2 give one shot
        // every 180 ms.
        const double interval = f.row->m_AIRangeFactor * s->m_RandomFactor / WorldSpeed();
        if (!aimed || f.now - s->m_SoldierTimers[1] <= interval)
            return;
        s->m_SoldierTimers[1] = f.now;
        ++s->m_ShotsAtTarget;
        s->UseItem(1, 0, nullptr, 1, -1.0f, -1.0f, -1.0f, toTarget.x, toTarget.y, toTarget.z);
    }

    void DropTarget(CSoldierEntity* s)
    {
        s->m_pTarget = nullptr;
        s->m_SoldierTimers[0] = 0.0;
        s->FreePath();
    }

    void CheckTarget(AIFrame& f)
    {
        CSoldierEntity* s = f.s;
        CBaseEntity* target = s->m_pTarget;
        if (f.now - s->m_SoldierTimers[3] > kAISightTestMs / WorldSpeed())
        {
            s->m_SoldierTimers[3] = f.now;
            // Sight is retested every 250 ms over world speed; losing it drops only the target and
            // keeps the path and the scan stamp.
            if (!g_SoldierAIServices.m_pfnIsSightClear(s->GetBoneWorldPosition(kHeadBone), AimPoint(target), s->m_ID,
                                                       target->m_ID))
            {
                s->m_pTarget = nullptr;
                return;
            }
        }
        // In these cases the zeroed scan stamp lets the next scan run at once, and the path is
        // freed.
        if (target->IsInVehicle() || !IsLive(target) || Distance(target->m_vPosition, s->m_vPosition) > EngageRange(s))
            DropTarget(s);
    }

    void CheckLink(CSoldierEntity* s)
    {
        CBaseEntity* link = s->m_pLink5;
        if (link != nullptr &&
            (link->m_Ragdoll != -1 || !IsLive(link) || Distance(link->m_vPosition, s->m_vPosition) > kAILinkDistance))
            s->m_pLink5 = nullptr;
    }
}

void Fight(AIFrame& f)
{
    CSoldierEntity* s = f.s;
    // Retaliation and the burst end run before the scan, so a burst that has just ended blocks a
    // rescan in the same frame; the target is checked only after Engage has turned and fired.
    Retaliate(f);
    EndBurst(f);
    ScanForTarget(f);
    if (s->m_pTarget != nullptr)
    {
        Engage(f);
        CheckTarget(f);
    }
    CheckLink(s);
}
