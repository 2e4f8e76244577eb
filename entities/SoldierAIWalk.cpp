// Walking a path under the soldier AI (entities/SoldierAI.h): the waypoint,
// the gait, the turn, backing away from a near target, the robbed pose, the
// move, and reaching the waypoint and the end of the path.
#include "entities/SoldierAI.h"

#include "engine/ConsoleVariables.h"
#include "entities/EntityPath.h"
#include "entities/EntityTable.h"
#include "entities/SoldierAISteps.h"
#include "entities/SoldierEntity.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cmath>

namespace
{
    using namespace ai;

    const float kQuarterTurn = 1.5707964f;
    const float kWaypointReach = 5.0f;       // times the world speed
    const float kLastWaypointReach = 0.5f;   // for the last two points
    const float kMinSpeed = 0.01f;
    const float kDegreesPerRadian = 57.29578f;

    void FaceWaypoint(CSoldierEntity* s, const D3DXVECTOR3& waypoint, float dt)
    {
        // With character blending on, the soldier turns gradually; otherwise it snaps to face the
        // waypoint.
        if (gv_blend_character_rotation >= 1.0f)
        {
            TurnTowards(s, waypoint, dt);
            return;
        }
        D3DXVECTOR3 direction = waypoint - s->m_vPosition;
        direction.z = -direction.z;
        s->SetOrientationFromDirection(direction);
        D3DXMATRIX turn, turned;
        D3DXMatrixRotationY(&turn, kQuarterTurn);
        D3DXMatrixMultiply(&turned, &s->m_matOrientation, &turn);
        s->m_matOrientation = turned;
        // The heading says the same, so that the next turn starts from here.
        const D3DXVECTOR3 along = waypoint - s->m_vPosition;
        // E.g. a waypoint 10 units along −z gives a heading of 0 degrees and one 10 units along −x
        // gives 90; with no horizontal offset the heading is kept.
        if (along.x != 0.0f || along.z != 0.0f)
            s->m_Heading = std::atan2(-along.x, -along.z) * kDegreesPerRadian;
    }

    void ReachWaypoint(AIFrame& f, const D3DXVECTOR3& waypoint)
    {
        CSoldierEntity* s = f.s;
        const EntityPath& path = *s->m_pPath;
        const float ws = static_cast<float>(WorldSpeed());
        // Reach is 5 units times world speed, or 0.5 once the index is at the second-to-last point
        // or later; at world speed 2 these are 10 and 1.
        const float reach = (s->m_PathIndex >= path.count - 1 ? kLastWaypointReach : kWaypointReach) * ws;
        if (GroundDistance(s->m_vPosition, waypoint) >= reach)
            return;
        s->m_PathIndex += s->m_PathStep;
        s->m_PathTimers[1] = f.now;
        if (s->m_PathIndex < path.count)
            return;
        // At the end of the path this stamp starts ChooseGoal's 200 ms wait, and the soldier faces
        // a random whole degree from 0 to 359.
        s->m_PathTimers[2] = f.now;
        s->SetHeading(static_cast<float>(sys::rand() % 360));
        s->FreePath();
    }
}

void Walk(AIFrame& f)
{
    CSoldierEntity* s = f.s;
    // A soldier that a player controlled recently keeps its heading and does not move.
    if (!f.mobile)
    {
        s->SetHeading(s->m_Heading);
        return;
    }
    if (s->m_pPath == nullptr || s->m_pPath->points == nullptr ||
        (s->m_State != AI_STATE_MOVING && s->m_State != AI_STATE_RUNNING))
        return;
    const EntityPath& path = *s->m_pPath;
    // The waypoint is one step beyond the current index, clamped to the path's range.
    const int32_t index = std::clamp(s->m_PathIndex + static_cast<int32_t>(s->m_PathStep), 0, path.count);
    const D3DXVECTOR3 waypoint = path.points[index];
    float speed = kAIWalkSpeed;
    s->m_AnimIdA = s->m_AnimIdB = AI_ANIM_WALK;
    if (f.hurry)
    {
        speed = kAIRunSpeed;
        s->m_AnimIdA = s->m_AnimIdB = f.row->m_AnimForwardAlt;
    }
    FaceWaypoint(s, waypoint, f.dt);
    D3DXVECTOR3 direction = waypoint - s->m_vPosition;
    direction.y = 0.0f;
    direction = Unit(direction);
    // Near the target the soldier backs away from it, with a negative speed along the direction to
    // the target.
    if (f.nearTarget && s->m_pTarget != nullptr)
    {
        s->m_AnimIdB = AI_ANIM_WALK_BACKWARD;
        speed = -kAIWalkSpeed;
        direction = Unit(s->m_pTarget->m_vPosition - s->m_vPosition);
    }
    // Being robbed within the last 8000 ms overrides both the gait and the backing away, and
    // stands the soldier still.
    if (s->m_RobbedTime > 0.0 && f.now - s->m_RobbedTime < kAIRobbedMs)
    {
        s->m_AnimIdA = s->m_AnimIdB = AI_ANIM_ROBBED;
        speed = 0.0f;
    }
    if (std::fabs(speed) > kMinSpeed)
    {
        s->m_vMoveVelocity = direction * speed;
        // Without a character body the position moves directly, e.g. 55 × 0.04 s = 2.2 units per
        // step at world speed 1.
        if (s->m_pCharacterBody == nullptr)
            s->m_vPosition += s->m_vMoveVelocity * (f.dt * static_cast<float>(WorldSpeed()));
    }
    ReachWaypoint(f, waypoint);
}
