// physics/VehicleInstance.h
//
// A vehicle of the physics world: one chassis rigid body (layer 9, name
// "Vehicle") driven by a per-step action that casts one ray per wheel and
// applies suspension, friction, engine, transmission, brake, steering and
// aerodynamic forces. Bullet's ray-cast vehicle does the wheel rays,
// suspension and tyre friction; the drivetrain (engine, gears, clutch,
// aerodynamics, velocity damping, analog input) is ours.
//
// CHavok::CreateVehicle makes it and CHavok::RemoveVehicle ends it; the
// entity keeps the reference and drops it on a world reset. Its state is read
// back into the entity once per frame (CHavok::UpdateVehicleState). Main
// thread only; the action runs inside the step.
#pragma once

#include "physics/VehicleComponents.h"
#include "platform/d3d9/D3D9Types.h"

#include <BulletDynamics/Dynamics/btActionInterface.h>

class btRaycastVehicle;
class btRigidBody;
class CVehicleWheelCollide;

// What the last step computed for one wheel, in world space.
struct VehicleWheelState
{
    D3DXVECTOR3    m_Position;
    D3DXQUATERNION m_Rotation;
    D3DXVECTOR3    m_HardPoint;
    D3DXVECTOR3    m_ContactPoint;
    D3DXVECTOR3    m_RayEndPoint;
    D3DXVECTOR3    m_SpinAxis;
    float          m_SkidEnergyDensity;
    float          m_SpinVelocity;
};

class CVehicleInstance : public btActionInterface
{
public:
    explicit CVehicleInstance(btRigidBody* chassis);
    ~CVehicleInstance() override;

    void Init();   // after the components are set up: wheels, ray-cast vehicle, driver state

    // The per-step drivetrain; Bullet calls it while the vehicle is in the world.
    void updateAction(btCollisionWorld* world, btScalar deltaTime) override;
    void debugDraw(btIDebugDraw* drawer) override;

    float GetSpeedMph() const;   // chassis speed along its forward axis, miles per hour

    btRigidBody*             m_pChassis;
    btRaycastVehicle*        m_pRaycastVehicle;
    VehicleData              m_Data;
    VehicleDriverInput       m_DriverInput;
    VehicleSteering          m_Steering;
    VehicleEngine            m_Engine;
    VehicleTransmission      m_Transmission;
    VehicleBrake             m_Brake;
    VehicleSuspension        m_Suspension;
    VehicleAerodynamics      m_Aerodynamics;
    VehicleVelocityDamper    m_VelocityDamper;
    CVehicleWheelCollide*    m_pWheelCollide;   // owned
    VehicleTyremarks         m_Tyremarks;
    VehicleDriverInputStatus m_DriverStatus;
    VehicleWheelState        m_Wheels[kMaxVehicleWheels];
    float                    m_RPM;
    int                      m_CurrentGear;
    bool                     m_IsReversing;
};
