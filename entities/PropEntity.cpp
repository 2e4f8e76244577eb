#include "entities/PropEntity.h"

CPropEntity::CPropEntity()
    : CBaseEntity(),
      m_bLidOpen(false)
{
    m_LastEmberTime = 0.0;
    m_LifetimeMs = -1.0;
    m_AnimationClock = 1.0;
}

void CPropEntity::PrintStateToConsole()
{
    PrintEntityState("CPropEntity", "Prop");
}

void CPropEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CPropEntity::GetPhysicsType()
{
    return kPhysicsProp;
}
