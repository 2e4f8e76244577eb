// physics/TyreFrictionVehicle.cpp
#include "physics/TyreFrictionVehicle.h"

#include "physics/VehicleInstance.h"
#include "platform/d3d9/D3DXMath.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

// Contacts start inactive and every anchor flag false, so an anchor is always written before it is
// read.
CTyreFrictionVehicle::CTyreFrictionVehicle(const btVehicleTuning& tuning, btRigidBody* chassis,
                                           btVehicleRaycaster* raycaster, CVehicleInstance* vehicle)
    : btRaycastVehicle(tuning, chassis, raycaster),
      m_pVehicle(vehicle),
      m_Contacts(),
      m_SkidEnergy(),
      m_SlideSpeed(),
      m_Anchored(),
      m_LinearVelocity(0, 0, 0),
      m_AngularVelocity(0, 0, 0),
      m_InvMass(0.0f),
      m_InvInertia(btMatrix3x3::getIdentity()),
      m_Gravity(0.0f)
{
}

// Out of range gives 0; otherwise the value KeepSkid left at the last update.
float CTyreFrictionVehicle::GetSkidEnergy(int wheel) const
{
    return wheel >= 0 && wheel < kMaxVehicleWheels ? m_SkidEnergy[wheel] : 0.0f;
}

float CTyreFrictionVehicle::GetSlideSpeed(int wheel) const
{
    return wheel >= 0 && wheel < kMaxVehicleWheels ? m_SlideSpeed[wheel] : 0.0f;
}

// An impulse over the step rather than a force; ReadWheels divides it by the step.
float CTyreFrictionVehicle::GetLoad(int wheel) const
{
    if (wheel < 0 || wheel >= kMaxVehicleWheels || !m_Contacts[wheel].m_Active)
        return 0.0f;
    return m_Contacts[wheel].m_Load;
}

// Order matters: contacts and loads, then friction from the velocities before any tyre impulse,
// then kSolverRounds passes against a working copy of the chassis, one write-back, and the skid
// last. A static chassis (inverse mass 0), a zero step or no wheels leaves the body alone.
void CTyreFrictionVehicle::updateFriction(btScalar timeStep)
{
    btRigidBody* chassis = getRigidBody();
    const int wheels = std::min(getNumWheels(), kMaxVehicleWheels);
    if (wheels == 0 || timeStep <= 0.0f || chassis->getInvMass() <= 0.0f)
        return;
    const VehicleData& data = m_pVehicle->m_Data;
    const btMatrix3x3& basis = chassis->getWorldTransform().getBasis();
    // Pitch, yaw and roll match the body's local x, y and z (right, up, forward, as Init sets the
    // coordinate system).
    const float units[3] = { data.m_ChassisUnitInertiaPitch, data.m_ChassisUnitInertiaYaw,
                             data.m_ChassisUnitInertiaRoll };
    // The chassis body turns about its own axes, which are the chassis's.
    const btVector3 own = chassis->getInvInertiaDiagLocal();
    btVector3 inverse;
    for (int axis = 0; axis < 3; ++axis)
        inverse[axis] = units[axis] > 0.0f ? own[axis] / units[axis] : own[axis];
    m_InvMass = chassis->getInvMass();
    m_InvInertia = basis.scaled(inverse) * basis.transpose();
    m_LinearVelocity = chassis->getLinearVelocity();
    m_AngularVelocity = chassis->getAngularVelocity();
    m_Gravity = D3DXVec3Length(&data.m_Gravity);

    bool driving = false;
    for (int i = 0; i < wheels; ++i)
        driving = driving || getWheelInfo(i).m_engineForce != 0.0f;
    // A threshold of 0 or less never holds; any non-zero engine force, reverse included, ends the
    // hold.
    const bool hold = data.m_MaxVelocityForPositionalFriction > 0.0f && !driving &&
                      m_LinearVelocity.length() < data.m_MaxVelocityForPositionalFriction;
    for (int i = 0; i < wheels; ++i)
        m_Contacts[i].m_Active = PrepareContact(i, timeStep, hold);
    EqualiseLoads();
    for (int i = 0; i < wheels; ++i)
        SetFriction(i);
    // Impulses accumulate per contact, so each later round corrects the total the earlier ones
    // left rather than adding to it.
    for (int round = 0; round < kSolverRounds; ++round)
        for (int i = 0; i < wheels; ++i)
            SolveContact(i);
    ApplyToChassis();
    for (int i = 0; i < wheels; ++i)
        KeepSkid(i);
}

