// The route walkers of the soldier AI: civilians (and police) that walk the
// pedestrian street nodes, watch the traffic and the gunmen around them and
// flee (entities/SoldierAI.h).
//
// A node's target point is its position plus the walker's own offset, so
// that a crowd does not walk one line. The danger scan runs every
// kAIDangerScanMs, four times as rarely while a vehicle is the threat and 32
// times while a gunman is, so that a flight is not re-decided every frame.
#include "entities/SoldierAI.h"

#include "city/StreetNodes.h"
#include "engine/Console.h"
#include "entities/EntityTable.h"
#include "entities/SoldierAISteps.h"
#include "entities/SoldierEntity.h"
#include "platform/system/Random.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <cmath>

namespace
{
    using namespace ai;

    const float kVehicleReach = 0.225f;          // of the vehicle's radius
    const float kOccupiedReachFactor = 1.5f;
    const float kRecklessThrottle = 2.0f;

    bool ValidNode(int32_t node)
    {
        return node >= 0 && node < static_cast<int32_t>(g_HumanNodes.size());
    }

    D3DXVECTOR3 NodePoint(CBaseEntity* s, int32_t node)
    {
        const HumanNode& n = g_HumanNodes[node];
        return D3DXVECTOR3(n.x, n.y, n.z) + s->m_vRandomOffset;
    }

    int32_t NextNode(CBaseEntity* s, int32_t node)
    {
        const HumanNode& n = g_HumanNodes[node];
        // The walker's random choice picks the forward or the backward link; an invalid link gives
        // -1, which marks the end of the chain.
        const int32_t next = s->m_bRandomChoice ? n.forwardNode : n.backwardNode;
        return ValidNode(next) ? next : -1;
    }

    void RequestNodePath(AIFrame& f, int32_t node)
    {
        g_SoldierAIServices.m_pfnRequestPath(f.s, NodePoint(f.s, node));
    }

    bool IsRouteWalker(CBaseEntity* s)
    {
        // A node outside the list is logged and reset to -1, so the message appears once and the
        // soldier stops walking the route.
        if (!s->m_bFollowsStreetNodes || s->m_StreetNode == -1 || g_HumanNodes.empty())
            return false;
        if (ValidNode(s->m_StreetNode))
            return true;
        g_Console.Printf("RunSoldierAI::[Street node %d of entity %d outside the list]", s->m_StreetNode, s->m_ID);
        s->m_StreetNode = -1;
        return false;
    }

    bool InsideFootprint(CBaseEntity* vehicle, const D3DXVECTOR3& point)
    {
        // The corners are closed (the fifth repeats the first); the crossing
        // test walks the four edges.
        bool inside = false;
        // An edge with equal z at both ends fails the first half of the test, so the division
        // never sees zj equal to zi.
        for (int i = 0, j = kGroundCorners - 1; i < kGroundCorners; j = i++)
        {
            const float xi = vehicle->m_vCorners[i][0], zi = vehicle->m_vCorners[i][1];
            const float xj = vehicle->m_vCorners[j][0], zj = vehicle->m_vCorners[j][1];
            if ((zi > point.z) != (zj > point.z) && point.x < (xj - xi) * (point.z - zi) / (zj - zi) + xi)
                inside = !inside;
        }
        return inside;
    }

    bool IsVehicle(CBaseEntity* e)
    {
        const int32_t physics = e->GetPhysicsType();
        return (physics == kPhysicsTreaded || physics == kPhysicsWheeled) && e->m_Type != ENTITY_TYPE_TRAVELLER;
    }

