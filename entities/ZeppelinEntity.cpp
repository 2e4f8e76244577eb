#include "entities/ZeppelinEntity.h"

CZeppelinEntity::CZeppelinEntity()
    : CBaseEntity(),
      m_CruiseHeight(kZeppelinMaxCruiseHeight)
{
    m_PathStep = 4;
}

void CZeppelinEntity::PrintStateToConsole()
{
    PrintEntityState("CZeppelinEntity", "Zeppelin");
}

void CZeppelinEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CZeppelinEntity::GetPhysicsType()
{
    return kPhysicsZeppelin;
}
