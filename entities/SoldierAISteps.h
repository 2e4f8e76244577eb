// entities/SoldierAISteps.h
//
// The steps of one AI step of a soldier (entities/SoldierAI.h), shared by
// the files that hold them: SoldierAI.cpp (the order, reset, reload, police
// demands), SoldierAIRoute.cpp (street route and danger), SoldierAICombat.cpp
// (goals and fighting) and SoldierAIWalk.cpp (walking a path). Only these
// files include it.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;
class CSoldierEntity;
struct WeaponDefinition;

// What one step knows beside the soldier's own fields.
struct AIFrame
{
    CSoldierEntity*         s = nullptr;
    const WeaponDefinition* row = nullptr;   // the row of slot 0
    double                  now = 0.0;
    float                   dt = 0.0f;       // seconds since the previous step, at most 0.04
    bool                    mobile = false;  // no player has controlled it for a while
    bool                    routeWalker = false;
    bool                    hurry = true;    // runs instead of walking
    bool                    nearTarget = false;   // the target is within kAINearDistance
};

void WalkStreetRoute(AIFrame& f);
void WatchForDanger(AIFrame& f);
void ChooseGoal(AIFrame& f);
void Fight(AIFrame& f);
void Walk(AIFrame& f);

namespace ai
{
    float       GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    float       Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    D3DXVECTOR3 Unit(const D3DXVECTOR3& v);
    double      WorldSpeed();                   // gv_worldspeed, 1 when not positive
    bool        IsLive(CBaseEntity* e);
    bool        IsEmptyHand(CBaseEntity* e);    // its current item is the empty hand
    CBaseEntity* EntityAt(int32_t slot);        // null outside the table
    float       RandomOffset(int range);        // -range to range
    // Turns the heading towards the point by the side rule; true when aimed.
    bool        TurnTowards(CSoldierEntity* s, const D3DXVECTOR3& point, float dt);
}