    void ShoutAtDriver(AIFrame& f, CBaseEntity* vehicle)
    {
        CSoldierEntity* s = f.s;
        // The odds are one half for the first line and one quarter for each of the other two.
        if (sys::rand() % 2 == 0)
        {
            s->SetSpeechText("Hey! Watch it!");
            g_SoldierAIServices.m_pfnPlayCivilianReaction(CIVILIAN_REACTION_HEY, s->m_vPosition);
        }
        else if (sys::rand() % 2 == 0)
        {
            s->SetSpeechText("Learn how to drive asshole!");
            g_SoldierAIServices.m_pfnPlayCivilianReaction(CIVILIAN_REACTION_WTF, s->m_vPosition);
        }
        else
        {
            s->SetSpeechText("Watch your driving!");
            g_SoldierAIServices.m_pfnPlayCivilianReaction(CIVILIAN_REACTION_WATCH_IT, s->m_vPosition);
        }
        // Freeing the path lets WatchForDanger start a flight path in the same call.
        g_SoldierAIServices.m_pfnDispatchPolice(POLICE_REPORT_RECKLESS_DRIVER, s->m_vPosition, vehicle->m_ID);
        s->m_pThreat = vehicle;
        s->FreePath();
    }

    void WatchVehicle(AIFrame& f, CBaseEntity* vehicle)
    {
        CSoldierEntity* s = f.s;
        const bool occupied = FindSeatByVehicle(vehicle->m_ID) >= 0;
        // E.g. a vehicle of size 40 gives a reach of 9 units, or 13.5 when a seat is taken; an
        // occupied vehicle also counts when the walker stands inside its footprint.
        const float reach = vehicle->m_Size * kVehicleReach * (occupied ? kOccupiedReachFactor : 1.0f);
        const bool inside = InsideFootprint(vehicle, s->m_vPosition);
        const bool near = GroundDistance(vehicle->m_vPosition, s->m_vPosition) < reach || (occupied && inside);
        if (near && vehicle->m_Throttle > kRecklessThrottle)
            ShoutAtDriver(f, vehicle);
    }

    void WatchGunman(AIFrame& f, CBaseEntity* gunman, bool police)
    {
        CSoldierEntity* s = f.s;
        // Only an armed human who fired within the last 8000 ms and stands within 200 ground units
        // counts.
        if (IsEmptyHand(gunman) || f.now - gunman->m_LastShotTime >= kAIGunmanMemoryMs ||
            GroundDistance(gunman->m_vPosition, s->m_vPosition) >= kAIGunmanDistance)
            return;
        if (police)
        {
            // Police lock onto gunmen of team 0 only; they never take a threat and never flee.
            if (gunman->m_Team == 0)
                s->SetTarget(gunman, 1);
            return;
        }
        s->SetSpeechText(sys::rand() % 2 == 0 ? "He has a fucking gun!" : "Holy shit! Run!");
        g_SoldierAIServices.m_pfnDispatchPolice(POLICE_REPORT_GUN, s->m_vPosition, gunman->m_ID);
        g_SoldierAIServices.m_pfnPlayCivilianReaction(CIVILIAN_REACTION_PANIC, s->m_vPosition);
        s->m_pThreat = gunman;
        s->FreePath();
    }

    double DangerScanMs(CBaseEntity* threat)
    {
        if (threat == nullptr)
            return kAIDangerScanMs;
        const int32_t physics = threat->GetPhysicsType();
        // The wait is 250 ms with no threat, 1000 for a treaded threat and 8000 for a human; a
        // wheeled threat keeps 250.
        return kAIDangerScanMs * (physics == kPhysicsTreaded ? 4.0 : physics == kPhysicsHuman ? 32.0 : 1.0);
    }

