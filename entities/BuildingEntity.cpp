#include "entities/BuildingEntity.h"

CBuildingEntity::CBuildingEntity()
    : CBaseEntity(),
      m_CaptureTime(0.0)
{
    m_bStaticBody = true;
    m_bAutoControl = 1;
}

void CBuildingEntity::PrintStateToConsole()
{
    PrintEntityState("CBuildingEntity", "Building");
}

void CBuildingEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CBuildingEntity::GetPhysicsType()
{
    return kPhysicsBuilding;
}
