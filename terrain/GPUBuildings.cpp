#include "terrain/GPUBuildings.h"
#include "engine/CallJournal.h"

int32_t        g_BuildingMarkerCount = 0;

const int32_t kBuildingTypeModels[kBuildingTypes] = {
    188, 189, 193, 188, 190, 191, 197, 192, 236, 237, 194, 196, 195, 0, 0, 0,
};

int GetBuildingCount()
{
    RecordCall("GetBuildingCount");
    return g_BuildingMarkerCount;
}

BuildingMarker* GetBuilding(int index)
{
    RecordCall("GetBuilding");
    return &g_BuildingMarkers[index];
}
