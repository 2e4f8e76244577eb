// physics/VehicleWheelCollide.h
//
// The wheel collide of a vehicle casts the wheel rays of its vehicle each
// step: from a wheel's hard point down along its suspension, against every
// body the chassis's layer meets except the chassis itself. For each hit it
// clips the ground's normal to the vehicle's normal clipping angle (so that
// a kerb's edge pushes the wheel up rather than sideways) and asks the
// friction hook what friction the wheel has on what it hit: a wheel on a
// body that carries the low-friction property (CHavok::SetBodyProperty with
// kLowFrictionPropertyKey) gets friction 0.01, any other keeps its own. The
// vehicle's tyre friction uses the answer for that wheel in that step.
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
    CVehicleInstance* m_pVehicle;                   // whose wheels cast; set by the setup

private:
    int       FindWheel(const btVector3& from) const;   // the wheel whose ray starts there, or -1
    btVector3 ClipNormal(const btVector3& normal) const;
};

// The normal of a wheel hit, turned toward the chassis's up until the cosine
// between them is at least the given one.
btVector3 ClipWheelNormal(const btVector3& normal, const btVector3& up, float minCosine);