btVector3 CTyreFrictionVehicle::VelocityAt(const btVector3& offset) const
{
    return m_LinearVelocity + m_AngularVelocity.cross(offset);
}

float CTyreFrictionVehicle::EffectiveMass(const btVector3& offset, const btVector3& direction) const
{
    // The inverse effective mass is 1/m plus (r×d)·I⁻¹(r×d); a zero inverse gives mass 0 and so no
    // corrective impulse.
    const btVector3 arm = offset.cross(direction);
    const float inverse = m_InvMass + arm.dot(m_InvInertia * arm);
    return inverse > 0.0f ? 1.0f / inverse : 0.0f;
}

// The wheel's contact in this step, false when it is off the ground. A wheel
// that holds its place keeps where it first stood while the hold lasts.
bool CTyreFrictionVehicle::PrepareContact(int wheel, float timeStep, bool hold)
{
    const btWheelInfo& info = getWheelInfo(wheel);
    Contact& c = m_Contacts[wheel];
    const bool onGround = info.m_raycastInfo.m_isInContact && info.m_raycastInfo.m_groundObject != nullptr;
    // This runs before the airborne return, so a wheel that lifts, or a lapsed hold, drops its
    // anchor and the next hold takes a fresh place.
    m_Anchored[wheel] = m_Anchored[wheel] && hold && onGround;
    if (!onGround)
        return false;
    const btVector3& normal = info.m_raycastInfo.m_contactNormalWS;
    const btVector3& point = info.m_raycastInfo.m_contactPointWS;
    btVector3 side = -info.m_worldTransform.getBasis().getColumn(getRightAxis());
    // The axle is flattened into the ground plane; an axle along the normal leaves nothing to grip
    // with and counts as off the ground.
    side -= normal * side.dot(normal);
    if (side.length2() < 1e-12f)
        return false;
    side.normalize();
    c.m_Side = side;
    c.m_Forward = normal.cross(side).normalized();
    c.m_Offset = point - getRigidBody()->getCenterOfMassPosition();
    // A force of 5000 and a step of 0.01 give a load of 50; a pulling (negative) force gives none.
    c.m_Load = std::clamp(info.m_wheelsSuspensionForce, 0.0f, info.m_maxSuspensionForce) * timeStep;
    c.m_SideMass = EffectiveMass(c.m_Offset, c.m_Side);
    c.m_ForwardMass = EffectiveMass(c.m_Offset, c.m_Forward);
    c.m_DriveImpulse = info.m_engineForce * timeStep;
    // An undriven, unbraked wheel gets a cap of 0 and rolls freely; a hold lifts the cap so only
    // the tyre limit bounds it.
    c.m_MaxForward = hold ? BT_LARGE_FLOAT : info.m_brake;
    c.m_SideImpulse = c.m_ForwardImpulse = c.m_WantedForward = 0.0f;
    c.m_DriftSide = c.m_DriftForward = 0.0f;
    if (hold)
    {
        if (!m_Anchored[wheel])
            m_Anchors[wheel] = point;
        m_Anchored[wheel] = true;
        // The drift acts as a speed: 0.01 from the anchor with stiffness 0.2 and a step of 0.01
        // adds 0.2, pulling back a fifth of the drift per step.
        const btVector3 drift = (point - m_Anchors[wheel]) * (kPositionalStiffness / timeStep);
        c.m_DriftSide = drift.dot(c.m_Side);
        c.m_DriftForward = drift.dot(c.m_Forward);
    }
    return true;
}

