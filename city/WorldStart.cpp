#include "city/WorldStart.h"
#include "engine/CallJournal.h"

void ReleaseWorldRenderResources()
{
    RecordCall("ReleaseWorldRenderResources");
}
