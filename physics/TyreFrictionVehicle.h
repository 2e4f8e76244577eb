// physics/TyreFrictionVehicle.h
//
// The tyre friction of a vehicle, on Bullet's ray-cast vehicle. Bullet casts
// the wheel rays and pushes the chassis up on its springs; then, in place of
// Bullet's own friction, every wheel on the ground grips it by the vehicle's
// tyre and chassis settings:
//
// - A wheel grips with its friction on what it stands on (the wheel collide's
//   friction hook answers it) times its load. The friction equaliser moves
//   the loads of an axle's wheels toward their mean: 0 leaves each its own,
//   1 gives each the mean.
// - A wheel that slides grips harder, by its viscosity friction times the
//   sliding speed, up to its maximum friction.
// - Below its maximum slip angle (the angle between where the wheel rolls and
//   where it goes) a tyre takes out only that share of its sideways slide; at
//   and beyond it, all of it. A slip angle of 0 grips fully at once.
// - The impulses are solved together, a few rounds over the wheels, against
//   the chassis as the tyres see it: its inertia about its yaw, roll and
//   pitch axes is the body's own (from the description's inertia box) times
//   the vehicle's unit inertia for that axis, so the unit inertias say how
//   readily the tyres turn, roll and pitch the chassis: 1 (or 0, taken as 1)
//   as the body is, less more readily, more less so. The turn the tyres give
//   is then scaled by the torque factors.
// - Below the positional-friction speed, while no wheel drives, each wheel
//   holds the place where it stands, so a parked vehicle does not creep down
//   a slope. A speed of 0 never holds.
//
// Forward grip counts half against the tyre's limit, as in Bullet's own
// friction. What each wheel slid and the skid energy it had (the friction
// power per unit of the mass it carries: the share of its load it used,
// times gravity, times its sliding speed) are kept for the vehicle's
// read-back and tyre marks.
//
// Made by the vehicle instance, which owns it. Main thread only, inside the
// step.
#pragma once

#include "physics/VehicleTuning.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

class CVehicleInstance;

class CTyreFrictionVehicle : public btRaycastVehicle
{
public:
    static constexpr int   kSolverRounds         = 4;
    static constexpr float kForwardGripShare     = 0.5f;   // of a forward impulse, against the limit
    static constexpr float kPositionalStiffness  = 0.2f;   // share of the drift from its place taken back a step
    static constexpr float kMinRollingSpeed      = 0.5f;   // below it a tyre has no slip angle

    CTyreFrictionVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster,
                         CVehicleInstance* vehicle);

    void updateFriction(btScalar timeStep) override;

    float GetSkidEnergy(int wheel) const;   // 0 for a wheel off the ground or out of range
    float GetSlideSpeed(int wheel) const;
    float GetLoad(int wheel) const;         // the normal force the tyre grips with, after the equaliser

private:
    struct Contact
    {
        bool      m_Active;
        btVector3 m_Offset;        // from the centre of mass to the contact point
        btVector3 m_Side;          // the axle, in the ground's plane
        btVector3 m_Forward;       // where the wheel rolls
        float     m_Load;          // normal impulse of the step
        float     m_Friction;      // the friction it grips with
        float     m_DriveImpulse;  // from the engine; 0 when not driven
        float     m_MaxForward;    // the most a rolling or braked wheel takes along its way
        float     m_SideMass;      // effective mass of the chassis at the contact, sideways
        float     m_ForwardMass;   // and along the wheel's way
        float     m_SideTarget;    // sideways speed the tyre lets through (below its slip angle)
        float     m_DriftSide;     // speed back toward its held place
        float     m_DriftForward;
        float     m_SideImpulse;   // solved so far
        float     m_ForwardImpulse;
        float     m_WantedForward; // before the tyre's limit cut it
    };

    bool  PrepareContact(int wheel, float timeStep, bool hold);
    void  EqualiseLoads();
    void  SetFriction(int wheel);
    void  SolveContact(int wheel);
    void  Push(Contact& contact, float forward, float side);
    void  ApplyToChassis();
    void  KeepSkid(int wheel);
    float EffectiveMass(const btVector3& offset, const btVector3& direction) const;
    btVector3 VelocityAt(const btVector3& offset) const;

    CVehicleInstance* m_pVehicle;
    Contact           m_Contacts[kMaxVehicleWheels];
    float             m_SkidEnergy[kMaxVehicleWheels];
    float             m_SlideSpeed[kMaxVehicleWheels];
    btVector3         m_Anchors[kMaxVehicleWheels];
    bool              m_Anchored[kMaxVehicleWheels];

    // The chassis as the friction sees it, during one step.
    btVector3   m_LinearVelocity;
    btVector3   m_AngularVelocity;
    float       m_InvMass;
    btMatrix3x3 m_InvInertia;   // world space
    float       m_Gravity;      // its size
};