void CTyreFrictionVehicle::EqualiseLoads()
{
    const VehicleData& data = m_pVehicle->m_Data;
    const float share = std::clamp(data.m_FrictionEqualizer, 0.0f, 1.0f);
    const int wheels = std::min(getNumWheels(), kMaxVehicleWheels);
    if (share <= 0.0f)
        return;
    float mean[kMaxVehicleWheels] = {};
    int count[kMaxVehicleWheels] = {};
    for (int i = 0; i < wheels; ++i)
    {
        // The axle number is clamped into the array and used as a bucket; wheels off the ground
        // are neither counted nor moved.
        const int axle = std::clamp(data.m_WheelParams[i].m_Axle, 0, kMaxVehicleWheels - 1);
        if (m_Contacts[i].m_Active)
        {
            mean[axle] += m_Contacts[i].m_Load;
            ++count[axle];
        }
    }
    for (int i = 0; i < wheels; ++i)
    {
        const int axle = std::clamp(data.m_WheelParams[i].m_Axle, 0, kMaxVehicleWheels - 1);
        if (m_Contacts[i].m_Active && count[axle] > 0)
            m_Contacts[i].m_Load += (mean[axle] / count[axle] - m_Contacts[i].m_Load) * share;
    }
}

// The friction the wheel grips with, grown by its sliding speed, and the
// sideways speed its slip angle lets through.
void CTyreFrictionVehicle::SetFriction(int wheel)
{
    Contact& c = m_Contacts[wheel];
    if (!c.m_Active)
        return;
    const VehicleWheelParams& params = m_pVehicle->m_Data.m_WheelParams[wheel];
    const btVector3 velocity = VelocityAt(c.m_Offset);
    const float side = velocity.dot(c.m_Side);
    const float forward = velocity.dot(c.m_Forward);
    // An undriven wheel whose brake cap exceeds the impulse that would stop it counts its forward
    // speed as sliding too: side 3 and forward 4 give a slide of 5.
    const bool blocked = c.m_DriveImpulse == 0.0f && c.m_MaxForward > std::fabs(forward) * c.m_ForwardMass;
    const float slide = std::sqrt(side * side + (blocked ? forward * forward : 0.0f));
    float friction = params.m_Friction + std::max(params.m_ViscosityFriction, 0.0f) * slide;
    if (params.m_MaxFriction > 0.0f)
        friction = std::min(friction, std::max(params.m_MaxFriction, params.m_Friction));
    // What the wheel stands on scales its whole grip.
    const float surface = params.m_Friction > 0.0f ? m_pVehicle->m_Wheels[wheel].m_ContactFriction / params.m_Friction
                                                   : 0.0f;
    c.m_Friction = friction * std::max(surface, 0.0f);
    float grip = 1.0f;
    if (params.m_SlipAngle > 0.0f && std::fabs(forward) >= kMinRollingSpeed)
        grip = std::min(1.0f, std::atan2(std::fabs(side), std::fabs(forward)) / params.m_SlipAngle);
    c.m_SideTarget = side * (1.0f - grip);
}

