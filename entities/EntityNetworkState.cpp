/*
 * Applies server states to entities. UpdateEntityFromNetwork refuses non-finite states. It then
 * places the entity outright, moves only its own position, or blends between the previous and
 * current state, and copies the animation fields. BlendEntityFromNetwork calls it or reads the
 * extrapolator, according to the method, and FeedNetworkExtrapolator hands each new state to that
 * extrapolator. All movement goes through PlaceEntity and OrientEntity. They set the entity's own
 * position or orientation matrix, then the first physics object its flags enable, so the entity
 * and its body agree. A snap during blending writes into the caller's previous state.
 */
#include "engine/Console.h"
#include "entities/EntityNetworkState.h"

#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/VehicleDefinition.h"
#include "net/NetEntityState.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Moves the entity and the physics object that carries it: the character
    // body, else the vehicle (raised by its model's spawn height), else the
    // rigid body, which also stops.
    void PlaceEntity(CBaseEntity& e, const D3DXVECTOR3& p)
    {
        // The entity's own position is set in every case. After that, only the first enabled,
        // non-null physics object follows it: character body before vehicle before rigid body.
        e.m_vPosition = p;
        if (e.m_bUseCharacterBody && e.m_pCharacterBody != nullptr)
        {
            CHavok::SetCharacterPosition(e.m_pCharacterBody, p.x, p.y, p.z);
            return;
        }
        if (e.m_bUseVehicle && e.m_pVehicle != nullptr)
        {
            // The physics vehicle sits above the entity position by its definition's
            // ModelSpawnHeight. For example, a height of 2 puts the body at p.y + 2 while
            // m_vPosition keeps p.y.
            const double height = g_VehicleDefinitions[e.GetVehicleDefinitionIndex()].ModelSpawnHeight;
            CHavok::SetVehiclePosition(e.m_pVehicle, p.x, p.y + static_cast<float>(height), p.z);
            return;
        }
        if (e.m_bUseRigidBody && e.m_pRigidBody != nullptr)
        {
            CHavok::SetBodyPosition(e.m_pRigidBody, p.x, p.y, p.z);
            // The linear velocity is zeroed so the body starts from rest at the placed point.
            CHavok::SetBodyLinearVelocity(e.m_pRigidBody, 0.0f, 0.0f, 0.0f);
            CHavok::AddBodyAngularVelocity(e.m_pRigidBody, 0.0f, 0.0f, 0.0f);
        }
    }

    // Turns the entity and the physics object that carries it.
    void OrientEntity(CBaseEntity& e, const D3DXQUATERNION& q)
    {
        D3DXMatrixRotationQuaternion(&e.m_matOrientation, &q);
        if (e.m_bUseCharacterBody && e.m_pCharacterBody != nullptr)
            CHavok::SetCharacterRotation(e.m_pCharacterBody, e.m_matOrientation);
        else if (e.m_bUseVehicle && e.m_pVehicle != nullptr)
            CHavok::SetVehicleRotation(e.m_pVehicle, e.m_matOrientation);
        else if (e.m_bUseRigidBody && e.m_pRigidBody != nullptr)
            CHavok::SetBodyRotation(e.m_matOrientation, e.m_pRigidBody);
    }

    // Called only after a snap, so the camera distance matches the new spot at once; a blended
    // placement leaves m_CameraDistance as it was.
    void UpdateCameraDistance(CBaseEntity& e)
    {
        const D3DXVECTOR3 eye = -g_Engine.m_vViewPosition;   // the view keeps the eye negated
        e.m_CameraDistance = static_cast<float>(
            GetDistance3D(e.m_vPosition.x, e.m_vPosition.y, e.m_vPosition.z, eye.x, eye.y, eye.z));
    }

    bool IsFinite(const D3DXVECTOR3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    bool IsFinite(const D3DXQUATERNION& q)
    {
        return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    }

    bool IsUsableState(const NetEntityState& state)
    {
        if (IsFinite(state.position) && IsFinite(state.rotation) && std::isfinite(state.time))
            return true;
        g_Console.Printf("Error! Network state of entity %d is not a number, ignored", state.slot);
        return false;
    }

    // Between the two states, one state interval behind the newest.
    void BlendBetween(NetEntityState& previous, CBaseEntity& e, const NetEntityState& current, bool positionOnly)
    {
        // A zero interval between the two state times would divide by zero, so it is taken as 1
        // ms.
        double span = current.time - previous.time;
        if (span == 0.0)
            span = 1.0;
        // t counts intervals from the previous state's time, and s = t - 1 keeps the entity one
        // interval behind. Example: previous at 1000, current at 1100, now 1150 gives t = 1.5 and
        // s = 0.5, halfway between. Long after the last state, t stops at 3 (s = 2, two intervals
        // past current).
        const double t = std::clamp((GetTimerTime() - previous.time) / span, -1.0, 3.0);
        const float s = static_cast<float>(t - 1.0);
        // Only x and z are compared, so a vertical jump of any size is still blended. The snap
        // also moves the previous position to the current one, so later frames of this pair blend
        // from the new spot instead of across the jump.
        if (fabsf(previous.position.x - current.position.x) > kNetworkSnapDistance ||
            fabsf(previous.position.z - current.position.z) > kNetworkSnapDistance)
        {
            previous.position = current.position;
            PlaceEntity(e, current.position);
            UpdateCameraDistance(e);
        }
        else
            PlaceEntity(e, previous.position + s * (current.position - previous.position));
        if (positionOnly)
            return;
        D3DXQUATERNION q;
        D3DXQuaternionSlerp(&q, &previous.rotation, &current.rotation, s);
        OrientEntity(e, q);
    }

    void CopyAnimation(CBaseEntity& e, const NetEntityState& current, bool full)
    {
        e.m_AnimIdA = current.animationId1;
        e.m_AnimTimeA = current.animationValue1;
        e.m_AnimIdB = current.animationId2;
        e.m_AnimTimeB = current.animationValue2;
        if (!full)
            return;
        e.m_AnimSpeed = current.secondAngle;
        e.m_Heading = current.heading;
    }
}

