#include "terrain/GPUBuildings.h"

int32_t        g_BuildingMarkerCount = 0;

const int32_t kBuildingTypeModels[kBuildingTypes] = {
    188, 189, 193, 188, 190, 191, 197, 192, 236, 237, 194, 196, 195, 0, 0, 0,
};

int GetBuildingCount()
{
    return g_BuildingMarkerCount;
}

BuildingMarker* GetBuilding(int index)
{
    return &g_BuildingMarkers[index];
}
