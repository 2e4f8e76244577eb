// physics/VehicleWheelCollide.h
//
// The wheel collide of a vehicle casts one ray per wheel each step (as a
// phantom object in the world, in the chassis's layer) and lets the game
// adjust the friction of each wheel hit: a wheel on a body that carries the
// low-friction property gets friction 0.01. No body of the game carries it.
// Made by CVehicleSetup::BuildVehicle, owned by its vehicle instance, and
// removed from the world with it.
#pragma once

class CVehicleInstance;
class btCollisionObject;

const int   kLowFrictionPropertyKey = 0x1070D;
const float kLowWheelFriction       = 0.01f;

class CVehicleWheelCollide
{
public:
    CVehicleWheelCollide();
    virtual ~CVehicleWheelCollide();

    // Called for each wheel hit with the friction computed for it; returns the
    // friction to use.
    virtual float AdjustWheelFriction(CVehicleInstance* vehicle, int wheel, const btCollisionObject* hitObject,
                                      float friction);

    int                m_WheelCollisionFilterInfo;   // the chassis's layer
    btCollisionObject* m_pPhantom;                   // in the world while the vehicle exists
};