    void ScanForDanger(AIFrame& f, bool police)
    {
        CSoldierEntity* s = f.s;
        // The flee stamp doubles as the time of the last scan, which DangerScanMs is measured
        // against.
        s->m_FleeUntil = f.now;
        CBaseEntity* before = s->m_pThreat;
        // The threat is rebuilt on each scan; when several entities qualify, the one in the
        // highest slot wins.
        s->m_pThreat = nullptr;
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            if (e == nullptr || e == s)
                continue;
            if (IsVehicle(e) && !police)
                WatchVehicle(f, e);
            else if (e->GetPhysicsType() == kPhysicsHuman)
                WatchGunman(f, e, police);
        }
        if (police)
            return;
        CBaseEntity* attacker = EntityAt(s->m_LastAttacker);
        // A hit within the last 1000 ms makes the attacker the threat over anything seen; police
        // never reach this.
        if (f.now - s->m_LastHitTime < kAIHitMemoryMs && attacker != nullptr && attacker != s)
            s->m_pThreat = attacker;
        // Once the threat is gone, the flight path is freed so that WalkStreetRoute requests the
        // next node again.
        if (before != nullptr && s->m_pThreat == nullptr)
            s->FreePath();
    }

    // Away from the point just ahead of the threat, kAIFleeDistance far.
    void FleeFrom(AIFrame& f, CBaseEntity* threat)
    {
        CSoldierEntity* s = f.s;
        // The flight starts from a point ahead of the threat: 1 unit for a human, or e.g. 4.5
        // units for a vehicle of size 20.
        const float ahead = threat->GetPhysicsType() == kPhysicsHuman ? 1.0f : threat->m_Size * kVehicleReach;
        // Forward comes from the third row of the orientation with z negated, flattened to the
        // ground.
        const D3DXVECTOR3 forward(threat->m_matOrientation(2, 0), 0.0f, -threat->m_matOrientation(2, 2));
        const D3DXVECTOR3 from = threat->m_vPosition + Unit(forward) * ahead;
        D3DXVECTOR3 away = s->m_vPosition - from;
        away.y = 0.0f;
        away = Unit(away);
        g_SoldierAIServices.m_pfnRequestPath(s, s->m_vPosition + away * kAIFleeDistance);
    }

    bool StandsInEmptyTruck(CBaseEntity* s)
    {
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            // True when the walker stands inside the footprint of a treaded vehicle whose seats
            // are all empty.
            if (e != nullptr && e->GetPhysicsType() == kPhysicsTreaded && FindSeatByVehicle(slot) < 0 &&
                InsideFootprint(e, s->m_vPosition))
                return true;
        }
        return false;
    }
}

void WalkStreetRoute(AIFrame& f)
{
    CSoldierEntity* s = f.s;
    f.routeWalker = IsRouteWalker(s);
    // A threat pauses the route; the flight owns the path until ScanForDanger frees it.
    if (!f.routeWalker || s->m_pThreat != nullptr)
        return;
    if (s->m_pPath == nullptr)
    {
        const int32_t next = NextNode(s, s->m_StreetNode);
        if (next >= 0)
            RequestNodePath(f, next);
        else
            s->m_bRandomChoice = !s->m_bRandomChoice;   // the chain ends: turn round
        return;
    }
    const int32_t heading = NextNode(s, s->m_StreetNode);
    // Within 7 ground units of the next node's point, that node becomes the current one and the
    // path to the node after it is requested at once, so walking does not stop at each node.
    if (heading < 0 || GroundDistance(s->m_vPosition, NodePoint(s, heading)) >= kAIStreetNodeReach)
        return;
    s->m_StreetNode = heading;
    const int32_t after = NextNode(s, heading);
    if (after >= 0)
        RequestNodePath(f, after);
    else
        s->m_bRandomChoice = !s->m_bRandomChoice;
}

void WatchForDanger(AIFrame& f)
{
    CSoldierEntity* s = f.s;
    // Soldiers off the routes always run.
    f.hurry = true;
    if (!f.routeWalker)
        return;
    const bool police = IsPoliceType(s->m_Type);
    // Route walkers walk unless they are police, have a threat, or stand in an empty treaded
    // vehicle.
    f.hurry = police || s->m_pThreat != nullptr || StandsInEmptyTruck(s);
    if (f.now - s->m_FleeUntil > DangerScanMs(s->m_pThreat))
        ScanForDanger(f, police);
    if (police || s->m_pThreat == nullptr)
        return;
    f.hurry = true;
    // A flight is planned only when there is no path; the FreePath call in the scan makes this
    // happen in the same call.
    if (s->m_pPath == nullptr)
        FleeFrom(f, s->m_pThreat);
}
