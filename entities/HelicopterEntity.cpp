#include "entities/HelicopterEntity.h"

#include "engine/EngineTimer.h"

CHelicopterEntity::CHelicopterEntity()
    : CBaseEntity(),
      m_AltitudeOverGround(0.0f), m_YawRate(0.0f), m_ClimbRate(0.0f), m_RotorWashTime(0.0),
      m_TroopsLeft(kDropshipTroops)
{
    m_TroopDropTime = GetTimerTime();
}

void CHelicopterEntity::PrintStateToConsole()
{
    PrintEntityState("CHelicopterEntity", "Helicopter");
}

void CHelicopterEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CHelicopterEntity::GetPhysicsType()
{
    return kPhysicsHelicopter;
}
