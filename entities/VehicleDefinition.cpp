#include "entities/VehicleDefinition.h"

#include "engine/CallJournal.h"


bool LoadVehicleDefinitions(CGameEngine* /*engine*/)
{
    RecordCall("LoadVehicleDefinitions");
    return false;
}
