/*
 * Moves the self-propelled craft one frame at a time, without a physics vehicle. BeginCraftFrame
 * takes the time step through TakeCraftStep and sets the state to idle, or to path flight when the
 * craft holds a path. FlyCraftPath then steers the heading toward the aimed point, ramps the
 * throttle, moves the craft along its flat forward axis, spins the propeller and advances the
 * path. SinkCraft takes the place of that for a dead craft. SetCraftOrientation rebuilds the
 * orientation matrix from m_Heading and an up axis.
 */
#include "entities/CraftMotion.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityPath.h"
#include "entities/WatercraftCombat.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Degrees to radians: both the heading and the sink pitch are kept in degrees.
    const float kRadians          = 3.1415927f / 180.0f;
    // This factor applies per frame, not per second: at 30 frames a throttle of 10 falls to about
    // 5.5 after one second without a path.
    const float kThrottleDecay    = 0.98f;
    // This is a dead band on the side test: within ±0.02 the heading is left alone, so a point
    // almost straight ahead or behind does not turn the craft.
    const float kPathSteerBand    = 0.02f;
    // Added under the square root so the length is never zero and the divisions stay finite when
    // the craft stands on the point.
    const float kPathDistanceBias = 0.00039960007f;

    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        D3DXVECTOR3 out;
        D3DXVec3Cross(&out, &a, &b);
        return out;
    }

    D3DXVECTOR3 Row(const D3DXMATRIX& m, int r)
    {
        return D3DXVECTOR3(m(r, 0), m(r, 1), m(r, 2));
    }

    // The heading turns away from the side the point lies on.
    void SteerTowards(CBaseEntity& craft, const D3DXVECTOR3& point, const CraftPathFlight& flight, float dt)
    {
        // Only x and z count, so a height difference to the point never steers the craft.
        const float dx = point.x - craft.m_vPosition.x;
        const float dz = point.z - craft.m_vPosition.z;
        const float length = sqrtf(dx * dx + dz * dz + kPathDistanceBias);
        const D3DXVECTOR3 toPoint(dx / length, 0.0f, dz / length);
        const D3DXVECTOR3 row = Row(craft.m_matOrientation, 0);
        // With unitRightAxis, side is the cosine between the two directions; otherwise the row's
        // length scales side and so, in effect, the band.
        const D3DXVECTOR3 right = flight.unitRightAxis ? CraftUnit(row) : row;
        // For example, a point square to the right with a unit right axis gives side 1 > 0.02, so
        // the heading drops by turnRate x dt, e.g. 45 x 0.04 = 1.8 degrees.
        const float side = D3DXVec3Dot(&toPoint, &right);
        if (side > kPathSteerBand)
            craft.m_Heading -= flight.turnRate * dt;
        else if (side < -kPathSteerBand)
            craft.m_Heading += flight.turnRate * dt;
    }
}

// The length test keeps a zero vector from being normalised; such an input answers (0,0,0).
D3DXVECTOR3 CraftUnit(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out(0.0f, 0.0f, 0.0f);
    if (D3DXVec3Length(&v) > 0.0f)
        D3DXVec3Normalize(&out, &v);
    return out;
}

// A craft pointing straight up or down has forward x and z of 0, so this answers zero and path
// flight does not move it.
D3DXVECTOR3 CraftFlatForward(const CBaseEntity& craft)
{
    return CraftUnit(D3DXVECTOR3(craft.m_matOrientation(2, 0), 0.0f, craft.m_matOrientation(2, 2)));
}

// m_LastInputTime is stamped with now whatever the cap, so a long gap counts once and is not
// carried into the next step. A negative maxMs skips the clamp. Example: last 1000, now 1100,
// maxMs 40 gives 0.04 s.
float TakeCraftStep(CBaseEntity& craft, double now, double maxMs)
{
    double elapsed = now - craft.m_LastInputTime;
    if (maxMs >= 0.0)
        elapsed = std::clamp(elapsed, 0.0, maxMs);
    craft.m_LastInputTime = now;
    return static_cast<float>(elapsed / 1000.0);
}

// Any state from the last frame is dropped here. Only a craft without a path loses throttle; a
// pathed one keeps its speed for FlyCraftPath.
float BeginCraftFrame(CBaseEntity& craft, double now, double maxMs)
{
    const float dt = TakeCraftStep(craft, now, maxMs);
    craft.m_State = CRAFT_STATE_IDLE;
    if (craft.m_pPath == nullptr)
        craft.m_Throttle *= kThrottleDecay;
    else
        craft.m_State = CRAFT_STATE_PATH;
    return dt;
}

