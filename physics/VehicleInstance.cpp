// physics/VehicleInstance.cpp
#include "physics/VehicleInstance.h"

CVehicleInstance::CVehicleInstance(btRigidBody* chassis)
    : m_pChassis(chassis),
      m_pRaycastVehicle(nullptr),
      m_Data(),
      m_DriverInput(),
      m_Steering(),
      m_Engine(),
      m_Transmission(),
      m_Brake(),
      m_Suspension(),
      m_Aerodynamics(),
      m_VelocityDamper(),
      m_pWheelCollide(nullptr),
      m_Tyremarks(),
      m_DriverStatus(),
      m_Wheels(),
      m_RPM(0.0f),
      m_CurrentGear(0),
      m_IsReversing(false)
{
}

CVehicleInstance::~CVehicleInstance()
{
}

void CVehicleInstance::Init()
{
}

void CVehicleInstance::updateAction(btCollisionWorld* /*world*/, btScalar /*deltaTime*/)
{
}

void CVehicleInstance::debugDraw(btIDebugDraw* /*drawer*/)
{
}

float CVehicleInstance::GetSpeedMph() const
{
    return 0.0f;
}
