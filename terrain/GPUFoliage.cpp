#include "terrain/GPUFoliage.h"
#include "engine/CallJournal.h"

FoliageMarker g_FoliageMarkers[kMaxFoliageMarkers];
int32_t       g_FoliageMarkerCount = 0;
FoliageType   g_FoliageTypes[kFoliageTypes];

void SyncFoliagePhysicsBodies()
{
    RecordCall("SyncFoliagePhysicsBodies");
}

void RemoveFoliagePhysicsBodies()
{
    RecordCall("RemoveFoliagePhysicsBodies");
}