void TurnCraftPropeller(CBaseEntity& craft, float perSpeed, float idle, float dt)
{
    // The angle is not wrapped here. Example: throttle 5, perSpeed 2, idle 1, dt 0.04 adds (10 +
    // 1) x 0.04 = 0.44.
    craft.m_AuxAngle += (craft.m_Throttle * perSpeed + idle) * dt;
}

bool FlyCraftPath(CBaseEntity& craft, const CraftPathFlight& flight, float dt, const char* className)
{
    if (craft.m_pPath == nullptr || (craft.m_State != CRAFT_STATE_PATH && craft.m_State != CRAFT_STATE_ORDERED))
        return false;
    const EntityPath& path = *craft.m_pPath;
    if (path.count <= 0 || path.points == nullptr)
    {
        g_Console.Printf("%s::[Path of entity %d has no points; dropped]", className, craft.m_ID);
        craft.FreePath();
        return false;
    }
    // The aimed point is the current index plus the step, raised to at least firstAimIndex and
    // capped at path.count. Example: index 3, step 1, firstAimIndex 1 aims at point 4.
    const int32_t aimed = craft.m_PathIndex + static_cast<int32_t>(craft.m_PathStep);
    const D3DXVECTOR3 point = path.points[std::min(std::max(aimed, flight.firstAimIndex), path.count)];
    SteerTowards(craft, point, flight, dt);
    // Example: throttle 2 + 0.04 x 5 = 2.2, kept within minThrottle..maxThrottle.
    craft.m_Throttle = std::clamp(craft.m_Throttle + dt * flight.throttleRate, flight.minThrottle, flight.maxThrottle);
    craft.m_vMoveVelocity = CraftFlatForward(craft) * craft.m_Throttle;
    TurnCraftPropeller(craft, flight.propellerPerSpeed, flight.propellerIdle, dt);
    // With throttle 2.2 and dt 0.04 the craft moves 2.2 x 100 x 0.04 = 8.8 units.
    craft.m_vPosition += craft.m_vMoveVelocity * kCraftMoveScale * dt;
    // Reach is tested after the move and on the ground plane only.
    const D3DXVECTOR3 offset(point.x - craft.m_vPosition.x, 0.0f, point.z - craft.m_vPosition.z);
    if (D3DXVec3Length(&offset) > craft.m_Size * kCraftModelScale * flight.reach)
        return true;
    // Once the point is reached the index steps on, and past path.count the path is freed; the
    // call still reports that it flew.
    craft.m_PathIndex += craft.m_PathStep;
    if (craft.m_PathIndex > path.count)
        craft.FreePath();
    return true;
}

void SinkCraft(CBaseEntity& craft, float fallRate, float pitchRate)
{
    // This takes its own step and stamps the time, so a BeginCraftFrame for the same craft in the
    // same frame would then see a step near zero.
    const float dt = TakeCraftStep(craft, GetTimerTime(), kCraftMaxStepMs);
    craft.m_vPosition.y -= dt * fallRate;
    D3DXMATRIX pitch;
    D3DXMatrixRotationX(&pitch, pitchRate * dt * kRadians);
    // The pitch multiplies on the right, so the craft tips about its own x axis and the tilt
    // builds up frame after frame.
    craft.m_matOrientation = craft.m_matOrientation * pitch;
}

void SetCraftOrientation(CBaseEntity& craft, const D3DXVECTOR3& up)
{
    // A heading of 0 gives the direction (1,0,0), and 90 degrees gives (0,0,1).
    const float h = craft.m_Heading * kRadians;
    const D3DXVECTOR3 unitUp = CraftUnit(up);
    // If up is parallel to the heading direction, the cross product is zero, so CraftUnit leaves
    // right zero and forward zero as well.
    const D3DXVECTOR3 right = CraftUnit(Cross(unitUp, D3DXVECTOR3(cosf(h), 0.0f, sinf(h))));
    const D3DXVECTOR3 forward = CraftUnit(Cross(right, unitUp));
    // Identity first, so the fourth row and column carry no old translation.
    D3DXMatrixIdentity(&craft.m_matOrientation);
    const D3DXVECTOR3 rows[3] = { right, unitUp, forward };
    for (int r = 0; r < 3; ++r)
    {
        craft.m_matOrientation(r, 0) = rows[r].x;
        craft.m_matOrientation(r, 1) = rows[r].y;
        craft.m_matOrientation(r, 2) = rows[r].z;
    }
}
