/*
 * Gives the aeroplane class its physics type code and console state line; everything else comes
 * from the base entity.
 */
#include "entities/AirplaneEntity.h"

CAirplaneEntity::CAirplaneEntity()
{
}

void CAirplaneEntity::PrintStateToConsole()
{
    PrintEntityState("CAirplaneEntity", "Airplane");
}

int32_t CAirplaneEntity::GetPhysicsType()
{
    return kPhysicsAirplane;
}
