#include "entities/MonsterEntity.h"

#include "platform/system/Random.h"

CMonsterEntity::CMonsterEntity()
    : CBaseEntity(),
      m_MonsterTime(0.0), m_BloodDecalTime(0.0), m_MonsterState(0), m_WanderTime(0.0), m_MonsterTime2(0.0),
      m_vGoal(0.0f, 0.0f, 0.0f)
{
    m_WanderInterval = 5000.0 + sys::rand() % 6000;
    m_AnimTimeA = 0.0f;
}

void CMonsterEntity::PrintStateToConsole()
{
    PrintEntityState("CMonsterEntity", "Monster");
}

void CMonsterEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CMonsterEntity::GetPhysicsType()
{
    return kPhysicsMonster;
}
