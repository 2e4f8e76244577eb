// physics/VehicleWheelCollide.cpp
#include "physics/VehicleWheelCollide.h"

CVehicleWheelCollide::CVehicleWheelCollide()
    : m_WheelCollisionFilterInfo(0),
      m_pPhantom(nullptr)
{
}

CVehicleWheelCollide::~CVehicleWheelCollide()
{
}

float CVehicleWheelCollide::AdjustWheelFriction(CVehicleInstance* /*vehicle*/, int /*wheel*/,
                                                const btCollisionObject* /*hitObject*/, float friction)
{
    return friction;
}
