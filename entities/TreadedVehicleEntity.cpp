#include "entities/TreadedVehicleEntity.h"

CTreadedVehicleEntity::CTreadedVehicleEntity()
    : CBaseEntity(),
      m_vUpVector(0.0f, 1.0f, 0.0f), m_SettleTime(0.0), m_DustTime(0.0), m_Acceleration(0.0f),
      m_Steering(0.0f), m_bHandbrake(0), m_Joints{}, m_VehicleSpeed(0.0f), m_EngineRPM(0.0f), m_Gear(0.0f),
      m_bReverseGear(0), m_RPMTime(0.0), m_TargetRPM(0.0f), m_WheelSpin(0.0f)
{
}

void CTreadedVehicleEntity::PrintStateToConsole()
{
    PrintEntityState("CTreadedVehicleEntity", "Treaded Vehicle");
}

void CTreadedVehicleEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CTreadedVehicleEntity::GetPhysicsType()
{
    return kPhysicsTreaded;
}
