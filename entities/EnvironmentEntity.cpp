/*
 * An entity with no behaviour of its own that reports the building physics type.
 */
#include "entities/EnvironmentEntity.h"

CEnvironmentEntity::CEnvironmentEntity()
{
}

void CEnvironmentEntity::PrintStateToConsole()
{
    PrintEntityState("CEnvironmentEntity", "Environment");
}

int32_t CEnvironmentEntity::GetPhysicsType()
{
    return kPhysicsBuilding;
}