void UpdateEntityFromNetwork(NetEntityState* previous, CBaseEntity* entity, const NetEntityState* current, bool full,
                             bool positionOnly)
{
    if (current == nullptr || entity == nullptr || !IsUsableState(*current))
        return;
    // An unusable previous state is treated as absent, so the entity is placed at the current
    // state rather than blended from bad numbers.
    if (previous != nullptr && !IsUsableState(*previous))
        previous = nullptr;
    CBaseEntity& e = *entity;
    if (previous == nullptr)
    {
        PlaceEntity(e, current->position);
        if (!positionOnly)
            OrientEntity(e, current->rotation);
    }
    else if (previous->time == 0.0)
    {
        // With a previous time of exactly 0 nothing is blended: only the entity's own position
        // follows the current state.
        e.m_vPosition = current->position;   // the physics object stays where it is
        if (!positionOnly)
            OrientEntity(e, current->rotation);
    }
    else
        BlendBetween(*previous, e, *current, positionOnly);
    CopyAnimation(e, *current, full);
    if (gv_log_net_traffic > 0.0f)
        g_Console.Printf("Updating entity %d from network (%f, %f, %f) (%f %f %f %f), %d", current->slot,
                         e.m_vPosition.x, e.m_vPosition.y, e.m_vPosition.z, current->rotation.x, current->rotation.y,
                         current->rotation.z, current->rotation.w, e.m_Type);
}

void BlendEntityFromNetwork(CBaseEntity* entity, NetEntityState* previous, const NetEntityState* current,
                            int32_t method)
{
    if (entity == nullptr || current == nullptr)
        return;
    // Method 1 ignores both states and uses the extrapolator's position at the present time; a
    // non-finite reading leaves the entity where it was.
    if (method == 1)
    {
        D3DXVECTOR3 position;
        entity->m_Extrapolator.ReadPosition(GetTimerTime(), &position);
        if (IsFinite(position))
            PlaceEntity(*entity, position);
        return;
    }
    if (method == 2)
        UpdateEntityFromNetwork(previous, entity, current, false, false);
    else if (method >= 3)
        UpdateEntityFromNetwork(previous, entity, current, false, true);
    else if (IsUsableState(*current))
        PlaceEntity(*entity, current->position);
}

void FeedNetworkExtrapolator(CBaseEntity* entity, const NetEntityState& previous, const NetEntityState& current,
                             double pingMs)
{
    if (entity == nullptr || !IsUsableState(current))
        return;
    const D3DXVECTOR3 jump = current.position - previous.position;
    // Here the jump is a full 3D length, unlike the blend's per-axis check. Example: states at
    // 1000 and 3000 ms are 2000 ms apart, above 1500, so the extrapolator restarts at the current
    // position with times taken from the previous state.
    if (current.time - previous.time > kExtrapolatorRestartGapMs ||
        D3DXVec3Length(&jump) > kNetworkSnapDistance)
    {
        entity->m_Extrapolator.ResetPosition(previous.time - pingMs, previous.time, current.position);
        return;
    }
    entity->m_Extrapolator.AddPositionSample(current.time - pingMs, current.time, current.position);
}

// No physics object is moved: the copy is the record's alone.
void CBaseEntity::SetFromSerializedEntity(const SerializedEntity& state)
{
    if (state.type != m_Type)
    {
        g_Console.Printf("Error! Non-matching entity model IDs in CBaseEntity::SetFromSerializedEntity()! (%d, %d) "
                         "entity(%d)",
                         state.type, m_Type, m_ID);
        return;
    }
    m_vPosition = state.position;
    D3DXMatrixRotationQuaternion(&m_matOrientation, &state.rotation);
}