void CTyreFrictionVehicle::SolveContact(int wheel)
{
    Contact& c = m_Contacts[wheel];
    if (!c.m_Active)
        return;
    const btVector3 velocity = VelocityAt(c.m_Offset);
    // The speed to cancel: the side speed plus the drift, minus what the tyre lets through.
    const float side = velocity.dot(c.m_Side) + c.m_DriftSide - c.m_SideTarget;
    const float forward = velocity.dot(c.m_Forward) + c.m_DriftForward;
    // The accumulated impulse that would bring this error to zero.
    float newSide = c.m_SideImpulse - side * c.m_SideMass;
    float newForward = c.m_DriveImpulse != 0.0f
                           ? c.m_DriveImpulse
                           : std::clamp(c.m_ForwardImpulse - forward * c.m_ForwardMass, -c.m_MaxForward,
                                        c.m_MaxForward);
    c.m_WantedForward = newForward;
    const float limit = c.m_Friction * c.m_Load;
    const float x = newForward * kForwardGripShare;
    const float asked = x * x + newSide * newSide;
    // Limit 10 with forward 16 and side 8 asks 8²+8²=128 > 100, so both scale by 0.884, to 14.1
    // and 7.1.
    if (asked > limit * limit)
    {
        const float scale = asked > 0.0f ? limit / std::sqrt(asked) : 0.0f;
        newForward *= scale;
        newSide *= scale;
    }
    Push(c, newForward - c.m_ForwardImpulse, newSide - c.m_SideImpulse);
    c.m_ForwardImpulse = newForward;
    c.m_SideImpulse = newSide;
}

void CTyreFrictionVehicle::Push(Contact& contact, float forward, float side)
{
    const btVector3 impulse = contact.m_Forward * forward + contact.m_Side * side;
    m_LinearVelocity += impulse * m_InvMass;
    // Linear velocity changes by the inverse mass, angular by the world inverse inertia times the
    // impulse's torque about the centre of mass.
    m_AngularVelocity += m_InvInertia * contact.m_Offset.cross(impulse);
}

// The chassis takes the velocity the tyres gave the friction's chassis; the
// turn about each of its axes scaled by that axis's torque factor.
void CTyreFrictionVehicle::ApplyToChassis()
{
    btRigidBody* chassis = getRigidBody();
    const VehicleData& data = m_pVehicle->m_Data;
    const btMatrix3x3& basis = chassis->getWorldTransform().getBasis();
    // Only the change the tyres made, put in chassis axes (x pitch, y yaw, z roll), is scaled:
    // factor 1 keeps it, 0 drops it. Linear velocity is taken whole.
    btVector3 turn = basis.transpose() * (m_AngularVelocity - chassis->getAngularVelocity());
    turn.setX(turn.x() * data.m_TorquePitchFactor);
    turn.setY(turn.y() * data.m_TorqueYawFactor);
    turn.setZ(turn.z() * data.m_TorqueRollFactor);
    chassis->setLinearVelocity(m_LinearVelocity);
    chassis->setAngularVelocity(chassis->getAngularVelocity() + basis * turn);
}

// What the wheel still slides after the friction: sideways what its tyre did
// not take out, along its way what its limit cut from the brake or drive.
void CTyreFrictionVehicle::KeepSkid(int wheel)
{
    const Contact& c = m_Contacts[wheel];
    // Cleared first so a wheel off the ground or without load reads 0.
    m_SkidEnergy[wheel] = m_SlideSpeed[wheel] = 0.0f;
    if (!c.m_Active || c.m_Load <= 0.0f)
        return;
    const float side = VelocityAt(c.m_Offset).dot(c.m_Side);
    // The forward slide is the impulse the limit cut, over the forward mass: wanted 20, got 15 and
    // mass 50 give 0.1.
    const float forward = c.m_ForwardMass > 0.0f ? (c.m_WantedForward - c.m_ForwardImpulse) / c.m_ForwardMass : 0.0f;
    m_SlideSpeed[wheel] = std::sqrt(side * side + forward * forward);
    // Used is the friction coefficient spent; used 0.8, gravity 9.81 and slide 2 give 15.7.
    const float used = std::sqrt(c.m_ForwardImpulse * c.m_ForwardImpulse + c.m_SideImpulse * c.m_SideImpulse) /
                       c.m_Load;
    m_SkidEnergy[wheel] = used * m_Gravity * m_SlideSpeed[wheel];
}
