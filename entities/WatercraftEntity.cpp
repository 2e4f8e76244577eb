#include "entities/WatercraftEntity.h"

CWatercraftEntity::CWatercraftEntity()
{
    m_AnimSpeed = kWatercraftStartAimPitch;
}

void CWatercraftEntity::PrintStateToConsole()
{
    PrintEntityState("CWatercraftEntity", "Watercraft");
}

void CWatercraftEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CWatercraftEntity::GetPhysicsType()
{
    return kPhysicsWatercraft;
}
