// physics/VehicleInstance.h
//
// A vehicle of the physics world: one chassis rigid body (layer 9, name
// "Vehicle") driven by a per-step action that casts one ray per wheel and
// applies suspension, friction, engine, transmission, brake, steering and
// aerodynamic forces. Bullet's ray-cast vehicle does the wheel rays and the
// suspension; the tyre friction (physics/TyreFrictionVehicle.h) and the
// drivetrain (engine torque curve, automatic gears with their clutch delay,
// brakes and blocking, aerodynamics, velocity damping, the analog input
// curve) are ours. After each step the vehicle keeps each wheel's state and
// adds its tyre-mark points.
//
// The chassis's rigid body sits at the centre of mass; its shape is shifted
// so that the model's origin, which the game places and reads back, lies at
// m_CenterOfMass before it in chassis space.
//
// The handbrake blocks the wheels attached to it and cuts the drive to every
// wheel, so a vehicle held by it stands whatever its pedal says.
//
// Units are the world's, read as metres and seconds by the drivetrain: the
// speed in miles per hour is the chassis speed x 2.2369, top speeds are in
// kilometres per hour.
//
// CHavok::CreateVehicle makes it and CHavok::RemoveVehicle ends it; the
// entity keeps the reference and drops it on a world reset. Its state is read
// back into the entity once per frame (CHavok::UpdateVehicleState). Main
// thread only; the action runs inside the step.
#pragma once

#include "physics/VehicleComponents.h"
#include "platform/d3d9/D3D9Types.h"

#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <LinearMath/btTransform.h>

class btRigidBody;
class CTyreFrictionVehicle;
class CVehicleWheelCollide;

const float kMetresPerSecondToMph = 2.2369363f;
const float kKmhToMetresPerSecond = 1.0f / 3.6f;
const float kVehicleStopSpeed     = 0.5f;   // below this the pedals may change direction

// What the last step computed for one wheel, in world space.
struct VehicleWheelState
{
    D3DXVECTOR3    m_Position;
    D3DXQUATERNION m_Rotation;
    D3DXVECTOR3    m_HardPoint;
    D3DXVECTOR3    m_ContactPoint;
    D3DXVECTOR3    m_RayEndPoint;
    D3DXVECTOR3    m_SpinAxis;
    D3DXVECTOR3    m_ContactNormal;       // of the ground, after the normal clipping
    float          m_ContactFriction;     // the friction hook's answer for what the wheel stands on
    float          m_FrictionLoad;        // normal force the tyre grips with, after the equaliser
    float          m_SlideSpeed;          // how fast the tyre slides over the ground
    float          m_SkidEnergyDensity;   // friction power per unit of the mass the wheel carries
    float          m_SpinVelocity;
    bool           m_InContact;
};

// The engine's torque factor and resistance factor at an engine speed.
float CalculateEngineTorqueFactor(const VehicleEngine& engine, float rpm);
float CalculateEngineResistanceFactor(const VehicleEngine& engine, float rpm);
// The analog input curve: a dead zone, then the initial slope up to the
// change point, then a straight line to full input.
float ApplyDriverInputCurve(const VehicleDriverInput& input, float position);

class CVehicleInstance : public btActionInterface
{
public:
    explicit CVehicleInstance(btRigidBody* chassis);
    ~CVehicleInstance() override;

    // After the components are set up: wheels, ray-cast vehicle, driver state.
    void Init(btCollisionWorld* world);

    // The per-step drivetrain; Bullet calls it while the vehicle is in the world.
    void updateAction(btCollisionWorld* world, btScalar deltaTime) override;
    void debugDraw(btIDebugDraw* drawer) override;

    float GetSpeedMph() const;        // chassis speed along its forward axis, miles per hour
    float GetForwardSpeed() const;    // world units per second along the chassis's forward axis
    int   GetNumWheels() const;

    // The model-frame transform: the chassis body shifted back by the centre of mass.
    btTransform GetChassisTransform() const;
    void        SetChassisTransform(const btTransform& transform);

    btRigidBody*             m_pChassis;
    CTyreFrictionVehicle*    m_pRaycastVehicle;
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
    D3DXVECTOR3              m_CenterOfMass;    // chassis space
    int                      m_EntitySlot;      // the owner, -1 for none
    float                    m_RPM;
    int                      m_CurrentGear;     // 0 is the first gear
    bool                     m_IsReversing;
    float                    m_ClutchDelayRemaining;   // seconds without drive after a shift
    float                    m_BrakeBlockTime;         // seconds the pedal has been past the blocking input
    float                    m_SteeringAngle;          // radians, positive toward the chassis's right

private:
    struct Pedals
    {
        float accelerator;
        float brake;
    };
    Pedals ReadPedals(float forwardSpeed);
    void   UpdateGears(float transmissionRPM, float deltaTime);
    void   ApplyDrive(const Pedals& pedals, float deltaTime);
    void   ApplyAerodynamics(float deltaTime);
    void   ApplyVelocityDamping(float deltaTime);
    void   ReadWheels(float deltaTime);
    float  AverageDrivenWheelRadius() const;
};
