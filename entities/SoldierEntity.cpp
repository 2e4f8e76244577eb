#include "entities/SoldierEntity.h"

CSoldierEntity::CSoldierEntity()
    : CBaseEntity(),
      m_SoldierTimeA(0.0), m_vFacing(0.0f, 0.0f, 0.0f), m_SoldierTimeB(0.0), m_BloodParticleTime(0.0),
      m_BloodDecalTime(0.0), m_BreathTime(0.0), m_bJumpAnimating(false), m_JumpTime(0.0),
      m_JumpDuration(0.0), m_JumpValues{}, m_JumpCounters{}, m_JumpAnimation(0), m_PunchTime(0.0),
      m_bPunchPending(false)
{
}

void CSoldierEntity::PrintStateToConsole()
{
    PrintEntityState("CSoldierEntity", "Soldier");
}

void CSoldierEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CSoldierEntity::GetPhysicsType()
{
    return kPhysicsHuman;
}
