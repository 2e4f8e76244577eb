/*
 * Reports no buildings: the count is always 0, and every index gives null.
 */
#include "engine/EngineRecords.h"

int GetBuildingCount()
{
    return 0;
}

BuildingMarker* GetBuilding(int index)
{
    (void)index;
    return nullptr;
}
