// physics/VehicleWheelCollide.h
//
// The wheel collide of a vehicle casts the wheel rays of its vehicle each
// step: from a wheel's hard point down along its suspension, against every
// body the chassis's layer meets except the chassis itself, and lets the
// game adjust the friction of each wheel hit: a wheel on a body that carries
// the low-friction property gets friction 0.01. No body of the game carries
// that property, so the hook keeps the computed friction.
//
// Bullet casts the rays straight into the world, so no phantom object is
// needed. Made by CVehicleSetup::BuildVehicle and owned by its vehicle
// instance. Main thread only, inside the step.
#pragma once

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

class CVehicleInstance;
class btCollisionObject;
class btCollisionWorld;
class btRigidBody;

const int   kLowFrictionPropertyKey = 0x1070D;
const float kLowWheelFriction       = 0.01f;

class CVehicleWheelCollide : public btVehicleRaycaster
{
public:
    CVehicleWheelCollide();
    ~CVehicleWheelCollide() override;

    // Called for each wheel hit with the friction computed for it; returns the
    // friction to use.
    virtual float AdjustWheelFriction(CVehicleInstance* vehicle, int wheel, const btCollisionObject* hitObject,
                                      float friction);

    // The ray of one wheel; returns the body hit (null for none).
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    int               m_WheelCollisionFilterInfo;   // the chassis's layer
    btCollisionWorld* m_pWorld;                     // set by the setup
    btRigidBody*      m_pChassis;                   // never hit by its own wheels
};
