#include "terrain/TerrainFrame.h"
#include "engine/CallJournal.h"

void SetTerrainLOD(float)
{
    RecordCall("SetTerrainLOD");
}

void ToggleTerrainWireframe()
{
    RecordCall("ToggleTerrainWireframe");
}
