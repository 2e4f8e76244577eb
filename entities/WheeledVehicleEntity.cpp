#include "entities/WheeledVehicleEntity.h"

float WheeledVehicleSteering = 0.0f;

CWheeledVehicleEntity::CWheeledVehicleEntity()
{
}

void CWheeledVehicleEntity::PrintStateToConsole()
{
    PrintEntityState("CWheeledVehicleEntity", "Wheeled Vehicle");
}

void CWheeledVehicleEntity::Update(int32_t a, int32_t b)
{
    CBaseEntity::Update(a, b);
}

int32_t CWheeledVehicleEntity::GetPhysicsType()
{
    return kPhysicsWheeled;
}
